#pragma once
// "Simple-Sat Copy Template Data": replaces the contents of one satellite template
// ("*.TPL;*.TPD" in C:\ZDTEMPLT) with those of another. An MDI child; a copy leaves it open
// and ready for the next one.
#include <QList>
#include <QString>

#include "platform/ui/Ui.h"
#include "records/Templates.h"

class CopySatTemp : public ui::Form {
 public:
  CopySatTemp();

  ui::Label Label1{this};  // "From: (Source)"
  ui::FileListBox File1{this};
  ui::Label Label2{this};  // "To: (Destination)"
  ui::FileListBox File2{this};
  ui::Label Label3{this};  // the source chosen
  ui::Label Label4{this};  // the destination chosen
  ui::TextBox Text1{this};
  ui::TextBox Text2{this};
  ui::TextBox Text3{this};
  ui::CommandButton Command1{this};  // "&Done"
  ui::CommandButton Command2{this};  // "&Cancel/Quit"

  // The names clicked (no path); "&Done" does nothing while either is empty.
  QString SourceName;
  QString DestinationName;
  // The records of the last copy, the end record not among them.
  QList<records::TemplateRecord> TemplateRecords;

  void File1_Click();
  void File2_Click();
  void Command1_Click();
  void Command2_Click();

  static QString readyText();

 protected:
  void build() override;
  void Form_Load() override;
  void Form_Activate() override;

 private:
  void pointLists();
};
