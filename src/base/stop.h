// A request to end the program that arrives from outside (a signal), checked at safe points.
//
// The request is the program's one piece of global state: a signal handler can reach nothing
// else. It is only ever set from a handler and turned into a ProgramEnd at the next check.
#pragma once

namespace quorlen {

// Async-signal-safe: records that the program should end with this status.
void requestStop(int status) noexcept;
// Throws ProgramEnd when a stop was requested. Called by the console on every operation, by the
// key sources while they wait, and by the channels on every buffer transfer.
void checkStop();
bool stopRequested() noexcept;
// The status of a request that no check has taken yet, or 0; forgets the request. For the end of
// the program, where a signal that came after the last check still decides the exit status.
int takeStopStatus() noexcept;
// Forgets a request (tests).
void clearStopRequest() noexcept;

}  // namespace quorlen
