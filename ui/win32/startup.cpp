#include "ui/win32/startup.h"

#include "platform/environment.h"
#include "platform/process.h"
#include "ui/win32/main_window.h"
#include "ui/win32/win32_controls.h"
#include "ui/win32/windows_api.h"

namespace appdu::win32 {

int RunProgram() {
  platform::KeepStartEnvironment();
  // Relative paths (the empty folder above a root included) are taken from
  // the program's own folder.
  platform::SetCurrentFolder(platform::ExecutableFolder());
  // The web browser control needs OLE on this thread.
  const HRESULT ole = OleInitialize(nullptr);
  INITCOMMONCONTROLSEX classes{};
  classes.dwSize = sizeof classes;
  classes.dwICC = ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES;
  InitCommonControlsEx(&classes);
  {
    WindowOptions options;
    options.quitWhenDestroyed = true;
    MainWindow window(options);
    Win32MessageBox disclaimer;
    if (window.Create() && window.Initialize(disclaimer)) {
      MSG message;
      while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
      }
    }
  }
  if (SUCCEEDED(ole)) OleUninitialize();
  return 0;
}

}  // namespace appdu::win32
