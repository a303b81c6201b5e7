// The screens a run draws on: the TI-83 Plus home screen (16 × 8 characters), the TI-89 I/O
// screen (characters of the 6 × 8 font at pixel positions) and the graph screens of both (pixels,
// with the texts drawn on them kept as characters).
#pragma once

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace quorlen::basic {

// What a line of text on a screen came from, for the comparison of the two calculators.
enum class LineKind : char { kBlank = ' ', kText = 't', kNumber = 'n', kPrompt = 'p' };

class HomeScreen {
 public:
  static constexpr int kRows = 8;
  static constexpr int kColumns = 16;
  HomeScreen() { clear(); }
  void clear();
  // A line of Disp (or a prompt): at the left, or a number at the right; scrolls when full.
  void line(const std::string& text, bool right, LineKind kind);
  // Output(row,col,text), from 1: wraps onto the next rows and stops after row 8.
  void output(int row, int column, const std::string& text);
  const std::string& cell(int row, int column) const { return cells_[row * kColumns + column]; }
  LineKind kind(int row) const { return kinds_[row]; }
  std::vector<std::string> rows() const;
  bool operator==(const HomeScreen&) const = default;

 private:
  std::array<std::string, kRows * kColumns> cells_;
  std::array<LineKind, kRows> kinds_{};
  int cursor_ = 0;
};

class IoScreen {
 public:
  static constexpr int kWidth = 159;
  static constexpr int kHeight = 77;
  IoScreen() { clear(); }
  void clear();
  // A line of Disp (or a prompt) at the left, 8 pixels high; scrolls when the next would not fit.
  void line(const std::string& text, LineKind kind);
  // Output y,x,text at pixels: no wrapping, what passes the right edge is cut.
  void output(int y, int x, const std::string& text);
  // The character whose glyph starts at pixel (y,x), "" for none.
  const std::string& glyph(int y, int x) const;
  // Every glyph on the screen by its pixel (y,x), in the order of y, then x.
  const std::map<std::pair<int, int>, std::string>& glyphs() const { return glyphs_; }
  LineKind kind(int y) const {
    return y % 8 == 0 && y / 8 < kLines ? kinds_[y / 8] : LineKind::kBlank;
  }
  std::vector<std::string> rows() const;  // for a reader: a row of characters every 8 pixels
  bool operator==(const IoScreen&) const = default;

 private:
  static constexpr int kLines = kHeight / 8;
  void put(int y, int x, const std::string& ch);
  void eraseBand(int y);
  std::map<std::pair<int, int>, std::string> glyphs_;
  std::array<LineKind, kLines> kinds_{};
  int cursor_ = 0;  // the pixel row of the next Disp line
};

struct Window {
  double xmin = -10, xmax = 10, ymin = -10, ymax = 10;
  bool operator==(const Window&) const = default;
};

class GraphScreen {
 public:
  GraphScreen(int width, int height) : width_(width), height_(height) { clearDrawing(); }
  int width() const { return width_; }
  int height() const { return height_; }
  void clearDrawing();
  // 1 on, 0 off, 2 change; `direct` for the pixel commands (kept apart from what the window
  // commands draw, for a comparison across screens of other sizes).
  void pixel(int row, int column, int how, bool direct = false);
  bool test(int row, int column) const;
  bool inside(int row, int column) const;
  // Points of the window as pixels (row, column), rounded; may lie outside the screen.
  std::pair<int, int> toPixel(double x, double y) const;
  void point(double x, double y, int how);
  void line(double x1, double y1, double x2, double y2, bool on);
  void horizontal(double y);
  void vertical(double x);
  void circle(double x, double y, double r);
  void text(int row, int column, const std::string& s);
  // What the screen shows: the drawing with the axes over it when they are on.
  std::vector<bool> shown() const;
  const std::vector<bool>& direct() const { return direct_; }
  const std::map<std::pair<int, int>, std::string>& texts() const { return texts_; }
  std::vector<std::string> rows() const;  // '#' for a pixel on, '.' off
  Window window;
  bool axes = true;
  struct Picture {
    std::vector<bool> pixels, direct;
    std::map<std::pair<int, int>, std::string> texts;
  };
  std::map<int, Picture> pictures;
  void store(int n);
  void recall(int n);

 private:
  void pixelLine(int r1, int c1, int r2, int c2, bool on);
  int width_;
  int height_;
  std::vector<bool> pixels_;
  std::vector<bool> direct_;
  std::map<std::pair<int, int>, std::string> texts_;
};

}  // namespace quorlen::basic
