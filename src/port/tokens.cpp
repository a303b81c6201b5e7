#include "port/tokens.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>

#include "calc/tables.h"
#include "calc/text_symbols.h"

namespace quorlen::port {

namespace {

constexpr std::int32_t kNone = -1;

TokenCode codeOf(std::string_view bytes) {
  const auto b0 = static_cast<unsigned char>(bytes[0]);
  if (bytes.size() == 1) return b0;
  return static_cast<TokenCode>(b0 << 8 | static_cast<unsigned char>(bytes[1]));
}

// All spellings of the token table in one trie. Each node knows the token its path spells in a
// program file's text and in typed text; the first byte is looked up directly.
class Trie {
 public:
  struct Match {
    std::int32_t code = kNone;
    std::size_t size = 0;
  };

  Trie() {
    std::vector<BuildNode> build(1);
    auto insert = [&build](std::string_view spelling, TokenCode code, bool programToo,
                           bool override, bool textToo = true) {
      std::size_t node = 0;
      for (char c : spelling) {
        const auto b = static_cast<unsigned char>(c);
        auto found = build[node].children.find(b);
        if (found == build[node].children.end()) {
          build.emplace_back();
          found = build[node].children.emplace(b, build.size() - 1).first;
        }
        node = found->second;
      }
      BuildNode& end = build[node];
      if (programToo && end.program == kNone) end.program = code;
      if (textToo && (override || end.text == kNone)) end.text = code;
    };
    // Rows that share a text: the plain character (the row whose ASCII form is the text) wins,
    // else the first row; a program file's text reads the same way as the test encoder writes.
    std::map<std::string_view, std::size_t> chosen;
    for (std::size_t i = 0; i < tables::kTi83TokenCount; ++i) {
      const Ti83Token& row = tables::kTi83Tokens[i];
      if (row.text.empty() || row.text.find('\n') != std::string_view::npos) continue;
      auto [at, added] = chosen.emplace(row.text, i);
      if (!added && row.ascii == row.text) at->second = i;
    }
    // In typed text, a token of a later model spelled only in capitals and digits (BLUE, RED)
    // is the variables it spells, as the TI-83 Plus reads what its user typed.
    auto capitalsOnly = [](std::string_view text) {
      for (char c : text) {
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ')) return false;
      }
      return true;
    };
    for (const auto& [text, i] : chosen) {
      const Ti83Token& row = tables::kTi83Tokens[i];
      insert(text, codeOf(row.bytes), true, false,
             row.model == "TI-83+" || !capitalsOnly(row.text));
    }
    // Typed text also reads the ASCII spellings of the TI-83 Plus's own tokens; they win over a
    // character of the same spelling (so "~" is the negation sign there).
    for (std::size_t i = 0; i < tables::kTi83TokenCount; ++i) {
      const Ti83Token& row = tables::kTi83Tokens[i];
      if (row.ascii.empty() || row.ascii == row.text || row.model != "TI-83+" ||
          row.ascii.find('\n') != std::string_view::npos) {
        continue;
      }
      insert(row.ascii, codeOf(row.bytes), false, true);
    }
    // Flatten: the edges of each node stand together, sorted by byte.
    nodes_.resize(build.size());
    root_.fill(0);
    for (std::size_t n = 0; n < build.size(); ++n) {
      nodes_[n].program = build[n].program;
      nodes_[n].text = build[n].text;
      nodes_[n].firstEdge = static_cast<std::uint32_t>(edgeBytes_.size());
      nodes_[n].edges = static_cast<std::uint16_t>(build[n].children.size());
      for (const auto& [byte, child] : build[n].children) {
        nodes_[n].lowest = std::min(nodes_[n].lowest, byte);
        nodes_[n].highest = std::max(nodes_[n].highest, byte);
        edgeBytes_.push_back(byte);
        edgeNodes_.push_back(static_cast<std::uint32_t>(child));
        if (n == 0) root_[byte] = static_cast<std::uint32_t>(child);
      }
    }
  }

