#include "terminal/key_reader.h"

#include <utility>

#include "base/glyphs.h"
#include "terminal/escape_sequences.h"
#include "terminal/pc_keys.h"

namespace quorlen {

namespace {

using Kind = TerminalInput::Kind;

constexpr std::uint32_t kEscape = 27;

bool startsSequence(const TerminalInput& in) {
  return in.kind == Kind::kCharacter && (in.value == '[' || in.value == 'O');
}

}  // namespace

KeyReader::KeyReader(InputSource& input, std::unordered_map<int, std::string> modifiedKeys)
    : input_(input), modifiedKeys_(std::move(modifiedKeys)) {
  for (int b = 128; b < 256; ++b) {
    pcByteOf_[glyphCodePoint(static_cast<unsigned char>(b))] = static_cast<unsigned char>(b);
  }
}

void KeyReader::queueCharacter(std::uint32_t c, std::deque<std::string>& queue) const {
  if (c < 128) {
    queue.push_back(pcKeyForCursesKey(static_cast<int>(c)));
    return;
  }
  auto at = pcByteOf_.find(static_cast<char32_t>(c));
  if (at != pcByteOf_.end()) queue.push_back(std::string(1, static_cast<char>(at->second)));
  // Other characters have no PC key; they still count as a key press.
}

void KeyReader::queueKeyCode(std::uint32_t code, std::deque<std::string>& queue) const {
  auto at = modifiedKeys_.find(static_cast<int>(code));
  std::string key =
      at != modifiedKeys_.end() ? at->second : pcKeyForCursesKey(static_cast<int>(code));
  if (!key.empty()) queue.push_back(std::move(key));
}

// Reads the rest of an escape sequence that curses did not know (CSI or SS3), whole, and
// queues its PC key if it has one. A sequence that breaks off is dropped; the byte that broke
// it counts as a key of its own. Returns the number of key presses.
int KeyReader::readSequence(std::uint32_t introducer, std::deque<std::string>& queue,
                            const std::function<void()>& resized) {
  std::string body(1, static_cast<char>(introducer));
  int presses = 1;
  for (;;) {
    switch (escapeSequenceState(body)) {
      case SequenceState::kComplete: {
        std::string key = pcKeyForEscapeSequence(body);
        if (!key.empty()) queue.push_back(std::move(key));
        return presses;
      }
      case SequenceState::kBroken:
        return presses;
      case SequenceState::kOpen:
        break;
    }
    const TerminalInput in = input_.next(kSequenceGapMilliseconds);
    if (in.kind == Kind::kNothing && body.size() == 1) {
      // Nothing after the '[' or 'O': Alt and that key, as typed.
      std::string alt = pcKeyForAltKey(static_cast<int>(introducer));
      if (!alt.empty()) {
        queue.push_back(std::move(alt));
        return presses;
      }
      queue.push_back("\x1b");
      queueCharacter(introducer, queue);
      return presses + 1;
    }
    switch (in.kind) {
      case Kind::kNothing:
        return presses;  // cut short: dropped
      case Kind::kResize:
        resized();
        return presses;
      case Kind::kKeyCode:
        queueKeyCode(in.value, queue);
        return presses + 1;
      case Kind::kCharacter:
        break;
    }
    if (in.value == kEscape) {
      // A new sequence starts before this one ended: this one is dropped.
      const TerminalInput next = input_.next(0);
      if (startsSequence(next)) {
        ++presses;
        body.assign(1, static_cast<char>(next.value));
        introducer = next.value;
        continue;
      }
      queue.push_back("\x1b");
      if (next.kind == Kind::kCharacter) queueCharacter(next.value, queue);
      if (next.kind == Kind::kResize) resized();
      if (next.kind == Kind::kKeyCode) queueKeyCode(next.value, queue);
      return presses + 2;
    }
    if (in.value > 0x7E || in.value < 0x20) {
      queueCharacter(in.value, queue);
      return presses + 1;
    }
    body += static_cast<char>(in.value);
  }
}

int KeyReader::drain(std::deque<std::string>& queue, const std::function<void()>& resized) {
  int presses = 0;
  for (;;) {
    const TerminalInput in = input_.next(0);
    if (in.kind == Kind::kNothing) break;
    if (in.kind == Kind::kResize) {
      resized();
      continue;
    }
    if (in.kind == Kind::kKeyCode) {
      ++presses;
      queueKeyCode(in.value, queue);
      continue;
    }
    if (in.value != kEscape) {
      ++presses;
      queueCharacter(in.value, queue);
      continue;
    }
    // Escape: alone, the Escape key; followed at once by '[' or 'O', a key sequence; by another
    // character, Alt and that key.
    const TerminalInput next = input_.next(0);
    if (startsSequence(next)) {
      presses += readSequence(next.value, queue, resized);
      continue;
    }
    ++presses;
    if (next.kind == Kind::kCharacter) {
      std::string alt = pcKeyForAltKey(static_cast<int>(next.value));
      if (!alt.empty()) {
        queue.push_back(std::move(alt));
        continue;
      }
    }
    queue.push_back("\x1b");
    if (next.kind == Kind::kCharacter) {
      ++presses;
      queueCharacter(next.value, queue);
    } else if (next.kind == Kind::kResize) {
      resized();
    } else if (next.kind == Kind::kKeyCode) {
      ++presses;
      queueKeyCode(next.value, queue);
    }
  }
  return presses;
}

}  // namespace quorlen
