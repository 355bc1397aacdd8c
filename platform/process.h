#pragma once

// Narrow access to the running process, for the window's start-up.

#include <string_view>

#include "platform/native_path.h"

namespace appdu::platform {

// True when the process runs with the superuser's rights.
bool RunningAsSuperuser();

// Makes `folder` the process's current folder; false when it
// cannot be entered.
bool SetCurrentFolder(const NativePath& folder);

// Sets a variable of the process's own environment. Values are native bytes
// like the ones EnvironmentVariable returns: the folders a program is told.
bool SetEnvironmentVariable(std::string_view name, const NativePath& value);

}  // namespace appdu::platform
