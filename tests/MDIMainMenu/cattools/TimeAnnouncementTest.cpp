// The time-announcement chooser and its recorder: the name handed over, TIMERECORD.DTA,
// the audition, the recorder's states, its takes, erasing and the stored format.
#include <sndfile.h>

#include <QCoreApplication>
#include <algorithm>
#include <vector>

#include "MDIMainMenu/cattools/AutoTime.h"
#include "MDIMainMenu/cattools/RecordTimes.h"
#include "ScriptedCapture.h"
#include "UiTesting.h"
#include "WindowTestKit.h"
#include "platform/audio/RecorderWindow.h"
#include "platform/fs/Fs.h"
#include "platform/settings/Registry.h"

using platform::audio::WaveRecorder;
using testsupport::ScriptedCapture;

namespace {

const QString kTimeRecord = "C:\\ZEDRA\\TIMERECORD.DTA";
const QString kReady = "Click 'Start' to Begin Recording.  Select Audio Format by Clicking 'Settings'.";
const QString kFileSaved = "File Saved: Click 'Exit' for New File, 'Start' to Re-Record, 'Audition' to Listen.";
const QString kInvalidTime =
    "You must choose an hour and minute to record.\nFor example, selecting Hour 01 and Min. 22 will\n"
    "make a time recording for 01:22 AM or PM.";

class TimeAnnouncementTest : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    WaveRecorder::setCaptureFactory([] { return std::make_unique<ScriptedCapture>(); });
    makeDir("C:\\ZDTIME");
  }
  void TearDown() override {
    platform::ui::resetForTests();
    deliver();
    WaveRecorder::setCaptureFactory(nullptr);
    WaveRecorder::setFormatChooser(nullptr);
    WindowTest::TearDown();
  }

  static void deliver() { QCoreApplication::sendPostedEvents(); }
  static AutoTime& chooser() { return forms::get<AutoTime>(); }
  static RecordTimes& recorder() { return forms::get<RecordTimes>(); }

  static AutoTime& openChooser() {
    event([] {
      chooser().load();
      chooser().show();
    });
    deliver();
    return chooser();
  }
  static void press(ui::CommandButton& b) {
    EXPECT_TRUE(b.Enabled()) << b.Caption().toStdString() << " is disabled";
    event([&] { b.click(); });
    deliver();
  }
  static void pick(ui::ListBox& list, const QString& text) {
    event([&] { list.setText(text); });
  }
  static void doubleClickFile(const QString& name) {
    event([&] {
      chooser().File1.setFileName(name);
      chooser().File1_DblClick();
    });
    deliver();
  }
  // Chooses hh:mm and presses "&Record": the recorder opens.
  RecordTimes& handOver(const QString& hour, const QString& minute) {
    AutoTime& a = openChooser();
    pick(a.List1, hour);
    pick(a.List2, minute);
    press(a.Command1);
    return recorder();
  }

  // Feeds the running take `ms` of a square wave in 100 ms blocks as the clock moves on.
  void record(long long ms) {
    ScriptedCapture* input = ScriptedCapture::active();
    ASSERT_TRUE(input) << "no take is being recorded";
    const long long total = (ms * input->rate() + 999) / 1000;
    for (long long fed = 0; fed < total && ScriptedCapture::active() == input;) {
      const long long n = std::min<long long>(input->rate() / 10, total - fed);
      std::vector<float> data(static_cast<size_t>(n * input->channels()));
      for (size_t i = 0; i < data.size(); ++i) data[i] = (i / 40) % 2 ? 0.5f : -0.5f;
      input->feed(data);
      fed += n;
      WaveRecorder::waitAllWritten();
      advance(100);
    }
  }
  void advance(qint64 ms) {
    for (qint64 done = 0; done < ms; done += 50) {
      clock.advance(std::min<qint64>(50, ms - done));
      deliver();
    }
  }
  static void storeFormat(const QString& setting) {
    platform::settings::setValue(platform::settings::Hive::CurrentUser, platform::audio::recorderFormatKey(),
                                 platform::audio::recorderFormatValue(), setting);
  }
  // Enabled buttons of the recorder, in a fixed order.
  static QStringList enabledButtons() {
    RecordTimes& r = recorder();
    QStringList on;
    for (ui::CommandButton* b : {&r.RecordBtn, &r.StopBtn, &r.changesettingsButton, &r.SaveSettingsButton, &r.Command1,
                                 &r.CancelButton, &r.NowExit})
      if (b->Enabled()) on << b->Caption();
    return on;
  }
};

