#include "support/difftest/generator.h"

#include <random>
#include <vector>

#include "support/difftest/differential.h"

namespace quorlen::difftest {
namespace {

// The variables of numbers the program computes with; K holds keys, the counters of loops are
// taken from kCounters, one a loop.
constexpr const char* kNumbers[] = {"A", "B", "C", "D", "E", "F"};
constexpr const char* kCounters[] = {"I", "J", "M", "N", "P", "Q", "R", "T"};
constexpr const char* kLists[] = {"L\xE2\x82\x81", "L\xE2\x82\x82", "\xCA\x9FHI"};
constexpr const char* kStrings[] = {"Str1", "Str2"};
constexpr int kKeys[] = {24, 25, 26, 34, 105, 45, 21};

class Writer {
 public:
  explicit Writer(std::uint64_t seed) : random_(seed) {}

  std::string program() {
    line("ClrHome");
    for (const char* v : kNumbers) line(std::to_string(pick(0, 9)) + "\xE2\x86\x92" + v);
    line("0\xE2\x86\x92K");
    line("{1,2,3}\xE2\x86\x92" + std::string(kLists[0]));
    line(join({"{", std::to_string(pick(0, 9)), ",", std::to_string(pick(0, 9)), "}\xE2\x86\x92",
               kLists[2]}));
    line("\"AB\"\xE2\x86\x92Str1");
    line("\"C\"\xE2\x86\x92Str2");
    block(3, pick(4, 10));
    return out_;
  }

 private:
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool chance(int percent) { return pick(1, 100) <= percent; }
  template <typename T, std::size_t N>
  const T& one(const T (&items)[N]) {
    return items[static_cast<std::size_t>(pick(0, static_cast<int>(N) - 1))];
  }
  void line(const std::string& s) { out_ += s + "\n"; }
  // The parts in order: the random choices in them are made from left to right, as the items of
  // a braced list are worked out (the operands of + are not, and compilers differ there).
  static std::string join(std::initializer_list<std::string> parts) {
    std::string out;
    for (const std::string& part : parts) out += part;
    return out;
  }

  // A number of a few levels: literals, variables, operators, functions of both calculators.
  std::string number(int depth) {
    const int kind = depth <= 0 ? pick(0, 2) : pick(0, 11);
    switch (kind) {
      case 0:
        return std::to_string(pick(0, 12));
      case 1:
      case 2:
        return one(kNumbers);
      case 3:
        return join({"(", number(depth - 1), one({"+", "-", "*"}), number(depth - 1), ")"});
      case 4:
        return join({number(depth - 1), one({"+", "-"}), number(depth - 1)});
      case 5:
        return join({"int(", number(depth - 1), "/(abs(", number(depth - 1), ")+1))"});
      case 6:
        return "\xE2\x81\xBB" + number(depth - 1);
      case 7:
        return join({one({"max(", "min("}), number(depth - 1), ",", number(depth - 1), ")"});
      case 8: {
        // Bounds without random numbers of their own: the translation works a bound out
        // twice (tests/basic/seeds/open/random_bounds_drawn_twice.txt).
        if (drawing_) return one(kNumbers);
        drawing_ = true;
        const std::string low = "int(" + number(depth - 1) + ")";
        drawing_ = false;
        return join({"randInt(", low, ",", low, "+", std::to_string(pick(0, 5)), ")"});
      }
      case 9:
        return "(" + condition(depth - 1) + ")";  // a comparison as a number
      case 10:
        return std::string(kLists[0]) + "(" + std::to_string(pick(1, 3)) + ")";
      default:
        return "abs(" + number(depth - 1) + ")";
    }
  }

  std::string comparison(int depth) {
    return join({number(depth),
                 one({"=", "\xE2\x89\xA0", "<", ">", "\xE2\x89\xA4", "\xE2\x89\xA5"}),
                 number(depth)});
  }

