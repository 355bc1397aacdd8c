/*
 * Converts between UTF-8 native strings and UTF-16 text, and turns any Windows path into an
 * absolute one, whether it is relative, drive-relative, rooted or already prefixed. SplitAbsolute
 * strips an extended-length prefix and finds the root. It resolves relative forms through Below
 * against the OS's current folders, while AddNames applies "." and "..". Joined then rebuilds the
 * path with or without the "\\?\" or "\\?\UNC\" prefix. Both public path functions read the
 * current folders, so their results depend on process state when they are called.
 */
#include "platform/win32/wide_path_win32.h"

#include <windows.h>

#include <cstdint>
#include <vector>

namespace appdu::platform::win32 {
namespace {

bool StartsWith(std::wstring_view text, std::wstring_view start) {
  return text.substr(0, start.size()) == start;
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Encodes one code point as UTF-8, for example U+00E9 as C3 A9; a lone surrogate gets three bytes
// like any other value below 0x10000.
void AppendUnit(std::string& out, std::uint32_t value) {
  if (value < 0x80) {
    out += static_cast<char>(value);
  } else if (value < 0x800) {
    out += static_cast<char>(0xC0 | (value >> 6));
    out += static_cast<char>(0x80 | (value & 0x3F));
  } else if (value < 0x10000) {
    out += static_cast<char>(0xE0 | (value >> 12));
    out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (value & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (value >> 18));
    out += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (value & 0x3F));
  }
}

// An absolute path taken apart: its root ("C:" or "\\server\share") and its
// names, with "." and ".." already applied.
struct AbsoluteParts {
  std::wstring root;
  // True when root is a "\\server\share" pair; Joined uses it to pick the UNC prefix.
  bool share = false;
  std::vector<std::wstring> names;
};

// Appends the names of `rest` to `parts`, applying "." and "..".
void AddNames(std::wstring_view rest, AbsoluteParts& parts) {
  std::size_t at = 0;
  while (at < rest.size()) {
    while (at < rest.size() && IsSeparator(rest[at])) ++at;
    std::size_t end = at;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    const std::wstring_view name = rest.substr(at, end - at);
    if (name == L"..") {
      // ".." at the root is dropped, so "\a\.\b\..\..\..\c" gives only [c].
      if (!parts.names.empty()) parts.names.pop_back();
    } else if (!name.empty() && name != L".") {
      parts.names.emplace_back(name);
    }
    at = end;
  }
}

std::wstring CurrentFolder() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0) return {};
    // On success the length excludes the terminator; a buffer that is too small returns the size
    // needed including it, so the loop grows the buffer and tries again, also when the folder
    // changes in between.
    if (length < buffer.size()) {
      buffer.resize(length);
      return buffer;
    }
    buffer.resize(length);
  }
}

// The current folder of one drive ("X:" alone names it).
std::wstring CurrentFolderOfDrive(wchar_t drive) {
  const wchar_t spec[] = {drive, L':', L'\0'};
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetFullPathNameW(spec, static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (length == 0) return {};
    // GetFullPathNameW follows the same length rule as GetCurrentDirectoryW above.
    if (length < buffer.size()) {
      buffer.resize(length);
      return buffer;
    }
    buffer.resize(length);
  }
}

std::optional<AbsoluteParts> SplitAbsolute(std::wstring_view path, int depth);

// `rest` (relative to `base`, an absolute path) taken apart.
std::optional<AbsoluteParts> Below(const std::wstring& base, std::wstring_view rest, int depth) {
  // Below calls SplitAbsolute with depth 1, so a base that is not absolute fails here instead of
  // recursing without end.
  if (base.empty() || depth > 0) return std::nullopt;  // the OS's own answer must be absolute
  std::optional<AbsoluteParts> parts = SplitAbsolute(base, depth + 1);
  if (parts) AddNames(rest, *parts);
  return parts;
}

std::optional<AbsoluteParts> SplitAbsolute(std::wstring_view path, int depth) {
  // The OS may hand out its own extended-length form; take it as the plain one.
  std::wstring unprefixed;
  // For example "\\?\UNC\srv\sh\a" becomes "\\srv\sh\a", and "\\?\C:\a" becomes "C:\a".
  if (StartsWith(path, L"\\\\?\\UNC\\")) {
    unprefixed = L"\\\\" + std::wstring(path.substr(8));
    path = unprefixed;
  } else if (StartsWith(path, L"\\\\?\\")) {
    path.remove_prefix(4);
  }
  AbsoluteParts parts;
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    // "\\server\share\...": the server and the share are the root.
    std::size_t at = 2;
    std::size_t end = at;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::wstring_view server = path.substr(at, end - at);
    at = end;
    while (at < path.size() && IsSeparator(path[at])) ++at;
    end = at;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::wstring_view share = path.substr(at, end - at);
    // A server of "." or "?" is a leftover device or extended prefix, not a share, and is refused.
    if (server.empty() || share.empty() || server == L"." || server == L"?") return std::nullopt;
    parts.root = L"\\\\";
    parts.root.append(server).append(L"\\").append(share);
    parts.share = true;
    AddNames(path.substr(end), parts);
    return parts;
  }
  if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == L':') {
    if (path.size() == 2 || !IsSeparator(path[2])) {
      // "C:" or "C:a" is relative to that drive's own current folder.
      return Below(CurrentFolderOfDrive(path[0]), path.substr(2), depth);
    }
    parts.root = path.substr(0, 2);
    AddNames(path.substr(2), parts);
    return parts;
  }
  if (!path.empty() && IsSeparator(path[0])) {
    // The root of the current folder's drive or share.
    std::optional<AbsoluteParts> current = Below(CurrentFolder(), L"", depth);
    if (!current) return std::nullopt;
    // Only the current folder's root is kept; the rooted path's names replace the rest.
    current->names.clear();
    AddNames(path, *current);
    return current;
  }
  return Below(CurrentFolder(), path, depth);
}

