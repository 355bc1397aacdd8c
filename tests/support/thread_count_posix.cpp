#include <dirent.h>

#include <cstring>

#include "support/thread_count.h"

namespace appdu::testing {

int ThreadCount() {
  // One folder per thread in the kernel's own list.
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return -1;
  int count = 0;
  while (const dirent* entry = readdir(tasks))
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) ++count;
  closedir(tasks);
  return count;
}

}  // namespace appdu::testing
