#pragma once

// Reading one entry of an open folder on its own, without a shared walk: a
// file or a link counts its own figures, a folder is opened and read once.
// A folder found to have subfolders is handed on, with what was read, to a
// walk of its tree (FolderMeasurer).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/measurement.h"
#include "analysis/shared_walk.h"
#include "platform/folder_access.h"
#include "platform/native_path.h"

namespace appdu {

// A folder held open while its entries are measured one by one.
struct OpenedFolder {
  platform::FolderHandle handle = platform::kNoFolder;
  // Its identity and last-write time, read when it was opened.
  platform::FolderStatus status;
  // The folder lies in a kernel's virtual file system: nothing in it is entered.
  bool virtualFileSystem = false;
  // Why it could not be opened, when it could not.
  platform::OpenFailure failure = platform::OpenFailure::None;
};

// Opens a folder to measure its entries; the handle is kNoFolder when it
// cannot be opened. The caller closes it with platform::CloseFolder. An open
// that finds no handle to spare waits for one a while, and throws
// WalkResourceError when none comes.
OpenedFolder OpenFolderForMeasuring(const platform::NativePath& path);

// What reading one entry on its own found.
struct EntryRead {
  // A folder with subfolders still to walk. Otherwise `figures` are the
  // entry's whole figures.
  bool tree = false;
  platform::FolderHandle handle = platform::kNoFolder;  // a tree's, open
  platform::FolderStatus status;                        // a tree's own
  std::vector<std::string> subfolders;                  // a tree's
  WalkTally top;                                        // a tree's own status and files
  Measurement figures;
  // Files counted so far (in `figures`, or in `top` for a tree).
  std::uint64_t files = 0;
};

// Opens the entry `name` of an open folder. An open that finds no handle to
// spare waits for one a while, and throws WalkResourceError when none comes.
platform::FolderHandle OpenChildWaiting(platform::FolderHandle parent, std::string_view name,
                                        platform::OpenFailure& failure);

// Reads an open folder (status already read); `contents` is a buffer. Closes
// the handle unless the folder has subfolders.
EntryRead ReadOpened(platform::FolderHandle handle, const platform::FolderStatus& status,
                     platform::FolderContents& contents);

// Reads the entry `name` of an open folder: a folder is opened and read, a
// link or a file counts its own status; an entry that is gone counts nothing.
EntryRead ReadEntry(const OpenedFolder& parent, std::string_view name, platform::FolderContents& contents);

}  // namespace appdu
