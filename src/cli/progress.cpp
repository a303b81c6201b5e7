#include "cli/progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "base/utf8_text.h"

namespace quorlen {

namespace {

// A terminal is redrawn at most this often; the messages in between are written at once.
constexpr std::chrono::milliseconds kRedrawEvery{40};

std::size_t characters(std::string_view text) {
  std::size_t count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

}  // namespace

std::string progressText(std::size_t position, std::size_t total, std::string_view name,
                         std::size_t columns) {
  const std::string count = std::to_string(total);
  std::string number = std::to_string(position);
  std::string text = "[";
  if (number.size() < count.size()) text.append(count.size() - number.size(), ' ');
  text += number + "/" + count + "] ";
  const std::size_t room = columns > 1 ? columns - 1 : 1;  // the last column stays free
  const std::size_t used = characters(text);
  if (used + characters(name) <= room) return text + std::string(name);
  if (used + 2 <= room) {
    // The end of the name, which tells the programs apart: the file name, and as many of the
    // folders before it as fit, each whole, after an ellipsis.
    std::size_t keep = room - used - 1;
    std::size_t from = name.size();
    while (from > 0 && keep > 0) {
      --from;
      if ((static_cast<unsigned char>(name[from]) & 0xC0) != 0x80) --keep;
    }
    std::string_view tail = name.substr(from);
    if (const std::size_t slash = tail.find('/'); slash != std::string_view::npos) {
      tail.remove_prefix(slash);
    }
    return text + "\u2026" + std::string(tail);
  }
  // No room for a name: the count, cut at a character.
  text += name;
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (seen++ == room) {
      text.resize(i);
      break;
    }
  }
  return text;
}

ErrorReport::ErrorReport(int fd) : fd_(fd), terminal_(::isatty(fd) == 1) {
  winsize size{};
  if (terminal_ && ::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    columns_ = size.ws_col;
  }
}

void ErrorReport::put(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Spaces over the line shown, and back to its start: no terminal capability needed.
std::string ErrorReport::erase() const {
  const std::size_t length = shownLength_.load();
  if (length == 0) return "";
  return "\r" + std::string(length, ' ') + "\r";
}

void ErrorReport::messages(std::string_view message) {
  // A file name in a message need not be UTF-8; the message is, whatever names it holds.
  const std::string text = validUtf8(message);
  if (line_.empty()) {
    put(text);
    return;
  }
  // The line goes, the messages take its place, and it comes back below them.
  std::string bytes = erase();
  bytes += text;
  bytes += line_;
  put(bytes);
}

void ErrorReport::progress(std::size_t position, std::size_t total, const std::string& name) {
  if (!terminal_ || total <= kFewPrograms) return;
  const auto now = std::chrono::steady_clock::now();
  if (!line_.empty() && now - drawn_ < kRedrawEvery) return;
  drawn_ = now;
  std::string text = progressText(position, total, validUtf8(name), columns_);
  std::string bytes = "\r" + text;
  const std::size_t length = characters(text);
  const std::size_t before = shownLength_.load();
  if (length < before) {
    bytes.append(before - length, ' ');
    bytes.append("\r" + text);
  }
  line_ = std::move(text);
  shownLength_ = length;
  put(bytes);
}

void ErrorReport::clear() {
  const std::string bytes = erase();
  shownLength_ = 0;
  if (!bytes.empty()) put(bytes);
  line_.clear();
}

}  // namespace quorlen

namespace quorlen {

void ErrorReport::eraseBeforeStop() {
  const std::string bytes = erase();
  if (!bytes.empty()) put(bytes);
}

}  // namespace quorlen
