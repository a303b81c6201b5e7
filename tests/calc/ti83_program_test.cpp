#include "calc/ti83_program.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/ti83_encoder.h"

namespace quorlen {
namespace {

using namespace std::string_literals;

using testing::fixTi83Checksum;
using testing::ti83Entry;
using testing::ti83FileOf;
using testing::ti83ProgramData;
using testing::ti83ProgramFile;
using testing::ti83ProgramFileOf;
using testing::ti83TokensOf;

// The rows of the token table's TSV file in the source tree, read here on their own.
std::vector<std::vector<std::string>> tsvRows() {
  std::ifstream in(QUORLEN_SOURCE_DIR "/src/calc/data/ti83plus-tokens.tsv");
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    rows.push_back(fields);
  }
  if (!rows.empty()) rows.erase(rows.begin());  // the column names
  return rows;
}

std::string hexOf(std::string_view bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
  return out;
}

// In the file, \n stands for a line end and \\ for a backslash.
std::string unescaped(const std::string& field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 1 < field.size()) {
      out += field[i + 1] == 'n' ? '\n' : field[i + 1];
      ++i;
    } else {
      out += field[i];
    }
  }
  return out;
}

TEST(Ti83TokenTable, HoldsEveryRowOfTheTableFile) {
  auto rows = tsvRows();
  auto tokens = ti83Tokens();
  ASSERT_EQ(tokens.size(), rows.size());
  ASSERT_EQ(rows.size(), 809u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i][0]);
    ASSERT_EQ(rows[i].size(), 7u);  // the seventh names the constant of its code
    EXPECT_EQ(hexOf(tokens[i].bytes), rows[i][0]);
    EXPECT_EQ(tokens[i].text, unescaped(rows[i][1]));
    EXPECT_EQ(tokens[i].ascii, unescaped(rows[i][2]));
    EXPECT_EQ(tokens[i].model, rows[i][3]);
    const std::string& form = rows[i][4];
    const Ti89Form kind = form == "-"      ? Ti89Form::kNotCommand
                          : form == "rule" ? Ti89Form::kRule
                          : form == "none" ? Ti89Form::kNone
                                           : Ti89Form::kSpelling;
    EXPECT_EQ(tokens[i].form, kind);
    EXPECT_EQ(tokens[i].ti89, kind == Ti89Form::kSpelling ? unescaped(form) : "");
    EXPECT_EQ(tokens[i].isFunction(), rows[i][5] != "-");
  }
}

// Every row turns into its text, and the text back into the row's bytes (or, where rows share a
// text, into bytes that read as the same text).
TEST(Ti83TokenTable, EveryRowTurnsIntoItsTextAndBack) {
  std::map<std::string_view, int> rowsWithText;
  for (const Ti83Token& token : ti83Tokens()) ++rowsWithText[token.text];
  for (const Ti83Token& token : ti83Tokens()) {
    SCOPED_TRACE(hexOf(token.bytes));
    // Behind a colon, since AsmPrgm in front marks an assembly program.
    // Appended piece by piece: "literal" + string trips a false -Wrestrict of g++ 12 at -O3.
    std::string tokens = "\x3E";
    tokens += token.bytes;
    std::string text = ti83ProgramText(ti83ProgramFile(tokens));
    std::string expected = ":";
    expected += token.text == "\n" ? std::string_view("\r\n") : token.text;
    EXPECT_EQ(text, expected);
    std::string back = ti83TokensOf(text);
    if (rowsWithText[token.text] == 1) {
      EXPECT_EQ(hexOf(back), hexOf(tokens));
    } else {
      EXPECT_EQ(ti83ProgramText(ti83ProgramFile(back)), text);
    }
  }
}

TEST(Ti83ProgramText, ReadsTokensAsTextWithCrLfBetweenLines) {
  struct Case {
    std::string tokens, text;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"\xE1\x3F\xDE\x2A\x48\x49\x2A", "ClrHome\r\nDisp \"HI\""},
      {"\x35\x04\x41\x3E\xCE\x41\x6F\x5B", "5→A:If A≠θ"},
      {"\x3F\x3F", "\r\n\r\n"},  // an empty last line keeps its line end
      {"\x5D\x00\x10\x32\x11\xAA\x06\xBB\x0C\xEB\x41"s, "L₁(2)Str7sub(ʟA"},
      {"\x4C\xBB\xE1", "L₁"},  // L and a small 1 read as the list's text
      {"\xEF\x41", "BLUE"},    // a token of a later model
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ti83ProgramText(ti83ProgramFile(c.tokens)), c.text);
  }
}

