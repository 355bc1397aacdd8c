#pragma once

#include <string>

#include "platform/native_path.h"

namespace appdu {

// What the report makes of the folder it is asked to list.
struct FolderArgumentCheck {
  // Not a folder: nothing is listed and the program ends with exit code 2.
  bool refused = false;
  // One line for standard error (empty when all is well): why the folder is
  // refused, or that it cannot be read and lists as empty.
  std::string message;
};

// Checks the folder before anything is walked. The path in the
// message is made terminal-safe.
FolderArgumentCheck CheckFolderArgument(const platform::NativePath& folder);

}  // namespace appdu
