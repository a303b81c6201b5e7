// The blocks that an End closes: one table of their kinds, and the stack of the blocks open in
// the second pass.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace quorlen {

enum class BlockKind : std::uint8_t { kThen, kFor, kWhile, kRepeat };

struct BlockKindRow {
  BlockKind kind;
  // The statement opens the block when it begins with `opening`, or for a Then, ends with it.
  std::string_view opening;
  bool openingAtEnd;
  std::string_view reportName;  // on the unbalanced-block report screen: "THEN"
  std::string_view endKeyword;  // the End that closes it on the TI-89: "EndIf"
  std::string_view sourceName;  // the block as the TI-83 Plus program writes it: "If … Then"
};

// In the order in which a statement's kinds are found.
inline constexpr BlockKindRow kBlockKinds[] = {
    {BlockKind::kThen, "Then", true, "THEN", "EndIf", "If … Then"},
    {BlockKind::kFor, "For(", false, "FOR", "EndFor", "For("},
    {BlockKind::kWhile, "While", false, "WHILE", "EndWhile", "While"},
    {BlockKind::kRepeat, "Repeat", false, "REPEAT", "End", "Repeat"},
};

constexpr const BlockKindRow& blockKind(BlockKind kind) {
  return kBlockKinds[static_cast<std::size_t>(kind)];
}

// The open blocks, innermost last, by the work-file line each was opened on. Any number of
// blocks can be open, so each costs about two bytes: its kind, and how many lines after the
// block below it it was opened (a step too large for a byte is kept aside in full).
class BlockStack {
 public:
  std::int64_t depth() const { return static_cast<std::int64_t>(kinds_.size()); }
  BlockKind topKind() const { return kinds_.back(); }

  void push(BlockKind kind, std::int64_t line) {
    kinds_.push_back(kind);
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
      f(kinds_[i], line);
    }
  }

 private:
  static constexpr std::uint8_t kFar = 255;
  std::vector<BlockKind> kinds_;
  std::vector<std::uint8_t> steps_;
  std::vector<std::int64_t> farSteps_;
  std::int64_t topLine_ = 0;
};

}  // namespace quorlen