const QStringList kReadyButtons = {"&Start", "Stop", "&Settings", "S&ave Settings"};
const QStringList kRecordingButtons = {"Stop", "S&ave Settings"};
const QStringList kSavedButtons = {"&Start", "&Settings", "S&ave Settings", "&Audition", "&Cancel/Erase", "&Exit"};

}  // namespace

// ---- The chooser -------------------------------------------------------------------

TEST_F(TimeAnnouncementTest, RecordHandsOverOnlyANineCharacterBareName) {
  struct Case {
    const char* what;
    QStringList timeRecord;  // the file before the window opens
    QString hour, minute;    // clicked after it opens ("" none)
    QString listedFile;      // double-clicked instead of Record ("" none)
    QString handedOver;      // line 1 written, "" for the "Invalid Time" box
  };
  const Case cases[] = {
      {"only an hour", {}, "01", "", "", ""},
      {"neither list", {"T.WAV", "", ""}, "", "", "", ""},
      {"a wildcard in a nine-character name", {"T01*2.WAV", "", ""}, "", "", "", ""},
      {"a separator", {"..\\X1.WAV", "", ""}, "", "", "", ""},
      {"a listed file of another length", {}, "", "", "T130.WAV", ""},
      {"12:00", {}, "12", "00", "", "T1200.WAV"},
      {"a listed file as listed", {}, "", "", "t0122.wav", "t0122.wav"},
  };
  writeWav("C:\\ZDTIME\\t0122.wav", 100);
  writeWav("C:\\ZDTIME\\T130.WAV", 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ui::resetForTests();
    if (exists(kTimeRecord)) platform::fs::Kill(kTimeRecord);
    if (!c.timeRecord.isEmpty()) writeValues(kTimeRecord, c.timeRecord);
    const QByteArray before = testsupport::readHostFile(kTimeRecord);
    AutoTime& a = openChooser();
    if (!c.hour.isEmpty()) pick(a.List1, c.hour);
    if (!c.minute.isEmpty()) pick(a.List2, c.minute);
    if (c.handedOver.isEmpty()) boxes().expectMsgBox(platform::vbOK);
    if (c.listedFile.isEmpty()) {
      press(a.Command1);
    } else {
      doubleClickFile(c.listedFile);
    }
    if (c.handedOver.isEmpty()) {
      EXPECT_EQ(lastBox().title, "Invalid Time");
      EXPECT_EQ(lastBox().text, kInvalidTime);
      EXPECT_EQ(lastBox().style, platform::vbOKOnly + platform::vbCritical);
      EXPECT_TRUE(a.isVisible());
      EXPECT_EQ(testsupport::readHostFile(kTimeRecord), before) << "nothing written";
      EXPECT_FALSE(recorder().isLoaded());
      if (!c.listedFile.isEmpty()) {
        EXPECT_FALSE(a.File1.Enabled()) << "stays disabled";
      }
      boxes().clear();
      continue;
    }
    EXPECT_EQ(lines(kTimeRecord)[0], "\"" + c.handedOver + "\"");
    EXPECT_FALSE(a.isLoaded());
    EXPECT_TRUE(recorder().isVisible());
    EXPECT_EQ(recorder().Text2.Text(), c.handedOver);
  }
}

