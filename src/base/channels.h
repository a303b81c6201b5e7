// Numbered text-file channels 1..255 on the drive, each with a 512-byte buffer.
//
// Names are written as the system writes them: "C:\" or "c:\" is the drive root, a backslash
// separates folders. A name resolves to an existing entry that matches it regardless of case (an
// exact-case match wins, otherwise the first in byte order); a new file gets the name as
// written. A name can never reach outside the drive root, and nothing is ever written through a
// symbolic link (error 75). Every failure raises RunTimeError with its number and leaves every
// channel as it was.
//
// The work files outsput.txt and outsput2.txt are the converter's own: their names stand for
// those exact files only, and the first open of either takes an exclusive lock on the pair in
// their folder (error 70 while another run holds it), held until outsput2.txt is deleted or the
// channels end.
#pragma once

#include <array>
#include <initializer_list>
#include <map>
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
  // Checks that the file can be opened for writing as channel n, with the errors of openOutput,
  // and creates it empty when it is missing; an existing file keeps its content. Channel n is
  // closed again when it returns.
  void prepareOutput(std::string_view name, long n);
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
  // deleteFile, but a name that stands for no file is not an error.
  void deleteFileIfPresent(std::string_view name);
  // Both names stand for one existing file: the same file on the drive, whatever its names.
  // Raises as a lookup of the names does; a name of no file gives false.
  bool sameFile(std::string_view a, std::string_view b);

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
  void remove(const std::string& path, std::string_view name);
  // Takes the lock of the work files in the folder of `path` when it names one of them.
  void holdWorkFiles(const std::string& path);

  Drive& drive_;
  std::array<std::unique_ptr<Channel>, kChannelCount + 1> channels_;
  std::map<std::string, std::unique_ptr<DriveLock>> workFileLocks_;  // by folder
};

}  // namespace quorlen
