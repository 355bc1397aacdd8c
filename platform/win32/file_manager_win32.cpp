#include <objbase.h>
#include <shlobj.h>
#include <windows.h>

#include "platform/file_manager.h"
#include "platform/win32/wide_path_win32.h"

namespace appdu::platform {

bool ShowInFileManager(const NativePath& path) {
  // The shell takes plain absolute paths, not the extended-length form.
  std::optional<std::wstring> wide = win32::PlainAbsolutePath(path.bytes());
  if (!wide || path.empty()) return false;
  PIDLIST_ABSOLUTE item = ILCreateFromPathW(wide->c_str());
  if (item == nullptr) return false;
  // Balanced on every call; a thread already in another apartment keeps it.
  const HRESULT initialised = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const HRESULT shown = SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
  if (SUCCEEDED(initialised)) CoUninitialize();
  ILFree(item);
  return shown == S_OK;
}

}  // namespace appdu::platform