TEST_F(TimeAnnouncementTest, TheTimeHandedOverIsChosenAgainWhenTheChooserReopens) {
  // No file: nothing chosen, nothing selected.
  AutoTime& a = openChooser();
  EXPECT_EQ(a.ChosenName, "");
  EXPECT_EQ(a.List1.ListIndex(), -1);
  EXPECT_EQ(a.Text1.Text(), "Select a Time to Record, Hour first, then Minute");
  EXPECT_EQ(a.File1.ToolTipText(), "Double Click to Re-Record Existing");

  RecordTimes& r = handOver("01", "22");
  EXPECT_EQ(lines(kTimeRecord), quoted({"T0122.WAV", "01", "22"}));
  EXPECT_EQ(r.Text2.Text(), "T0122.WAV");
  EXPECT_EQ(r.Label4.Caption(), "01:22");
  EXPECT_EQ(r.Text6.Text(), kReady);

  // "Stop" before any take is the way to "&Exit"; the chooser opens with 01:22 chosen.
  press(r.StopBtn);
  EXPECT_EQ(r.Text6.Text(), kFileSaved);
  press(r.NowExit);
  EXPECT_FALSE(r.isLoaded());
  ASSERT_TRUE(a.isVisible());
  EXPECT_EQ(a.List1.Text(), "01");
  EXPECT_EQ(a.List2.Text(), "22");
  EXPECT_EQ(a.Label4.Caption(), "Recording Name = T0122.WAV");
  press(a.Command1);
  EXPECT_TRUE(recorder().isVisible()) << "handed over again at once";

  // A double click records the listed file again; lines 2 and 3 hold the lists' time.
  writeWav("C:\\ZDTIME\\T0930.WAV", 100);
  event([&] { recorder().unload(); });
  openChooser();
  pick(a.List1, "05");
  doubleClickFile("T0930.WAV");
  EXPECT_EQ(lines(kTimeRecord), quoted({"T0930.WAV", "05", "22"}));
  EXPECT_EQ(recorder().Label4.Caption(), "05:22");
}

TEST_F(TimeAnnouncementTest, AuditionPlaysAListedFileAndDoneStartsAgainWithFullLists) {
  writeWav("C:\\ZDTIME\\T0122.WAV", 2500);
  AutoTime& a = openChooser();
  auto enabled = [&] {
    QStringList on;
    for (ui::Control* c : std::initializer_list<ui::Control*>{&a.Command1, &a.Command2, &a.Command3, &a.Command4,
                                                              &a.List1, &a.List2, &a.File1})
      on << (c->Enabled() ? "1" : "0");
    return on.join("");
  };
  EXPECT_EQ(enabled(), "1110111") << "choosing";
  press(a.Command3);
  EXPECT_EQ(a.Text1.Text(), "Double Click an Existing File To Audition");
  EXPECT_EQ(enabled(), "0011001") << "audition armed";
  doubleClickFile("T0122.WAV");
  EXPECT_EQ(a.Text1.Text(), "Length = 2.5  [Press DONE to re-start]");
  EXPECT_EQ(a.MMControl1.FileName(), "C:\\ZDTIME\\T0122.WAV");
  EXPECT_EQ(a.MMControl1.DeviceType(), "WaveAudio");
  EXPECT_EQ(a.MMControl1.Mode(), platform::audio::MediaPlayer::ModePlaying);
  EXPECT_EQ(a.Label4.Caption(), "Recording Name = T0122.WAV");
  EXPECT_EQ(enabled(), "0001000") << "playing";
  EXPECT_FALSE(a.AuditionOn);
  EXPECT_FALSE(exists(kTimeRecord)) << "an audition hands nothing over";

  for (int i = 0; i < 3; ++i) {
    press(a.Command4);
    EXPECT_EQ(a.MMControl1.Mode(), platform::audio::MediaPlayer::ModeNotOpen);
    EXPECT_EQ(enabled(), "1110111");
    EXPECT_EQ(a.List1.ListCount(), 12);
    EXPECT_EQ(a.List2.ListCount(), 60);
    press(a.Command3);
  }
  EXPECT_EQ(a.List1.List(0), "01");
  EXPECT_EQ(a.List1.List(11), "12");
  EXPECT_EQ(a.List2.List(0), "00");
  EXPECT_EQ(a.List2.List(59), "59");
  EXPECT_EQ(a.File1.ToolTipText(), "Double Click to Audition");
}

TEST_F(TimeAnnouncementTest, TheChooserNamesAMissingFolderAndAHandOverItCannotWrite) {
  platform::fs::RmDir("C:\\ZDTIME");
  AutoTime& a = openChooser();
  EXPECT_TRUE(a.Text1.Text().startsWith("C:\\ZDTIME cannot be used")) << a.Text1.Text().toStdString();
  EXPECT_EQ(a.File1.ListCount(), 0);

  platform::fs::injectFault(kTimeRecord, 61);
  pick(a.List1, "01");
  pick(a.List2, "22");
  boxes().expectMsgBox(platform::vbOK);
  press(a.Command1);
  EXPECT_TRUE(lastBox().text.contains("TIMERECORD.DTA")) << lastBox().text.toStdString();
  EXPECT_TRUE(a.isVisible()) << "the window stays usable";
  EXPECT_FALSE(recorder().isLoaded());
}

