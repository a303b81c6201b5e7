/*
 * Keeps the contents of three kinds of calculator screen in memory, so that a run can draw on them
 * and a reader can get them back as rows of text. The two text screens write lines at a cursor
 * that scrolls when there is no room, and also take text at a given place without moving that
 * cursor. The graph screen maps window coordinates to pixels, and its drawing commands end in
 * pixel, which drops what falls outside. Axes are added when the screen is read, not when it is
 * drawn on.
 */
#include "support/basic/screens.h"

#include <algorithm>
#include <cmath>

#include "support/basic/value.h"

namespace quorlen::basic {

void HomeScreen::clear() {
  cells_.fill(" ");
  kinds_.fill(LineKind::kBlank);
  cursor_ = 0;
}

void HomeScreen::line(const std::string& text, bool right, LineKind kind) {
  // A full screen scrolls when the next line arrives, not when the eighth is written, so eight
  // lines can stay in view. The cursor may therefore rest at kRows, one past the last row, between
  // calls.
  if (cursor_ == kRows) {
    std::move(cells_.begin() + kColumns, cells_.end(), cells_.begin());
    std::fill(cells_.end() - kColumns, cells_.end(), " ");
    std::move(kinds_.begin() + 1, kinds_.end(), kinds_.begin());
    cursor_ = kRows - 1;
  }
  std::vector<std::string> chars = characters(text);
  if (chars.size() > static_cast<std::size_t>(kColumns)) chars.resize(kColumns);
  // The whole row is blanked first, as output may have written there. Text is cut at 16
  // characters, not wrapped; at the right, "42" starts in column 14.
  for (int c = 0; c < kColumns; ++c) cells_[cursor_ * kColumns + c] = " ";
  const int start = right ? kColumns - static_cast<int>(chars.size()) : 0;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    cells_[cursor_ * kColumns + start + static_cast<int>(i)] = chars[i];
  }
  kinds_[cursor_] = kind;
  ++cursor_;
}

void HomeScreen::output(int row, int column, const std::string& text) {
  // Counting cells straight through the screen makes the text wrap by itself: row 2, column 3 is
  // cell 18. Both numbers must be at least 1.
  int at = (row - 1) * kColumns + (column - 1);
  for (const std::string& ch : characters(text)) {
    if (at >= kRows * kColumns) break;
    cells_[at] = ch;
    // A row that already has a kind from line keeps it, even when its characters are overwritten.
    if (kinds_[at / kColumns] == LineKind::kBlank) kinds_[at / kColumns] = LineKind::kText;
    ++at;
  }
}

std::vector<std::string> HomeScreen::rows() const {
  std::vector<std::string> out;
  for (int r = 0; r < kRows; ++r) {
    std::string row;
    for (int c = 0; c < kColumns; ++c) row += cell(r, c);
    out.push_back(row);
  }
  return out;
}

void IoScreen::clear() {
  glyphs_.clear();
  kinds_.fill(LineKind::kBlank);
  cursor_ = 0;
}

const std::string& IoScreen::glyph(int y, int x) const {
  // The result is a reference, so "no glyph" needs a string that outlives the call.
  static const std::string none;
  const auto found = glyphs_.find({y, x});
  return found == glyphs_.end() ? none : found->second;
}

void IoScreen::put(int y, int x, const std::string& ch) {
  if (y < 0 || x < 0 || y >= kHeight || x >= kWidth) return;
  // A glyph covers 6 × 8 pixels: the new one clears those it overlaps.
  for (auto at = glyphs_.lower_bound({y - 7, 0});
       at != glyphs_.end() && at->first.first <= y + 7;) {
    if (at->first.second > x - 6 && at->first.second < x + 6) {
      at = glyphs_.erase(at);
    } else {
      ++at;
    }
  }
  if (ch != " ") glyphs_[{y, x}] = ch;
}

void IoScreen::eraseBand(int y) {
  // Takes out the glyphs whose tops lie from y-7 to y+7, which are those that touch the 8 pixel
  // rows from y on.
  glyphs_.erase(glyphs_.lower_bound({y - 7, 0}), glyphs_.lower_bound({y + 8, 0}));
}

