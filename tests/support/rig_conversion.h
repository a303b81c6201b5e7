// The interactive conversion on a run rig, once the names are known.
#pragma once

#include <string>

#include "base/errors.h"
#include "interactive/run_order.h"
#include "support/run_rig.h"

namespace quorlen::testing {

// Sets the names as the two screens would, and runs the conversion to its end, as the end of
// the program would close the channels. Returns the exit status; a RunTimeError goes to the
// caller with the channels as the failing step left them.
inline int convertOn(RunRig& rig, const std::string& outputName, const std::string& inputName) {
  rig.state.outputName = outputName;
  rig.state.inputName = inputName;
  try {
    convertAndShowProgram(rig.state);
  } catch (const ProgramEnd& end) {
    rig.channels.closeAll();
    return end.status;
  }
}

}  // namespace quorlen::testing
