#pragma once
// "Fast Song Importer ": turns the selected .WAV and .MP3 files of a folder into new music
// records, each with a generated id, its audio copied into the destination drive's audio
// folder and measured. Its settings survive in FASTIMP.DTA.
#include <QSet>
#include <QString>
#include <QStringList>

#include "platform/audio/MediaPlayer.h"
#include "platform/fs/Fs.h"
#include "platform/ui/Ui.h"

class ImportWinAuto : public ui::Form {
 public:
  ImportWinAuto();

  ui::Label Label1{this};
  ui::DriveListBox Drive2{this};
  ui::Label Label2{this};
  ui::FileListBox File1{this};
  ui::Label Label3{this};
  ui::DriveListBox Drive1{this};
  ui::Label Label4{this};
  ui::DirListBox Dir1{this};
  ui::Label Label6{this};
  ui::FileListBox File2{this};
  ui::CheckBox Check1{this};
  ui::Frame Frame1{this};
  ui::OptionButton Option1{this};  // "Alphabetic"
  ui::OptionButton Option2{this};  // "Numeric"
  ui::Label Label7{this};
  ui::TextBox Text2{this};  // artist
  ui::Label Label8{this};
  ui::TextBox Text3{this};  // title
  ui::Label Label9{this};
  ui::TextBox Text4{this};  // from year
  ui::CommandButton Command1{this};  // "&Import"
  ui::CommandButton Command3{this};  // "&Restart"
  ui::CommandButton Command2{this};  // "&Quit"
  ui::CommandButton Command4{this};  // "Help"
  ui::TextBox Text1{this};
  ui::Label Label5{this};
  platform::audio::MediaPlayer MMControl1;

  // Window state.
  QString TargetDrive;
  QString SourceName;
  QString NewId;
  QString NewLength;
  bool SetUpDone = false;

  void Drive2_Change();
  void Drive1_Change();
  void Drive1_LostFocus();
  void Dir1_Change();
  void Dir1_Click();
  void Dir1_KeyUp(int& KeyCode, int Shift);
  void Dir1_LostFocus();
  void File2_Click();
  void File2_KeyPress(int& KeyAscii);
  void Command1_Click();  // FastImportRun
  void Command2_Click();
  void Command3_Click();
  void Command4_Click();
  void FastImportRun();

  // The first free id of the series for a source file name ("" when all are taken):
  // "M" + its first three characters + 1..999, or "M" + 1..9999. `taken` holds the
  // existing record file names in lower case ("m12.dat").
  static QString nextId(const QString& sourceName, bool alphabetic, const QSet<QString>& taken);
  // Of the catalogue's record file names, in lower case, those nextId can give the source
  // files: a run holds no set of the whole catalogue (a hundred thousand names, whose
  // freeing at the run's end held the window thread for tens of ms).
  static QSet<QString> namesOfSeries(const QStringList& recordFiles, const QStringList& sourceNames, bool alphabetic);

 protected:
  void build() override;
  void Form_Activate() override;
  void Form_QueryUnload(int& Cancel, int UnloadMode) override;
  void Form_Unload(int& Cancel) override;

 private:
  // "&Import", "&Quit" and "&Restart": the drives, folder and options for the next opening,
  // a failure logged, never told.
  void rememberSettings();
  void enableLists(bool on);
  // A failure that ends the run: the audio folder or the catalogue, not one source file. The
  // box names the sources `skipped` before it as well.
  void runFailed(const platform::fs::FileError& e, const QString& folder, const QStringList& skipped);
  // The first id of the series that neither `taken` nor the catalogue folder has now (a
  // record made since the listing is added to `taken`); "" when the series is exhausted.
  static QString freeId(const QString& sourceName, bool alphabetic, QSet<QString>& taken);
  static void seriesExhausted(bool alphabetic, const QStringList& skipped);
  // "\n" + lead + the sources passed over, each with its reason; empty when there are none.
  static QString notImportedLine(const QString& lead, const QStringList& skipped);

  bool running_ = false;  // a run ("&Import") is going
};
