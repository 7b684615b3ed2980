#pragma once
// Every fixed folder and file of the system, in the Windows form the windows use
// (the file layer maps them onto the data root; names match ignoring case).
// Functions rather than constants, so that windows' own statics may use them.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

namespace records::paths {

// Folders.
inline QString ZedraDir() { return QStringLiteral("C:\\ZEDRA"); }        // home: settings, hand-over, run state
inline QString DataDir() { return QStringLiteral("C:\\ZDDATA"); }        // the catalogue records
inline QString TimeDir() { return QStringLiteral("C:\\ZDTIME"); }        // time announcements
inline QString TemplateDir() { return QStringLiteral("C:\\ZDTEMPLT"); }  // templates, rotation file, day logs
inline QString WaveFolder() { return QStringLiteral("\\ZDWAVE"); }       // the audio folder on any drive
inline QString WaveDirC() { return QStringLiteral("C:\\ZDWAVE"); }
// <drive>:\ZDWAVE for a drive letter ("D" or "D:").
QString waveDir(const QString& drive);

// Restart record and its switches.
inline QString ResetDta() { return QStringLiteral("C:\\ZEDRA\\RESET.DTA"); }
inline QString ResetOnDta() { return QStringLiteral("C:\\ZEDRA\\RESETON.DTA"); }
inline QString ResetRndDta() { return QStringLiteral("C:\\ZEDRA\\RESETRND.DTA"); }

// Start-up and set-up.
inline QString CustomDta() { return QStringLiteral("C:\\ZEDRA\\CUSTOM.DTA"); }
inline QString RegOcxDta() { return QStringLiteral("C:\\ZEDRA\\REGOCX.DTA"); }

// Template editor and pick-list player hand-over.
inline QString PikModeDta() { return QStringLiteral("C:\\ZEDRA\\PIKMODE.DTA"); }
inline QString PikNameDta() { return QStringLiteral("C:\\ZEDRA\\PIKNAME.DTA"); }
inline QString PickListDta() { return QStringLiteral("C:\\ZEDRA\\PICKLIST.DTA"); }
inline QString StorePikDta() { return QStringLiteral("C:\\ZEDRA\\STOREPIK.DTA"); }
inline QString PickRepeatDta() { return QStringLiteral("C:\\ZEDRA\\PICKREPEAT.DTA"); }
inline QString StartTmp() { return QStringLiteral("C:\\ZEDRA\\START.TMP"); }  // emptied when a run ends
// The pick-list player's own copy of the lineup on air, read by its resume.
inline QString PikRunDta() { return QStringLiteral("C:\\ZEDRA\\PIKRUN.DTA"); }

// Player switches.
inline QString PikVerLgDta() { return QStringLiteral("C:\\ZEDRA\\PIKVERLG.DTA"); }
inline QString RndVerLgDta() { return QStringLiteral("C:\\ZEDRA\\RNDVERLG.DTA"); }
inline QString RndPNextDta() { return QStringLiteral("C:\\ZEDRA\\RNDPNEXT.DTA"); }
inline QString SpotDrStDta() { return QStringLiteral("C:\\ZEDRA\\SPOTDRST.DTA"); }
inline QString OverlapDta() { return QStringLiteral("C:\\zedra\\overlap.dta"); }

// Random player.
inline QString RandDataDta() { return QStringLiteral("C:\\ZEDRA\\RANDDATA.DTA"); }
inline QString RandSatDta() { return QStringLiteral("C:\\ZEDRA\\RANDSAT.DTA"); }

// Error log.
inline QString ZdErrorLog() { return QStringLiteral("C:\\ZEDRA\\ZDERROR.LOG"); }

// Catalogue hand-over between the entry, recorder and importer windows.
inline QString TempDat() { return QStringLiteral("C:\\ZDDATA\\TEMP.DAT"); }
inline QString TempSpotDat() { return QStringLiteral("C:\\ZEDRA\\TEMPSPOT.DAT"); }
inline QString ImportDat() { return QStringLiteral("c:\\ZEDRA\\IMPORT.DAT"); }

// Import and catalogue tools.
inline QString TimeRecordDta() { return QStringLiteral("C:\\ZEDRA\\TIMERECORD.DTA"); }
inline QString FastImpDta() { return QStringLiteral("C:\\ZEDRA\\FASTIMP.DTA"); }
inline QString ImPathDta() { return QStringLiteral("C:\\ZEDRA\\IMPATH.DTA"); }

// Erase utility.
inline QString DelAskDta() { return QStringLiteral("C:\\ZEDRA\\DELASK.DTA"); }

// Satellite hand-off files for the outside programs.
inline QString EditSatDta() { return QStringLiteral("C:\\ZEDRA\\EDITSAT.DTA"); }
inline QString StoreSatDta() { return QStringLiteral("C:\\ZEDRA\\STORESAT.DTA"); }
inline QString SatVerDta() { return QStringLiteral("C:\\ZEDRA\\SATVER.DTA"); }
inline QString CorrctOnDta() { return QStringLiteral("C:\\ZEDRA\\CORRCTON.DTA"); }

// The spot/PSA rotation file.
inline QString RotatWinName() { return QStringLiteral("ROTATWIN.DTA"); }
inline QString RotatWinDta() { return QStringLiteral("C:\\ZDTEMPLT\\ROTATWIN.DTA"); }

// Day play logs. The players write C:\ZDTEMPLT\Mon.LOG (the weekday as "ddd"
// gives it); the log program names them MON.LOG: one file, names match ignoring case.
QString dayLogPath(const QDate& date);      // "C:\ZDTEMPLT\Mon.LOG"
QString dayLogName(int dayOfWeek);          // 1 = Monday: "MON.LOG" .. 7: "SUN.LOG"
QStringList dayLogNames();                  // "MON.LOG" .. "SUN.LOG"

// Day templates: "MON.TPT".."SUN.TPT" (pick list), "MON.TPD".."SUN.TPD" (satellite).
QString dayTemplateName(int dayOfWeek, const QString& extension);  // (1, ".TPT") -> "MON.TPT"
QStringList dayTemplateNames(const QString& extension);

// Time announcements: C:\ZDTIME\T<hhmm>.WAV, 12-hour clock with leading zeros
// (T0130.WAV serves 1:30 AM and PM; 12:30 AM is T1230.WAV).
QString timeAnnouncementName(const QTime& t);  // "T0130.WAV"
QString timeAnnouncementPath(const QTime& t);  // "C:\ZDTIME\T0130.WAV"

}  // namespace records::paths
