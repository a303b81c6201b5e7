// readLine and atEnd on arbitrary file bytes: the lines are exactly those of the reading rules
// (a carriage return ends a line and takes a line feed behind it; a line feed without one stays,
// and so does a carriage return right after it; a byte 0 is dropped; a byte 26 ends the file),
// atEnd agrees with them, a read at the end raises 62, and the file is left as it was.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/channels.h"
#include "base/drive.h"
#include "base/errors.h"
#include "base/strings.h"
#include "fuzz_check.h"
#include "support/memory_drive.h"

using namespace quorlen;

namespace {

std::vector<std::string> expectedLines(const std::string& bytes) {
  const size_t end = std::min(bytes.find('\x1a'), bytes.size());
  std::vector<std::string> lines;
  size_t i = 0;
  while (i < end) {
    std::string line;
    bool afterLineFeed = false;
    for (; i < end; ++i) {
      char b = bytes[i];
      if (b == '\r' && !afterLineFeed) {
        ++i;
        if (i < end && bytes[i] == '\n') ++i;
        break;
      }
      if (b != '\0') line += b;
      afterLineFeed = b == '\n';
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  MemoryDrive drive;
  drive.files["F.TXT"] = bytes;
  Channels channels(drive);
  channels.openInput("c:\\f.txt", 1);

  const std::vector<std::string> expected = expectedLines(bytes);
  size_t read = 0;
  try {
    while (!channels.atEnd(1)) {
      FUZZ_CHECK(read < expected.size());
      FUZZ_CHECK(channels.readLine(1) == expected[read]);
      ++read;
    }
    FUZZ_CHECK(read == expected.size());
    bool raised = false;
    try {
      channels.readLine(1);
    } catch (const RunTimeError& e) {
      raised = e.number() == kInputPastEnd;
    }
    FUZZ_CHECK(raised);
    FUZZ_CHECK(channels.atEnd(1));
  } catch (const RunTimeError& e) {
    // Only a line longer than a string can hold stops the reading early.
    FUZZ_CHECK(e.number() == kIllegalFunctionCall);
    FUZZ_CHECK(read < expected.size() &&
               expected[read].size() > static_cast<size_t>(kMaxStringLength));
  }
  channels.closeAll();
  FUZZ_CHECK(drive.files["F.TXT"] == bytes);
  // A file read through the 512-byte buffer takes one read per buffer, not one per line.
  FUZZ_CHECK(drive.reads <= bytes.size() / kChannelBufferSize + 2);
  return 0;
}
