#pragma once
// Test hook of the file layer, kept apart from Fs.h, which every part of the program includes.
#include <filesystem>
#include <functional>

namespace platform::fs {

// Called on the listing's thread with each host folder whose names a pass has just read,
// before the pass ends (nothing is locked: the hook may change the folder or look names up,
// as another program or thread would meanwhile). An empty function removes it, as
// resetForTests() does.
void setListingHook(std::function<void(const std::filesystem::path&)> hook);

}  // namespace platform::fs
