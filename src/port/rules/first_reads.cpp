/*
 * Turns a calculator program into a flow graph and solves a forward data-flow problem on it. add()
 * makes one Step per statement, with the letters it reads and stores, and keeps unfinished blocks
 * on a stack until their End fills in the jumps. readBeforeStored() then pushes sets of stored
 * letters along the graph with a work list, intersecting them where ways meet, until nothing
 * changes. Statement indices are the graph's nodes, so statements must arrive in program order and
 * the query comes last; it resets the object for the next program.
 */
#include "port/rules/first_reads.h"

#include <deque>

namespace quorlen::port {

namespace {

constexpr Letters kAll = (Letters{1} << kLetterCount) - 1;
constexpr int kSlotX = 'X' - 'A';
constexpr int kSlotY = 'Y' - 'A';

// The slot must not be negative, since such a shift is undefined; callers test for letterSlot()'s
// -1 first.
Letters bit(int slot) {
  return Letters{1} << slot;
}

bool opens(const Lexeme& x) {
  return x.kind == LexKind::kOpen || x.kind == LexKind::kCall || x.kind == LexKind::kOpenBrace ||
         x.kind == LexKind::kOpenBracket;
}
bool closes(const Lexeme& x) {
  return x.kind == LexKind::kClose || x.kind == LexKind::kCloseBrace ||
         x.kind == LexKind::kCloseBracket;
}

// The text of lexemes [from, to) as written, without the spaces between them.
std::string joined(std::span<const Lexeme> x, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) out += x[i].text;
  return out;
}

// The commas at the top level of the arguments of the call or command at `at` (to its closing
// parenthesis or the end) into `commas`; returns that end.
std::size_t topCommas(std::span<const Lexeme> x, std::size_t at, std::vector<std::size_t>& commas) {
  commas.clear();
  // The parenthesis of the lexeme at `at` counts as open already, so a closer at depth 0 is its
  // own. For fnInt(Y₁,X,0,2) the commas are 2, 4 and 6 and the result is 8.
  int depth = 0;
  std::size_t i = at + 1;
  for (; i < x.size(); ++i) {
    if (opens(x[i])) {
      ++depth;
    } else if (closes(x[i])) {
      if (depth == 0) break;
      --depth;
    } else if (depth == 0 && x[i].kind == LexKind::kComma) {
      commas.push_back(i);
    }
  }
  return i;
}

bool isDummyCall(const Lexeme& x) {
  if (x.kind != LexKind::kCall) return false;
  switch (x.code) {
    case code::kSolve:
    case code::kSeq:
    case code::kFnInt:
    case code::kNDeriv:
    case code::kFMin:
    case code::kFMax:
      return true;
    default:
      return false;
  }
}

}  // namespace

int letterSlot(const Lexeme& x) {
  if (x.kind != LexKind::kName) return -1;
  if (x.code >= code::kLetterA && x.code <= code::kLetterZ) return x.code - code::kLetterA;
  if (x.code == code::kTheta) return 26;
  return -1;
}

// A Goto may name a label before its Lbl is met: the name gets an index with -1, which the Lbl
// fills in later. names_ and labels_ grow together, so the size is the next free index.
std::size_t FirstReads::nameIndex(std::string_view name) {
  auto [at, added] = names_.emplace(std::string(name), labels_.size());
  if (added) labels_.push_back(-1);
  return at->second;
}

