#pragma once
// The template choosers: the operator picks a saved template in one of two file lists
// (custom and day templates) and hands it over. The pick-list chooser starts it in the
// pick-list player; the satellite chooser hands it to the break-configuration program.
// A chooser is hidden, never unloaded, once it has handed a template over.
#include <QString>

#include "platform/ui/Ui.h"

class TemplateChooser : public ui::Form {
 public:
  ui::Label Label1{this};
  ui::FileListBox File1{this};  // custom templates
  ui::Label Label2{this};
  ui::FileListBox File2{this};  // day templates
  ui::TextBox Text1{this};      // status line
  ui::CommandButton Command2{this};  // "&Done"
  ui::CommandButton Command1{this};  // "&Refresh"
  ui::CommandButton Quit{this};      // "&Quit"

  void Command1_Click();  // "&Refresh": as an activation
  void Command2_Click();  // "&Done"
  void Quit_Click();
  void File1_Click();
  void File2_Click();
  void File1_DblClick();
  void File2_DblClick();
  void File1_KeyPress(int& KeyAscii);
  void File2_KeyPress(int& KeyAscii);

  // Whether a file name may be offered: none holding a double quote (the hand-over files
  // hold it quoted) or a control character.
  static bool Offerable(const QString& name);

 protected:
  TemplateChooser(ui::FormKind kind, QString caption, QString customPattern, QString dayPattern);
  void build() override;
  void Form_Activate() override;

  // The hand-over of a chosen template, by the window.
  virtual void handOver(const QString& name) = 0;
  // "&Done"'s name before the lists are looked at ("" for the pick-list chooser).
  virtual QString doneDefault() const { return QString(); }
  // Back to the status text, hidden until the next use.
  void finish();
  // A hand-over file that could not be written: a box, and the chooser stays.
  static void handOverFailed(int error);

 private:
  void listClick(ui::FileListBox& other);
  void chooseFrom(ui::FileListBox& list);

  QString caption_, customPattern_, dayPattern_;
};
