// A conversion file in memory that hands out its bytes a few at a time, as a file on the disk
// does a block at a time, and counts the calls.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "convert/conversion_drive.h"

namespace quorlen::testing {

class SmallBlocks : public ConversionFile {
 public:
  explicit SmallBlocks(std::string bytes, std::size_t block)
      : bytes_(std::move(bytes)), block_(block) {}
  int readAt(std::uint64_t offset, char* data, std::size_t size, std::size_t& got) override {
    ++calls;
    got = 0;
    if (offset < bytes_.size()) {
      got = std::min<std::size_t>({size, bytes_.size() - offset, block_});
      bytes_.copy(data, got, offset);
    }
    return 0;
  }
  int writeAt(std::uint64_t offset, const char* data, std::size_t size) override {
    ++calls;
    if (bytes_.size() < offset + size) bytes_.resize(offset + size);
    bytes_.replace(offset, size, data, size);
    return 0;
  }
  int cut() override {
    bytes_.clear();
    return 0;
  }
  std::size_t blockSize() const override { return block_; }
  std::string bytes_;
  std::size_t block_;
  int calls = 0;
};

}  // namespace quorlen::testing
