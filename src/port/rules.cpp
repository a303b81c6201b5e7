#include "port/rules.h"

#include <string>

#include "port/translation_context.h"

namespace quorlen::port {

namespace {

bool isKind(const Context& c, NodeId id, NodeKind k) {
  return c.e[id].kind == k;
}
bool isCode(const Context& c, NodeId id, TokenCode code) {
  const Node& n = c.e[id];
  return (n.kind == NodeKind::kName || n.kind == NodeKind::kCall) && n.code == code;
}
bool isLogic(Op op) {
  return op == Op::kAnd || op == Op::kOr || op == Op::kXor;
}

NodeId unwrapped(const Context& c, NodeId id) {
  while (isKind(c, id, NodeKind::kGroup)) id = c.e.child(id, 0);
  return id;
}

// Whether the expression holds a node for which `test` is true.
template <typename Test>
bool holds(const Context& c, NodeId id, Test test) {
  if (test(id)) return true;
  for (std::size_t k = 0; k < c.e[id].count; ++k) {
    if (holds(c, c.e.child(id, k), test)) return true;
  }
  return false;
}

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

std::string join(Context& c, std::size_t from) {
  std::string out;
  for (std::size_t k = from; k < c.st.args.size(); ++k) {
    if (k > from) out += ',';
    c.printTo(rulework::value(c, c.st.args[k]), out);
  }
  return out;
}

// ---- 1 brackets ----

NodeId bracketsRewrite(Context& c, NodeId id) {
  if (!c.e[id].closed) c.note(RuleId::kBrackets);
  return id;
}

// ---- 2 output ----

constexpr long kRows = 8;
constexpr long kColumns = 16;

// 8*(R-1) or 6*(C-1)+30, folded when the coordinate is a literal.
NodeId pixel(Context& c, NodeId cell, long size, long offset) {
  if (const std::optional<long> v = c.integer(cell)) return c.number(size * (*v - 1) + offset);
  Node group;
  group.kind = NodeKind::kGroup;
  group.type = Type::kNumber;
  const NodeId inner[] = {c.binary(Op::kMinus, cell, c.number(1))};
  const NodeId scaled = c.binary(Op::kTimes, c.number(size), c.e.add(std::move(group), inner));
  return offset == 0 ? scaled : c.binary(Op::kPlus, scaled, c.number(offset));
}

bool outputStatement(Context& c) {
  if (c.st.command != code::kOutput) return false;
  if (c.st.args.size() != 3) {
    c.emit(c.escape(c.text));
    c.warn(RuleId::kOutput, "Output( needs a row, a column and what to show");
    return true;
  }
  c.note(RuleId::kOutput);
  const NodeId row = c.st.args[0];
  const NodeId column = c.st.args[1];
  const NodeId what = rulework::value(c, c.st.args[2]);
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
        line(c.number(8 * (y - 1)), c.number(6 * (x - 1) + 30), "\"" + c.escape(part) + "\"");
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
  line(pixel(c, row, 8, 0), pixel(c, column, 6, 30), c.print(what));
  return true;
}

// ---- 3 lists ----

NodeId listsRewrite(Context& c, NodeId id) {
  const Node& n = c.e[id];
  if (n.kind == NodeKind::kIndex ||
      (n.kind == NodeKind::kName && n.code != 0 &&
       ((n.code >= code::kList1 && n.code <= code::kList6) || n.code == code::kListName ||
        (n.code >= code::kMatrixA && n.code <= code::kMatrixJ)))) {
    c.note(RuleId::kLists);
  }
  return id;
}

// ---- 4 graph ----

NodeId graphRewrite(Context& c, NodeId id) {
  if (isCode(c, id, code::kPxlTest)) c.note(RuleId::kGraph);
  return id;
}

bool graphStatement(Context& c) {
  const TokenCode k = c.st.command;
  std::string line;
  switch (k) {
    case code::kAxesOff:
      line = "setGraph(\"Axes\",\"Off\")";
      break;
    case code::kAxesOn:
      line = "setGraph(\"Axes\",\"On\")";
      break;
    case code::kGridOff:
      line = "setGraph(\"Grid\",\"Off\")";
      break;
    case code::kGridOn:
      line = "setGraph(\"Grid\",\"On\")";
      break;
    case code::kZStandard:
      line = "ZoomStd";
      break;
    case code::kDispGraph:
      line = "DispG";
      break;
    case code::kLine:
      line = "Line " + join(c, 0);
      break;
    case code::kCircle:
      line = "Circle " + join(c, 0);
      break;
    case code::kPxlOn:
      line = "PxlOn " + join(c, 0);
      break;
    case code::kPxlOff:
      line = "PxlOff " + join(c, 0);
      break;
    case code::kPxlChange:
      line = "PxlChg " + join(c, 0);
      break;
    case code::kHorizontal:
      line = "LineHorz " + join(c, 0);
      break;
    case code::kVertical:
      line = "LineVert " + join(c, 0);
      break;
    case code::kStorePic:
    case code::kRecallPic: {
      const std::optional<long> n = c.st.args.size() == 1 ? c.integer(c.st.args[0]) : std::nullopt;
      if (!n || *n < 0 || *n > 9) return false;
      line = (k == code::kStorePic ? "StoPic pic" : "RclPic pic") + std::to_string(*n);
      break;
    }
    case code::kPtOn:
    case code::kPtOff:
    case code::kPtChange: {
      if (c.st.args.size() < 2) return false;
      line = k == code::kPtOn ? "PtOn " : k == code::kPtOff ? "PtOff " : "PtChg ";
      line += c.print(rulework::value(c, c.st.args[0])) + "," +
              c.print(rulework::value(c, c.st.args[1]));
      if (c.st.args.size() >= 3 && c.integer(c.st.args[2]) != 1) {
        c.warn(RuleId::kGraph, "the TI-89 draws every point as a dot: the mark is lost");
      }
      break;
    }
    default:
      return false;
  }
  c.note(RuleId::kGraph);
  c.emit(std::move(line));
  return true;
}

// ---- 5 keys ----

// TI-83 Plus key codes and their TI-89 counterparts.
constexpr long kKeyCodes[][2] = {
    {24, 338}, {25, 337}, {26, 344}, {34, 340}, {105, 13}, {45, 263}, {23, 257}, {22, 266},
    {11, 268}, {12, 269}, {13, 270}, {14, 271}, {15, 272}, {102, 48}, {92, 49},  {93, 50},
    {94, 51},  {82, 52},  {83, 53},  {84, 54},  {72, 55},  {73, 56},  {74, 57},
};

bool isKeyOperand(const Context& c, NodeId id) {
  if (isCode(c, id, code::kGetKey)) return true;
  const Node& n = c.e[id];
  if (n.kind == NodeKind::kCall && n.text == "k83") return true;
  const int slot = c.keySlot(id);
  return slot >= 0 && c.state.keys[slot].fromGetKey && !c.state.keys[slot].otherwise;
}

// A literal key code in the TI-89's numbering (warns for a key the TI-89 has no code for).
NodeId mappedKey(Context& c, NodeId literal) {
  const std::optional<long> v = c.integer(literal);
  if (!v || *v == 0) return literal;
  if (*v == 21 || *v == 31) {
    c.warn(RuleId::kKeys, "2nd and ALPHA alone give no key code on the TI-89: key " +
                              std::to_string(*v) + " never comes");
    return literal;
  }
  if (!c.state.keyCodes) return literal;
  for (const auto& pair : kKeyCodes) {
    if (pair[0] == *v) {
      c.note(RuleId::kKeys);
      return c.number(pair[1]);
    }
  }
  c.warn(RuleId::kKeys, "key code " + std::to_string(*v) + " has no TI-89 counterpart here");
  return literal;
}

void mapKeys(Context& c, NodeId parent, std::size_t k) {
  const NodeId operand = c.e.child(parent, k);
  if (isKind(c, operand, NodeKind::kList)) {
    for (std::size_t i = 0; i < c.e[operand].count; ++i) {
      c.e.setChild(operand, i, mappedKey(c, c.e.child(operand, i)));
    }
  } else {
    c.e.setChild(parent, k, mappedKey(c, operand));
  }
}

NodeId keysRewrite(Context& c, NodeId id) {
  const Node& n = c.e[id];
  if (n.kind == NodeKind::kName && n.code == code::kGetKey) {
    c.note(RuleId::kKeys);
    if (c.state.needsK83) return c.call("k83", {id}, Type::kNumber);
    return id;
  }
  if (n.kind == NodeKind::kBinary && (n.op == Op::kEqual || n.op == Op::kNotEqual)) {
    const NodeId a = unwrapped(c, c.e.child(id, 0));
    const NodeId b = unwrapped(c, c.e.child(id, 1));
    if (isKeyOperand(c, a)) mapKeys(c, id, 1);
    if (isKeyOperand(c, b)) mapKeys(c, id, 0);
  }
  return id;
}

// 26→K where K holds key codes.
bool keysStatement(Context& c) {
  if (c.st.command == 0 && c.st.target && !c.st.args.empty() && isKeyOperand(c, *c.st.target) &&
      c.integer(c.st.args[0])) {
    c.st.args[0] = mappedKey(c, c.st.args[0]);
  }
  return false;
}

// ---- 6 conditions ----

NodeId when(Context& c, NodeId id) {
  c.note(RuleId::kConditions);
  return c.call("when", {unwrapped(c, id), c.number(1), c.number(0)}, Type::kNumber);
}

NodeId conditionsRewrite(Context& c, NodeId id) {
  Node& n = c.e[id];
  if (n.kind == NodeKind::kBinary && isLogic(n.op)) {
    for (std::size_t k = 0; k < 2; ++k) {
      c.e.setChild(id, k, rulework::condition(c, c.e.child(id, k)));
    }
    return id;
  }
  if (n.kind == NodeKind::kCall && n.code == code::kNot && n.text.empty() && n.count == 1) {
    const NodeId x = c.e.child(id, 0);
    const Type t = c.e[x].type;
    if (t == Type::kList || t == Type::kString) return id;
    if (t == Type::kBoolean) {
      Node unary;
      unary.kind = NodeKind::kUnary;
      unary.op = Op::kNot;
      unary.type = Type::kBoolean;
      const NodeId kids[] = {x};
      return c.e.add(std::move(unary), kids);
    }
    c.note(RuleId::kConditions);
    return c.binary(Op::kEqual, x, c.number(0));
  }
  // max(K={72,73}): is K one of them.
  if (n.kind == NodeKind::kCall && n.code == code::kMax && n.count == 1) {
    const NodeId test = unwrapped(c, c.e.child(id, 0));
    const Node& t = c.e[test];
    if (t.kind == NodeKind::kBinary && t.op == Op::kEqual) {
      std::size_t listSide = isKind(c, c.e.child(test, 1), NodeKind::kList) ? 1 : 0;
      const NodeId list = c.e.child(test, listSide);
      const NodeId other = c.e.child(test, 1 - listSide);
      if (isKind(c, list, NodeKind::kList) && c.e[list].count > 0 &&
          c.e[other].type != Type::kList) {
        NodeId chain = c.binary(Op::kEqual, other, c.e.child(list, 0));
        for (std::size_t k = 1; k < c.e[list].count; ++k) {
          chain = c.binary(Op::kOr, chain, c.binary(Op::kEqual, other, c.e.child(list, k)));
        }
        c.note(RuleId::kConditions);
        return chain;
      }
    }
  }
  if (n.kind == NodeKind::kGroup || n.kind == NodeKind::kUnary) {
    if (n.kind == NodeKind::kUnary && n.op == Op::kNot) {
      c.e.setChild(id, 0, rulework::condition(c, c.e.child(id, 0)));
    } else if (n.kind == NodeKind::kUnary && c.e[c.e.child(id, 0)].type == Type::kBoolean) {
      c.e.setChild(id, 0, when(c, c.e.child(id, 0)));
    }
    return id;
  }
  // Anywhere else a true/false result is a number.
  for (std::size_t k = 0; k < c.e[id].count; ++k) {
    const NodeId child = c.e.child(id, k);
    if (c.e[child].type == Type::kBoolean) c.e.setChild(id, k, when(c, child));
  }
  return id;
}

// ---- 7 repeat ----

bool repeatStatement(Context& c) {
  if (c.st.command != code::kRepeat) return false;
  Block block{code::kRepeat, {}, c.line};
  if (!c.st.args.empty()) c.printTo(rulework::condition(c, c.st.args[0]), block.condition);
  // Its End writes the test: a part of it left as written is warned of there too.
  for (NodeId i = 0; i < c.e.size(); ++i)
    block.unread = block.unread || c.e[i].kind == NodeKind::kRaw;
  c.state.blocks.push_back(std::move(block));
  c.emit("Loop");
  c.note(RuleId::kRepeat);
  return true;
}

// ---- 8 labels ----

// A name of letters, digits and theta, as labels and programs have; 1 to `most` of them.
bool isPlainName(std::string_view name, std::size_t most) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < name.size(); ++count) {
    const char ch = name[i];
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) {
      ++i;
    } else if (name.compare(i, 2, "\xCE\xB8") == 0) {
      i += 2;
    } else {
      return false;
    }
  }
  return count >= 1 && count <= most;
}

