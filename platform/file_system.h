#pragma once

// Narrow access to the file system. Paths here are NativePath values (what
// the OS takes); callers convert texts with NativeFromText. Paths longer than the
// OS's own limit are followed component by component, so nothing is dropped.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/native_path.h"

namespace appdu::platform {

struct DirectoryEntry {
  // One name, not a path (see FolderContents).
  std::string name;
  // A directory, or a link whose target is a directory.
  bool isFolder = false;
};

// Every entry of a folder except "." and "..", in the order the OS returns
// them. False (and no entries) when the folder cannot be read.
bool ReadDirectory(const NativePath& folder, std::vector<DirectoryEntry>& entries);

// The size recorded for the entry itself (a link counts its own size); the
// file is never opened. Nothing when there is no entry.
std::optional<std::uint64_t> EntrySize(const NativePath& path);

// Last-write time of the entry itself, in seconds since 1970-01-01 UTC.
std::optional<std::int64_t> LastWriteTime(const NativePath& path);

// True when an entry (of any kind, a broken link included) exists at the path.
bool PathExists(const NativePath& path);

// What a path names, links followed as a path a user typed is.
enum class PathKind {
  Missing,      // nothing there (or a link that leads nowhere)
  Unreachable,  // could not be looked at: see `problem`
  Folder,
  File,
  Fifo,
  Socket,
  Device,
  Other,
};

struct PathCheck {
  PathKind kind = PathKind::Missing;
  // For a folder: whether it can be opened for reading its entries.
  bool readable = false;
  // The OS's description of why the path could not be looked at or a folder
  // could not be opened; empty otherwise.
  std::string problem;
};

PathCheck CheckPath(const NativePath& path);

}  // namespace appdu::platform
