#pragma once

// The Windows headers as the window's files use them. <windows.h> names a
// macro MessageBox (for MessageBoxA or MessageBoxW), which would rename the
// core's message box interface in every file that sees it; the window calls
// MessageBoxA by its own name.

#include <windows.h>
// After <windows.h>:
#include <commctrl.h>

#undef MessageBox
