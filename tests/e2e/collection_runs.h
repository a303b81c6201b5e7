// The collections of the end-to-end tests: the program run on them, the programs they hold, and
// what their messages and folders are made of.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_folder.h"
#include "support/text_files.h"
#include "support/ti83_encoder.h"

namespace quorlen::e2e {

inline HeadlessRun quorlen(const testing::TempFolder& folder, std::vector<std::string> args,
                           const std::string& input = "") {
  // convert as the interactive run converts, not translated
  if (!args.empty() && args[0] == "convert") args.insert(args.begin() + 1, "--exact");
  args.insert(args.begin(), QUORLEN_BINARY);
  return runProcess(folder.path(), args, input, std::chrono::seconds(60));
}

inline const std::string kArrow = "\xE2\x86\x92";
// Warnings on lines 2 and 3 (in the exact conversion).
inline const std::string kGame =
    quorlen::testing::textFile({"ClrHome", "getKey" + kArrow + "K", "Disp K"});
inline const std::string kHello = quorlen::testing::textFile({"ClrHome", "Disp \"HELLO\""});
inline const std::string kBad = quorlen::testing::textFile({"ClrHome", "Output(1,\"X\")"});
// A warning on line 2 that the translation leaves.
inline const std::string kLargeText =
    quorlen::testing::textFile({"ClrHome", "Text(-1,1,1,\"BIG\")"});

inline std::string programEntry(const std::string& text, const std::string& name) {
  return quorlen::testing::ti83Entry(
      quorlen::testing::ti83ProgramData(quorlen::testing::ti83TokensOf(text)), 0x05, name);
}

inline std::string programFile(const std::string& text, const std::string& name) {
  return quorlen::testing::ti83FileOf({programEntry(text, name)});
}

// The entries of a folder without those the test put there itself.
inline std::vector<std::string> namesIn(const testing::TempFolder& folder, const std::string& sub) {
  return testing::namesIn(folder.path() / sub);
}

inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', from)) {
    lines.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  if (from < text.size()) lines.push_back(text.substr(from) + "<no line end>");
  return lines;
}

// The start of each line, enough to tell the messages apart.
inline std::vector<std::string> heads(const std::string& text, std::size_t length) {
  std::vector<std::string> out;
  for (const std::string& line : linesOf(text)) out.push_back(line.substr(0, length));
  return out;
}

}  // namespace quorlen::e2e
