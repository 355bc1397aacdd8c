// Stands in for the platform's request to the file manager (linked before
// the core library, so the shell's is never linked into the window tests).
#include "file_manager_stand_in.h"

#include "platform/file_manager.h"

namespace appdu {

namespace testing {

std::vector<std::string>& RevealedPaths() {
  static std::vector<std::string> paths;
  return paths;
}

}  // namespace testing

namespace platform {

bool ShowInFileManager(const NativePath& path) {
  testing::RevealedPaths().push_back(path.bytes());
  return true;
}

}  // namespace platform
}  // namespace appdu
