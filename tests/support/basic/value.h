// The values both calculators' programs compute with: real numbers, true and false (the TI-89
// only), strings, lists, matrices, a variable the TI-89 has no value for, and a local function.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorlen::basic {

enum class Dialect { kTi83, kTi89 };

// The kinds of error either calculator stops with; each dialect names them its own way.
enum class ErrorKind {
  kSyntax,
  kDataType,     // a value of the wrong kind (a TI-89 If on a number, & with a number)
  kDomain,       // an argument out of range
  kDimension,    // lists of different lengths, an element past the end
  kUndefined,    // a list or string that was never stored
  kLabel,        // a Goto or Menu( to a label that is not there
  kArgument,     // the wrong number of arguments
  kUnsupported,  // something this interpreter does not run
};

class BasicError : public std::runtime_error {
 public:
  BasicError(ErrorKind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
  ErrorKind kind() const { return kind_; }

 private:
  ErrorKind kind_;
};

[[noreturn]] void fail(ErrorKind kind, const std::string& what);

// The bytes of the longest string a run may build: past it the run stops as out of memory (the
// TI-89's memory holds about three times as much, the TI-83 Plus's less); a loop that grows a
// string otherwise costs time by the square of its steps.
inline constexpr std::size_t kLongestString = 65536;

struct Value {
  enum class Kind { kNumber, kBool, kString, kList, kMatrix, kUndefined, kFunction };
  Kind kind = Kind::kNumber;
  double number = 0;         // kNumber; kFunction: the statement that starts the body
  bool truth = false;        // kBool
  std::string text;          // kString; kUndefined: the expression as the TI-89 keeps it
  std::vector<Value> items;  // kList; kMatrix row by row; kFunction: parameter names as strings
  std::size_t columns = 0;   // kMatrix

  static Value num(double x);
  static Value boolean(bool b);
  static Value str(std::string s);
  static Value list(std::vector<Value> items);
  static Value undefined(std::string shown);

  bool isNumber() const { return kind == Kind::kNumber; }
  bool isList() const { return kind == Kind::kList; }
  bool isString() const { return kind == Kind::kString; }
  std::size_t rows() const { return columns == 0 ? 0 : items.size() / columns; }
  bool operator==(const Value& other) const;
};

// A number as the calculators keep it: 14 significant digits.
double round14(double x);

// A number as the TI-83 Plus home screen shows it in Float mode (10 digits, ⁻ for negative,
// no leading zero, scientific notation past 10 digits); `fix` >= 0 for Fix n.
std::string formatNumber(double x, int fix = -1);

// A value as the TI-83 Plus shows it: lists as {1 2 3}, strings as they are.
std::string formatValue(const Value& v, int fix = -1);

// The number of characters (UTF-8 code points) of a text, and its characters one by one.
std::size_t characterCount(const std::string& text);
std::vector<std::string> characters(const std::string& text);

}  // namespace quorlen::basic
