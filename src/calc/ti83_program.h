// TI-83 Plus program files (.8xp): from the calculator's tokens to program text.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calc/calc_file_error.h"

namespace quorlen {

// True when the bytes begin with the signature "**TI83F*".
bool isTi83ProgramFile(std::string_view bytes);

// The program text of a TI-83 Plus program file: every token as the text of its row of the token
// table (UTF-8; the store arrow, theta and the not-equal sign as → θ ≠), lines separated by
// CR LF, no line end after the last line. Throws CalcFileError for a damaged file (signature,
// lengths, checksum), a variable that is not a program (type other than 05/06), an assembly
// program, or a byte sequence that is no token (with its line).
std::string ti83ProgramText(std::string_view fileBytes);

// One row of the token table: the token's bytes, its text (UTF-8; the line end is "\n"), the
// same in plain ASCII, and "TI-83+" or the later model and OS version that introduced it.
struct Ti83Token {
  std::string_view bytes;
  std::string_view text;
  std::string_view ascii;
  std::string_view model;
};

// Every row of the token table, in the table's order.
std::span<const Ti83Token> ti83Tokens();

// A token of the program that only later models have (its model is not "TI-83+"), and the
// 1-based line of the program text where it stands.
struct Ti83LaterToken {
  long line;
  const Ti83Token* token;
};

// Those tokens of a TI-83 Plus program file, in program order. Throws as ti83ProgramText does.
std::vector<Ti83LaterToken> ti83LaterModelTokens(std::string_view fileBytes);

}  // namespace quorlen
