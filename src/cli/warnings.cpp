/*
 * Looks for TI-83 Plus constructs in one statement and gives a line of advice for each kind found
 * that is written otherwise on the TI-89. statementWarnings first copies the statement with the
 * contents of its strings masked, then runs its tests in turn on that copy, on the trimmed view of
 * it or on the raw statement, so one statement can collect several warnings. The table of later
 * models' tokens is built at first use and only read afterwards.
 */
#include "cli/warnings.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "calc/ti83_program.h"

namespace quorlen {

namespace {

// Neither a letter, a digit, a quote nor a space, so a masked byte cannot match a searched word or
// be trimmed away.
constexpr char kHidden = '\x01';

bool isLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The statement with the insides of its strings hidden, so that nothing in a text is taken for
// a command. A store arrow ends an open string, as it does on the calculator.
std::string codeOf(std::string_view statement) {
  // Bytes are replaced one for one and the quotes stay, so "End" becomes a quote, three masked
  // bytes and a quote.
  std::string code(statement);
  bool inString = false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    if (code[i] == '"') {
      inString = !inString;
    } else if (inString) {
      // The arrow is either the single byte FC or three UTF-8 bytes. Testing at its first byte is
      // enough: once inString is false, the other two are passed over and kept.
      const bool arrow = code[i] == '\xFC' || code.compare(i, 3, "\xE2\x86\x92") == 0;
      if (arrow) {
        inString = false;
      } else {
        code[i] = kHidden;
      }
    }
  }
  return code;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The first place of `word` in `code` that does not stand right behind a letter, or npos.
std::size_t findWord(std::string_view code, std::string_view word, std::size_t from = 0) {
  for (std::size_t at = code.find(word, from); at != std::string_view::npos;
       at = code.find(word, at + 1)) {
    // A letter just before means the match is the tail of a longer word, and the search goes on
    // one byte further. What follows the word is not tested.
    if (at == 0 || !isLetter(code[at - 1])) return at;
  }
  return std::string_view::npos;
}

bool hasWord(std::string_view code, std::string_view word) {
  return findWord(code, word) != std::string_view::npos;
}

// The lists L1 to L6, typed or as the calculator's own L₁ to L₆; "" when there is none.
std::string listName(std::string_view code) {
  for (std::size_t at = findWord(code, "L"); at != std::string_view::npos;
       at = findWord(code, "L", at + 1)) {
    std::string_view rest = code.substr(at + 1);
    // A second digit rules the typed form out, so L12 is no list while L1(2) gives L1.
    if (!rest.empty() && rest[0] >= '1' && rest[0] <= '6' &&
        (rest.size() == 1 || !isDigit(rest[1]))) {
      return std::string(code.substr(at, 2));
    }
    // L₁ to L₆: E2 82 81 to E2 82 86.
    if (rest.size() >= 3 && rest.substr(0, 2) == "\xE2\x82" && rest[2] >= '\x81' &&
        rest[2] <= '\x86') {
      // L and three bytes of subscript make four, the size by which listDigit tells this form from
      // the typed one.
      return std::string(code.substr(at, 4));
    }
  }
  return "";
}

char listDigit(std::string_view name) {
  // For L₃ the last byte is 83, two above 81, which gives '1' + 2 = '3'.
  return name.size() == 2 ? name[1] : static_cast<char>('1' + (name[3] - '\x81'));
}

// Tokens of later models whose text cannot be read as anything of the TI-83 Plus: not only
// capitals (which read as variables multiplied), at least three bytes.
struct LaterToken {
  std::string_view text;
  std::string_view model;
};

class LaterTokens {
 public:
  LaterTokens() {
    for (const Ti83Token& token : ti83Tokens()) {
      if (token.model == "TI-83+" || token.text.size() < 3) continue;
      bool onlyCapitals = true;
      for (char c : token.text) {
        if (!((c >= 'A' && c <= 'Z') || isDigit(c) || c == ' ' || c == '-')) onlyCapitals = false;
      }
      if (onlyCapitals) continue;
      byFirstByte_[static_cast<unsigned char>(token.text[0])].push_back({token.text, token.model});
    }
  }

  // The first later token in the code, or nullptr.
  const LaterToken* find(std::string_view code) const {
    for (std::size_t i = 0; i < code.size(); ++i) {
      const auto& candidates = byFirstByte_[static_cast<unsigned char>(code[i])];
      if (candidates.empty()) continue;
      // A token that begins with a letter is not sought in the middle of a word; one that begins
      // with another byte may stand right behind a letter.
      if (isLetter(code[i]) && i > 0 && isLetter(code[i - 1])) continue;
      for (const LaterToken& token : candidates) {
        if (code.substr(i).starts_with(token.text)) return &token;
      }
    }
    return nullptr;
  }

