#include "base/stop.h"

#include <atomic>

#include "base/errors.h"

namespace quorlen {

namespace {

// The status of the requested end, plus one; 0 while nothing was requested. A lock-free atomic
// is safe to touch from a signal handler.
std::atomic<int> requested{0};
static_assert(std::atomic<int>::is_always_lock_free);

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void onStopSignal(int signal) {
  requestStop(128 + signal);
}

struct sigaction stopAction() {
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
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
  for (int s : kStopSignals) sigaddset(&set, s);
  return set;
}

void catchStopSignals() {
  const struct sigaction action = stopAction();
  for (int s : kStopSignals) sigaction(s, &action, nullptr);
}

StopSignalHandlers::StopSignalHandlers() {
  const struct sigaction action = stopAction();
  for (int s : kStopSignals) sigaction(s, &action, &previous_[s]);
}

void StopSignalHandlers::restore() {
  if (!installed_) return;
  installed_ = false;
  for (int s : kStopSignals) sigaction(s, &previous_[s], nullptr);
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
