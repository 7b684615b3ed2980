// The registry values kept in the data root's INI file.
#include <QFile>
#include <QStringList>
#include <filesystem>

#include "TestSupport.h"
#include "ScopedHook.h"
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

// A saved value survives a power cut: the store's new file is renamed into place before its
// folder is synced, so the synced folder names the new file.
TEST_F(RegistryTest, ASavedValueIsInPlaceWhenItsFolderIsSynced) {
  const std::filesystem::path ini = platform::fs::dataRoot() / "registry.ini";
  reg::setValue(reg::Hive::CurrentUser, "Software\\SwiftSoft", "WaveRecorderFormat", "8000,8,1");
  QStringList seenAtSync;
  {
    testsupport::ScopedHook seen(&platform::fs::setFolderSyncObserver, [&](const std::filesystem::path& folder) {
      if (folder != platform::fs::dataRoot()) return;
      QFile f(QString::fromStdString(ini.string()));
      seenAtSync << (f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString());
    });
    reg::setValue(reg::Hive::CurrentUser, "Software\\SwiftSoft", "WaveRecorderFormat", "44100,16,2");
    reg::removeValue(reg::Hive::CurrentUser, "Software\\SwiftSoft", "Other");
  }
  ASSERT_EQ(seenAtSync.size(), 2);
  EXPECT_TRUE(seenAtSync[0].contains("44100")) << seenAtSync[0].toStdString();
}

}  // namespace
