// What the README and the manual page say of the command line is what the program says: the
// usage of each command, and the exit statuses as each --help gives them, covering every
// command.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "cli/command_line.h"
#include "cli/exit_statuses.h"
#include "support/child_process.h"

namespace quorlen {
namespace {

using namespace std::chrono_literals;

using Row = std::tuple<std::string, std::string, std::string>;  // status, of, meaning

std::string fileOfTheRepository(const std::string& path) {
  std::ifstream in(std::string(QUORLEN_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return s;
}

// Markup away: backticks, roff's escaped hyphens; a final full stop.
std::string plain(std::string s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '`') continue;
    if (s.compare(i, 2, "\\-") == 0) continue;  // the hyphen itself follows
    out += s[i];
  }
  out = trimmed(out);
  if (!out.empty() && out.back() == '.') out.pop_back();
  return out;
}

// "of: meaning" as a row of `status`.
Row split(const std::string& status, const std::string& entry) {
  const std::size_t colon = entry.find(": ");
  if (colon == std::string::npos) return {status, "", plain(entry)};
  return {status, entry.substr(0, colon), plain(entry.substr(colon + 2))};
}

std::vector<Row> inReadme(const std::string& readme) {
  std::vector<Row> rows;
  bool in = false;
  for (const std::string& line : linesOf(readme)) {
    if (line == "| exit status | of | meaning |") {
      in = true;
      continue;
    }
    if (!in) continue;
    if (!line.starts_with("|")) break;
    if (line.starts_with("|---")) continue;
    std::vector<std::string> cells;
    std::size_t from = 1;
    for (std::size_t bar; (bar = line.find(" |", from)) != std::string::npos; from = bar + 2) {
      cells.push_back(trimmed(line.substr(from, bar - from)));
    }
    if (cells.size() == 3) rows.emplace_back(cells[0], plain(cells[1]), plain(cells[2]));
  }
  return rows;
}

// The rows of a list of "of: meaning" entries, each under the status last seen.
struct Entries {
  std::vector<Row> rows;
  std::string status;
  std::string entry;
  // The entry gathered so far is done.
  void done() {
    if (!entry.empty()) rows.push_back(split(status, trimmed(entry)));
    entry.clear();
  }
};

std::vector<Row> inManualPage(const std::string& page) {
  Entries e;
  std::string& status = e.status;
  std::string& entry = e.entry;
  bool in = false;
  const std::vector<std::string> lines = linesOf(page);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line == ".SH EXIT STATUS") {
      in = true;
      continue;
    }
    if (!in) continue;
    if (line == ".PP" || line.starts_with(".SH")) {
      if (!status.empty()) break;
      continue;
    }
    if (line == ".TP" && i + 1 < lines.size() && lines[i + 1].starts_with(".B ")) {
      e.done();
      status = lines[++i].substr(3);
    } else if (line == ".br") {
      e.done();
    } else if (!status.empty() && !line.starts_with(".")) {
      entry += " " + line;
    }
  }
  e.done();
  return e.rows;
}

// After "Exit status:": "  STATUS   of: meaning", the same status again only indented, and a
// meaning going on deeper still.
std::vector<Row> inHelp(const std::string& help) {
  Entries e;
  bool in = false;
  for (const std::string& line : linesOf(help)) {
    if (line == "Exit status:") {
      in = true;
      continue;
    }
    if (!in) continue;
    if (line.empty()) break;
    if (line.size() > 11 && line[2] != ' ') {
      e.done();
      e.status = trimmed(line.substr(2, 9));
      e.entry = line.substr(11);
    } else if (line.size() > 11 && line[11] != ' ') {
      e.done();
      e.entry = line.substr(11);
    } else {
      e.entry += " " + trimmed(line);
    }
  }
  e.done();
  return e.rows;
}

std::vector<Row> table(const std::string& command = "") {
  std::vector<Row> rows;
  for (const ExitStatusRow& row : exitStatuses()) {
    if (!command.empty() && row.command != command && row.command != kEveryCommand) continue;
    rows.emplace_back(std::string(row.status), std::string(row.command), std::string(row.meaning));
  }
  return rows;
}

