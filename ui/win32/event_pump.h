#pragma once

namespace appdu::win32 {

// Dispatches every pending message of the thread now (PeekMessageA,
// TranslateMessage, DispatchMessageA); false when it met WM_QUIT, which is
// posted again for the outer message loop. The listing's pump calls it.
bool DispatchPendingMessages();

}  // namespace appdu::win32
