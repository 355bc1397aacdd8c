/*
 * Copies all argc entries of argv, program name included, into owned strings, keeping their order.
 */
#include "platform/command_line.h"

namespace appdu::platform {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i]);
  return arguments;
}

}  // namespace appdu::platform
