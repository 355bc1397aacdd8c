#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

#include "platform/console_output.h"

namespace appdu::platform {
namespace {

// A console shows UTF-16 as it is; its code page (936, 437, 65001...) plays
// no part, and it is left as the user had it.
bool WriteConsoleText(HANDLE console, std::string_view utf8) {
  if (utf8.size() > INT_MAX) return false;
  const int size = static_cast<int>(utf8.size());
  const int count = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  if (count <= 0) return false;
  std::wstring units(static_cast<std::size_t>(count), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, units.data(), count);
  // Consoles take large writes badly; hand them the text in slices.
  constexpr std::size_t kSlice = 8192;
  for (std::size_t at = 0; at < units.size();) {
    std::size_t length = std::min(kSlice, units.size() - at);
    // Never split a surrogate pair between two writes.
    if (at + length < units.size() && IS_HIGH_SURROGATE(units[at + length - 1]) && length > 1) --length;
    DWORD written = 0;
    if (!WriteConsoleW(console, units.data() + at, static_cast<DWORD>(length), &written, nullptr) ||
        written == 0)
      return false;
    at += written;
  }
  return true;
}

}  // namespace

bool WriteStandardOutput(std::string_view utf8) {
  if (utf8.empty()) return std::fflush(stdout) == 0;
  // Whatever went through the C library before comes out first.
  std::fflush(stdout);
  const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode))
    return WriteConsoleText(handle, utf8);
  // A file or a pipe: the same bytes as on POSIX, "\n" not turned into "\r\n".
  const int previous = _setmode(_fileno(stdout), _O_BINARY);
  const std::size_t written = std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  const bool flushed = std::fflush(stdout) == 0;
  if (previous != -1) _setmode(_fileno(stdout), previous);
  return flushed && written == utf8.size();
}

}  // namespace appdu::platform
