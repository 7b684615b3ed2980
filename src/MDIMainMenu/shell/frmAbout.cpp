#include "MDIMainMenu/shell/frmAbout.h"

#include <QFileInfo>
#include <QKeySequence>
#include <QMetaType>
#include <QShortcut>
#include <QStyle>
#include <QWidget>

#include "MDIMainMenu/shell/Version.h"
#include "platform/fs/Fs.h"
#include "platform/launch/Launcher.h"

namespace {

using platform::settings::Hive;

const QString gREGKEYSYSINFOLOC = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");
const QString gREGVALSYSINFOLOC = QStringLiteral("MSINFO");
const QString gREGKEYSYSINFO = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
const QString gREGVALSYSINFO = QStringLiteral("PATH");

// A directory listing of the exact path: drive-letter paths on the data root, others on the host.
bool listed(const QString& path) {
  if (path.size() >= 3 && path.at(1) == ':' && path.at(2) == '\\') {
    try {
      return !platform::fs::dir(path).isEmpty();
    } catch (const platform::fs::FileError&) {
      return false;
    }
  }
  return QFileInfo(path).isFile();
}

}  // namespace

void frmAbout::build() {
  setCaption("About Zedra");
  setSize(6120, 3840);
  picIcon.create(*this, 240, 240, 720, 720);
  lblTitle.create(*this, "The Zedra V4X", 1200, 240, 4560, 480);
  lblTitle.setFontSize(14);
  lblTitle.setFontBold(true);
  lblVersion.create(*this, "", 1200, 780, 4560, 240);
  lblDescription.create(*this,
                        "Automation for the small radio station: recording, random and pick-list playback, "
                        "templates and verification logs.",
                        1200, 1080, 4560, 720);
  lblDescription.setWordWrap(true);
  Line1.add(0).create(*this, "", 120, 1920, 5880, 15);
  Line1[0].setBackColor(ui::qbColor(8));
  Line1.add(1).create(*this, "", 120, 1935, 5880, 15);
  Line1[1].setBackColor(ui::qbColor(15));
  lblDisclaimer.create(*this,
                       "Warning: this computer program is protected by copyright law.  Unauthorized "
                       "copying or distribution of it, or of any part of it, is not allowed.",
                       240, 2040, 3960, 960);
  lblDisclaimer.setWordWrap(true);
  Label3.create(*this, "Engineered in the U.S.A.", 240, 3120, 3000, 240);
  Picture1.create(*this, 4440, 2040, 480, 480);
  cmdOK.create(*this, "OK", 4440, 2640, 1500, 345);
  cmdSysInfo.create(*this, "&System Info", 4440, 3060, 1500, 345);
  cmdcontact.create(*this, "&Contact us", 4440, 3420, 1500, 345);
  cmdOK.onClick = [this] { cmdOK_Click(); };
  cmdSysInfo.onClick = [this] { cmdSysInfo_Click(); };
  cmdcontact.onClick = [this] { cmdcontact_Click(); };
  Picture1.onClick = [this] { Picture1_Click(); };
}

void frmAbout::Form_Load() {
  centre();
  lblVersion.setCaption(shell::versionText());
  picIcon.setPicture(widget()->style()->standardIcon(QStyle::SP_MediaVolume).pixmap(48, 48));
  // OK is the default and the cancel button: Enter and Esc press it.
  for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    auto* sc = new QShortcut(QKeySequence(key), widget());
    QObject::connect(sc, &QShortcut::activated, widget(), ui::handler([this] { cmdOK.click(); }));
  }
}

void frmAbout::cmdOK_Click() { unload(); }

void frmAbout::cmdcontact_Click() {
  platform::dialogs().MsgBox(
      "Zedra Systems, Customer Support\n"
      "Telephone, e-mail and web addresses: see the Contents chapter of the User Manual.\n"
      "Please see Help/Users Manual for technical support policies.",
      platform::vbOKOnly + platform::vbInformation, "Contact us:");
}

void frmAbout::cmdSysInfo_Click() { StartSysInfo(); }

void frmAbout::StartSysInfo() {
  QString SysInfoPath;
  bool found = GetKeyValue(Hive::LocalMachine, gREGKEYSYSINFO, gREGVALSYSINFO, SysInfoPath);
  if (!found) {
    if (GetKeyValue(Hive::LocalMachine, gREGKEYSYSINFOLOC, gREGVALSYSINFOLOC, SysInfoPath) &&
        listed(SysInfoPath + "\\MSINFO32.EXE")) {
      SysInfoPath += "\\MSINFO32.EXE";
      found = true;
    }
  }
  if (found && platform::launch::launcher().start(SysInfoPath, {}, platform::launch::vbNormalFocus).ok) return;
  platform::dialogs().MsgBox("System Information Is Unavailable At This Time", platform::vbOKOnly, QString());
}

bool frmAbout::GetKeyValue(platform::settings::Hive KeyRoot, const QString& KeyName, const QString& SubKeyRef,
                           QString& KeyVal) {
  const QVariant v = platform::settings::getValue(KeyRoot, KeyName, SubKeyRef);
  if (!v.isValid()) {
    KeyVal = QString();
    return false;
  }
  switch (v.typeId()) {
    case QMetaType::QString: {
      QString s = v.toString();
      if (s.endsWith(QChar(0))) s.chop(1);
      KeyVal = s;
      break;
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      KeyVal = QString::number(v.toLongLong());
      break;
    default:
      break;  // other kinds of value leave the text as it was
  }
  return true;
}
