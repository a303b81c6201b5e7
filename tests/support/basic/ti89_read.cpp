// The statements of a TI-89 program text: one a line (or split at colons), words in lower case.
#include <set>

#include "support/basic/parser.h"

namespace quorlen::basic {
namespace {

// Commands: a word, then its arguments separated by commas (or none).
const std::set<std::string, std::less<>> kCommands = {
    "disp",    "if",       "then",     "else",     "elseif",  "endif",    "for",     "endfor",
    "while",   "endwhile", "loop",     "endloop",  "exit",    "cycle",    "lbl",     "goto",
    "pause",   "input",    "inputstr", "prompt",   "stop",    "return",   "clrio",   "clrhome",
    "clrdraw", "output",   "pxltext",  "dialog",   "enddlog", "title",    "text",    "dropdown",
    "request", "local",    "define",   "func",     "endfunc", "prgm",     "endprgm", "dispg",
    "dispho",  "line",     "linehorz", "linevert", "circle",  "pton",     "ptoff",   "ptchg",
    "pxlon",   "pxloff",   "pxlchg",   "stopic",   "rclpic",  "zoomstd",  "zoomdec", "zoomint",
    "fill",    "sorta",    "sortd",    "delvar",   "fnoff",   "fnon",     "try",     "else",
    "endtry",  "popup",    "toolbar",  "endtbar",  "custom",  "endcustm", "onevar",  "twovar",
    "linreg",  "showstat"};

// Turns one statement's tokens into a Statement. A command word goes into word with its arguments
// parsed to suit it; anything else is a single expression in args[0] with word left empty. A parse
// error is kept in the statement's error field, so the rest of the program can still be read.
Statement readStatement(const std::vector<Token>& tokens, long line, const std::string& text) {
  Statement st;
  st.line = line;
  st.text = text;
  try {
    std::size_t at = 0;
    ExprReader reader(Dialect::kTi89, tokens, at);
    if (tokens.empty()) return st;
    const Token& first = tokens[0];
    // A command word followed by an index bracket or the store sign is really a variable, as in
    // title[1], and is read as an expression.
    const bool call = tokens.size() > 1 && tokens[1].type == Token::Type::kSymbol &&
                      (tokens[1].text == "[" || tokens[1].text == sym::kStore);
    if (first.type == Token::Type::kName && kCommands.count(first.text) != 0 && !call) {
      st.word = first.text;
      reader.next();
      if (st.word == "lbl" || st.word == "goto") {
        if (reader.atEnd() || reader.peek()->type != Token::Type::kName) {
          fail(ErrorKind::kSyntax, "a label name is missing");
        }
        // The label is taken straight from the token, so it is not treated as a variable.
        st.label = reader.peek()->text;
        reader.next();
      } else if (st.word == "local") {
        while (!reader.atEnd()) {
          // Commas and other tokens between the names are passed over.
          if (reader.peek()->type == Token::Type::kName) st.names.push_back(reader.peek()->text);
          reader.next();
        }
      } else if (st.word == "define") {
        if (reader.atEnd() || reader.peek()->type != Token::Type::kName) {
          fail(ErrorKind::kSyntax, "Define needs a name");
        }
        // The function's name goes into label and its parameters into names, where defineFunction
        // looks for them.
        st.label = reader.peek()->text;
        reader.next();
        if (reader.peekSymbol("(")) {
          reader.next();
          while (!reader.atEnd() && !reader.peekSymbol(")")) {
            if (reader.peek()->type == Token::Type::kName) st.names.push_back(reader.peek()->text);
            reader.next();
          }
          if (reader.peekSymbol(")")) reader.next();
        }
      } else if (!reader.atEnd()) {
        st.args.push_back(reader.expression());
        while (reader.peekSymbol(",")) {
          reader.next();
          st.args.push_back(reader.expression());
        }
        // Then on the same line makes this If a block. Without it, then stays false and the If
        // guards just the statement after it.
        if (st.word == "if" && !reader.atEnd() && reader.peek()->type == Token::Type::kName &&
            reader.peek()->text == "then") {
          reader.next();
          st.then = true;
        }
      }
    } else {
      st.args.push_back(reader.expression());
    }
    // Reached by commands and plain expressions alike. The target is a full expression, so it can
    // be an element of a list as well as a name.
    if (reader.peekSymbol(sym::kStore)) {
      reader.next();
      st.store = true;
      st.target = reader.expression();
    }
    if (!reader.atEnd()) fail(ErrorKind::kSyntax, "unexpected " + reader.peek()->text);
  } catch (const BasicError& e) {
    st.error = e.what();
  }
  return st;
}

// Define's name(params)= is read here: the rest is Func or an expression.
Statement readDefine(const std::vector<Token>& tokens, long line, const std::string& text) {
  // Finds the first equals sign; 0 can stand for none because token 0 is the word define. Later
  // ones belong to the body: f(x)=when(x=1,2,3) is split right after f(x).
  std::size_t equals = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].type == Token::Type::kSymbol && tokens[i].text == "=") {
      equals = i;
      break;
    }
  }
  Statement st = readStatement(
      std::vector<Token>(tokens.begin(),
                         tokens.begin() + static_cast<long>(equals == 0 ? tokens.size() : equals)),
      line, text);
  // An error in the head is kept in preference to the missing equals sign.
  if (!st.error.empty() || equals == 0) {
    if (equals == 0 && st.error.empty()) st.error = "Define needs =";
    return st;
  }
  const std::vector<Token> rest(tokens.begin() + static_cast<long>(equals) + 1, tokens.end());
  if (rest.size() == 1 && rest[0].type == Token::Type::kName && rest[0].text == "func") {
    st.then = true;  // a function of several lines follows, up to EndFunc
    return st;
  }
  // The body has a reader of its own outside readStatement, so its errors have to be turned into
  // st.error here too.
  try {
    std::size_t at = 0;
    ExprReader reader(Dialect::kTi89, rest, at);
    st.args.push_back(reader.expression());
    if (!reader.atEnd()) fail(ErrorKind::kSyntax, "unexpected " + reader.peek()->text);
  } catch (const BasicError& e) {
    st.error = e.what();
  }
  return st;
}

}  // namespace

// Reads the lines between the first Prgm and the last EndPrgm, or from the start or to the end of
// the text where one of them is absent.
Program readTi89Program(const std::string& name, std::string_view text) {
  Program program{name, {}};
  const std::vector<std::string> lines = textLines(text);
  std::size_t from = 0;
  std::size_t to = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == "Prgm" && from == 0) from = i + 1;
    if (lines[i] == "EndPrgm") to = i;
  }
  for (std::size_t i = from; i < to; ++i) {
    const std::string line = unescapeTi89(lines[i]);
    for (const std::vector<Token>& part : statementsOf(lexTi89(line))) {
      // Define goes its own way because its equals sign would otherwise be read as a comparison.
      // Looking at part[0] relies on statementsOf giving no empty parts.
      const bool define = part[0].type == Token::Type::kName && part[0].text == "define";
      // Line numbers count from 1 over the whole text, heading included, and statements split at
      // colons share one number.
      program.statements.push_back(define ? readDefine(part, static_cast<long>(i + 1), line)
                                          : readStatement(part, static_cast<long>(i + 1), line));
    }
  }
  return program;
}

}  // namespace quorlen::basic
