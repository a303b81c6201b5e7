#include "base/channels.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "base/file_names.h"
#include "base/paths.h"
#include "base/stop.h"
#include "base/strings.h"

namespace quorlen {

namespace {

// What the file system refused, on which file and why: "writing c:\outsput.txt: No space left
// on device".
std::string systemDetail(std::string_view action, std::string_view name, int error) {
  std::string detail(action);
  detail += ' ';
  detail += name;
  detail += ": ";
  detail += std::strerror(error);
  return detail;
}

[[noreturn]] void raiseFor(int number, std::string_view action, std::string_view name, int error) {
  throw RunTimeError(number, systemDetail(action, name, error));
}

constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;
constexpr char kEndOfFileMark = 26;

int openError(int error, bool forWriting) {
  switch (error) {
    case ENOENT:
      // Opening for writing creates the file, so only its folder can be missing.
      return forWriting ? kPathNotFound : kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EACCES:
    case EPERM:
      return kPermissionDenied;
    case EROFS:
    case EISDIR:
    case EEXIST:
    case ENXIO:
    case ETXTBSY:
      return kPathFileAccessError;
    case ENOSPC:
    case EDQUOT:
      return kDiskFull;
    case EIO:
      return kDeviceIoError;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    case ELOOP:
      // Writing never goes through a symbolic link.
      return forWriting ? kPathFileAccessError : kBadFileName;
    case ENAMETOOLONG:
      return kBadFileName;
    default:
      return forWriting ? kDeviceIoError : kFileNotFound;
  }
}

// A drive path that names one of the work files exactly.
bool isWorkFile(const std::string& path) {
  return workFileName(pathName(path)) == pathName(path);
}

// A drive path as the program writes names: backslashes between the folders.
std::string backslashed(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

int removeError(int error) {
  switch (error) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EIO:
      return kDeviceIoError;
    case ENAMETOOLONG:
      return kBadFileName;
    default:
      return kPathFileAccessError;
  }
}

// A failed read, write, truncation or close.
int transferError(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    default:
      return kDeviceIoError;
  }
}

}  // namespace

struct Channels::Channel {
  bool writing = false;
  std::string identity;  // the upper-cased drive path: one file whatever the case of its name
  std::string name;      // as the program wrote it, for the cause of a failure
  std::unique_ptr<DriveFile> file;
  std::array<char, kChannelBufferSize> buffer;
  std::size_t fill = 0;  // bytes in the buffer
  std::size_t pos = 0;   // reading: the next byte of the buffer
  bool ended = false;    // reading: the file gave its last byte, or a byte 26 was met
  bool truncatePending = false;
  long lines = 0;  // lines read or written so far
};

Channels::Channels(Drive& drive) : drive_(drive) {}

Channels::~Channels() {
  for (long n = 1; n <= kChannelCount; ++n) {
    if (channels_[n]) closeOne(n);
  }
}

void Channels::openInput(std::string_view name, long n) {
  open(name, n, false);
}

void Channels::openOutput(std::string_view name, long n) {
  open(name, n, true);
}

void Channels::open(std::string_view name, long n, bool forWriting) {
  if (name.empty()) raise(kBadFileNameOrNumber);
  if (n < 1 || n > kChannelCount) raise(kBadFileNameOrNumber);
  if (channels_[n]) raise(kFileAlreadyOpen);
  ResolvedName resolved = resolveFileName(drive_, name);
  const bool workFile = isWorkFile(resolved.path);
  if (workFile) holdFolder(std::string(pathFolder(resolved.path)));
  std::string identity = upperStr(resolved.path);
  if (forWriting) {
    if (holder(identity) != 0) raise(kFileAlreadyOpen);
  } else if (!resolved.exists) {
    raise(kFileNotFound);
  }
  auto channel = std::make_unique<Channel>();
  int e = 0;
  if (!forWriting) {
    e = drive_.openRead(resolved.path, channel->file);
  } else if (workFile) {
    MadeFile made;
    e = drive_.createNew(resolved.path, channel->file, made);
    if (e == 0) madeWorkFiles_[resolved.path] = std::move(made);
  } else {
    e = drive_.openWrite(resolved.path, channel->file);
  }
  if (e) raiseFor(openError(e, forWriting), "opening", name, e);
  channel->writing = forWriting;
  channel->name = name;
  channel->identity = std::move(identity);
  channel->truncatePending = forWriting && !workFile && resolved.exists;
  channels_[n] = std::move(channel);
}

void Channels::prepareOutput(std::string_view name, long n) {
  open(name, n, true);
  channels_[n]->truncatePending = false;
  if (std::optional<RunTimeError> e = closeOne(n)) throw *e;
}

void Channels::lockWorkFolder() {
  holdFolder("");
}

