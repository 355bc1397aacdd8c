// appdu.exe: the window that lists what takes up space in the user's
// application-data folder.
#include "ui/win32/startup.h"
#include "ui/win32/windows_api.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return appdu::win32::RunProgram(); }