void FirstReads::add(std::span<const Lexeme> x) {
  if (tooLong_ || steps_.size() == kMostStatements) {
    if (!tooLong_) {
      // The reset clears readAnywhere_ too, so the letters gathered so far are carried over it.
      const Letters read = readAnywhere_;
      *this = FirstReads();
      readAnywhere_ = read;
      tooLong_ = true;
    }
    for (const Lexeme& l : x) {
      if (letterSlot(l) >= 0) readAnywhere_ |= bit(letterSlot(l));
    }
    return;
  }
  const std::size_t here = steps_.size();
  Step step;
  const std::size_t n = x.size();
  const TokenCode command = n != 0 && x[0].kind == LexKind::kOther ? x[0].code : 0;
  // Which lexemes are no reads: a store's target, a loop's variable, a dummy of seq( and the like.
  std::vector<bool>& notRead = notRead_;
  notRead.assign(n, false);
  // Ignores a missing lexeme or one that is no letter, such as a list, so callers need not check.
  auto store = [&](std::size_t i) {
    const int slot = i < n ? letterSlot(x[i]) : -1;
    if (slot < 0) return;
    step.stores |= bit(slot);
    notRead[i] = true;
  };
  switch (command) {
    case code::kLbl:
    case code::kGoto: {
      // Lbl and Goto spell the name the same way, so both find one index. Returning before the
      // scan below keeps the name's letters from counting as reads.
      const std::size_t name = nameIndex(joined(x, 1, n));
      if (command == code::kLbl) {
        step.kind = Kind::kLabel;
        // Goto finds the first Lbl of a name.
        if (labels_[name] < 0) labels_[name] = static_cast<std::int64_t>(here);
      } else {
        step.kind = Kind::kGoto;
        step.to = static_cast<std::int64_t>(name);
      }
      steps_.push_back(step);
      return;
    }
    case code::kProgram:
      steps_.push_back(step);
      return;
    case code::kMenu: {
      std::vector<std::size_t>& commas = commas_;
      const std::size_t end = topCommas(x, 0, commas);
      // The end serves as a last comma. In Menu("T","ONE",A,"TWO",B) the labels lie between commas
      // 1 and 2 and between 3 and 4, counted from 0.
      commas.push_back(end);
      std::vector<std::size_t> targets;
      for (std::size_t k = 1; k + 1 < commas.size(); k += 2) {
        targets.push_back(nameIndex(joined(x, commas[k] + 1, commas[k + 1])));
      }
      step.kind = Kind::kMenu;
      step.to = static_cast<std::int64_t>(menus_.size());
      menus_.push_back(std::move(targets));
      steps_.push_back(step);
      return;
    }
    case code::kFor:
      store(1);
      break;
    case code::kIsGreater:
    case code::kDsLess:
      // Unlike store(), this leaves the letter a read as well: the command changes the value it
      // finds.
      if (n > 1 && letterSlot(x[1]) >= 0) step.stores |= bit(letterSlot(x[1]));
      break;
    case code::kPrompt:
      for (std::size_t i = 1; i < n; ++i) store(i);
      break;
    case code::kInput:
      if (n == 1) {
        step.stores |= bit(kSlotX) | bit(kSlotY);  // the cursor's place
      } else {
        store(n - 1);
      }
      break;
    default:
      break;
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (x[i].is(code::kDelVar) && x[i].kind == LexKind::kOther) store(i + 1);
    // Only a lone letter at the end is a target: in 5→L₁(X) more follows the arrow, so X stays a
    // read.
    if (x[i].kind == LexKind::kStore && i + 2 == n) store(i + 1);
    if (isDummyCall(x[i])) {
      // seq(X²,X,1,5): X is the call's own.
      const std::vector<std::size_t>& commas = commas_;
      const std::size_t end = topCommas(x, i, commas_);
      if (!commas.empty() && commas[0] + 1 < end && letterSlot(x[commas[0] + 1]) >= 0) {
        const int dummy = letterSlot(x[commas[0] + 1]);
        for (std::size_t j = i; j < end; ++j) {
          // Y₁ in fnInt(Y₁,X,0,1) is evaluated at the call's X.
          const bool y =
              x[j].kind == LexKind::kName && x[j].code >= code::kY1 && x[j].code <= code::kY0;
          if (letterSlot(x[j]) == dummy || (y && dummy == kSlotX)) notRead[j] = true;
        }
      }
    }
  }
  // Marks go by place, not by letter: in A+1→A the last A is skipped and the first still counts,
  // so the step both reads and stores A.
  Letters reads = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (notRead[i]) continue;
    const int slot = letterSlot(x[i]);
    if (slot >= 0) reads |= bit(slot);
    // R² typed or sent is the token of a regression's result, which the squares rule writes as R
    // squared where the program has no regression to give it: count it as a read of R either way.
    if (x[i].kind == LexKind::kName && x[i].code == code::kStatCapitalR2) {
      reads |= bit(code::kLetterR - code::kLetterA);
    }
    // Y₁ without an argument is evaluated at X, save where it is stored to or deleted: after →
    // or DelVar, at the end of a regression (LinReg(ax+b) L₁,L₂,Y₁) or in String►Equ( and
    // Equ►String(.
    if (x[i].kind == LexKind::kName && x[i].code >= code::kY1 && x[i].code <= code::kY0 &&
        !(i + 1 < n && x[i + 1].kind == LexKind::kOpen) &&
        !(i > 0 && (x[i - 1].kind == LexKind::kStore || x[i - 1].is(code::kDelVar))) &&
        !(i + 1 == n && x[0].kind == LexKind::kOther && x[0].code != code::kDisp) &&
        !(x[0].kind == LexKind::kCall &&
          (x[0].code == code::kEquToString || x[0].code == code::kStringToEqu))) {
      reads |= bit(kSlotX);
    }
  }
  step.reads = reads;
  readAnywhere_ |= reads;
  switch (command) {
    case code::kIf:
      step.kind = n > 1 && x[n - 1].is(code::kThen) ? Kind::kIfThen : Kind::kGuard;
      break;
    case code::kThen:
      // A Then standing as its own statement opens the block; the If before it is then a guard.
      step.kind = Kind::kIfThen;
      break;
    case code::kIsGreater:
    case code::kDsLess:
      step.kind = Kind::kGuard;
      break;
    case code::kElse:
      step.kind = Kind::kElse;
      break;
    case code::kFor:
      step.kind = Kind::kFor;
      break;
    case code::kWhile:
      step.kind = Kind::kWhile;
      break;
    case code::kRepeat:
      step.kind = Kind::kRepeat;
      step.reads = 0;  // tested at its End
      break;
    case code::kEnd:
      step.kind = Kind::kEnd;
      break;
    case code::kStop:
    case code::kReturn:
      step.kind = Kind::kStop;
      break;
    default:
      break;
  }
  const auto after = static_cast<std::int64_t>(here + 1);
  if (step.kind == Kind::kIfThen || step.kind == Kind::kFor || step.kind == Kind::kWhile ||
      step.kind == Kind::kRepeat) {
    // A Repeat's own reads were cleared above, so its condition's letters wait here until the End
    // takes them.
    open_.push_back(Open{here, -1, step.kind == Kind::kRepeat ? reads : 0});
  } else if (step.kind == Kind::kElse && !open_.empty() &&
             steps_[open_.back().at].kind == Kind::kIfThen) {
    // For an If with Then at 0, Else at 2 and End at 4, the Else sends a false test to 3; the End
    // later sends the Else to 5 and leaves the 3 alone.
    steps_[open_.back().at].to = after;
    open_.back().elseAt = static_cast<std::int64_t>(here);
  } else if (step.kind == Kind::kEnd && !open_.empty()) {
    const Open block = open_.back();
    open_.pop_back();
    step.to = static_cast<std::int64_t>(block.at);
    step.reads |= block.repeatReads;
    if (block.elseAt >= 0) {
      steps_[static_cast<std::size_t>(block.elseAt)].to = after;
    } else {
      steps_[block.at].to = after;
    }
  }
  steps_.push_back(step);
}

