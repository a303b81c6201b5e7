// A request to end the program that arrives from outside (a signal), checked at safe points, and
// the one place that says which signals those are, catches them and blocks them.
//
// The request is the program's one piece of global state: a signal handler can reach nothing
// else. It is only ever set from a handler and turned into a ProgramEnd at the next check.
#pragma once

#include <signal.h>

namespace quorlen {

// Async-signal-safe: records that the program should end with this status.
void requestStop(int status) noexcept;
// Throws ProgramEnd when a stop was requested. Called by the console on every operation, by the
// key sources while they wait, and by the channels on every buffer transfer.
void checkStop();
bool stopRequested() noexcept;
// The status of a request that no check has taken yet, or 0; forgets the request. For the end of
// the program, where a signal that came after the last check still decides the exit status.
int takeStopStatus() noexcept;
// Forgets a request (tests).
void clearStopRequest() noexcept;

// The stop signals: every signal that a program can catch and whose default action ends it,
// except those that report a fault of the program itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGTRAP, SIGSYS, SIGABRT), which keep their default and its core dump. That is SIGHUP,
// SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF, SIGXCPU,
// SIGXFSZ, SIGIO, SIGPWR, SIGSTKFLT and the real-time signals SIGRTMIN to SIGRTMAX.
sigset_t stopSignals();

// From now on each stop signal n becomes a stop request with status 128 + n. No SA_RESTART, so
// that a blocked read or wait returns to look at the request.
//
// The SIGXFSZ that the kernel raises for a write past the file-size limit (ulimit -f) is no
// request: that write fails with EFBIG, and the program reports it as a full disk. Only a
// SIGXFSZ sent by another process asks the program to end.
void catchStopSignals();

// For a program that lets the stop signals end it by their default action (convert, which
// only holds them back while its temporary file exists): a write past the file-size limit
// fails with EFBIG instead of ending the program; a SIGXFSZ sent by another process still ends
// it as by default.
void letFileSizeLimitFailWrites();

// Catches the stop signals as catchStopSignals does while it lives, and puts back the handlers
// that were there before when it ends (or at restore()).
class StopSignalHandlers {
 public:
  StopSignalHandlers();
  ~StopSignalHandlers() { restore(); }
  StopSignalHandlers(const StopSignalHandlers&) = delete;
  StopSignalHandlers& operator=(const StopSignalHandlers&) = delete;
  void restore();

 private:
  struct sigaction previous_[NSIG] = {};
  bool installed_ = true;
};

// Holds the stop signals (and `alsoBlocked`, when not 0) back while it lives: one that comes
// meanwhile waits until the end, or until a wait that opens them (waitMask()).
class StopSignalsBlocked {
 public:
  explicit StopSignalsBlocked(int alsoBlocked = 0);
  ~StopSignalsBlocked();
  StopSignalsBlocked(const StopSignalsBlocked&) = delete;
  StopSignalsBlocked& operator=(const StopSignalsBlocked&) = delete;
  // The mask for ppoll() and the like: the one from before, with the signals held back here
  // open, so that such a signal either came before the wait (and is seen by a check) or wakes it.
  const sigset_t& waitMask() const { return waiting_; }

 private:
  sigset_t previous_;
  sigset_t waiting_;
};

}  // namespace quorlen
