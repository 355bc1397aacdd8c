#include <windows.h>

#include "platform/console.h"

namespace appdu::platform {

// A console answers GetConsoleMode; a file or a pipe does not.
bool StandardErrorIsTerminal() {
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  return error != nullptr && error != INVALID_HANDLE_VALUE && GetConsoleMode(error, &mode) != 0;
}

}  // namespace appdu::platform