void IoScreen::line(const std::string& text, LineKind kind) {
  // Lines start at 0, 8 and so on to 64. At 72 the next one would end at 80, past the 77 rows, so
  // the glyphs move up by 8 and the cursor returns to 64. Glyphs whose tops were above pixel row 8
  // are dropped.
  if (cursor_ + 8 > kHeight) {
    std::map<std::pair<int, int>, std::string> moved;
    for (const auto& [at, g] : glyphs_) {
      if (at.first >= 8) moved[{at.first - 8, at.second}] = g;
    }
    glyphs_ = std::move(moved);
    std::move(kinds_.begin() + 1, kinds_.end(), kinds_.begin());
    kinds_.back() = LineKind::kBlank;
    cursor_ -= 8;
  }
  eraseBand(cursor_);
  int x = 0;
  for (const std::string& ch : characters(text)) {
    put(cursor_, x, ch);
    x += 6;
  }
  kinds_[cursor_ / 8] = kind;
  cursor_ += 8;
}

void IoScreen::output(int y, int x, const std::string& text) {
  for (const std::string& ch : characters(text)) {
    // A character is drawn if it fits whole, so the last possible start is pixel 153.
    if (x + 6 > kWidth) break;
    put(y, x, ch);
    if (y % 8 == 0 && y / 8 < kLines && kinds_[y / 8] == LineKind::kBlank) {
      kinds_[y / 8] = LineKind::kText;
    }
    x += 6;
  }
}

std::vector<std::string> IoScreen::rows() const {
  std::vector<std::string> out;
  for (int y = 0; y + 8 <= kHeight; y += 8) {
    // The width of 159 gives 27 columns, enough for a glyph that starts at pixel 158 (158 / 6 =
    // 26). Glyphs in one band do not overlap, so their x differ by at least 6 and no two fall into
    // the same column.
    std::vector<std::string> row(static_cast<std::size_t>((kWidth + 5) / 6), " ");
    for (auto at = glyphs_.lower_bound({y, 0}); at != glyphs_.end() && at->first.first < y + 8;
         ++at) {
      row[static_cast<std::size_t>(at->first.second / 6)] = at->second;
    }
    std::string text;
    for (const std::string& ch : row) text += ch;
    out.push_back(text);
  }
  return out;
}

void GraphScreen::clearDrawing() {
  pixels_.assign(static_cast<std::size_t>(width_ * height_), false);
  direct_ = pixels_;
  texts_.clear();
}

bool GraphScreen::inside(int row, int column) const {
  return row >= 0 && column >= 0 && row < height_ && column < width_;
}

void GraphScreen::pixel(int row, int column, int how, bool direct) {
  if (!inside(row, column)) return;
  const std::size_t at = static_cast<std::size_t>(row * width_ + column);
  // Turning a pixel off clears it in direct_ too, whoever does it, so direct_ never marks a pixel
  // that is dark in pixels_.
  const bool on = how == 2 ? !pixels_[at] : how == 1;
  pixels_[at] = on;
  if (direct || !on) direct_[at] = on;
}

bool GraphScreen::test(int row, int column) const {
  return inside(row, column) && pixels_[static_cast<std::size_t>(row * width_ + column)];
}

std::pair<int, int> GraphScreen::toPixel(double x, double y) const {
  // The window's edges fall on the centres of the outermost pixels, hence width_ - 1: with 95
  // columns and x from -10 to 10, x = 0 gives 10 / 20 * 94 = 47. Rows count downwards, so y is
  // measured from ymax. The window must not have zero width or height.
  const double col = (x - window.xmin) / (window.xmax - window.xmin) * (width_ - 1);
  const double row = (window.ymax - y) / (window.ymax - window.ymin) * (height_ - 1);
  return {static_cast<int>(std::lround(row)), static_cast<int>(std::lround(col))};
}

void GraphScreen::point(double x, double y, int how) {
  const auto [r, c] = toPixel(x, y);
  pixel(r, c, how);
}

