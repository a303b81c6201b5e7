// Every kind of warning, and statements that look alike but get none.
#include "port/warnings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorlen {
namespace {

// A row passes when statementWarnings() gives as many warnings as the row lists and the warning at
// each index starts with the text at that index. An empty list therefore demands that the
// statement gets none.
struct Case {
  const char* name;
  std::string statement;
  std::vector<std::string> warnings;  // each: the start of one warning, in order
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Without it a failure would print the raw bytes of the object.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// The name becomes the last part of the test's name, so it has to be unique in the table and made
// of letters, digits and underscores.
std::string printName(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

class Warnings : public ::testing::TestWithParam<Case> {};

TEST_P(Warnings, AreTheOnesOfTheStatement) {
  const Case& c = GetParam();
  const std::vector<std::string> got = statementWarnings(c.statement);
  // The loop uses the index of `got` on both lists, so a difference in size has to stop the test
  // here, before c.warnings is read past its end.
  ASSERT_EQ(got.size(), c.warnings.size()) << ::testing::PrintToString(got);
  for (std::size_t i = 0; i < got.size(); ++i) {
    // Matching the start lets a row give just enough text to tell the kind: "getKey" would accept
    // "getKey: write getKey() on the TI-89".
    EXPECT_TRUE(got[i].starts_with(c.warnings[i])) << got[i];
  }
}

// The UTF-8 bytes of U+2192, the store arrow. Being a std::string, it lets `+` join the literals
// on both sides of it.
const std::string kArrow = "\xE2\x86\x92";

// The rows hold calculator text as UTF-8 bytes: L\xE2\x82\x83 is L with the subscript 3, and its
// warning must name l3. Lists end at 6, so L7 and subscript 7 expect nothing. Text inside a string
// is skipped, but an arrow ends an open string: in StringEndedByArrow the getKey after the colon
// counts, while prgmA before the arrow does not. SeveralKinds fixes the order as well as the
// kinds. A hex escape swallows hex digits that follow it, so put such text in a literal of its
// own.
INSTANTIATE_TEST_SUITE_P(
    EachKind, Warnings,
    ::testing::Values(
        Case{"GetKey", "getKey" + kArrow + "K", {"getKey: write getKey() on the TI-89"}},
        Case{"Repeat", "Repeat K=21", {"the TI-89 has no Repeat: write Loop"}},
        Case{"TextArguments", "Text(1,1,\"HI\")", {"Text( becomes PxlText"}},
        Case{"DispOfNumber", "Disp I", {"Disp of something that is not a string"}},
        Case{"DispNothing", "Disp", {"Disp of something that is not a string"}},
        Case{"DispGraph", "DispGraph", {"DispGraph: write DispG"}},
        Case{"RandInt", "randInt(1,6)" + kArrow + "A", {"randInt( is not on the TI-89"}},
        Case{"TypedList", "L1(2)" + kArrow + "A", {"L1: TI-89 lists are variables such as l1"}},
        Case{"CalculatorList",
             "Disp \"X\",L\xE2\x82\x83(1)",
             {"L\xE2\x82\x83: TI-89 lists are variables such as l3"}},
        Case{"LastTypedList", "L6(1)" + kArrow + "A", {"L6: TI-89 lists are variables such as l6"}},
        Case{"LastCalculatorList",
             "L\xE2\x82\x86(1)" + kArrow + "A",
             {"L\xE2\x82\x86: TI-89 lists are variables such as l6"}},
        Case{"SubscriptSevenIsNoList", "L\xE2\x82\x87" + kArrow + "A", {}},
        Case{"Sub", "sub(Str1,1,2)" + kArrow + "Str2", {"sub(: write mid("}},
        Case{"Length", "length(Str1)" + kArrow + "L", {"length(: write dim("}},
        Case{"Increment", "IS>(A,5)", {"IS>( is not on the TI-89"}},
        Case{"Decrement", "DS<(A,0)", {"DS<( is not on the TI-89"}},
        Case{"ProgramCall",
             "prgmGAME",
             {"prgmGAME: the TI-89 calls a program by its name: write GAME()"}},
        Case{"InputString",
             "Input \"NAME?\",Str1",
             {"Input into Str1: the TI-89 reads a string with InputStr"}},
        Case{"PromptString", "Prompt Str2", {"Input into Str2"}},
        Case{"NumericLabel", "Lbl 1", {"Lbl 1: TI-89 labels are names that begin with a letter"}},
        Case{"NumericGoto", "Goto 12", {"Goto 12: TI-89 labels"}},
        // A label with a string after it is quoted as it is written, string and all.
        Case{
            "LabelFollowedByAString",
            "Lbl 1\"AB\"",
            {"Lbl 1\"AB\": TI-89 labels are names that begin with a letter: write Lbl lbl1\"AB\""}},
        Case{"GotoIntoAnOpenString", "Goto 2\"X", {"Goto 2\"X: TI-89 labels"}},
        Case{"NumericMenuLabel",
             "Menu(\"GO\",\"A\",A,\"B\",2",
             {"Menu( jumps to label 2: TI-89 labels"}},
        Case{"EndWithSpace", "End ", {"End with spaces around it is not taken as a block end"}},
        Case{"IndentedEnd", "  End", {"End with spaces around it"}},
        Case{"LaterToken",
             "toString(A)" + kArrow + "Str1",
             {"toString( is a command of later models (TI-84+CE"}},
        Case{"LaterTokenWithSpace", "Wait 2", {"Wait is a command of later models"}},
        Case{"SeveralKinds", "If getKey=45:Disp L1", {"getKey", "L1"}},
        // Look-alikes that the TI-89 takes as converted.
        Case{"DispOfStringVariable", "Disp Str1,A", {}},
        Case{"DispOfStringVariableInAnExpression", "Disp Str1+Str2", {"Disp of something"}},
        Case{"DispOfString", "Disp \"getKey L1 sub(\"", {}},
        Case{"InsideAString", "\"Repeat randInt(prgmX Lbl 1\"" + kArrow + "Str1", {}},
        Case{"StringEndedByArrow", "\"prgmA" + kArrow + "Str1:getKey", {"getKey"}},
        Case{"LetterLabel", "Lbl A1", {}}, Case{"LabelNamedLikeAList", "Goto L1", {}},
        Case{"ListOfSevenIsAVariable", "L7" + kArrow + "A", {}}, Case{"PlainEnd", "End", {}},
        Case{"MenuOfLetterLabels", "Menu(\"GO\",\"A\",A1,\"B\",B)", {}},
        Case{"MalformedMenuIsAnError", "Menu(\"GO\",\"A\")", {}}, Case{"EndIf", "EndIf", {}},
        Case{"InputNumber", "Input \"N?\",N", {}}, Case{"PlainFor", "For(I,1,10)", {}},
        Case{"CapitalsAreVariables", "RED+BLUE" + kArrow + "A", {}}),
    printName);

}  // namespace
}  // namespace quorlen
