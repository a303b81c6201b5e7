#include "port/warnings.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "calc/text_symbols.h"
#include "calc/ti83_program.h"
#include "passes/menu_converter.h"
#include "passes/statement_lexer.h"

namespace quorlen {

namespace {

constexpr char kHidden = '\x01';

bool isLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

char listDigit(std::string_view name) {
  return name.size() == 2 ? name[1] : static_cast<char>('1' + (name[3] - '\x81'));
}

// The words the warnings look for in the code, found in one scan of it.
enum Word : int {
  kGetKey,
  kText,
  kRandInt,
  kList,
  kSub,
  kLength,
  kIncrement,
  kDecrement,
  kProgram,
  kLaterToken,
  kWordCount
};

struct Probe {
  std::string_view text;
  Word word;
  std::string_view model;  // for tokens of later models
};

struct Found {
  std::array<std::size_t, kWordCount> at;
  const Probe* later = nullptr;
  Found() { at.fill(std::string_view::npos); }
  bool has(Word w) const { return at[w] != std::string_view::npos; }
};

// The list L1 to L6 at `at` (typed, or as the calculator's own L₁ to L₆): its length, or 0.
std::size_t listAt(std::string_view code, std::size_t at) {
  std::string_view rest = code.substr(at + 1);
  if (!rest.empty() && rest[0] >= '1' && rest[0] <= '6' &&
      (rest.size() == 1 || !isDigit(rest[1]))) {
    return 2;
  }
  // L₁ to L₆: E2 82 81 to E2 82 86.
  if (rest.size() >= 3 && rest.substr(0, 2) == "\xE2\x82" && rest[2] >= '\x81' &&
      rest[2] <= '\x86') {
    return 4;
  }
  return 0;
}

class Probes {
 public:
  Probes() {
    const Probe fixed[] = {
        {"getKey", kGetKey, ""},  {"Text(", kText, ""},     {"randInt(", kRandInt, ""},
        {"L", kList, ""},         {"sub(", kSub, ""},       {"length(", kLength, ""},
        {"IS>(", kIncrement, ""}, {"DS<(", kDecrement, ""}, {"prgm", kProgram, ""}};
    for (const Probe& probe : fixed) add(probe);
    // Tokens of later models whose text cannot be read as anything of the TI-83 Plus: not only
    // capitals (which read as variables multiplied), at least three bytes.
    for (const Ti83Token& token : ti83Tokens()) {
      if (token.model == "TI-83+" || token.text.size() < 3) continue;
      bool onlyCapitals = true;
      for (char c : token.text) {
        if (!((c >= 'A' && c <= 'Z') || isDigit(c) || c == ' ' || c == '-')) onlyCapitals = false;
      }
      if (!onlyCapitals) add(Probe{token.text, kLaterToken, token.model});
    }
  }

  Found find(std::string_view code) const {
    Found found;
    for (std::size_t i = 0; i < code.size(); ++i) {
      const auto& candidates = byFirstByte_[static_cast<unsigned char>(code[i])];
      if (candidates.empty()) continue;
      // A word does not begin inside another one.
      if (isLetter(code[i]) && i > 0 && isLetter(code[i - 1])) continue;
      for (const Probe& probe : candidates) {
        if (!code.substr(i).starts_with(probe.text)) continue;
        if (probe.word == kList && listAt(code, i) == 0) continue;
        if (probe.word == kLaterToken) {
          if (found.later == nullptr) found.later = &probe;
        } else if (!found.has(probe.word)) {
          found.at[probe.word] = i;
        }
      }
    }
    return found;
  }

