#pragma once

// A folder of the program's own among the temporary files, for what the
// toolkit insists on writing somewhere. Only PrivateFolder::Make creates one,
// and only its object removes it (with everything in it, links removed and
// never followed); no function here takes a path to remove. A folder whose
// program ended without cleaning up (killed, crashed) is removed by the next
// run's RemoveAbandonedPrivateFolders.

#include <optional>

#include "platform/native_path.h"

namespace appdu::platform {

class PrivateFolder {
 public:
  // A new, empty folder below the temporary files' folder (on POSIX $TMPDIR
  // when it is absolute, else /tmp; on Windows the user's temporary folder),
  // for this user only, that records which process made it; nullopt when
  // none can be made.
  static std::optional<PrivateFolder> Make();

  PrivateFolder(PrivateFolder&& other) noexcept;
  PrivateFolder& operator=(PrivateFolder&&) = delete;
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  // Removes the folder and all it holds.
  ~PrivateFolder();

  const NativePath& path() const { return path_; }

 private:
  explicit PrivateFolder(NativePath path) : path_(std::move(path)) {}
  NativePath path_;
};

// Removes, from the temporary files' folder, the private folders that this
// user's earlier runs left behind: only a folder that PrivateFolder::Make
// made, owned by this user, whose maker is no longer running (a process that
// reuses the maker's number does not count as the maker). Anything else is
// kept. Returns how many folders were removed.
int RemoveAbandonedPrivateFolders();

}  // namespace appdu::platform
