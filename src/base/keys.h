// Key sources: where the console's key queue gets its keys from.
//
// A key is one byte for an ordinary key, or two bytes (0, scan code) for an extended key.
#pragma once

#include <deque>
#include <string>

namespace quorlen {

// How long a fetch may take.
enum class KeyWait {
  // Takes what has arrived; may pause briefly (a few tens of milliseconds at most) for input, so
  // that a polling loop that keeps changing the screen does not spin the processor.
  kPoll,
  // Blocks until a key has arrived (keys typed before the call count), the terminal changed its
  // size, or a signal came. The console asks for this when a poll finds no key on a screen that
  // has not changed since the last poll: the loop would only draw the same cells again.
  kUntilKey,
  // Blocks until a new key press after the call; keys typed before it go to the queue but do not
  // end the wait.
  kNextPress,
};

class KeySource {
 public:
  virtual ~KeySource() = default;
  // Appends to `queue` the keys that have arrived, waiting as `wait` says. Returns false when
  // the source has ended and nothing more will come.
  virtual bool fetch(std::deque<std::string>& queue, KeyWait wait) = 0;
};

// Splits a byte stream into keys: a byte 0 and the byte after it form one extended key; a 0 at
// the very end of the stream is dropped.
class KeyDecoder {
 public:
  // Feeds bytes; complete keys are appended to `queue`.
  void feed(std::string_view bytes, std::deque<std::string>& queue);
  bool pending() const { return pendingZero_; }

 private:
  bool pendingZero_ = false;
};

// A fixed script of key bytes, one key press per fetch; for tests and in-process runs.
class ScriptedKeys : public KeySource {
 public:
  explicit ScriptedKeys(std::string bytes);
  bool fetch(std::deque<std::string>& queue, KeyWait wait) override;
  bool exhausted() const;

 private:
  std::deque<std::string> keys_;
};

// Keys read from a file descriptor (the headless front end: stdin is the key stream). Each
// fetch hands over one key press, reading the descriptor 512 bytes at a time.
class StreamKeys : public KeySource {
 public:
  explicit StreamKeys(int fd);
  bool fetch(std::deque<std::string>& queue, KeyWait wait) override;

 private:
  bool fill();
  int fd_;
  bool ended_ = false;
  KeyDecoder decoder_;
  std::deque<std::string> ready_;
};

}  // namespace quorlen