 private:
  std::array<std::vector<LaterToken>, 256> byFirstByte_;
};

const LaterTokens& laterTokens() {
  static const LaterTokens tokens;
  return tokens;
}

// The name behind "prgm": letters, digits and theta.
std::string programName(std::string_view rest) {
  std::size_t n = 0;
  while (n < rest.size()) {
    if (isLetter(rest[n]) || isDigit(rest[n])) {
      ++n;
    } else if (rest.substr(n).starts_with("\xCE\xB8")) {
      n += 2;
    } else if (rest[n] == '\xC1') {
      ++n;
    } else {
      break;
    }
  }
  return std::string(rest.substr(0, n));
}

}  // namespace

std::vector<std::string> statementWarnings(std::string_view statement) {
  std::vector<std::string> warnings;
  const std::string code = codeOf(statement);
  const std::string_view command = trimmed(code);

  if (command == "End" && statement != "End") {
    warnings.emplace_back(
        "End with spaces around it is not taken as a block end: write End alone on its line");
  }
  if (command.starts_with("Repeat")) {
    warnings.emplace_back(
        "the TI-89 has no Repeat: write Loop, the body, If condition:Exit, then EndLoop");
  }
  // The two longer names are tested first because they also begin with Disp and would otherwise
  // fall into the general test below.
  if (statement.starts_with("DispGraph")) {
    warnings.emplace_back("DispGraph: write DispG on the TI-89");
  } else if (statement.starts_with("DispTable")) {
    // Index 5 is the first character behind "Disp ". A shorter statement has none there and is
    // warned about too.
    warnings.emplace_back("DispTable: write DispTbl on the TI-89");
  } else if (statement.starts_with("Disp") && (statement.size() < 6 || statement[5] != '"')) {
    warnings.emplace_back(
        "Disp of something that is not a string: the spaces are joined to it with &, which joins "
        "strings only; write Disp string(value)");
  }
  if (hasWord(code, "getKey")) {
    warnings.emplace_back(
        "getKey: write getKey() on the TI-89, and check the key codes it is compared with: the "
        "TI-89 has other ones");
  }
  if (hasWord(code, "Text(")) {
    warnings.emplace_back(
        "Text( becomes PxlText with the arguments in the TI-83 Plus order: PxlText takes the "
        "string first (PxlText string,row,column)");
  }
  // For randInt(5,8) the advice gives rand(4)+4; rand(4) yields 1 to 4 on the TI-89, so the
  // results run from 5 to 8.
  if (hasWord(code, "randInt(")) {
    warnings.emplace_back("randInt( is not on the TI-89: write rand(B-A+1)+A-1 for randInt(A,B)");
  }
  // A label may be called L1, which is no list there.
  if (!command.starts_with("Lbl ") && !command.starts_with("Goto ")) {
    const std::string list = listName(code);
    if (!list.empty()) {
      const char d = listDigit(list);
      warnings.push_back(list + ": TI-89 lists are variables such as l" + d +
                         ", indexed with [ ]: write l" + d + "[2] for " + list + "(2)");
    }
  }
  if (hasWord(code, "sub(")) warnings.emplace_back("sub(: write mid( on the TI-89");
  if (hasWord(code, "length(")) warnings.emplace_back("length(: write dim( on the TI-89");
  if (code.find("IS>(") != std::string::npos) {
    warnings.emplace_back("IS>( is not on the TI-89: write A+1→A and If A>B instead");
  }
  if (code.find("DS<(") != std::string::npos) {
    warnings.emplace_back("DS<( is not on the TI-89: write A-1→A and If A<B instead");
  }
  // The four letters of prgm are skipped to reach the name; with no name behind them the advice
  // shows name().
  if (std::size_t at = findWord(code, "prgm"); at != std::string::npos) {
    const std::string name = programName(std::string_view(code).substr(at + 4));
    warnings.push_back("prgm" + name + ": the TI-89 calls a program by its name: write " +
                       (name.empty() ? std::string("name") : name) + "()");
  }
  if ((command.starts_with("Input") || command.starts_with("Prompt")) &&
      code.find("Str") != std::string::npos) {
    // Only the first Str is examined, so Prompt Str1,Str2 gives a warning for Str1 alone. The
    // prompt text is masked, so a Str inside it does not count.
    const std::size_t at = code.find("Str");
    if (at + 3 < code.size() && isDigit(code[at + 3])) {
      warnings.push_back("Input into " + code.substr(at, 4) +
                         ": the TI-89 reads a string with InputStr: write InputStr \"prompt\",str" +
                         code[at + 3]);
    }
  }
  for (std::string_view keyword : {"Lbl ", "Goto "}) {
    // The size test guards the index behind the keyword. Lbl 12 gives the advice Lbl lbl12; a
    // label that begins with a letter is left alone.
    if (command.starts_with(keyword) && command.size() > keyword.size() &&
        isDigit(command[keyword.size()])) {
      const std::string label(command.substr(keyword.size()));
      warnings.push_back(std::string(keyword) + label +
                         ": TI-89 labels are names that begin with a letter: write " +
                         std::string(keyword) + "lbl" + label);
    }
  }
  // One later token is reported for a statement, the leftmost.
  if (const LaterToken* token = laterTokens().find(code)) {
    warnings.push_back(std::string(trimmed(token->text)) + " is a command of later models (" +
                       std::string(token->model) +
                       "), not of the TI-83 Plus: it has no TI-89 form here; write one by hand");
  }
  return warnings;
}

}  // namespace quorlen
