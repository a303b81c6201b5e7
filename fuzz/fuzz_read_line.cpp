// readLine and atEnd on arbitrary file bytes: every read ends, lines never hold the bytes that
// the reading rules remove, and the end of the file is reported the same way by both.
#include <algorithm>
#include <cstdint>
#include <string>

#include "base/channels.h"
#include "base/drive.h"
#include "base/errors.h"
#include "fuzz_check.h"

using namespace quorlen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  MemoryDrive drive;
  drive.files["F.TXT"] = bytes;
  Channels channels(drive);
  channels.openInput("c:\\f.txt", 1);

  size_t end = std::min(bytes.find('\x1a'), bytes.size());
  size_t lineBytes = 0;
  size_t lines = 0;
  size_t carriageReturns = static_cast<size_t>(std::count(bytes.begin(), bytes.begin() + end, '\r'));
  try {
    while (!channels.atEnd(1)) {
      std::string line = channels.readLine(1);
      FUZZ_CHECK(line.find('\0') == std::string::npos);
      FUZZ_CHECK(line.find('\x1a') == std::string::npos);
      lineBytes += line.size();
      ++lines;
      FUZZ_CHECK(lineBytes <= end);
      FUZZ_CHECK(lines <= carriageReturns + 1);
    }
    // At the end a further read is an error.
    bool raised = false;
    try {
      channels.readLine(1);
    } catch (const RunTimeError& e) {
      raised = e.number() == kInputPastEnd;
    }
    FUZZ_CHECK(raised);
    FUZZ_CHECK(end > 0 || lines == 0);
  } catch (const RunTimeError& e) {
    // Only a line longer than a string can hold stops the reading early.
    FUZZ_CHECK(e.number() == kIllegalFunctionCall);
  }
  channels.closeAll();
  FUZZ_CHECK(drive.files["F.TXT"] == bytes);
  return 0;
}