// Calls f with each statement that may run after i. An index may be steps_.size() or one more,
// past the end, so f must check it. The jumps are final only once the last statement is added.
template <typename F>
void FirstReads::forEachNext(std::size_t i, F&& f) const {
  const Step& s = steps_[i];
  const std::size_t last = steps_.size();
  auto to = [&](std::int64_t at) { f(at < 0 ? last : static_cast<std::size_t>(at)); };
  switch (s.kind) {
    case Kind::kPlain:
    case Kind::kLabel:
      f(i + 1);
      break;
    case Kind::kGoto:
      // A Goto whose label does not exist leads nowhere, so the walk ends there.
      if (labels_[static_cast<std::size_t>(s.to)] >= 0) to(labels_[static_cast<std::size_t>(s.to)]);
      break;
    case Kind::kMenu:
      for (std::size_t name : menus_[static_cast<std::size_t>(s.to)]) {
        if (labels_[name] >= 0) to(labels_[name]);
      }
      f(i + 1);  // the TI-89's dialog can be left without a choice
      break;
    case Kind::kGuard:
      f(i + 1);
      f(i + 2);
      break;
    case Kind::kIfThen:
    case Kind::kFor:
    case Kind::kWhile:
      f(i + 1);
      to(s.to);
      break;
    case Kind::kElse:
      to(s.to);
      break;
    case Kind::kRepeat:
      f(i + 1);
      break;
    case Kind::kEnd: {
      if (s.to < 0) {
        f(i + 1);
        break;
      }
      const auto opener = static_cast<std::size_t>(s.to);
      switch (steps_[opener].kind) {
        case Kind::kWhile:
          // The While tests again and has the way out itself.
          f(opener);
          break;
        case Kind::kFor:
        case Kind::kRepeat:
          // The test is made here, so the way back skips the opener: a For's start value is read
          // and stored only on entry.
          f(opener + 1);
          f(i + 1);
          break;
        default:
          f(i + 1);
          break;
      }
      break;
    }
    case Kind::kStop:
      break;
  }
}

Letters FirstReads::readBeforeStored() {
  if (tooLong_) {
    const Letters all = readAnywhere_;
    *this = FirstReads();
    return all;
  }
  const std::size_t n = steps_.size();
  Letters found = 0;
  if (n != 0) {
    // in[i]: the letters stored on every way to statement i found so far.
    std::vector<Letters> in(n, kAll);
    std::vector<bool> reached(n, false);
    std::vector<bool> queued(n, false);
    std::deque<std::size_t> work{0};
    in[0] = 0;
    reached[0] = queued[0] = true;
    while (!work.empty()) {
      const std::size_t i = work.front();
      work.pop_front();
      queued[i] = false;
      const Letters out = in[i] | steps_[i].stores;
      forEachNext(i, [&](std::size_t j) {
        if (j >= n) return;
        // Ways that meet keep only the letters they share. In If A, 5→B, Disp B the third
        // statement is reached with B stored and without it, so B is found.
        const Letters narrowed = in[j] & out;
        // The first arrival must be queued even when it narrows nothing. After that a set only
        // loses letters, so the loop ends.
        if (narrowed == in[j] && reached[j]) return;
        in[j] = narrowed;
        reached[j] = true;
        if (!queued[j]) {
          queued[j] = true;
          work.push_back(j);
        }
      });
    }
    // A statement never reached keeps every letter: it adds none.
    for (std::size_t i = 0; i < n; ++i) found |= steps_[i].reads & ~in[i];
  }
  *this = FirstReads();
  return found;
}

}  // namespace quorlen::port