bool labelsStatement(Context& c) {
  if (c.st.command != code::kLbl && c.st.command != code::kGoto) return false;
  if (!isPlainName(c.st.rest, 8)) {
    c.emit(c.escape(c.text));
    c.warn(RuleId::kLabels, "no label name of letters and digits; left as written");
    return true;
  }
  const std::string target = rulework::label(c.st.rest);
  if (!c.st.rest.empty() && c.st.rest[0] >= '0' && c.st.rest[0] <= '9') c.note(RuleId::kLabels);
  c.emit((c.st.command == code::kLbl ? "Lbl " : "Goto ") + c.escape(target));
  return true;
}

// ---- 9 text ----

bool textStatement(Context& c) {
  if (c.st.command != code::kText) return false;
  const std::vector<NodeId>& a = c.st.args;
  if (a.size() < 3 || c.integer(a[0]) == -1) {
    c.emit(c.escape(c.text));
    c.warn(RuleId::kText, a.size() < 3 ? "Text( needs a row, a column and what to draw"
                                       : "Text(-1,…) draws in the large font, which PxlText has "
                                         "not");
    return true;
  }
  std::string line = "PxlText ";
  for (std::size_t k = 2; k < a.size(); ++k) {
    if (k > 2) line += '&';
    const NodeId item = rulework::value(c, a[k]);
    if (c.e[item].type == Type::kString) {
      c.printTo(item, line);
    } else {
      line += "string(";
      c.printTo(item, line);
      line += ')';
    }
  }
  line += ',';
  c.printTo(rulework::value(c, a[0]), line);
  line += ',';
  c.printTo(rulework::value(c, a[1]), line);
  c.emit(std::move(line));
  c.note(RuleId::kText);
  return true;
}

