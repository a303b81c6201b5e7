// Characters the TI-89 writes otherwise.
#include <algorithm>
#include <iterator>

#include "port/rules/rule_parts.h"

namespace quorlen::port::unit {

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
    case NodeKind::kString:
      for (const Mark& m : kMarks) {
        for (std::size_t at = n.text.find(m.from); at != std::string::npos;
             at = n.text.find(m.from, at + m.to.size())) {
          n.text.replace(at, m.from.size(), m.to);
          c.note(RuleId::kCharacters);
        }
      }
      break;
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
  return std::any_of(std::begin(kOwnBytes), std::end(kOwnBytes), holdsPart) &&
         std::none_of(std::begin(kOthers), std::end(kOthers), holdsPart);
}

constexpr RuleExample kExamples[] = {
    {"Rˣ√X", "x^(1/r)\n"},
    {"Disp X►DMS,X►Frac,X►Dec", "Disp x▸DMS,exact(x),approx(x)\n"},
    {"2ᴇ3→A", "2𝖤3→a\n"},
    {"Disp \"□﹢·\"", "Disp \"     ◾+·\"\n"},
};

}  // namespace

extern const Rule characters{
    .name = "characters",
    .does =
        "`ᴇ`, `𝑖`, `►DMS`, `►Frac` → `exact(`, `►Dec` → `approx(`, `ˣ√`, `₁₀^(`, `⁻¹`, plot "
        "marks in strings",
    .why = "the TI-89 has other characters or functions for these",
    .writes = "characters the TI-89 writes otherwise",
    .examples = kExamples,
    .rewrite = rewrite,
    .exactAlreadyRight = exactAlreadyRight,
};

}  // namespace quorlen::port::unit
