/*
 * Turns the tokens of one statement into the lexemes the parser reads. A single pass joins the
 * tokens of a number or of a named list into one lexeme, drops spaces, and hands the remaining
 * tokens one at a time to a classifier. The lexemes hold views into the statement's text, so that
 * text must outlive them. A token no rule claims becomes kOther, at which the parser stops or
 * fails.
 */
#include "port/lexemes.h"

namespace quorlen::port {

namespace {

// Variables and values that take no arguments.
bool isNameCode(TokenCode c) {
  // A name left out of this test falls through to the later checks in lexemeOf() and cannot start
  // an operand. The three ranges take in both ends and lean on the order of the token codes. The
  // list-name mark is absent because lexTokens() takes it before this is asked.
  return isLetterCode(c) || isSmallLetterCode(c) || isListCode(c) || isMatrixCode(c) ||
         isStringVariable(c) || isPicCode(c) || c == code::kAns || c == code::kGetKey ||
         c == code::kRand || c == code::kPi || c == code::kConstantE || c == code::kImaginary ||
         (c >= code::kY1 && c <= code::kR6) || (c >= code::kZXscl && c <= code::kTraceStep) ||
         (c >= code::kStatRegEq && c <= code::kStatErrorMS);
}

Op binaryOp(TokenCode c) {
  // kNone means that the token is no binary operator, which lexemeOf() uses to go on to its next
  // test. kImplied never comes from here: no token stands for it, and the parser makes it from two
  // neighbouring operands.
  switch (c) {
    case code::kOr:
      return Op::kOr;
    case code::kXor:
      return Op::kXor;
    case code::kAnd:
      return Op::kAnd;
    case code::kEqual:
      return Op::kEqual;
    case code::kNotEqual:
      return Op::kNotEqual;
    case code::kLess:
      return Op::kLess;
    case code::kGreater:
      return Op::kGreater;
    case code::kLessEqual:
      return Op::kLessEqual;
    case code::kGreaterEqual:
      return Op::kGreaterEqual;
    case code::kPlus:
      return Op::kPlus;
    case code::kMinus:
      return Op::kMinus;
    case code::kTimes:
      return Op::kTimes;
    case code::kDivide:
      return Op::kDivide;
    case code::kPower:
      return Op::kPower;
    case code::kXRoot:
      return Op::kXRoot;
    case code::kNPr:
      return Op::kPermutations;
    case code::kNCr:
      return Op::kCombinations;
    default:
      return Op::kNone;
  }
}

bool isPostfixCode(TokenCode c) {
  switch (c) {
    case code::kDms:
    case code::kDec:
    case code::kFrac:
    case code::kRadianMark:
    case code::kDegreeMark:
    case code::kInverse:
    case code::kSquare:
    case code::kTranspose:
    case code::kCube:
    case code::kFactorial:
      return true;
    default:
      return false;
  }
}

Lexeme lexemeOf(const Token& t, std::string_view s) {
  Lexeme x;
  x.text = t.spelling(s);
  // Strings and raw tokens return before the code is copied, so their lexemes keep code 0, and a
  // raw token keeps the default kind kOther.
  if (t.kind == TokenKind::kString) {
    x.kind = LexKind::kString;
    x.closed = t.closed;
    return x;
  }
  if (t.kind == TokenKind::kRaw) return x;
  const TokenCode c = t.code;
  x.code = c;
  switch (c) {
    case code::kOpen:
      x.kind = LexKind::kOpen;
      return x;
    case code::kClose:
      x.kind = LexKind::kClose;
      return x;
    case code::kOpenBrace:
      x.kind = LexKind::kOpenBrace;
      return x;
    case code::kCloseBrace:
      x.kind = LexKind::kCloseBrace;
      return x;
    case code::kOpenBracket:
      x.kind = LexKind::kOpenBracket;
      return x;
    case code::kCloseBracket:
      x.kind = LexKind::kCloseBracket;
      return x;
    case code::kComma:
      x.kind = LexKind::kComma;
      return x;
    case code::kStore:
      x.kind = LexKind::kStore;
      return x;
    case code::kNegate:
      x.kind = LexKind::kNegate;
      return x;
    default:
      break;
  }
  // The first test that fits wins. A token that fits none stays kOther but keeps its code, so it
  // can still be told apart by is().
  if (const Op op = binaryOp(c); op != Op::kNone) {
    x.kind = LexKind::kBinary;
    x.op = op;
  } else if (isPostfixCode(c)) {
    x.kind = LexKind::kPostfix;
  } else if (isNameCode(c)) {
    x.kind = LexKind::kName;
  } else if (x.text.ends_with('(')) {
    // Functions carry their parenthesis; commands of that shape are read by the statements.
    const bool command = c == code::kOutput || c == code::kFor || c == code::kText ||
                         c == code::kLine || c == code::kCircle || c == code::kPtOn ||
                         c == code::kPtOff || c == code::kPtChange || c == code::kPxlOn ||
                         c == code::kPxlOff || c == code::kPxlChange || c == code::kIsGreater ||
                         c == code::kDsLess || c == code::kMenu || c == code::kFill ||
                         c == code::kSortA || c == code::kSortD;
    x.kind = command ? LexKind::kOther : LexKind::kCall;
  }
  return x;
}

}  // namespace

void lexTokens(std::string_view s, std::span<const Token> tokens, std::vector<Lexeme>& out) {
  out.clear();
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (t.is(code::kSpace)) continue;
    if (t.kind == TokenKind::kToken && isDigitCode(t.code)) {
      // A number: digits, point, the exponent and a negation sign right after it.
      auto codeAt = [&](std::size_t j) -> TokenCode {
        // Past the end, or on a string or raw token, this gives 0, which ends the scans below
        // without bounds checks of their own.
        return j < tokens.size() && tokens[j].kind == TokenKind::kToken ? tokens[j].code : 0;
      };
      auto isDecimal = [](TokenCode c) {
        return (c >= code::kDigit0 && c <= code::kDigit9) || c == code::kPoint;
      };
      // The scan relies on isDigitCode() admitting just codes that a step below consumes, so that
      // j ends beyond i. For the six tokens of 1.5ᴇ⁻3 starting at 0, j passes 1.5 to reach 3, then
      // the exponent, the sign and the 3, and ends at 6. A space ends the number, so "1 2" gives
      // two lexemes.
      std::size_t j = i;
      while (isDecimal(codeAt(j))) ++j;
      if (codeAt(j) == code::kExponent) {
        ++j;
        if (codeAt(j) == code::kNegate) ++j;
        while (codeAt(j) >= code::kDigit0 && codeAt(j) <= code::kDigit9) ++j;
      }
      Lexeme x;
      x.kind = LexKind::kNumber;
      x.text = spanOf(t.spelling(s), tokens[j - 1].spelling(s));
      out.push_back(x);
      // The loop's own ++i then lands on j, the first token not used.
      i = j - 1;
      continue;
    }
    if (t.is(code::kListName)) {
      // ʟ and the letters of the list's name.
      std::size_t j = i + 1;
      // At most five characters belong to the name, at i+1 to i+5, and the first must be a letter;
      // digits count from the second on. A sixth letter starts a lexeme of its own.
      while (j < tokens.size() && j - i <= 5 && tokens[j].kind == TokenKind::kToken &&
             (isLetterCode(tokens[j].code) ||
              (j > i + 1 && tokens[j].code >= code::kDigit0 && tokens[j].code <= code::kDigit9))) {
        ++j;
      }
      Lexeme x;
      // The mark with no letter behind it names no list, so it becomes kOther and its text is the
      // mark alone.
      x.kind = j > i + 1 ? LexKind::kName : LexKind::kOther;
      x.code = code::kListName;
      x.text = spanOf(t.spelling(s), tokens[j - 1].spelling(s));
      out.push_back(x);
      i = j - 1;
      continue;
    }
    out.push_back(lexemeOf(t, s));
  }
}

}  // namespace quorlen::port
