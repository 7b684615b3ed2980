#pragma once
// The catalogue entry screen: one design, built three times (RecordSpot, RecordASong,
// RecordLiner). Everything the three share lives here; what differs per kind is the
// EntryKind table below and the recorder window each one opens (openRecorder()).
//
// The members of this object are the screen's state and outlive its widgets: the mode
// flags, the current id, the audio drive, the loaded field values and the spot's
// requested length survive closing and reopening the window. Load() (the idle set-up)
// touches none of them; only the handlers named with each flag clear it.
//
// Controls a kind does not have are never created (touching one throws); the kind's
// has...() tests below say which exist.
//
// The record list, "Edit &Data", "&Import File", "Re-Record &Last" and the audition
// (EntryScreenRecords.cpp) load existing records through the same showLoadedRecord()
// as the id lookup.
#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/audio/MediaPlayer.h"
#include "platform/fs/Fs.h"
#include "platform/ui/Ui.h"
#include "records/Catalogue.h"
#include "records/RecordChange.h"

namespace catalogue {

// What one entry screen is: its captions, labels, limits, icons and messages.
struct EntryKind {
  records::CatalogueKind kind;
  QString caption;        // "Spot Record"
  QString prefix;         // "S": the kind letter in front of a new id
  QString idLabel;        // "Spot I.D.:"
  QString listLabel;      // "Existing Spots:"
  QString text3Label;     // "Account:"
  int text3Max;           // 15
  int text5Max;           // 0: no Text5 (liner)
  QString text8Label;     // "Product:"
  QString text9Label;     // "": no Text9 (music)
  bool killDate;          // kill-date boxes (spot, liner); else FromYear (music)
  bool lengthChoice;      // the requested-length frame (spot)
  int fieldsRead;         // 10 spot, 8 music and liner
  bool statusOnEveryKey;  // the id box's "Press TAB..." hint (spot, liner)
  int enterNameIcon;      // icon of the "Enter A File Name " box
  int driveLeaveIcon;     // icon of the missing-folder question when the drive list is left
  QString softwareName;   // "Zedra", or "Z-Edra" on the music screen
  bool fileOpenMessage;   // error 55 shows "File Already Open" (spot, liner)
  bool callingRecorder;   // "Calling Zedra Recorder" before the recorder opens (spot, liner)
  bool volumeShortcut;    // the volume-control shortcut OLE1 (spot, liner)
  QString editPromptLine;   // second line of the "Edit Data" prompt
  QString reRecordRefusal;  // "Re-Record &Last" when the last id is of another kind
  QString listStatusEnd;    // "'Save'" or "'Finished'" after "... Edit data if needed, then "
  bool listStatusAlways;    // that status on every load from the list (else in edit mode only)
  int auditionNotFoundIcon;  // icon of the audition's "... Was Not Found" box
};

const EntryKind& spotKind();
const EntryKind& musicKind();
const EntryKind& linerKind();

// The box of a recording drive that is absent or not ready (error `number`), for drive X.
void driveNotReadyBox(const QString& X, int number);

// The item's audio as it is now (records/RecordChange.h).
using records::audioVersion;

// The colours of the modes; the design colours come back only with a reload.
QColor editModeColour();    // red 255, green 255, blue 0
QColor importModeColour();  // red 204, green 207, blue 252

// The characters the id box refuses, in the order they are tested; the wildcards last
// (an id holding one could not name one file).
const QString& refusedIdCharacters();

class EntryScreen : public ui::Form {
 public:
  explicit EntryScreen(const EntryKind& kind);
  ~EntryScreen() override;

  const EntryKind& entryKind() const { return k_; }
  bool isSpot() const { return k_.kind == records::CatalogueKind::Spot; }
  bool isMusic() const { return k_.kind == records::CatalogueKind::Music; }
  bool isLiner() const { return k_.kind == records::CatalogueKind::Liner; }
  bool hasText5() const { return k_.text5Max > 0; }
  bool hasText9() const { return !k_.text9Label.isEmpty(); }
  bool hasKillDate() const { return k_.killDate; }

