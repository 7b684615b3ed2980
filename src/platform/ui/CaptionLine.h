#pragma once
// Caption lines: a read-only text box above a list or grid whose words head the columns below.
// The caption is written with blanks counted for another font and other lines, so its words are
// not left where its blanks put them: each word that heads a column is drawn from the left edge
// of that column's text (a blank at least after the word before it), the other words keep their
// distance from the word before them, and the words follow the list's or grid's horizontal
// scrolling. The text box's text stays as written.
//
//   Text4.setText(" I.D.   Artist   Title   From Yr.");
//   ui::placeCaptionLine(Text4, List1, {0, 9, 30, 51, ui::kCaptionFollows});
#include <QList>
#include <QRect>
#include <QString>

namespace platform::ui {

class TextBox;
class ListControl;
class Grid;

// Over a grid: word k heads the k-th shown column, the fixed column first.
void placeCaptionLine(TextBox& line, Grid& grid);
// Over a list of fixed-pitch lines: word k heads the column that starts at character columns[k]
// of the list's lines (kCaptionFollows: it heads none). Placing the line again (another list,
// other columns) replaces this.
constexpr int kCaptionFollows = -1;
void placeCaptionLine(TextBox& line, ListControl& list, QList<int> columns);

// Where each word of a caption line is drawn now, in the text box's widget coordinates (where
// the text box itself draws them when the line is not placed).
struct CaptionWord {
  QString text;
  QRect rect;
};
QList<CaptionWord> captionLineWords(TextBox& line);

// What a placed caption line heads (for the layout checks): the list and the character columns
// its words head, or the grid; neither for a line not placed.
struct CaptionPlacement {
  ListControl* list = nullptr;
  Grid* grid = nullptr;
  QList<int> columns;
};
CaptionPlacement captionLinePlacement(TextBox& line);

}  // namespace platform::ui
