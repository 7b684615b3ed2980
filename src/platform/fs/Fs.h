#pragma once
// Drive-letter file layer: every path in the program is written in Windows form
// ("C:\ZEDRA\RESET.DTA", "D:\ZDWAVE\M12.wav", "M12.DAT"); only this layer maps it
// onto the data root. Every failure throws FileError with the classic error number
// that the window handlers trap.
#include <QByteArray>
#include <QChar>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace platform::fs {

// Classic file error numbers.
enum ErrorNumber : int {
  BadFileName = 52,
  FileNotFound = 53,
  FileAlreadyOpen = 55,
  DiskFull = 61,
  InputPastEnd = 62,
  DeviceUnavailable = 68,
  PermissionDenied = 70,
  DiskNotReady = 71,
  PathFileAccess = 75,
  PathNotFound = 76,
};

class FileError : public std::runtime_error {
 public:
  FileError(int number, const QString& what);
  int number() const { return number_; }

 private:
  int number_;
};

// The classic text of an error number ("File not found", "Path not found", ...).
QString errorText(int number);

// $XDG_DATA_HOME/zedra (default ~/.local/share/zedra; a relative XDG_DATA_HOME is ignored).
// Read once; resetForTests() reads it again.
std::filesystem::path dataRoot();
// Folder of a drive letter: <root>/drives/<X> (upper case). It may not exist.
std::filesystem::path driveFolder(QChar letter);

// Makes sure drive C exists and removes the temporary files that crashed rewrites left
// in drive C's folders; called when a program starts.
void initialise();
// Forget all state (data root, current drives/directories, injected faults) and
// initialise again. Tests call it after pointing XDG_DATA_HOME at a fresh folder.
void resetForTests();

// Drives that exist, A..Z order, upper case.
QList<QChar> drives();
bool driveExists(QChar letter);
// Volume label: the last name of a symbolic link's target, else empty.
QString driveLabel(QChar letter);

// Current drive (upper case) and each drive's current directory ("\" or "\ZEDRA").
QChar currentDrive();
void ChDrive(const QString& drive);  // "d", "D:", "d:\x" -> drive D; 68 when absent
void ChDir(const QString& path);     // sets the current directory of the path's drive (not the current drive); 76 when missing
QString CurDir(QChar drive = QChar());  // "C:\ZEDRA"; current drive when null

// Full Windows form of a name: "m1.dat" -> "C:\ZDDATA\m1.dat" (current drive and directory applied).
QString fullPath(const QString& winPath);
// Host path for a Windows path; existing components are matched by exact name first,
// then ignoring case. Throws 52 for a name leaving the data root, 68 for an absent drive.
// The result need not exist.
std::filesystem::path resolve(const QString& winPath);

bool exists(const QString& winPath);  // a file or folder; false on any error
bool fileExists(const QString& winPath);
bool dirExists(const QString& winPath);

// Directory listing: ordinary files in a folder that match any of the ";"-joined
// patterns ("*.TPT;*.TPP"; * and ?, ignoring case), names sorted ignoring case. Hidden
// files (names beginning with ".") are not listed.
// Missing folder: 76.
QStringList listFiles(const QString& winDir, const QString& patterns);
// Sub-folders of a folder, sorted ignoring case.
QStringList listDirs(const QString& winDir);
// Dir()-style: the matching names of "C:\ZDDATA\M*.DAT"; empty when the folder is missing
// (68 still for an absent drive).
QStringList dir(const QString& winPattern);
// Whether a name matches one pattern of * and ?, ignoring case, as the listings match it.
bool matchesPattern(QStringView pattern, QStringView name);
// The order that sorts texts ignoring case, as listings and sorted lists show them: equal
// texts keep the order they came in or, with `exactTies`, go by their exact spelling.
std::vector<qsizetype> orderIgnoringCase(const QStringList& texts, bool exactTies = false);

// Whole-file reads and writes. Files shared between processes are coordinated by an
// advisory lock (flock) on the file: appends and rewrites take it exclusively, so a
// rewrite never loses an append. A rewrite renames a whole new file into place, so
// readAll reads without the lock; only a file that does not end in a line feed (an
// append of one line under way) is read again under a shared lock, so a reader never
// sees half a record. A crash leaves the old or the new file (a rewrite) and whole
// records (an append). Listings of large folders are kept while the folder is unchanged
// (its identity and time, and at once after this layer's own changes).
QByteArray readAll(const QString& winPath);                            // 53 missing