  // ---- Controls (the design of the spot screen; the kinds differ as EntryKind says) ----
  ui::TextBox Text1{this};  // status line
  ui::Label Label1{this};   // "Spot I.D.:"
  ui::Label Label12{this};  // the prefix letter before the id box
  ui::TextBox Text2{this};  // the id box
  ui::Label Label2{this};   // "Drive:"
  ui::TextBox Text10{this};  // drive letter of a loaded record (where Drive1 lies)
  ui::DriveListBox Drive1{this};
  ui::Label Label3{this};  // "Length:"
  ui::TextBox Text4{this};  // LengthSeconds
  ui::Label Label4{this};   // "Account:" / "Artist:" / "Title:"
  ui::TextBox Text3{this};
  ui::Label Label5{this};   // "Title:" (spot, music)
  ui::TextBox Text5{this};
  ui::Label Label6{this};   // "Start:"
  ui::TextBox StartMM{this};
  ui::TextBox StartDD{this};
  ui::TextBox StartYY{this};
  ui::Label Label7{this};   // "Kill:" / "From Year:"
  ui::TextBox KillMM{this};
  ui::TextBox KillDD{this};
  ui::TextBox KillYY{this};
  ui::TextBox FromYear{this};  // music
  ui::ControlArray<ui::Label> Label11{this};  // the "-" between date parts
  ui::Label Label8{this};   // "Product:" / "Rotation:" / "Announcer:"
  ui::TextBox Text8{this};
  ui::Label Label9{this};   // "Announcer:" / "Type:" (spot, liner)
  ui::TextBox Text9{this};
  ui::Frame Frame1{this};   // spot: "Length:"
  ui::OptionButton Option1{this};
  ui::OptionButton Option2{this};
  ui::OptionButton Option3{this};
  ui::TextBox Text6{this};  // spot: the seconds box; music: the audition's file indicator
  ui::Label Label14{this};  // "Sec."
  ui::CheckBox Check1{this};  // "UserStop"
  ui::Label Label10{this};    // "Existing Spots:"
  ui::FileListBox File1{this};
  ui::CommandButton Command1{this};  // "&New Recording"
  ui::CommandButton Command2{this};  // "&Audition"
  ui::CommandButton Command3{this};  // "&Erase"
  ui::CommandButton Command4{this};  // "Edit &Data"
  ui::CommandButton Command5{this};  // "&Import File"
  ui::CommandButton Command6{this};  // "Re-Record &Last"
  ui::CommandButton Command7{this};  // "&Quit"
  ui::CommandButton Command8{this};  // "&Restart"
  ui::CommandButton Command9{this};  // "&Record Now" / "&Save" / "I&mport Now" / "&Done"
  ui::PictureBox OLE1{this};         // shortcut to the volume control (spot, liner)
  ui::WindowTimer Timer1{this};      // audition position display
  platform::audio::MediaPlayer MMControl1;

  // ---- State: survives unload and reload ----
  int NewRecordingMode = 0;
  int AuditionMode = 0;
  int EditMode = 0;
  int ImportMode = 0;
  int ReRecordLast = 0;
  int NewDataFile = 0;  // the id box holds a typed id that names no record yet
  QString CurrentId;
  QString AudioDrive;  // one upper-case letter, or empty
  // The record's fields as last read (by position, field n is field(n)); which of them
  // a kind keeps is as each load says.
  records::CatalogueRecord LoadedFields;
  QString RequestedLength;  // spot: "30", "60", "90", digits, or "" (until stopped)

