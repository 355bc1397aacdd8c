/*
 * Small POSIX process helpers: checking the effective user, changing the current folder and
 * setting environment variables.
 */
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "platform/process.h"

namespace appdu::platform {

bool RunningAsSuperuser() { return geteuid() == 0; }

bool SetCurrentFolder(const NativePath& folder) { return !folder.empty() && chdir(folder.c_str()) == 0; }

bool SetEnvironmentVariable(std::string_view name, const NativePath& value) {
  // An overwrite flag of 1 replaces any existing value.
  return setenv(std::string(name).c_str(), value.c_str(), 1) == 0;
}

}  // namespace appdu::platform
