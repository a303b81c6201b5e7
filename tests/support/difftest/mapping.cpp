#include "support/difftest/mapping.h"

#include "support/basic/ti89_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace quorlen::difftest {
namespace {

using basic::GraphScreen;
using basic::HomeScreen;
using basic::IoScreen;

// A window of one unit a pixel on the TI-83 Plus: its pixels are the TI-89's pixels.
bool pixelExact(const basic::Window& w, int width, int height) {
  return w.xmax - w.xmin == width - 1 && w.ymax - w.ymin == height - 1;
}

std::string graphView(const GraphScreen& g, int width, int height) {
  const std::vector<bool> on = g.shown();
  if (!pixelExact(g.window, width, height) && !pixelExact(g.window, g.width(), g.height())) {
    // Another window: compared in the window's units (see sameGraph).
    std::string out = "W " + std::to_string(g.width()) + " " + std::to_string(g.height()) + "\n";
    const std::vector<bool>& direct = g.direct();
    for (int r = 0; r < g.height(); ++r) {
      for (int c = 0; c < g.width(); ++c) {
        const std::size_t at = static_cast<std::size_t>(r * g.width() + c);
        out += on[at] && !direct[at] ? '#' : '.';
      }
      out += '\n';
    }
    // What the pixel commands drew: the same pixels on both.
    for (int r = 0; r < g.height(); ++r) {
      for (int c = 0; c < g.width(); ++c) {
        if (direct[static_cast<std::size_t>(r * g.width() + c)]) {
          out += "pixel " + std::to_string(r) + "," + std::to_string(c) + "\n";
        }
      }
    }
    for (const auto& [at, s] : g.texts()) {
      out += "text " + std::to_string(at.first) + "," + std::to_string(at.second) + " " + s + "\n";
    }
    return out;
  }
  std::string out = "G\n";
  bool outside = false;
  for (int r = 0; r < g.height(); ++r) {
    for (int c = 0; c < g.width(); ++c) {
      const bool lit = on[static_cast<std::size_t>(r * g.width() + c)];
      if (r < height && c < width) {
        out += lit ? '#' : '.';
      } else if (lit) {
        outside = true;
      }
    }
    if (r < height) out += '\n';
  }
  if (outside) out += "pixels beyond the TI-83 Plus screen\n";
  for (const auto& [at, s] : g.texts()) {
    out += "text " + std::to_string(at.first) + "," + std::to_string(at.second) + " " + s + "\n";
  }
  return out;
}

// The characters of a row but its spaces, in order: where Disp put a number differs between
// the two (at the right of the TI-83 Plus, at the left of the TI-89), and what Output wrote over
// the row stands where it stands.
std::vector<std::string> withoutSpaces(const std::string& s) {
  std::vector<std::string> out;
  for (const std::string& ch : basic::characters(s)) {
    if (ch != " ") out.push_back(ch);
  }
  std::sort(out.begin(), out.end());
  return out;
}

struct Row {
  char kind = ' ';
  std::string cells;
  std::string extra;
};

Row parseRow(const std::string& line) {
  Row row;
  if (line.size() < 2) return row;
  row.kind = line[0];
  const std::size_t bar = line.find('|', 2);
  row.cells = line.substr(2, bar == std::string::npos ? std::string::npos : bar - 2);
  if (bar != std::string::npos) row.extra = line.substr(bar + 1);
  return row;
}

}  // namespace

// A character of the TI-83 Plus as the TI-89 shows it where it has none of its own (the
// translation's characters rule writes these in strings).
const std::string& ti89Glyph(const std::string& ch) {
  static const std::map<std::string, std::string> glyphs = {
      {"\xF0\x9D\x91\x92", "\xE2\x84\xAF"},  // 𝑒 → ℯ
      {"\xCB\xA3", "x"},                     // ˣ
      {"\xE2\x96\xA1", "\xE2\x97\xBE"},      // the plot marks □ → ◾, ﹢ → +
      {"\xEF\xB9\xA2", "+"},
      {"\xCC\x84", "\xC2\xAF"},  // the bar of x̄ → ¯
      {"\xE2\x82\x80", "0"},
      {"\xE2\x82\x81", "1"},
      {"\xE2\x82\x82", "2"},
      {"\xE2\x82\x83", "3"},
      {"\xE2\x82\x84", "4"},
      {"\xE2\x82\x85", "5"},
      {"\xE2\x82\x86", "6"},
      {"\xE2\x82\x87", "7"},
      {"\xE2\x82\x88", "8"},
      {"\xE2\x82\x89", "9"}};
  const auto found = glyphs.find(ch);
  return found == glyphs.end() ? ch : found->second;
}