  // ---- Handlers ----
  void Command1_Click();  // "&New Recording"
  void Command2_Click();  // "&Audition"
  void Command3_Click();  // "&Erase"
  void Command4_Click();  // "Edit &Data"
  void Command5_Click();  // "&Import File"
  void Command6_Click();  // "Re-Record &Last"
  void Command7_Click();  // "&Quit"
  void Command8_Click();  // "&Restart"
  void Command9_Click();  // "&Record Now" / "&Save" / "I&mport Now" / "&Done"
  void OLE1_Click();

  void Text2_Change();
  void Text2_KeyPress(int& KeyAscii);
  void Text2_LostFocus();
  // The id lookup: run when the id box is left, and directly by "Edit &Data".
  void IdLookup();

  void Drive1_Change();
  void Drive1_LostFocus();

  // The record list: a click shows the hint; a double-click or Enter runs the list load,
  // which "Re-Record &Last" also runs directly.
  void File1_Click();
  void File1_DblClick();
  void File1_KeyPress(int& KeyAscii);

  // The audition: plays the record named by the current id; Timer1 shows the position.
  void AuditionRecord();
  void Timer1_Timer();

  void StartMM_KeyPress(int& KeyAscii);
  void StartMM_LostFocus();
  void StartDD_LostFocus();
  void StartYY_KeyPress(int& KeyAscii);
  void StartYY_LostFocus();
  void KillMM_LostFocus();
  void KillDD_LostFocus();
  void KillYY_LostFocus();

  void Option1_Click();
  void Option2_Click();
  void Option3_Click();
  void Check1_Click();
  void Text6_Change();

  // ---- Procedures the handlers share ----
  void IdleSetUp();
  // Clears the re-record-last flag, the four modes and the new-data-file flag.
  void clearFlags();
  // "Stopping", then the player's "stop" and "close"; clears audition mode.
  void stopAudition();
  // Paints the window and its labels (not the prefix label nor "Sec.").
  void setModeColour(const QColor& colour);
  // Puts a loaded record on the screen: id box locked with idText, drive box, data
  // boxes enabled and filled, buttons for the mode's action.
  void showLoadedRecord(const records::CatalogueRecord& record, const QString& idText);
  // The spot's requested length from a loaded record, chosen as the operator would.
  void showRequestedLength(const QString& value);
  // The values "&Record Now" writes, in file order (10 for a spot, 8 otherwise).
  QStringList composeValues();
  // Sets the id box as the screen (not the operator): a loaded id keeps every character.
  void setIdText(const QString& text);
  // StartDate and KillDate as the boxes make them.
  QString startDate();
  QString killDate();

 protected:
  void build() override;
  void Form_Load() override;
  void Form_Unload(int& Cancel) override;

  // The kind's recorder screen, loaded and shown owned by the main window.
  virtual void openRecorder() = 0;

