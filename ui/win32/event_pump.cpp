#include "ui/win32/event_pump.h"

#include "analysis/enumeration.h"
#include "ui/win32/windows_api.h"

namespace appdu::win32 {

namespace {
constexpr ULONGLONG kPumpIntervalMs = 8;
}  // namespace

bool DispatchPendingMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return true;
}

void InstallEventPump() {
  ULONGLONG last = 0;
  SetPumpHook([last]() mutable {
    if (last != 0 && GetTickCount64() - last < kPumpIntervalMs) return;
    DispatchPendingMessages();
    // Counted from the end, so a long nested listing is not followed by a
    // second round of messages straight away.
    last = GetTickCount64();
  });
}

void RemoveEventPump() { SetPumpHook(nullptr); }

}  // namespace appdu::win32
