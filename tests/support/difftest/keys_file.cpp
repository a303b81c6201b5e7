/*
 * One cursor moves through the text once: each turn of the loop skips a separator or a comment, or
 * appends one item to the script in file order. The first bad item ends the read with nullopt, so
 * a partial script is never returned.
 */
#include "support/difftest/keys_file.h"

#include <map>

namespace quorlen::difftest {

std::optional<basic::KeyScript> readKeys(std::string_view text, std::string& error) {
  static const std::map<std::string, int, std::less<>> names = {
      {"ENTER", 105}, {"CLEAR", 45}, {"LEFT", 24}, {"RIGHT", 26},
      {"UP", 25},     {"DOWN", 34},  {"NONE", 0}};
  basic::KeyScript script;
  long line = 1;
  std::size_t at = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (c == '\n') ++line;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',') {
      ++at;
      continue;
    }
    if (c == '#') {
      while (at < text.size() && text[at] != '\n') ++at;
      // The newline stays unread, so the next turn counts it.
      continue;
    }
    if (c == '"') {
      const std::size_t end = text.find('"', at + 1);
      // A quote on a later line does not close the value, which also keeps `line` right.
      if (end == std::string_view::npos ||
          text.substr(at, end - at).find('\n') != std::string_view::npos) {
        error = "line " + std::to_string(line) + ": a typed value without its closing quote";
        return std::nullopt;
      }
      basic::ScriptItem item;
      item.typed = true;
      // Taken as it stands, with no escapes: commas and '#' are kept, and "" gives an empty text.
      item.text = std::string(text.substr(at + 1, end - at - 1));
      script.items.push_back(item);
      at = end + 1;
      continue;
    }
    std::size_t end = at;
    // A quote does not end a word, so 24"A" is refused whole.
    while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\r' &&
           text[end] != '\n' && text[end] != ',' && text[end] != '#') {
      ++end;
    }
    const std::string word(text.substr(at, end - at));
    basic::ScriptItem item;
    const auto named = names.find(word);
    if (named != names.end()) {
      item.key = named->second;
    } else if (word.find_first_not_of("0123456789") == std::string::npos && word.size() <= 3) {
      // Three digits at most, so stoi cannot overflow.
      item.key = std::stoi(word);
      // 105 is row 10, column 5; 17 fails on column 7; 0 passes, as NONE does.
      const int row = item.key / 10, column = item.key % 10;
      if (item.key != 0 && (row < 1 || row > 10 || column < 1 || column > 6)) {
        error = "line " + std::to_string(line) + ": " + word + " is no TI-83 Plus key code";
        return std::nullopt;
      }
    } else {
      error = "line " + std::to_string(line) + ": " + word +
              " is neither a key code, a key name nor a typed value in quotes";
      return std::nullopt;
    }
    script.items.push_back(item);
    at = end;
  }
  return script;
}

}  // namespace quorlen::difftest
