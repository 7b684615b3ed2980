#pragma once
// The recorder screen: one design, built three times (RecordITSpot, RecordIt,
// RecordITLiner). It shows the record handed over in C:\ZDDATA\TEMP.DAT, records its
// take into <drive>:\ZDWAVE\<id>.WAV through the recorder control and its two level
// meters, stores the take's measured length in the record, auditions the take, and
// returns to its entry screen ("&Exit") or erases record and take ("&Cancel/Erase").
//
// What differs per kind: the record boxes and which of them are disabled, the record's
// line count when it is rewritten (spot 10, music 10, liner 11), the spot's recording
// limit from its RequestedLength with Label17, and the status text at open.
//
// Every opening starts afresh: Form_Load forgets the previous take and reads the
// hand-over again (the object itself outlives its window).
//
// The take's full path is fixed when "&Start" resolves it (TakePath): the audition and
// the erase use it even after a player has moved the current drive or directory. The
// recorder keeps the item's old audio until a take is saved over it; "&Cancel/Erase"
// deletes only a take saved since the screen opened.
// While a take runs, Timer2 watches the recorder once a second on every screen, so a
// take that ends by itself (its limit, a lost input, a full disk) is still saved.
//
// Another window may work on the item while a take runs (an import puts its audio in place
// and rewrites the length). A finished take waits beside the audio until the stop action has
// compared the record and the audio with what the screen last saw of them: unchanged, the
// take replaces the audio and its length is written; changed, the "<id>.dat Was Changed" box
// asks whether to keep the take (over the other window's audio, with the record's data as it
// is now) or drop it (the item stays as the other window left it). Either way the record
// boxes then show the record as it now is (with the take's length when it was kept); after a
// take nothing changed around, the length box keeps the handed-over value.
#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <optional>

#include "platform/audio/MediaPlayer.h"
#include "platform/audio/RecorderWindow.h"
#include "platform/audio/WaveLevel.h"
#include "platform/audio/WaveRecorder.h"
#include "platform/ui/Ui.h"
#include "records/TextRecord.h"

namespace catalogue {

enum class RecorderKind { Spot, Music, Liner };

class RecorderScreen : public ui::Form {
 public:
  explicit RecorderScreen(RecorderKind kind);
  ~RecorderScreen() override;

  RecorderKind recorderKind() const { return kind_; }
  bool isSpot() const { return kind_ == RecorderKind::Spot; }
  bool isMusic() const { return kind_ == RecorderKind::Music; }
  bool isLiner() const { return kind_ == RecorderKind::Liner; }

  // ---- Controls (every text box is read-only: nothing typed is ever stored) ----
  ui::Label Label1{this};    // "Spot I.D.:" / "Music I.D.:" / "Liner I.D.:"
  ui::Label Label12{this};   // the prefix "S" / "L" before the id (spot, liner)
  ui::TextBox Text2{this};   // RecordId
  ui::Label Label2{this};    // "Drive:"
  ui::TextBox Text10{this};  // AudioDrive
  ui::Label Label3{this};    // "Length:"
  ui::TextBox Text4{this};   // LengthSeconds as handed over
  ui::Label Label4{this};    // "Account:" / "Artist:" / "Title:"
  ui::TextBox Text3{this};
  ui::Label Label6{this};    // "Title:" (spot, music)
  ui::TextBox Text5{this};
  ui::Label Label7{this};    // "Start:"
  ui::TextBox StartMM{this};
  ui::TextBox StartDD{this};
  ui::TextBox StartYY{this};
  ui::Label Label8{this};    // "Kill:" (spot, liner) / "From Year:" (music)
  ui::TextBox KillMM{this};
  ui::TextBox KillDD{this};
  ui::TextBox KillYY{this};
  ui::TextBox FromYear{this};  // music
  ui::ControlArray<ui::Label> Label11{this};  // the "-" between date parts
  ui::Label Label9{this};    // "Product:" / "Rotation:" / "Announcer:"
  ui::TextBox Text8{this};
  ui::Label Label10{this};   // "Announcer:" / "Type:" (spot, liner)
  ui::TextBox Text9{this};

  ui::Label Label13{this};   // "Seconds Recorded:"
  ui::TextBox Text1{this};   // seconds recorded so far
  ui::Label Label17{this};   // spot: the recording limit, "out of 30 Secs."
  ui::Label Label14{this};   // "L"
  ui::Label Label15{this};   // "R"
  ui::Label Label16{this};   // "Current Recording Setting:"
  ui::Label Label5{this};    // the recorder's format text
  ui::TextBox Text6{this};   // status, several lines
  ui::Label PlayPos{this};   // audition position
  ui::PictureBox Picture1{this};
  ui::PictureBox OLE1{this};  // shortcut to the volume control

