// The rules of the translation, one unit each (port/rules/NAME.cpp defines `unit::NAME`), in
// their order. The order means one thing: the order in which the rules' hooks run. So for one
// node the rewrite of an earlier rule sees it first and a later one sees what that gave; of the
// rules that write whole statements the earliest that takes a statement writes it; the notes of
// --verbose on a line come in this order. The list is also the order of the rule tables of the
// README and the manual page (by how many lines of real programs each puts right), and RuleId
// and the table of rules are made from it.
//
// Adding a rule: write port/rules/NAME.cpp and add X(NAME, Name) here where it should run.
#pragma once

#define QUORLEN_RULES(X)    \
  X(reading, Reading)       \
  X(brackets, Brackets)     \
  X(output, Output)         \
  X(lists, Lists)           \
  X(functions, Functions)   \
  X(statistics, Statistics) \
  X(graph, Graph)           \
  X(keys, Keys)             \
  X(conditions, Conditions) \
  X(repeat, Repeat)         \
  X(labels, Labels)         \
  X(text, Text)             \
  X(random, Random)         \
  X(strings, Strings)       \
  X(disp, Disp)             \
  X(matrices, Matrices)     \
  X(small, Small)           \
  X(characters, Characters) \
  X(squares, Squares)       \
  X(window, Window)         \
  X(names, Names)           \
  X(programs, Programs)     \
  X(modes, Modes)           \
  X(startValues, StartValues) \
  X(blocks, Blocks)         \
  X(repair, Repair)
