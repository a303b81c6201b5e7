// Every rule's examples, translated as typed text, as typed ASCII and as a .8xp; and the rule
// tables of the README and the manual page, which are made from them.
//
// QUORLEN_UPDATE_DOCS=1 ctest -R RuleTables writes the tables into README.md and docs/quorlen.1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "port/rule.h"
#include "port/rules.h"
#include "port/translation.h"
#include "translation_fixture.h"

namespace quorlen::port {
namespace {

using testing::splitStatements;
using testing::Translated;

// The example's source spelled as a user types it in plain ASCII: each token by the table's
// ASCII spelling, strings as they are.
std::string asciiSpelling(std::string_view program) {
  std::string out;
  std::vector<Token> tokens;
  std::size_t start = 0;
  while (start <= program.size()) {
    std::size_t end = program.find('\n', start);
    if (end == std::string_view::npos) end = program.size();
    const std::string_view line = program.substr(start, end - start);
    readTokens(line, Reading::kProgramFile, tokens);
    std::size_t at = 0;
    for (const Token& t : tokens) {
      out.append(line.substr(at, t.begin - at));  // what the reader skipped (a quote, spaces)
      const std::string_view spelled = t.spelling(line);
      const Ti83Token* row = t.kind == TokenKind::kToken ? tokenRow(t.code) : nullptr;
      out.append(row != nullptr && !row->ascii.empty() ? row->ascii : spelled);
      at = t.begin + t.size;
    }
    out.append(line.substr(at));
    if (end == program.size()) break;
    out += '\n';
    start = end + 1;
  }
  return out;
}

// The context's statements, then the source's; the lines of the source and every warning.
Translated translateExample(const RuleExample& x, std::string_view program, Reading reading) {
  const std::size_t contextCount = x.context.empty() ? 0 : splitStatements(x.context).size();
  std::string whole = x.context.empty() ? std::string() : std::string(x.context) + "\n";
  whole += program;
  const std::string text = reading == Reading::kText
                               ? whole
                               : ti83ProgramText(quorlen::testing::ti83ProgramFileOf(whole));
  const std::vector<std::string> statements = splitStatements(text);
  TranslationOptions options{reading, Spelling::kCharacters, true};
  options.repair = true;  // as the translating conversion does
  options.model = x.model;
  ProgramRenames renames;
  for (std::size_t at = 0; at < x.renames.size();) {
    std::size_t end = x.renames.find(' ', at);
    if (end == std::string_view::npos) end = x.renames.size();
    const std::string_view pair = x.renames.substr(at, end - at);
    const std::size_t equals = pair.find('=');
    renames.emplace(pair.substr(0, equals), pair.substr(equals + 1));
    at = end + 1;
  }
  if (!renames.empty()) options.renames = &renames;
  Translation t(options);
  for (const std::string& s : statements) t.survey(s);
  std::vector<std::string> lines;
  t.prologue(lines);
  Translated out;
  for (std::size_t i = 1; i < lines.size(); ++i) out.prologue += lines[i] + "\n";
  lines.clear();
  std::size_t from = 0;
  for (std::size_t i = 0; i < statements.size(); ++i) {
    if (i == contextCount) from = lines.size();
    t.translate(statements[i], static_cast<long>(i) + 1, lines);
  }
  t.finish(lines);
  for (std::size_t i = from; i < lines.size(); ++i) out.lines += lines[i] + "\n";
  for (const Message& m : t.warnings()) {
    out.warnings += std::to_string(m.line) + ": " + messageText(m) + "\n";
  }
  return out;
}

const RuleExample* shownExample(const Rule& r) {
  for (const RuleExample& x : r.examples) {
    if (x.applies && x.model == Model::kTi89) return &x;
  }
  return nullptr;
}

// The example in the tables is also read as the manual page spells it, in typed ASCII.
TEST(RuleExamples, TranslateAsWrittenAndAsAProgramFile) {
  for (const Rule* r : rules()) {
    for (const RuleExample& x : r->examples) {
      const std::string ascii = &x == shownExample(*r) ? asciiSpelling(x.source) : "";
      const struct {
        const char* how;
        std::string_view program;
        Reading reading;
      } ways[] = {{"typed", x.source, Reading::kText},
                  {"typed in ASCII", ascii, Reading::kText},
                  {"as a .8xp", x.source, Reading::kProgramFile}};
      for (const auto& way : ways) {
        if (way.program.empty()) continue;
        const Translated t = translateExample(x, way.program, way.reading);
        EXPECT_EQ(t.lines, x.result) << r->name << ": " << way.program << " (" << way.how << ")";
        EXPECT_EQ(t.warnings, x.warnings)
            << r->name << ": " << way.program << " (" << way.how << ")";
        if (!x.prologue.empty()) {
          EXPECT_EQ(t.prologue, x.prologue)
              << r->name << ": " << way.program << " (" << way.how << ")";
        }
      }
    }
  }
}

// Each rule shows what it does: one example where it applies, and only its own warnings.
TEST(RuleExamples, EveryRuleHasOneThatAppliesAndWarnsInItsOwnName) {
  for (const Rule* r : rules()) {
    bool applies = false;
    for (const RuleExample& x : r->examples) {
      applies = applies || x.applies;
      for (std::size_t at = x.warnings.find('['); at != std::string_view::npos;
           at = x.warnings.find('[', at + 1)) {
        EXPECT_EQ(x.warnings.substr(at + 1, r->name.size() + 1), std::string(r->name) + "]")
            << r->name << ": " << x.source;
      }
    }
    EXPECT_TRUE(applies) << r->name;
    EXPECT_FALSE(r->writes.empty()) << r->name;
    EXPECT_FALSE(r->why.empty()) << r->name;
  }
}

// ---- the rule tables ----

std::vector<std::string> linesOf(std::string_view text) {
  std::vector<std::string> out;
  std::string line;
  std::istringstream in{std::string(text)};
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

// The lines an example shows in the tables: what the rules add after Prgm (then "…"), and the
// statement's own.
std::vector<std::string> shownLines(const RuleExample& x) {
  std::vector<std::string> out = linesOf(x.prologue);
  if (!out.empty()) out.emplace_back("…");
  for (std::string& line : linesOf(x.result)) out.push_back(std::move(line));
  return out;
}

std::string markdownCode(std::string_view s) {
  std::string out = "`";
  for (char c : s) {
    if (c == '|') out += '\\';
    out += c;
  }
  return out + "`";
}

std::string markdownTable() {
  std::string out =
      "| rule | what it does | example (TI-83 Plus → TI-89) |\n"
      "|---|---|---|\n";
  for (const Rule* r : rules()) {
    const RuleExample* x = shownExample(*r);
    if (r->does.empty() || x == nullptr) continue;
    std::string example;
    if (!x->context.empty()) example = "after " + markdownCode(x->context) + ": ";
    example += markdownCode(x->source) + " → ";
    const std::vector<std::string> result = shownLines(*x);
    for (std::size_t i = 0; i < result.size(); ++i) {
      if (i > 0) example += result[i] == "…" || result[i - 1] == "…" ? " " : " / ";
      example += result[i] == "…" ? result[i] : markdownCode(result[i]);
    }
    out += "| " + markdownCode(r->name) + " | " + std::string(r->does) + " | " + example + " |\n";
  }
  return out;
}

// Text for the manual page: its escapes for the backslash, the hyphen and every character
// beyond ASCII; `quoted` doubles the quotes of a macro's quoted argument.
std::string roff(std::string_view s, bool quoted) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      if (s[i] == '\\') {
        out += "\\e";
      } else if (s[i] == '-') {
        out += "\\-";
      } else if (s[i] == '"' && quoted) {
        out += "\"\"";
      } else {
        out += s[i];
      }
      ++i;
      continue;
    }
    const std::size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    unsigned long cp = b & (n == 4 ? 0x07 : n == 3 ? 0x0F : 0x1F);
    for (std::size_t k = 1; k < n && i + k < s.size(); ++k) cp = cp << 6 | (s[i + k] & 0x3F);
    char hex[16];
    std::snprintf(hex, sizeof hex, "\\[u%04lX]", cp);
    out += hex;
    i += n;
  }
  return out;
}

