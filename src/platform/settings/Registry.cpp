#include "platform/settings/Registry.h"

#include <QSettings>

#include "platform/fs/Fs.h"

namespace platform::settings {
namespace {
QString settingsKey(Hive hive, const QString& key, const QString& name) {
  QString k = key;
  k.replace('\\', '/');
  const QString prefix = hive == Hive::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
  return prefix + "/" + k + "/" + name;
}
QString iniFile() { return QString::fromStdString((platform::fs::dataRoot() / "registry.ini").string()); }

// A value the store could not keep is an error, never a silent success. The store writes a
// new file, syncs it and renames it over the old one; the folder is synced after, so that the
// new name, and with it the value, survives a power cut.
void syncOrThrow(QSettings& s) {
  s.sync();
  switch (s.status()) {
    case QSettings::NoError: platform::fs::syncHostFolder(platform::fs::dataRoot()); return;
    case QSettings::AccessError:
      throw platform::fs::FileError(platform::fs::PermissionDenied,
                                    platform::fs::errorText(platform::fs::PermissionDenied) + ": " + s.fileName());
    case QSettings::FormatError:
      throw platform::fs::FileError(platform::fs::PathFileAccess,
                                    platform::fs::errorText(platform::fs::PathFileAccess) + ": " + s.fileName());
  }
}
}  // namespace

QVariant getValue(Hive hive, const QString& key, const QString& name) {
  QSettings s(iniFile(), QSettings::IniFormat);
  return s.value(settingsKey(hive, key, name));
}

void setValue(Hive hive, const QString& key, const QString& name, const QVariant& value) {
  QSettings s(iniFile(), QSettings::IniFormat);
  s.setValue(settingsKey(hive, key, name), value);
  syncOrThrow(s);
}

void removeValue(Hive hive, const QString& key, const QString& name) {
  QSettings s(iniFile(), QSettings::IniFormat);
  s.remove(settingsKey(hive, key, name));
  syncOrThrow(s);
}

}  // namespace platform::settings