 private:
  void buildFields(int& top);
  void wireRules();
  // The data boxes of the kind (Text3, Text5 or Text9, Text8, the date boxes).
  QList<ui::TextBox*> dataBoxes();
  QList<ui::TextBox*> dateBoxes();
  QList<ui::Label*> colouredLabels();
  void setCommandsEnabled(bool oneToSeven);
  void enableLengthChoice(bool on);
  void driveCheck(int missingIcon);
  // Tests <drive>:\ZDWAVE as the drive check does, with its boxes (the offer to make a
  // missing folder, the box of a drive that is absent or not ready); true when it is there.
  bool testAudioFolder(QChar letter, int missingIcon);
  // "&Record Now": the record's drive (or the current one) and its audio folder are there.
  bool recordDriveReady();
  // The id begins with this screen's kind letter (a liner's LL and LM included).
  bool hasKindLetter(const QString& id) const;
  void chooseLength(const QString& value);
  void lengthAction(const std::function<void()>& action);
  void checkOldAudio(const QString& recordId, const QString& drive);
  // Reads C:\ZDDATA\<fileId>.DAT for showing it (as readCatalogueRecord does, FileError
  // alike) and remembers what it held and the item's audio, for the write that follows.
  void readShownRecord(const QString& fileId, records::CatalogueRecord& record);
  // Writes the record "&Record Now", "&Save" and "I&mport Now" compose, never over what
  // another window wrote since the screen read it: a new id is created only where no record
  // is; a record changed (or its audio replaced) meanwhile asks first, and keeps the other
  // window's length and the fields the operator left alone. `values` becomes what was
  // written (another id, merged fields). False when nothing was written and the operator
  // went back to the id box or the screen started over.
  bool writeRecordChecked(QStringList& values);
  // A new id taken meanwhile: asks to use the next free one (true, values[1] and the id box
  // hold it) or puts the operator back in the id box (false).
  bool takeNextFreeId(QStringList& values);
  // The typed id's next free form within the id box's 5 characters ("4" -> "5", "A09" ->
  // "A10"); empty when there is none.
  QString nextFreeTypedId(const QString& typed) const;
  void handleActionError(int number, bool inOldAudioStep);
  // A write of the action refused by a full or read-only folder: says which folder and why,
  // and keeps the screen with what was typed (the boxes as enabled before the action; after
  // the record itself was written, as loaded from it, so the action can be pressed again).
  void keepWhatWasTyped(const platform::fs::FileError& e, const QStringList& composed,
                        const std::optional<QStringList>& written, const QList<bool>& enabledBefore);
  void closeScreen();
  // Audition, edit and import mode kept by a window closed with its close box have lost
  // their set-up (caption, colours) with the reload. The first action of the reopened
  // screen drops them, so that they neither drop, save nor hand over the item it starts;
  // "&New Recording" drops them only after its length choice has seen them.
  void dropStaleModes();
  // A double-click or Enter of the operator in the record list.
  void listChosen();
  // Runs the id lookup when the id box still has the focus as the action starts; false
  // when the action must not go on (the lookup handed over, or left no id to write).
  bool leaveIdBoxFirst();
  void showDateBoxes(const QString& date, ui::TextBox& mm, ui::TextBox& dd, ui::TextBox& yy);
  // The kind's field boxes from fields 4 on, by position whatever the record's kind.
  void fillFieldBoxes(const records::CatalogueRecord& record);
  // "Edit &Data" asks for another id after an edit-mode id was not found.
  void askEditIdAgain() { editIdAgain_ = true; }
  // What a record read leaves in fields the file lacks: the values the screen holds.
  records::CatalogueRecord heldFields();
  void auditionNotFound();
  void auditionFailed(int number);
  // Rules of the field boxes.
  void quoteKey(ui::TextBox& box, int& KeyAscii);
  static void quoteRule(ui::TextBox& box);
  static void digitRule(ui::TextBox& box);
  static void digitKeyRule(ui::TextBox& box, int KeyAscii);
  // The start and kill dates' checks when a part is left; `complete` fills an empty part
  // from today's date.
  void monthCheck(ui::TextBox& mm, bool complete);
  void dayCheck(ui::TextBox& mm, ui::TextBox& dd, bool complete);
  void yearCompletion(ui::TextBox& yy, bool complete);
  bool killDateEntered();

  // What the screen last read of a record (readShownRecord): its id, its bytes (none when
  // they could not be read), its audio drive and the audio's version.
  records::LoadedRecord shown_;
  // The id box's text as the id lookup last found it free of a record.
  QString freeIdTyped_;
  // The id box still holds the new id the lookup found free.
  bool freeIdAsTyped() {
    return NewDataFile != 0 && !freeIdTyped_.isEmpty() && Text2.Text() == freeIdTyped_;
  }

  const EntryKind& k_;
  bool settingId_ = false;    // the screen, not the operator, is setting the id box
  bool inLookup_ = false;
  bool inLengthAction_ = false;
  bool inDriveCheck_ = false;
  bool editIdAgain_ = false;
  bool staleModes_ = false;
};

}  // namespace catalogue
