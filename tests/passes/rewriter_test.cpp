#include "passes/rewriter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/strings.h"
#include "support/expected_screen.h"
#include "support/outcomes.h"
#include "support/run_rig.h"

namespace quorlen {
namespace {

using testing::errorOf;

// The opened kinds by their names on the report screens.
std::vector<std::string> kindNames(const std::vector<BlockKind>& kinds) {
  std::vector<std::string> names;
  for (BlockKind kind : kinds) names.emplace_back(blockKind(kind).reportName);
  return names;
}

struct Case {
  std::string line;
  std::string text;
  std::vector<std::string> kinds = {};
  std::optional<std::string> echo = std::nullopt;
};

const std::string kArrow = "\xFC";
const std::string kTheta = "\xC1";
const std::string kNotEqual = "\xF8";
const std::string kInsert = "\"     \"&";

const std::vector<Case> kCases = {
    // Lines without a rule pass unchanged, header and footer lines among them.
    {"Lbl A", "Lbl A"},
    {"", ""},
    {"\\NAME=DEMO", "\\NAME=DEMO"},
    {"EndPrgm", "EndPrgm"},
    {"EndIf", "EndIf"},
    {"End ", "End "},
    {"END", "END"},
    // Blocks.
    {"If A=1 Then", "If A=1 Then", {"THEN"}},
    {"Then", "Then", {"THEN"}},
    {"hen", "hen"},
    {"If A Then ", "If A Then "},
    {"While A<5", "While A<5", {"WHILE"}},
    {"While X Then", "While X Then", {"THEN", "WHILE"}},
    {"Repeat K=5", "Repeat K=5", {"REPEAT"}},
    {"Repea", "Repea"},
    {"For(I,1,10)", "For I,1,10", {"FOR"}},
    {"For(I,1,10", "For I,1,10", {"FOR"}},
    {"For(", "For ", {"FOR"}},
    {"For()", "For ", {"FOR"}},
    {"For(I,1,10) Then", "For I,1,10) Then", {"THEN", "FOR"}},
    // Call keywords: one final parenthesis is dropped, inner ones stay.
    {"Pt-On(10,20)", "PtOn 10,20"},
    {"Pt-On(10,20", "PtOn 10,20"},
    {"Pt-On(", "PtOn "},
    {"Pt-Off(10,20,2)", "PtOff 10,20,2"},
    {"Text(5,7,A)", "PxlText 5,7,A"},
    {"Text(1,2,sub(S,1,2))", "PxlText 1,2,sub(S,1,2)"},
    {"Output(1,1,A)", "Output 1+19,9+1,A"},
    // The whole second coordinate stays.
    {"Output(2,10,A)", "Output 2+19,9+10,A"},
    {"Output(12,16,\"HI,YOU\")", "Output 12+19,9+16,\"HI,YOU\""},
    // The final ")" goes only when it closes the keyword's own parenthesis, counted outside
    // strings: an inner call may have lost its own last parenthesis, the keyword's left out.
    {"For(I,1,dim(L1)", "For I,1,dim(L1)", {"FOR"}},
    {"For(I,1,dim(L1))", "For I,1,dim(L1)", {"FOR"}},
    {"Pt-On(X,abs(Y)", "PtOn X,abs(Y)"},
    {"Pt-Off(int(X),int(Y)", "PtOff int(X),int(Y)"},
    {"Output(1,1,sum(L1)", "Output 1+19,9+1,sum(L1)"},
    {"Text(1,1,\"(\")", "PxlText 1,1,\"(\""},
    {"Text(1,1,\")\")", "PxlText 1,1,\")\""},
    {"Text(1,1,\"(A)", "PxlText 1,1,\"(A)"},
    {"For(I,1,10))", "For I,1,10))", {"FOR"}},
    {"ClrHome", "ClrIO"},
    {"ClrHome ", "ClrHome "},
    {"ClrHomeX", "ClrHomeX"},
    // The Disp insertion: only for "Disp " and the rest of its line.
    {"Disp A", "Disp " + kInsert + "A"},
    {"Disp ", "Disp " + kInsert},
    {"Disp \"89 Code By Orvane\"", "Disp " + kInsert + "\"89 Code By Orvane\""},
    {"Disp", "Disp"},
    {"DispGraph", "DispGraph"},
    {"DispTable", "DispTable"},
    {"Disp\"A\"", "Disp\"A\""},
    // Special bytes: every one of each, in any combination; only the not-equal sign echoes.
    {"5" + kArrow + "A", "5\\->\\A"},
    {"1" + kArrow + "A:2" + kArrow + "B", "1\\->\\A:2\\->\\B"},
    {kTheta, "\\theta\\"},
    {kTheta + "+1" + kArrow + kTheta, "\\theta\\+1\\->\\\\theta\\"},
    {"If A" + kNotEqual + "B", "If A\\!=\\B", {}, "If A" + kNotEqual + "B"},
    {"A" + kNotEqual + "B" + kNotEqual, "A\\!=\\B\\!=\\", {}, "A" + kNotEqual + "B" + kNotEqual},
    {kArrow + kNotEqual, "\\->\\\\!=\\", {}, kArrow + kNotEqual},
    {kTheta + kNotEqual, "\\theta\\\\!=\\", {}, kTheta + kNotEqual},
    // The echo is the line as the earlier rules left it.
    {"Disp A" + kNotEqual, "Disp " + kInsert + "A\\!=\\", {}, "Disp " + kInsert + "A" + kNotEqual},
    {"Output(1,2,A" + kNotEqual + "B)",
     "Output 1+19,9+2,A\\!=\\B",
     {},
     "Output 1+19,9+2,A" + kNotEqual + "B"},
    {"If A" + kNotEqual + "B Then", "If A\\!=\\B Then", {"THEN"}, "If A" + kNotEqual + "B Then"},
    // Other high bytes pass.
    {"A\x80\xFF", "A\x80\xFF"},
};

TEST(RewriterTest, RewritesEachLineOfTheTable) {
  for (const Case& c : kCases) {
    SCOPED_TRACE("line: " + c.line);
    RewriteResult r = rewriteStatement(c.line);
    EXPECT_FALSE(r.isBlockEnd);
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(kindNames(r.openedKinds), c.kinds);
    EXPECT_EQ(r.echo, c.echo);
  }
}

// UTF-8 program text: the three symbols in their UTF-8 forms count like the single bytes.
const std::string kArrow8 = "\xE2\x86\x92";
const std::string kTheta8 = "\xCE\xB8";
const std::string kNotEqual8 = "\xE2\x89\xA0";

const std::vector<Case> kUtf8Cases = {
    {"5" + kArrow8 + "A", "5\\->\\A"},
    {kTheta8, "\\theta\\"},
    {"If A" + kNotEqual8 + "B", "If A\\!=\\B", {}, "If A" + kNotEqual8 + "B"},
    {kArrow8 + kTheta8 + kNotEqual8, "\\->\\\\theta\\\\!=\\", {}, kArrow8 + kTheta8 + kNotEqual8},
    {"1" + kArrow8 + "A:2" + kArrow + "B", "1\\->\\A:2\\->\\B"},
    {kTheta8 + kTheta, "\\theta\\\\theta\\"},
    {"A" + kNotEqual8 + "B" + kNotEqual + "C",
     "A\\!=\\B\\!=\\C",
     {},
     "A" + kNotEqual8 + "B" + kNotEqual + "C"},
    {"Disp A" + kNotEqual8,
     "Disp " + kInsert + "A\\!=\\",
     {},
     "Disp " + kInsert + "A" + kNotEqual8},
    {"If " + kTheta8 + kNotEqual8 + "1 Then",
     "If \\theta\\\\!=\\1 Then",
     {"THEN"},
     "If " + kTheta8 + kNotEqual8 + "1 Then"},
    // Other UTF-8, and cut or neighbouring sequences, pass unchanged.
    {"\xE2\x86", "\xE2\x86"},
    {"A\xE2\x86\x93", "A\xE2\x86\x93"},
    {"\xCE\xB9\xC3\xA9", "\xCE\xB9\xC3\xA9"},
    {"\xE2" + kArrow8, "\xE2\\->\\"},
    {"\xCE" + kTheta8 + "\xB8", "\xCE\\theta\\\xB8"},
};

TEST(RewriterTest, EscapesTheUtf8FormsOfTheSymbols) {
  for (const Case& c : kUtf8Cases) {
    SCOPED_TRACE("line: " + c.line);
    RewriteResult r = rewriteStatement(c.line);
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(kindNames(r.openedKinds), c.kinds);
    EXPECT_EQ(r.echo, c.echo);
  }
}

TEST(RewriterTest, OnlyTheExactLineEndIsABlockEnd) {
  RewriteResult r = rewriteStatement("End");
  EXPECT_TRUE(r.isBlockEnd);
  EXPECT_TRUE(r.openedKinds.empty());
  EXPECT_FALSE(r.echo.has_value());
  for (const char* line : {"End ", "END", "EndIf", "EndPrgm", " End", "Ends"}) {
    EXPECT_FALSE(rewriteStatement(line).isBlockEnd) << line;
  }
}

TEST(RewriterTest, OutputWithFewerThanTwoCommasRaisesFive) {
  for (const char* line : {"Output(", "Output()", "Output(3", "Output(3,4", "Output(3,4)"}) {
    EXPECT_EQ(errorOf([&] { rewriteStatement(line); }), kIllegalFunctionCall) << line;
  }
}

TEST(RewriterTest, ARewriteBeyondTheStringLimitRaisesFive) {
  std::string longest(static_cast<std::size_t>(kMaxStringLength), 'x');
  EXPECT_EQ(rewriteStatement(longest).text, longest);

  std::string disp = "Disp " + std::string(static_cast<std::size_t>(kMaxStringLength) - 5, 'x');
  EXPECT_EQ(errorOf([&] { rewriteStatement(disp); }), kIllegalFunctionCall);

  // Each escape grows the line by three bytes.
  std::string arrows(static_cast<std::size_t>(kMaxStringLength) / 3, '\xFC');
  EXPECT_EQ(errorOf([&] { rewriteStatement(arrows); }), kIllegalFunctionCall);
  std::string fits(static_cast<std::size_t>(kMaxStringLength) / 4, '\xFC');
  EXPECT_EQ(rewriteStatement(fits).text.size(), fits.size() * 4);
}

}  // namespace
}  // namespace quorlen
