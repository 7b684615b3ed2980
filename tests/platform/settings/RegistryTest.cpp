// The registry values kept in the data root's INI file.
#include <filesystem>

#include "TestSupport.h"
#include "platform/fs/Fs.h"
#include "platform/settings/Registry.h"

namespace {

namespace reg = platform::settings;
using RegistryTest = testsupport::ZedraTest;

TEST_F(RegistryTest, ValuesAreKeptAndAStoreThatCannotBeWrittenIsAnError) {
  reg::setValue(reg::Hive::CurrentUser, "Software\\SwiftSoft", "WaveRecorderFormat", "44100,16,2");
  EXPECT_EQ(reg::getValue(reg::Hive::CurrentUser, "Software\\SwiftSoft", "WaveRecorderFormat").toString(),
            "44100,16,2");
  reg::removeValue(reg::Hive::CurrentUser, "Software\\SwiftSoft", "WaveRecorderFormat");
  EXPECT_FALSE(reg::getValue(reg::Hive::CurrentUser, "Software\\SwiftSoft", "WaveRecorderFormat").isValid());

  // A store that cannot be written (here a folder where the file should be) reports it.
  std::filesystem::remove(platform::fs::dataRoot() / "registry.ini");
  std::filesystem::create_directory(platform::fs::dataRoot() / "registry.ini");
  try {
    reg::setValue(reg::Hive::CurrentUser, "Software\\SwiftSoft", "WaveRecorderFormat", "8000,8,1");
    ADD_FAILURE() << "a value the store did not keep was reported as written";
  } catch (const platform::fs::FileError& e) {
    EXPECT_EQ(e.number(), platform::fs::PermissionDenied);
  }
}

}  // namespace
