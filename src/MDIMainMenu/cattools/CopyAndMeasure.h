#pragma once
// The importers' copy-and-measure step: copies a source audio file into a drive's audio
// folder as <id> + the source's extension and measures the copy with the decoder the
// players open it with.
//
// Nothing is lost when it fails: the copy is made under a staging name beside the target
// and measured there; only a copy that measured replaces the id's old .WAV and .MP3. A
// failed copy leaves the old audio as it was; a copy that does not measure is removed.
// The copy runs off the window thread (the window thread serves its events meanwhile), and
// the two waits go through the program clock, so players and timers go on during an import.
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "platform/fs/Background.h"
#include "platform/ui/Ui.h"

namespace cattools {

// The window's controls the step shows its progress in.
struct ImportControls {
  ui::Label& Label5;
  ui::TextBox& Text1;
};

struct CopyResult {
  QString target;      // T: the id followed by the source's last four characters
  bool measured = false;
  QString lengthText;  // seconds, "0.0" picture; empty when not measured
  QString whyNot;      // not measured: why, in a few words ("empty file", ...)
};

// The last step of a fast import: the measured copy waits under its name until claim()
// makes it a new item's audio. Destruction removes a copy never claimed.
class AudioReplacement {
 public:
  AudioReplacement();
  AudioReplacement(const AudioReplacement&) = delete;
  AudioReplacement& operator=(const AudioReplacement&) = delete;
  ~AudioReplacement();
  // Makes the copy the audio of the new item `id` and has `createRecord` write the item's
  // record, never over another (it returns false when one is there; its `beforeCommit`
  // is to run just before the record takes its name). The copy is renamed into place
  // without replacing any file of its name in any case, its folder synced before the record
  // appears; audio of the id that was there before the claim belonged to no record and is
  // deleted once the record is written. False, with the copy back under its own name and
  // nothing else touched, when the id was taken meanwhile: a record of it, or audio of it
  // that came after the claim began (another window's item). Runs off the window thread;
  // FileError as the file layer throws it (the copy is then removed).
  bool claim(const QString& id, const std::function<bool(const std::function<void()>& beforeCommit)>& createRecord);

 private:
  friend struct ReplacementStarter;
  struct Waiting;
  std::unique_ptr<Waiting> waiting_;
};

// D drive letter, I record id, P source folder, N source file name. A failure of the copy
// or of replacing the old audio (never one after the new audio is in place) throws
// platform::fs::FileError (a drive that is not one letter is 76, an id that cannot name a
// file 52, and a source name the Windows form cannot spell, such as one holding a
// backslash, 52 naming the source); a copy that cannot be measured returns
// measured == false with the reason. Without `replacement`, the copy is in place and synced at the return,
// and the id's audio of the other extension deleted after that (the item always has audio;
// a crash before the copy is in place leaves it to the start-up clean-up to put there when
// the item has none). With `replacement`, a measured copy waits in it (see above); a crash
// meanwhile leaves it to be removed, since the item exists only once its record is written.
// Without `replacement`, `beforeReplace` (when given) runs off the window thread with the
// measured length just before the copy replaces the old audio: a FileError from it removes
// the copy and is passed on, the old audio untouched (the record can be written first).
// Once the program is ending, the step stops before it copies (platform::ProgramEnded).
CopyResult CopyAndMeasure(const ImportControls& w, const QString& D, const QString& I, const QString& P,
                          const QString& N, AudioReplacement* replacement = nullptr,
                          const std::function<void(const QString& lengthText)>& beforeReplace = {});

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

// The start-up's repair of a one-file import a crash interrupted (records::ImportMark): the
// leftovers in the record's audio folder are seen to, the audio of the other extension is
// deleted when the import's own audio is in place, and the record's length becomes that of
// the audio the item has now; the mark then goes. A repair that fails (the catalogue folder
// full or read-only, the audio folder out of reach) keeps the mark, so that the next start
// tries again, writes what failed to the error log and returns it for the start-up to show;
// nothing when the repair was done or there was none to do.
std::optional<QString> repairInterruptedImport();

// Tests: called with the name of each step of an import as it is reached, on the thread
// doing the step ("marked", "copying", "staged", "measured", "length written", "in place",
// "other extension gone" for the one-file importer; "id checked", "audio placed" in a
// fast import's claim). An empty function removes it.
void setImportStepHook(std::function<void(const char* step)> hook);
void importStep(const char* step);

// True while a step runs: the importer windows ignore their own controls and close box.
bool importBusy();

// Runs file work (a copy, a synced rewrite) on a thread of its own while the window thread
// serves its events, so that a slow disk holds up no timer or player; busy meanwhile. The
// work must use full paths only. Its errors are thrown here.
void runOffWindowThread(const std::function<void()>& work);

}  // namespace cattools
