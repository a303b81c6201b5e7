// The name of a program read from standard input, in every target that holds one: the name given
// with --name, else a program file's own variable name (text has none: "prgm" in a .txt).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/text_files.h"
#include "support/ti83_encoder.h"

namespace quorlen::e2e {
namespace {

using namespace std::chrono_literals;
using quorlen::testing::textFile;

// The variables of a TI-89 program or group file, folders left out: each entry of the table
// after the signature holds a name of 8 bytes and a type (0x1F a folder).
std::vector<std::string> variablesOf(const std::string& file) {
  std::vector<std::string> names;
  if (file.size() < 0x3C) return names;
  const std::size_t count =
      static_cast<unsigned char>(file[0x3A]) | static_cast<unsigned char>(file[0x3B]) << 8;
  for (std::size_t i = 0; i < count && 0x3C + 16 * (i + 1) <= file.size(); ++i) {
    const std::string entry = file.substr(0x3C + 16 * i, 16);
    if (static_cast<unsigned char>(entry[12]) == 0x1F) continue;
    const std::string name = entry.substr(4, 8);
    names.push_back(name.substr(0, name.find('\0')));
  }
  return names;
}

// The name in the \NAME= line of a TI-89 program text.
std::string nameLineOf(const std::string& text) {
  const std::size_t at = text.find("\\NAME=");
  if (at == std::string::npos) return "(no \\NAME= line)";
  return text.substr(at + 6, text.find('\r', at) - at - 6);
}

TEST(ProgramNames, OfStandardInputInEveryTargetThatHoldsOne) {
  const std::string text = textFile({"ClrHome", "Disp \"HI\""});
  const std::string bank = testing::ti83ProgramFile(testing::ti83TokensOf(text), 0x05, "BANK");
  enum class Held { kVariable, kNameLine };
  const struct {
    const std::string& input;
    std::vector<std::string> args;  // after "convert"
    std::string file;               // the target to look into; "" for standard output
    Held held;
    std::string name;
  } cases[] = {
      // --name names the program wherever a name goes.
      {text, {"--name", "foo", "-", "x.89p"}, "x.89p", Held::kVariable, "foo"},
      {text, {"--name", "foo", "-", "out"}, "out/foo.89p", Held::kVariable, "foo"},
      {text, {"--name", "foo", "-", "out", "--to", "txt"}, "out/foo.txt", Held::kNameLine, "foo"},
      {text, {"--name", "foo", "-", "all.89g"}, "all.89g", Held::kVariable, "foo"},
      {text, {"--name", "foo", "-", "x.txt"}, "x.txt", Held::kNameLine, "foo"},
      {text, {"--name", "foo", "-", "-"}, "", Held::kNameLine, "foo"},
      {text, {"--name", "foo", "-", "-", "--to", "89p"}, "", Held::kVariable, "foo"},
      // A program file keeps its own name, in every target whose name is not given by its file.
      {bank, {"-", "-"}, "", Held::kNameLine, "BANK"},
      {bank, {"-", "x.txt"}, "x.txt", Held::kNameLine, "BANK"},
      {bank, {"-", "out"}, "out/bank.89p", Held::kVariable, "bank"},
      {bank, {"-", "all.89g"}, "all.89g", Held::kVariable, "bank"},
      {bank, {"-", "-", "--to", "89p"}, "", Held::kVariable, "bank"},
      {bank, {"-", "x.89p"}, "x.89p", Held::kVariable, "x"},
      // ... unless --name names it otherwise.
      {bank, {"--name", "Foo", "-", "x.89p"}, "x.89p", Held::kVariable, "foo"},
      {bank, {"--name", "foo", "-", "out"}, "out/foo.89p", Held::kVariable, "foo"},
      {bank, {"--name", "foo", "-", "all.89g"}, "all.89g", Held::kVariable, "foo"},
      {bank, {"--name", "foo", "-", "-"}, "", Held::kNameLine, "foo"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {QUORLEN_BINARY, "convert"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::string shown;
    for (const std::string& a : c.args) shown += " " + a;
    SCOPED_TRACE((&c.input == &text ? "text |" : "BANK.8xp |") + shown);
    testing::TempFolder folder;
    std::filesystem::create_directory(folder.path() / "out");
    const HeadlessRun run = runProcess(folder.path(), args, c.input, 30s);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string written = c.file.empty() ? run.out : folder.read(c.file).value_or("");
    if (c.held == Held::kVariable) {
      EXPECT_EQ(variablesOf(written), std::vector<std::string>{c.name});
    } else {
      EXPECT_EQ(nameLineOf(written), c.name);
    }
  }
}

// The name given for a single .89p is checked as its variable, in place of the file's name.
TEST(ProgramNames, AGivenNameIsCheckedForASingleProgramFile) {
  testing::TempFolder folder;
  const std::string text = textFile({"ClrHome"});
  const HeadlessRun reserved = runProcess(
      folder.path(), {QUORLEN_BINARY, "convert", "--name", "sin", "-", "x.89p"}, text, 30s);
  EXPECT_EQ(reserved.status, 64);
  EXPECT_NE(reserved.err.find("\"sin\" is a name the TI-89 keeps for itself"), std::string::npos)
      << reserved.err;
  // The file's name need not be a TI-89 name then.
  const HeadlessRun named = runProcess(
      folder.path(), {QUORLEN_BINARY, "convert", "--name", "game", "-", "my game.89p"}, text, 30s);
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(variablesOf(folder.read("my game.89p").value_or("")), std::vector<std::string>{"game"});
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"my game.89p"}));
}

}  // namespace
}  // namespace quorlen::e2e
