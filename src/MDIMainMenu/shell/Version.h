#pragma once
// The program's version and the fixed start of the main window's caption.
#include <QString>

namespace shell {

constexpr int kVersionMajor = 4;
constexpr int kVersionMinor = 0;
constexpr int kVersionRevision = 23;

// "Version 4.0.23", as the splash and the About box show it.
inline QString versionText() {
  return QStringLiteral("Version %1.%2.%3").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionRevision);
}

// The main window's caption is this, then the station text with nothing between.
inline QString captionPrefix() { return QStringLiteral("Zedra 4   "); }

}  // namespace shell
