#pragma once

// Real temporary folder trees for tests. Paths here are native bytes.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "support/system_path.h"

namespace appdu::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder's absolute path, without a trailing separator.
  const std::string& path() const { return path_; }
  // path() + "/" + relative, with the system's separator for every "/".
  std::string operator/(const std::string& relative) const { return SystemPath(path_ + "/" + relative); }

  // Creates the folder and any missing parents.
  void MakeFolder(const std::string& relative) const;
  // Creates a file of `size` bytes (parents included); sparse when `sparse`.
  void MakeFile(const std::string& relative, std::uint64_t size, bool sparse = false) const;
  // A symbolic link at `relative` pointing at `target` (taken as it is).
  void MakeLink(const std::string& relative, const std::string& target) const;
  // A chain of `depth` nested folders named "d" below `relative`, built with
  // descriptors so that no call needs the long path. Every `every` levels the
  // folder gets a file "f" of as many bytes as its level and an empty folder
  // "side"; the deepest folder gets a file "last" of 5 bytes.
  void MakeDeepChain(const std::string& relative, int depth, int every) const;
  // Removes the entry and, for a folder, all it holds.
  void Remove(const std::string& relative) const;
  // Sets the last-write time of the entry itself (links are not followed).
  void SetModified(const std::string& relative, std::int64_t secondsSinceEpoch) const;

 private:
  std::string path_;
};

// The sum of the recorded sizes of every entry below `path` that is not a
// folder, links counted as themselves and never followed: an independent
// walk to check totals against.
std::int64_t TotalWithoutFollowingLinks(const std::string& path);

// What a link records as its own size: the length of its target on POSIX,
// nothing on Windows.
inline std::int64_t OwnSizeOfLinkTo(const std::string& target) {
#ifdef _WIN32
  (void)target;
  return 0;
#else
  return static_cast<std::int64_t>(target.size());
#endif
}

// The list in sorted order, for comparing lists whose order is the
// directory's.
inline std::vector<std::string> Sorted(std::vector<std::string> list) {
  std::sort(list.begin(), list.end());
  return list;
}

// Runs a shell command line in tests that build large fixtures; fails the test on error.
void RunOrFail(const std::string& command);

// True when the process can read anything regardless of permissions (root).
bool RunningAsRoot();

// True under Wine, whose folder creation scans the whole parent folder for a
// name differing only in case: 20,000 new folders in one take minutes there.
bool RunningUnderWine();

// For a child process of a test: gives up root for the "nobody" user, so that
// permissions apply. False when that fails.
bool DropRootForNobody();

}  // namespace appdu::testing
