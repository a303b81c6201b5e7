// Reading one statement as the calculator reads it: its text becomes the tokens of the TI-83 Plus
// token table, longest match first. Pure; no allocation once the caller's vector has grown.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "calc/ti83_program.h"

namespace quorlen::port {

// Where the text came from. A program file's text (as ti83ProgramText gives it) holds only the
// table's texts; typed text may also use the plain-ASCII spellings (->, !=, theta, L1, ...).
enum class Reading : std::uint8_t { kProgramFile, kText };

enum class TokenKind : std::uint8_t {
  kToken,   // a row of the token table
  kString,  // the text between a quote and the quote, store arrow or end that closes it
  kRaw      // a character (or a byte that is no UTF-8) that no row spells
};

// A token's identity is its bytes: a one-byte token as 00XX, a two-byte one as XXYY.
using TokenCode = std::uint16_t;

struct Token {
  TokenKind kind = TokenKind::kRaw;
  bool closed = false;      // kString: a quote ends it (otherwise a store arrow or the end)
  TokenCode code = 0;       // kToken only
  std::uint32_t begin = 0;  // the spelling's first byte in the statement (a string: its text's)
  std::uint32_t size = 0;   // the spelling's length in bytes (a string: its text's)

  std::string_view spelling(std::string_view statement) const {
    return statement.substr(begin, size);
  }
  bool is(TokenCode c) const { return kind == TokenKind::kToken && code == c; }
};

// The tokens of one statement, into `out` (cleared first). Spaces and colons in front of the
// first token are dropped. A store arrow closes an open string; in typed text so does "->" when
// only a variable name follows it up to the end of the statement (or up to a quote that ends
// the statement, which the statement splitter adds to a string left open).
void readTokens(std::string_view statement, Reading reading, std::vector<Token>& out);

// The row of the token table with that code, or nullptr.
const Ti83Token* tokenRow(TokenCode code);

// The table's text of a token ("" for a code that is no token).
std::string_view tokenText(TokenCode code);

// Whether the text is exactly one variable name: A-Z, theta, Str0-Str9, L1-L6, a matrix [A]-[J],
// or a named list (the small L and one to five letters or digits, a letter first); in either
// reading's spellings.
bool isVariableName(std::string_view text);

// Codes of the tokens the translation looks at.
namespace code {
constexpr TokenCode kDms = 0x01, kDec = 0x02, kFrac = 0x03, kStore = 0x04;
constexpr TokenCode kOpenBracket = 0x06, kCloseBracket = 0x07, kOpenBrace = 0x08,
                    kCloseBrace = 0x09;
constexpr TokenCode kInverse = 0x0C, kSquare = 0x0D, kTranspose = 0x0E, kCube = 0x0F;
constexpr TokenCode kOpen = 0x10, kClose = 0x11;
constexpr TokenCode kPxlTest = 0x13, kMax = 0x19, kMin = 0x1A;
constexpr TokenCode kFactorial = 0x2D, kComma = 0x2B, kImaginary = 0x2C, kQuote = 0x2A;
constexpr TokenCode kSpace = 0x29, kPoint = 0x3A, kExponent = 0x3B;
constexpr TokenCode kOr = 0x3C, kXor = 0x3D, kColon = 0x3E, kLineEnd = 0x3F, kAnd = 0x40;
constexpr TokenCode kLetterA = 0x41, kLetterZ = 0x5A, kTheta = 0x5B;
constexpr TokenCode kEqual = 0x6A, kLess = 0x6B, kGreater = 0x6C, kLessEqual = 0x6D,
                    kGreaterEqual = 0x6E, kNotEqual = 0x6F;
constexpr TokenCode kPlus = 0x70, kMinus = 0x71, kAns = 0x72;
constexpr TokenCode kTimes = 0x82, kDivide = 0x83;
constexpr TokenCode kDigit0 = 0x30, kDigit9 = 0x39;
constexpr TokenCode kRand = 0xAB, kPi = 0xAC, kGetKey = 0xAD, kMinute = 0xAE;
constexpr TokenCode kNegate = 0xB0, kDim = 0xB5, kNot = 0xB8;
constexpr TokenCode kTenPower = 0xC1;
constexpr TokenCode kIf = 0xCE, kThen = 0xCF, kElse = 0xD0, kWhile = 0xD1, kRepeat = 0xD2,
                    kFor = 0xD3, kEnd = 0xD4, kReturn = 0xD5, kLbl = 0xD6, kGoto = 0xD7,
                    kPause = 0xD8, kStop = 0xD9, kIsGreater = 0xDA, kDsLess = 0xDB, kInput = 0xDC,
                    kPrompt = 0xDD, kDisp = 0xDE, kDispGraph = 0xDF, kOutput = 0xE0,
                    kClrHome = 0xE1, kFill = 0xE2, kSortA = 0xE3, kSortD = 0xE4, kMenu = 0xE6;
constexpr TokenCode kListName = 0xEB, kPower = 0xF0, kXRoot = 0xF1;
constexpr TokenCode kProgram = 0x5F;
constexpr TokenCode kZStandard = 0x86, kText = 0x93, kStorePic = 0x98, kRecallPic = 0x99,
                    kLine = 0x9C, kVertical = 0x9D, kPtOn = 0x9E, kPtOff = 0x9F, kPtChange = 0xA0,
                    kPxlOn = 0xA1, kPxlOff = 0xA2, kPxlChange = 0xA3, kCircle = 0xA5,
                    kHorizontal = 0xA6;
constexpr TokenCode kMatrixA = 0x5C00, kMatrixJ = 0x5C09;
constexpr TokenCode kList1 = 0x5D00, kList6 = 0x5D05;
constexpr TokenCode kPic1 = 0x6000, kPic0 = 0x6009;
constexpr TokenCode kAxesOn = 0x7E08, kAxesOff = 0x7E09, kGridOn = 0x7E0A, kGridOff = 0x7E0B;
constexpr TokenCode kStr1 = 0xAA00, kStr0 = 0xAA09;
constexpr TokenCode kRandInt = 0xBB0A, kSub = 0xBB0C, kLength = 0xBB2B, kSetUpEditor = 0xBB4A,
                    kDelVar = 0xBB54;
constexpr TokenCode kSmallA = 0xBBB0, kSmallZ = 0xBBCA;
}  // namespace code

// Kinds of tokens by their codes.
inline bool isDigitCode(TokenCode c) {
  return (c >= code::kDigit0 && c <= code::kDigit9) || c == code::kPoint || c == code::kExponent;
}
inline bool isLetterCode(TokenCode c) {
  return c >= code::kLetterA && c <= code::kTheta;
}
inline bool isSmallLetterCode(TokenCode c) {
  return c >= code::kSmallA && c <= code::kSmallZ && c != 0xBBBB;
}
inline bool isListCode(TokenCode c) {
  return c >= code::kList1 && c <= code::kList6;
}
inline bool isMatrixCode(TokenCode c) {
  return c >= code::kMatrixA && c <= code::kMatrixJ;
}
inline bool isStringVariable(TokenCode c) {
  return c >= code::kStr1 && c <= code::kStr0;
}
inline bool isPicCode(TokenCode c) {
  return c >= code::kPic1 && c <= code::kPic0;
}
// The place of a real variable among the 27 (A to Z, θ), or -1 for any other token.
inline int letterSlot(TokenCode c) {
  if (c >= code::kLetterA && c <= code::kLetterZ) return c - code::kLetterA;
  return c == code::kTheta ? 26 : -1;
}

}  // namespace quorlen::port
