// Names for parameterised tests that read well and stay the same from build to build.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace quorlen::testing {

// "a digit first, mixed" -> "ADigitFirstMixed": the words of a description, each capitalised,
// without the characters a test name cannot hold.
inline std::string testNameOf(std::string_view description) {
  std::string name;
  bool wordStart = true;
  for (char c : description) {
    const auto b = static_cast<unsigned char>(c);
    if (std::isalnum(b) == 0) {
      wordStart = true;
      continue;
    }
    name += wordStart ? static_cast<char>(std::toupper(b)) : c;
    wordStart = false;
  }
  return name.empty() ? "Unnamed" : name;
}

}  // namespace quorlen::testing
