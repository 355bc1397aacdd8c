#pragma once

#include <string>
#include <vector>

namespace appdu::platform {

// The program's arguments, its own name first, as native bytes. On Windows
// they are read from the OS's UTF-16 command line, so a folder name that the
// ANSI code page lacks arrives whole; on POSIX they are argv as it is.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

}  // namespace appdu::platform