void Channels::holdFolder(const std::string& folder) {
  if (workFileLocks_.count(folder) != 0) return;
  std::unique_ptr<DriveLock> lock;
  if (int e = drive_.lock(folder, lock)) {
    if (e == EWOULDBLOCK) {
      throw RunTimeError(kPermissionDenied, "another run in this folder is using its work files");
    }
    raiseFor(openError(e, true), "locking the folder", "c:\\" + backslashed(folder), e);
  }
  workFileLocks_[folder] = std::move(lock);
}

long Channels::holder(const std::string& identity) const {
  for (long n = 1; n <= kChannelCount; ++n) {
    if (channels_[n] && channels_[n]->identity == identity) return n;
  }
  return 0;
}

bool Channels::isOpen(long n) const {
  return n >= 1 && n <= kChannelCount && channels_[n];
}

long Channels::lineCount(long n) const {
  return isOpen(n) ? channels_[n]->lines : 0;
}

Channels::Channel& Channels::reading(long n, int wrongModeError) {
  if (!isOpen(n)) raise(kBadFileNameOrNumber);
  Channel& c = *channels_[n];
  if (c.writing) raise(wrongModeError);
  return c;
}

Channels::Channel& Channels::writing(long n) {
  if (!isOpen(n)) raise(kBadFileNameOrNumber);
  Channel& c = *channels_[n];
  if (!c.writing) raise(kBadFileMode);
  return c;
}

// Makes a byte available at the read position unless the file is at its end.
bool Channels::refill(Channel& c) {
  if (c.pos < c.fill) return true;
  if (c.ended) return false;
  checkStop();
  std::size_t got = 0;
  if (int e = c.file->read(c.buffer.data(), c.buffer.size(), got)) {
    raiseFor(transferError(e), "reading", c.name, e);
  }
  c.pos = 0;
  c.fill = std::min(got, c.buffer.size());
  if (c.fill == 0) c.ended = true;
  return c.fill != 0;
}

// The next byte is there and is not the end-of-file mark, which ends the file for good.
bool Channels::hasByte(Channel& c) {
  if (!refill(c)) return false;
  if (c.buffer[c.pos] != kEndOfFileMark) return true;
  c.ended = true;
  c.pos = c.fill;
  return false;
}

bool Channels::atEnd(long n) {
  return !hasByte(reading(n, kBadFileMode));
}

std::string Channels::readLine(long n) {
  return readUntilLineEnd(n, false);
}

std::string Channels::readSourceLine(long n) {
  return readUntilLineEnd(n, true);
}

std::string Channels::readUntilLineEnd(long n, bool lineFeedEnds) {
  Channel& c = reading(n, kInputPastEnd);
  if (!hasByte(c)) raise(kInputPastEnd);
  ++c.lines;
  std::string line;
  // A carriage return right after a line feed that stayed in the line stays there too.
  bool afterLineFeed = false;
  auto take = [&](const char* data, std::size_t size) {
    std::size_t room = static_cast<std::size_t>(kMaxStringLength) - line.size();
    if (size > room) {
      // The line is longer than a string: the part that fits is dropped, reading goes on after it.
      c.pos += room;
      raise(kIllegalFunctionCall);
    }
    try {
      line.append(data, size);
    } catch (const std::bad_alloc&) {
      raise(kOutOfStringSpace);
    }
  };
  while (refill(c)) {
    const char* data = c.buffer.data();
    std::size_t end = c.pos;
    while (end < c.fill) {
      char b = data[end];
      if (b == kCarriageReturn || b == kLineFeed || b == 0 || b == kEndOfFileMark) break;
      ++end;
    }
    if (end > c.pos) {
      take(data + c.pos, end - c.pos);
      c.pos = end;
      afterLineFeed = false;
    }
    if (c.pos == c.fill) continue;
    char b = data[c.pos];
    if (b == kCarriageReturn && !afterLineFeed) {
      ++c.pos;
      if (refill(c) && c.buffer[c.pos] == kLineFeed) ++c.pos;
      return line;
    }
    if (b == kEndOfFileMark) {
      c.ended = true;
      c.pos = c.fill;
      return line;
    }
    if (b == kLineFeed && lineFeedEnds) {
      ++c.pos;
      // What readLine would do with the bytes behind the line feed decides what goes with it: a
      // carriage return right behind it would stay in the line (so it belongs to this end);
      // behind dropped zero bytes it would end the line itself, with its own line feed.
      bool skippedZero = false;
      while (refill(c) && c.buffer[c.pos] == 0) {
        ++c.pos;
        skippedZero = true;
      }
      if (refill(c) && c.buffer[c.pos] == kCarriageReturn) {
        ++c.pos;
        if (skippedZero) {
          if (refill(c) && c.buffer[c.pos] == kLineFeed) ++c.pos;
        } else {
          // readLine keeps that carriage return in its line; one behind it (zeros dropped)
          // ends that line, which then has nothing left after this piece.
          while (refill(c) && c.buffer[c.pos] == 0) ++c.pos;
          if (refill(c) && c.buffer[c.pos] == kCarriageReturn) {
            ++c.pos;
            if (refill(c) && c.buffer[c.pos] == kLineFeed) ++c.pos;
          }
        }
      }
      return line;
    }
    if (b != 0) take(data + c.pos, 1);
    afterLineFeed = b == kLineFeed;
    ++c.pos;
  }
  return line;
}

