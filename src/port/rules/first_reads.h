// Which letter variables (A-Z and θ) a program may read before it stores one: the program's
// statements, in order, become a graph of where each can go next (the next statement, a Goto's
// label, a block's skip, a loop's way back), and a walk over it finds the letters stored on
// every way to each statement. A letter read where it is not is one the TI-89 would find
// undefined; the TI-83 Plus reads 0 there, or what an earlier run left.
//
// The graph errs one way only: where it is unsure where a statement goes it takes both ways
// (the statement after a one-line If and the one after that, the next statement after a Menu( as
// well as its labels), so a letter may get a start value it did not need, never miss one it
// needs. A program called with prgm is taken to store nothing. A program longer than any a
// calculator can hold (kMostStatements) is not walked: every letter it reads counts, and the
// memory stays small however long it is.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "port/lexemes.h"

namespace quorlen::port {

// A set of letters: bit k is A+k, bit 26 is θ.
using Letters = std::uint32_t;
constexpr int kLetterCount = 27;

// The letter's slot (A-Z 0-25, θ 26) of a name lexeme, or -1.
int letterSlot(const Lexeme& x);

class FirstReads {
 public:
  // More statements than a TI-83 Plus program of 64 KiB can hold (each takes two bytes at least).
  static constexpr std::size_t kMostStatements = 1 << 15;

  // Every statement of the program, in order, as lexemes.
  void add(std::span<const Lexeme> statement);
  // After the last statement: the letters that some way through the program reads before it
  // stores them. Forgets the statements.
  Letters readBeforeStored();

 private:
  enum class Kind : std::uint8_t {
    kPlain,
    kLabel,
    kGoto,
    kMenu,
    kGuard,  // a one-line If, IS>( or DS<(: the next statement may be skipped
    kIfThen,
    kElse,
    kFor,
    kWhile,
    kRepeat,
    kEnd,
    kStop  // Stop, Return
  };
  struct Step {
    Kind kind = Kind::kPlain;
    Letters reads = 0;   // read before the statement stores anything
    Letters stores = 0;  // stored by it
    // kGoto: the label's index in labels_; kMenu: its index in menus_; kIfThen, kElse, kFor,
    // kWhile: where a skip goes (the statement after its Else or End, -1 for the end of the
    // program); kEnd: the statement that opened its block (-1 for an End that closes none).
    std::int64_t to = -1;
  };
  struct Open {
    std::size_t at = 0;
    std::int64_t elseAt = -1;
    Letters repeatReads = 0;  // a Repeat tests at its End
  };

  std::size_t nameIndex(std::string_view name);
  template <typename F>
  void forEachNext(std::size_t i, F&& f) const;

  std::vector<Step> steps_;
  std::vector<Open> open_;
  std::unordered_map<std::string, std::size_t> names_;  // label name -> index in labels_
  std::vector<std::int64_t> labels_;                    // per name: its Lbl's statement, or -1
  std::vector<std::vector<std::size_t>> menus_;         // per Menu(: its labels' names
  Letters readAnywhere_ = 0;
  bool tooLong_ = false;
  // Reused from statement to statement.
  std::vector<bool> notRead_;
  std::vector<std::size_t> commas_;
};

}  // namespace quorlen::port
