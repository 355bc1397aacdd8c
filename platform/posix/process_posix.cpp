#include <ftw.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>

#include "platform/posix/environment_posix.h"
#include "platform/process.h"

namespace appdu::platform {

bool RunningAsSuperuser() { return geteuid() == 0; }

bool SetCurrentFolder(const NativePath& folder) { return !folder.empty() && chdir(folder.c_str()) == 0; }

bool SetEnvironmentVariable(std::string_view name, const NativePath& value) {
  return setenv(std::string(name).c_str(), value.c_str(), 1) == 0;
}

NativePath MakePrivateFolder() {
  std::string base = "/tmp";
  for (char** entry = EnvironmentForPrograms(); *entry != nullptr; ++entry) {
    const std::string pair(*entry);
    if (pair.starts_with("TMPDIR=/")) base = pair.substr(7);
  }
  std::string pattern = base + "/appdu-XXXXXX";
  return mkdtemp(pattern.data()) != nullptr ? NativePath(std::move(pattern)) : NativePath();
}

void RemovePrivateFolder(const NativePath& folder) {
  if (folder.empty()) return;
  // Deepest entries first; links are removed, never followed.
  nftw(
      folder.c_str(),
      [](const char* path, const struct stat*, int, struct FTW*) {
        std::remove(path);
        return 0;
      },
      64, FTW_DEPTH | FTW_PHYS);
}

}  // namespace appdu::platform