void Channels::put(Channel& c, std::string_view s) {
  while (!s.empty()) {
    std::size_t size = std::min(s.size(), c.buffer.size() - c.fill);
    std::memcpy(c.buffer.data() + c.fill, s.data(), size);
    c.fill += size;
    s.remove_prefix(size);
    if (c.fill == c.buffer.size()) flush(c);
  }
}

void Channels::writeText(long n, std::string_view s) {
  put(writing(n), s);
}

void Channels::writeLine(long n, std::string_view s) {
  Channel& c = writing(n);
  put(c, s);
  put(c, "\r\n");
  ++c.lines;
}

void Channels::writeQuoted(long n, std::string_view s) {
  Channel& c = writing(n);
  put(c, "\"");
  put(c, s);
  put(c, "\"\r\n");
  ++c.lines;
}

void Channels::flush(Channel& c) {
  checkStop();
  if (int e = writeOut(c)) raiseFor(transferError(e), "writing", c.name, e);
}

// Performs a pending truncation and writes the buffer to the file. A failure drops the buffered
// bytes, so that the same failure is reported once and not again at the close.
int Channels::writeOut(Channel& c) {
  int e = 0;
  if (c.truncatePending) e = c.file->truncate();
  if (e == 0 && c.fill > 0) e = c.file->write(c.buffer.data(), c.fill);
  c.truncatePending = false;
  c.fill = 0;
  return e;
}

// Closes a channel whatever happens; gives its failure, if any.
std::optional<RunTimeError> Channels::closeOne(long n) {
  std::unique_ptr<Channel> c = std::move(channels_[n]);
  int e = c->writing ? writeOut(*c) : 0;
  int closed = c->file->close();
  if (e == 0) e = closed;
  if (e == 0) return std::nullopt;
  return RunTimeError(transferError(e),
                      systemDetail(c->writing ? "writing" : "closing", c->name, e));
}

void Channels::closeChannels(std::initializer_list<long> numbers) {
  std::optional<RunTimeError> failure;
  for (long n : numbers) {
    if (!isOpen(n)) continue;
    std::optional<RunTimeError> e = closeOne(n);
    if (!failure) failure = std::move(e);
  }
  if (failure) throw *failure;
}

void Channels::closeAll() {
  std::optional<RunTimeError> failure;
  for (long n = 1; n <= kChannelCount; ++n) {
    if (!channels_[n]) continue;
    std::optional<RunTimeError> e = closeOne(n);
    if (!failure) failure = std::move(e);
  }
  if (failure) throw *failure;
}

void Channels::deleteFile(std::string_view name) {
  if (name.empty()) raise(kBadFileNameOrNumber);
  ResolvedName resolved = resolveFileName(drive_, name);
  if (!resolved.exists || !remove(resolved.path, name)) raise(kFileNotFound);
}

void Channels::deleteFileIfPresent(std::string_view name) {
  if (name.empty()) raise(kBadFileNameOrNumber);
  ResolvedName resolved = resolveFileName(drive_, name);
  if (resolved.exists) remove(resolved.path, name);
}

bool Channels::remove(const std::string& path, std::string_view name) {
  if (holder(upperStr(path)) != 0) raise(kFileAlreadyOpen);
  if (!isWorkFile(path)) {
    if (int e = drive_.remove(path)) raiseFor(removeError(e), "deleting", name, e);
    return true;
  }
  // A work file is deleted only while its name still stands for the file made here: a file put
  // under that name since (by hand, say) is not ours.
  auto made = madeWorkFiles_.find(path);
  if (made == madeWorkFiles_.end()) return false;
  const int e = drive_.removeIfSame(path, made->second.identity);
  if (e != 0 && e != ENOENT) raiseFor(removeError(e), "deleting", name, e);
  madeWorkFiles_.erase(made);
  return e == 0;
}

bool Channels::sameFile(std::string_view a, std::string_view b) {
  ResolvedName first = resolveFileName(drive_, a);
  ResolvedName second = resolveFileName(drive_, b);
  if (!first.exists || !second.exists) return false;
  FileIdentity one, other;
  for (auto [path, identity] : {std::pair{&first.path, &one}, std::pair{&second.path, &other}}) {
    int e = drive_.identify(*path, *identity);
    if (e == ENOENT) return false;
    if (e) raiseFor(openError(e, false), "looking at", path == &first.path ? a : b, e);
  }
  return one == other;
}

}  // namespace quorlen
