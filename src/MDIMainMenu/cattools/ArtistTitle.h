#pragma once
// The artist/title editor "Data File Editor": lists every music record of C:\ZDDATA,
// loads the one double-clicked into its boxes and writes the artist, title, rotation and
// from year back, then offers the next record.
//
// The boxes are bound to the file they were loaded from (BoundFile), read again when a line
// is loaded: "&Save Item" writes into that file, with its length, id, drive and start date
// read again at the save under the record's lock, so a list rebuilt meanwhile (records added
// or removed elsewhere) never sends one record's edits into another, and a length an importer
// rewrites meanwhile stays. The save compares the file with what was loaded, as the entry
// screens do: only the length rewritten (the same audio measured again) goes on without a
// question; any other change (another artist or title, the record made again, other audio:
// the id may now be another song's) asks "<id>.dat Was Changed" first, and "No" loads the
// record as it is now. A file gone since is named and nothing is written.
//
// The list is read beside the window thread at each activation (the players' clock runs
// on that thread); while it loads the hint line counts the records read and "&Save Item"
// waits, and the activation's steps after the read (the refusal, the count, the reselect
// after a save) run when it ends.
#include <QList>
#include <functional>
#include <QString>
#include <QStringList>

#include "platform/ui/BackgroundLoad.h"
#include "platform/ui/Ui.h"
#include "records/RecordChange.h"

class ArtistTitle : public ui::Form {
 public:
  ArtistTitle();

  ui::Label Label1{this};  // "Select Start Item:"
  ui::ListBox List1{this};
  ui::Label Label2{this};  // "Number of Music Files Present ="
  ui::TextBox Text1{this};
  ui::TextBox Text2{this};  // the hint
  ui::Label Label3{this};   // "Artist:"
  ui::TextBox artisttext{this};
  ui::Label Label4{this};   // "Title:"
  ui::TextBox titletext{this};
  ui::Label Label5{this};   // "Rotation:"
  ui::TextBox RotationText{this};
  ui::Label Label6{this};   // "From Year:"
  ui::TextBox fromyeartext{this};
  ui::Label Label7{this};   // "Start Date:"
  ui::TextBox startdatetext{this};
  ui::Label Label8{this};   // "Length:"
  ui::TextBox lengthtext{this};
  ui::Label Label9{this};   // "I.D.:"
  ui::TextBox idtext{this};
  ui::Label Label10{this};  // "Drive:"
  ui::TextBox drivetext{this};
  ui::Label Label11{this};  // "* = Read Only"
  ui::Label Label12{this};  // the double-quote warning
  ui::CommandButton Command1{this};  // "&Save Item"
  ui::CommandButton Command2{this};  // "&Quit"
  ui::CommandButton Command3{this};  // "&Help"

  // One list line: the record file and its first eight fields as read at the rebuild.
  struct Line {
    QString fileName;
    QStringList fields;  // eight
  };

  // ---- State while loaded ----
  int N = 0;            // music record files, at least 1
  QList<Line> Lines;    // line n is Lines[n - 1]
  int CurrentLine = 0;  // 1-based; 0 before the first double click
  bool Reselect = false;
  QString BoundFile;    // the file the boxes were loaded from; "" before the first double click
  records::LoadedRecord Loaded;  // what was read of it (no bytes when it could not be read)
  QStringList LoadedFields;      // the eight fields the boxes were filled from

  // ---- Handlers ----
  void List1_DblClick();
  void Command1_Click();  // "&Save Item"
  void Command2_Click();  // "&Quit"
  void Command3_Click();  // "&Help"

  // Starts the list from the record files (the activation steps); the steps after the
  // read run when it ends.
  void Rebuild();
  // True while the list is being read.
  bool Loading() const { return load_.running(); }

  // Test hook: runs when "&Save Item" has found its file and before it reads and writes it
  // (where another window's write may come between).
  inline static std::function<void()> afterSaveLooks;

 protected:
  void build() override;
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Unload(int& Cancel) override;

 private:
  void loadLine(int line);
  // Fills the boxes from BoundFile as it is now (`listed` when it cannot be read).
  void loadBoundFile(const QStringList& listed);
  // The record changed since it was loaded (`now`): true when the operator saves into it all
  // the same; else the boxes are loaded from it as it is.
  bool saveIntoChanged(const QByteArray& now);
  void rebuilt();

  ui::BackgroundLoad<Line> load_;
  QList<Line> read_;       // the lines read so far
  QStringList readTexts_;  // and their list texts
};
