/*
 * Escapes native path bytes for a terminal: each position is decoded as UTF-8, and
 * AppendByteEscape writes a byte as \xHH or <xHH> according to kBackslashSeparates, fixed at
 * compile time from the path separator.
 */
#include "ui/report/terminal_text.h"

#include <optional>

#include "encoding/utf8.h"
#include "platform/path_separator.h"

namespace appdu {
namespace {

// Where a backslash separates paths it stays one; escapes are then written
// between angle brackets.
constexpr bool kBackslashSeparates = platform::kPathSeparator == '\\';

void AppendByteEscape(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += kBackslashSeparates ? "<x" : "\\x";
  // Two lowercase hex digits, high nibble first: 0x1B becomes \x1b, or <x1b> where the backslash
  // separates paths.
  out += kHex[byte >> 4];
  out += kHex[byte & 0x0F];
  if (kBackslashSeparates) out += '>';
}

// The short escape of a C0 control, or nothing.
char ShortEscape(char32_t c) {
  switch (c) {
    case 0x07:
      return 'a';
    case 0x08:
      return 'b';
    case 0x09:
      return 't';
    case 0x0A:
      return 'n';
    case 0x0B:
      return 'v';
    case 0x0C:
      return 'f';
    case 0x0D:
      return 'r';
    case 0x1B:
      return 'e';
    default:
      return 0;
  }
}

}  // namespace

std::string TerminalSafe(std::string_view native) {
  std::string out;
  out.reserve(native.size());
  for (std::size_t i = 0; i < native.size();) {
    std::size_t length = 0;
    const std::optional<char32_t> decoded = DecodeUtf8(native, i, length);
    if (!decoded) {
      AppendByteEscape(out, static_cast<unsigned char>(native[i]));
      ++i;
      continue;
    }
    const char32_t c = *decoded;
    if (c == '\\' && !kBackslashSeparates) {
      out += "\\\\";
    } else if (c == '<' && kBackslashSeparates) {
      AppendByteEscape(out, '<');
    } else if (c < 0x20 || c == 0x7F) {
      // Letter escapes are used only where the backslash is no separator; elsewhere a tab, for
      // instance, comes out as <x09>.
      if (const char letter = ShortEscape(c); letter != 0 && !kBackslashSeparates) {
        out += '\\';
        out += letter;
      } else {
        AppendByteEscape(out, static_cast<unsigned char>(c));
      }
    } else if (c >= 0x80 && c <= 0x9F) {
      // Each of the character's bytes is escaped separately, not its code point.
      for (std::size_t k = 0; k < length; ++k)
        AppendByteEscape(out, static_cast<unsigned char>(native[i + k]));
    } else {
      out.append(native, i, length);
    }
    i += length;
  }
  return out;
}

}  // namespace appdu