// `code` in the does text becomes bold, in typed ASCII.
std::string roffText(std::string_view does) {
  std::string out;
  bool code = false;
  std::size_t from = 0;
  for (std::size_t at = does.find('`'); at != std::string_view::npos; at = does.find('`', from)) {
    const std::string_view part = does.substr(from, at - from);
    out += roff(code ? asciiSpelling(part) : std::string(part), false);
    out += code ? "\\fR" : "\\fB";
    code = !code;
    from = at + 1;
  }
  return out + roff(does.substr(from), false);
}

std::string manualEntries() {
  std::string out;
  for (const Rule* r : rules()) {
    const RuleExample* x = shownExample(*r);
    if (r->does.empty() || x == nullptr) continue;
    out += ".TP\n.B " + std::string(r->name) + "\n" + roffText(r->does) + ":\n";
    if (!x->context.empty()) {
      out += "after\n.BR \"" + roff(asciiSpelling(x->context), true) + "\" ,\n";
    }
    std::string result;
    for (const std::string& line : shownLines(*x)) {
      if (!result.empty()) result += line == "…" || result.ends_with("…") ? " " : " / ";
      result += line;
    }
    out += ".B \"" + roff(asciiSpelling(x->source), true) + "\"\nbecomes\n.BR \"" +
           roff(result, true) + "\" .\n";
  }
  return out;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The text between the line holding `begin` and the line holding `end`.
void checkSection(const std::string& path, std::string_view begin, std::string_view end,
                  const std::string& expected) {
  std::string file = readFile(path);
  const std::size_t b = file.find(begin);
  ASSERT_NE(b, std::string::npos) << path << " has no line " << begin;
  const std::size_t from = file.find('\n', b) + 1;
  const std::size_t to = file.find(end, from);
  ASSERT_NE(to, std::string::npos) << path << " has no line " << end;
  const std::size_t lineStart = file.rfind('\n', to) + 1;
  if (std::getenv("QUORLEN_UPDATE_DOCS") != nullptr) {
    file.replace(from, lineStart - from, expected);
    std::ofstream(path, std::ios::binary) << file;
    return;
  }
  EXPECT_EQ(file.substr(from, lineStart - from), expected)
      << path << ": the rule table is made from the rules' examples; run the test with "
      << "QUORLEN_UPDATE_DOCS=1 to write it";
}

TEST(RuleTables, ReadmeAndManualPageShowEachRulesFirstExample) {
  const std::string root = QUORLEN_SOURCE_DIR;
  checkSection(root + "/README.md", "<!-- rule table: begin", "<!-- rule table: end",
               markdownTable());
  checkSection(root + "/docs/quorlen.1", ".\\\" rule table: begin", ".\\\" rule table: end",
               manualEntries());
}

}  // namespace
}  // namespace quorlen::port
