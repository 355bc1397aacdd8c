#pragma once

#include "ui/win32/windows_api.h"
#include "ui/window_layout.h"

namespace appdu::win32 {

// The layout's figures are pixels at 96 DPI; the window is system-DPI aware
// (its manifest says so) and draws them at the system's DPI.
inline constexpr int kLayoutDpi = 96;

// The system's DPI as this process sees it: GetDpiForSystem where the system
// has it (Windows 10 1607 on), else the screen's LOGPIXELSY.
int SystemDpi();

// A length, or a place, of the 96-DPI layout at `dpi`, rounded to the
// nearest pixel.
int ScaledForDpi(int pixels, int dpi);
ControlPlace ScaledForDpi(const ControlPlace& place, int dpi);

}  // namespace appdu::win32
