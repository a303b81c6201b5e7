// The program a conversion reads: program text, or a TI-83 Plus program file read as its text.
#pragma once

#include <string>
#include <vector>

#include "convert/diagnostic.h"

namespace quorlen {

struct ProgramSource {
  std::string text;          // the program text
  bool programFile = false;  // the bytes were a TI-83 Plus program file
  // A program file's tokens of later models: one warning for each such token on a line. Their
  // texts are then not looked for in the program text.
  std::vector<Diagnostic> tokenWarnings;
};

// The bytes of a source file as the program to convert: a program file is known by its
// signature, whatever its name. Throws CalcFileError for a program file that cannot be read.
ProgramSource readProgramSource(std::string bytes);

}  // namespace quorlen
