#include <windows.h>
// After <windows.h>, which it needs.
#include <shellapi.h>

#include "platform/command_line.h"
#include "platform/win32/wide_path_win32.h"

namespace appdu::platform {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) {
    // Without the wide command line the C library's ANSI arguments are all
    // there is.
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i]);
    return arguments;
  }
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) arguments.push_back(win32::NativeFromWide(wide[i]));
  LocalFree(wide);
  return arguments;
}

}  // namespace appdu::platform
