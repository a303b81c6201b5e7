// Numbered text-file channels 1..255 on the drive, each with a 512-byte buffer.
//
// Names are written as the system writes them: "C:\" or "c:\" is the drive root, a backslash
// separates folders. A name resolves to an existing entry that matches it regardless of case (an
// exact-case match wins, otherwise the first in byte order); a new file gets the name as
// written. A name can never reach outside the drive root. Every failure raises RunTimeError with
// its number and leaves every channel as it was.
#pragma once

#include <array>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/drive.h"
#include "base/errors.h"

namespace quorlen {

constexpr long kChannelCount = 255;
constexpr std::size_t kChannelBufferSize = 512;

class Channels {
 public:
  explicit Channels(Drive& drive);
  ~Channels();  // closes every channel, ignoring failures
  Channels(const Channels&) = delete;
  Channels& operator=(const Channels&) = delete;

  void openInput(std::string_view name, long n);
  void openOutput(std::string_view name, long n);
  // Closes each listed channel that is open; closed ones are skipped. If writing out a buffer
  // fails, the channel is closed all the same and the failure is raised afterwards.
  void closeChannels(std::initializer_list<long> numbers);
  // Closes every open channel (the end of the program).
  void closeAll();
  bool atEnd(long n);
  std::string readLine(long n);
  // readLine for program text that may have Unix line ends: a line feed that readLine would keep
  // in the line ends it instead (with a carriage return right behind it). The result equals
  // readLine's line cut at each such line feed, but each piece has the string limit to itself.
  std::string readSourceLine(long n);
  void writeText(long n, std::string_view s);
  void writeLine(long n, std::string_view s);
  void writeQuoted(long n, std::string_view s);
  void deleteFile(std::string_view name);

  bool isOpen(long n) const;

 private:
  struct Channel;
  void open(std::string_view name, long n, bool forWriting);
  // The channel holding the file of this identity, or 0.
  long holder(const std::string& identity) const;
  Channel& reading(long n, int wrongModeError);
  std::string readUntilLineEnd(long n, bool lineFeedEnds);
  Channel& writing(long n);
  bool refill(Channel& c);
  bool hasByte(Channel& c);
  void put(Channel& c, std::string_view s);
  void flush(Channel& c);
  int writeOut(Channel& c);
  std::optional<RunTimeError> closeOne(long n);

  Drive& drive_;
  std::array<std::unique_ptr<Channel>, kChannelCount + 1> channels_;
};

}  // namespace quorlen
