#pragma once

// The Windows headers the window's files use, all from here. <windows.h>
// names a macro MessageBox (for MessageBoxA or MessageBoxW), which would
// rename the core's message box interface in every file that sees it; it is
// undone once every header that could define it has been read, and the window
// calls MessageBoxA by its own name.

// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>
#include <oleauto.h>
#include <exdisp.h>
#include <urlmon.h>
// clang-format on

#undef MessageBox
