#pragma once
// "Simple Sat  REMOVE SPOTS FROM TEMPLATE": rewrites one satellite template without its spot
// entries (ids beginning "S" or "s"), keeping local breaks, music, liners, markers and time
// entries. An MDI child that "&Cancel" only hides; each activation resets it.
#include <QList>
#include <QString>

#include "platform/ui/Ui.h"
#include "records/Templates.h"

class RemoveSatSpot : public ui::Form {
 public:
  RemoveSatSpot();

  ui::Label Label1{this};  // "Satellite Templates:"
  ui::FileListBox File1{this};
  ui::Label Label2{this};  // "Filename = ..."
  ui::TextBox Text1{this};
  ui::TextBox Text2{this};
  ui::CommandButton Command1{this};  // "&Done"
  ui::CommandButton Command2{this};  // "&Cancel"

  // The template clicked (no path); "&Done" does nothing while it is empty.
  QString SpotFileName;
  // The records kept by the last run, the end record not among them.
  QList<records::TemplateRecord> TemplateRecords;

  void File1_Click();
  void Command1_Click();
  void Command2_Click();

  static QString readyText();

 protected:
  void build() override;
  void Form_Activate() override;
};
