#pragma once
// The printer of both programs: plain text lines on pages, sent to the default printer.
//
//   auto& p = platform::print::printer();
//   p.setFontName("Terminal");                 // the fixed-pitch font (also when no font is set)
//   p.setFontSize(10);
//   p.Print({{0, std::string(80, '^')}});
//   p.Print({{0, "Listing  Page: "}, {0, print::Num(p.Page())}});     // " 1 "
//   p.Print({{1, print::Num(i)}, {6, id}, {13, account}});            // items at columns
//   p.NewPage();
//   p.EndDoc();                                 // the document goes to the printer
//   label.setCaption("Default Printer: " + p.DeviceName());
//
// A line is made of items placed at 1-based character columns (column 0: right after
// what the line holds). When the line already reaches the column asked for, the item goes
// to that column of the next line. The layer keeps the whole document until EndDoc and
// sends it in one piece: a document in which nothing was printed sends nothing, and one
// that cannot be sent (no default printer, a printer that fails) is dropped whole with one
// message box "Printer Not Available". A new page starts by itself only where a line would
// run off the paper: at least 64 lines of 80 columns of the 10-point fixed font fit a page.
//
// The back end (the default printer, a PDF file, or a test's recorder) is chosen once for
// the program: printer() takes the one the environment names (see defaultBackend()).
#include <QFont>
#include <QList>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <memory>

namespace platform::print {

// One item of a printed line.
struct Item {
  int column = 0;  // 1-based; 0 continues the line where it stands
  QString text;
};

// The printed form of a number: a blank where a sign would stand ("-" for a negative),
// the digits, a trailing blank: Num(7) == " 7 ", Num(-2) == "-2 ".
QString Num(double value);

// The column rule: lays out the items of one Print into text lines (one, or more where an
// item's column was already reached). Trailing blanks of an item are kept.
QStringList layoutLine(const QList<Item>& items);

// One printed line with its font.
struct Line {
  QString text;
  QString family;     // font family as drawn
  double size = 10;   // points
};

struct Page {
  QList<Line> lines;
};

// A finished document, as a back end receives it.
struct Document {
  QString title;
  QPageLayout layout;  // paper and margins the lines were laid out for
  QList<Page> pages;
};

// Where finished documents go.
class Backend {
 public:
  virtual ~Backend() = default;
  // The printer's name ("" when there is none).
  virtual QString deviceName() = 0;
  // Paper and margins of the next document.
  virtual QPageLayout pageLayout() = 0;
  // Sends a whole document. On failure returns false with the reason; nothing was printed.
  virtual bool send(const Document& doc, QString& reason) = 0;
  // Whether send() may run on a thread other than the window thread (drawing with Qt's
  // printing does; a back end that shares state with window code does not).
  virtual bool sendsBesideWindowThread() const { return false; }
};

// Font geometry of a printed line, in points.
struct FontGeometry {
  double lineHeight = 0;  // advance from one line to the next
  double ascent = 0;      // top of the line to its baseline
  double charWidth = 0;   // advance of one character of a fixed-pitch font
};
FontGeometry geometryOf(const QString& family, double size);
// The font a printed line of this family and size is drawn in.
QFont fontOf(const QString& family, double size);

// The fixed-pitch font family that stands for "Terminal" and for no font set.
QString fixedFamily();

// Paper and margins every back end lays out for: the paper given, margins of 0.3 inch.
QPageLayout standardLayout(const QPageSize& paper);

class Printer {
 public:
  Printer() = default;
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // "Terminal", or no name set, is the fixed-pitch font.
  QString FontName() const;
  void setFontName(const QString& name);
  double FontSize() const { return size_; }
  void setFontSize(double points);  // sizes below 1 are ignored

  // Prints one line made of items (an empty list prints an empty line).
  void Print(std::initializer_list<Item> items) { Print(QList<Item>(items)); }
  void Print(const QList<Item>& items);
  void Print(const QString& text) { Print(QList<Item>{{0, text}}); }
  void Print() { Print(QList<Item>{}); }

  // The number of the page being printed: 1 on the first page of a document.
  int Page() const { return page_; }
  void NewPage();
  // Sends the document, then starts afresh at page 1.
  void EndDoc();
  // As EndDoc, but a back end that can draws the document beside the window thread (a long
  // printout takes seconds to draw): the call returns at once, and a failure shows its box
  // from the window thread's queued calls. finishPrinting() waits for such documents.
  void EndDocInBackground();
  // Drops the document unprinted.
  void KillDoc();
  // The printer's name; "" when there is none.
  QString DeviceName();

  // Whether something has been printed since the last EndDoc or KillDoc.
  bool hasDocument() const { return printed_; }

  // The back end documents go to; the caller keeps ownership. nullptr returns to the
  // program's default back end.
  void setBackend(Backend* backend);
  Backend& backend();

 private:
  void startDocument();
  void addLine(const QString& text);
  void reset();

  Backend* backend_ = nullptr;
  std::unique_ptr<Backend> default_;
  QString fontName_;
  double size_ = 10;
  int page_ = 1;
  bool printed_ = false;
  Document doc_;
  double used_ = 0;  // points used on the current page
};

// The program's printer.
Printer& printer();

// Waits for the documents being drawn beside the window thread and shows the box of each
// one that failed (tests; the program's end waits for them by itself).
void finishPrinting();

// The back end the program prints to: a PDF file per document in the folder
// $ZEDRA_PRINT_TO_PDF when that is set, else the default printer of the printing system.
std::unique_ptr<Backend> defaultBackend();

}  // namespace platform::print