std::string ti89Glyphs(const std::string& text) {
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return text;
  std::string out;
  for (const std::string& ch : basic::characters(text)) out += ti89Glyph(ch);
  return out;
}

std::string ti83View(const basic::Machine& m) {
  if (m.graphShown) return ti89Glyphs(graphView(m.graph, 95, 63));
  std::string out = "H\n";
  for (int r = 0; r < HomeScreen::kRows; ++r) {
    out += static_cast<char>(m.home.kind(r));
    out += '|';
    for (int c = 0; c < HomeScreen::kColumns; ++c) out += ti89Glyph(m.home.cell(r, c));
    out += "|\n";
  }
  return out;
}

std::string ti89View(const basic::Machine& m) {
  if (m.graphShown) return graphView(m.graph, 95, 63);
  std::string out = "H\n";
  const auto& glyphs = m.io.glyphs();
  for (int r = 0; r < HomeScreen::kRows; ++r) {
    const int y = 8 * r;
    out += static_cast<char>(m.io.kind(y));
    out += '|';
    std::vector<std::string> cells(HomeScreen::kColumns, " ");
    // Any other glyph in the row's band: not where a cell of the TI-83 Plus would be; by x.
    std::vector<std::pair<std::pair<int, int>, std::string>> extra;
    for (auto at = glyphs.lower_bound({y, 0}); at != glyphs.end() && at->first.first < y + 8;
         ++at) {
      const int gy = at->first.first, x = at->first.second;
      if (gy == y && x >= 30 && (x - 30) % 6 == 0 && (x - 30) / 6 < HomeScreen::kColumns) {
        cells[static_cast<std::size_t>((x - 30) / 6)] = at->second;
      } else {
        extra.push_back({{x, gy}, at->second});
      }
    }
    std::sort(extra.begin(), extra.end());
    for (const std::string& c : cells) out += c;
    out += "|";
    for (const auto& e : extra) out += e.second;
    out += "\n";
  }
  // Below the last row of the TI-83 Plus.
  std::string below;
  for (auto at = glyphs.lower_bound({8 * HomeScreen::kRows, 0}); at != glyphs.end(); ++at) {
    below += at->second;
  }
  if (!below.empty()) out += "below the rows: " + below + "\n";
  return out;
}

// Two drawings of one window on screens of different sizes: each lit pixel of either has a lit
// pixel of the other within a pixel of the larger screen's, where the window puts it.
bool sameGraph(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  auto size = [](const std::string& head, int& w, int& h) {
    std::sscanf(head.c_str(), "W %d %d", &w, &h);
  };
  int aw = 0, ah = 0, bw = 0, bh = 0;
  size(a[0], aw, ah);
  size(b[0], bw, bh);
  if (aw <= 1 || ah <= 1 || bw <= 1 || bh <= 1 || a.size() < static_cast<std::size_t>(ah) + 1 ||
      b.size() < static_cast<std::size_t>(bh) + 1) {
    return false;
  }
  // The texts, after the pixels.
  if (std::vector<std::string>(a.begin() + ah + 1, a.end()) !=
      std::vector<std::string>(b.begin() + bh + 1, b.end())) {
    return false;
  }
  auto covered = [](const std::vector<std::string>& from, int fw, int fh,
                    const std::vector<std::string>& to, int tw, int th) {
    const int reach = 1 + std::max(tw / fw, th / fh);
    for (int r = 0; r < fh; ++r) {
      for (int c = 0; c < fw; ++c) {
        if (from[static_cast<std::size_t>(r + 1)][static_cast<std::size_t>(c)] != '#') continue;
        const int tr = static_cast<int>(std::lround(static_cast<double>(r) * (th - 1) / (fh - 1)));
        const int tc = static_cast<int>(std::lround(static_cast<double>(c) * (tw - 1) / (fw - 1)));
        bool found = false;
        for (int y = std::max(0, tr - reach); y <= std::min(th - 1, tr + reach) && !found; ++y) {
          for (int x = std::max(0, tc - reach); x <= std::min(tw - 1, tc + reach) && !found; ++x) {
            found = to[static_cast<std::size_t>(y + 1)][static_cast<std::size_t>(x)] == '#';
          }
        }
        if (!found) return false;
      }
    }
    return true;
  };
  return covered(a, aw, ah, b, bw, bh) && covered(b, bw, bh, a, aw, ah);
}

