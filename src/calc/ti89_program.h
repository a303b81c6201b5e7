// TI-89 program files (.89p): the converted program as text in the TI-89 character set.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "calc/calc_file_error.h"

namespace quorlen {

// A character of the program text that has no byte in the TI-89 character set.
struct Ti89CharError : std::runtime_error {
  Ti89CharError(long line, std::string character);
  long line;              // 1-based index into the lines given to ti89ProgramFile
  std::string character;  // the character as it stood: its UTF-8 bytes, or the raw byte
};

// 1 to 8 letters, digits or '_', a letter first (compared on the lower-case form).
bool isValidTi89Name(std::string_view name);

// The largest program text a TI-89 program file can hold, in TI-89 bytes with the line breaks.
constexpr std::size_t kMaxTi89TextBytes = 65525;

// A TI-89 program file (.89p) in folder "main" holding `lines` as program text. `lines` are the
// converted program's lines from "()" through "EndPrgm" as the text target holds them: the
// escapes \->\ \theta\ \!=\ become the bytes 16, 88 and 9D, every other character goes through
// the TI-89 character set (a UTF-8 sequence is one character; a byte 128-255 outside UTF-8 is a
// byte of the TI-83 Plus text form, of which 252, 193 and 248 are the three symbols).
// `name` is already lower case and valid. Throws Ti89CharError for a character with no TI-89
// byte, CalcFileError when the text is longer than kMaxTi89TextBytes.
std::string ti89ProgramFile(std::string_view name, const std::vector<std::string>& lines);

}  // namespace quorlen