  ui::CommandButton RecordBtn{this};             // "&Start"
  ui::CommandButton StopBtn{this};               // "S&top"
  ui::CommandButton Command1{this};              // "&Audition"
  ui::CommandButton changesettingsButton{this};  // "S&ettings"
  ui::CommandButton SaveSettingsButton{this};    // "S&ave Settings"
  ui::CommandButton CancelButton{this};          // "&Cancel/Erase"
  ui::CommandButton NowExit{this};               // "&Exit"

  ui::WindowTimer Timer1{this};  // audition position, 100 ms
  ui::WindowTimer Timer2{this};  // watches a take, 1000 ms

  platform::audio::WaveRecorder WaveRecorder;
  platform::audio::MediaPlayer MMControl1;
  // The left and right level meters, linked to WaveRecorder (widgets of the window).
  QPointer<platform::audio::WaveLevel> MMWaveLevelX1;
  QPointer<platform::audio::WaveLevel> MMWaveLevelX2;
  // MMControl1's own transport buttons, with which the operator plays the take.
  QPointer<platform::audio::MediaTransport> MMControl1Transport;

  // ---- State, from load to unload ----
  // The ten values of the hand-over in file order; missing ones never set. The stop
  // action replaces item 1 by the new length.
  QList<records::Value> HandOff;
  // <drive>:\ZDWAVE\<id>.WAV as "&Start" resolved it; empty before the first "&Start".
  QString TakePath;

  // Item n (1..10) of the hand-over as text.
  QString item(int n) const;

  // ---- Handlers ----
  void RecordBtn_Click();             // "&Start"
  void StopBtn_Click();               // "S&top"
  void Command1_Click();              // "&Audition"
  void changesettingsButton_Click();  // "S&ettings"
  void SaveSettingsButton_Click();    // "S&ave Settings"
  void CancelButton_Click();          // "&Cancel/Erase"
  void NowExit_Click();               // "&Exit"
  void OLE1_Click();
  void Timer1_Timer();
  void Timer2_Timer();
  void WaveRecorder_OnStart();
  void WaveRecorder_OnData();
  void WaveRecorder_OnStop();
  void WaveRecorder_Fault(const QString& message);

  // The stop action: ends the take and rewrites the record with its length.
  void StopAction();

  // The format key of the settings store.
  static QString formatKey() { return platform::audio::recorderFormatKey(); }
  static QString formatValue() { return platform::audio::recorderFormatValue(); }

 protected:
  void build() override;
  void Form_Load() override;
  void Form_Unload(int& Cancel) override;

  // Loads the kind's entry screen and shows it owned by the main window.
  virtual void openEntryScreen() = 0;

 private:
  void buildRecordBoxes(int& top);
  void fillFromHandOff();
  // The record boxes from HandOff.
  void showHandOff();
  void showDate(const QString& date, ui::TextBox& mm, ui::TextBox& dd, ui::TextBox& yy);
  // The values the stop action writes: 10 (spot, music) or 11 (liner).
  records::Record recordValues() const;
  void removeOlderMp3();
  void loadFormat();
  // Gives the buttons back after a "&Start" that recorded nothing; the box is shown here
  // unless the recorder's fault event brings it.
  void startFailed(const QString& message, bool showBox);
  void enableAfterTake();

  // What the screen saw of the item: the record's bytes (none when there was no record)
  // and its audio files' version on that drive.
  struct Seen {
    std::optional<QByteArray> record;
    QString drive;
    QString audio;
    bool operator==(const Seen&) const = default;
  };
  // The drive of the item's audio: the record's, or the take's when the record names none.
  QString itemDrive() const;
  // The record and the audio as they are now (FileError when the record cannot be read).
  Seen lookNow() const;
  // Whether the held take may replace the item's audio: at once when nothing changed since
  // the screen last looked, else as the operator answers. A dropped take leaves the record
  // and the audio as the other window made them, and the screen goes on from them.
  bool keepTake(const Seen& now);
  // Hand-over items 1 to the kind's field count from the record's bytes: later writes keep
  // what another window put there.
  void adoptRecord(const QByteArray& bytes);
  // Writes the take's length into the record under its lock, keeping the fields of a record
  // changed meanwhile; the error text, empty when written.
  QString writeLength();
  // A take that ended without being saved: the status line says why.
  void takeFailed(const QString& why);

  RecorderKind kind_;
  bool takeRunning_ = false;    // a take started; its stop action has not run yet
  bool lengthPending_ = false;  // a take is in place and the record does not yet hold its length
  bool takeSaved_ = false;      // a take of this opening replaced the item's audio
  bool showWritten_ = false;    // a take kept over another window's write: the boxes show the record once written
  QString failure_;             // what failed last, until a take is saved or started again
  QString takeLength_;          // the last take's LengthSeconds
  Seen seen_;
  QChar takeDrive_;
  bool inStopAction_ = false;
};

}  // namespace catalogue
