// TI-89 program files (.89p) and group files (.89g): converted programs as text in the TI-89
// character set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "calc/calc_file_error.h"
#include "calc/models.h"

namespace quorlen {

// A character of program text that has no byte in the TI-89 character set, and where it stands.
struct Ti89MissingChar {
  std::size_t program = 0;  // index of the program in a group file; 0 for a program file
  long line = 0;            // 1-based index into that program's lines
  std::string character;    // the character as it stood: its UTF-8 bytes, or the raw byte
};

// Every character of the program text that has no TI-89 byte: each character once for each line
// where it stands, in the order of the programs and their lines. `line` and `character` are those
// of the first; what() names the first and counts the others.
struct Ti89CharError : std::runtime_error {
  Ti89CharError(long line, std::string character);
  explicit Ti89CharError(std::vector<Ti89MissingChar> characters);  // at least one
  long line;
  std::string character;
  std::vector<Ti89MissingChar> characters;
};

// 1 to 8 letters, digits or '_', a letter first (compared on the lower-case form).
bool isValidTi89Name(std::string_view name);

// A name that the TI-89 keeps for itself: a command, a function, a word of the language or a
// system variable (compared on the lower-case form). A program of that name could not be run.
bool isReservedTi89Name(std::string_view name);

// Why `name` (lower case) cannot name a TI-89 program: it is no TI-89 name, or one the TI-89
// keeps for itself. Nothing when it can.
std::optional<std::string> ti89NameProblem(std::string_view name);

// The largest program text a TI-89 program file can hold, in TI-89 bytes with the line breaks.
constexpr std::size_t kMaxTi89TextBytes = 65525;

// The error of a program text larger than that (each line takes at least its line break, so a
// program of more lines is one).
std::string ti89ProgramTooLargeText();

// A TI-89 program file (.89p) in folder "main" holding `lines` as program text. `lines` are the
// converted program's lines from "()" through "EndPrgm" as the text target holds them: the
// escapes \->\ \theta\ \!=\ become the bytes 16, 88 and 9D, every other character goes through
// the TI-89 character set (a UTF-8 sequence is one character; a byte 128-255 outside UTF-8 is a
// byte of the TI-83 Plus text form, of which 252, 193 and 248 are the three symbols). The
// TI-83 Plus characters ᴇ, 𝑖, ► and ⁻ are the TI-89's exponent, imaginary unit, conversion arrow
// and negation sign.
// `name` is already lower case and valid (else std::invalid_argument). Throws Ti89CharError for
// the characters with no TI-89 byte, and CalcFileError for a reserved name or a text longer than
// kMaxTi89TextBytes. The TI-92 Plus and the Voyage 200 take the same file under their own
// signature (`model`).
std::string ti89ProgramFile(std::string_view name, const std::vector<std::string>& lines,
                            Model model = Model::kTi89);

// A program for a group file: its name (lower case and valid) and its lines as
// ti89ProgramFile takes them.
struct Ti89Program {
  std::string name;
  std::vector<std::string> lines;
};

// The most programs one group file can hold: its count of entries has 16 bits, and the folder is
// one of the entries.
constexpr std::size_t kMaxTi89GroupPrograms = 65534;

// A TI-89 group file (.89g) holding the programs in folder "main", in their order. Throws as
// ti89ProgramFile does (a Ti89CharError names the index of the program of each character), and
// CalcFileError for two programs of one name or more than a group file can hold;
// std::invalid_argument for no programs or a name that is not lower case and valid.
std::string ti89GroupFile(const std::vector<Ti89Program>& programs, Model model = Model::kTi89);

// A group file written piece by piece: the head for programs of `names`, whose entries have
// `entrySizes` bytes, followed by the entries in the same order. A program's entry is the end of
// its program file (ti89ProgramFile's bytes) that ti89GroupEntry gives. Throws as ti89GroupFile
// does for the names and sizes.
std::string ti89GroupHead(const std::vector<std::string>& names,
                          const std::vector<std::uint64_t>& entrySizes, Model model = Model::kTi89);
std::string_view ti89GroupEntry(std::string_view programFile);

}  // namespace quorlen
