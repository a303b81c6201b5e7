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

// Lines as readLine gives them, cut at each line feed that they keep: a carriage return right
// behind such a line feed goes with it, and one at the very end of a line starts no further piece.
// This is how program text with Unix line ends reads.
inline std::vector<std::string> cutAtLineFeeds(const std::vector<std::string>& lines) {
  std::vector<std::string> pieces;
  for (std::string_view line : lines) {
    while (true) {
      std::size_t lf = line.find('\n');
      if (lf == std::string_view::npos) {
        pieces.emplace_back(line);
        break;
      }
      pieces.emplace_back(line.substr(0, lf));
      std::size_t next = lf + 1;
      if (next < line.size() && line[next] == '\r') ++next;
      if (next == line.size()) break;
      line.remove_prefix(next);
    }
  }
  return pieces;
}

}  // namespace quorlen::testing
