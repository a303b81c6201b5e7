// What the TI-89 calls a TI-83 Plus variable, value or function. Pure.
#pragma once

#include <string>
#include <string_view>

#include "port/lexemes.h"

namespace quorlen::port {

// A TI-83 Plus variable's TI-89 name: A -> a, θ -> θ, Str1 -> str1, L₁ -> l1, ʟHIST -> lhist,
// [A] -> mata, Pic1 -> pic1. Empty for a code that is no variable.
std::string ti89Name(const Lexeme& name);

// The TI-89 name of a TI-83 Plus function the TI-89 spells otherwise, without its parenthesis
// (pxl-Test( -> pxlTest); the function's own text without it for the others.
std::string_view ti89FunctionName(TokenCode code);

}  // namespace quorlen::port
