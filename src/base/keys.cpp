#include "base/keys.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "base/stop.h"

namespace quorlen {

void KeyDecoder::feed(std::string_view bytes, std::deque<std::string>& queue) {
  for (char c : bytes) {
    if (pendingZero_) {
      queue.push_back(std::string{'\0', c});
      pendingZero_ = false;
    } else if (c == '\0') {
      pendingZero_ = true;
    } else {
      queue.push_back(std::string(1, c));
    }
  }
}

ScriptedKeys::ScriptedKeys(std::string bytes) {
  KeyDecoder decoder;
  decoder.feed(bytes, keys_);
}

bool ScriptedKeys::fetch(std::deque<std::string>& queue, KeyWait /*wait*/) {
  // One key per fetch whether or not the caller waits, so that a polling loop sees the script
  // one key at a time and every run of a script is the same.
  if (keys_.empty()) return false;
  queue.push_back(std::move(keys_.front()));
  keys_.pop_front();
  return true;
}

bool ScriptedKeys::exhausted() const {
  return keys_.empty();
}

StreamKeys::StreamKeys(int fd) : fd_(fd) {}

bool StreamKeys::fetch(std::deque<std::string>& queue, KeyWait /*wait*/) {
  // The stream is the whole keyboard: each fetch takes the next key, blocking for it if the
  // writer is slow, so that a run gives the same result however its input arrives.
  while (ready_.empty() && fill()) {
  }
  if (ready_.empty()) return false;
  queue.push_back(std::move(ready_.front()));
  ready_.pop_front();
  return true;
}

bool StreamKeys::fill() {
  if (ended_) return false;
  char buffer[512];
  ssize_t got = ::read(fd_, buffer, sizeof buffer);
  if (got > 0) {
    decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(got)), ready_);
    return true;
  }
  if (got < 0 && errno == EINTR) {
    checkStop();
    return true;
  }
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
    // A descriptor left non-blocking by whoever started us: wait in poll rather than spin.
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, -1) >= 0 || errno == EINTR) {
      checkStop();
      return true;
    }
  }
  // End of the stream, or an error that will not go away: no more keys. A 0 left waiting for
  // its second byte is dropped.
  ended_ = true;
  return false;
}

}  // namespace quorlen
