#include "ScriptedCapture.h"

namespace testsupport {
namespace {
ScriptedCapture* g_active = nullptr;
}  // namespace

ScriptedCapture::ScriptedCapture() = default;

ScriptedCapture::~ScriptedCapture() {
  if (g_active == this) g_active = nullptr;
}

bool ScriptedCapture::start(int deviceId, int rate, int channels, Sink sink, QString* why) {
  if (!failWith.isEmpty()) {
    if (why) *why = failWith;
    return false;
  }
  deviceId_ = deviceId;
  rate_ = rate;
  channels_ = channels;
  sink_ = std::move(sink);
  running_ = true;
  lost_ = false;
  g_active = this;
  return true;
}

void ScriptedCapture::stop() {
  running_ = false;
  sink_ = nullptr;
  if (g_active == this) g_active = nullptr;
}

void ScriptedCapture::feed(const std::vector<float>& interleaved) {
  if (!running_ || channels_ <= 0) return;
  sink_(interleaved.data(), static_cast<int>(interleaved.size()) / channels_);
}

ScriptedCapture* ScriptedCapture::active() { return g_active; }

}  // namespace testsupport
