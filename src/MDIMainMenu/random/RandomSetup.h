#pragma once
// The random player's settings editor: the ten values of C:\ZEDRA\RANDDATA.DTA, each
// chosen from a list. The player reads the file when its window loads and on
// "&Refresh Settings"; saving here does not reach an open player before then.
#include <QString>

#include "platform/ui/Ui.h"
#include "records/PlayerFiles.h"

class RandomSetup : public ui::Form {
 public:
  RandomSetup();

  // Line 1..10 of the file: List1, List2, List3, List4, List8, List9, List5, List6, List7, List10.
  ui::ListBox List1{this}, List2{this}, List3{this}, List4{this}, List5{this}, List6{this}, List7{this},
      List8{this}, List9{this}, List10{this};
  // Label1..Label10 head the lists in line order; Label11 shows line 10.
  ui::Label Label1{this}, Label2{this}, Label3{this}, Label4{this}, Label5{this}, Label6{this}, Label7{this},
      Label8{this}, Label9{this}, Label10{this}, Label11{this};
  ui::TextBox Text1{this};           // status
  ui::CommandButton Command1{this};  // Save
  ui::CommandButton Command2{this};  // Refresh
  ui::CommandButton Command3{this};  // Quit

  // The ten values as the window holds them: texts of numbers, "" never set. They keep
  // their values across loads, so a line the file lacks keeps the last one.
  records::RandomSettings Values;

  void Command1_Click();
  void Command2_Click();
  void Command3_Click();
  void savedata();

 protected:
  void build() override;
  void Form_Load() override;

 private:
  void fillLists();
  // A click on a list: the value of its line from the item chosen.
  void listClicked(int line);
  ui::ListBox& listOf(int line);
};