// ---- The recorder -----------------------------------------------------------------

TEST_F(TimeAnnouncementTest, ATakeGoesThroughReadyRecordingAndSaved) {
  storeFormat("8000,16,1");
  RecordTimes& r = handOver("01", "22");
  EXPECT_EQ(enabledButtons(), kReadyButtons);
  EXPECT_EQ(r.Label5.Caption(), "PCM 8000 Hz, 16 Bit, Mono");

  press(r.RecordBtn);
  EXPECT_EQ(enabledButtons(), kRecordingButtons);
  EXPECT_EQ(r.Text6.Text(), "Currently Recording T0122.WAV");
  EXPECT_EQ(r.WaveRecorder.FileName(), "T0122.WAV") << "a bare name";
  EXPECT_EQ(r.WaveRecorder.MaxRecordTime(), 10000000);
  EXPECT_EQ(ScriptedCapture::active()->deviceId(), -1);
  record(500);
  EXPECT_EQ(r.Text1.Text(), "0.5");
  press(r.StopBtn);
  EXPECT_EQ(enabledButtons(), kSavedButtons);
  EXPECT_EQ(r.Text6.Text(), kFileSaved);
  EXPECT_EQ(readWave("C:\\ZDTIME\\T0122.WAV").frames, 4000);

  // Again under the same name: the take is replaced.
  press(r.RecordBtn);
  EXPECT_EQ(enabledButtons(), kRecordingButtons);
  record(12345);
  EXPECT_EQ(r.Text1.Text(), "12.345");
  press(r.StopBtn);
  EXPECT_EQ(readWave("C:\\ZDTIME\\T0122.WAV").frames, 98760);

  // A take that ends by itself (here its input is lost): only "&Start" comes back and
  // the status still names the take.
  press(r.RecordBtn);
  record(200);
  boxes().expectMsgBox(platform::vbOK);
  ScriptedCapture::active()->setLost(true);
  advance(200);
  EXPECT_EQ(enabledButtons(), QStringList({"&Start", "S&ave Settings"}));
  EXPECT_EQ(r.Text6.Text(), "Currently Recording T0122.WAV");
}

TEST_F(TimeAnnouncementTest, AuditionAndEraseUseTheTakeWhateverDirectoryIsCurrent) {
  writeWav("C:\\ZDWAVE\\T0122.WAV", 100);
  storeFormat("8000,16,1");
  RecordTimes& r = handOver("01", "22");
  press(r.RecordBtn);
  record(1000);
  press(r.StopBtn);
  // Another window moves the current directory to a folder with a file of that name.
  platform::fs::ChDir("C:\\ZDWAVE");

  press(r.Command1);
  EXPECT_EQ(r.MMControl1.FileName(), "C:\\ZDTIME\\T0122.WAV");
  EXPECT_EQ(r.MMControl1.Length(), 1000);
  r.MMControl1.setCommand("Play");
  platform::audio::AudioEngine::instance().render(22050);
  advance(100);
  EXPECT_EQ(r.PlayPos.Caption(), "0.5 Seconds");

  // Cancel changes nothing; OK erases the take and opens the chooser.
  boxes().expectMsgBox(platform::vbCancel);
  press(r.CancelButton);
  EXPECT_EQ(lastBox().title, "Erase File?");
  EXPECT_EQ(lastBox().text,
            "You are about to erase T0122.WAV and\nall data associated with this file.  Do you wish to continue?");
  EXPECT_EQ(lastBox().style, platform::vbOKCancel + platform::vbCritical);
  EXPECT_TRUE(exists("C:\\ZDTIME\\T0122.WAV"));
  EXPECT_TRUE(r.isVisible());

  boxes().expectMsgBox(platform::vbOK);
  press(r.CancelButton);
  EXPECT_FALSE(exists("C:\\ZDTIME\\T0122.WAV"));
  EXPECT_TRUE(exists("C:\\ZDWAVE\\T0122.WAV")) << "the other folder's file survives";
  EXPECT_FALSE(r.isLoaded());
  EXPECT_TRUE(chooser().isVisible());
}