// Many files of one folder read by name (a catalogue load reads tens of thousands): the
// folder's path is taken apart, checked and found once, and each name is opened inside it
// by its own spelling, so no path is parsed again per file. read(name) answers exactly as
// readAll(folder + "\" + name) does, with its guarantees and errors; a name that is not
// there by its own spelling (found ignoring case), that is not a plain name, or while a
// test fault is set, goes that way itself. Meant for one pass over a folder: one renamed
// or replaced meanwhile may still be read as it was when the reader was made.
class FolderReader {
 public:
  explicit FolderReader(const QString& winFolder);  // never throws: each read reports
  ~FolderReader();
  FolderReader(const FolderReader&) = delete;
  FolderReader& operator=(const FolderReader&) = delete;
  QByteArray read(const QString& name);
  // The Windows path of a file of the folder: "C:\ZDDATA" + "M1.DAT" -> "C:\ZDDATA\M1.DAT".
  QString pathOf(const QString& name) const;
  // Reads `names` ahead, in this order, on kept threads beside the caller, so that a pass
  // over tens of thousands of files pays the system's open, read and close beside its own
  // work on each: read() of the next of them takes its bytes once they are there (a few
  // names passed over are dropped). Every answer stays as read() gives it: a file that could
  // not be read ahead, a name asked out of order, and any read while a test fault is set are
  // read by the caller itself. Holds a few thousand files' bytes at most; a later call
  // replaces the names, and the reader's end stops the threads.
  void readAhead(const QStringList& names);

 private:
  struct Ahead;
  QString win_;  // the folder in full Windows form (as given when it does not parse)
  std::filesystem::path host_;
  int dirFd_ = -1;
  std::shared_ptr<Ahead> ahead_;
};
// temp + fsync + rename + folder fsync. `beforeReplace` runs once the new contents are on
// disk, just before they replace the file (an exception from it leaves the file as it was):
// a caller waits there for what must be durable first. It runs under the file's lock, so
// it must not read or write that file through this layer.
void writeAtomic(const QString& winPath, const QByteArray& contents, const std::function<void()>& beforeReplace = {});
// Tells whether the bytes after a log's last line feed are one whole record that lacks only
// its line end (a log edited by hand, or an append torn just before it), as opposed to part
// of one or a power cut's NUL bytes. Only the log's own record format can tell: the caller
// that knows it passes the check; without one, no such tail counts as whole.
using WholeTail = std::function<bool(const QByteArray& tail)>;
// Appends one record with one write + fdatasync; creates the file. A last record torn by
// a crash (the file does not end in a line feed) is cut off first, so the new one starts
// on its own line; a tail that `whole` finds whole is given its CR LF instead (LF after a
// lone CR). A new file whose first record cannot be written is removed again.
void appendDurable(const QString& winPath, const QByteArray& record, const WholeTail& whole = {});
// The same append with its sync made beside the caller, for a caller that must not wait for
// the disk: the players append the day log on the window thread at each item start, and a
// sync there waits for every other write in flight (an import's). The record is in the file,
// for every reader, when this returns, and on disk moments later, synced on a thread of its
// own (nothing else queues there) without the file's lock, in the order of the appends. A new
// file's name is synced beside too. A sync that fails is told on the standard error and handed
// to `whenFailed` on the syncing thread as it fails (with the classic number of the failure:
// 71 for the disk's I/O error, 61 full); it costs no other record: the next append of the file
// is written as any other.
struct FailedSync {
  QString winPath;  // full Windows form, as appended
  int number;
};
void appendSyncedBeside(const QString& winPath, const QByteArray& record,
                        std::function<void(const FailedSync&)> whenFailed = {}, const WholeTail& whole = {});
// Waits until every record appended so far is on disk (tests, and the program's end, which
// waits a few seconds at most).
void settleAppends();
// Waits until the syncs beside of the records appended before this call have ended (synced
// or failed), not those of records appended meanwhile; returns at once when none is under
// way. For tests and checkers that settle what runs beside the window thread.
void awaitAppendSyncs();
// The same wait, on the window thread before a record saying a run has passed an item, so that
// a power cut never leaves it past an item whose day-log line is not on disk. It waits at most
// kAppendSyncWaitBound: a disk that does not answer (a stalled share) must not hold the next
// item. Returns the records whose sync had not ended by then, each once over all calls: the
// caller writes its record all the same and says which lines are not yet on disk. A sync a
// wait has already given up on is not waited for again (those after it wait behind it).
inline constexpr std::chrono::milliseconds kAppendSyncWaitBound{300};
struct UnsyncedAppend {
  QString winPath;
  QByteArray record;  // as appended
};
std::vector<UnsyncedAppend> awaitAppendSyncsWithinBound();
// Cuts a log back to the end of its last whole record, under the lock the appenders take,
// and syncs it: a last record with no line end was never acknowledged (an append torn by a
// crash, or the NUL bytes a power cut leaves where a record's new size reached the disk
// before its data), unless `whole` finds it whole: then it gets its line end as an append
// would give it. A complete last line is never touched, and a log with nothing to mend is
// not written at all. Returns the bytes cut; a missing file stays missing (0).
qint64 cutTornTail(const QString& winPath, const WholeTail& whole = {});

