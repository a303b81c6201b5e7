// The free name of a program whose own name the TI-89 cannot store or run.
#include "calc/free_name.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "calc/ti89_program.h"

namespace quorlen {
namespace {

TEST(FreeTi89Name, ReservedTooLongAndOddNames) {
  struct Case {
    std::string name, free;
  };
  const std::vector<Case> cases = {
      {"GAME", "game"},        // a usable name stays, in small letters
      {"LCM", "lcm83"},        // kept by the TI-89
      {"FACTOR", "factor83"},  // 6 + 2 characters
      {"TAYLOR", "taylor83"},
      {"LINEHORZ", "lineho83"},       // 8 characters: the end gives way
      {"CROSSP3D_TEXT", "crossp3d"},  // too long: cut
      {"CROSSPRODUCT", "crosspro"},   // cut
      {"2048", "p2048"},              // a digit first
      {"MY GAME!", "mygame"},         // characters of no TI-89 name are dropped
      {"θ", "prog"},                  // nothing usable left
      {"_X", "p_x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string free = freeTi89Name(c.name);
    EXPECT_EQ(free, c.free);
    EXPECT_TRUE(isValidTi89Name(free));
    EXPECT_FALSE(isReservedTi89Name(free));
  }
}

TEST(FreeTi89Name, NeverOneThatIsTaken) {
  std::set<std::string> taken = {"lcm83", "lcm1", "crossp3d", "game"};
  auto isTaken = [&](std::string_view n) { return taken.count(std::string(n)) > 0; };
  EXPECT_EQ(freeTi89Name("LCM", isTaken), "lcm2");
  EXPECT_EQ(freeTi89Name("crossp3d_text", isTaken), "crossp83");  // cut, then 83 in its end
  EXPECT_EQ(freeTi89Name("GAME", isTaken), "game83");
  // Many programs of one reserved name each get their own, all of at most 8 characters; a
  // search that goes on where the last one ended gives the same names.
  std::set<std::string> given, resumed;
  FreeNameSearch search;
  for (int i = 0; i < 1001; ++i) {
    const std::string free = freeTi89Name(
        "LINEHORZ", [&](std::string_view n) { return given.count(std::string(n)) > 0; });
    ASSERT_TRUE(given.insert(free).second) << free;
    ASSERT_TRUE(isValidTi89Name(free)) << free;
    // Stems alike in their first 7 characters share their numbered names.
    const std::string again = freeTi89Name(
        i % 2 == 0 ? "LINEHORZ" : "LINEHORZ_V2",
        [&](std::string_view n) { return resumed.count(std::string(n)) > 0; }, &search);
    ASSERT_EQ(again, free);
    resumed.insert(again);
  }
  for (const char* n : {"lineho83", "linehor9", "lineho10", "lineh999", "line1000"}) {
    EXPECT_EQ(given.count(n), 1u) << n;
  }
  EXPECT_THROW(freeTi89Name("A", [](std::string_view) { return true; }), std::length_error);
}

}  // namespace
}  // namespace quorlen
