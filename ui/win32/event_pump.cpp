/*
 * Drains the thread's queue without waiting, for use while a listing runs.
 */
#include "ui/win32/event_pump.h"

#include "ui/win32/windows_api.h"

namespace appdu::win32 {

bool DispatchPendingMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      // Messages still queued after WM_QUIT stay for the outer loop.
      return false;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return true;
}

}  // namespace appdu::win32
