#include "calc/ti89_program.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace quorlen {
namespace {

using namespace std::string_literals;

// Bytes written as hex digits, spaces between them ignored.
std::string fromHex(std::string_view digits) {
  std::string bytes;
  for (std::size_t i = 0; i < digits.size();) {
    if (digits[i] == ' ') {
      ++i;
      continue;
    }
    bytes += static_cast<char>(std::stoi(std::string(digits.substr(i, 2)), nullptr, 16));
    i += 2;
  }
  return bytes;
}

// The header of a .89p up to the file's size field, for a program named `name8` (8 bytes).
std::string header(std::string_view name8, std::string_view size4) {
  return fromHex("2a2a5449 38392a2a 0100 6d61696e 00000000") + std::string(40, '\0') +
         fromHex("0100 52000000") + fromHex(name8) + fromHex("12000000") + fromHex(size4) +
         fromHex("a55a 00000000");
}

// Made by hand from the layout: the empty program, as a real calculator file holds it (object
// length 27, cursor 8), and a small one with the three symbols and a letter outside ASCII.
TEST(Ti89ProgramFile, WritesTheBytesOfAHandMadeFile) {
  EXPECT_EQ(ti89ProgramFile("prog", {"()", "Prgm", "", "", "EndPrgm"}),
            header("70726f67 00000000", "75000000") +
                fromHex("001b 2829 0d 5072676d 0d0d0d 456e645072676d 00 0008 "
                        "19 e4 e5 00 00 08 dc b107"));
  EXPECT_EQ(ti89ProgramFile(
                "ab_1", {"()", "Prgm", "5\\->\\a:Disp a\\!=\\\\theta\\", "Disp \"é\"", "EndPrgm"}),
            header("61625f31 00000000", "89000000") +
                fromHex("002f 2829 0d 5072676d 0d 35 16 61 3a 44697370 20 61 9d 88 0d "
                        "44697370 20 22 e9 22 0d 456e645072676d 00 0008 "
                        "19 e4 e5 00 00 08 dc be0e"));
}

// The text part of the file for the lines, between the object's length and its trailer.
std::string textOf(const std::vector<std::string>& lines) {
  std::string file = ti89ProgramFile("t", lines);
  return file.substr(88, file.size() - 88 - 12);
}

TEST(Ti89ProgramFile, TurnsEachCharacterIntoItsTi89Byte) {
  struct Case {
    std::string line, bytes;
  };
  const std::vector<Case> cases = {
      {"\\->\\\\theta\\\\!=\\", "\x16\x88\x9D"},
      {"→θ≠", "\x16\x88\x9D"},           // the symbols in UTF-8
      {"\xFC\xC1\xF8", "\x16\x88\x9D"},  // and as the single bytes of the TI-83 Plus text form
      {"≤≥π…é¿", "\x9C\x9E\x8C\xA0\xE9\xBF"},
      {"\\->", "\\->"},  // no escape without its closing backslash
      {"\\\\->\\", "\\\x16"},
      {"a\\b\\", "a\\b\\"},
      {"~ {}|", "~ {}|"},
      {"⁻5-2", "\2555-2"},  // the TI-83 Plus negation is the TI-89 negation, minus stays
      // The exponent, the imaginary unit and the conversion arrow as the TI-83 Plus writes them,
      // and as the TI-89 character set shows them (octal escapes: 225 is byte 95, 227 is 97).
      {"1ᴇ5+2𝑖", "1\2255+2\227"},
      {"1𝖤5+2𝒊", "1\2255+2\227"},
      {"X►DMS:Y▸Rect", "X\022DMS:Y\022Rect"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(textOf({c.line}), c.bytes);
  }
  // Every character of the TI-89 character set, with the lines broken by 0x0D.
  EXPECT_EQ(textOf({"◆αΓ", "⤴✓∈", "ÿ"}), "\x7F\x80\x82\r\x0B\x0F\x1F\r\xFF");
}

// The characters of a line with no TI-89 byte, as the error lists them.
std::vector<std::string> charactersOf(const Ti89CharError& e) {
  std::vector<std::string> characters;
  for (const Ti89MissingChar& c : e.characters) characters.push_back(c.character);
  return characters;
}

TEST(Ti89ProgramFile, NamesTheLineAndTheCharacterWithNoTi89Byte) {
  struct Case {
    std::string line;
    std::vector<std::string> characters;
    std::string what;
  };
  const std::vector<Case> cases = {
      {"Disp ʟA", {"ʟ"}, "the character ʟ (U+029F) has no TI-89 byte"},
      {"½", {"½"}, "the character ½ (U+00BD) has no TI-89 byte"},
      {"x\xF0\x9F\x99\x82",
       {"\xF0\x9F\x99\x82"},
       "the character \xF0\x9F\x99\x82 (U+1F642) has no TI-89 byte"},
      {"a\tb", {"\t"}, "the control character (U+0009) has no TI-89 byte"},
      {"\x81", {"\x81"}, "the byte 81 (not UTF-8) has no TI-89 byte"},  // no UTF-8, no symbol
      {"\x95", {"\x95"}, "the byte 95 (not UTF-8) has no TI-89 byte"},
      // Bytes that are no UTF-8 sequence count one by one: a cut sequence, an overlong '<', a
      // surrogate.
      {"\xE2\x86",
       {"\xE2", "\x86"},
       "the byte E2 (not UTF-8) has no TI-89 byte, nor has 1 other character"},
      {"\xC0\xBC",
       {"\xC0", "\xBC"},
       "the byte C0 (not UTF-8) has no TI-89 byte, nor has 1 other character"},
      {"\xED\xA0\x80",
       {"\xED", "\xA0", "\x80"},
       "the byte ED (not UTF-8) has no TI-89 byte, nor have 2 other characters"},
      // Each character once, in the order of the line.
      {"½ʟA½ʟB\x81½",
       {"½", "ʟ", "\x81"},
       "the character ½ (U+00BD) has no TI-89 byte, nor have 2 other characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      ti89ProgramFile("t", {"()", "Prgm", "Disp 1", c.line, "EndPrgm"});
      ADD_FAILURE() << "written without an error";
    } catch (const Ti89CharError& e) {
      EXPECT_EQ(e.line, 4);
      EXPECT_EQ(e.character, c.characters[0]);
      EXPECT_EQ(charactersOf(e), c.characters);
      for (const Ti89MissingChar& missing : e.characters) EXPECT_EQ(missing.line, 4);
      EXPECT_EQ(std::string(e.what()), c.what);
    }
  }
}

TEST(Ti89ProgramFile, NamesEveryCharacterWithNoTi89ByteOnEachOfItsLines) {
  // Also past the largest text: the lines after it are still read.
  const std::string long_(kMaxTi89TextBytes, 'x');
  try {
    ti89ProgramFile("t", {"()", "Prgm", "Disp \"ʟ½\"", "Disp 1", long_, "ʟ:ʟ", "EndPrgm", "€"});
    ADD_FAILURE() << "written without an error";
  } catch (const Ti89CharError& e) {
    ASSERT_EQ(e.characters.size(), 4u);
    const std::pair<long, std::string> expected[] = {{3, "ʟ"}, {3, "½"}, {6, "ʟ"}, {8, "€"}};
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(e.characters[i].line, expected[i].first);
      EXPECT_EQ(e.characters[i].character, expected[i].second);
      EXPECT_EQ(e.characters[i].program, 0u);
    }
  }
}

TEST(Ti89ProgramFile, HoldsAtMostTheTextItsLengthsCanCount) {
  // Two lines of the same length that fill the text exactly, and one byte more.
  std::string half((kMaxTi89TextBytes - 1) / 2, 'x');
  std::string file = ti89ProgramFile("big", {half, half});
  ASSERT_EQ(file.size(), 86 + 2 + kMaxTi89TextBytes + 10 + 2);
  EXPECT_EQ(fromHex("ffff"), file.substr(86, 2));
  EXPECT_THROW(ti89ProgramFile("big", {half, half + "x"}), CalcFileError);
}

TEST(Ti89Name, IsOneToEightLettersDigitsOrUnderscoresALetterFirst) {
  for (std::string_view name : {"a", "game", "GAME", "Game_2", "abcdefgh", "z9_"}) {
    EXPECT_TRUE(isValidTi89Name(name)) << name;
  }
  const std::string_view invalid[] = {"",      "abcdefghi", "2game",
                                      "_game", "my game",   "game.89p",
                                      "é",     "game-2",    std::string_view("a\0", 2)};
  for (std::string_view name : invalid) {
    EXPECT_FALSE(isValidTi89Name(name)) << name;
  }
  EXPECT_THROW(ti89ProgramFile("Game", {"()"}), std::invalid_argument);
}

TEST(Ti89Name, TheNamesTheTi89KeepsAreRefused) {
  // Commands, functions, words of the language, system variables and the numbered families, in
  // any case.
  for (std::string_view name : {"solve", "factor", "line", "sin", "ans", "Disp", "ENDPRGM", "and",
                                "getkey", "xmin", "main", "y1", "y99", "xt5", "ui12", "c3", "r1"}) {
    EXPECT_TRUE(isReservedTi89Name(name)) << name;
  }
  for (std::string_view name : {"game", "a", "x", "t", "sine", "lines", "solver", "y0", "y01",
                                "y100", "yy1", "q2", "c", "demo89", "", "abcdefghi"}) {
    EXPECT_FALSE(isReservedTi89Name(name)) << name;
  }
  try {
    ti89ProgramFile("solve", {"()", "Prgm", "", "EndPrgm"});
    ADD_FAILURE() << "written without an error";
  } catch (const CalcFileError& e) {
    EXPECT_EQ(std::string(e.what()),
              "the TI-89 keeps the name solve for itself (a command, a function or a system "
              "variable): the program needs another name, such as solve83");
  }
}

// Made by hand from the layout: the folder entry and two programs in the table, the file's size,
// then each program's zero bytes, object and checksum.
TEST(Ti89GroupFile, WritesTheBytesOfAHandMadeGroupOfTwo) {
  const std::string expected =
      fromHex("2a2a5449 38392a2a 0100 6d61696e 00000000") + std::string(40, '\0') +
      fromHex("0300") +
      // The folder "main" (1F) with two variables, at the first program's offset 114.
      fromHex("72000000 6d61696e 00000000 1f 00 0200") +
      fromHex("72000000 70726f67 00000000 12 00 0000") +
      fromHex("95000000 61620000 00000000 12 00 0000") + fromHex("bd000000 a55a") +
      fromHex(
          "00000000 001b 2829 0d 5072676d 0d0d0d 456e645072676d 00 0008 "
          "19 e4 e5 00 00 08 dc b107") +
      fromHex(
          "00000000 0020 2829 0d 5072676d 0d 44697370 20 31 0d 456e645072676d 00 0008 "
          "19 e4 e5 00 00 08 dc 8a09");
  EXPECT_EQ(ti89GroupFile({{"prog", {"()", "Prgm", "", "", "EndPrgm"}},
                           {"ab", {"()", "Prgm", "Disp 1", "EndPrgm"}}}),
            expected);
}

TEST(Ti89GroupFile, HoldsEachProgramAsItsOwnFileWould) {
  const std::vector<Ti89Program> programs = {
      {"one", {"()", "Prgm", "Disp \"α\\->\\β\"", "EndPrgm"}},
      {"two", {"()", "Prgm", "", "EndPrgm"}},
      {"three", {"()", "Prgm", "1ᴇ3\\->\\x", "EndPrgm"}},
  };
  const std::string group = ti89GroupFile(programs);
  std::size_t at = 60 + 16 * 4 + 6;
  for (const Ti89Program& program : programs) {
    SCOPED_TRACE(program.name);
    // A program file's data: its zero bytes, the object and the checksum.
    const std::string single = ti89ProgramFile(program.name, program.lines);
    const std::string data = single.substr(82);
    EXPECT_EQ(group.substr(at, data.size()), data);
    at += data.size();
  }
  EXPECT_EQ(at, group.size());
}

TEST(Ti89GroupFile, RefusesWhatNoGroupCanHold) {
  EXPECT_THROW(ti89GroupFile({}), std::invalid_argument);
  EXPECT_THROW(ti89GroupFile({{"Game", {"()"}}}), std::invalid_argument);
  const std::vector<std::string> empty = {"()", "Prgm", "", "EndPrgm"};
  try {
    ti89GroupFile({{"game", empty}, {"demo", empty}, {"game", empty}});
    ADD_FAILURE() << "written without an error";
  } catch (const CalcFileError& e) {
    EXPECT_EQ(std::string(e.what()),
              "two programs are named game: a TI-89 folder holds one variable of a name");
  }
  EXPECT_THROW(ti89GroupFile({{"game", empty}, {"factor", empty}}), CalcFileError);
  // The names are refused before the text is looked at: a character with no TI-89 byte in one of
  // two programs of one name does not hide the name.
  try {
    ti89GroupFile({{"game", {"()", "ʟA"}}, {"demo", empty}, {"game", empty}});
    ADD_FAILURE() << "written without an error";
  } catch (const Ti89CharError&) {
    ADD_FAILURE() << "the character named before the two programs of one name";
  } catch (const CalcFileError& e) {
    EXPECT_EQ(std::string(e.what()),
              "two programs are named game: a TI-89 folder holds one variable of a name");
  }
  const std::string large(kMaxTi89TextBytes, 'x');
  try {
    ti89GroupFile({{"game", empty}, {"big", {"()", large}}});
    ADD_FAILURE() << "written without an error";
  } catch (const CalcFileError& e) {
    EXPECT_EQ(std::string(e.what()),
              "the program big is too large for a TI-89 file (more than 65525 bytes of text)");
  }
}

TEST(Ti89GroupFile, NamesEveryCharacterWithNoTi89ByteWithItsProgram) {
  try {
    ti89GroupFile({{"a", {"()", "ʟA"}}, {"b", {"()", "Disp 1"}}, {"c", {"½", "x", "ʟ"}}});
    ADD_FAILURE() << "written without an error";
  } catch (const Ti89CharError& e) {
    ASSERT_EQ(e.characters.size(), 3u);
    const std::tuple<std::size_t, long, std::string> expected[] = {
        {0, 2, "ʟ"}, {2, 1, "½"}, {2, 3, "ʟ"}};
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(e.characters[i].program, std::get<0>(expected[i]));
      EXPECT_EQ(e.characters[i].line, std::get<1>(expected[i]));
      EXPECT_EQ(e.characters[i].character, std::get<2>(expected[i]));
    }
  }
}

}  // namespace
}  // namespace quorlen