TEST(Ti83ProgramText, AcceptsTheVariantsOfTheFormat) {
  std::string tokens = "\xDE\x41";
  // A protected program.
  EXPECT_EQ(ti83ProgramText(ti83ProgramFile(tokens, 0x06)), "Disp A");
  // Older link software writes 00 as the family byte.
  std::string older = ti83ProgramFile(tokens);
  older[10] = '\0';
  EXPECT_EQ(ti83ProgramText(older), "Disp A");
  // A TI-83 entry: a header of 0x0B bytes, without version and flags.
  std::string shortHeader = ti83ProgramFile(tokens);
  shortHeader.erase(55 + 13, 2);
  shortHeader[55] = 0x0B;
  shortHeader[53] = static_cast<char>(shortHeader[53] - 2);
  fixTi83Checksum(shortHeader);
  EXPECT_EQ(ti83ProgramText(shortHeader), "Disp A");
  // Several variables: the first is the program read.
  std::string two = ti83ProgramFile(tokens);
  std::string second = ti83ProgramFile("\xDE\x42").substr(55);
  second.resize(second.size() - 2);
  two.insert(two.size() - 2, second);
  two[53] = static_cast<char>(two[53] + second.size());
  fixTi83Checksum(two);
  EXPECT_EQ(ti83ProgramText(two), "Disp A");
}

TEST(Ti83ProgramText, KnowsItsFilesBySignature) {
  EXPECT_TRUE(isTi83ProgramFile(ti83ProgramFile("")));
  EXPECT_TRUE(isTi83ProgramFile("**TI83F*"));
  EXPECT_FALSE(isTi83ProgramFile("**TI83**"));
  EXPECT_FALSE(isTi83ProgramFile("**TI83F"));
  EXPECT_FALSE(isTi83ProgramFile("Disp \"**TI83F*\""));
}

TEST(Ti83ProgramText, ListsTheTokensOfLaterModelsWithTheirLines) {
  // The lines "ClrHome", "TextColor(BLUE" and "Disp getKey:Wait 1".
  std::string tokens = "\xE1\x3F\xEF\x67\xEF\x41\x3F\xDE\xAD\x3E\xEF\x96\x31";
  auto later = ti83LaterModelTokens(ti83ProgramFile(tokens));
  ASSERT_EQ(later.size(), 3u);
  EXPECT_EQ(later[0].line, 2);
  EXPECT_EQ(later[0].token->text, "TextColor(");
  EXPECT_EQ(later[0].token->model, "TI-84+CSE 4.0");
  EXPECT_EQ(later[1].line, 2);
  EXPECT_EQ(later[1].token->text, "BLUE");
  EXPECT_EQ(later[2].line, 3);
  EXPECT_EQ(later[2].token->text, "Wait ");
  EXPECT_TRUE(ti83LaterModelTokens(ti83ProgramFileOf("Disp getKey\r\nEnd")).empty());
  EXPECT_THROW(ti83LaterModelTokens(ti83ProgramFile("\xBB\x6D")), CalcFileError);
}

// Random programs of table rows and stray bytes: each is read, or rejected at the line of its
// first stray byte; a program read turns back into tokens that read as the same text.
TEST(Ti83ProgramText, RandomProgramsReadOrFailAtTheirFirstStrayByte) {
  std::mt19937 random(11);
  auto rows = ti83Tokens();
  for (int round = 0; round < 1500; ++round) {
    std::string tokens = "\x3E";  // never an assembly program
    long line = 1, strayLine = 0;
    int count = static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i) {
      if (random() % 50 == 0) {
        if (strayLine == 0) strayLine = line;
        tokens += "\x26";  // a byte that is no token
        continue;
      }
      std::string_view bytes = rows[random() % rows.size()].bytes;
      tokens += bytes;
      if (bytes == "\x3F") ++line;
    }
    SCOPED_TRACE(hexOf(tokens));
    try {
      std::string text = ti83ProgramText(ti83ProgramFile(tokens));
      EXPECT_EQ(strayLine, 0);
      EXPECT_EQ(ti83ProgramText(ti83ProgramFile(ti83TokensOf(text))), text);
    } catch (const CalcFileError& e) {
      EXPECT_EQ(e.line, strayLine) << e.what();
    }
  }
}

// A file changed after it was written: `edit` makes the change and may fix the checksum.
struct BadFile {
  std::string name;
  std::string file;
  std::string what;
  long line;
};

