// The two name-entry screens and the key loop they share.
#pragma once

#include <string>

#include "base/console.h"
#include "base/run_state.h"

namespace quorlen {

// Draws the output-name screen, reads the name and creates the target file, empty.
void askOutputName(RunState& state);
// Draws the input-name screen (it shows the output name) and reads the input name.
void askInputName(RunState& state);
// The key loop: up to eight letters and digits, Backspace, Enter. Leaves colour 4.
std::string readName(Console& console);

}  // namespace quorlen
