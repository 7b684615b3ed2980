#include "MDIMainMenu/shell/frmSplash.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "MDIMainMenu/shell/Version.h"

namespace {

// Forwards the window's key presses and the frame's clicks to the handlers.
class SplashEvents : public QObject {
 public:
  SplashEvents(frmSplash* form, QObject* parent) : QObject(parent), form_(form) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) {
      const QString text = static_cast<QKeyEvent*>(e)->text();
      int key = text.isEmpty() ? 0 : text.at(0).unicode();
      ui::runHandler([&] { form_->Form_KeyPress(key); });
      return true;
    }
    if (e->type() == QEvent::MouseButtonRelease && watched == form_->Frame1.widget()) {
      ui::runHandler([&] { form_->Frame1_Click(); });
      return true;
    }
    return false;
  }

 private:
  frmSplash* form_;
};

QPixmap logo() {
  QPixmap p(96, 96);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setBrush(QColor(0, 0, 128));
  g.setPen(QPen(QColor(192, 192, 192), 4));
  g.drawEllipse(4, 4, 88, 88);
  g.setPen(QColor(255, 255, 0));
  QFont f = g.font();
  f.setBold(true);
  f.setPixelSize(56);
  g.setFont(f);
  g.drawText(QRect(0, 0, 96, 96), Qt::AlignCenter, "Z");
  return p;
}

}  // namespace

void frmSplash::build() {
  setCaption("");
  setSize(7380, 4560);
  Frame1.create(*this, "", 150, 60, 7080, 4320);
  imgLogo.create(Frame1, 360, 600, 1440, 1440);
  imgLogo.setPicture(logo());
  lblProductName.create(Frame1, "The Zedra", 2100, 480, 4500, 720);
  lblProductName.setFontSize(28);
  lblProductName.setFontBold(true);
  lblProductVersion.create(Frame1, " VERSION 4-X", 2100, 1200, 3000, 420);
  lblProductVersion.setFontSize(14);
  lblPlatform.create(Frame1, "for Windows", 2100, 1680, 2400, 420);
  lblPlatform.setFontSize(14);
  lblTrademark.create(Frame1, "(tm)", 6300, 480, 600, 300);
  lblOSVersion.create(Frame1, "Windows 95/98/ME/XP", 4200, 2280, 2640, 300);
  lblOSVersion.setAlignment(ui::Label::RightJustify);
  lblVersion.create(Frame1, "", 4200, 2640, 2640, 300);
  lblVersion.setAlignment(ui::Label::RightJustify);
  lblCompany.create(Frame1, "Zedra Systems", 360, 3000, 4500, 300);
  lblCopyright.create(Frame1, "Copyright (c) Zedra Systems.  All rights reserved.", 360, 3300, 6480, 300);
  lblWarning.create(Frame1,
                    "Warning: this program is protected by copyright law.  Copying or distributing it "
                    "without the maker's permission is not allowed.",
                    360, 3660, 6480, 540);
  lblWarning.setWordWrap(true);
  lblWarning.setFontSize(7);
}

void frmSplash::Form_Load() {
  lblVersion.setCaption(shell::versionText());
  QWidget* w = widget();
  auto* events = new SplashEvents(this, w);
  w->installEventFilter(events);
  if (Frame1.widget()) Frame1.widget()->installEventFilter(events);
  w->setFocusPolicy(Qt::StrongFocus);
  w->setWindowFlag(Qt::FramelessWindowHint, true);
  centre();
}

void frmSplash::Form_KeyPress(int& /*KeyAscii*/) { unload(); }

void frmSplash::Frame1_Click() { unload(); }
