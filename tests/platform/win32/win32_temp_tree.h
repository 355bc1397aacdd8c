#pragma once

// Real temporary folder trees for the Windows platform tests. Relative names
// are UTF-16 so that a test can make any name the OS allows, unpaired
// surrogates included. Fixtures reach the OS directly.

#include <cstdint>
#include <string>

#include "platform/native_path.h"

namespace appdu::testing {

class WinTempDir {
 public:
  WinTempDir();
  ~WinTempDir();
  WinTempDir(const WinTempDir&) = delete;
  WinTempDir& operator=(const WinTempDir&) = delete;

  // The folder as native bytes (WTF-8), "C:\...\appdu-test-N", no trailing "\".
  const std::string& path() const { return path_; }
  // path() + "\" + the native form of `relative`.
  platform::NativePath operator/(const std::wstring& relative) const;
  // The extended-length UTF-16 form of path() + "\" + relative.
  std::wstring Wide(const std::wstring& relative) const;

  // Creates the folder and any missing parents ("\"-separated).
  void MakeFolder(const std::wstring& relative) const;
  // A file of `size` bytes, marked sparse and never written when `sparse`.
  void MakeFile(const std::wstring& relative, std::uint64_t size, bool sparse = false) const;
  // A link at `relative` to the folder `target` (an absolute Windows path):
  // a junction where the file system takes one, else a symbolic link; under
  // Wine, which takes neither, a Unix symbolic link. False when none can be made.
  bool MakeFolderLink(const std::wstring& relative, const std::wstring& target) const;
  // Sets the last-write time of the entry itself.
  void SetModified(const std::wstring& relative, std::int64_t secondsSinceEpoch) const;

 private:
  std::wstring wide_;
  std::string path_;
};

// A link at `link` (an extended-length path) to the folder `target`, made as
// WinTempDir::MakeFolderLink makes it. False when none can be made.
bool MakeFolderLinkAt(const std::wstring& link, const std::wstring& target);

// Removes `folder` (a plain absolute path) and all below it, links without
// following them, under Wine with Unix's rm where the Win32 calls cannot.
void RemoveWithUnixMeans(const std::wstring& folder);

// RunningUnderWine() comes with the shared test support (support/temp_tree.h).

}  // namespace appdu::testing
