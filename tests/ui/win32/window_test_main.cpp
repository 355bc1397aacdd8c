// The window tests' entry: system-DPI aware, as the program's manifest makes
// it, and OLE and the common controls set up on the test thread, as the
// program does before it makes its window.
#include <gtest/gtest.h>

#include "ui/win32/windows_api.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  SetProcessDPIAware();
  const HRESULT ole = OleInitialize(nullptr);
  INITCOMMONCONTROLSEX classes{};
  classes.dwSize = sizeof classes;
  classes.dwICC = ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES;
  InitCommonControlsEx(&classes);
  const int result = RUN_ALL_TESTS();
  if (SUCCEEDED(ole)) OleUninitialize();
  return result;
}