  // The longest token spelled from `at` on, in the given reading. At the end of the statement a
  // command whose spelling ends with a space also matches without it ("Disp", "Pause").
  Match longest(std::string_view s, std::size_t at, Reading reading) const {
    Match best;
    std::uint32_t node = root_[static_cast<unsigned char>(s[at])];
    std::size_t i = at + 1;
    while (node != 0) {
      const std::int32_t code =
          reading == Reading::kText ? nodes_[node].text : nodes_[node].program;
      if (code != kNone) best = Match{code, i - at};
      if (i == s.size()) {
        const std::uint32_t space = child(node, ' ');
        if (space != 0) {
          const Node& n = nodes_[space];
          const std::int32_t c = reading == Reading::kText ? n.text : n.program;
          if (c != kNone) best = Match{c, i - at};
        }
        break;
      }
      node = child(node, static_cast<unsigned char>(s[i]));
      ++i;
    }
    return best;
  }

 private:
  struct BuildNode {
    std::map<unsigned char, std::size_t> children;
    std::int32_t program = kNone;
    std::int32_t text = kNone;
  };
  struct Node {
    std::uint32_t firstEdge = 0;
    std::uint16_t edges = 0;
    unsigned char lowest = 255;  // the range of the edges' bytes, for a quick miss
    unsigned char highest = 0;
    std::int32_t program = kNone;
    std::int32_t text = kNone;
  };

  std::uint32_t child(std::uint32_t node, unsigned char byte) const {
    const Node& n = nodes_[node];
    if (byte < n.lowest || byte > n.highest) return 0;
    const unsigned char* bytes = edgeBytes_.data() + n.firstEdge;
    for (std::uint16_t e = 0; e < n.edges; ++e) {
      if (bytes[e] == byte) return edgeNodes_[n.firstEdge + e];
      if (bytes[e] > byte) break;
    }
    return 0;
  }

  std::array<std::uint32_t, 256> root_{};
  std::vector<Node> nodes_;
  std::vector<unsigned char> edgeBytes_;
  std::vector<std::uint32_t> edgeNodes_;
};

const Trie& trie() {
  static const Trie instance;
  return instance;
}

// Row index by code: one array for the single bytes and the two-byte codes together.
class RowIndex {
 public:
  RowIndex() {
    rows_.fill(-1);
    for (std::size_t i = 0; i < tables::kTi83TokenCount; ++i) {
      rows_[codeOf(tables::kTi83Tokens[i].bytes)] = static_cast<std::int16_t>(i);
    }
  }
  const Ti83Token* row(TokenCode code) const {
    const std::int16_t i = rows_[code];
    return i < 0 ? nullptr : &tables::kTi83Tokens[i];
  }