// What a window read of a file that others append to: the length of the bytes it read from
// the file's start and their hash, so that a rewrite can tell, byte for byte, whether the
// file still begins with them without keeping them.
struct ReadMark {
  qint64 size = 0;
  QByteArray hash;  // SHA-256 of the bytes
  static ReadMark of(const QByteArray& bytes);
  bool operator==(const ReadMark&) const = default;
};
// The mark of a file's bytes as records: up to its last line feed, and the tail after it
// too when `whole` finds that whole (what is there to be written over; a torn tail is not,
// as the next append cuts it).
ReadMark markRecords(const QByteArray& bytes, const WholeTail& whole = {});

// The rewrite of a file that other processes append to (a day play log: the players
// append while the log program sorts, cuts and saves it):
//
//   const QByteArray bytes = fs::readAll(path);
//   fs::ReadMark read = fs::ReadMark::of(bytes);
//   ... edit ...
//   fs::KeptAppends r = fs::rewriteKeepingAppends(path, read, edited, whole);
//   // r.written: `r.appended`, the records appended since the read, now follow the edit
//
// Under the file's lock, and only when the file still begins with exactly the bytes `read`
// marks (a missing file begins with nothing): what follows them, appended since, is written
// after `contents` and handed back, whole records only (a tail `whole` finds whole gets its
// line end; a torn one is dropped), and the mark of the file as written is handed back for
// the next rewrite. A file changed otherwise (rewritten or erased by another window) is
// left as it is: `written` is false and `mark` marks the file as it is then
// (markRecords), to be handed back once the caller has decided to write over it.
struct KeptAppends {
  bool written = false;
  QByteArray appended;
  ReadMark mark;
};
KeptAppends rewriteKeepingAppends(const QString& winPath, const ReadMark& read, const QByteArray& contents,
                                  const WholeTail& whole = {});

// A rewrite made from what the file holds at that moment, under its lock: `build` gets the
// whole file (nothing when there is none) and returns the new contents, or nothing to leave
// the file as it is (false then). A rewrite by another window or process cannot come
// between what `build` saw and what replaces it. `build` must not touch the file itself.
bool rewriteFromCurrent(const QString& winPath,
                        const std::function<std::optional<QByteArray>(const std::optional<QByteArray>& current)>& build);

// A new file, never written over another: the contents go to disk under a temporary name
// as writeAtomic's do, `beforeCommit` runs, and the file takes its name only if no file of
// that name is there in any case, checked by a rename that cannot replace one. False
// (nothing left behind) when one is there, also one made under another spelling while this
// ran; FileError for every other failure.
bool createNew(const QString& winPath, const QByteArray& contents, const std::function<void()>& beforeCommit = {});

