#pragma once
// "Print Recordings Utility": the catalogue's spots, music or liners in a grid, sorted by one
// of three keys and printed whole or by a range of rows. An owned window, not an MDI child.
//
// The catalogue is read beside the window thread and the grid filled in short batches, so a
// player on air keeps its timing; while a kind loads, the status line counts the records and
// "So&rt", "&Print All" and "Print &Range" stay disabled. A printout is laid out in batches
// too and drawn beside the window thread.
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <string>
#include <vector>

#include "platform/ui/BackgroundLoad.h"
#include "platform/ui/Ui.h"

namespace platform::print {
class Printer;
}

class PrintRecordingsMDI : public ui::Form {
 public:
  PrintRecordingsMDI();

  ui::Grid MSFlexGrid1{this};
  ui::Frame Frame1{this};
  ui::CommandButton Command7{this};  // "&Spots"
  ui::CommandButton Command8{this};  // "&Music"
  ui::CommandButton Command9{this};  // "&Liners"
  ui::CommandButton Command1{this};  // "So&rt"
  ui::CommandButton Command3{this};  // "&Print All"
  ui::CommandButton Command4{this};  // "Print &Range"
  ui::CommandButton Command21{this};  // "R&estart"
  ui::CommandButton Command2{this};  // "&Quit"
  ui::Frame Frame2{this};
  ui::CommandButton Command15{this};  // "&File Name"
  ui::CommandButton Command16{this};  // "&Account/Artist"
  ui::CommandButton Command19{this};  // "&Title"
  ui::CommandButton Command17{this};  // "&Cancel"
  ui::Frame Frame3{this};
  ui::Label Label2{this};
  ui::TextBox Text2{this};
  ui::Label Label1{this};
  ui::TextBox Text3{this};
  ui::CommandButton Command23{this};  // "&Done"
  ui::CommandButton Command24{this};  // "&Cancel"
  ui::TextBox Text5{this};
  ui::Label Label3{this};
  ui::Label Label4{this};
  ui::TextBox Text1{this};
  ui::Image Image1{this};
  ui::WindowTimer Timer1{this};

  // Window state (emptied when the window loads).
  static constexpr int kSpots = 1;
  static constexpr int kMusic = 2;
  static constexpr int kLiners = 3;
  int ReportKind = 0;
  int RowCount = 0;
  // One list per kind (index 1..3); entry k (ReportList[kind][k - 1]) belongs to grid row k
  // and holds the fields in record order: spots 9, music 8, liners 8.
  std::array<QList<QStringList>, 4> ReportList;
  int SortMode = 0;
  int RangePrintMode = 0;

  void Command7_Click();
  void Command8_Click();
  void Command9_Click();
  void LoadSpotList();
  void LoadMusicList();
  void LoadLinerList();
  void Command21_Click();
  void Command2_Click();
  void Command1_Click();
  void Command15_Click();
  void Command16_Click();
  void Command19_Click();
  void Command17_Click();
  void Command3_Click();
  void Command4_Click();
  void Command23_Click();
  void Command24_Click();
  void PrintReport();
  void Timer1_Timer();

  // The banner of the instruction line outside range entry.
  static QString banner();
  // Minutes of a stored length: the value / 60, cut to 4 characters ("[New]" gives "0").
  static QString minutesText(const QString& lengthSeconds);

  // One record as the reader makes it: its entry and its grid cells 1..12 in UTF-8.
  struct LoadedRow {
    QStringList entry;
    std::vector<std::string> cells;
  };
  // Whether a kind is being loaded or a printout laid out.
  bool loading() const { return load_.running(); }
  bool printing() const { return printing_.running(); }

 protected:
  void build() override;
  void Form_Load() override;
  void Form_Unload(int& Cancel) override;

 private:
  void loadKind(int kind);
  void sortRows();
  void endRangeEntry();
  static void printHeader(platform::print::Printer& p, int kind, bool firstPage);
  static void printRow(platform::print::Printer& p, int kind, int i, const QStringList& entry);
  // Whether the grid shows the list of the last load ("R&estart" and a load that found
  // nothing leave it empty).
  bool listShown_ = false;

  void takeRow(LoadedRow& row);
  void finishLoad();
  // So&rt, &Print All and Print &Range as the window's own steps leave them (`sortOn_`, `printOn_`),
  // all three disabled while a kind loads or a printout is laid out.
  void updateButtons();
  bool sortOn_ = false;
  bool printOn_ = false;
  ui::BackgroundLoad<LoadedRow> load_;
  int loadingKind_ = 0;
  QList<QStringList> loadingList_;  // becomes the kind's ReportList when the load ends
  ui::WindowBatches printing_;
};
