// What the commands say about a program is text: every character it quotes whole, a byte that is
// no character as \xE9, so that grep and a UTF-8 terminal show every line.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "base/utf8_text.h"
#include "calc/ti83_program.h"
#include "support/child_process.h"
#include "support/ti83_encoder.h"

namespace quorlen::e2e {
namespace {

using namespace std::chrono_literals;

// A program of every token whose text is not ASCII, each alone, behind a letter and in a string,
// and a line of single bytes that are no UTF-8.
std::string everySpecialCharacter() {
  std::string text;
  for (const Ti83Token& token : ti83Tokens()) {
    const std::string t(token.text);
    if (t.find('\n') != std::string::npos || validUtf8(t) != t) continue;
    if (std::all_of(t.begin(), t.end(), [](char c) { return (c & 0x80) == 0; })) continue;
    text += t + "\nA" + t + "\nDisp \"" + t + "\"\n";
  }
  return text;
}

// The lines of `text` that grep finds holding `word`, as grep counts them in a UTF-8 locale
// (which calls a file with a byte that is no character binary and shows none of its lines).
std::string grepped(const testing::TempFolder& folder, const std::string& text,
                    const std::string& word) {
  folder.write("messages.log", text);
  const HeadlessRun grep =
      runProcess(folder.path(), {"env", "LC_ALL=C.UTF-8", "grep", word, "messages.log"}, "", 20s);
  return grep.out;
}

std::string linesHolding(const std::string& text, const std::string& word) {
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    if (line.find(word) != std::string::npos) out += line + "\n";
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return out;
}

// The first line of `text` that holds a byte of no character, shown with its escapes; "" when
// there is none.
std::string firstLineNotText(const std::string& text) {
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    if (validUtf8(line) != line) return validUtf8(line);
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return "";
}

TEST(Messages, EveryCharacterOfTheTokenTableIsQuotedWhole) {
  testing::TempFolder folder;
  const std::string typed = everySpecialCharacter();
  folder.write("TYPED.txt", typed +
                                "Disp \"caf\xE9\"\nA\xE9\xFF"
                                "B\n");
  folder.write("TOKENS.8xp", testing::ti83ProgramFileOf(typed));
  std::filesystem::create_directory(folder.path() / "out");
  const struct {
    std::vector<std::string> args;
    int status;  // a .txt takes every character, a .89p not all
  } commands[] = {
      {{"check", "TYPED.txt", "TOKENS.8xp"}, 1},
      {{"check", "--exact", "TYPED.txt", "TOKENS.8xp"}, 1},
      {{"convert", "--verbose", "TYPED.txt", "TOKENS.8xp", "out"}, 1},
      {{"convert", "--exact", "--to", "txt", "TYPED.txt", "TOKENS.8xp", "out"}, 0},
  };
  for (const auto& command : commands) {
    std::vector<std::string> args = command.args;
    args.insert(args.begin(), QUORLEN_BINARY);
    SCOPED_TRACE(args[1] + " " + args[2]);
    const HeadlessRun run = runProcess(folder.path(), args, "", 60s);
    EXPECT_EQ(run.status, command.status);
    ASSERT_FALSE(run.err.empty());
    EXPECT_EQ(firstLineNotText(run.err), "");
    for (const std::string word : {"warning", "error", ":"}) {
      EXPECT_EQ(grepped(folder, run.err, word), linesHolding(run.err, word)) << word;
    }
    // The imaginary unit has no TI-89 form behind a letter, or in a statement left as written:
    // named as the character, not its first byte; a byte of no character is written as its
    // escape.
    if (args[2] != "--exact") {
      EXPECT_TRUE(run.err.find("\"\xF0\x9D\x91\x96\" has no TI-89 form") != std::string::npos ||
                  run.err.find("left as written: Aa+b\xF0\x9D\x91\x96 [reading]") !=
                      std::string::npos);
    }
    EXPECT_NE(run.err.find("A\\xE9\\xFFB"), std::string::npos);
  }
}

// A file whose name is no UTF-8 is named in the messages with its escapes.
TEST(Messages, AFileNameThatIsNoUtf8IsEscaped) {
  testing::TempFolder folder;
  folder.write("caf\xE9.txt",
               "ClrHome\r\nText(\xE2\x81\xBB"
               "1,1,1,\"BIG\")\r\n");
  const HeadlessRun run =
      runProcess(folder.path(), {QUORLEN_BINARY, "check", "caf\xE9.txt"}, "", 30s);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(firstLineNotText(run.err), "");
  EXPECT_NE(run.err.find("caf\\xE9.txt:2: warning: "), std::string::npos) << run.err;
  // So are the usage errors and the messages of the command line.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"caf\xE9"},
                                             {"convert", "gone\xE9.txt", "OUT.txt"},
                                             {"convert", "x.txt", "no\xE9/"}}) {
    std::vector<std::string> argv = {QUORLEN_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    const HeadlessRun wrong = runProcess(folder.path(), argv, "", 30s);
    EXPECT_NE(wrong.status, 0);
    EXPECT_EQ(firstLineNotText(wrong.err), "") << args.back();
    EXPECT_NE(wrong.err.find("\\xE9"), std::string::npos) << wrong.err;
  }
}

}  // namespace
}  // namespace quorlen::e2e
