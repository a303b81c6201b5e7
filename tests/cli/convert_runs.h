// The convert command as the tests of cli/ run it, and the program they run it on.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/text_files.h"

namespace quorlen::e2e {

// The conversion the interactive run makes, not translated.
inline HeadlessRun convert(const testing::TempFolder& folder, std::vector<std::string> args) {
  args.insert(args.begin(), {QUORLEN_BINARY, "convert", "--exact"});
  return runProcess(folder.path(), args, "", std::chrono::seconds(60));
}

inline const std::string kArrow = "\xE2\x86\x92";

// A program the token table spells, with a warning on line 3 and a menu.
inline const std::string kGame = quorlen::testing::textFile({
    "ClrHome:0" + kArrow + "S",
    "Menu(\"GAME\",\"PLAY\",A,\"QUIT\",Q)",
    "Lbl A:Repeat K",
    "getKey" + kArrow + "K",
    "End",
    "If S\xE2\x89\xA0"
    "0:Then",
    "Disp \"SCORE\",S",
    "End",
    "Lbl Q",
});

}  // namespace quorlen::e2e
