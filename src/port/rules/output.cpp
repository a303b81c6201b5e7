// Output( in pixels.
#include "port/rules/rule_parts.h"

namespace quorlen::port::unit {

namespace {

constexpr long kRows = 8;
constexpr long kColumns = 16;

std::size_t characters(std::string_view s) {
  std::size_t n = 0;
  for (char ch : s) n += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
  return n;
}

// The first `count` characters of UTF-8 text from character `from` on.
std::string_view characterRange(std::string_view s, std::size_t from, std::size_t count) {
  std::size_t i = 0;
  std::size_t k = 0;
  auto advance = [&] {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  };
  while (k < from && i < s.size()) {
    advance();
    ++k;
  }
  const std::size_t begin = i;
  k = 0;
  while (k < count && i < s.size()) {
    advance();
    ++k;
  }
  return s.substr(begin, i - begin);
}

// 8*(R-1) or 6*(C-1)+30 (on the TI-89), folded when the coordinate is a literal.
NodeId pixel(Context& c, NodeId cell, long size, long offset) {
  if (const std::optional<long> v = c.integer(cell)) return c.number(size * (*v - 1) + offset);
  Node group;
  group.kind = NodeKind::kGroup;
  group.type = Type::kNumber;
  const NodeId inner[] = {c.binary(Op::kMinus, cell, c.number(1))};
  const NodeId scaled = c.binary(Op::kTimes, c.number(size), c.e.add(std::move(group), inner));
  return offset == 0 ? scaled : c.binary(Op::kPlus, scaled, c.number(offset));
}

bool statement(Context& c) {
  if (c.st.command != code::kOutput) return false;
  if (c.st.args.size() != 3) {
    c.emit(c.escape(c.text));
    c.warn(RuleId::kOutput, "Output( needs a row, a column and what to show");
    return true;
  }
  c.note(RuleId::kOutput);
  // A character's cell of the I/O screen, and the TI-83 Plus's 16 columns centred on it.
  const ModelFacts& model = modelFacts(c.state.options.model);
  const long width = model.ioCharWidth;
  const long height = model.ioCharHeight;
  const long left = width * model.homePad();
  const NodeId row = c.st.args[0];
  const NodeId column = c.st.args[1];
  const NodeId what = value(c, c.st.args[2]);
  const std::optional<long> r = c.integer(row);
  const std::optional<long> col = c.integer(column);
  const Node& shown = c.e[what];
  auto line = [&](NodeId y, NodeId x, const std::string& value) {
    std::string text = "Output ";
    c.printTo(y, text);
    text += ',';
    c.printTo(x, text);
    text += ',';
    text += value;
    c.emit(std::move(text));
  };
  if (shown.kind == NodeKind::kString) {
    const std::size_t length = characters(shown.text);
    if (r && col && *col >= 1 && *col <= kColumns) {
      // The TI-83 Plus wraps a long text onto the next rows; the TI-89 does not.
      std::size_t done = 0;
      long y = *r;
      long x = *col;
      const std::string text = shown.text;
      do {
        const std::size_t room = static_cast<std::size_t>(kColumns - x + 1);
        const std::string part(characterRange(text, done, room));
        line(c.number(height * (y - 1)), c.number(width * (x - 1) + left),
             "\"" + c.escape(part) + "\"");
        done += room;
        ++y;
        x = 1;
      } while (done < length && y <= kRows);
      return true;
    }
    if (length > static_cast<std::size_t>(kColumns)) {
      c.warn(RuleId::kOutput,
             "the text is longer than a row: the TI-83 Plus wraps it onto the "
             "next rows, the TI-89 does not");
    }
  }
  line(pixel(c, row, height, 0), pixel(c, column, width, left), c.print(what));
  return true;
}

constexpr RuleExample kExamples[] = {
    {"Output(4,5,\"TRIES\")", "Output 24,54,\"TRIES\"\n"},
    {"Output(1,12,\"ABCDEFGHIJKLMNOP\"", "Output 0,96,\"ABCDE\"\nOutput 8,30,\"FGHIJKLMNOP\"\n"},
    // onto the last row, and no further
    {"Output(7,10,\"HELLO WORLD\"", "Output 48,84,\"HELLO W\"\nOutput 56,30,\"ORLD\"\n"},
    // the TI-92 Plus and Voyage 200: 40 columns, so the 16 start 72 pixels in
    {"Output(4,5,\"TRIES\")", "Output 24,96,\"TRIES\"\n", {}, {}, true, Model::kTi92Plus},
    {"Output(1,12,\"ABCDEFGHIJKLMNOP\"",
     "Output 0,138,\"ABCDE\"\nOutput 8,72,\"FGHIJKLMNOP\"\n",
     {},
     {},
     true,
     Model::kVoyage200},
    {"Output(R,C,A)", "Output 8*(r-1),6*(c-1)+72,a\n", {}, {}, true, Model::kTi92Plus},
    {"Output(1,2",
     "Output(1,2\n",
     {},
     "1: Output( needs a row, a column and what to show [output]\n",
     false},
};

// The tokens of the table's "rule" kind that it writes.
constexpr TokenCode kTokens[] = {code::kOutput};

}  // namespace

extern const Rule output{
    .name = "output",
    .does =
        "`Output(R,C,X)` in pixels, 6 × 8 a character, centred as the `Disp` pad; a long "
        "literal goes on over the next rows",
    .why = "the TI-89's Output takes pixel coordinates, and its screen is wider",
    .writes = "Output(R,C,X) became Output 8*(R-1),6*(C-1)+30,X in pixels",
    .examples = kExamples,
    .tokens = kTokens,
    .statement = statement,
};

}  // namespace quorlen::port::unit
