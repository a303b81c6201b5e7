// Turns the token table and the TI-89 character set (the TSV files beside this file) into C++
// tables. Run by the build:
//   make_tables ti83plus-tokens.tsv ti89-charset.tsv ti83_token_table.cpp ti89_charset_table.cpp
// It checks every row and fails the build on one it cannot read, or on a TI-89 spelling that
// holds a character the TI-89 does not have.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The data rows of a TSV file: comment lines (#) and the column names skipped.
std::vector<std::vector<std::string>> readRows(const std::string& path, std::size_t columns) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure(path + ": cannot open");
  std::vector<std::vector<std::string>> rows;
  std::string line;
  bool namesSeen = false;
  long number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
      std::size_t tab = line.find('\t', start);
      fields.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    if (fields.size() != columns) {
      throw Failure(path + ":" + std::to_string(number) + ": expected " + std::to_string(columns) +
                    " columns");
    }
    if (!namesSeen) {
      namesSeen = true;
      continue;
    }
    rows.push_back(fields);
  }
  return rows;
}

unsigned hexValue(const std::string& digits, const std::string& where) {
  if (digits.empty() || digits.size() > 6 ||
      digits.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) {
    throw Failure(where + ": bad hex number '" + digits + "'");
  }
  return static_cast<unsigned>(std::stoul(digits, nullptr, 16));
}

// "\n" is a line end and "\\" a backslash; no other escape is used.
std::string unescape(const std::string& field, const std::string& where) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      out += field[i];
      continue;
    }
    if (i + 1 < field.size() && field[i + 1] == 'n') {
      out += '\n';
    } else if (i + 1 < field.size() && field[i + 1] == '\\') {
      out += '\\';
    } else {
      throw Failure(where + ": unknown escape in '" + field + "'");
    }
    ++i;
  }
  return out;
}

std::string utf8(char32_t c) {
  std::string out;
  auto put = [&out](unsigned v) { out += static_cast<char>(v); };
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 | (c >> 6));
    put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    put(0xE0 | (c >> 12));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | (c >> 18));
    put(0x80 | ((c >> 12) & 0x3F));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  }
  return out;
}

// A C++ string_view of the bytes; octal escapes have at most three digits, so they never run
// into the byte after them.
std::string literal(const std::string& bytes) {
  std::string out = "std::string_view(\"";
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
      out += static_cast<char>(c);
    } else {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\%03o", c);
      out += buffer;
    }
  }
  return out + "\", " + std::to_string(bytes.size()) + ")";
}

// The code points of a UTF-8 text.
std::vector<unsigned> codePoints(const std::string& text, const std::string& where) {
  std::vector<unsigned> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (lead >= 0x80 && lead < 0xC0) throw Failure(where + ": no UTF-8 in '" + text + "'");
    if (i + length > text.size()) throw Failure(where + ": no UTF-8 in '" + text + "'");
    unsigned c = length == 1 ? lead : lead & (0x7FU >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) throw Failure(where + ": no UTF-8 in '" + text + "'");
      c = c << 6 | (next & 0x3FU);
    }
    out.push_back(c);
    i += length;
  }
  return out;
}

// The argument counts of a function, "1", "1-2" or "2,4", as bits (bit n: n arguments).
unsigned argumentCounts(const std::string& field, const std::string& where) {
  unsigned bits = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = field.find(',', start);
    const std::string part =
        field.substr(start, comma == std::string::npos ? comma : comma - start);
    const std::size_t dash = part.find('-');
    const std::string low = part.substr(0, dash);
    const std::string high = dash == std::string::npos ? low : part.substr(dash + 1);
    auto number = [&](const std::string& digits) {
      if (digits.empty() || digits.size() > 2 ||
          digits.find_first_not_of("0123456789") != std::string::npos || std::stoul(digits) > 15) {
        throw Failure(where + ": bad argument count '" + field + "'");
      }
      return static_cast<unsigned>(std::stoul(digits));
    };
    const unsigned from = number(low);
    const unsigned to = number(high);
    if (from > to) throw Failure(where + ": bad argument count '" + field + "'");
    for (unsigned n = from; n <= to; ++n) bits |= 1U << n;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return bits;
}

// The TI-89 form of a token and its argument counts (the columns ti89 and args), as the rest of
// its initializer.
std::string ti89Fields(const std::string& text, const std::string& form, const std::string& args,
                       const std::set<unsigned>& ti89Characters, const std::string& where) {
  const unsigned counts = args == "-" ? 0 : argumentCounts(args, where);
  std::string kind = "kSpelling";
  std::string spelling;
  if (form == "-") {
    kind = "kNotCommand";
    if (counts != 0) throw Failure(where + ": arguments of what is no function");
  } else if (form == "rule") {
    kind = "kRule";
  } else if (form == "none") {
    kind = "kNone";
  } else {
    spelling = unescape(form, where);
    for (unsigned c : codePoints(spelling, where)) {
      // The .89p writer writes the TI-83 Plus negation sign (as in sin⁻¹) as the TI-89's.
      if (c != 0x207B && ti89Characters.count(c) == 0) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", c);
        throw Failure(where + ": the TI-89 has no character " + code + " in '" + spelling + "'");
      }
    }
    if (text.ends_with(' ') != spelling.ends_with(' ')) {
      throw Failure(where + ": a command keeps the space before its arguments");
    }
    if (text.ends_with('(') != spelling.ends_with('(') && counts != 0) {
      throw Failure(where + ": a function keeps its parenthesis in its TI-89 spelling");
    }
  }
  if (counts != 0 && !text.ends_with('(')) throw Failure(where + ": a function ends in '('");
  char bits[16];
  std::snprintf(bits, sizeof bits, "0x%04X", counts);
  return "Ti89Form::" + kind + ", " + literal(spelling) + ", " + bits;
}

