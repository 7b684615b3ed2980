#pragma once
// "ERASE Recordings": the operator picks recordings from the catalogue's music, spot and
// liner lists (or by a typed id) into an erase list, then deletes their records and
// audio files in one run.
//
// Each erase-list entry keeps its record's full id and drive beside its text: the run
// deletes exactly C:\ZDDATA\<id>.DAT and <drive>:\ZDWAVE\<id>.WAV and .MP3 by name, never
// a wildcard and never an id cut to the width of its column. A record file that cannot
// be read or holds no valid id is left out of the lists (and of the counts).
//
// The catalogue is read beside the window thread (a player on air keeps its timing): while
// it loads, the status line counts the records read and the view buttons stay disabled;
// each kind's list is filled at once when that kind has been read and sorted.
#include <QList>
#include <QString>

#include "platform/ui/BackgroundLoad.h"
#include "platform/ui/Ui.h"
#include "records/Catalogue.h"

class EraseUtility : public ui::Form {
 public:
  EraseUtility();

  ui::Label Label4{this};  // "Template Entries:"
  ui::ListBox List2{this};  // the erase list
  ui::Label Label3{this};  // "Existing Files:"
  ui::CommandButton Command10{this};  // "&Spots"
  ui::CommandButton Command11{this};  // "&Music"
  ui::CommandButton Command12{this};  // "&Liners"
  ui::TextBox Text4{this};  // header of the visible catalogue list
  ui::ListBox List1{this};  // music
  ui::ListBox List3{this};  // spots
  ui::ListBox List4{this};  // liners, legal ids, type 2 liners
  ui::TextBox Text3{this};  // status
  ui::TextBox Text1{this};  // running total
  ui::TextBox Text2{this};  // last action
  ui::CommandButton Command1{this};   // "&Erase List"
  ui::CommandButton Command3{this};   // "&Cut Entry"
  ui::CommandButton Command6{this};   // "Ma&nual Entry"
  ui::CommandButton Command15{this};  // "Hide Ma&nual"
  ui::Label Label7{this};   // "Manual:"
  ui::TextBox Text8{this};  // the manual id box
  ui::CommandButton Command2{this};  // "Clear &List"
  ui::CommandButton Command9{this};  // "&Quit"
  ui::CheckBox Check1{this};  // "&Ask Before Deleting Each File"
  ui::Label Label2{this};   // "Erase Mode"
  ui::PictureBox Image1{this};

  enum class Kind { Music, Spot, Liner };

  // One erase-list entry: its text as the list shows it after the number, and what the
  // run and the total need of it.
  struct Entry {
    QString text;     // the EraseEntry layout
    QString id;       // the record's whole id
    QString drive;    // its AudioDrive when added
    double seconds;   // what its add added to the total
  };

  // ---- State while loaded ----
  int ListsLoaded = 0;
  int ManualMode = 0;
  int CutEntryMode = 0;
  int MusicCount = 0, SpotCount = 0, LinerCount = 0;
  QList<records::CatalogueRecord> MusicRows, SpotRows, LinerRows;  // position p is [p - 1]
  QList<Entry> EraseEntries;  // entry k is [k - 1]
  int EraseEntryCount = 0;
  double EraseTotalSeconds = 0;

  // One kind as the reader hands it over: its rows and its list lines in list order.
  struct KindLoad {
    Kind kind = Kind::Music;
    QList<records::CatalogueRecord> rows;
    QStringList lines;
    QList<int> positions;
  };
  // Whether the catalogue is being read.
  bool loading() const { return load_.running(); }

  // ---- Procedures ----
  void CatalogueLoad();
  void display();
  void EraseRun();
  static QString CatalogueLine(Kind kind, const records::CatalogueRecord& row, int position);
  static QString EraseEntryText(const records::CatalogueRecord& record);
  static QString EraseListLine(int number, const QString& entry);
  static QString totalText(double seconds);

  // ---- Handlers ----
  void Command10_Click();  // "&Spots"
  void Command11_Click();  // "&Music"
  void Command12_Click();  // "&Liners"
  void CatalogueList_Click();
  void CatalogueList_DblClick(Kind kind);
  void CatalogueList_KeyPress(Kind kind, int& KeyAscii);
  void Command6_Click();   // "Ma&nual Entry"
  void Command15_Click();  // "Hide Ma&nual"
  void Text8_KeyPress(int& KeyAscii);
  void Command3_Click();   // "&Cut Entry"
  void List2_DblClick();
  void Command2_Click();   // "Clear &List"
  void Check1_Click();
  void Command1_Click();   // "&Erase List"
  void Command9_Click();   // "&Quit"

 protected:
  void build() override;
  void Form_Load() override;
  void Form_Activate() override;
  void Form_QueryUnload(int& Cancel, int UnloadMode) override;
  void Form_Unload(int& Cancel) override;

 private:
  ui::ListBox& listOf(Kind kind);
  QList<records::CatalogueRecord>& rowsOf(Kind kind);
  static void readCatalogue(ui::LoadOutput<KindLoad>& out);
  void takeKind(KindLoad& kind);
  // The view buttons as the window's own steps leave them (`viewOn_`); all disabled while the
  // catalogue loads, since each needs its whole list.
  void setViewButtons(bool spots, bool music, bool liners);
  void applyViewButtons();
  bool viewOn_[3] = {false, true, true};  // "&Spots", "&Music", "&Liners"
  ui::BackgroundLoad<KindLoad> load_;
  void addEntry(const records::CatalogueRecord& record);
  void EntryLimit();
  void showTotal();
  void endCutMode();
  void hideManual();
  void closeWindow();
  // One deletion of the run; false when the file was missing (53).
  bool eraseFile(const QString& winPath, const QString& idFile);
  void unexpectedError(int number, const QString& id);
  bool closing_ = false;
  bool settingOption_ = false;  // the load sets Check1 from DELASK.DTA: nothing to write
};
