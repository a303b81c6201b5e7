// The TI-89 forms of the token table: what the translation renames, leaves to a rule or warns
// of, and the argument counts of the functions; and the generator refusing a form it cannot take.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "calc/ti83_program.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace quorlen {
namespace {

const Ti83Token* rowOf(std::string_view text) {
  for (const Ti83Token& token : ti83Tokens()) {
    if (token.text == text && token.model == "TI-83+") return &token;
  }
  return nullptr;
}

struct FormCase {
  std::string_view text;
  Ti89Form form;
  std::string_view ti89;
  std::vector<std::size_t> takes;    // argument counts the TI-83 Plus runs
  std::vector<std::size_t> refuses;  // and some it stops on
};

TEST(Ti89Forms, CommandsAndFunctionsOfTheTable) {
  using F = Ti89Form;
  const FormCase cases[] = {
      {"*row(", F::kSpelling, "mRow(", {3}, {2, 4}},
      {"row+(", F::kSpelling, "rowAdd(", {3}, {2, 4}},
      {"*row+(", F::kSpelling, "mRowAdd(", {4}, {3, 5}},
      {"rowSwap(", F::kSpelling, "rowSwap(", {3}, {2}},
      {"randM(", F::kSpelling, "randMat(", {2}, {1, 3}},
      {"prod(", F::kSpelling, "product(", {1, 2, 3}, {0, 4}},
      {"pxl-Test(", F::kSpelling, "pxlTest(", {2}, {1, 3}},
      {"fnInt(", F::kSpelling, "nInt(", {4, 5}, {3, 6}},
      {"₁₀^(", F::kSpelling, "10^(", {1}, {0, 2}},
      {"𝑒^(", F::kSpelling, "ℯ^(", {1}, {0, 2}},
      {"round(", F::kSpelling, "round(", {1, 2}, {0, 3}},
      {"R►Pθ(", F::kSpelling, "R▸Pθ(", {2}, {1}},
      {"ZTrig", F::kSpelling, "ZoomTrig", {}, {}},
      {"ZoomStat", F::kSpelling, "ZoomData", {}, {}},
      {"UnArchive ", F::kSpelling, "Unarchiv ", {}, {}},
      {"FnOff ", F::kSpelling, "FnOff ", {}, {}},
      {"LabelOff", F::kSpelling, "setGraph(\"Labels\",\"Off\")", {}, {}},
      {"Xmin", F::kSpelling, "xmin", {}, {}},
      {"binompdf(", F::kNone, "", {2, 3}, {1, 4}},
      {"normalcdf(", F::kNone, "", {2, 4}, {1, 3, 5}},
      {"Tangent(", F::kNone, "", {}, {}},
      {"randInt(", F::kRule, "", {2, 3}, {1, 4}},
      {"sub(", F::kRule, "", {3}, {2}},
      {"Radian", F::kRule, "", {}, {}},
      {"Fix ", F::kRule, "", {}, {}},
      {"ClrList ", F::kRule, "", {}, {}},
      {"solve(", F::kRule, "", {3, 4}, {2, 5}},
      {"Output(", F::kRule, "", {}, {}},
      {"L₁", F::kNotCommand, "", {}, {}},
      {"Str1", F::kNotCommand, "", {}, {}},
      {"π", F::kNotCommand, "", {}, {}},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    const Ti83Token* row = rowOf(c.text);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->form, c.form);
    EXPECT_EQ(row->ti89, c.ti89);
    EXPECT_EQ(row->isFunction(), !c.takes.empty());
    for (std::size_t n : c.takes) EXPECT_TRUE(row->takesArguments(n)) << n;
    for (std::size_t n : c.refuses) EXPECT_FALSE(row->takesArguments(n)) << n;
  }
}

// A command or function of the TI-83 Plus with no TI-89 form in the table would pass the
// translation with no word: every token that takes parentheses, or that is a word of a command,
// has one. A later model's token has its own warning.
TEST(Ti89Forms, EveryTi83PlusCallHasATi89FormOrNone) {
  for (const Ti83Token& token : ti83Tokens()) {
    SCOPED_TRACE(std::string(token.text));
    if (token.text.ends_with('(') && token.text != "(") {
      EXPECT_NE(token.form, Ti89Form::kNotCommand);
    }
    if (token.model != "TI-83+") {
      EXPECT_TRUE(token.form == Ti89Form::kNone || token.form == Ti89Form::kNotCommand);
    }
    for (std::string_view word : {"ClrDraw", "DispTable", "PlotsOn ", "Boxplot", "Horiz", "Trace",
                                  "ExprOff", "Pmt_Bgn", "GarbageCollect", "CoordOn", "getDate"}) {
      if (token.text == word) {
        EXPECT_NE(token.form, Ti89Form::kNotCommand);
      }
    }
  }
}

struct RefusedRow {
  std::string_view row;      // after the bytes 12 and text round(
  std::string_view message;  // part of what the generator says
};

TEST(MakeTables, RefusesAFormTheTi89CannotTake) {
  const RefusedRow rows[] = {
      {"round(\tTI-83+\tround₁(\t1-2", "no character U+2081"},
      {"round(\tTI-83+\tround\t1-2", "keeps its parenthesis"},
      {"round(\tTI-83+\tround(\t2-1", "bad argument count"},
      {"round(\tTI-83+\tround(\t16", "bad argument count"},
      {"round(\tTI-83+\tround(\t1-", "bad argument count"},
      {"round(\tTI-83+\t-\t1", "no function"},
      {"round(\tTI-83+\tround( \t1", "keeps the space"},
      {"round(\tTI-83+\trule", "expected 6 columns"},
  };
  testing::TempFolder folder;
  {
    std::ofstream charset(folder.path() / "charset.tsv");
    charset << "byte\tcodepoint\tchar\n20\tU+0020\t \n28\tU+0028\t(\n";
    for (char c = 'a'; c <= 'z'; ++c) {
      charset << std::hex << std::uppercase << int(c) << "\tU+00" << int(c) << '\t' << c << '\n';
    }
  }
  for (const RefusedRow& r : rows) {
    SCOPED_TRACE(std::string(r.row));
    std::ofstream(folder.path() / "tokens.tsv", std::ios::trunc)
        << "bytes\ttext\tascii\tmodel\tti89\targs\n12\tround(\t" << r.row << "\n";
    const e2e::HeadlessRun run = e2e::runProcess(
        folder.path(),
        {QUORLEN_MAKE_TABLES, "tokens.tsv", "charset.tsv", "tokens.cpp", "charset.cpp"}, "",
        std::chrono::seconds(20));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(r.message), std::string::npos) << run.err;
  }
  // The same row with a form it can take is generated.
  std::ofstream(folder.path() / "tokens.tsv", std::ios::trunc)
      << "bytes\ttext\tascii\tmodel\tti89\targs\n12\tround(\tround(\tTI-83+\tround(\t1-2\n";
  const e2e::HeadlessRun run = e2e::runProcess(
      folder.path(),
      {QUORLEN_MAKE_TABLES, "tokens.tsv", "charset.tsv", "tokens.cpp", "charset.cpp"}, "",
      std::chrono::seconds(20));
  EXPECT_EQ(run.status, 0) << run.err;
}

}  // namespace
}  // namespace quorlen