 private:
  void add(const Probe& probe) {
    byFirstByte_[static_cast<unsigned char>(probe.text[0])].push_back(probe);
  }
  std::array<std::vector<Probe>, 256> byFirstByte_;
};

const Probes& probes() {
  static const Probes table;
  return table;
}

// What Disp shows first is a string literal or a string variable, which & can join.
bool isStringFirst(std::string_view shown) {
  if (shown.starts_with("\"")) return true;
  return shown.size() >= 4 && shown.starts_with("Str") && isDigit(shown[3]) &&
         (shown.size() == 4 || shown[4] == ',');
}

// The name behind "prgm": letters, digits and theta.
std::string programName(std::string_view rest) {
  std::size_t n = 0;
  while (n < rest.size()) {
    if (isLetter(rest[n]) || isDigit(rest[n])) {
      ++n;
    } else if (const SymbolAt at = symbolAt(rest, n); at.symbol == TextSymbol::kTheta && at.size) {
      n += at.size;
    } else {
      break;
    }
  }
  return std::string(rest.substr(0, n));
}

// What the rules look at: the statement, its code (the texts of its strings hidden), the code
// without the spaces around it, and the words found in the code.
struct Statement {
  std::string_view text;
  std::string_view code;
  std::string_view command;
  Found found;
  bool laterTokens;
};

using Warning = std::optional<std::string>;

// A part of the code as the statement has it written: the same bytes with the texts of its
// strings shown, so that a warning quotes what the user typed.
std::string written(const Statement& s, std::string_view part) {
  return std::string(
      s.text.substr(static_cast<std::size_t>(part.data() - s.code.data()), part.size()));
}

Warning spacedEnd(const Statement& s) {
  if (s.command != "End" || s.text == "End") return std::nullopt;
  return "End with spaces around it is not taken as a block end: write End alone on its line";
}

Warning repeat(const Statement& s) {
  if (!s.command.starts_with("Repeat")) return std::nullopt;
  return "the TI-89 has no Repeat: write Loop, the body, If condition:Exit, then EndLoop";
}

Warning disp(const Statement& s) {
  if (s.text.starts_with("DispGraph")) return "DispGraph: write DispG on the TI-89";
  if (s.text.starts_with("DispTable")) return "DispTable: write DispTbl on the TI-89";
  if (s.text.starts_with("Disp") &&
      !isStringFirst(s.text.substr(std::min<std::size_t>(s.text.size(), 5)))) {
    return "Disp of something that is not a string: the spaces are joined to it with &, which "
           "joins strings only; write Disp string(value)";
  }
  return std::nullopt;
}

Warning getKey(const Statement& s) {
  if (!s.found.has(kGetKey)) return std::nullopt;
  return "getKey: write getKey() on the TI-89, and check the key codes it is compared with: the "
         "TI-89 has other ones";
}

Warning text(const Statement& s) {
  if (!s.found.has(kText)) return std::nullopt;
  return "Text( becomes PxlText with the arguments in the TI-83 Plus order: PxlText takes the "
         "string first (PxlText string,row,column)";
}

Warning randInt(const Statement& s) {
  if (!s.found.has(kRandInt)) return std::nullopt;
  return "randInt( is not on the TI-89: write rand(B-A+1)+A-1 for randInt(A,B)";
}

Warning list(const Statement& s) {
  if (!s.found.has(kList) || s.command.starts_with("Lbl ") || s.command.starts_with("Goto ")) {
    return std::nullopt;
  }
  const std::string list =
      written(s, s.code.substr(s.found.at[kList], listAt(s.code, s.found.at[kList])));
  const char d = listDigit(list);
  return list + ": TI-89 lists are variables such as l" + d + ", indexed with [ ]: write l" + d +
         "[2] for " + list + "(2)";
}

Warning sub(const Statement& s) {
  if (!s.found.has(kSub)) return std::nullopt;
  return "sub(: write mid( on the TI-89";
}

Warning length(const Statement& s) {
  if (!s.found.has(kLength)) return std::nullopt;
  return "length(: write dim( on the TI-89";
}

Warning increment(const Statement& s) {
  if (!s.found.has(kIncrement)) return std::nullopt;
  return "IS>( is not on the TI-89: write A+1→A and If A>B instead";
}

Warning decrement(const Statement& s) {
  if (!s.found.has(kDecrement)) return std::nullopt;
  return "DS<( is not on the TI-89: write A-1→A and If A<B instead";
}

Warning program(const Statement& s) {
  if (!s.found.has(kProgram)) return std::nullopt;
  const std::string name = programName(s.code.substr(s.found.at[kProgram] + 4));
  return "prgm" + name + ": the TI-89 calls a program by its name: write " +
         (name.empty() ? std::string("name") : name) + "()";
}

Warning inputString(const Statement& s) {
  if (!s.command.starts_with("Input") && !s.command.starts_with("Prompt")) return std::nullopt;
  const std::size_t at = s.code.find("Str");
  if (at == std::string_view::npos || at + 3 >= s.code.size() || !isDigit(s.code[at + 3])) {
    return std::nullopt;
  }
  return "Input into " + written(s, s.code.substr(at, 4)) +
         ": the TI-89 reads a string with InputStr: write InputStr \"prompt\",str" + s.code[at + 3];
}

Warning numberedLabel(const Statement& s) {
  for (std::string_view keyword : {"Lbl ", "Goto "}) {
    if (s.command.starts_with(keyword) && s.command.size() > keyword.size() &&
        isDigit(s.command[keyword.size()])) {
      const std::string label = written(s, s.command.substr(keyword.size()));
      return std::string(keyword) + label +
             ": TI-89 labels are names that begin with a letter: write " + std::string(keyword) +
             "lbl" + label;
    }
  }
  return std::nullopt;
}

Warning menuLabel(const Statement& s) {
  if (s.code.find("Menu(") == std::string_view::npos) return std::nullopt;
  // The labels the menu jumps to, as the converter takes them apart; a malformed menu is an
  // error of its own.
  std::string menu(s.text);
  if (lacksClosingParenthesis(menu)) menu += ')';
  try {
    for (const std::string& line : buildMenu(menu, 1)) {
      if (line.starts_with("Goto ") && line.size() > 5 && isDigit(line[5])) {
        const std::string label = line.substr(5);
        return "Menu( jumps to label " + label +
               ": TI-89 labels are names that begin with a letter: write lbl" + label +
               " in the Menu( and its Lbl";
      }
    }
  } catch (const RunTimeError&) {
  }
  return std::nullopt;
}

Warning laterToken(const Statement& s) {
  if (s.found.later == nullptr || !s.laterTokens) return std::nullopt;
  return laterTokenWarning(s.found.later->text, s.found.later->model);
}

// Every kind of trouble a statement can hold, one row each, in the order of the warnings.
struct WarningRule {
  std::string_view name;
  Warning (*check)(const Statement&);
};
constexpr WarningRule kWarningRules[] = {
    {"spaced End", spacedEnd},
    {"Repeat", repeat},
    {"Disp", disp},
    {"getKey", getKey},
    {"Text(", text},
    {"randInt(", randInt},
    {"lists", list},
    {"sub(", sub},
    {"length(", length},
    {"IS>(", increment},
    {"DS<(", decrement},
    {"prgm", program},
    {"Input of a string", inputString},
    {"numbered labels", numberedLabel},
    {"Menu( labels", menuLabel},
    {"later models", laterToken},
};

}  // namespace

std::string laterTokenWarning(std::string_view text, std::string_view model) {
  return std::string(trimmed(text)) + " is a command of later models (" + std::string(model) +
         "), not of the TI-83 Plus: it has no TI-89 form here; write one by hand";
}

std::vector<std::string> statementWarnings(std::string_view statement, bool laterTokens) {
  std::string hidden;
  std::string_view code = statement;
  if (statement.find('"') != std::string_view::npos) {
    hidden = hideStringTexts(statement, kHidden);
    code = hidden;
  }
  const Statement s{statement, code, trimmed(code), probes().find(code), laterTokens};
  std::vector<std::string> warnings;
  for (const WarningRule& rule : kWarningRules) {
    if (Warning w = rule.check(s)) warnings.push_back(std::move(*w));
  }
  return warnings;
}

}  // namespace quorlen
