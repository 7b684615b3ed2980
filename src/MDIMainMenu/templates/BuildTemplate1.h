#pragma once
// The template editor: builds pick-list templates, satellite templates and the spot/PSA
// rotation file, and the immediate and on-air-assist lineups for the pick-list player.
// What it does is the mode in PIKMODE.DTA when it is first activated after opening.
#include <optional>
#include <utility>
#include <vector>

#include "MDIMainMenu/templates/TemplateEditor.h"
#include "platform/ui/BackgroundLoad.h"
#include "platform/ui/Ui.h"

class BuildTemplate1 : public ui::Form {
 public:
  BuildTemplate1();

  // The model: tables, entries, state flags (kept while the window is closed).
  templates::TemplateEditor m;

  ui::Label Label2{this};  // mode banner, "Template in Use: " + name
  ui::Label Label3{this};  // caption above the catalogue list
  ui::Label Label1{this};  // "Template Entries:"
  ui::Label Label7{this};  // "Manual:"
  ui::TextBox Text4{this};  // catalogue list header
  ui::ListBox List1{this};  // music
  ui::ListBox List3{this};  // spots
  ui::ListBox List4{this};  // liners
  ui::TextBox Text3{this};  // status line
  ui::TextBox Text2{this};  // second status line
  ui::ListBox List2{this};  // template entries
  ui::TextBox Text1{this};  // total time
  ui::TextBox Text8{this};  // manual id
  ui::CommandButton Command1{this};   // "&Save" / "&Play"
  ui::CommandButton Command9{this};   // "&Quit"
  ui::CommandButton Command2{this};   // "&Insert"
  ui::CommandButton Command3{this};   // "&Cut"
  ui::CommandButton Command4{this};   // " &Pause"
  ui::CommandButton Command5{this};   // "&Time"
  ui::CommandButton localbreak{this};  // "&Local      Break"
  ui::CommandButton Command6{this};   // "Ma&nual    Entry"
  ui::CommandButton Command15{this};  // "Hide Ma&nual"
  ui::CommandButton Command13{this};  // "&Range      Total"
  ui::CommandButton Command7{this};   // "Clear         &File"
  ui::CommandButton Command10{this};  // "&Spots"
  ui::CommandButton Command11{this};  // "&Music"
  ui::CommandButton Command12{this};  // "&Liners"
  // Range calculator.
  ui::Frame Frame1{this};
  ui::Label Label4{this};  // "From:"
  ui::Label Label5{this};  // "To:"
  ui::ListBox List5{this};
  ui::ListBox List6{this};
  ui::TextBox Text5{this};
  ui::TextBox Text6{this};
  ui::TextBox Text7{this};
  ui::CommandButton Command14{this};  // "&Refresh"
  ui::CommandButton Command8{this};   // "&Hide"
  // Local-break picker.
  ui::Frame Frame2{this};
  ui::Label Label8{this};  // "Hr."
  ui::Label Label9{this};  // "Min."
  ui::ListBox List7{this};
  ui::ListBox List8{this};
  ui::OptionButton Option1{this};  // "&AM"
  ui::OptionButton Option2{this};  // "P&M"
  ui::TextBox Text9{this};
  ui::CommandButton Command16{this};  // "A&ccept"
  ui::CommandButton Command17{this};  // "&Hide"

  // Set-up on activation (once per opening): it reads the catalogue beside the window
  // thread (the players' clock), the status line counting the records read and the
  // buttons that edit or need the lists waiting; when the read ends the set-up goes on
  // with the mode read at the activation, then the template load.
  void SetUp();
  // Shown again at the end of an on-air-assist run, for the operator's next list: loaded
  // afresh (or not set up) it sets up as the on-air-assist editor, whatever PIKMODE.DTA holds
  // by then (a menu item chosen while the run played writes its own mode there, for the window
  // it opens). An editor still open and set up only comes forward.
  void showForOnAirAssist();
  // True while set-up reads the catalogue.
  bool Loading() const { return load_.running(); }
  void LoadTemplate();
  // Fills the catalogue and range lists and shows the counts.
  void FillLists();