std::string helpOf(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {QUORLEN_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  const e2e::HeadlessRun run = e2e::runProcess(QUORLEN_SOURCE_DIR, argv, "", 20s);
  EXPECT_EQ(run.status, 0) << run.err;
  return run.out;
}

TEST(ExitStatuses, TheReadmeTheManualPageAndEachHelpSayTheSame) {
  const std::vector<Row> all = table();
  // Every command has a row for each status it ends with.
  for (const char* command : {"quorlen", "quorlen convert", "quorlen check"}) {
    std::vector<std::string> statuses;
    for (const Row& row : table(command)) statuses.push_back(std::get<0>(row));
    const std::vector<std::string> expected =
        std::string(command) == "quorlen" ? std::vector<std::string>{"0", "1", "2", "64", "128 + n"}
                                          : std::vector<std::string>{"0", "1", "64", "128 + n"};
    EXPECT_EQ(statuses, expected) << command;
  }
  EXPECT_EQ(inReadme(fileOfTheRepository("README.md")), all);
  EXPECT_EQ(inManualPage(fileOfTheRepository("docs/quorlen.1")), all);
  EXPECT_EQ(inHelp(helpOf({"--help"})), all);
  EXPECT_EQ(inHelp(helpOf({"-h"})), all);
  EXPECT_EQ(inHelp(helpOf({"convert", "--help"})), table("quorlen convert"));
  EXPECT_EQ(inHelp(helpOf({"check", "-h"})), table("quorlen check"));
}

// The SYNOPSIS of the manual page as text, a line for each of its lines ended by .br: the words
// of each macro line without their fonts, an alternating macro's words run together.
std::vector<std::string> synopsis(const std::string& page) {
  std::vector<std::string> out;
  std::string line;
  bool in = false;
  for (const std::string& roff : linesOf(page)) {
    if (roff == ".SH SYNOPSIS") {
      in = true;
      continue;
    }
    if (!in) continue;
    if (roff.starts_with(".SH")) break;
    if (roff == ".br") {
      out.push_back(trimmed(line));
      line.clear();
      continue;
    }
    const std::size_t space = roff.find(' ');
    const std::string macro = roff.substr(0, space);
    std::string words = space == std::string::npos ? "" : roff.substr(space + 1);
    std::string text;
    const bool alternating = macro == ".RB" || macro == ".BR" || macro == ".IR" || macro == ".RI";
    bool quoted = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (words.compare(i, 2, "\\-") == 0) continue;
      if (words[i] == '"') {
        quoted = !quoted;
      } else if (words[i] == ' ' && alternating && !quoted) {
        continue;
      } else {
        text += words[i];
      }
    }
    line += (line.empty() ? "" : " ") + text;
  }
  if (!trimmed(line).empty()) out.push_back(trimmed(line));
  return out;
}

// The usage line of each command as the program gives it, on one line.
std::vector<std::string> usageLinesOfTheProgram() {
  std::vector<std::string> lines;
  for (const Command& command : commands()) {
    std::string line = "quorlen " + std::string(command.name);
    for (const std::string& word : command.arguments) line += " " + word;
    lines.push_back(line);
  }
  return lines;
}

TEST(Usage, TheReadmeAndTheManualPageShowEachCommandAsTheProgramDoes) {
  const std::string readme = fileOfTheRepository("README.md");
  const std::vector<std::string> page = synopsis(fileOfTheRepository("docs/quorlen.1"));
  for (const std::string& usage : usageLinesOfTheProgram()) {
    EXPECT_NE(readme.find("\n" + usage + "\n"), std::string::npos) << usage;
    EXPECT_NE(std::find(page.begin(), page.end(), usage), page.end())
        << usage << "\n"
        << ::testing::PrintToString(page);
  }
}

}  // namespace
}  // namespace quorlen