bool isPrefix(unsigned b) {
  static const std::set<unsigned> prefixes = {0x5C, 0x5D, 0x5E, 0x60, 0x61, 0x62,
                                              0x63, 0x7E, 0xAA, 0xBB, 0xEF};
  return prefixes.count(b) != 0;
}

void writeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out.flush()) throw Failure(path + ": cannot write");
}

std::string tokenTable(const std::string& path, const std::set<unsigned>& ti89Characters) {
  std::ostringstream out;
  out << "// Generated from ti83plus-tokens.tsv by make_tables; do not edit.\n"
         "#include \"calc/tables.h\"\n\n"
         "namespace quorlen::tables {\n\n"
         "const Ti83Token kTi83Tokens[] = {\n";
  std::set<std::string> seen;
  std::size_t count = 0;
  long rowNumber = 0;
  for (const auto& row : readRows(path, 6)) {
    std::string where = path + ": row " + std::to_string(++rowNumber) + " (" + row[0] + ")";
    if (row[0].size() != 2 && row[0].size() != 4) throw Failure(where + ": one or two bytes");
    std::string bytes;
    for (std::size_t i = 0; i < row[0].size(); i += 2) {
      bytes += static_cast<char>(hexValue(row[0].substr(i, 2), where));
    }
    bool prefixed = isPrefix(static_cast<unsigned char>(bytes[0]));
    if (prefixed != (bytes.size() == 2)) {
      throw Failure(where + ": two-byte tokens, and only they, begin with a prefix byte");
    }
    if (!seen.insert(bytes).second) throw Failure(where + ": bytes listed twice");
    std::string text = unescape(row[1], where);
    std::string ascii = unescape(row[2], where);
    if (text.empty() || ascii.empty() || row[3].empty()) throw Failure(where + ": empty field");
    out << "    {" << literal(bytes) << ", " << literal(text) << ", " << literal(ascii) << ", "
        << literal(row[3]) << ", " << ti89Fields(text, row[4], row[5], ti89Characters, where)
        << "},\n";
    ++count;
  }
  if (count == 0) throw Failure(path + ": no rows");
  out << "};\n\nconst std::size_t kTi83TokenCount = " << count
      << ";\n\n}  // namespace quorlen::tables\n";
  return out.str();
}

// The characters of the TI-89 character set (its code points), for the checks of the token table.
std::set<unsigned> ti89CharacterSet(const std::string& path) {
  std::set<unsigned> out;
  for (const auto& row : readRows(path, 3)) {
    if (row[1].size() > 2) out.insert(hexValue(row[1].substr(2), path + ": byte " + row[0]));
  }
  return out;
}

std::string charsetTable(const std::string& path) {
  struct Row {
    unsigned codePoint;
    unsigned byte;
  };
  std::vector<Row> rows;
  std::set<unsigned> bytes;
  std::set<unsigned> codePoints;
  for (const auto& row : readRows(path, 3)) {
    std::string where = path + ": byte " + row[0];
    unsigned byte = hexValue(row[0], where);
    if (row[0].size() != 2) throw Failure(where + ": one byte");
    if (row[1].size() < 3 || row[1].compare(0, 2, "U+") != 0) throw Failure(where + ": U+ code");
    unsigned codePoint = hexValue(row[1].substr(2), where);
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint < 0xE000)) {
      throw Failure(where + ": no Unicode character");
    }
    if (row[2] != utf8(codePoint)) throw Failure(where + ": character and code point differ");
    if (!bytes.insert(byte).second) throw Failure(where + ": byte listed twice");
    if (!codePoints.insert(codePoint).second) throw Failure(where + ": character listed twice");
    rows.push_back({codePoint, byte});
  }
  if (rows.empty()) throw Failure(path + ": no rows");
  std::sort(rows.begin(), rows.end(),
            [](const Row& a, const Row& b) { return a.codePoint < b.codePoint; });
  std::ostringstream out;
  out << "// Generated from ti89-charset.tsv by make_tables; do not edit.\n"
         "#include \"calc/tables.h\"\n\n"
         "namespace quorlen::tables {\n\n"
         "const Ti89Char kTi89Chars[] = {\n";
  for (const Row& row : rows) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "    {0x%04X, 0x%02X},\n", row.codePoint, row.byte);
    out << buffer;
  }
  out << "};\n\nconst std::size_t kTi89CharCount = " << rows.size()
      << ";\n\n}  // namespace quorlen::tables\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: make_tables TOKENS.tsv CHARSET.tsv TOKENS.cpp CHARSET.cpp\n";
    return 2;
  }
  try {
    writeFile(argv[3], tokenTable(argv[1], ti89CharacterSet(argv[2])));
    writeFile(argv[4], charsetTable(argv[2]));
  } catch (const Failure& failure) {
    std::cerr << "make_tables: " << failure.what() << "\n";
    return 1;
  }
  return 0;
}
