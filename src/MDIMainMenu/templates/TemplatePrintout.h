#pragma once
// The template printout: prints a template's entries with each item's catalogue data, its
// length in seconds and minutes, and a total, all of it or a range of entry numbers, on the
// default printer. A window owned by the main window that closes itself after printing (or
// after the print is cancelled). PrintPickListTemplate and PrintSatTemplateMDI are its two
// configurations: file patterns, the padding of the range list and the print columns.
#include <QList>
#include <QString>
#include <array>

#include "platform/ui/Ui.h"

class TemplatePrintout : public ui::Form {
 public:
  // Where the two families differ.
  struct Layout {
    QString caption;
    QString pattern1;  // File1
    QString pattern2;  // File2
    int idPadding;     // the range list pads the id to this width
    std::array<int, 5> columns;  // id, text, title, seconds, minutes
  };

  ui::FileListBox File1{this};
  ui::FileListBox File2{this};
  ui::CommandButton Command1{this};  // "&Done"
  ui::CommandButton Command2{this};  // "&Quit"
  ui::CommandButton Command3{this};  // "&Print All"
  ui::CommandButton Command4{this};  // "Print &Range"
  ui::TextBox Text1{this};
  ui::ListBox List1{this};
  ui::Label Label2{this};  // "Lowest:"
  ui::TextBox Text2{this};
  ui::Label Label1{this};  // "Highest:"
  ui::TextBox Text3{this};

  // One entry as printed.
  struct Entry {
    QString id;
    QString text;     // EntryText, or field 4 of the catalogue record once looked up
    QString title;    // field 5
    QString seconds;  // field 1, as stored
    QString minutes;  // the minutes text of the seconds
  };
  static constexpr int MaxEntries = 1000;
  static constexpr int RowsPerPage = 53;

  // Window state, emptied at each opening.
  QString ChosenName;
  int PrintAllRequested = 0;
  int RangeRequested = 0;
  QList<Entry> Entries;  // position p is Entries[p - 1]
  int EntryCount = 0;

  void File1_Click();
  void File2_Click();
  void File1_DblClick();
  void File2_DblClick();
  void File1_KeyPress(int& KeyAscii);
  void File2_KeyPress(int& KeyAscii);
  void Command1_Click();  // Done
  void Command2_Click();  // Quit
  void Command3_Click();  // Print All
  void Command4_Click();  // Print Range
  // Reads the chosen template and the catalogue record of each entry. False when the
  // template cannot be read (the window then offers the file lists again).
  bool LoadTemplate();
  void PrintTemplate();

  // The minutes text of a stored length: the value / 60, cut to four characters with the
  // sign's blank, unpadded: "210" -> "3.5", "30" -> ".5", "605" -> "10.", "[New]" -> "0".
  static QString minutesText(const QString& seconds);
  // The banner of the status line.
  static QString banner();

 protected:
  explicit TemplatePrintout(Layout layout);
  void build() override;
  void Form_Load() override;
  void Form_Activate() override;

 private:
  void clickIn(ui::FileListBox& other);
  void chooseFrom(ui::FileListBox& list);
  void printPageBlock();
  void closeAfterPrint();
  Layout layout_;
};
