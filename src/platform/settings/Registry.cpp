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
}  // namespace

QVariant getValue(Hive hive, const QString& key, const QString& name) {
  QSettings s(iniFile(), QSettings::IniFormat);
  return s.value(settingsKey(hive, key, name));
}

void setValue(Hive hive, const QString& key, const QString& name, const QVariant& value) {
  QSettings s(iniFile(), QSettings::IniFormat);
  s.setValue(settingsKey(hive, key, name), value);
  s.sync();
}

void removeValue(Hive hive, const QString& key, const QString& name) {
  QSettings s(iniFile(), QSettings::IniFormat);
  s.remove(settingsKey(hive, key, name));
  s.sync();
}

}  // namespace platform::settings