std::wstring Joined(const AbsoluteParts& parts, std::wstring_view prefix) {
  std::wstring joined(prefix);
  // With a prefix, "\\?\UNC\" already gives the share's leading separators, so root "\\srv\sh"
  // with names [a] becomes "\\?\UNC\srv\sh\a".
  joined += parts.share && !prefix.empty() ? std::wstring_view(parts.root).substr(2) : parts.root;
  // A bare root keeps its separator, giving "C:\" and not "C:".
  if (parts.names.empty()) joined += L'\\';
  for (const std::wstring& name : parts.names) {
    joined += L'\\';
    joined += name;
  }
  return joined;
}

}  // namespace

std::string NativeFromWide(std::wstring_view wide) {
  std::string native;
  native.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    std::uint32_t unit = static_cast<std::uint16_t>(wide[i]);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < wide.size()) {
      const std::uint32_t next = static_cast<std::uint16_t>(wide[i + 1]);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        // Combines a surrogate pair, for example D83D DE00 into 0x1F600; an unpaired surrogate
        // passes through unchanged.
        unit = 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00);
        ++i;
      }
    }
    AppendUnit(native, unit);
  }
  return native;
}

std::optional<std::wstring> WideFromNative(std::string_view native) {
  std::wstring wide;
  wide.reserve(native.size());
  for (std::size_t i = 0; i < native.size();) {
    const auto lead = static_cast<unsigned char>(native[i]);
    std::size_t length = 0;
    std::uint32_t value = 0;
    // These bounds refuse overlong forms (C0, C1, E0 below A0, F0 below 90) and values above
    // U+10FFFF (F4 above 8F); lead ED keeps the full range, so the three-byte surrogates that
    // NativeFromWide writes decode back.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // A NUL byte is refused, since it would cut the wide string short in Windows calls.
    if (lead == 0) {
      return std::nullopt;
    } else if (lead < 0x80) {
      length = 1;
      value = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      value = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      value = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return std::nullopt;
    }
    if (i + length > native.size()) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
      const auto byte = static_cast<unsigned char>(native[i + k]);
      if (!IsContinuation(byte) || (k == 1 && (byte < low || byte > high))) return std::nullopt;
      value = (value << 6) | (byte & 0x3F);
    }
    if (value >= 0x10000) {
      value -= 0x10000;
      // For example F0 9F 98 80 decodes to 0x1F600 and is stored as D83D DE00.
      wide += static_cast<wchar_t>(0xD800 + (value >> 10));
      wide += static_cast<wchar_t>(0xDC00 + (value & 0x3FF));
    } else {
      wide += static_cast<wchar_t>(value);
    }
    i += length;
  }
  return wide;
}

std::optional<std::wstring> ExtendedPath(std::string_view native) {
  std::optional<std::wstring> wide = WideFromNative(native);
  if (!wide) return std::nullopt;
  // Paths that already carry a device or extended-length prefix are returned unchanged, with no
  // "." or ".." resolved.
  if (StartsWith(*wide, L"\\\\?\\") || StartsWith(*wide, L"\\\\.\\")) return wide;
  std::optional<AbsoluteParts> parts = SplitAbsolute(*wide, 0);
  if (!parts) return std::nullopt;
  return Joined(*parts, parts->share ? L"\\\\?\\UNC\\" : L"\\\\?\\");
}

std::optional<std::wstring> PlainAbsolutePath(std::string_view native) {
  std::optional<std::wstring> wide = WideFromNative(native);
  if (!wide) return std::nullopt;
  if (StartsWith(*wide, L"\\\\?\\UNC\\")) return L"\\\\" + wide->substr(8);
  if (StartsWith(*wide, L"\\\\?\\")) return wide->substr(4);
  // Device paths keep their "\\.\" prefix, while the other two prefixes are stripped above.
  if (StartsWith(*wide, L"\\\\.\\")) return wide;
  std::optional<AbsoluteParts> parts = SplitAbsolute(*wide, 0);
  if (!parts) return std::nullopt;
  return Joined(*parts, L"");
}

}  // namespace appdu::platform::win32