// ---- 10 random ----

bool holdsRandom(const Context& c, NodeId id) {
  return holds(c, id, [&c](NodeId n) {
    return isCode(c, n, code::kRand) || isCode(c, n, code::kGetKey) || c.e[n].text == "k83";
  });
}

NodeId randomRewrite(Context& c, NodeId id) {
  const Node& n = c.e[id];
  if (n.kind == NodeKind::kName && n.code == code::kRand) {
    c.note(RuleId::kRandom);
    return id;
  }
  if (n.kind == NodeKind::kCall && n.code == code::kRand && n.text.empty()) {
    // rand(N): a list of N numbers.
    c.note(RuleId::kRandom);
    return c.call("seq",
                  {c.name("rand()", Type::kNumber), c.name("i", Type::kNumber), c.number(1),
                   c.e.child(id, 0)},
                  Type::kList);
  }
  if (n.kind != NodeKind::kCall || n.code != code::kRandInt || !n.text.empty()) return id;
  if (n.count != 2) {
    c.warn(RuleId::kRandom, "randInt( with a count has no TI-89 form here; write seq(rand(…),…)");
    return id;
  }
  const NodeId a = c.e.child(id, 0);
  const NodeId b = c.e.child(id, 1);
  if (holdsRandom(c, a) || holdsRandom(c, b)) {
    c.warn(RuleId::kRandom,
           "randInt( whose bounds hold rand or getKey cannot be rewritten "
           "without reading them twice");
    return id;
  }
  c.note(RuleId::kRandom);
  const std::optional<long> low = c.integer(a);
  const std::optional<long> high = c.integer(b);
  NodeId count = 0;
  if (low && high) {
    count = c.number(*high - *low + 1);
  } else if (low) {
    const long shift = *low - 1;
    count = shift == 0 ? b
                       : c.binary(shift > 0 ? Op::kMinus : Op::kPlus, b,
                                  c.number(shift > 0 ? shift : -shift));
  } else {
    count = c.binary(Op::kPlus, c.binary(Op::kMinus, b, a), c.number(1));
  }
  NodeId result = c.call("rand", {count}, Type::kNumber);
  if (low) {
    const long shift = *low - 1;
    if (shift != 0) {
      result = c.binary(shift > 0 ? Op::kPlus : Op::kMinus, result,
                        c.number(shift > 0 ? shift : -shift));
    }
  } else {
    result = c.binary(Op::kMinus, c.binary(Op::kPlus, result, a), c.number(1));
  }
  return result;
}

