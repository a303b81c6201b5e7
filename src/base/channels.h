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
// those exact files only, opening one for writing always makes it a new file (a left-over entry
// of that name is removed, never written), and deleting one deletes it only while the name still
// stands for the file these channels made. Their folder is locked against other runs (error 70
// while another run holds it) from the first use of a work file in it, or from lockWorkFolder,
// until the channels end.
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
  // A work file that these channels did not make, or no longer stand for, counts as no file.
  void deleteFile(std::string_view name);
  // deleteFile, but a name that stands for no file is not an error.
  void deleteFileIfPresent(std::string_view name);
  // Takes the lock of the folder of the work files of the drive root now, as a run does before
  // its first screen: 70 while another run holds it.
  void lockWorkFolder();
  // Both names stand for one existing file: the same file on the drive, whatever its names.
  // Raises as a lookup of the names does; a name of no file gives false.
  bool sameFile(std::string_view a, std::string_view b);

  bool isOpen(long n) const;
  // The lines read from or written to channel n since it was opened (0 when it is closed).
  long lineCount(long n) const;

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
  // Deletes the file at `path`; false when it is a work file that is not, or no longer, the one
  // these channels made, which then stays.
  bool remove(const std::string& path, std::string_view name);
  // Takes the lock of a folder of work files unless these channels hold it already.
  void holdFolder(const std::string& folder);

  Drive& drive_;
  std::array<std::unique_ptr<Channel>, kChannelCount + 1> channels_;
  std::map<std::string, std::unique_ptr<DriveLock>> workFileLocks_;  // by folder
  std::map<std::string, MadeFile> madeWorkFiles_;                    // by drive path
};

}  // namespace quorlen
