#include "passes/second_pass.h"

#include <cstdint>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/strings.h"
#include "passes/rewriter.h"

namespace quorlen {

namespace {

constexpr long kWorkChannel = 1;
constexpr long kTargetChannel = 2;
constexpr std::int64_t kHeaderLines = 7;

constexpr std::string_view kKinds[] = {"THEN", "FOR", "WHILE", "REPEAT"};

std::uint8_t kindCode(std::string_view kind) {
  for (std::uint8_t i = 0; i < 4; ++i) {
    if (kKinds[i] == kind) return i;
  }
  return 3;  // the rewriter opens no other kinds
}

// The open blocks, innermost last. Any number of blocks can be open, so each costs about two
// bytes: its kind, and how many lines after the block below it it was opened (a step too large
// for a byte is kept aside in full).
class BlockStack {
 public:
  std::int64_t depth() const { return static_cast<std::int64_t>(kinds_.size()); }
  std::string_view topKind() const { return kKinds[kinds_.back()]; }

  void push(std::string_view kind, std::int64_t line) {
    kinds_.push_back(kindCode(kind));
    std::int64_t step = line - topLine_;
    if (step < kFar) {
      steps_.push_back(static_cast<std::uint8_t>(step));
    } else {
      steps_.push_back(kFar);
      farSteps_.push_back(step);
    }
    topLine_ = line;
  }

  void pop() {
    std::int64_t step = steps_.back();
    if (step == kFar) {
      step = farSteps_.back();
      farSteps_.pop_back();
    }
    topLine_ -= step;
    steps_.pop_back();
    kinds_.pop_back();
  }

  // Calls f(kind, line) for each open block, the outermost first.
  template <typename F>
  void forEach(F f) const {
    std::int64_t line = 0;
    std::size_t far = 0;
    for (std::size_t i = 0; i < kinds_.size(); ++i) {
      line += steps_[i] == kFar ? farSteps_[far++] : steps_[i];
      f(kKinds[kinds_[i]], line);
    }
  }

 private:
  static constexpr std::uint8_t kFar = 255;
  std::vector<std::uint8_t> kinds_;
  std::vector<std::uint8_t> steps_;
  std::vector<std::int64_t> farSteps_;
  std::int64_t topLine_ = 0;
};

std::string lineNumber(std::int64_t lineCounter) {
  return formatNumber(static_cast<double>(lineCounter - kHeaderLines));
}

// Rewrites one work-file line; a failure names the line and the statement it held.
RewriteResult rewriteLine(const std::string& line, std::int64_t lineCounter) {
  try {
    return rewriteStatement(line);
  } catch (const RunTimeError& error) {
    const std::string where =
        lineCounter > kHeaderLines
            ? "in the converted line " + std::to_string(lineCounter - kHeaderLines)
            : "in the header line " + std::to_string(lineCounter);
    throw RunTimeError(error.number(), where + ": " + line);
  }
}

[[noreturn]] void reportTooManyEnds(Console& console, std::int64_t lineCounter) {
  console.clearScreen();
  console.setColor(14);
  console.printLine("Please Check Your code for If Then/End Statements");
  console.setColor(13);
  console.printLine("There is more End's than For's Then's or While's");
  console.setColor(15);
  console.printLine("Please Check");
  console.setColor(13);
  console.printText("On Line:");
  console.printLine(lineNumber(lineCounter));
  console.takeKey();
  endProgram(kExitFailed);
}

[[noreturn]] void reportOpenBlocks(Console& console, const BlockStack& blocks) {
  console.clearScreen();
  console.setColor(14);
  console.printLine("Please Check Your code for If Then/End Statements");
  console.setColor(13);
  console.printLine("There are more Then's, For's, While's");
  console.setColor(15);
  console.printLine("Please Look At the Following");
  blocks.forEach([&console](std::string_view kind, std::int64_t line) {
    console.setColor(11);
    console.printText(kind);
    console.setColor(13);
    console.printText(" On Line:");
    console.setColor(12);
    console.printLine(lineNumber(line));
  });
  console.setColor(0);
  console.takeKey();
  endProgram(kExitFailed);
}

}  // namespace

std::string_view endKeyword(std::string_view kind) {
  if (kind == "THEN") return "EndIf";
  if (kind == "FOR") return "EndFor";
  if (kind == "WHILE") return "EndWhile";
  return "End";
}

void runSecondPass(RunState& state) {
  Console& console = state.console;
  Channels& channels = state.channels;
  const std::string targetFile = state.targetFile();

  channels.closeChannels({kWorkChannel, kTargetChannel});
  channels.openInput(kWorkFile, kWorkChannel);
  channels.openOutput(targetFile, kTargetChannel);

  BlockStack blocks;
  std::int64_t lineCounter = 0;
  while (!channels.atEnd(kWorkChannel)) {
    std::string line = channels.readLine(kWorkChannel);
    ++lineCounter;
    console.setColor(13);
    RewriteResult result = rewriteLine(line, lineCounter);
    // The header names the program; a name that ends in Then opens nothing.
    if (lineCounter > kHeaderLines) {
      for (const std::string& kind : result.openedKinds) blocks.push(kind, lineCounter);
    }
    if (result.isBlockEnd) {
      if (blocks.depth() == 0) {
        if (state.sourceMap) state.sourceMap->extraEnd(lineCounter);
        reportTooManyEnds(console, lineCounter);
      }
      console.printText("Fixing ");
      console.printLine(blocks.topKind());
      channels.writeLine(kTargetChannel, endKeyword(blocks.topKind()));
      blocks.pop();
    } else {
      if (result.echo) console.printLine(*result.echo);
      channels.writeLine(kTargetChannel, result.text);
    }
  }
  if (blocks.depth() != 0) {
    if (state.sourceMap) {
      blocks.forEach([&state](std::string_view kind, std::int64_t line) {
        state.sourceMap->blockLeftOpen(kind, static_cast<long>(line));
      });
    }
    reportOpenBlocks(console, blocks);
  }

  console.clearScreen();
  channels.closeChannels({kWorkChannel, kTargetChannel});
  channels.openOutput(kWorkFile, kWorkChannel);
  channels.openInput(targetFile, kTargetChannel);
  while (!channels.atEnd(kTargetChannel)) {
    channels.writeLine(kWorkChannel, channels.readLine(kTargetChannel));
  }

  console.setColor(12);
  channels.closeChannels({kWorkChannel, kTargetChannel});
  channels.openInput(kWorkFile, kWorkChannel);
  while (!channels.atEnd(kWorkChannel)) console.printLine(channels.readLine(kWorkChannel));
  console.setColor(14);
}

}  // namespace quorlen