void GraphScreen::pixelLine(int r1, int c1, int r2, int c2, bool on) {
  const int dr = std::abs(r2 - r1), dc = std::abs(c2 - c1);
  // One step per pixel along the longer direction leaves no gaps. From (0,0) to (2,4) there are 4
  // steps, through (1,1), (1,2) and (2,3). With equal ends there are 0 steps and one pixel is set,
  // without dividing by zero.
  const int steps = std::max(dr, dc);
  if (steps > 4 * (width_ + height_)) return;  // far outside: nothing of it shows
  for (int i = 0; i <= steps; ++i) {
    const double t = steps == 0 ? 0 : static_cast<double>(i) / steps;
    pixel(static_cast<int>(std::lround(r1 + (r2 - r1) * t)),
          static_cast<int>(std::lround(c1 + (c2 - c1) * t)), on ? 1 : 0);
  }
}

void GraphScreen::line(double x1, double y1, double x2, double y2, bool on) {
  const auto [r1, c1] = toPixel(x1, y1);
  const auto [r2, c2] = toPixel(x2, y2);
  pixelLine(r1, c1, r2, c2, on);
}

void GraphScreen::horizontal(double y) {
  const int r = toPixel(0, y).first;
  for (int c = 0; c < width_; ++c) pixel(r, c, 1);
}

void GraphScreen::vertical(double x) {
  const int c = toPixel(x, 0).second;
  for (int r = 0; r < height_; ++r) pixel(r, c, 1);
}

void GraphScreen::circle(double x, double y, double r) {
  for (int i = 0; i < 360; ++i) {
    const double a = i * 3.14159265358979323846 / 180;
    // The radius is in window units on both axes, so the shape is round on the screen only if a
    // unit has the same length in pixels both ways.
    point(x + r * std::cos(a), y + r * std::sin(a), 1);
  }
}

void GraphScreen::text(int row, int column, const std::string& s) {
  // Text is kept apart from the pixels: test does not see it, and a second text at the same place
  // replaces the first.
  texts_[{row, column}] = s;
}

std::vector<bool> GraphScreen::shown() const {
  // The axes go into a copy, so test and store do not see them and switching them off brings back
  // the bare drawing. An axis outside the window is skipped by inside.
  std::vector<bool> out = pixels_;
  if (axes) {
    const auto [r, c] = toPixel(0, 0);
    for (int x = 0; x < width_; ++x) {
      if (inside(r, x)) out[static_cast<std::size_t>(r * width_ + x)] = true;
    }
    for (int y = 0; y < height_; ++y) {
      if (inside(y, c)) out[static_cast<std::size_t>(y * width_ + c)] = true;
    }
  }
  return out;
}

std::vector<std::string> GraphScreen::rows() const {
  const std::vector<bool> on = shown();
  std::vector<std::string> out;
  for (int r = 0; r < height_; ++r) {
    std::string row;
    for (int c = 0; c < width_; ++c)
      row += on[static_cast<std::size_t>(r * width_ + c)] ? '#' : '.';
    out.push_back(row);
  }
  for (const auto& [at, s] : texts_) {
    out.push_back("text at " + std::to_string(at.first) + "," + std::to_string(at.second) + ": " +
                  s);
  }
  return out;
}

void GraphScreen::store(int n) {
  pictures[n] = Picture{pixels_, direct_, texts_};
}

void GraphScreen::recall(int n) {
  const auto found = pictures.find(n);
  if (found == pictures.end()) fail(ErrorKind::kUndefined, "no picture " + std::to_string(n));
  // The picture is laid over the drawing: it turns pixels on and none off. Both have the same
  // size, since a screen's width and height are fixed when it is made.
  for (std::size_t i = 0; i < pixels_.size(); ++i) {
    if (found->second.pixels[i]) pixels_[i] = true;
    if (found->second.direct[i]) direct_[i] = true;
  }
  for (const auto& [at, s] : found->second.texts) texts_[at] = s;
}

}  // namespace quorlen::basic
