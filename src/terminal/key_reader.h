// The keys a terminal sends, read from an input source and turned into PC keys: characters,
// the key codes that curses made of the sequences the terminal's description lists, and every
// other escape sequence (CSI or SS3), read whole up to its final byte.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>

namespace quorlen {

// One input from the terminal.
struct TerminalInput {
  enum class Kind {
    kNothing,    // nothing came
    kCharacter,  // `value` is a character (a Unicode code point)
    kKeyCode,    // `value` is a curses key code
    kResize,     // the terminal changed its size
  };
  Kind kind = Kind::kNothing;
  std::uint32_t value = 0;
};

class InputSource {
 public:
  virtual ~InputSource() = default;
  // The next input. When none is there yet, waits up to `waitMilliseconds` for one (0: not
  // at all).
  virtual TerminalInput next(int waitMilliseconds) = 0;
};

class KeyReader {
 public:
  // `modifiedKeys`: the key codes that the terminal's description gives modified keys (curses
  // numbers them as it meets them), with their PC keys.
  explicit KeyReader(InputSource& input, std::unordered_map<int, std::string> modifiedKeys = {});

  // Takes every key the source has now, without waiting (beyond the short gap that bridges a
  // sequence split in transit). PC keys go to `queue`; `resized` is called at each change of
  // the terminal's size, when it comes. Returns the number of key presses, which counts keys
  // without a PC key too.
  int drain(std::deque<std::string>& queue, const std::function<void()>& resized);

  // The longest pause inside one sequence: its parts come together, and this only bridges a
  // write split in transit. As short as the escape delay, so that Alt+O and a key typed right
  // after it stay two keys.
  static constexpr int kSequenceGapMilliseconds = 25;

 private:
  int readSequence(std::uint32_t introducer, std::deque<std::string>& queue,
                   const std::function<void()>& resized);
  void queueCharacter(std::uint32_t c, std::deque<std::string>& queue) const;
  void queueKeyCode(std::uint32_t code, std::deque<std::string>& queue) const;

  InputSource& input_;
  std::unordered_map<int, std::string> modifiedKeys_;
  std::unordered_map<char32_t, unsigned char> pcByteOf_;  // typed characters 128..255
};

}  // namespace quorlen
