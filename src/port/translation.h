// The translation of a TI-83 Plus program for the TI-89, statement by statement. Pure: the
// convert engine feeds it statements and gets TI-89 program lines and messages back.
//
// It streams in two walks over the program's statements (as the statement splitter writes them,
// If and Then joined or not):
//
//   Translation t(TranslationOptions{Reading::kText});
//   for (std::string_view s : statements) t.survey(s);  // first walk: collects small facts
//   std::vector<std::string> lines;
//   t.prologue(lines);  // after "Prgm": the credit, the local functions
//   long line = 0;
//   for (std::string_view s : statements) t.translate(s, ++line, lines);  // or menuLine()
//   t.finish(lines);  // before "EndPrgm"
//
// Each message names its rule; messageText() writes it as the command line shows it ("… [keys]").
// Notes (when asked for) say what each rule did on a line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "calc/free_name.h"
#include "calc/models.h"
#include "passes/blocks.h"
#include "port/expression.h"
#include "port/printer.h"
#include "port/rules.h"
#include "port/tokens.h"

namespace quorlen::port {

enum class MessageKind : std::uint8_t {
  kError,    // a statement that cannot be translated at all
  kWarning,  // what the translation leaves to the user
  kNote      // what a rule did (--verbose)
};

struct Message {
  long line = 0;  // the line number the caller gave with the statement
  RuleId rule = RuleId::kReading;
  MessageKind kind = MessageKind::kWarning;
  std::string text;  // without the rule's name
};

// The message as the command line shows it: its text and its rule's name, "TEXT [RULE]".
std::string messageText(const Message& message);

// The comment that stands where the TI-83 Plus conversion writes its Disp of the credit.
constexpr std::string_view kCreditComment = "\xC2\xA9 89 code by Orvane";

// A block that no End closed, and the line of the statement that opened it.
struct OpenBlock {
  BlockKind kind;
  long line = 0;
};

// The error of a statement whose expression nests deeper than kMaxNesting.
std::string tooDeepText();

// The warning for a token that only later models have (its text and first model), a warning of
// the reading rule whatever the source: typed text (Translation::laterTokens()) or a program
// file (whose reader finds them). It comes first among the messages of its line.
std::string laterTokenWarning(std::string_view text, std::string_view model);

struct TranslationOptions {
  Reading reading = Reading::kText;
  Spelling spelling = Spelling::kEscapes;
  bool notes = false;  // collect a note for each translation done
  // Warn on tokens that only later models have (in typed text; a program file's reader names
  // them itself).
  bool laterTokens = false;
  // The calculator translated for: its screens and key codes.
  Model model = Model::kTi89;
  // The free names of the programs of the collection translated (the calls of prgm take them);
  // none when null.
  const ProgramRenames* renames = nullptr;
  // Mend what real programs leave unbalanced and the TI-83 Plus runs (the translating
  // conversion; the exact one reports the blocks as they are).
  bool repair = false;
};

class Translation {
 public:
  explicit Translation(TranslationOptions options = {});
  ~Translation();
  Translation(const Translation&) = delete;
  Translation& operator=(const Translation&) = delete;

  // First walk: every statement of the program, in order.
  void survey(std::string_view statement);

  // Between the walks: the lines that open the program body (the credit comment, then the
  // local functions the translation uses).
  void prologue(std::vector<std::string>& out);

  // Second walk: the TI-89 lines of one statement, appended to `out`. Some lines wait for the
  // next statement (an If without its Then yet; the test after IS>( and DS<().
  void translate(std::string_view statement, long line, std::vector<std::string>& out);

  // A line of a TI-89 dialog that the menu converter wrote: only its labels are translated.
  void menuLine(std::string_view line, long lineNumber, std::vector<std::string>& out);

  // After the last statement: what still waits.
  void finish(std::vector<std::string>& out);

  // After finish(): the lines that close the program body, before "EndPrgm" (the user's modes
  // given back).
  void epilogue(std::vector<std::string>& out);

  // The lines that the last translate(), menuLine() or finish() gave out first and that are an
  // earlier statement's (an If that waited for a Then, the test after IS>( or DS<(, a Repeat's
  // test that its End writes): the source
  // line of each, in order. The lines after them are the statement's own.
  const std::vector<long>& carriedLines() const;

  const std::vector<Message>& warnings() const;
  const std::vector<Message>& notes() const;
  // With options.laterTokens: the warnings for tokens of later models in the statements, one for
  // each token on a line.
  const std::vector<Message>& laterTokens() const;
  // Statements that cannot be translated at all: one nested deeper than kMaxNesting (kept as
  // written, so that the rest of the program is translated as usual).
  const std::vector<Message>& errors() const;
  // Forgets the warnings, notes, errors and later tokens given so far: a caller that takes them as
  // they come keeps the memory of a long program small.
  void clearMessages();

  // How many statements the TI-89 would reject or run differently as they are, in the
  // statements translated so far (those a rule changed or warned about).
  long changedStatements() const;

  // How the Ends matched the blocks in the statements translated so far: the line of the first
  // End that closed no block (0 when every one closed one), and the blocks still open,
  // outermost first (after finish(), those never closed).
  long strayEnd() const;
  std::vector<OpenBlock> openBlocks() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace quorlen::port
