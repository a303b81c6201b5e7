// What the terminal description of TERM says before the screens take the terminal over.
#pragma once

namespace quorlen {

// False when TERM names a known terminal that cannot place its cursor (dumb, hard-copy). An
// unknown TERM is left to the terminal front end, which refuses it itself.
bool terminalCanPlaceCursor(int fd);

}  // namespace quorlen