// ---- 11 strings ----

bool isStringVariable(const Context& c, NodeId id) {
  const Node& n = c.e[id];
  return n.kind == NodeKind::kName && n.code >= code::kStr1 && n.code <= code::kStr0;
}

NodeId stringsRewrite(Context& c, NodeId id) {
  Node& n = c.e[id];
  if (n.kind == NodeKind::kBinary && n.op == Op::kPlus && n.type == Type::kString) {
    n.op = Op::kConcat;
    c.note(RuleId::kStrings);
  } else if (n.kind == NodeKind::kCall && n.text.empty() &&
             (n.code == code::kSub || n.code == code::kLength)) {
    c.note(RuleId::kStrings);
  }
  return id;
}

bool stringsStatement(Context& c) {
  const std::vector<NodeId>& a = c.st.args;
  if (c.st.command == code::kInput && !a.empty() && isStringVariable(c, a.back())) {
    c.emit("InputStr " + join(c, 0));
    c.note(RuleId::kStrings);
    return true;
  }
  if (c.st.command != code::kPrompt) return false;
  bool any = false;
  for (NodeId x : a) any = any || isStringVariable(c, x);
  if (!any) return false;
  // Prompt A,Str1,B: the numbers as Prompt, each string as InputStr, in their order.
  std::string numbers;
  for (NodeId x : a) {
    if (isStringVariable(c, x)) {
      if (!numbers.empty()) c.emit("Prompt " + numbers);
      numbers.clear();
      c.emit("InputStr " + c.print(x));
    } else {
      if (!numbers.empty()) numbers += ',';
      c.printTo(x, numbers);
    }
  }
  if (!numbers.empty()) c.emit("Prompt " + numbers);
  c.note(RuleId::kStrings);
  return true;
}

