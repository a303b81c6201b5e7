#include "base/stop.h"

#include <unistd.h>

#include <atomic>

#include "base/errors.h"

namespace quorlen {

namespace {

// The status of the requested end, plus one; 0 while nothing was requested. A lock-free atomic
// is safe to touch from a signal handler.
std::atomic<int> requested{0};
static_assert(std::atomic<int>::is_always_lock_free);

// The stop signals below the real-time ones; see stopSignals().
constexpr int kStopSignals[] = {
    SIGHUP,    SIGINT,    SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM,
    SIGPIPE,   SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// Calls `f` with each stop signal.
template <typename F>
void forEachStopSignal(F f) {
  for (int s : kStopSignals) f(s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) f(s);
}

// The kernel raises SIGXFSZ for a write past the file-size limit as if the process had sent
// it to itself; no other process can send a signal under this process's id.
bool fromFileSizeLimit(int signal, const siginfo_t* info) {
  return signal == SIGXFSZ && info != nullptr && info->si_code == SI_USER &&
         info->si_pid == ::getpid();
}

void onStopSignal(int signal, siginfo_t* info, void*) {
  if (fromFileSizeLimit(signal, info)) return;  // the write fails with EFBIG
  requestStop(128 + signal);
}

void onFileSizeSignal(int signal, siginfo_t* info, void*) {
  if (fromFileSizeLimit(signal, info)) return;
  // Sent from outside: the default action, once this handler has returned and the signal,
  // raised again, is no longer held back.
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(signal, &byDefault, nullptr);
  ::raise(signal);  // the C library's, not the run-time error of errors.h
}

struct sigaction handlerAction(void (*handler)(int, siginfo_t*, void*)) {
  struct sigaction action {};
  action.sa_sigaction = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO;
  return action;
}

}  // namespace

void requestStop(int status) noexcept {
  requested.store(status + 1, std::memory_order_relaxed);
}

void checkStop() {
  // Taking the request clears it: the unwinding that follows closes the channels, and their
  // checks must not throw a second time.
  // A plain load first keeps the common case cheap; it runs on every console operation.
  if (requested.load(std::memory_order_relaxed) == 0) return;
  int value = requested.exchange(0, std::memory_order_relaxed);
  if (value != 0) throw ProgramEnd{value - 1};
}

bool stopRequested() noexcept {
  return requested.load(std::memory_order_relaxed) != 0;
}

int takeStopStatus() noexcept {
  int value = requested.exchange(0, std::memory_order_relaxed);
  return value == 0 ? 0 : value - 1;
}

void clearStopRequest() noexcept {
  requested.store(0, std::memory_order_relaxed);
}

sigset_t stopSignals() {
  sigset_t set;
  sigemptyset(&set);
  forEachStopSignal([&set](int s) { sigaddset(&set, s); });
  return set;
}

void catchStopSignals() {
  const struct sigaction action = handlerAction(onStopSignal);
  forEachStopSignal([&action](int s) { sigaction(s, &action, nullptr); });
}

void letFileSizeLimitFailWrites() {
  const struct sigaction action = handlerAction(onFileSizeSignal);
  sigaction(SIGXFSZ, &action, nullptr);
}

StopSignalHandlers::StopSignalHandlers() {
  const struct sigaction action = handlerAction(onStopSignal);
  forEachStopSignal([this, &action](int s) { sigaction(s, &action, &previous_[s]); });
}

void StopSignalHandlers::restore() {
  if (!installed_) return;
  installed_ = false;
  forEachStopSignal([this](int s) { sigaction(s, &previous_[s], nullptr); });
}

StopSignalsBlocked::StopSignalsBlocked(int alsoBlocked) {
  sigset_t blocked = stopSignals();
  if (alsoBlocked != 0) sigaddset(&blocked, alsoBlocked);
  pthread_sigmask(SIG_BLOCK, &blocked, &previous_);
  waiting_ = previous_;
  for (int s = 1; s < NSIG; ++s) {
    if (sigismember(&blocked, s) == 1) sigdelset(&waiting_, s);
  }
}

StopSignalsBlocked::~StopSignalsBlocked() {
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace quorlen
