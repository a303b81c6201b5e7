// Program text as today's tools export it: UTF-8 symbols, a byte-order mark, Unix line ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/expected_files.h"
#include "support/child_process.h"

namespace quorlen::e2e {
namespace {

TEST(Utf8Program, ConvertsLikeItsSingleByteForm) {
  // The same program twice: once with the single bytes 252, 193 and 248 and CR LF line ends,
  // once in UTF-8 behind a byte-order mark with line feeds alone. Both give one target file. The
  // store arrow ends the open string in both forms.
  const std::string bytes =
      "ClrHome\r\n5\xfc"
      "A:A\xfc\xc1\r\nIf A\xf8\xc1:Then\r\n\"\xc1\xfc"
      "Str1:Disp Str1\r\nEnd\r\n";
  const std::string utf8 =
      "\xef\xbb\xbf"
      "ClrHome\n5\xe2\x86\x92"
      "A:A\xe2\x86\x92\xce\xb8\nIf A\xe2\x89\xa0\xce\xb8:Then\n"
      "\"\xce\xb8\xe2\x86\x92Str1:Disp Str1\nEnd\n";
  const std::vector<std::string> expected = header("prog", "out") +
                                            std::vector<std::string>{"ClrIO",
                                                                     "5\\->\\A",
                                                                     "A\\->\\\\theta\\",
                                                                     "If A\\!=\\\\theta\\ Then",
                                                                     "\"\\theta\\\"\\->\\Str1",
                                                                     "Disp \"     \"&Str1",
                                                                     "EndIf"} +
                                            kFooter;
  for (const std::string& source : {bytes, utf8}) {
    testing::TempFolder folder;
    folder.write("PROG.txt", source);
    const HeadlessRun run = runHeadless(folder.path(), "out\rprog\rk");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(folder.read("out.txt"), crlf(expected));
    EXPECT_EQ(folder.read("PROG.txt"), source);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"PROG.txt", "out.txt"}));
  }
}

}  // namespace
}  // namespace quorlen::e2e
