// Translating whole programs in the tests: statements split as the statement splitter splits
// them, read from typed text or from the same program sent as a .8xp.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "calc/ti83_program.h"
#include "port/translation.h"
#include "support/ti83_encoder.h"

namespace quorlen::port::testing {

// The statements of program text: one line at a time, split at colons outside strings; a store
// arrow ends an open string, which gets its quote; a string left open at the end gets one too.
inline std::vector<std::string> splitStatements(std::string_view text) {
  std::vector<std::string> out;
  std::string current;
  bool inString = false;
  auto end = [&] {
    if (inString) current += '"';
    inString = false;
    out.push_back(current);
    current.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') continue;
    if (c == '\n') {
      end();
    } else if (c == '"') {
      inString = !inString;
      current += c;
    } else if (c == ':' && !inString) {
      out.push_back(current);
      current.clear();
    } else if (inString && text.compare(i, 3, "\xE2\x86\x92") == 0) {
      current += '"';
      inString = false;
      current += c;
    } else {
      current += c;
    }
  }
  if (!current.empty() || inString) end();
  return out;
}

struct Translated {
  std::string lines;  // the TI-89 lines, one per line (without the prologue and epilogue unless
                      // asked)
  std::string warnings;  // "LINE: text" each
  std::string notes;
  std::string errors;  // "LINE: text" each
  std::string prologue;  // what the rules add after the credit comment (where asked for)
};

inline Translated translateStatements(const std::vector<std::string>& statements, Reading reading,
                                      bool prologue = false,
                                      Spelling spelling = Spelling::kCharacters,
                                      Model model = Model::kTi89) {
  TranslationOptions options{reading, spelling, true};
  options.model = model;
  Translation t(options);
  for (const std::string& s : statements) t.survey(s);
  std::vector<std::string> lines;
  t.prologue(lines);
  if (!prologue) lines.clear();
  for (std::size_t i = 0; i < statements.size(); ++i) {
    t.translate(statements[i], static_cast<long>(i) + 1, lines);
  }
  t.finish(lines);
  if (prologue) t.epilogue(lines);  // the whole program body
  Translated out;
  for (const std::string& line : lines) out.lines += line + "\n";
  for (const Message& m : t.warnings()) {
    out.warnings += std::to_string(m.line) + ": " + messageText(m) + "\n";
  }
  for (const Message& m : t.notes()) {
    out.notes += std::to_string(m.line) + ": " + messageText(m) + "\n";
  }
  for (const Message& m : t.errors()) {
    out.errors += std::to_string(m.line) + ": " + m.text + "\n";
  }
  return out;
}

// Typed text (any spelling of the token table).
inline Translated translateText(std::string_view program, bool prologue = false,
                                Spelling spelling = Spelling::kCharacters,
                                Model model = Model::kTi89) {
  return translateStatements(splitStatements(program), Reading::kText, prologue, spelling, model);
}

// The program as a .8xp (`program` spelled in the table's texts), decoded as the convert
// command decodes it.
inline Translated translateProgramFile(std::string_view program, bool prologue = false,
                                       Spelling spelling = Spelling::kCharacters) {
  const std::string text = ti83ProgramText(quorlen::testing::ti83ProgramFileOf(program));
  return translateStatements(splitStatements(text), Reading::kProgramFile, prologue, spelling);
}

}  // namespace quorlen::port::testing