std::string edited(std::string file, std::size_t at, std::string_view bytes, bool fixSum) {
  file.replace(at, bytes.size(), bytes);
  if (fixSum) fixTi83Checksum(file);
  return file;
}

TEST(Ti83ProgramText, RejectsWhatIsNoBasicProgram) {
  const std::string good = ti83ProgramFile("\xDE\x41");  // variable data at 72, tokens at 74
  const std::string damaged = ": the file is damaged";
  const std::vector<BadFile> cases = {
      {"plain TI-83 file", edited(good, 0, "**TI83**", false),
       "no **TI83F* signature: not a TI-83 Plus program file", 0},
      {"cut in its header", good.substr(0, 56), "the file ends inside its header" + damaged, 0},
      {"one byte short", good.substr(0, good.size() - 1),
       "the data length does not match the file's size" + damaged, 0},
      {"one byte more", good + '\0', "the data length does not match the file's size" + damaged, 0},
      {"checksum", edited(good, 75, "B", false), "checksum does not match" + damaged, 0},
      {"entry header length", edited(good, 55, "\x0C", true),
       "a variable entry has a header of unknown length" + damaged, 0},
      {"two lengths", edited(good, 70, "\x05", true),
       "a variable entry gives two different lengths" + damaged, 0},
      {"variable past the data", edited(edited(good, 57, "\x05", false), 70, "\x05", true),
       "a variable runs past the end of the data" + damaged, 0},
      {"token count", edited(good, 72, "\x03", true),
       "the program's length does not match its variable's length" + damaged, 0},
      {"no entry", edited("**TI83F*\x1A\x0A\x0A" + std::string(44, '\0') + "\0\0"s, 0, "", true),
       "a variable entry is cut short" + damaged, 0},
      {"real number", ti83ProgramFile("", 0x00), "the variable is not a program (type 00)", 0},
      {"string", ti83ProgramFile("\x41", 0x04), "the variable is not a program (type 04)", 0},
      {"AsmPrgm", ti83ProgramFile("\xBB\x6C\x3F\x43\x39"),
       "an assembly program, not a BASIC program", 0},
      {"machine code", ti83ProgramFile("\xBB\x6D\xC9"), "an assembly program, not a BASIC program",
       0},
      {"unused byte", ti83ProgramFile("\xDE\x41\x3F\x41\x3E\x42\x3F\x26"),
       "the byte 26 is no TI-83 Plus token", 3},
      {"unused pair", ti83ProgramFile("\x3F\xBB\x6D"), "the bytes BB 6D are no TI-83 Plus token",
       2},
      {"later gap", ti83ProgramFile("\xEF\xFF"), "the bytes EF FF are no TI-83 Plus token", 1},
      {"prefix at the end", ti83ProgramFile("\xDE\xAA"),
       "the byte AA at the end of the program is no TI-83 Plus token", 1},
  };
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ti83ProgramText(c.file);
      ADD_FAILURE() << "read without an error";
    } catch (const CalcFileError& e) {
      EXPECT_EQ(std::string(e.what()), c.what);
      EXPECT_EQ(e.line, c.line);
    }
  }
}

// Every shortened copy of a file, and every change of one byte in it, is read as before or
// rejected with a CalcFileError; a change of the lengths, the data or the checksum is always
// rejected.
TEST(Ti83ProgramText, EveryDamageIsFoundOrHarmless) {
  const std::string good = ti83ProgramFileOf("Disp \"HI\"\r\nFor(I,1,9):End");
  const std::string text = ti83ProgramText(good);
  for (std::size_t size = 0; size < good.size(); ++size) {
    EXPECT_THROW(ti83ProgramText(good.substr(0, size)), CalcFileError) << size;
  }
  for (std::size_t at = 0; at < good.size(); ++at) {
    for (unsigned change : {0x01u, 0x80u, 0xFFu}) {
      std::string file = good;
      file[at] = static_cast<char>(file[at] ^ change);
      bool comment = at >= 8 && at < 53;
      try {
        EXPECT_EQ(ti83ProgramText(file), text) << at;
        EXPECT_TRUE(comment) << "a change at " << at << " went unnoticed";
      } catch (const CalcFileError&) {
        EXPECT_FALSE(comment) << at;
      }
    }
  }
}

