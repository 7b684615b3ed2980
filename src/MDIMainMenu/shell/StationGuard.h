#pragma once
// One zdmain per station. Two copies on one data root would both resume the run of
// RESET.DTA, both play, and log every item twice; the guard lets only the first play.
//
// The guard is an flock on <root>/zdmain.lock, held for the life of the process: the
// kernel drops it when the process ends in any way (a crash, kill -9, a power cut), so a
// lock file left on disk never blocks the next start. The holder also listens on
// <root>/zdmain.socket, where a later start asks it to come forward. Neither descriptor
// passes to the programs zdmain starts, which may outlive it.
#include <sys/stat.h>
#include <sys/types.h>

#include <QString>
#include <filesystem>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace shell {

class StationGuard {
 public:
  enum class State {
    Held,      // this process is the station's zdmain
    Running,   // another process holds the guard of this data root
    Unguarded  // the lock could not be taken or tested (see error()); the start goes on
  };

  // Takes the guard of the data root `root`, making the folder if it is missing.
  explicit StationGuard(const std::filesystem::path& root);
  ~StationGuard();
  StationGuard(const StationGuard&) = delete;
  StationGuard& operator=(const StationGuard&) = delete;

  State state() const { return state_; }
  QString error() const { return error_; }

  // Held: answers the requests of later starts on the window thread, each with `raise`.
  // False (with error()) when the socket cannot be made; the guard still holds.
  bool serve(std::function<void()> raise);

  // What the holder made of a request to come forward.
  struct Reply {
    bool answered = false;  // it came forward
    // It took the request (it listens, as this user) but gave no answer within the wait:
    // its window thread does not run, a hung or stopped copy.
    bool silent = false;
    pid_t pid = 0;  // the holder's process as the kernel gives it; 0 when unknown
  };

  // Running: asks the holder to come forward and waits up to `waitMs` for its answer.
  // Not answered when it does not listen, does not answer in time, or it or its socket
  // file is not this user's alone (see trustsPeer, trustsSocketFile).
  Reply ask(int waitMs) const;
  bool askToComeForward(int waitMs) const { return ask(waitMs).answered; }

  // Running: the process that holds the lock, from the kernel's table of file locks; 0 when
  // it cannot be told.
  pid_t holderPid() const;

 private:
  void acceptRequests();

  std::filesystem::path lockPath_;
  std::filesystem::path socketPath_;
  State state_ = State::Unguarded;
  QString error_;
  int lockFd_ = -1;
  int serverFd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::function<void()> raise_;
};

// What the guard trusts at the other end of its socket, on both sides: only a process that
// runs as this process's user (its uid as the kernel gives it for the connection), and on
// the asking side only a socket file of that user's that no other user may open, not
// followed through a link (the file's lstat).
bool trustsPeer(uid_t peerUid);
bool trustsSocketFile(const struct stat& file);

// What zdmain does before anything of its start-up touches a file (the restart record, the
// logs, the temporary files of rewrites): takes the guard of its data root and returns it,
// to be held until the program ends. When another zdmain runs on that data root it asks it
// to come forward, or else says in a box that it runs (and, when it took the request but did
// not answer within `comeForwardWaitMs`, that it may be hung and how to end it), and returns
// null: this start ends.
// How long a second start waits for the running one to say it came forward. Its window
// thread answers between two events; only a start-up still loading takes longer.
constexpr int kComeForwardWaitMs = 5000;
std::unique_ptr<StationGuard> claimStation(int comeForwardWaitMs = kComeForwardWaitMs);

}  // namespace shell