  void Command10_Click();
  void Command11_Click();
  void Command12_Click();
  void List1_DblClick();
  void List3_DblClick();
  void List4_DblClick();
  void List1_Click();
  void List3_Click();
  void List4_Click();
  void CatalogueList_KeyPress(ui::ListBox& list, int& KeyAscii);
  void Text8_KeyPress(int& KeyAscii);
  void Text4_Change();
  void Command6_Click();
  void Command15_Click();
  void Command9_Click();
  // Save or Play, Insert, Cut, the entries list.
  void Command1_Click();
  void Command2_Click();
  void Command3_Click();
  void List2_DblClick();
  void List2_KeyPress(int& KeyAscii);
  // Pause, time announcement, the local-break picker.
  void Command4_Click();
  void Command5_Click();
  void localbreak_Click();
  void Command16_Click();
  void Command17_Click();
  // Clear, the range calculator.
  void Command7_Click();
  void Command13_Click();
  void Command8_Click();
  void Command14_Click();
  void List5_Click();
  void List6_Click();
  void List7_Click();
  void List8_Click();
  void Option1_Click();
  void Option2_Click();

 protected:
  void build() override;
  void Form_Activate() override;
  void Form_QueryUnload(int& Cancel, int UnloadMode) override;
  void Form_Unload(int& Cancel) override;

 private:
  enum class Kind { Music, Spot, Liner };
  void showList(Kind kind);
  void addFromList(ui::ListBox& list, Kind kind);
  void addManual();
  // Appends or fills the open position; false when the entry was refused (limit).
  bool place(const QString& line);
  // A timed entry (a catalogue item) also updates the total and the second status line.
  bool appendEntry(const QString& line, bool timed = true);
  void fillEntry(const QString& line, bool timed = true);
  // A pause or a time announcement, appended or filling the open position.
  void addMarker(const QString& id, const QString& filledText);
  void placeOpenLine(int p);
  void cutLine(int q);
  void cancelCut();
  // Removes the entries list's lines from `index` on and adds those of the entries from
  // position index + 1 on, numbered anew.
  void renumberFrom(int index);
  void requestStatus(const QString& text);
  void focusCatalogueList();
  void rangeClick(ui::ListBox& own, ui::ListBox& other);
  // Writes the template; false when nothing was written (cancelled, refused, failed).
  bool save();
  // Hands the lineup to the pick-list player and shows it; false when it could not.
  bool play();
  // Quit's decision, with its questions: true when the editor may close.
  bool quitAction();
  void entryLimitReached();
  void setTemplateBanner();
  // "Not Enough ...!": the kind's word for its files and for its recordings.
  bool refuse(const QString& files, const QString& recordings, const QString& title);
  // The mode-dependent controls as designed, before a set-up dresses its mode.
  void designDress();
  void closeManualBox();
  void closeEditor();
  void rebuildTime();
  void normalStatus();

  // The set-up's steps after the catalogue read.
  void catalogueRead();
  void dressMode(int mode);
  void holdButtons();
  void releaseButtons();

  bool settingUp_ = false;
  ui::BackgroundLoad<templates::TemplateEditor::Catalogue> load_;
  templates::TemplateEditor::Catalogue read_;
  std::vector<std::pair<ui::CommandButton*, bool>> held_;  // each held button and its state before
  // PIKMODE.DTA and PIKNAME.DTA as they were at the activation: an opener that writes them
  // while the catalogue loads only brings the window forward, as it does once it stands.
  struct HandOver {
    std::optional<records::Value> mode;  // none: the file could not be read
    bool readName = false;  // PIKNAME.DTA was read (not in the modes that play)
    QString name;
    int nameError = 0;  // the error number reading it met, 0 none
  };
  std::optional<HandOver> handOver_;
  std::optional<int> modeAsked_;  // the mode the next set-up takes in place of PIKMODE.DTA's
  QHash<QString, templates::TemplateEditor::EntryRecord> entryRecords_;  // for the load after set-up
};
