#pragma once
// The importers' copy-and-measure step: copies a source audio file into a drive's audio
// folder as <id> + the source's extension and measures the copy with the window's player.
//
// Nothing is lost when it fails: the copy is made under a staging name beside the target
// and measured there; only a copy that measured replaces the id's old .WAV and .MP3. A
// failed copy leaves the old audio as it was; a copy that does not measure is removed.
// The copy runs off the window thread (the window thread serves its events meanwhile), and
// the two waits go through the program clock, so players and timers go on during an import.
#include <QString>
#include <functional>
#include <memory>

#include "platform/audio/MediaPlayer.h"
#include "platform/fs/Background.h"
#include "platform/ui/Ui.h"

namespace cattools {

// The window's controls the step shows its progress in and measures with.
struct ImportControls {
  ui::Label& Label5;
  ui::TextBox& Text1;
  platform::audio::MediaPlayer& MMControl1;
};

struct CopyResult {
  QString target;      // T: the id followed by the source's last four characters
  bool measured = false;
  QString lengthText;  // seconds, "0.0" picture; empty when not measured
};

// The last step of a fast import: the measured copy waits under its name until the caller
// has made sure of the record id (retarget() moves it to another id), then start() puts it
// in place on a thread of its own (the copy renamed over the id's audio of its extension,
// the folder synced, then the id's audio of the other extension deleted) while the record
// that names it is written. finish() waits for it and throws its failure
// (platform::fs::FileError; the copy is then removed); the record may appear only after
// finish(). Destruction waits too, dropping a failure the caller did not ask for (it met a
// failure of its own first), and removes a copy that was never started.
class AudioReplacement {
 public:
  AudioReplacement();
  AudioReplacement(const AudioReplacement&) = delete;
  AudioReplacement& operator=(const AudioReplacement&) = delete;
  ~AudioReplacement();
  void retarget(const QString& id);
  void start();
  void finish();

 private:
  friend struct ReplacementStarter;
  struct Waiting;
  std::unique_ptr<Waiting> waiting_;
  std::unique_ptr<platform::fs::BackgroundTask> task_;
};

// D drive letter, I record id, P source folder, N source file name. A failure of the copy
// or of replacing the old audio throws platform::fs::FileError (a drive that is not one
// letter is 76, an id that cannot name a file 52); a copy that cannot be measured returns
// measured == false. Without `replacement`, the copy is in place and synced at the return,
// and the id's audio of the other extension deleted after that (the item always has audio;
// a crash before the copy is in place leaves it to the start-up clean-up to put there when
// the item has none). With `replacement`, a measured copy waits in it (see above); a crash
// meanwhile leaves it to be removed, since the item exists only once its record is written.
// Once the program is ending, the step stops before it copies (platform::ProgramEnded).
CopyResult CopyAndMeasure(const ImportControls& w, const QString& D, const QString& I, const QString& P,
                          const QString& N, AudioReplacement* replacement = nullptr);

// The source's full path: P + "\" + N, or P + N when P is a drive root such as C:\.
QString sourcePath(const QString& P, const QString& N);
// True when the source is the destination file itself (P is D:\ZDWAVE and N is I plus
// the source's extension), compared ignoring case.
bool isSameFile(const QString& D, const QString& I, const QString& P, const QString& N);
// A name that may become a record id or part of one: no separator, ":", quote, wildcard
// or control character.
bool isUsableName(const QString& name);

// The waits after the deletions and after the copy, ms (1000 and 2000). Benchmarks set 0.
void setImportWaits(int afterDeleteMs, int afterCopyMs);

// True while a step runs: the importer windows ignore their own controls and close box.
bool importBusy();

// Runs file work (a copy, a synced rewrite) on a thread of its own while the window thread
// serves its events, so that a slow disk holds up no timer or player; busy meanwhile. The
// work must use full paths only. Its errors are thrown here.
void runOffWindowThread(const std::function<void()>& work);

}  // namespace cattools
