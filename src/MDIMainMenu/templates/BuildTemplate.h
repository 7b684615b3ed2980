#pragma once
// The template chooser: the operator picks a custom or a day template, or names a new one,
// and the template editor opens on it. The menu sets its caption, the pattern of its file
// list and the seven day names for the family it opens; its only output is PIKNAME.DTA.
// It is loaded once and afterwards only hidden and shown again.
#include <QString>

#include "platform/ui/Ui.h"

class BuildTemplate : public ui::Form {
 public:
  BuildTemplate();

  // The name most recently handed over (kept while the window is hidden).
  QString ChosenTemplate;
  // 1 after a click in the day list, 0 after one in the file list.
  int DayListClicked = 0;

  ui::Label Label1{this};  // "Custom Templates"
  ui::FileListBox File1{this};
  ui::Label Label2{this};  // "Daily Templates"
  ui::ListBox List1{this};
  ui::TextBox Text1{this};            // instruction line
  ui::CommandButton Command1{this};   // "&New Template"
  ui::CommandButton Command2{this};   // "&Done"
  ui::CommandButton Command3{this};   // "&Quit"

  void File1_Click();
  void List1_Click();
  void Lists_KeyPress(int& KeyAscii);
  void Command1_Click();
  void Command2_Click();
  void Command3_Click();

  // The title of the box that refuses a typed name ("" when the name is accepted).
  static QString refusalOf(const QString& typed, const QString& extension);

 protected:
  void build() override;
  void Form_Load() override;
  void Form_Activate() override;
  void Form_QueryUnload(int& Cancel, int UnloadMode) override;

 private:
  // Writes PIKNAME.DTA, hides the chooser and opens the editor; false (after a box) when
  // the name could not be written.
  bool handOver(const QString& name);
  // ".TPP" or ".TPL": the extension of this family's custom templates (File1's pattern).
  QString customExtension();
  bool ofThisFamily(const QString& name);
  bool quiet_ = false;
};