  std::string condition(int depth) {
    switch (depth <= 0 ? 0 : pick(0, 6)) {
      case 0:
      case 1:
        return comparison(depth - 1);
      case 2:
        return join(
            {comparison(depth - 1), one({" and ", " or ", " xor "}), comparison(depth - 1)});
      case 3:
        return "not(" + comparison(depth - 1) + ")";
      case 4:
        return one(kNumbers);  // a number as a condition
      case 5:
        return join({"max(K={", std::to_string(one(kKeys)), ",", std::to_string(one(kKeys)), "}) ",
                     one({"and", "or"}), " ", one(kNumbers)});
      default:
        return std::to_string(one(kKeys)) + "=K";
    }
  }

  void clear() {
    line("ClrHome");
    lines_ = 0;
    numbersShown_ = false;
  }

  void display(const std::string& what, bool number) {
    if (lines_ + 1 > 8) clear();
    line("Disp " + what);
    ++lines_;
    numbersShown_ = numbersShown_ || number;
  }

  std::string text() {
    static const char* words[] = {"HI", "SCORE", "A B", "LEVEL 2", "ABCDEFGHIJ", "XYZ"};
    return std::string("\"") + one(words) + "\"";
  }

  void statement(int depth) {
    switch (pick(0, depth > 0 ? 21 : 12)) {
      case 0:
      case 1:
      case 2:
        line(join({number(2), "\xE2\x86\x92", one(kNumbers)}));
        break;
      case 3:
        if (chance(50)) {
          display(number(2), true);
        } else {
          display(text(), false);
        }
        break;
      case 4:
        display(join({text(), ",", number(1)}), true);
        lines_ = 8;  // two lines: the next Disp clears first
        break;
      case 5: {
        // A text anywhere; a number only where it cannot reach the end of the row, which the
        // translation does not wrap (tests/basic/seeds/open/output_number_wraps.txt).
        // Not over a number Disp wrote, which stands elsewhere on the TI-89 (see the notes).
        if (numbersShown_) clear();
        const bool literal = chance(60);
        const int row = pick(1, 8), column = pick(1, literal ? 16 : 6);
        line("Output(" + std::to_string(row) + "," + std::to_string(column) + "," +
             (literal ? text() : number(1)) + ")");
        break;
      }
      case 6:
        line(join({"Str", std::to_string(pick(1, 2)), "+\"", one({"X", "YZ", " "}),
                   "\"\xE2\x86\x92", one(kStrings)}));
        break;
      case 7:
        line(join({"length(", one(kStrings), ")\xE2\x86\x92", one(kNumbers)}));
        break;
      case 8:
        line(join({number(1), "\xE2\x86\x92", kLists[0], "(", std::to_string(pick(1, 3)), ")"}));
        break;
      case 9:
        line("sum(" + std::string(kLists[0]) + ")+dim(" + kLists[2] + ")\xE2\x86\x92" +
             one(kNumbers));
        break;
      case 10:
        line(join({one(kNumbers), "+(K=26)-(K=24)\xE2\x86\x92", one(kNumbers)}));
        break;
      case 11:
        line("If " + condition(2));
        guarded_ = true;
        statement(0);
        guarded_ = false;
        break;
      case 12:
        // Not under an If (tests/basic/seeds/open/skip_under_if.txt).
        if (guarded_) {
          line(join({number(1), "\xE2\x86\x92", one(kNumbers)}));
          break;
        }
        line(join({one({"IS>(", "DS<("}), one(kNumbers), ",", std::to_string(pick(0, 9)), ")"}));
        if (chance(25)) {
          // The skip passes over the whole menu; not over an If before one
          // (tests/basic/seeds/open/skip_before_if_and_menu.txt).
          menu(depth, false);
        } else {
          line(join({number(1), "\xE2\x86\x92", one(kNumbers)}));
        }
        break;
      case 13:
      case 14: {
        line("If " + condition(2));
        line("Then");
        // Each branch starts from the screen before the If.
        const int before = lines_;
        const bool shown = numbersShown_;
        block(depth - 1, pick(1, 3));
        const int then = lines_;
        if (chance(50)) {
          line("Else");
          lines_ = before;
          numbersShown_ = shown;
          block(depth - 1, pick(1, 3));
        }
        lines_ = std::max(lines_, then);
        numbersShown_ = true;  // one of the branches may have shown one
        line("End");
        break;
      }
      case 15:
        loop(depth, join({"For(", counter(), ",1,", std::to_string(pick(0, 3)), ")"}), "");
        break;
      case 16: {
        const std::string c = counter();
        line("0\xE2\x86\x92" + c);
        loop(depth, join({"While ", c, "<", std::to_string(pick(1, 3)), " and ", condition(1)}),
             c + "+1\xE2\x86\x92" + c);
        break;
      }
      case 17: {
        const std::string c = counter();
        line("0\xE2\x86\x92" + c);
        loop(depth,
             join({"Repeat ", c, "\xE2\x89\xA5", std::to_string(pick(1, 3)), " or ", condition(1)}),
             c + "+1\xE2\x86\x92" + c);
        break;
      }
      case 18:
        // A getKey loop: waits for a key, then acts on it.
        line("0\xE2\x86\x92K");
        line("Repeat K");
        line("getKey\xE2\x86\x92K");
        line("End");
        line("If K=" + std::to_string(one(kKeys)));
        line(join({number(1), "\xE2\x86\x92", one(kNumbers)}));
        if (chance(40)) {
          line("If " + std::to_string(one(kKeys)) + "=K");
          display(text(), false);
        }
        break;
      case 19:
        menu(depth);
        break;
      case 20:
        if (lines_ + 1 > 8) clear();
        line("Pause " + text());
        ++lines_;
        break;
      default:
        line(join({"{", number(1), ",", number(1), "}\xE2\x86\x92", kLists[2]}));
        line("SortA(" + std::string(kLists[2]) + ")");
        break;
    }
  }

