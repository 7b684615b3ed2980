#pragma once
// The few registry values the program uses, kept in an INI file in the data root.
#include <QString>
#include <QVariant>

namespace platform::settings {

enum class Hive { CurrentUser, LocalMachine };

// Value `name` under key `key` ("Software\SwiftSoft"); an invalid QVariant when absent.
QVariant getValue(Hive hive, const QString& key, const QString& name);
// Written at once; FileError (70 no access, 75 damaged file) when the store cannot keep it.
void setValue(Hive hive, const QString& key, const QString& name, const QVariant& value);
void removeValue(Hive hive, const QString& key, const QString& name);

}  // namespace platform::settings