// A group of programs and other variables, as a calculator's backup holds them.
std::string mixedGroup() {
  return ti83FileOf({
      ti83Entry(ti83ProgramData("\xDE\x2A\x48\x49\x2A"), 0x05, "GAME"),            // Disp "HI"
      ti83Entry("\x00\x80\x10\x00\x00\x00\x00\x00\x00"s, 0x00, "A"),               // 1
      ti83Entry("\x01\x00"s + std::string(9, '\0'), 0x01, "\x5D\x00"s),            // L₁
      ti83Entry(ti83ProgramData("\xE1\x3F\xEF\x96\x31"), 0x06, "\x5B\x32", true),  // θ2, archived
      ti83Entry("\x00\x00"s, 0x01, "\x5DSCORE"),
      ti83Entry("\x01\x00\x41"s, 0x04, "\xAA\x00"s),
      ti83Entry(ti83ProgramData("\xBB\x6D\xC9"), 0x05, "ASM"),
      ti83Entry(ti83ProgramData("\xDE\x41\x3F\x26"), 0x05, "BAD"),
      ti83Entry("\x01\x01"s, 0x02, "\x5C\x00"s),
      ti83Entry("xyz", 0x1A, "ODD\x01"),
  });
}

TEST(Ti83Variables, ReadsEveryVariableOfAFileInOrder) {
  struct Expected {
    std::string name, nameBytes;
    unsigned type;
    std::string typeName;
    bool archived;
  };
  const std::vector<Expected> expected = {
      {"GAME", "GAME", 0x05, "program", false},
      {"A", "A", 0x00, "real number", false},
      {"L₁", "\x5D\x00"s, 0x01, "list", false},
      {"θ2", "\x5B\x32", 0x06, "protected program", true},
      {"ʟSCORE", "\x5DSCORE", 0x01, "list", false},
      {"Str1", "\xAA\x00"s, 0x04, "string", false},
      {"ASM", "ASM", 0x05, "program", false},
      {"BAD", "BAD", 0x05, "program", false},
      {"[A]", "\x5C\x00"s, 0x02, "matrix", false},
      {"ODD\xEF\xBF\xBD", "ODD\x01", 0x1A, "variable of type 1A", false},
  };
  const std::vector<Ti83Variable> variables = ti83Variables(mixedGroup());
  ASSERT_EQ(variables.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(variables[i].name, expected[i].name);
    EXPECT_EQ(variables[i].nameBytes, expected[i].nameBytes);
    EXPECT_EQ(variables[i].type, expected[i].type);
    EXPECT_EQ(variables[i].typeName, expected[i].typeName);
    EXPECT_EQ(variables[i].archived, expected[i].archived);
    EXPECT_EQ(variables[i].isProgram(), expected[i].typeName.find("program") != std::string::npos);
    if (!variables[i].isProgram()) {
      EXPECT_TRUE(variables[i].tokens.empty() && variables[i].text.empty());
      EXPECT_FALSE(variables[i].error);
    }
  }
  // The programs: their tokens, text and tokens of later models, or why they are no BASIC.
  EXPECT_EQ(variables[0].tokens, "\xDE\x2A\x48\x49\x2A");
  EXPECT_EQ(variables[0].text, "Disp \"HI\"");
  EXPECT_TRUE(variables[0].laterTokens.empty());
  EXPECT_FALSE(variables[0].error);
  EXPECT_EQ(variables[3].text, "ClrHome\r\nWait 1");
  ASSERT_EQ(variables[3].laterTokens.size(), 1u);
  EXPECT_EQ(variables[3].laterTokens[0].line, 2);
  EXPECT_EQ(variables[3].laterTokens[0].token->text, "Wait ");
  ASSERT_TRUE(variables[6].error);
  EXPECT_EQ(std::string(variables[6].error->what()), "an assembly program, not a BASIC program");
  EXPECT_EQ(variables[6].tokens, "\xBB\x6D\xC9");
  ASSERT_TRUE(variables[7].error);
  EXPECT_EQ(std::string(variables[7].error->what()), "the byte 26 is no TI-83 Plus token");
  EXPECT_EQ(variables[7].error->line, 2);
  EXPECT_TRUE(variables[7].text.empty());
  // The first variable is still the program of the file.
  EXPECT_EQ(ti83ProgramText(mixedGroup()), "Disp \"HI\"");
}

