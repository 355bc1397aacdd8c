#include "ui/report/folder_argument.h"

#include "platform/file_system.h"
#include "ui/report/terminal_text.h"

namespace appdu {
namespace {

// Why a path of this kind cannot be listed.
std::string RefusalReason(const platform::PathCheck& check) {
  switch (check.kind) {
    case platform::PathKind::Missing:
      return "no such file or folder";
    case platform::PathKind::Unreachable:
      return "cannot be looked at: " + check.problem;
    case platform::PathKind::File:
      return "it is a file, not a folder";
    case platform::PathKind::Fifo:
      return "it is a FIFO (named pipe), not a folder";
    case platform::PathKind::Socket:
      return "it is a socket, not a folder";
    case platform::PathKind::Device:
      return "it is a device, not a folder";
    case platform::PathKind::Other:
    case platform::PathKind::Folder:
      break;
  }
  return "it is not a folder";
}

std::string Quoted(const platform::NativePath& folder) { return "\"" + TerminalSafe(folder.bytes()) + "\""; }

}  // namespace

FolderArgumentCheck CheckFolderArgument(const platform::NativePath& folder) {
  // The empty path would otherwise be searched as the root of the file system.
  if (folder.empty()) return {true, "appdu-report: cannot list \"\": the path is empty"};
  const platform::PathCheck check = platform::CheckPath(folder);
  if (check.kind != platform::PathKind::Folder) {
    return {true, "appdu-report: cannot list " + Quoted(folder) + ": " + RefusalReason(check)};
  }
  if (!check.readable) {
    // Listed all the same, as the window lists it: empty.
    return {false,
            "appdu-report: cannot read " + Quoted(folder) + " (" + check.problem + "); it lists as empty"};
  }
  return {};
}

}  // namespace appdu
