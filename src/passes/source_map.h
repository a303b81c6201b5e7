// Where the lines of one conversion come from: source lines to statements (the splitter),
// statements to work-file lines (the first pass), and so every work-file and target-file line
// back to the line of the source it stands for. Lines are counted from 1.
//
// A long program has millions of lines, so the map keeps each count as its difference from the
// one before, a byte for the usual small ones: about three bytes a statement.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace quorlen {

// A sequence of counts that never decreases, appended one at a time.
class CountSequence {
 public:
  void push(long value) {
    // The usual case inline: a small difference within the current block.
    const auto d = static_cast<unsigned long>(value - last_);
    if (size_ % kStride != 0 && d < kWide && bytes_ % kBlockBytes != 0) {
      (*blocks_.back())[bytes_ % kBlockBytes] = static_cast<unsigned char>(d);
      ++bytes_;
      last_ = value;
      ++size_;
      return;
    }
    pushAny(value);
  }
  long size() const { return size_; }
  long at(long index) const;
  // The index of the first value not below `value`; size() when there is none.
  long firstNotBelow(long value) const;
  // firstNotBelow for values asked in increasing order: a walk from the one found before.
  class Walk {
   public:
    explicit Walk(const CountSequence& sequence) : sequence_(sequence) {}
    long firstNotBelow(long value);

   private:
    const CountSequence& sequence_;
    bool started_ = false;
    long asked_ = 0;
    long index_ = 0;
    long value_ = 0;
    std::size_t offset_ = 0;  // of the difference after index_
  };
  // The bytes the sequence holds (for the checks of its size).
  std::size_t bytesHeld() const;

 private:
  static constexpr long kStride = 128;  // values between two checkpoints
  static constexpr std::size_t kBlockBytes = 1 << 16;
  static constexpr unsigned char kWide = 0xFF;  // a difference of 255 or more follows in 8 bytes

  struct Checkpoint {
    long value;
    std::size_t offset;  // of the difference after the value
  };
  unsigned char byteAt(std::size_t offset) const {
    return (*blocks_[offset / kBlockBytes])[offset % kBlockBytes];
  }
  void put(unsigned char byte);
  void pushAny(long value);
  // The difference at `offset`, moving `offset` past it.
  long difference(std::size_t& offset) const;

  // Blocks of a fixed size, so that growing never copies what is there.
  std::vector<std::unique_ptr<std::array<unsigned char, kBlockBytes>>> blocks_;
  std::size_t bytes_ = 0;
  std::vector<Checkpoint> checkpoints_;
  long size_ = 0;
  long last_ = 0;
};

class SourceMap {
 public:
  // The splitter has written the statements of one more source line; `statements` is the
  // number of statement-file lines written so far.
  void sourceLineSplit(long statements) { statementEnds_.push(statements); }
  // The work-file lines written after the first `workLines` come from statement-file line
  // `statement`.
  void statementBegins(long statement, long workLines) {
    startLines_.push(workLines);
    startStatements_.push(statement);
  }

  // The source lines split so far.
  long sourceLinesSplit() const { return statementEnds_.size(); }
  // The source line that statement-file line `statement` stands on; 0 when there is none.
  long ofStatement(long statement) const;
  // ofStatement for statements asked in increasing order, each asked after the one before.
  class StatementLines {
   public:
    explicit StatementLines(const SourceMap& map) : map_(map), walk_(map.statementEnds_) {}
    long of(long statement);

   private:
    const SourceMap& map_;
    CountSequence::Walk walk_;
  };
  // The statement-file line that work-file line `workLine` comes from; 0 for the framing lines
  // in front of the first statement.
  long statementOfWorkLine(long workLine) const;
  // The source line of a work-file (and so of a target-file) line; 0 when there is none.
  long ofWorkLine(long workLine) const { return ofStatement(statementOfWorkLine(workLine)); }

  std::size_t bytesHeld() const {
    return statementEnds_.bytesHeld() + startLines_.bytesHeld() + startStatements_.bytesHeld();
  }

 private:
  CountSequence statementEnds_;  // per source line: the statements written up to its end
  // Per statement the first pass began: the work-file lines written before it, and its number.
  CountSequence startLines_;
  CountSequence startStatements_;
};

}  // namespace quorlen
