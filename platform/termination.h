#pragma once

// Termination requests sent to the process (on POSIX: SIGTERM, SIGINT and
// SIGHUP), turned into something an event loop can wait on, so that the
// program ends through its normal path and cleans up after itself.

namespace appdu::platform {

// From now on a termination request no longer ends the process at once: it
// makes the returned descriptor readable instead. Returns -1 when that could
// not be arranged (requests then end the process as before). Call it once,
// first thing at start; the descriptor is not passed to started programs.
int WatchTerminationRequests();

// The request waiting on `descriptor` (the signal's number), or 0 when none
// is waiting; never blocks.
int TakeTerminationRequest(int descriptor);

// Ends the process the way request `request` would have ended it by itself,
// so that whoever started it sees what ended it. Call it once everything is
// cleaned up; returns only if the request does not end a process.
void EndAsRequested(int request);

// While a hook is set, a call of exit() (how some libraries give up: Qt's X11
// plugin when the connection to the display breaks, from whichever thread
// notices) runs the hook and then ends the process at once with the status
// asked for, without the destructors of static objects, which other threads
// may still be using. Set nullptr to let exit() run as usual again.
void SetExitHook(void (*hook)());

}  // namespace appdu::platform
