// Command button captions too wide for one line wrap at spaces; captions that fit are drawn
// as a plain push button draws them.
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPushButton>

#include "TestSupport.h"
#include "UiTesting.h"
#include "platform/ui/Ui.h"

namespace {

TEST(ButtonCaptionLinesTest, WrapsAtSpacesOnlyWhenTheCaptionDoesNotFit) {
  // A fixed-pitch font: widths are counted in characters.
  const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  const QFontMetrics fm(mono);
  struct Case {
    QString caption;
    int columns;
    QStringList lines;
  };
  const Case cases[] = {
      // Fits: the caption as it is, its spaces included.
      {"   Re-&Queue           Current", 29, {"   Re-&Queue           Current"}},
      {"&OK", 2, {"&OK"}},  // the access-key marker takes no room
      {"&&Co", 3, {"&&Co"}},
      // Too wide: a run of spaces forces the break and is dropped there.
      {"   Re-&Queue           Current", 28, {"Re-&Queue           Current"}},  // spaces at a line's ends take no room
      {"   Re-&Queue           Current", 25, {"Re-&Queue", "Current"}},
      {"   Re-&Queue           Current", 8, {"Re-&Queue", "Current"}},
      // Words that fit together stay on one line, with the spaces written between them.
      {"&Add to  the List", 11, {"&Add to  the", "List"}},
      {"&Add to  the List", 7, {"&Add to", "the", "List"}},
      {"Skip   ", 4, {"Skip"}},
      // A word wider than the line is broken between letters, never inside "&x" or "&&".
      {"Abcdefghij", 4, {"Abcd", "efgh", "ij"}},
      {"Ab&cdef x", 3, {"Ab&c", "def", "x"}},
      {"A&&&Bcd", 2, {"A&&", "&Bc", "d"}},
      {"Long word", 0, {"L", "o", "n", "g", "w", "o", "r", "d"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ui::buttonCaptionLines(c.caption, fm, fm.horizontalAdvance(QString(c.columns, 'M'))), c.lines)
        << c.caption.toStdString() << " in " << c.columns << " columns";
}

// A run of three or more blanks between words ends a line wherever a caption shows on two.
TEST(ButtonCaptionLinesTest, ARunOfBlanksEndsALineWhenTheButtonHoldsTwo) {
  const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  const QFontMetrics fm(mono);
  struct Case {
    QString caption;
    int columns;
    int room;
    QStringList lines;
  };
  const Case cases[] = {
      {"Clear         &File", 40, 2, {"Clear", "&File"}},
      {"Clear         &File", 40, 1, {"Clear         &File"}},  // one line high: as it is
      {"   Re-&Queue           Current", 40, 3, {"Re-&Queue", "Current"}},
      {"&Add to  the List", 40, 2, {"&Add to  the List"}},  // two blanks end no line
      {"A   Bcdefgh", 4, 2, {"A", "Bcde", "fgh"}},          // a part too wide still wraps
  };
  for (const Case& c : cases)
    EXPECT_EQ(ui::buttonCaptionLines(c.caption, fm, fm.horizontalAdvance(QString(c.columns, 'M')), c.room), c.lines)
        << c.caption.toStdString() << " in " << c.columns << " columns, " << c.room << " lines";
  EXPECT_EQ(ui::captionParts("  Enter HH:MM.          Click Done.  "), QStringList({"Enter HH:MM.", "Click Done."}));
  EXPECT_EQ(ui::captionParts("One.  Two."), QStringList({"One.  Two."}));
}

class PartsForm : public ui::Form {
 public:
  ui::Label TwoLines{this};
  ui::Label OneLine{this};

 protected:
  void build() override {
    setSize(6000, 3000);
    TwoLines.create(*this, "Enter the time.          Click Done.", 120, 120, 5000, 480);
    OneLine.create(*this, "Enter the time.          Click Done.", 120, 1200, 5000, 255);
  }
};

class LabelPartsTest : public testsupport::ZedraTest {};

TEST_F(LabelPartsTest, AWrappingLabelTwoLinesHighShowsEachPartOnALineOfItsOwn) {
  auto& f = forms::get<PartsForm>();
  f.show();
  auto shown = [](ui::Label& l) { return static_cast<QLabel*>(l.widget())->text(); };
  EXPECT_EQ(shown(f.TwoLines), "Enter the time.\nClick Done.");
  EXPECT_EQ(shown(f.OneLine), "Enter the time.          Click Done.");
  EXPECT_EQ(f.TwoLines.Caption(), "Enter the time.          Click Done.") << "the caption stays as written";
  f.TwoLines.setWordWrap(false);
  EXPECT_EQ(shown(f.TwoLines), f.TwoLines.Caption());
  f.TwoLines.setWordWrap(true);
  f.OneLine.move(120, 1200, 5000, 480);  // made higher: now it has the room
  EXPECT_EQ(shown(f.OneLine), "Enter the time.\nClick Done.");
  f.TwoLines.setCaption("No parts here");
  EXPECT_EQ(shown(f.TwoLines), "No parts here");
}

class WrapForm : public ui::Form {
 public:
  ui::CommandButton RequeueCommand{this};
  ui::CommandButton Command1{this};
  ui::CommandButton OneLineHigh{this};
  int clicks = 0;

 protected:
  void build() override {
    setSize(6000, 3000);
    RequeueCommand.create(*this, "   Re-&Queue           Current", 120, 120, 1440, 495);
    RequeueCommand.onClick = [this] { ++clicks; };
    Command1.create(*this, "&OK", 120, 1200, 1200, 375);
    OneLineHigh.create(*this, "   Re-&Queue           Current", 120, 1800, 1440, 300);
  }
};

// The rows of the image that hold dark (caption) pixels, as bands of consecutive rows.
int inkBands(const QImage& img) {
  int bands = 0;
  bool inBand = false;
  for (int y = 3; y < img.height() - 3; ++y) {
    bool ink = false;
    for (int x = 3; x < img.width() - 3 && !ink; ++x) ink = qGray(img.pixel(x, y)) < 96;
    if (ink && !inBand) ++bands;
    inBand = ink;
  }
  return bands;
}

// The image of a plain push button with `text`, beside the control's button and like it.
QImage plainButton(QWidget* like, const QString& text) {
  QPushButton plain(text, like->parentWidget());
  plain.setAutoDefault(false);
  plain.setFont(like->font());
  plain.setGeometry(like->geometry());
  plain.show();
  return plain.grab().toImage();
}

class ButtonCaptionTest : public testsupport::ZedraTest {};

TEST_F(ButtonCaptionTest, ATooWideCaptionIsDrawnOnTwoCentredLinesOtherCaptionsAsBefore) {
  auto& f = forms::get<WrapForm>();
  f.show();
  QWidget* requeue = f.RequeueCommand.widget();
  QWidget* ok = f.Command1.widget();
  requeue->clearFocus();
  ok->clearFocus();

  const QImage wrapped = requeue->grab().toImage();
  EXPECT_EQ(inkBands(wrapped), 2);
  EXPECT_TRUE(wrapped == plainButton(requeue, "Re-&Queue\nCurrent")) << "two lines, each centred, block centred";
  EXPECT_TRUE(ok->grab().toImage() == plainButton(ok, "&OK")) << "a caption that fits is drawn as before";
  QWidget* low = f.OneLineHigh.widget();
  low->clearFocus();
  EXPECT_TRUE(low->grab().toImage() == plainButton(low, f.OneLineHigh.Caption())) << "no room for a second line";

  // Only the drawing changed: the caption, the access key and the click are the button's own.
  EXPECT_EQ(f.RequeueCommand.Caption(), "   Re-&Queue           Current");
  static_cast<QPushButton*>(requeue)->click();
  EXPECT_EQ(f.clicks, 1);
  EXPECT_EQ(static_cast<QPushButton*>(requeue)->shortcut(), QKeySequence::mnemonic("Re-&Queue"));
}

}  // namespace
