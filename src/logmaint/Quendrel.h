#pragma once
// "Zedra Verification Log Maintenance": the one window of the log program. It loads one day
// play log, all seven, or another log of C:\ZDTEMPLT into a grid; sorts, cuts and prints the
// rows; saves them under any name; erases a day log; and starts the program afresh for
// another log. The program ends when this window unloads.
#include <QList>
#include <QString>
#include <string>

#include "platform/fs/Fs.h"
#include "platform/ui/Ui.h"
#include "records/PlayerFiles.h"

class Quendrel;

// The loaded records in the order the grid shows them: entry k (1..size()) is grid row k,
// columns 1 to 5. It reads the grid's own row store, so the two can never disagree.
class LogRecordList {
 public:
  explicit LogRecordList(Quendrel& owner) : owner_(owner) {}
  int size() const;
  bool isEmpty() const { return size() == 0; }
  records::PlayLogRecord entry(int k) const;

 private:
  Quendrel& owner_;
};

class Quendrel : public ui::Form {
 public:
  Quendrel();

  ui::Grid MSFlexGrid1{this};
  ui::TextBox Text4{this};  // the column captions above the grid
  ui::TextBox Text5{this};  // the status line
  ui::Label Label3{this};   // "File in Use: "
  ui::TextBox Text1{this};  // the instruction line
  ui::Image Image1{this};

  ui::Frame Frame1{this};  // the day choice
  ui::CommandButton Command7{this};   // "&Monday"
  ui::CommandButton Command8{this};   // "&Tuesday"
  ui::CommandButton Command9{this};   // "&Wednesday"
  ui::CommandButton Command10{this};  // "Th&ursday"
  ui::CommandButton Command11{this};  // "&Friday"
  ui::CommandButton Command12{this};  // "&Saturday"
  ui::CommandButton Command13{this};  // "Su&nday"
  ui::CommandButton Command14{this};  // "&All"
  ui::CommandButton OpenOtherLog{this};  // "&Other"

  ui::Frame Frame4{this};  // the file frame, for opening or saving
  ui::DriveListBox Drive1{this};
  ui::DirListBox Dir1{this};
  ui::FileListBox File1{this};
  ui::Label Label4{this};
  ui::TextBox Text6{this};  // "Filename:"
  ui::Label Label5{this};
  ui::ComboBox Combo1{this};
  ui::CommandButton Command20{this};  // "&Save" / "&Open"
  ui::CommandButton Command25{this};  // "&Cancel"

  ui::Frame Frame2{this};  // the sort choice
  ui::CommandButton Command15{this};  // "&File Name"
  ui::CommandButton Command16{this};  // "&Account/Artist"
  ui::CommandButton Command19{this};  // "&Play Order"
  ui::CommandButton Command17{this};  // "&Cancel"

  ui::Frame Frame3{this};  // the range
  ui::Label Label2{this};
  ui::TextBox Text2{this};  // "Lowest:"
  ui::Label Label1{this};
  ui::TextBox Text3{this};  // "Highest:"
  ui::CommandButton Command23{this};  // "&Done"
  ui::CommandButton Command24{this};  // "&Cancel"

  ui::CommandButton Command1{this};   // "So&rt"
  ui::CommandButton Command3{this};   // "&Print All"
  ui::CommandButton Command4{this};   // "Print &Range"
  ui::CommandButton Command22{this};  // "&Cut Range"
  ui::CommandButton Command6{this};   // "&Erase a Log"
  ui::CommandButton Command5{this};   // "&Save Log"
  ui::CommandButton Command21{this};  // "R&estart"
  ui::CommandButton Command2{this};   // "&Quit"

  // Window state, for the life of the program.
  QString LogName;
  int RowCount = 0;
  LogRecordList LogRecords{*this};
  int SortedFlag = 0;
  int OpenMode = 0;
  int SaveMode = 0;
  int RangePrintMode = 0;
  int CutMode = 0;

  // Grid columns of the three sort keys.
  static constexpr int kFileKeyCol = 6;
  static constexpr int kAccountKeyCol = 7;
  static constexpr int kPlayOrderKeyCol = 8;

  void Command7_Click();
  void Command8_Click();
  void Command9_Click();
  void Command10_Click();
  void Command11_Click();
  void Command12_Click();
  void Command13_Click();
  void Command14_Click();
  void OpenOtherLog_Click();
  void LoadLog();

  void Drive1_Change();
  void Dir1_Change();
  void File1_Click();
  void Text6_Change();
  void Combo1_Change();
  void Combo1_Click();
  void Command20_Click();
  void Command25_Click();

  void Command1_Click();
  void Command17_Click();
  void Command15_Click();
  void Command16_Click();
  void Command19_Click();
  void Command3_Click();
  void Command4_Click();
  void Command22_Click();
  void Command23_Click();
  void Command24_Click();
  void PrintLog();

  void Command5_Click();
  void Command6_Click();
  void Command21_Click();
  void Command2_Click();

  // The instruction line's text outside range entry.
  static QString banner();
  // A name the file frame accepts: a bare file name, no folder, no wildcard.
  static bool isBareFileName(const QString& name);

 protected:
  void build() override;
  void Form_Load() override;

 private:
  void chooseDay(const QString& logName);
  // Reads one log file into the grid; false when the load must stop (the handled error
  // said so).
  bool loadFile(const QString& name);
  // Adds the records of a log's bytes below the grid's rows; returns how many.
  int addRows(const QByteArray& bytes);
  // One record as grid cells 1 to 8: the five fields, then the sort keys FileKey,
  // AccountKey and PlayOrderKey.
  void addRow(const records::PlayLogFields& fields);
  void sortBy(int keyCol, int flag, const QString& done);
  void cutRange(int lowest, int highest);
  void endRangeEntry();
  void printHeader();
  // The six buttons of a loaded log; "&Erase a Log" never for "ALL".
  void enableLogButtons(bool enabled);
  void setFileFrameTypes();
  void saveFile(const QString& name);
  QByteArray gridBytes() const;
  QString dayLogPath(const QString& name) const;

  // Each log file the window read (one, or the seven of "ALL"), wrote or erased, with the mark
  // of its whole records then: the day logs grow while shown, and a save over any of them
  // keeps whatever was appended after exactly those bytes. A file that no longer begins with
  // them was changed by another window: the save asks before it writes over that.
  struct KnownLog {
    QString path;
    platform::fs::ReadMark mark;
  };
  QList<KnownLog> knownLogs_;
  KnownLog* knownLog(const QString& path);
  void rememberLog(const QString& path, const platform::fs::ReadMark& mark);
  bool loadingAll_ = false;
  std::string keyBuffer_;
};
