/*
 * Finds the system DPI and scales 96-DPI layout pixels to it through MulDiv.
 */
#include "ui/win32/dpi_scaling.h"

namespace appdu::win32 {

int SystemDpi() {
  // Looked up, not linked: Windows 7 and 8 lack it.
  using GetDpiForSystemFunction = UINT(WINAPI*)();
  const HMODULE user32 = GetModuleHandleA("user32.dll");
  const auto getDpiForSystem = reinterpret_cast<GetDpiForSystemFunction>(
      reinterpret_cast<void (*)()>(user32 != nullptr ? GetProcAddress(user32, "GetDpiForSystem") : nullptr));
  if (getDpiForSystem != nullptr) {
    const auto dpi = static_cast<int>(getDpiForSystem());
    if (dpi > 0) return dpi;
  }
  int dpi = 0;
  if (const HDC screen = GetDC(nullptr); screen != nullptr) {
    dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
  }
  // With no usable answer from either source, 96 is used, so scaling leaves lengths unchanged.
  return dpi > 0 ? dpi : kLayoutDpi;
}

// MulDiv rounds to the nearest pixel: 100 px gives 125 at 120 DPI and 150 at 144 DPI.
int ScaledForDpi(int pixels, int dpi) { return MulDiv(pixels, dpi, kLayoutDpi); }

ControlPlace ScaledForDpi(const ControlPlace& place, int dpi) {
  return {ScaledForDpi(place.left, dpi), ScaledForDpi(place.top, dpi), ScaledForDpi(place.width, dpi),
          ScaledForDpi(place.height, dpi)};
}

}  // namespace appdu::win32
