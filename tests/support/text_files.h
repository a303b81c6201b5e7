// Text files as the system writes them: lines of bytes, each ended by CR LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorlen::testing {

// The lines joined with CR LF after each.
inline std::string textFile(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// The lines of a text file; a missing final line end shows as a line "<no line end>".
inline std::vector<std::string> linesOf(std::string_view bytes) {
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    std::size_t end = bytes.find("\r\n");
    if (end == std::string_view::npos) {
      lines.emplace_back(bytes);
      lines.emplace_back("<no line end>");
      break;
    }
    lines.emplace_back(bytes.substr(0, end));
    bytes.remove_prefix(end + 2);
  }
  return lines;
}

// The source lines of program text, read byte by byte: a carriage return ends a line and takes a
// line feed right behind it, a line feed ends one and takes a carriage return right behind it; a
// byte 0 is dropped and a byte 26 ends the text. A line end at the very end starts no further line.
inline std::vector<std::string> sourceLinesOf(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\x1a'));
  std::vector<std::string> lines;
  std::string line;
  bool open = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char b = bytes[i];
    if (b == '\r' || b == '\n') {
      const char pair = b == '\r' ? '\n' : '\r';
      if (i + 1 < bytes.size() && bytes[i + 1] == pair) ++i;
      lines.push_back(line);
      line.clear();
      open = false;
    } else {
      if (b != '\0') line += b;
      open = true;
    }
  }
  if (open) lines.push_back(line);
  return lines;
}

}  // namespace quorlen::testing
