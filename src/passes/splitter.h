// The statement splitter: the source file becomes the statement file, one statement per line.
#pragma once

#include "passes/run_state.h"

namespace quorlen {

// Reads "C:\" + input name + ".txt" on channel #1 and writes "c:\outsput2.txt" on channel #2;
// both are closed when it returns.
void splitStatements(RunState& state);

}  // namespace quorlen
