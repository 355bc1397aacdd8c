#pragma once

#include <string_view>

namespace appdu::platform {

// Writes UTF-8 text to standard output, exactly as given, and flushes it.
// A Windows console is handed the characters themselves (UTF-16), so Chinese
// and any other names show right whatever the console's code page; files,
// pipes and POSIX terminals get the UTF-8 bytes unchanged, with "\n" line
// ends on every system. False when the text could not all be written.
bool WriteStandardOutput(std::string_view utf8);

}  // namespace appdu::platform