TEST(Ti83Variables, AProgramFileIsAGroupOfOne) {
  const std::string file = ti83ProgramFileOf("Disp \"HI\"\r\nFor(I,1,9):End");
  const std::vector<Ti83Variable> variables = ti83Variables(file);
  ASSERT_EQ(variables.size(), 1u);
  EXPECT_EQ(variables[0].name, "PROG");
  EXPECT_EQ(variables[0].text, ti83ProgramText(file));
  // A TI-83 entry (a header of 0x0B bytes) has no flags.
  std::string shortHeader = ti83ProgramFile("\xDE\x41", 0x05, "Z");
  shortHeader.erase(55 + 13, 2);
  shortHeader[55] = 0x0B;
  shortHeader[53] = static_cast<char>(shortHeader[53] - 2);
  fixTi83Checksum(shortHeader);
  const std::vector<Ti83Variable> old = ti83Variables(shortHeader);
  ASSERT_EQ(old.size(), 1u);
  EXPECT_EQ(old[0].name, "Z");
  EXPECT_EQ(old[0].text, "Disp A");
}

// As for a program file: every shortened copy and every change of a byte outside the comment is
// refused; a change in the comment changes nothing.
TEST(Ti83Variables, EveryDamageToAGroupIsFound) {
  const std::string good = mixedGroup();
  const std::vector<Ti83Variable> variables = ti83Variables(good);
  for (std::size_t size = 0; size < good.size(); ++size) {
    EXPECT_THROW(ti83Variables(good.substr(0, size)), CalcFileError) << size;
  }
  for (std::size_t at = 0; at < good.size(); ++at) {
    std::string file = good;
    file[at] = static_cast<char>(file[at] ^ 0x21);
    bool comment = at >= 8 && at < 53;
    try {
      EXPECT_EQ(ti83Variables(file).size(), variables.size()) << at;
      EXPECT_TRUE(comment) << "a change at " << at << " went unnoticed";
    } catch (const CalcFileError&) {
      EXPECT_FALSE(comment) << at;
    }
  }
  // A program whose count of tokens disagrees with its variable's length is damage to the whole
  // file, wherever it stands.
  std::string bad = ti83FileOf({ti83Entry(ti83ProgramData("\xDE\x41"), 0x05, "A"),
                                ti83Entry("\x05\x00\xDE\x41"s, 0x05, "B")});
  try {
    ti83Variables(bad);
    ADD_FAILURE() << "read without an error";
  } catch (const CalcFileError& e) {
    EXPECT_EQ(std::string(e.what()),
              "the program's length does not match its variable's length: the file is damaged");
  }
}

TEST(Ti83FileSize, TheLargestFileIsTheOneItsLengthsCanCount) {
  // The most tokens one variable can hold fill the data section to its 16-bit length.
  const std::string largest = ti83ProgramFile(std::string(0xFFFF - 2 - 17, '\x41'));
  ASSERT_EQ(largest.size(), kMaxTi83FileBytes);
  EXPECT_EQ(ti83Variables(largest).at(0).text.size(), 0xFFFFu - 2 - 17);
  EXPECT_NO_THROW(checkTi83FileSize(kMaxTi83FileBytes));
  EXPECT_NO_THROW(checkTi83FileSize(0));
  for (std::uintmax_t size : {kMaxTi83FileBytes + 1, std::uintmax_t{1} << 30}) {
    try {
      checkTi83FileSize(size);
      ADD_FAILURE() << size;
    } catch (const CalcFileError& e) {
      EXPECT_EQ(std::string(e.what()), "the file is larger than any TI-83 Plus file can be (" +
                                           std::to_string(size) +
                                           " bytes, at most 65592): it is damaged");
    }
  }
  EXPECT_THROW(ti83Variables(largest + '\0'), CalcFileError);
}

TEST(CalcFileStart, AFileThatBeginsWithTheMarkOfCalculatorFilesIsNoText) {
  for (std::string_view start : {"**TI", "**TI8", "**TI83F*", "**TI83**", "**TI89**\x01"}) {
    EXPECT_TRUE(beginsAsCalcFile(start)) << start;
  }
  for (std::string_view start : {"", "**T", "*TI83F*", " **TI83F*", "Disp \"**TI\""}) {
    EXPECT_FALSE(beginsAsCalcFile(start)) << start;
  }
  for (std::string_view file : {"**TI8", "**TI83**", "**TI89**"}) {
    try {
      ti83Variables(file);
      ADD_FAILURE() << file;
    } catch (const CalcFileError& e) {
      EXPECT_EQ(std::string(e.what()), "no **TI83F* signature: not a TI-83 Plus program file");
    }
  }
}

}  // namespace
}  // namespace quorlen
