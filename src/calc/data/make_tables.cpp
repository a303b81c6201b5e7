// Turns the token table and the TI-89 character set (the TSV files beside this file) into C++
// tables, and the token table's names into a header of token codes. Run by the build:
//   make_tables ti83plus-tokens.tsv ti89-charset.tsv ti83_token_table.cpp ti89_charset_table.cpp
//               ti83_token_codes.h
// It checks every row and fails the build on one it cannot read, on a TI-89 spelling that holds a
// character the TI-89 does not have, or on a name that is no constant's name or is taken twice.
// Without the last file it needs no name column (the tables of its tests have none).
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A TSV file: the names of its columns (its first line that is no comment) and its data rows,
// each with as many fields as there are names.
struct Table {
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
};

Table readTable(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure(path + ": cannot open");
  Table table;
  std::string line;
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
    if (table.columns.empty()) {
      table.columns = fields;
      continue;
    }
    if (fields.size() != table.columns.size()) {
      throw Failure(path + ":" + std::to_string(number) + ": expected " +
                    std::to_string(table.columns.size()) + " columns");
    }
    table.rows.push_back(fields);
  }
  return table;
}

// The data rows of a TSV file whose columns are `names`, in that order.
std::vector<std::vector<std::string>> readRows(const std::string& path,
                                               const std::vector<std::string>& names) {
  Table table = readTable(path);
  if (table.columns != names) throw Failure(path + ": the columns are not the expected ones");
  return std::move(table.rows);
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

// Whether a name is one of a constant: k, a capital or a digit, then letters and digits. No
// keyword of C++ takes that form.
bool isConstantName(const std::string& name) {
  auto isAlnum = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  };
  return name.size() >= 2 && name[0] == 'k' &&
         ((name[1] >= 'A' && name[1] <= 'Z') || (name[1] >= '0' && name[1] <= '9')) &&
         std::all_of(name.begin(), name.end(), isAlnum);
}

struct TokenFiles {
  std::string table;  // the C++ table of the tokens
  std::string codes;  // the header of their codes by name ("" without the name column)
};

TokenFiles tokenTable(const std::string& path, const std::set<unsigned>& ti89Characters,
                      bool withCodes) {
  const std::vector<std::string> columns = {"bytes", "text", "ascii", "model", "ti89", "args"};
  Table table = readTable(path);
  const bool named = table.columns.size() == columns.size() + 1 && table.columns.back() == "name";
  if (!std::equal(columns.begin(), columns.end(), table.columns.begin(), table.columns.end()) &&
      !named) {
    throw Failure(path + ": the columns are not bytes, text, ascii, model, ti89, args (and name)");
  }
  if (withCodes && !named) throw Failure(path + ": no column of names");
  std::ostringstream out;
  out << "// Generated from ti83plus-tokens.tsv by make_tables; do not edit.\n"
         "#include \"calc/tables.h\"\n\n"
         "namespace quorlen::tables {\n\n"
         "const Ti83Token kTi83Tokens[] = {\n";
  std::ostringstream codes;
  codes << "// Generated from ti83plus-tokens.tsv by make_tables; do not edit.\n"
           "// The code of every token of the table by the name of its row: a one-byte token as\n"
           "// 00XX, a two-byte one as XXYY (its bytes). Each constant shows the token's ASCII\n"
           "// spelling.\n"
           "#pragma once\n\n"
           "#include <cstdint>\n\n"
           "namespace quorlen::tables::code {\n\n";
  std::map<std::string, std::string> names;  // name -> the bytes of the row that has it
  std::set<std::string> seen;
  std::size_t count = 0;
  long rowNumber = 0;
  for (const auto& row : table.rows) {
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
    if (named) {
      const std::string& name = row[6];
      if (!isConstantName(name)) {
        throw Failure(where + ": '" + name + "' is no constant's name (k, a capital or a digit, " +
                      "then letters and digits)");
      }
      const auto [other, added] = names.emplace(name, row[0]);
      if (!added) throw Failure(where + ": the name " + name + " is row " + other->second + "'s");
      char value[8];
      std::snprintf(value, sizeof value, "0x%04X", hexValue(row[0], where));
      // The spelling as the table writes it: no line end or backslash ends the comment's line.
      codes << "inline constexpr std::uint16_t " << name << " = " << value << ";  // \"" << row[2]
            << "\"\n";
    }
    ++count;
  }
  if (count == 0) throw Failure(path + ": no rows");
  out << "};\n\nconst std::size_t kTi83TokenCount = " << count
      << ";\n\n}  // namespace quorlen::tables\n";
  codes << "\n}  // namespace quorlen::tables::code\n";
  return {out.str(), named ? codes.str() : std::string()};
}

// The characters of the TI-89 character set (its code points), for the checks of the token table.
std::set<unsigned> ti89CharacterSet(const std::string& path) {
  std::set<unsigned> out;
  for (const auto& row : readRows(path, {"byte", "codepoint", "char"})) {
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
  for (const auto& row : readRows(path, {"byte", "codepoint", "char"})) {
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
  if (argc != 5 && argc != 6) {
    std::cerr << "usage: make_tables TOKENS.tsv CHARSET.tsv TOKENS.cpp CHARSET.cpp [CODES.h]\n";
    return 2;
  }
  try {
    const TokenFiles tokens = tokenTable(argv[1], ti89CharacterSet(argv[2]), argc == 6);
    writeFile(argv[3], tokens.table);
    writeFile(argv[4], charsetTable(argv[2]));
    if (argc == 6) writeFile(argv[5], tokens.codes);
  } catch (const Failure& failure) {
    std::cerr << "make_tables: " << failure.what() << "\n";
    return 1;
  }
  return 0;
}