void Kill(const QString& winPath);                          // delete a file (or every match of * ?); 53 missing
void MkDir(const QString& winPath);                         // 75 when it exists, 76 parent missing
void RmDir(const QString& winPath);                         // also removes crashed rewrites' temporaries
void FileCopy(const QString& fromWinPath, const QString& toWinPath);  // atomic at the target; 70 onto itself
qint64 FileLen(const QString& winPath);
// When the file was last written, in local time (FileDateTime). 53 missing.
QDateTime FileDateTime(const QString& winPath);
// Renames a file (the classic Name statement), replacing a file of the new name in one
// step, then syncs the folder; both names in one folder or drive. 53 missing source.
// FolderSync::ByCaller leaves the folder to the caller, who calls syncFolderOf before
// anything that relies on the new name is made durable (so that the folder's sync can
// overlap other work).
enum class FolderSync { Now, ByCaller };
void Name(const QString& oldWinPath, const QString& newWinPath, FolderSync sync = FolderSync::Now);
// The same rename, but only where no file has the new name in any case: false (the file
// keeps its old name) when one does, also one made under another spelling meanwhile. The
// folder is left to the caller (syncFolderOf). 53 missing source.
bool NameIfFree(const QString& oldWinPath, const QString& newWinPath);
// Every name in the path's folder that equals its last part ignoring case, sorted by exact
// name; empty when there is none (or the folder is not there).
QStringList spellingsOf(const QString& winPath);
// Reads a folder's names into the index that look-ups ignoring case use, now, so that the
// first look-up in a large folder (made on the window thread) does not. Failures are
// passed over.
void prepareNameIndex(const QString& winFolder);
// Which file a path names (it follows a link): the same file under any name, until it is
// removed. Nothing when there is none or the path cannot be resolved.
struct FileIdentity {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> identityOf(const QString& winPath);
// Sees to what crashes left in a folder now, as the first copy into it would: the
// temporaries of processes that ended, or that began after the temporary was written (a
// temporary older than this process is stale whatever process id it carries).
void cleanUpFolder(const QString& winFolder);

// Syncs the folder that holds a file, so that a rename or a new name in it survives a power
// cut. A failure is told on the standard error only: the files themselves are written.
void syncFolderOf(const QString& winPath);
// The same for a folder of the host outside the drives (the data root's own files).
void syncHostFolder(const std::filesystem::path& folder);
// A name for a whole copy staged to replace `base` in the same folder, hidden from
// listings. When a crash leaves it behind, the clean-up of its folder (at start for drive
// C, before the next rewrite or the first copy in its folder elsewhere) puts it in place when no
// file of base's stem is there (the item it was bringing has no audio at all), else
// removes it.
QString stagingName(const QString& base);
// The same for a copy that a crash leaves to be removed, never put in place (the copy for
// an item that exists only once its record is written).
QString scratchName(const QString& base);
// True for a host file name made by stagingName, scratchName or by a rewrite: a file that
// is renamed or removed moments later.
bool isStagingName(std::string_view hostFileName);
// Copies a file to a new staging file (a name from stagingName or scratchName; 75 when it
// exists). The copy is written under a name of its own, its data synced, and only then
// renamed to the staging name (the folder is not synced: the Name that puts the file in
// place syncs it), so a crash never leaves half a copy under the staging name.
// `meanwhile` (when given) runs on the calling thread while the data is being synced, with
// the host path the copy is being written at, and may read the copy there; the call returns
// once both are done. A failed copy leaves no file; an exception from `meanwhile` is passed
// on, the copy removed.
void copyToStaging(const QString& fromWinPath, const QString& stagingWinPath,
                   const std::function<void(const std::filesystem::path& copy)>& meanwhile = {});

// Test hooks: make every operation on a path (the exact Windows path, any case, or
// everything below it when it names a folder) fail with the given number; 0 removes it.
// exists/fileExists/dirExists answer false for such a path.
void injectFault(const QString& winPath, int number);
void clearFaults();
// Test hook: writeAtomic/FileCopy fail with `number` after the temporary file is written
// and synced but before it is renamed over the target (as a crash or a full disk found
// at close would); appendDurable fails after its write and cuts the record back off.
// 0 removes the hook. clearFaults() clears these too.
void injectCommitFault(const QString& winPath, int number);
// Test hook: how many times a folder's names have been read whole to find a name ignoring
// case (each is a pass over a folder that may hold a hundred thousand names).
long folderPasses();
// Test hook: called on the syncing thread, with the host path, before each sync beside
// (appendSyncedBeside); it may wait (a sync held), and an errno it returns is taken for the
// sync's failure. An empty function removes it.
void setBesideSyncHook(std::function<int(const std::filesystem::path&)> hook);
// Test hook: called with true when a caller of awaitAppendSyncs (or of the bounded wait) begins
// to wait for a sync still under way, and with false once it has; an empty function removes it.
void setAppendSyncWaitObserver(std::function<void(bool waiting)> observer);
// Test hook: the bounded wait's bound (resetForTests puts kAppendSyncWaitBound back).
void setAppendSyncWaitBound(std::chrono::milliseconds bound);
// Test hook: called with each folder just synced (a rename made durable); an empty function
// removes it, as resetForTests() does.
void setFolderSyncObserver(std::function<void(const std::filesystem::path&)> observer);
// Checked by every operation; exported for services (audio, records) that open host files themselves.
void checkFault(const QString& fullWinPath);

// Shared rule for names built from an id, a template name or an input-box answer:
// false for "", ".", "..", and names holding / \ : or control characters.
bool isSafeName(const QString& name);

}  // namespace platform::fs
