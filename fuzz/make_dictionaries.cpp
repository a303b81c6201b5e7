// Writes the libFuzzer dictionaries of the text fuzz targets from the token table, at build time:
//   make_dictionaries TOKENS.dict EXPRESSIONS.dict
// TOKENS.dict holds every token's text and ASCII spelling, so that mutations insert whole
// commands and functions (setDate(, IS>(, ►Frac, ʟ) that random bytes almost never spell.
// EXPRESSIONS.dict adds runs of nesting (brackets within brackets, prefixes, long chains), so
// that the expression fuzzers reach the parser's depth limit in a few insertions.
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

#include "calc/ti83_program.h"

namespace {

// The most bytes libFuzzer takes in one dictionary entry.
constexpr std::size_t kLongestEntry = 64;

// An entry as the dictionary file writes it: in quotes, with \\, \" and \xNN for every byte that
// is not printable ASCII.
std::string quoted(std::string_view bytes) {
  std::string out = "\"";
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    }
  }
  return out + "\"";
}

// Every spelling of the table's tokens, a line end as the source files write it, and the
// characters typed text may hold for the store arrow, theta and not-equal sign.
std::set<std::string> tokenEntries() {
  std::set<std::string> entries = {"\r\n",         "\n",       "\"",           ":",
                                   "\xE2\x86\x92", "\xCE\xB8", "\xE2\x89\xA0", "->"};
  for (const quorlen::Ti83Token& t : quorlen::ti83Tokens()) {
    for (std::string_view s : {t.text, t.ascii}) {
      if (!s.empty() && s.size() <= kLongestEntry && s != "\\n") entries.emplace(s);
    }
  }
  return entries;
}

// Runs of each way of nesting, as long as one entry may be: a few insertions go past the
// parser's limit.
std::set<std::string> nestingEntries() {
  std::set<std::string> entries;
  for (std::string_view opener : {"(", "{", "sin(", "not(", "L1(", "1+", "2^", "\xE2\x81\xBB", "!",
                                  "-(", "[[", "1 and ", "Disp (", "If not("}) {
    std::string run;
    while (run.size() + opener.size() <= kLongestEntry) run += opener;
    entries.insert(run);
  }
  for (std::string_view closer : {")", "}", "]"})
    entries.insert(std::string(kLongestEntry, closer[0]));
  return entries;
}

bool write(const char* path, const std::set<std::string>& entries) {
  std::ofstream out(path, std::ios::binary);
  out << "# Made at build time from the token table; do not edit.\n";
  for (const std::string& e : entries) out << quoted(e) << "\n";
  out.close();
  if (!out) {
    std::fprintf(stderr, "make_dictionaries: cannot write %s\n", path);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_dictionaries TOKENS.dict EXPRESSIONS.dict\n");
    return 64;
  }
  const std::set<std::string> tokens = tokenEntries();
  std::set<std::string> expressions = tokens;
  expressions.merge(nestingEntries());
  return write(argv[1], tokens) && write(argv[2], expressions) ? 0 : 1;
}
