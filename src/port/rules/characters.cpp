// Characters the TI-89 writes otherwise.
#include <algorithm>
#include <iterator>

#include "port/rules/rule_parts.h"

namespace quorlen::port {

namespace unit {
namespace {

struct Mark {
  std::string_view from;
  std::string_view to;
};
// The plot marks and the nearest TI-89 characters.
constexpr Mark kMarks[] = {
    {"\xE2\x96\xA1", "\xE2\x97\xBE"},  // □ -> ◾
    {"\xEF\xB9\xA2", "+"},             // ﹢ -> +
};

// In a string, the characters of the TI-83 Plus (of its tokens too, which a string shows as their
// text) that the TI-89 writes otherwise: first those it has as another character, then those it
// has not, for which the nearest plain spelling stands.
// These four the .89p writer writes as the TI-89's own characters too.
constexpr Mark kWriterCharacters[] = {
    {"\xF0\x9D\x91\x96", "\xF0\x9D\x92\x8A"},  // 𝑖 -> 𝒊
    {"\xE1\xB4\x87", "\xF0\x9D\x96\xA4"},      // ᴇ -> 𝖤
    {"\xE2\x96\xBA", "\xE2\x96\xB8"},          // ► -> ▸
    {"\xE2\x81\xBB", "\xE2\x88\x92"},          // ⁻ -> −
};
constexpr Mark kSameCharacters[] = {
    {"\xF0\x9D\x91\x92", "\xE2\x84\xAF"},  // 𝑒 -> ℯ
    {"\xE2\x97\x84", "\xE2\x97\x82"},      // ◄ -> ◂
    {"\xE1\xB5\x80", "\xE2\x8A\xBA"},      // ᵀ -> ⊺
    {"\xCE\xBC", "\xC2\xB5"},              // μ -> µ
    {"\xF0\x9F\xA1\x81", "\xE2\x86\x91"},  // 🡁 -> ↑
    {"\xF0\x9F\xA0\xBF", "\xE2\x86\x93"},  // 🠿 -> ↓
};
constexpr Mark kNearestSpellings[] = {
    {"\xE2\x82\x80", "0"},
    {"\xE2\x82\x81", "1"},
    {"\xE2\x82\x82", "2"},  // subscripts
    {"\xE2\x82\x83", "3"},
    {"\xE2\x82\x84", "4"},
    {"\xE2\x82\x85", "5"},
    {"\xE2\x82\x86", "6"},
    {"\xE2\x82\x87", "7"},
    {"\xE2\x82\x88", "8"},
    {"\xE2\x82\x89", "9"},
    {"\xCA\x9F", "L"},                 // ʟ of a list's name
    {"\xCB\xA3", "x"},                 // ˣ of ˣ√
    {"\xE1\xB4\x9B", "T"},             // ᴛ of X₁ᴛ
    {"\xF0\x9D\x91\x9B", "n"},         // 𝑛
    {"\xF0\x9D\x97\xA1", "N"},         // 𝗡
    {"\xF0\x9D\x99\xB5", "F"},         // 𝙵
    {"\xCF\x87", "X"},                 // χ
    {"\xCE\xA6", "\xCF\x86"},          // Φ -> φ
    {"\xCC\x84", "\xC2\xAF"},          // the macron of x̄ -> ¯
    {"\xC8\xB3", "y\xC2\xAF"},         // ȳ -> y¯
    {"\xCC\x82", "^"},                 // the hat of p̂
    {"\xC2\xA8", ".."},                // ¨
    {"\xE2\x8C\xB8", "="},             // ⌸
    {"\xE2\x81\x84", "/"},             // ⁄ of n⁄d
    {"\xE2\xAC\x9A", "\xE2\x97\xBE"},  // ⬚ -> ◾
    {"\xF3\xB8\x8F\xB5", "/"},         // the mark of Un⁄d
};

// Replaces every `from` of the marks in `text`; true when one was there.
template <std::size_t N>
bool replaceAll(std::string& text, const Mark (&marks)[N]) {
  bool replaced = false;
  for (const Mark& m : marks) {
    for (std::size_t at = text.find(m.from); at != std::string::npos;
         at = text.find(m.from, at + m.to.size())) {
      text.replace(at, m.from.size(), m.to);
      replaced = true;
    }
  }
  return replaced;
}

NodeId rewrite(Context& c, NodeId id) {
  Node& n = c.e[id];
  switch (n.kind) {
    case NodeKind::kNumber:
      if (n.text.find("\xE1\xB4\x87") != std::string::npos ||
          n.text.find("|E") != std::string::npos) {
        c.note(RuleId::kCharacters);
      }
      break;
    case NodeKind::kName:
      if (n.code == code::kImaginary) c.note(RuleId::kCharacters);
      break;
    case NodeKind::kPostfix:
      if (n.code == code::kDms || n.code == code::kFrac || n.code == code::kDec ||
          n.code == code::kInverse) {
        c.note(RuleId::kCharacters);
      }
      if (n.code == code::kDms)
        n.text =
            "\xE2\x96\xB8"
            "DMS";  // ▸DMS
      if (n.code == code::kFrac || n.code == code::kDec) {
        // X►Frac is exact(x), X►Dec approx(x).
        const Type type = n.type;
        return c.call(n.code == code::kFrac ? "exact" : "approx", {c.e.child(id, 0)}, type);
      }
      break;
    case NodeKind::kBinary:
      if (n.op == Op::kXRoot) c.note(RuleId::kCharacters);
      break;
    case NodeKind::kCall:
      if (n.code == code::kTenPower && n.text.empty()) c.note(RuleId::kCharacters);
      break;
    case NodeKind::kRaw:
      // Kept as written, with a warning of its own: in the TI-89's characters, so that the
      // program still reaches the calculator.
      ti89Characters(n.text);
      break;
    case NodeKind::kString: {
      if (replaceAll(n.text, kMarks)) c.note(RuleId::kCharacters);
      if (stringCharacters(c.state, n.text, c.line)) c.note(RuleId::kCharacters);
      break;
    }
    default:
      break;
  }
  return id;
}

// ᴇ, 𝑖 and ►DMS have TI-89 bytes of their own: the exact conversion's program file takes them as
// they are, unless the statement holds another character of the rule.
bool exactAlreadyRight(std::string_view s, bool) {
  constexpr std::string_view kOwnBytes[] = {"\xE1\xB4\x87", "\xF0\x9D\x91\x96",
                                            "\xE2\x96\xBA"
                                            "DMS"};
  constexpr std::string_view kOthers[] = {"|E",
                                          "[i]",
                                          ">DMS",
                                          "\xE2\x81\xBB\xC2\xB9",
                                          "\xE2\x96\xBA"
                                          "Frac",
                                          "\xE2\x96\xBA"
                                          "Dec",
                                          "\xCB\xA3\xE2\x88\x9A",
                                          "\xE2\x82\x81\xE2\x82\x80",
                                          "\xE2\x96\xA1",
                                          "\xEF\xB9\xA2",
                                          ">Frac",
                                          ">Dec",
                                          "xroot",
                                          "10^^(",
                                          "^^-1"};
  auto holdsPart = [s](std::string_view part) { return s.find(part) != std::string_view::npos; };
  auto holdsNearest = [&](const Mark& m) { return holdsPart(m.from); };
  return std::any_of(std::begin(kOwnBytes), std::end(kOwnBytes), holdsPart) &&
         std::none_of(std::begin(kOthers), std::end(kOthers), holdsPart) &&
         std::none_of(std::begin(kNearestSpellings), std::end(kNearestSpellings), holdsNearest);
}

constexpr RuleExample kExamples[] = {
    {"Rˣ√X", "x^(1/r)\n"},
    {"Disp X►DMS,X►Frac,X►Dec", "Disp x▸DMS,exact(x),approx(x)\n"},
    {"2ᴇ3→A", "2𝖤3→a\n"},
    {"Disp \"□﹢·\"", "Disp \"     ◾+·\"\n"},
    // Tokens and characters as pictures in a string.
    {"Disp \"𝑒 IS 2.718\"", "Disp \"     ℯ IS 2.718\"\n"},
    {"Disp \"₁₀^(3) AND Y₁\"",
     "Disp \"     10^(3) AND Y1\"\n",
     {},
     "1: \"₁₀^(3) AND Y₁\" holds characters the TI-89 has not: written \"10^(3) AND Y1\" "
     "[characters]\n"},
    {"\"ˣ√X, x̄, ʟAB→Str1",
     "\"x√X, x¯, LAB\"→str1\n",
     {},
     "1: \"ˣ√X, x̄, ʟAB\" holds characters the TI-89 has not: written \"x√X, x¯, LAB\" "
     "[characters]\n"},
};

// The tokens of the table's "rule" kind that it writes.
constexpr TokenCode kTokens[] = {code::kDms, code::kDec, code::kFrac, code::kXRoot};

}  // namespace

}  // namespace unit

bool ti89Characters(std::string& text) {
  if (std::all_of(text.begin(), text.end(), [](char ch) { return (ch & 0x80) == 0; })) {
    return false;
  }
  unit::replaceAll(text, unit::kSameCharacters);
  return unit::replaceAll(text, unit::kNearestSpellings);
}

bool stringCharacters(Translation::State& s, std::string& text, long line) {
  const std::string before = text;
  unit::replaceAll(text, unit::kWriterCharacters);
  const bool nearest = ti89Characters(text);
  if (nearest) {
    s.warnings.push_back(
        Message{line, RuleId::kCharacters, MessageKind::kWarning,
                "\"" + before + "\" holds characters the TI-89 has not: written \"" + text + "\""});
  }
  return text != before;
}

void menuCharacters(Translation::State& s, std::string& line, long number) {
  for (std::size_t open = line.find('"'); open != std::string::npos;) {
    const std::size_t close = line.find('"', open + 1);
    if (close == std::string::npos) return;
    std::string text = line.substr(open + 1, close - open - 1);
    stringCharacters(s, text, number);
    line.replace(open + 1, close - open - 1, text);
    open = line.find('"', open + text.size() + 2);
  }
}

namespace unit {

extern const Rule characters{
    .name = "characters",
    .does =
        "`ᴇ`, `𝑖`, `►DMS`, `►Frac` → `exact(`, `►Dec` → `approx(`, `ˣ√`, `₁₀^(`, `⁻¹`; in "
        "strings plot marks, and tokens and characters that the TI-89 writes otherwise (`𝑒`) "
        "or has not (`₁₀^(` → `10^(`, `Y₁` → `Y1`, with a warning)",
    .why = "the TI-89 has other characters or functions for these",
    .writes = "characters the TI-89 writes otherwise",
    .examples = kExamples,
    .tokens = kTokens,
    .rewrite = rewrite,
    .exactAlreadyRight = exactAlreadyRight,
};

}  // namespace unit

}  // namespace quorlen::port
