/*
 * Carries out a graph command on the machine's GraphScreen from argument values that are already
 * worked out. Commands that take arguments check their count and convert them through numberOf or
 * wholeNumber, so a wrong count or type fails before the screen changes. A command that gets
 * through may then set graphShown, and ends by calling touched() on the machine.
 */
#include "support/basic/drawing.h"

#include <cmath>

namespace quorlen::basic {

double numberOf(const Value& v) {
  if (!v.isNumber()) fail(ErrorKind::kDataType, "a number is wanted, not " + formatValue(v));
  return v.number;
}

int wholeNumber(const Value& v) {
  const double x = numberOf(v);
  // The limit of 1e9 keeps the cast below within a 32-bit int: -3 passes, 2.5 and 3e9 fail. NaN
  // fails too, since it is unequal to itself.
  if (x != std::floor(x) || std::fabs(x) > 1e9)
    fail(ErrorKind::kDomain, "a whole number is wanted");
  return static_cast<int>(x);
}

void draw(Machine& m, Draw what, const std::vector<Value>& args) {
  auto need = [&](std::size_t least, std::size_t most) {
    if (args.size() < least || args.size() > most) fail(ErrorKind::kArgument, "argument count");
  };
  auto pixelAt = [&](int how) {
    // The count comes first because the next line reads args[0] and args[1] without a bounds
    // check.
    need(2, 2);
    const int r = wholeNumber(args[0]), c = wholeNumber(args[1]);
    if (!m.graph.inside(r, c)) fail(ErrorKind::kDomain, "pixel off the screen");
    m.graph.pixel(r, c, how, true);
  };
  GraphScreen& g = m.graph;
  switch (what) {
    case Draw::kClear:
      g.clearDrawing();
      break;
    case Draw::kLine:
      need(4, 5);
      // With four arguments the size test settles the last flag as true and args[4] is not read; a
      // fifth argument of 0 makes it false.
      g.line(numberOf(args[0]), numberOf(args[1]), numberOf(args[2]), numberOf(args[3]),
             args.size() < 5 || numberOf(args[4]) != 0);
      break;
    case Draw::kCircle:
      need(3, 3);
      g.circle(numberOf(args[0]), numberOf(args[1]), numberOf(args[2]));
      break;
    case Draw::kPointOn:
    case Draw::kPointOff:
    case Draw::kPointChange:
      need(2, 3);
      g.point(numberOf(args[0]), numberOf(args[1]),
              what == Draw::kPointOn    ? 1
              : what == Draw::kPointOff ? 0
                                        : 2);
      break;
    case Draw::kPixelOn:
      pixelAt(1);
      break;
    case Draw::kPixelOff:
      pixelAt(0);
      break;
    case Draw::kPixelChange:
      pixelAt(2);
      break;
    case Draw::kHorizontal:
      need(1, 1);
      g.horizontal(numberOf(args[0]));
      break;
    case Draw::kVertical:
      need(1, 1);
      g.vertical(numberOf(args[0]));
      break;
    case Draw::kShow:
      break;
    case Draw::kStorePicture:
    case Draw::kRecallPicture: {
      need(1, 1);
      const int n = wholeNumber(args[0]);
      if (n < 0 || n > 99) fail(ErrorKind::kDomain, "picture number");
      if (what == Draw::kStorePicture) {
        g.store(n);
      } else {
        g.recall(n);
      }
      break;
    }
    case Draw::kStandardWindow:
      g.window = Window{};
      break;
    case Draw::kDecimalWindow:
      // One pixel a tenth, the origin in the middle.
      g.window = Window{-0.1 * (g.width() / 2), 0.1 * (g.width() / 2), -0.1 * (g.height() / 2),
                        0.1 * (g.height() / 2)};
      break;
    case Draw::kAxesOn:
      g.axes = true;
      break;
    case Draw::kAxesOff:
      g.axes = false;
      break;
  }
  // Clearing, storing a picture, and setting the window or the axes leave graphShown as it was.
  // The other commands set it, and for kShow that is its whole effect besides touched().
  if (what != Draw::kStorePicture && what != Draw::kStandardWindow &&
      what != Draw::kDecimalWindow && what != Draw::kAxesOn && what != Draw::kAxesOff &&
      what != Draw::kClear) {
    m.graphShown = true;
  }
  m.touched();
}

}  // namespace quorlen::basic
