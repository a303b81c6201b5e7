#include "calc/ti83_program.h"

#include <gtest/gtest.h>

#include "support/ti83_encoder.h"

namespace quorlen {
namespace {

using testing::ti83ProgramFileOf;

TEST(Ti83ProgramText, ReadsASmallProgram) {
  std::string text = "ClrHome\r\nDisp \"HELLO\"\r\n5→A:If A≠θ\r\nThen\r\nEnd";
  EXPECT_EQ(ti83ProgramText(ti83ProgramFileOf(text)), text);
}

}  // namespace
}  // namespace quorlen
