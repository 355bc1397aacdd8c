#pragma once

// Conversions between code pages and UTF-16, as the OS's own tables do them:
// ICU's copy of Windows' tables on POSIX, MultiByteToWideChar and
// WideCharToMultiByte on Windows. Both give the same units and bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace appdu::platform {

// Code pages by their Windows numbers.
inline constexpr std::int32_t kCodePage936 = 936;
inline constexpr std::int32_t kCodePageUtf8 = 65001;

// Whether a byte starts a double-byte character of a code page 936 text.
// Windows' table: 0x81..0xFE; 0x80 (the euro sign) and 0xFF are one-byte
// characters there, and a separator may follow them. Elsewhere every byte
// from 0x80 up: texts made from the OS's names never hold a one-byte
// character above 0x7F there (the name mapping escapes them).
inline constexpr bool IsCodePage936LeadByte(unsigned char byte) {
#ifdef _WIN32
  return byte >= 0x81 && byte <= 0xFE;
#else
  return byte >= 0x80;
#endif
}

// The UTF-16 units of code page 936 bytes, by Windows' table (0x80 is the
// euro sign, 0xFF is U+F8F5). A zero byte is converted like any other.
// Never fails: a lead byte (0x81..0xFE) that is not followed by a trail byte
// (0x40..0xFE except 0x7F) gives one U+FFFD, and the byte after it is read
// again as the start of the next character, so an ASCII byte there is kept.
std::u16string Utf16FromCodePage936(std::string_view bytes);

// The bytes of the UTF-16 units in the given code page. A character that the
// code page lacks becomes the code page's replacement ("?" in 936), an
// unpaired surrogate in UTF-8 becomes U+FFFD. Nothing when the code page is
// not one this system knows (0 and the other aliases of "the current code
// page" included).
std::optional<std::string> CodePageFromUtf16(std::u16string_view units, std::int32_t codePage);

}  // namespace appdu::platform
