// TI-83 Plus program files (.8xp) and group files (.8xg): from the calculator's tokens to program
// text.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calc/calc_file_error.h"

namespace quorlen {

// True when the bytes begin with the signature "**TI83F*".
bool isTi83ProgramFile(std::string_view bytes);

// True when the bytes begin as every calculator file does, with "**TI" (even when the file ends
// right after): such a file is read as a program file or refused, never taken for program text.
bool beginsAsCalcFile(std::string_view bytes);

// The largest TI-83 Plus variable file: the header, a data section as long as its 16-bit length
// can count, and the checksum.
constexpr std::uintmax_t kMaxTi83FileBytes = 55 + 0xFFFF + 2;

// Throws CalcFileError when a file of `size` bytes is larger than any TI-83 Plus variable file
// can be, so that it is refused before it is read.
void checkTi83FileSize(std::uintmax_t size);

// The program text of a TI-83 Plus program file: every token as the text of its row of the token
// table (UTF-8; the store arrow, theta and the not-equal sign as → θ ≠), lines separated by
// CR LF, no line end after the last line. Throws CalcFileError for a damaged file (signature,
// lengths, checksum), a variable that is not a program (type other than 05/06), an assembly
// program, or a byte sequence that is no token (with its line).
std::string ti83ProgramText(std::string_view fileBytes);

// What a token is on the TI-89 (the table's column "ti89").
enum class Ti89Form : std::uint8_t {
  kNotCommand,  // a variable, number, operator, mark or character: written by its kind
  kSpelling,    // the same command or function under the TI-89 spelling `ti89`
  kRule,        // a rule of the translation writes it
  kNone         // the TI-89 has no form of it
};

// One row of the token table: the token's bytes, its text (UTF-8; the line end is "\n"), the
// same in plain ASCII, "TI-83+" or the later model and OS version that introduced it, its TI-89
// form, and for a function the numbers of arguments the TI-83 Plus takes.
struct Ti83Token {
  std::string_view bytes;
  std::string_view text;
  std::string_view ascii;
  std::string_view model;
  Ti89Form form = Ti89Form::kNotCommand;
  std::string_view ti89;  // kSpelling: the TI-89 spelling (UTF-8); otherwise empty
  // Bit n set: the function takes n arguments; 0 for what is no function.
  std::uint16_t argumentCounts = 0;

  bool isFunction() const { return argumentCounts != 0; }
  bool takesArguments(std::size_t n) const { return n < 16 && (argumentCounts >> n & 1U) != 0; }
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

// One variable of a TI-83 Plus file.
struct Ti83Variable {
  std::string name;  // as the calculator shows it: "GAME", "θ2", "L₁", "ʟSCORE", "[A]", "Str1"
  std::string nameBytes;  // as stored, without the padding
  unsigned type = 0;      // 0x05 program, 0x06 protected program, 0x00 real number, ...
  std::string typeName;   // "program", "protected program", "real number", "list", ...
  bool archived = false;

  bool isProgram() const { return type == 0x05 || type == 0x06; }

  // A program's token bytes, its text as ti83ProgramText gives it, and its tokens of later
  // models. A program that is no BASIC program (an assembly program, a byte that is no token)
  // has its error here, with the line, and no text.
  std::string tokens;
  std::string text;
  std::vector<Ti83LaterToken> laterTokens;
  std::optional<CalcFileError> error;
};

// Every variable of a TI-83 Plus file (a .8xp with one or several variables, a .8xg group), in
// the file's order; variables that are not programs are listed with their type. Throws
// CalcFileError for a file that is no TI-83 Plus variable file (signature), is larger than one can
// be, or is damaged (lengths, checksum, entries).
std::vector<Ti83Variable> ti83Variables(std::string_view fileBytes);

// The name of a variable type in words ("list"; "variable of type 1A" for types without one).
std::string ti83TypeName(unsigned type);

}  // namespace quorlen
