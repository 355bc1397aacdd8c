#pragma once

// Native paths on Windows: the OS's UTF-16 names carried as WTF-8 bytes
// (UTF-8, with an unpaired surrogate written in its own 3-byte form), so that
// every name the OS hands out comes back to it unchanged.

#include <optional>
#include <string>
#include <string_view>

namespace appdu::platform::win32 {

// UTF-16 units as WTF-8 bytes. Never fails: every sequence of units has one.
std::string NativeFromWide(std::wstring_view wide);

// WTF-8 bytes as UTF-16 units. Nothing for bytes that are not WTF-8
// (a stray or missing continuation byte, an overlong form, a value past
// U+10FFFF) and for a zero byte, which no name can hold: such a path names
// nothing, rather than something else.
std::optional<std::wstring> WideFromNative(std::string_view native);

// The absolute, extended-length form of a native path for the wide file
// calls: "\\?\C:\..." for a drive path and "\\?\UNC\server\share\..." for a
// share, so no length limit applies and names ending in a dot or a space stay
// as they are. "/" counts as a separator, doubled separators and "." are
// dropped and ".." removes the component before it (never the drive or the
// share). A relative path is taken from the current folder, "\x" from the
// current drive's root; the empty path is the current folder. Paths that
// already start with "\\?\" or "\\.\" are passed on unchanged. Nothing for a
// path that is not WTF-8 or whose absolute form cannot be found.
std::optional<std::wstring> ExtendedPath(std::string_view native);

// The same absolute path without the extended-length prefix ("C:\...",
// "\\server\share\..."), for the shell, which does not take that prefix.
std::optional<std::wstring> PlainAbsolutePath(std::string_view native);

}  // namespace appdu::platform::win32