// ---- 12 disp ----

constexpr std::string_view kPad = "     ";

bool dispStatement(Context& c) {
  if (c.st.command != code::kDisp) return false;
  std::vector<NodeId>& a = c.st.args;
  if (a.empty()) {
    c.emit("Disp");
    return true;
  }
  // The conversion pads every first item; a number there is an error on the TI-89.
  if (c.e[a[0]].type != Type::kString) c.note(RuleId::kDisp);
  // Each text stands on its own line at the left, where the pad puts column 1 of the TI-83
  // Plus; a number is left as it is.
  for (NodeId& item : a) {
    Node& node = c.e[item];
    if (node.kind == NodeKind::kString) {
      node.text.insert(0, kPad);
    } else if (node.type == Type::kString) {
      Node pad;
      pad.kind = NodeKind::kString;
      pad.type = Type::kString;
      pad.text = std::string(kPad);
      item = c.binary(Op::kConcat, c.e.add(std::move(pad)), item);
    }
  }
  c.emit("Disp " + join(c, 0));
  return true;
}

// ---- 13 matrices and list commands ----

bool isListName(const Context& c, NodeId id) {
  const Node& n = c.e[id];
  return n.kind == NodeKind::kName && n.type == Type::kList;
}

// dim(L)+k: the count added to the list's own length, or nothing.
std::optional<NodeId> growth(const Context& c, NodeId source, NodeId list) {
  const Node& s = c.e[source];
  if (s.kind != NodeKind::kBinary || s.op != Op::kPlus) return std::nullopt;
  const NodeId d = c.e.child(source, 0);
  if (!isCode(c, d, code::kDim) || c.e[d].count != 1) return std::nullopt;
  if (c.e[c.e.child(d, 0)].text != c.e[list].text) return std::nullopt;
  return c.e.child(source, 1);
}

