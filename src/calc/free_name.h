// A name under which a program can be stored and run on the TI-89, for a program whose own name
// cannot be used there: one the TI-89 keeps for itself (LCM, FACTOR, CIRCLE), or one that is no
// TI-89 name (a text file's CROSSP3D_TEXT is too long).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace quorlen {

// The free name for a program named `name` (as its source names it, in any case): the name in
// small letters when it is a TI-89 name that the TI-89 does not keep and `taken` does not hold;
// else its letters, digits and _ (a letter first), cut to 8 characters, and where that still
// cannot be used "83" and then a number in place of its last characters: lcm → lcm83,
// crossp3d_text → crossp3d, linehorz → lineho83, 2048 → p2048. The result is a TI-89 name, not
// kept by the TI-89, for which `taken` (given names in small letters) is false. Pure; throws
// std::length_error only when `taken` holds all of the millions of names it tries.
// Where the numbered names of each stem go on, for a caller that asks for many names whose
// `taken` only grows: the numbers before `next` are passed over, so that a collection of many
// programs of one stem takes no longer for the last than for the first.
struct FreeNameSearch {
  std::map<std::string, long, std::less<>> next;
};

std::string freeTi89Name(std::string_view name,
                         const std::function<bool(std::string_view)>& taken = {},
                         FreeNameSearch* search = nullptr);

// The programs of a collection that got a free name: the free name by the name that prgm calls
// them with on the TI-83 Plus, in capitals ("LCM" → "lcm83").
using ProgramRenames = std::map<std::string, std::string, std::less<>>;

}  // namespace quorlen
