/*
 * Packs counts that never decrease into checkpoints and differences, and searches them to
 * translate line numbers. Every 128th value is a checkpoint with the offset of the bytes after it;
 * the values between are found by adding differences from there. The map's lookups rest on one
 * search, the first count not below a number, because each count is the position where a line's
 * statements end or a statement's lines begin.
 */
#include "passes/source_map.h"

#include <algorithm>
#include <cstdint>

namespace quorlen {

void CountSequence::put(unsigned char byte) {
  if (bytes_ % kBlockBytes == 0) {
    blocks_.push_back(std::make_unique<std::array<unsigned char, kBlockBytes>>());
  }
  (*blocks_.back())[bytes_ % kBlockBytes] = byte;
  ++bytes_;
}

void CountSequence::pushAny(long value) {
  if (size_ % kStride == 0) {
    checkpoints_.push_back(Checkpoint{value, bytes_});
  } else {
    const auto d = static_cast<std::uint64_t>(value - last_);
    if (d < kWide) {
      put(static_cast<unsigned char>(d));
    } else {
      // 300 after 10 differs by 290, or 0x122, and is stored as FF 22 01 and six zero bytes. They
      // may run across two blocks, as put() starts a new one when needed.
      put(kWide);
      for (int shift = 0; shift < 64; shift += 8) put(static_cast<unsigned char>(d >> shift));
    }
  }
  last_ = value;
  ++size_;
}

long CountSequence::difference(std::size_t& offset) const {
  const unsigned char first = byteAt(offset++);
  if (first != kWide) return first;
  std::uint64_t d = 0;
  for (int shift = 0; shift < 64; shift += 8) {
    d |= static_cast<std::uint64_t>(byteAt(offset++)) << shift;
  }
  return static_cast<long>(d);
}

long CountSequence::at(long index) const {
  const Checkpoint& c = checkpoints_[static_cast<std::size_t>(index / kStride)];
  long value = c.value;
  std::size_t offset = c.offset;
  // For index 300 this starts from the value at index 256, in checkpoint 2, and adds 44
  // differences.
  for (long i = index % kStride; i > 0; --i) value += difference(offset);
  return value;
}

long CountSequence::firstNotBelow(long value) const {
  // The first checkpoint not below the value; the answer is in the stretch before it, or it.
  const auto after = std::lower_bound(checkpoints_.begin(), checkpoints_.end(), value,
                                      [](const Checkpoint& c, long v) { return c.value < v; });
  // The first value is already high enough, or the sequence is empty and 0 is its size.
  if (after == checkpoints_.begin()) return 0;
  const auto stretch = static_cast<long>(after - checkpoints_.begin()) - 1;
  const Checkpoint& c = checkpoints_[static_cast<std::size_t>(stretch)];
  long index = stretch * kStride;
  long current = c.value;
  std::size_t offset = c.offset;
  const long end = std::min(size_, index + kStride);
  while (++index < end) {
    current += difference(offset);
    if (current >= value) return index;
  }
  return index;  // the next checkpoint's value, or the end
}

long CountSequence::Walk::firstNotBelow(long value) {
  const CountSequence& s = sequence_;
  // A smaller value than the last one asked may lie behind the walk, so it starts over.
  if (!started_ || value < asked_) {
    // From a lookup, then on by walking.
    started_ = true;
    index_ = s.firstNotBelow(value);
    asked_ = value;
    if (index_ == s.size()) return index_;
    const Checkpoint& c = s.checkpoints_[static_cast<std::size_t>(index_ / kStride)];
    value_ = c.value;
    offset_ = c.offset;
    for (long i = index_ % kStride; i > 0; --i) value_ += s.difference(offset_);
    return index_;
  }
  asked_ = value;
  while (index_ < s.size() && value_ < value) {
    if (++index_ == s.size()) break;
    // No difference is stored for a checkpoint, so its value and offset are taken over.
    if (index_ % kStride == 0) {
      const Checkpoint& c = s.checkpoints_[static_cast<std::size_t>(index_ / kStride)];
      value_ = c.value;
      offset_ = c.offset;
    } else {
      value_ += s.difference(offset_);
    }
  }
  return index_;
}

std::size_t CountSequence::bytesHeld() const {
  return blocks_.size() * kBlockBytes + checkpoints_.capacity() * sizeof(Checkpoint) +
         blocks_.capacity() * sizeof(blocks_[0]);
}

long SourceMap::ofStatement(long statement) const {
  if (statement < 1) return 0;
  const long index = statementEnds_.firstNotBelow(statement);
  return index == statementEnds_.size() ? 0 : index + 1;
}

long SourceMap::StatementLines::of(long statement) {
  if (statement < 1) return 0;
  const long index = walk_.firstNotBelow(statement);
  return index == map_.statementEnds_.size() ? 0 : index + 1;
}

long SourceMap::statementOfWorkLine(long workLine) const {
  // The last statement that began before this line.
  const long began = startLines_.firstNotBelow(workLine);
  if (began == 0) return 0;
  // Statements that wrote no lines share their start with the next one; the last of them is taken.
  return startStatements_.at(began - 1);
}

}  // namespace quorlen