bool matricesStatement(Context& c) {
  Statement& st = c.st;
  const TokenCode k = st.command;
  if (k == code::kFill || k == code::kSortA || k == code::kSortD) {
    c.note(RuleId::kMatrices);
    return false;
  }
  if (k == code::kSetUpEditor) {
    // The names stand without their small L; the TI-89 has no list editor to set up, but the
    // lists it would have made must exist.
    std::string_view rest = c.text.substr(c.text.find("SetUpEditor") + 11);
    while (!rest.empty()) {
      const std::size_t comma = rest.find(',');
      std::string_view item = rest.substr(0, comma);
      while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
      while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
      if (item.starts_with("\xCA\x9F") || item.starts_with("|L")) item.remove_prefix(2);
      if (!item.empty()) {
        std::string list = "l";
        if (item.size() >= 2 && item[0] == 'L' && isVariableName(item)) {
          list += item.back() >= '1' && item.back() <= '6'
                      ? item.back()
                      : static_cast<char>(item.back() - '\x80' + '0');
        } else {
          for (char ch : item)
            list += ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
        }
        c.emit("If getType(" + c.escape(list) + ")=\"NONE\"");
        c.emit("{}" + std::string(c.arrow()) + c.escape(list));
      }
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
    c.note(RuleId::kMatrices);
    return true;
  }
  if (k != 0 || !st.target || st.args.empty() || !isCode(c, *st.target, code::kDim) ||
      c.e[*st.target].count != 1) {
    return false;
  }
  const NodeId of = c.e.child(*st.target, 0);
  const NodeId source = st.args[0];
  const std::string name = c.print(of);
  const std::string arrow(c.arrow());
  if (c.e[of].type == Type::kMatrix && isKind(c, source, NodeKind::kList) &&
      c.e[source].count == 2) {
    c.emit("newMat(" + c.print(c.e.child(source, 0)) + "," + c.print(c.e.child(source, 1)) + ")" +
           arrow + name);
    c.note(RuleId::kMatrices);
    return true;
  }
  if (!isListName(c, of)) return false;
  if (const std::optional<NodeId> more = growth(c, source, of)) {
    c.emit("augment(" + name + ",newList(" + c.print(*more) + "))" + arrow + name);
  } else {
    c.emit("If getType(" + name + ")=\"NONE\"");
    c.emit("{}" + arrow + name);
    c.emit("rsz83(" + name + "," + c.print(rulework::value(c, source)) + ")" + arrow + name);
  }
  c.note(RuleId::kMatrices);
  return true;
}

// ---- 14 small ----

NodeId smallRewrite(Context& c, NodeId id) {
  Node& n = c.e[id];
  if (n.kind == NodeKind::kBinary && n.op == Op::kImplied) {
    // 2X reads the same on the TI-89; AB, A(B) and 4AC do not.
    if (c.e[c.e.child(id, 0)].kind != NodeKind::kNumber) c.note(RuleId::kSmall);
  } else if (n.kind == NodeKind::kName && n.code == code::kAns) {
    n.text = "ans83";
    c.note(RuleId::kSmall);
  }
  return id;
}

bool smallStatement(Context& c) {
  Statement& st = c.st;
  const std::string arrow(c.arrow());
  switch (st.command) {
    case code::kIsGreater:
    case code::kDsLess: {
      // The test goes before the next statement, so it must read as a whole.
      bool unread = false;
      for (NodeId i = 0; i < c.e.size(); ++i) unread = unread || c.e[i].kind == NodeKind::kRaw;
      if (st.args.size() != 2 || unread) {
        c.emit(c.escape(c.text));
        c.warn(RuleId::kSmall, "IS>( and DS<( need a variable and a value; left as written");
        return true;
      }
      const bool up = st.command == code::kIsGreater;
      const std::string v = c.print(st.args[0]);
      c.emit(v + (up ? "+1" : "-1") + arrow + v);
      c.state.pendingSkip = "If " + v + (up ? "\xE2\x89\xA4" : "\xE2\x89\xA5") +
                            c.print(rulework::value(c, st.args[1]));
      c.state.pendingSkipLine = c.line;
      c.note(RuleId::kSmall);
      return true;
    }
    case code::kProgram: {
      if (!isPlainName(st.rest, 8)) {
        c.emit(c.escape(c.text));
        c.warn(RuleId::kSmall, "no program name of letters and digits; left as written");
        return true;
      }
      std::string name = rulework::label(st.rest);
      c.emit(c.escape(name) + "()");
      c.note(RuleId::kSmall);
      return true;
    }
    case code::kDelVar: {
      for (NodeId x : st.args) {
        if (c.keySlot(x) >= 0) {
          c.emit("0" + arrow + c.print(x));  // a deleted real reads as 0 on the TI-83 Plus
        } else {
          c.emit("DelVar " + c.print(x));
        }
      }
      c.note(RuleId::kSmall);
      return true;
    }
    case 0: {
      if (!c.state.readsAns || st.args.empty()) return false;
      // Ans: every result is kept where a later statement can read it.
      const std::string result = c.print(rulework::value(c, st.args[0]));
      if (st.target) {
        const std::string target = c.print(*st.target);
        c.emit(result + arrow + target);
        if (c.e[*st.target].kind == NodeKind::kName) c.emit(target + arrow + "ans83");
      } else {
        c.emit(result + arrow + "ans83");
      }
      c.note(RuleId::kSmall);
      return true;
    }
    default:
      return false;
  }
}

// ---- 15 characters ----

struct Mark {
  std::string_view from;
  std::string_view to;
};
// The plot marks and the nearest TI-89 characters.
constexpr Mark kMarks[] = {
    {"\xE2\x96\xA1", "\xE2\x97\xBE"},  // □ -> ◾
    {"\xEF\xB9\xA2", "+"},             // ﹢ -> +
};

NodeId charactersRewrite(Context& c, NodeId id) {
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

// ---- the table ----

const std::array<Rule, kRuleCount> kRules = {{
    {RuleId::kReading, "reading", "a statement or expression that does not read as tokens",
     "kept as written", "", "", nullptr, nullptr},
    {RuleId::kBrackets, "brackets", "a ( { [ or quote left open before → or the end",
     "closed every bracket left open, innermost first", "inside strings", "{0→ʟHIST  ->  {0}→lhist",
     bracketsRewrite, nullptr},
    {RuleId::kOutput, "output", "Output(R,C,X)",
     "Output(R,C,X) became Output 8*(R-1),6*(C-1)+30,X in pixels",
     "Output( without its three arguments", "Output(4,5,\"TRIES\")  ->  Output 24,54,\"TRIES\"",
     nullptr, outputStatement},
    {RuleId::kLists, "lists", "L₁-L₆, ʟNAME, L₁(I), [A](R,C)",
     "lists and matrices by their TI-89 names, elements in brackets", "inside strings",
     "L₁(I)  ->  l1[i]", listsRewrite, nullptr},
    {RuleId::kGraph, "graph",
     "AxesOff, GridOn, ZStandard, DispGraph, Line(, Circle(, Pxl-, Pt-, "
     "Horizontal, Vertical, StorePic, RecallPic",
     "graph commands in their TI-89 form", "a picture number that is not 0-9",
     "Pxl-On(5,10)  ->  PxlOn 5,10", graphRewrite, graphStatement},
    {RuleId::kKeys, "keys", "getKey and the key codes it is compared with",
     "getKey became getKey() and its key codes the TI-89's",
     "a variable stored from or used as something other than a key code: then k83(getKey())",
     "If K=105  ->  If k=13", keysRewrite, keysStatement},
    {RuleId::kConditions, "conditions",
     "a number used as a condition, a comparison used as a number",
     "numbers as conditions compared with 0, comparisons as numbers through when(",
     "comparisons and and/or of comparisons", "If K  ->  If k≠0", conditionsRewrite, nullptr},
    {RuleId::kRepeat, "repeat", "Repeat C … End", "Repeat became Loop … If C / Exit / EndLoop", "",
     "Repeat K … End  ->  Loop … If k≠0 / Exit / EndLoop", nullptr, repeatStatement},
    {RuleId::kLabels, "labels", "Lbl, Goto and menu targets that begin with a digit",
     "labels that begin with a digit got lbl in front", "", "Goto 1  ->  Goto lbl1", nullptr,
     labelsStatement},
    {RuleId::kText, "text", "Text(R,C,…)", "Text( became PxlText with its items joined by &",
     "Text(-1,…) (the large font)", "Text(1,1,\"S=\",S)  ->  PxlText \"S=\"&string(s),1,1", nullptr,
     textStatement},
    {RuleId::kRandom, "random", "randInt(A,B), rand, rand(N)",
     "randInt(A,B) became rand(B-A+1)+A-1, rand became rand()",
     "randInt( with a count, bounds that hold rand or getKey", "randInt(1,6)  ->  rand(6)",
     randomRewrite, nullptr},
    {RuleId::kStrings, "strings", "sub(, length(, + of strings, Input and Prompt of StrN",
     "string functions and reading strings in their TI-89 form", "", "Str1+\"!\"  ->  str1&\"!\"",
     stringsRewrite, stringsStatement},
    {RuleId::kDisp, "disp", "Disp", "Disp with the pad before each item that is a string", "",
     "Disp \"X=\",X  ->  Disp \"     X=\",x", nullptr, dispStatement},
    {RuleId::kMatrices, "matrices", "{R,C}→dim([A]), Fill(, SortA(, SortD(, SetUpEditor, →dim(L)",
     "matrix and list commands in their TI-89 form", "", "{3,3}→dim([A])  ->  newMat(3,3)→mata",
     nullptr, matricesStatement},
    {RuleId::kSmall, "small", "IS>(, DS<(, prgm, DelVar, implied products, Ans",
     "small commands and implied products in their TI-89 form",
     "IS>( and DS<( before a statement that opens or closes a block", "4AC  ->  4*a*c",
     smallRewrite, smallStatement},
    {RuleId::kCharacters, "characters",
     "ᴇ, 𝑖, ►DMS, ►Frac, ►Dec, ˣ√, ₁₀^(, ⁻¹, plot marks in strings",
     "characters the TI-89 writes otherwise", "", "Rˣ√X  ->  x^(1/r)", charactersRewrite, nullptr},
}};

}  // namespace

const std::array<Rule, kRuleCount>& rules() {
  return kRules;
}

const Rule& rule(RuleId id) {
  return kRules[static_cast<std::size_t>(id)];
}

namespace rulework {

NodeId condition(Context& c, NodeId id) {
  const Node& n = c.e[id];
  if (n.type == Type::kBoolean || n.type == Type::kList || n.type == Type::kString) return id;
  if (const std::optional<long> v = c.integer(id)) {
    c.note(RuleId::kConditions);
    return c.truth(*v != 0);
  }
  c.note(RuleId::kConditions);
  return c.binary(Op::kNotEqual, id, c.number(0));
}

NodeId value(Context& c, NodeId id) {
  return c.e[id].type == Type::kBoolean ? when(c, id) : id;
}

std::string label(std::string_view ti83) {
  std::string out;
  if (!ti83.empty() && ti83[0] >= '0' && ti83[0] <= '9') out = "lbl";
  for (char ch : ti83) {
    out += ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
  }
  return out;
}

namespace {

bool isLogicLexeme(const Lexeme& x) {
  return x.kind == LexKind::kBinary && isLogic(x.op);
}
bool isCompareLexeme(const Lexeme& x) {
  return x.kind == LexKind::kBinary && (x.op == Op::kEqual || x.op == Op::kNotEqual);
}
bool isConditionCommand(const Lexeme& x) {
  return x.kind == LexKind::kOther &&
         (x.code == code::kIf || x.code == code::kWhile || x.code == code::kRepeat);
}
bool isListLexeme(const Lexeme& x) {
  return x.kind == LexKind::kName &&
         ((x.code >= code::kList1 && x.code <= code::kList6) || x.code == code::kListName);
}

}  // namespace

// Looks at the lexemes alone, which is cheap and errs one way only: a variable or getKey seen
// anywhere but in the plain patterns (K=26, 26=K, K={24,26}, a bare condition, getKey→K, 0→K)
// counts as used otherwise, and then k83 translates the codes at run time.
void survey(Translation::State& s, std::span<const Lexeme> x) {
  const std::size_t n = x.size();
  auto leftBound = [&](std::size_t i) {
    if (i == 0) return true;
    const Lexeme& p = x[i - 1];
    return p.kind == LexKind::kOpen || p.kind == LexKind::kCall || p.kind == LexKind::kComma ||
           p.kind == LexKind::kOpenBrace || isLogicLexeme(p) || isConditionCommand(p);
  };
  auto rightBound = [&](std::size_t i) {
    if (i >= n) return true;
    const Lexeme& p = x[i];
    return p.kind == LexKind::kClose || p.kind == LexKind::kComma ||
           p.kind == LexKind::kCloseBrace || p.kind == LexKind::kStore || isLogicLexeme(p) ||
           p.is(code::kThen);
  };
  // The end of a number or a list of numbers from i, or 0.
  auto literalEnd = [&](std::size_t i) -> std::size_t {
    if (i >= n) return 0;
    if (x[i].kind == LexKind::kNumber) return i + 1;
    if (x[i].kind != LexKind::kOpenBrace) return 0;
    for (std::size_t j = i + 1; j < n; j += 2) {
      if (x[j].kind != LexKind::kNumber) return 0;
      if (j + 1 == n) return n;
      if (x[j + 1].kind == LexKind::kCloseBrace) return j + 2;
      if (x[j + 1].kind != LexKind::kComma) return 0;
    }
    return 0;
  };
  for (std::size_t i = 0; i < n; ++i) {
    const Lexeme& l = x[i];
    if (l.code == code::kAns) s.readsAns = true;
    if (l.kind == LexKind::kStore && i + 2 < n && x[i + 1].is(code::kDim) &&
        isListLexeme(x[i + 2]) && !x[0].is(code::kDim)) {
      s.resizes = true;
    }
    if (l.kind != LexKind::kName) continue;
    int slot = -1;
    if (l.code >= code::kLetterA && l.code <= code::kLetterZ) slot = l.code - code::kLetterA;
    if (l.code == code::kTheta) slot = 26;
    if (slot < 0 && l.code != code::kGetKey) continue;
    bool clean = false;
    if (slot >= 0 && n == 3 && i == 2 && x[1].kind == LexKind::kStore) {
      // A whole statement storing into the variable.
      if (x[0].is(code::kGetKey) && x[0].kind == LexKind::kName) {
        s.keys[slot].fromGetKey = true;
        continue;
      }
      clean = x[0].kind == LexKind::kNumber;
    } else if (slot < 0 && n == 3 && i == 0 && x[1].kind == LexKind::kStore &&
               x[2].kind == LexKind::kName) {
      clean = true;  // getKey→K
    } else if (leftBound(i) && i + 1 < n && isCompareLexeme(x[i + 1])) {
      const std::size_t end = literalEnd(i + 2);
      clean = end != 0 && rightBound(end);
    } else if (rightBound(i + 1) && i >= 2 && isCompareLexeme(x[i - 1]) &&
               x[i - 2].kind == LexKind::kNumber && leftBound(i - 2)) {
      clean = true;
    } else {
      const bool afterNot = i >= 1 && x[i - 1].is(code::kNot);
      const bool left =
          (i == 1 && isConditionCommand(x[0])) || (i >= 1 && isLogicLexeme(x[i - 1])) || afterNot;
      const bool right = i + 1 >= n || x[i + 1].is(code::kThen) || isLogicLexeme(x[i + 1]) ||
                         (afterNot && x[i + 1].kind == LexKind::kClose);
      clean = left && right;
    }
    if (clean) continue;
    if (slot >= 0) {
      s.keys[slot].otherwise = true;
    } else {
      s.getKeyOtherwise = true;
    }
  }
}

}  // namespace rulework

}  // namespace quorlen::port
