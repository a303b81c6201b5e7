/*
 * Keeps bytes in the order of arrival and reads them back from the start, with diagnostics packed
 * into them as records. Bytes gather in memory_ until they pass a limit; after that a private file
 * takes them in blocks, and memory_ holds just the part not yet written. A reader works on a
 * reference to its spool, so the spool must outlive it.
 */
#include "convert/spool.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

namespace quorlen {

namespace {

constexpr std::size_t kBlock = 64 * 1024;

[[noreturn]] void fail(int e, const char* what) {
  throw std::system_error(e, std::generic_category(), what);
}

}  // namespace

ByteSpool::ByteSpool(MakeConversionFile makeFile, std::size_t inMemory)
    : makeFile_(std::move(makeFile)), inMemory_(inMemory) {}

void ByteSpool::append(std::string_view bytes) {
  memory_.append(bytes);
  size_ += bytes.size();
  // The file is made once, by the append that passes the limit. With the default of 1 MiB that
  // append also writes everything out at once, since memory_ is then well over kBlock; a limit
  // below kBlock leaves the bytes waiting for a full block.
  if (!file_ && memory_.size() > inMemory_) {
    if (const int e = makeFile_(file_)) fail(e, "keeping the messages");
  }
  if (file_ && memory_.size() >= kBlock) writeOut();
}

void ByteSpool::writeOut() {
  if (memory_.empty()) return;
  if (const int e = file_->writeAt(written_, memory_.data(), memory_.size())) {
    fail(e, "keeping the messages");
  }
  written_ += memory_.size();
  memory_.clear();
}

ByteSpool::Reader ByteSpool::reader() {
  // The reader of a spool with a file looks only at the file, so the tail in memory_ must reach it
  // first.
  if (file_) writeOut();
  return Reader(*this);
}

bool ByteSpool::Reader::fill() {
  if (!spool_.file_) {
    // Without a file the whole content is one block. Setting offset_ to its size makes the next
    // call report the end.
    if (offset_ != 0 || spool_.memory_.empty()) return false;
    block_.assign(spool_.memory_.begin(), spool_.memory_.end());
    offset_ = block_.size();
    at_ = 0;
    return true;
  }
  block_.resize(kBlock);
  std::size_t got = 0;
  if (const int e = spool_.file_->readAt(offset_, block_.data(), block_.size(), got)) {
    fail(e, "reading the messages back");
  }
  block_.resize(got);
  offset_ += got;
  at_ = 0;
  return got != 0;
}

bool ByteSpool::Reader::read(char* data, std::size_t n) {
  while (n > 0) {
    if (at_ == block_.size() && !fill()) return false;
    const std::size_t k = std::min(n, block_.size() - at_);
    std::memcpy(data, block_.data() + at_, k);
    at_ += k;
    data += k;
    n -= k;
  }
  return true;
}

bool ByteSpool::Reader::piece(std::string_view& bytes) {
  if (at_ == block_.size() && !fill()) return false;
  // The view points into block_, which the next fill overwrites, so the caller must use the piece
  // before asking for another.
  bytes = std::string_view(block_.data() + at_, block_.size() - at_);
  at_ = block_.size();
  return true;
}

void DiagnosticSpool::add(const Diagnostic& d) {
  // The line, whether it is an error, the length of the text, whether it is about the target,
  // whether it is a note, the length of the rule's name; then the text and the rule's name.
  char head[19];
  const auto line = static_cast<std::int64_t>(d.line);
  const auto size = static_cast<std::uint32_t>(d.text.size());
  const auto ruleSize = static_cast<std::uint32_t>(d.rule.size());
  // The fields lie at offsets 0, 8, 9, 13, 14 and 15, in all 8+1+4+1+1+4 = 19 bytes. They are
  // copied with memcpy because 9 and 15 are not aligned for integers; next must read the same
  // layout.
  std::memcpy(head, &line, 8);
  head[8] = d.isError ? 1 : 0;
  std::memcpy(head + 9, &size, 4);
  head[13] = d.aboutTarget ? 1 : 0;
  head[14] = d.isNote ? 1 : 0;
  std::memcpy(head + 15, &ruleSize, 4);
  bytes_.append(std::string_view(head, sizeof head));
  bytes_.append(d.text);
  bytes_.append(d.rule);
}

bool DiagnosticSpool::Reader::next(Diagnostic& d) {
  char head[19];
  if (!bytes_.read(head, sizeof head)) return false;
  std::int64_t line = 0;
  std::uint32_t size = 0;
  std::uint32_t ruleSize = 0;
  std::memcpy(&line, head, 8);
  std::memcpy(&size, head + 9, 4);
  std::memcpy(&ruleSize, head + 15, 4);
  d.line = static_cast<long>(line);
  d.isError = head[8] != 0;
  d.aboutTarget = head[13] != 0;
  d.isNote = head[14] != 0;
  d.text.resize(size);
  d.rule.resize(ruleSize);
  return bytes_.read(d.text.data(), size) && bytes_.read(d.rule.data(), ruleSize);
}

DiagnosticSpool& LineOrderedSpool::sorted() {
  if (inOrder_) return spool_;
  std::vector<Diagnostic> all;
  {
    DiagnosticSpool::Reader reader = spool_.reader();
    for (Diagnostic d; reader.next(d);) all.push_back(std::move(d));
  }
  // The sort must be stable, so that messages of one line keep the order in which they were added.
  std::stable_sort(all.begin(), all.end(),
                   [](const Diagnostic& x, const Diagnostic& y) { return x.line < y.line; });
  spool_ = DiagnosticSpool(make_);
  for (const Diagnostic& d : all) spool_.add(d);
  inOrder_ = true;
  return spool_;
}

}  // namespace quorlen