bool sameView(const std::string& ti83, const std::string& ti89, bool strict) {
  if (ti83 == ti89) return true;
  if (ti83.rfind("W ", 0) == 0 && ti89.rfind("W ", 0) == 0) {
    return sameGraph(viewRows(ti83), viewRows(ti89));
  }
  if (strict || ti83.rfind("H\n", 0) != 0 || ti89.rfind("H\n", 0) != 0) return false;
  const std::vector<std::string> a = viewRows(ti83), b = viewRows(ti89);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    const Row x = parseRow(a[i]), y = parseRow(b[i]);
    if (x.kind == 'p' && y.kind == 'p') continue;
    if (x.kind == 'n' && y.kind == 'n' &&
        withoutSpaces(x.cells + x.extra) == withoutSpaces(y.extra + y.cells)) {
      continue;
    }
    return false;
  }
  return true;
}

std::vector<std::string> viewRows(const std::string& view) {
  std::vector<std::string> rows;
  std::string row;
  for (char c : view) {
    if (c == '\n') {
      rows.push_back(row);
      row.clear();
    } else {
      row += c;
    }
  }
  if (!row.empty()) rows.push_back(row);
  return rows;
}

std::string ti89Name(const std::string& name) {
  if (name == "Ans" || name == "Xmin" || name == "Xmax" || name == "Ymin" || name == "Ymax" ||
      name == "\xCE\x94X" || name == "\xCE\x94Y") {
    return "";
  }
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') {
    return std::string(1, static_cast<char>(name[0] - 'A' + 'a'));
  }
  if (name == "\xCE\xB8") return name;
  if (name.rfind("Str", 0) == 0) return "str" + name.substr(3);
  if (name.rfind("L\xE2\x82", 0) == 0 && name.size() == 4) {
    return "l" +
           std::string(1, static_cast<char>('1' + (static_cast<unsigned char>(name[3]) - 0x81)));
  }
  if (name.rfind("\xCA\x9F", 0) == 0) {
    std::string out = "l";
    for (char c : name.substr(2))
      out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return out;
  }
  if (name.size() == 3 && name[0] == '[') {
    return "mat" + std::string(1, static_cast<char>(name[1] - 'A' + 'a'));
  }
  return "";
}

bool sameValue(const basic::Value& a, const basic::Value& b) {
  using K = basic::Value::Kind;
  if (a.kind == K::kNumber && b.kind == K::kNumber) {
    if (a.number == b.number) return true;
    // A key the program keeps as it came: the code of the same key on the TI-89.
    if (a.number != 0 && a.number == std::floor(a.number) && std::fabs(a.number) < 200 &&
        basic::ti89KeyCode(static_cast<int>(a.number)) == b.number) {
      return true;
    }
    const double scale = std::max(std::fabs(a.number), std::fabs(b.number));
    return std::fabs(a.number - b.number) <= 1e-12 * scale;
  }
  if (a.kind != b.kind) return false;
  if (a.kind == K::kString) return ti89Glyphs(a.text) == b.text;
  if (a.kind == K::kList || a.kind == K::kMatrix) {
    if (a.items.size() != b.items.size() || a.columns != b.columns) return false;
    for (std::size_t i = 0; i < a.items.size(); ++i) {
      if (!sameValue(a.items[i], b.items[i])) return false;
    }
    return true;
  }
  return a == b;
}

}  // namespace quorlen::difftest
