// Escape sequences from the keyboard: where one ends, and the PC key it stands for.
#pragma once

#include <string>
#include <string_view>

namespace quorlen {

// How far an escape sequence has come. `body` is what followed the Escape: '[' (CSI) or 'O'
// (SS3), parameter bytes and, once complete, the final byte.
enum class SequenceState { kOpen, kComplete, kBroken };
SequenceState escapeSequenceState(std::string_view body);
// The PC key of a complete escape sequence (cursor block, function keys with Shift, Ctrl and
// Alt, the keypad); "" for a sequence that is no PC key, which is then ignored whole.
std::string pcKeyForEscapeSequence(std::string_view body);

}  // namespace quorlen
