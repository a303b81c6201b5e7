// The header of token codes that the table generator writes from the token table's names: one
// constant a row, and a build that stops on a name that is no constant's or is taken twice.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "calc/ti83_program.h"
#include "calc/ti83_token_codes.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace quorlen {
namespace {

constexpr std::string_view kColumns = "bytes\ttext\tascii\tmodel\tti89\targs\tname\n";

struct Generated {
  int status;
  std::string err;
  std::string codes;  // the header written, "" when there is none
};

Generated generate(const testing::TempFolder& folder, const std::string& tokens) {
  std::ofstream(folder.path() / "charset.tsv", std::ios::trunc)
      << "byte\tcodepoint\tchar\n20\tU+0020\t \n28\tU+0028\t(\n";
  std::ofstream(folder.path() / "tokens.tsv", std::ios::trunc) << tokens;
  std::filesystem::remove(folder.path() / "codes.h");
  const e2e::HeadlessRun run = e2e::runProcess(
      folder.path(),
      {QUORLEN_MAKE_TABLES, "tokens.tsv", "charset.tsv", "tokens.cpp", "charset.cpp", "codes.h"},
      "", std::chrono::seconds(20));
  std::ostringstream codes;
  codes << std::ifstream(folder.path() / "codes.h").rdbuf();
  return {run.status, run.err, codes.str()};
}

TEST(TokenCodes, OneConstantForEachRowByItsName) {
  testing::TempFolder folder;
  const Generated g = generate(folder, std::string(kColumns) +
                                           "04\t→\t->\tTI-83+\t-\t-\tkStore\n"
                                           "BB0A\trandInt(\trandInt(\tTI-83+\trule\t-\tkRandInt\n"
                                           "BBD7\t\\\\\t\\\\\tTI-84+\t-\t-\tkBackslash\n");
  ASSERT_EQ(g.status, 0) << g.err;
  EXPECT_NE(g.codes.find("std::uint16_t kStore = 0x0004;"), std::string::npos) << g.codes;
  EXPECT_NE(g.codes.find("std::uint16_t kRandInt = 0xBB0A;"), std::string::npos) << g.codes;
  // A backslash at the end of a comment would swallow the next line.
  EXPECT_NE(g.codes.find("kBackslash = 0xBBD7;  // \"\\\\\"\n"), std::string::npos) << g.codes;
}

TEST(TokenCodes, RefusesANameThatIsNoConstantsOrIsTakenTwice) {
  struct Refused {
    std::string_view rows;
    std::string_view message;
  };
  const Refused cases[] = {
      {"04\t→\t->\tTI-83+\t-\t-\tStore\n", "'Store' is no constant's name"},
      {"04\t→\t->\tTI-83+\t-\t-\tkstore\n", "'kstore' is no constant's name"},
      {"04\t→\t->\tTI-83+\t-\t-\tkStore-\n", "'kStore-' is no constant's name"},
      {"04\t→\t->\tTI-83+\t-\t-\tk\n", "'k' is no constant's name"},
      {"04\t→\t->\tTI-83+\t-\t-\t\n", "'' is no constant's name"},
      {"04\t→\t->\tTI-83+\t-\t-\tkStore\n05\tBoxplot\tBoxplot\tTI-83+\tnone\t-\tkStore\n",
       "the name kStore is row 04's"},
  };
  testing::TempFolder folder;
  for (const Refused& c : cases) {
    SCOPED_TRACE(std::string(c.rows));
    const Generated g = generate(folder, std::string(kColumns) + std::string(c.rows));
    EXPECT_EQ(g.status, 1);
    EXPECT_NE(g.err.find(c.message), std::string::npos) << g.err;
    EXPECT_EQ(g.codes, "");
  }
  // The header needs the column of names.
  const Generated g =
      generate(folder, "bytes\ttext\tascii\tmodel\tti89\targs\n04\t→\t->\tTI-83+\t-\t-\n");
  EXPECT_EQ(g.status, 1);
  EXPECT_NE(g.err.find("no column of names"), std::string::npos) << g.err;
}

// The names the translation's kinds of tokens rest on hold the rows they are named for.
TEST(TokenCodes, TheBuildsHeaderHoldsTheTablesCodes) {
  struct Named {
    std::uint16_t code;
    std::string_view text;
  };
  namespace code = tables::code;
  const Named names[] = {
      {code::kStore, "→"},   {code::kLetterA, "A"}, {code::kLetterZ, "Z"},   {code::kTheta, "θ"},
      {code::kSmallK, "k"},  {code::kSmallL, "l"},  {code::kMatrixJ, "[J]"}, {code::kList6, "L₆"},
      {code::kStr0, "Str0"}, {code::kPic0, "Pic0"}, {code::kY0, "Y₀"},       {code::kLineEnd, "\n"},
  };
  for (const Named& n : names) {
    SCOPED_TRACE(std::string(n.text));
    const Ti83Token* row = nullptr;
    for (const Ti83Token& token : ti83Tokens()) {
      const auto b0 = static_cast<unsigned char>(token.bytes[0]);
      const unsigned value =
          token.bytes.size() == 1 ? b0 : b0 << 8 | static_cast<unsigned char>(token.bytes[1]);
      if (value == n.code) row = &token;
    }
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text, n.text);
  }
}

}  // namespace
}  // namespace quorlen
