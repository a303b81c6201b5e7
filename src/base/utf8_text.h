// Text for messages: every character of UTF-8 whole, and a byte that is no character written as
// \xF0, so that a message is valid UTF-8 whatever bytes a program holds.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorlen {

// The bytes of the character that begins at `at` of `text`: those of a whole, well-formed UTF-8
// sequence (shortest form, no surrogate, at most U+10FFFF), or 1 for a byte that is no character.
// `at` must be inside `text`.
std::size_t characterLength(std::string_view text, std::size_t at);

// `text` with each byte that is no character written as \x and two capital hex digits.
std::string validUtf8(std::string_view text);

}  // namespace quorlen
