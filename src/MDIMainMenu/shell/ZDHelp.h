#pragma once
// The user manual: one button per chapter, each opening the chapter in the desktop's
// text viewer. The chapters are plain-text files shipped with the program.
#include "platform/ui/Ui.h"

class ZDHelp : public ui::Form {
 public:
  ui::CommandButton Command1{this};
  ui::CommandButton Command2{this};
  ui::CommandButton Command3{this};
  ui::CommandButton Command4{this};
  ui::CommandButton Command5{this};
  ui::CommandButton Command6{this};
  ui::CommandButton Command9{this};
  ui::CommandButton Command10{this};
  ui::CommandButton Command11{this};
  ui::CommandButton Command7{this};
  ui::CommandButton Command8{this};

  void Command1_Click() { OpenChapter("00-contents.txt"); }
  void Command2_Click() { OpenChapter("01-getting-started.txt"); }
  void Command3_Click() { OpenChapter("02-installation.txt"); }
  void Command4_Click() { OpenChapter("03-recording.txt"); }
  void Command5_Click() { OpenChapter("04-playback.txt"); }
  void Command6_Click() { OpenChapter("05-satellite-playback.txt"); }
  void Command9_Click() { OpenChapter("06-verification-log.txt"); }
  void Command10_Click() { OpenChapter("07-utilities.txt"); }
  void Command11_Click() { OpenChapter("08-troubleshooting.txt"); }
  void Command7_Click() { OpenChapter("dos-manual.txt"); }
  void Command8_Click();

  // The folder holding the chapters: share/zedra/manual beside an installed program,
  // manual/ beside the program, else share/manual of the source tree it was built from.
  static QString manualFolder();
  // Every chapter file the buttons open, in button order.
  static QStringList chapterFiles();

 protected:
  void build() override;
  void Form_Load() override;

 private:
  void OpenChapter(const QString& file);
};
