// Functions both dialects have (under their own names): on numbers, element by element on
// lists, and on lists as a whole.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/basic/value.h"

namespace quorlen::basic {

// An argument count out of least … most is an error; a value that is not a string too.
void arity(const std::vector<Value>& args, std::size_t least, std::size_t most,
           const std::string& name);
const std::string& stringOf(const Value& v);

// A function of one number ("abs", "int", "ipart", "fpart", "sqrt", "round"), element by element
// on a list; nullopt when the name is none of them.
std::optional<Value> numberFunction(const std::string& name, const std::vector<Value>& args);
// max, min, sum, product, mean, median, cumsum, augment, seq is the dialect's: nullopt for others.
std::optional<Value> listFunction(const std::string& name, const std::vector<Value>& args);

}  // namespace quorlen::basic
