// Bytes kept in the order they come, in memory while they are few and in a private file once
// they are many: the messages of a long program, which can outgrow the program itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "convert/conversion_drive.h"
#include "convert/diagnostic.h"

namespace quorlen {

class ByteSpool {
 public:
  // Past `inMemory` bytes the spool moves into a file from `makeFile`.
  explicit ByteSpool(MakeConversionFile makeFile, std::size_t inMemory = std::size_t{1} << 20);
  // Throws std::system_error when the file cannot be made or written.
  void append(std::string_view bytes);
  bool empty() const { return size_ == 0; }
  std::uint64_t size() const { return size_; }

  // Reads the bytes from the start; the spool takes no more appends meanwhile.
  class Reader {
   public:
    // The next `n` bytes, or false at the end (or after a failed read, which throws).
    bool read(char* data, std::size_t n);
    // The next piece of any length; false at the end.
    bool piece(std::string_view& bytes);

   private:
    friend class ByteSpool;
    explicit Reader(ByteSpool& spool) : spool_(spool) {}
    bool fill();
    ByteSpool& spool_;
    std::uint64_t offset_ = 0;  // of the next byte to fetch
    std::vector<char> block_;
    std::size_t at_ = 0;
  };
  Reader reader();

 private:
  void writeOut();
  MakeConversionFile makeFile_;
  std::size_t inMemory_;
  std::string memory_;  // everything, until the file is made; then the bytes not yet written
  std::unique_ptr<ConversionFile> file_;
  std::uint64_t written_ = 0;  // bytes in the file
  std::uint64_t size_ = 0;
};

// Diagnostics in a ByteSpool, read back in the order they were added.
class DiagnosticSpool {
 public:
  explicit DiagnosticSpool(MakeConversionFile makeFile, std::size_t inMemory = std::size_t{1} << 20)
      : bytes_(std::move(makeFile), inMemory) {}
  void add(const Diagnostic& d);
  bool empty() const { return bytes_.empty(); }

  class Reader {
   public:
    bool next(Diagnostic& d);

   private:
    friend class DiagnosticSpool;
    explicit Reader(ByteSpool::Reader r) : bytes_(std::move(r)) {}
    ByteSpool::Reader bytes_;
  };
  Reader reader() { return Reader(bytes_.reader()); }

 private:
  ByteSpool bytes_;
};

// Diagnostics that come nearly in the order of the lines, put in that order before they go out:
// a spool in which they are read back and sorted only when one came out of order.
class LineOrderedSpool {
 public:
  explicit LineOrderedSpool(const MakeConversionFile& make) : make_(make), spool_(make) {}
  void add(const Diagnostic& d) {
    inOrder_ = inOrder_ && d.line >= last_;
    last_ = d.line;
    spool_.add(d);
  }
  // Every diagnostic added, by line (those of one line in the order added).
  DiagnosticSpool& sorted();

 private:
  MakeConversionFile make_;
  DiagnosticSpool spool_;
  bool inOrder_ = true;
  long last_ = 0;
};

}  // namespace quorlen