  std::string counter() {
    const std::string c = kCounters[static_cast<std::size_t>(counters_ % 8)];
    ++counters_;
    return c;
  }

  // A loop whose body starts on a clear screen; `step` moves its counter at the end.
  void loop(int depth, const std::string& head, const std::string& step) {
    line(head);
    clear();
    block(depth - 1, pick(1, 3));
    if (!step.empty()) line(step);
    line("End");
    lines_ = 8;
    numbersShown_ = true;
  }

  void menu(int depth, bool mayGuard = true) {
    const int n = ++menus_;
    const std::string a = "A" + std::to_string(n), b = "B" + std::to_string(n),
                      end = "Z" + std::to_string(n);
    if (mayGuard && chance(40)) line("If " + condition(1));
    line("Menu(\"CHOOSE\",\"ONE\"," + a + ",\"TWO\"," + b + ")");
    line("Lbl " + a);
    block(depth - 1, 1);
    line("Goto " + end);
    line("Lbl " + b);
    block(depth - 1, 1);
    line("Lbl " + end);
    lines_ = 8;
    numbersShown_ = true;
  }

  void block(int depth, int count) {
    for (int i = 0; i < count; ++i) statement(depth);
  }

  std::mt19937_64 random_;
  std::string out_;
  int lines_ = 1;  // lines Disp has written since the screen was cleared
  int counters_ = 0;
  int menus_ = 0;
  bool drawing_ = false;  // within the bounds of a randInt(
  bool numbersShown_ = false;
  bool guarded_ =
      false;  // the statement is the one an If guards  // a number Disp wrote may be on the screen
};

}  // namespace

Generated generateProgram(std::uint64_t seed) {
  Generated g;
  g.program = Writer(seed).program();
  g.keys.drawn = true;
  g.keys.seed = seed;
  // Not CLEAR, which leaves a TI-89 dialog but not a TI-83 Plus menu, nor 2nd, which the TI-89
  // does not report alone (the translation warns of it): see the notes of the check.
  for (int key : keysOfProgram(g.program)) {
    if (key != 45 && key != 21) g.keys.pool.push_back(key);
  }
  g.keys.pool.push_back(92);  // the menus' 1 and 2
  g.keys.pool.push_back(93);
  g.keys.length = 40;
  return g;
}

}  // namespace quorlen::difftest
