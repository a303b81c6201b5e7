// The graph commands both dialects have, under their own names: each dialect maps its words to
// these and hands the argument values.
#pragma once

#include <vector>

#include "support/basic/machine.h"

namespace quorlen::basic {

enum class Draw {
  kClear,
  kLine,
  kCircle,
  kPointOn,
  kPointOff,
  kPointChange,
  kPixelOn,
  kPixelOff,
  kPixelChange,
  kHorizontal,
  kVertical,
  kShow,
  kStorePicture,
  kRecallPicture,
  kStandardWindow,
  kDecimalWindow,
  kAxesOn,
  kAxesOff
};

// Runs a graph command on the machine's graph screen; pixels out of the screen are a domain
// error for the pixel commands, as on both calculators.
void draw(Machine& m, Draw what, const std::vector<Value>& args);

// A whole number of a value, or a domain error.
int wholeNumber(const Value& v);
double numberOf(const Value& v);

}  // namespace quorlen::basic
