#pragma once

namespace appdu::win32 {

// Lets a listing keep the window alive: installs the hook the listing calls
// after every file it measures, which dispatches the thread's pending
// messages (PeekMessageA, TranslateMessage, DispatchMessageA) at most every
// few milliseconds and otherwise costs one tick-count read. A WM_QUIT met
// there is posted again for the outer message loop.
void InstallEventPump();
void RemoveEventPump();

// Dispatches every pending message now; false when it met WM_QUIT (posted
// again).
bool DispatchPendingMessages();

}  // namespace appdu::win32
