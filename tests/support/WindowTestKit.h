#pragma once
// Ground for the tests that drive the program's windows: a fresh data root with the data
// folders, the audio engine rendered by hand (no device), scripted dialogs, and helpers that
// type into a window's boxes as the operator does, write records and audio files, and read
// back what the windows wrote.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <Qt>
#include <functional>
#include <initializer_list>
#include <string>

#include "TestSupport.h"
#include "UiTesting.h"
#include "platform/audio/AudioEngine.h"
#include "platform/fs/Fs.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

class QWidget;

namespace testsupport {

// Presses and releases a key on a widget.
void sendKey(QWidget* w, int key, Qt::KeyboardModifiers mods, const QString& text);
// A drive folder (D:...) on the data root.
void makeDrive(QChar letter);

// What a WAV file holds, as libsndfile reads it.
struct Wave {
  bool opened = false;
  int rate = 0;
  int channels = 0;
  int format = 0;  // libsndfile's major | subtype
  long long frames = 0;
};

class WindowTest : public ZedraTest {
 protected:
  // The folders every window expects, and the audio engine pulled by the test, not a device.
  void SetUp() override {
    ZedraTest::SetUp();
    platform::audio::AudioEngine::instance().useManualRendering();
    makeDirs({"C:\\ZEDRA", "C:\\ZDDATA", "C:\\ZDWAVE"});
  }
  void TearDown() override {
    platform::fs::clearFaults();
    ZedraTest::TearDown();
  }

  static platform::ui::test::ScriptedDialogs& boxes() { return platform::ui::test::dialogs(); }
  // The last box shown.
  static const platform::ui::test::ScriptedDialogs::Box& lastBox() {
    static const platform::ui::test::ScriptedDialogs::Box none;
    const auto& t = boxes().transcript();
    EXPECT_FALSE(t.empty()) << "no box was shown";
    return t.empty() ? none : t.back();
  }
  // Runs fn as an event of the window (widgets of a window unloaded inside stay until it ends).
  static void event(const std::function<void()>& fn) { platform::ui::runHandler(fn); }

  // Types text into a box key by key, as the operator does (key rules, then the box).
  static void type(platform::ui::TextBox& box, const QString& text) { typeKeys(box.widget(), text); }
  static void backspace(platform::ui::TextBox& box) {
    sendKey(box.widget(), Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
  }
  // Pastes text at the caret through the clipboard and the paste key.
  static void paste(platform::ui::TextBox& box, const QString& text) { pasteKeys(box.widget(), text); }

  // A file with these values, one quoted value per line, as the record layer writes them.
  static void writeValues(const QString& winPath, const QStringList& values);
  // A record file C:\ZDDATA\<id>.DAT written so.
  static void writeRecord(const QString& id, const QStringList& values) {
    writeValues(QStringLiteral("C:\\ZDDATA\\") + id + QStringLiteral(".DAT"), values);
  }
  // The lines of a file without their CR LF; empty when the file is missing.
  static QStringList lines(const QString& winPath);
  static QStringList quoted(const QStringList& values);  // each value between double quotes
  static bool exists(const QString& winPath) { return platform::fs::fileExists(winPath); }

  static void makeDrive(QChar letter) { testsupport::makeDrive(letter); }
  static void makeDir(const QString& winPath) { platform::fs::MkDir(winPath); }
  static void makeDirs(std::initializer_list<const char*> winPaths) {
    for (const char* d : winPaths) makeDir(QString::fromLatin1(d));
  }
  // A 16-bit mono WAV of `ms` milliseconds at 8000 Hz.
  static void writeWav(const QString& winPath, int ms);
  // An MP3 of `frames` silent MPEG-1 layer III frames (1152 samples each at 44.1 kHz).
  static void writeMp3(const QString& winPath, int frames);
  static Wave readWave(const QString& winPath);

 private:
  friend class LineCount;
  static void typeKeys(QWidget* w, const QString& text);
  static void pasteKeys(QWidget* w, const QString& text);
};

// The line count of a file the program appends to (a day log), for a test that looks after
// every step of a long run: the file is read again only when its size or time changed, so a
// look costs one stat. Reading it whole at every 10 ms step was most of such a test's time.
class LineCount {
 public:
  explicit LineCount(QString winPath) : winPath_(std::move(winPath)) {}
  int operator()();

 private:
  QString winPath_;
  std::string host_;  // the file's host path once it exists
  long long size_ = -1;
  long long modifiedNs_ = -1;
  int lines_ = 0;
};

}  // namespace testsupport