 private:
  std::array<std::int16_t, 65536> rows_;
};

const RowIndex& rowIndex() {
  static const RowIndex instance;
  return instance;
}

// The length of the UTF-8 character at `at`, or 0 when the bytes there are no UTF-8.
std::size_t utf8Length(std::string_view s, std::size_t at) {
  const auto b = static_cast<unsigned char>(s[at]);
  std::size_t n = 0;
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF)
    n = 2;
  else if (b >= 0xE0 && b <= 0xEF)
    n = 3;
  else if (b >= 0xF0 && b <= 0xF4)
    n = 4;
  else
    return 0;
  if (at + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((static_cast<unsigned char>(s[at + k]) & 0xC0) != 0x80) return 0;
  }
  return n;
}

// The calculator's single-byte text form of the three symbols (no UTF-8 uses these bytes).
TokenCode singleByteSymbol(unsigned char b) {
  const char c = static_cast<char>(b);
  return c == kStoreArrowByte ? code::kStore
         : c == kThetaByte    ? code::kTheta
         : c == kNotEqualByte ? code::kNotEqual
                              : TokenCode{0};
}

bool isArrowAt(std::string_view s, std::size_t at) {
  // Byte by byte: this looks at every byte of a string.
  return s[at] == kStoreArrowByte ||
         (s[at] == kStoreArrowUtf8[0] && s.substr(at, kStoreArrowUtf8.size()) == kStoreArrowUtf8);
}

// In typed text, "->" at `at` inside an open string: is it the store arrow?
bool isTypedStoreAt(std::string_view s, std::size_t at) {
  if (s.compare(at, 2, "->") != 0) return false;
  std::string_view rest = s.substr(at + 2);
  if (rest.ends_with('"')) rest.remove_suffix(1);
  return isVariableName(rest);
}

bool isUpper(char c) {
  return c >= 'A' && c <= 'Z';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

bool isVariableName(std::string_view t) {
  constexpr std::string_view kThetaText = "\xCE\xB8";
  if (t.size() == 1) return isUpper(t[0]);
  if (t == kThetaText || t == "theta") return true;
  if (t.size() == 4 && t.starts_with("Str")) return isDigit(t[3]);
  if (t.size() == 2 && t[0] == 'L') return t[1] >= '1' && t[1] <= '6';
  // L and a subscript digit: U+2081..U+2086 are E2 82 81..86.
  if (t.size() == 4 && t[0] == 'L' && t.compare(1, 2, "\xE2\x82") == 0) {
    return t[3] >= '\x81' && t[3] <= '\x86';
  }
  if (t.size() == 3 && t[0] == '[' && t[2] == ']') return t[1] >= 'A' && t[1] <= 'J';
  std::string_view name;
  if (t.starts_with("\xCA\x9F")) {
    name = t.substr(2);
  } else if (t.starts_with("|L")) {
    name = t.substr(2);
  } else {
    return false;
  }
  // One to five letters, digits or theta, a letter or theta first.
  std::size_t count = 0;
  for (std::size_t i = 0; i < name.size(); ++count) {
    if (name.compare(i, 2, kThetaText) == 0) {
      i += 2;
    } else if (isUpper(name[i]) || (count > 0 && isDigit(name[i]))) {
      ++i;
    } else {
      return false;
    }
  }
  return count >= 1 && count <= 5;
}

void readTokens(std::string_view s, Reading reading, std::vector<Token>& out) {
  out.clear();
  const Trie& table = trie();
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == ':')) ++i;
  while (i < s.size()) {
    if (s[i] == '"') {
      Token string;
      string.kind = TokenKind::kString;
      string.begin = static_cast<std::uint32_t>(i + 1);
      std::size_t j = i + 1;
      for (; j < s.size(); ++j) {
        if (s[j] == '"') {
          string.closed = true;
          break;
        }
        if (isArrowAt(s, j)) break;
        if (reading == Reading::kText && s[j] == '-' && isTypedStoreAt(s, j)) {
          // The quote that ends the statement is the splitter's, not the program's.
          if (s.ends_with('"')) s.remove_suffix(1);
          break;
        }
      }
      string.size = static_cast<std::uint32_t>(j - i - 1);
      out.push_back(string);
      i = string.closed ? j + 1 : j;
      continue;
    }
    const Trie::Match match = table.longest(s, i, reading);
    if (match.code != kNone) {
      Token token;
      token.kind = TokenKind::kToken;
      token.code = static_cast<TokenCode>(match.code);
      token.begin = static_cast<std::uint32_t>(i);
      token.size = static_cast<std::uint32_t>(match.size);
      out.push_back(token);
      i += match.size;
      continue;
    }
    Token token;
    token.begin = static_cast<std::uint32_t>(i);
    if (const TokenCode symbol = singleByteSymbol(static_cast<unsigned char>(s[i]))) {
      token.kind = TokenKind::kToken;
      token.code = symbol;
      token.size = 1;
    } else {
      const std::size_t n = utf8Length(s, i);
      token.size = static_cast<std::uint32_t>(n == 0 ? 1 : n);
    }
    out.push_back(token);
    i += token.size;
  }
}

const Ti83Token* tokenRow(TokenCode code) {
  return rowIndex().row(code);
}

std::string_view tokenText(TokenCode code) {
  const Ti83Token* row = tokenRow(code);
  return row == nullptr ? std::string_view() : row->text;
}

}  // namespace quorlen::port
