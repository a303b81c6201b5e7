// Layer screens/: the name-entry screens and the report screens of unbalanced blocks.
//
// The two name-entry screens and the key loop they share.
#pragma once

#include <functional>
#include <string>

#include "base/console.h"
#include "passes/run_state.h"

namespace quorlen {

// Draws the output-name screen and reads the name; checks that the target file can be written and
// creates it, empty, when it is missing. An existing target keeps its content until the second
// pass writes it. Neither name screen takes a work file, by its name or as another name of it.
void askOutputName(RunState& state);
// Draws the input-name screen (it shows the output name) and reads the input name. The output
// file itself is not taken as the input (exit always is).
void askInputName(RunState& state);

// What a name screen says to a name that Enter may not take, or "" when it takes it.
using NameRefusal = std::function<std::string(const std::string& name)>;

// The key loop: up to eight letters and digits, Backspace, Enter. A name that `refusal` turns
// down stays in the field, with the reason in colour 12 on row 15. Leaves colour 4.
std::string readName(Console& console, const NameRefusal& refusal = {});

}  // namespace quorlen
