#include "terminal/escape_sequences.h"

#include "terminal/pc_keys.h"

namespace quorlen {

namespace {

constexpr std::size_t kLongestSequence = 32;

bool isParameterByte(char c) {
  return c >= 0x30 && c <= 0x3F;
}
bool isIntermediateByte(char c) {
  return c >= 0x20 && c <= 0x2F;
}
bool isFinalByte(char c) {
  return c >= 0x40 && c <= 0x7E;
}

// The number of a parameter; -1 for one that is not a plain decimal number, 0 when empty.
int parameterValue(std::string_view p) {
  if (p.size() > 4) return -1;
  int value = 0;
  for (char c : p) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

SequenceState escapeSequenceState(std::string_view body) {
  if (body.empty() || (body[0] != '[' && body[0] != 'O')) return SequenceState::kBroken;
  if (body.size() > kLongestSequence) return SequenceState::kBroken;
  std::size_t i = 1;
  // The Linux console sends F1 to F5 as CSI '[' and a letter.
  if (body[0] == '[' && body.size() >= 2 && body[1] == '[') {
    if (body.size() == 2) return SequenceState::kOpen;
    if (body.size() == 3 && isFinalByte(body[2])) return SequenceState::kComplete;
    return SequenceState::kBroken;
  }
  while (i < body.size() && isParameterByte(body[i])) ++i;
  while (i < body.size() && isIntermediateByte(body[i])) ++i;
  if (i == body.size()) return SequenceState::kOpen;
  if (isFinalByte(body[i]) && i + 1 == body.size()) return SequenceState::kComplete;
  return SequenceState::kBroken;
}

std::string pcKeyForEscapeSequence(std::string_view body) {
  using enum CursorBlockKey;
  if (escapeSequenceState(body) != SequenceState::kComplete) return "";
  const bool csi = body[0] == '[';
  const char final = body.back();
  if (csi && body[1] == '[') {
    return final >= 'A' && final <= 'E' ? pcKeyForFunctionKey(final - 'A' + 1, 0) : "";
  }
  // Up to two numeric parameters: the key's number (CSI n ~) or 1, and the modifier.
  std::string_view parameters = body.substr(1, body.size() - 2);
  int values[2] = {0, 0};
  int count = 0;
  while (!parameters.empty() || count == 0) {
    if (count == 2) return "";
    std::size_t semicolon = parameters.find(';');
    int value = parameterValue(parameters.substr(0, semicolon));
    if (value < 0) return "";  // private markers, intermediates, sub-parameters
    values[count++] = value;
    if (semicolon == std::string_view::npos) break;
    parameters.remove_prefix(semicolon + 1);
    if (parameters.empty()) return "";
  }
  // The modifier is the second parameter; SS3 may carry it as its only one (ESC O 5 A).
  int number = values[0];
  int modifier = values[1];
  if (!csi && count == 1) {
    number = 0;
    modifier = values[0];
  }
  if (modifier == 0) modifier = 1;
  if (modifier > 8) return "";  // Meta and beyond: no PC key
  const int modifiers = modifier - 1;

  if (final == '~') {
    if (!csi) return "";
    switch (number) {
      case 1:
      case 7:
        return pcKeyForCursorBlock(kHome, modifiers);
      case 2:
        return pcKeyForCursorBlock(kInsert, modifiers);
      case 3:
        return pcKeyForCursorBlock(kDelete, modifiers);
      case 4:
      case 8:
        return pcKeyForCursorBlock(kEnd, modifiers);
      case 5:
        return pcKeyForCursorBlock(kPageUp, modifiers);
      case 6:
        return pcKeyForCursorBlock(kPageDown, modifiers);
      default:
        break;
    }
    if (number >= 11 && number <= 15) return pcKeyForFunctionKey(number - 10, modifiers);
    if (number >= 17 && number <= 21) return pcKeyForFunctionKey(number - 11, modifiers);
    if (number == 23 || number == 24) return pcKeyForFunctionKey(number - 12, modifiers);
    return "";
  }

  // Letter keys carry no number or 1 (CSI 1;5A).
  if (number > 1) return "";
  switch (final) {
    case 'A':
      return pcKeyForCursorBlock(kUp, modifiers);
    case 'B':
      return pcKeyForCursorBlock(kDown, modifiers);
    case 'C':
      return pcKeyForCursorBlock(kRight, modifiers);
    case 'D':
      return pcKeyForCursorBlock(kLeft, modifiers);
    case 'H':
      return pcKeyForCursorBlock(kHome, modifiers);
    case 'F':
      return pcKeyForCursorBlock(kEnd, modifiers);
    case 'E':  // the keypad's 5 without Num Lock
      return modifiers == 0 ? extendedPcKey(76) : "";
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return pcKeyForFunctionKey(final - 'P' + 1, modifiers);
    case 'Z':
      return csi && (modifiers & ~kShiftBit) == 0 ? extendedPcKey(15) : "";
    default:
      break;
  }
  // The keypad in application mode (SS3 only): Enter, the operators and the digits.
  if (!csi && modifiers == 0) {
    if (final == 'M') return "\r";
    if (final == 'X') return "=";
    if (final >= 'j' && final <= 'y') {
      static constexpr std::string_view kKeypad = "*+,-./0123456789";
      return std::string(1, kKeypad[static_cast<std::size_t>(final - 'j')]);
    }
  }
  return "";
}

}  // namespace quorlen
