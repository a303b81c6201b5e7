// A program as the interpreter runs it: one statement a line (a TI-83 Plus line split at its
// colons), each a command word with its arguments or an expression, and a store target.
#pragma once

#include <string>
#include <vector>

namespace quorlen::basic {

struct Expr {
  enum class Kind {
    kNumber,
    kString,
    kName,    // a variable
    kCall,    // a function: name as the dialect spells it ("randInt(", "rand", "mid")
    kIndex,   // an element: L₁(2), [A](1,2), l1[2], mata[1,2]
    kUnary,   // name: "neg", "not", "²", "⁻¹", "!"
    kBinary,  // name: the operator
    kList,
    kMatrix,  // args: the rows, each a kList
  };
  Kind kind = Kind::kNumber;
  std::string name;
  double number = 0;
  std::vector<Expr> args;
};

inline Expr node(Expr::Kind kind, std::string name = "", double number = 0) {
  Expr e;
  e.kind = kind;
  e.name = std::move(name);
  e.number = number;
  return e;
}

struct Statement {
  long line = 0;     // the line of the program text, from 1
  std::string text;  // as written
  std::string word;  // the command, "" for an expression; TI-83 words keep their "(" ("Output(")
  std::vector<Expr> args;
  bool store = false;
  Expr target;                     // after → (a name, an element, dim(…), rand)
  bool then = false;               // a TI-89 "If c Then"
  std::string label;               // Lbl, Goto, prgm, the TI-89 Define's name
  std::vector<std::string> names;  // Local, Define's parameters, Prompt on the TI-89
  std::string error;               // what could not be read ("" when it was)
};

struct Program {
  std::string name;
  std::vector<Statement> statements;
};

}  // namespace quorlen::basic