TEST_F(TimeAnnouncementTest, NothingIsAuditionedOrErasedBeforeATakeNorForABadName) {
  writeWav("C:\\ZDTIME\\T0122.WAV", 100);
  RecordTimes& r = handOver("01", "22");
  press(r.StopBtn);
  press(r.Command1);
  EXPECT_EQ(r.MMControl1.Mode(), platform::audio::MediaPlayer::ModeNotOpen);
  boxes().expectMsgBox(platform::vbOK);
  press(r.CancelButton);
  EXPECT_TRUE(exists("C:\\ZDTIME\\T0122.WAV")) << "the earlier announcement stays";
  EXPECT_TRUE(chooser().isVisible());

  // A name that is not one file name (a hand-over written by hand).
  writeValues(kTimeRecord, {"T01*.WAV", "01", "22"});
  event([&] { r.load(); r.show(); });
  press(r.RecordBtn);
  EXPECT_EQ(r.Text6.Text(), "Invalid file name: T01*.WAV");
  EXPECT_EQ(ScriptedCapture::active(), nullptr);
  boxes().expectMsgBox(platform::vbOK);
  press(r.CancelButton);
  EXPECT_TRUE(exists("C:\\ZDTIME\\T0122.WAV"));

  // A missing folder and an input that cannot start are named; the window stays usable.
  writeValues(kTimeRecord, {"T0122.WAV", "01", "22"});
  event([&] { r.load(); r.show(); });
  platform::fs::Kill("C:\\ZDTIME\\T0122.WAV");
  platform::fs::RmDir("C:\\ZDTIME");
  press(r.RecordBtn);
  EXPECT_TRUE(r.Text6.Text().startsWith("The folder C:\\ZDTIME cannot be used")) << r.Text6.Text().toStdString();
  EXPECT_TRUE(r.NowExit.Enabled());
  makeDir("C:\\ZDTIME");
  WaveRecorder::setCaptureFactory([] {
    auto c = std::make_unique<ScriptedCapture>();
    c->failWith = "no microphone";
    return c;
  });
  boxes().expectMsgBox(platform::vbOK);
  press(r.RecordBtn);
  EXPECT_TRUE(r.Text6.Text().contains("no microphone")) << r.Text6.Text().toStdString();
  EXPECT_TRUE(lastBox().text.contains("no microphone"));
  EXPECT_TRUE(r.RecordBtn.Enabled());
  EXPECT_TRUE(r.NowExit.Enabled());
}

TEST_F(TimeAnnouncementTest, OnlyASavedFormatOutlivesTheWindow) {
  using platform::audio::WaveFormat;
  WaveRecorder::setFormatChooser([](const WaveFormat&) { return WaveFormat{22050, 8, 1}; });
  RecordTimes& r = handOver("01", "22");
  press(r.StopBtn);
  // Chosen only: the next take is in the design format.
  press(r.changesettingsButton);
  press(r.RecordBtn);
  record(100);
  press(r.StopBtn);
  EXPECT_EQ(readWave("C:\\ZDTIME\\T0122.WAV").rate, 44100);
  EXPECT_EQ(readWave("C:\\ZDTIME\\T0122.WAV").channels, 2);

  // Chosen and saved: the label shows it and a take of the next opening uses it.
  press(r.changesettingsButton);
  press(r.SaveSettingsButton);
  EXPECT_EQ(r.Label5.Caption(), "PCM 22050 Hz, 8 Bit, Mono");
  press(r.NowExit);
  press(chooser().Command1);
  EXPECT_EQ(recorder().Label5.Caption(), "PCM 22050 Hz, 8 Bit, Mono");
  press(recorder().RecordBtn);
  record(100);
  press(recorder().StopBtn);
  const testsupport::Wave w = readWave("C:\\ZDTIME\\T0122.WAV");
  EXPECT_EQ(w.rate, 22050);
  EXPECT_EQ(w.channels, 1);
  EXPECT_EQ(w.format, SF_FORMAT_WAV | SF_FORMAT_PCM_U8);
}

TEST_F(TimeAnnouncementTest, TheCloseBoxKeepsTheTakeAndOpensNoChooser) {
  storeFormat("8000,16,1");
  RecordTimes& r = handOver("01", "22");
  press(r.RecordBtn);
  record(700);
  event([&] { r.unload(platform::ui::vbFormControlMenu); });
  deliver();
  EXPECT_EQ(readWave("C:\\ZDTIME\\T0122.WAV").frames, 5600);
  EXPECT_FALSE(chooser().isLoaded());
}
