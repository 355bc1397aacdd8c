#include "encoding/codepage.h"

#include <string>

#include "platform/code_page.h"

namespace appdu {

ByteBuffer AnsiToUtf16(const Text& text) {
  // The text ends at its first zero byte, as a zero-terminated string would.
  const std::size_t length = text.find('\0') == Text::npos ? text.size() : text.find('\0');
  if (length == 0) return {};
  const std::u16string units = platform::Utf16FromCodePage936(std::string_view(text).substr(0, length));
  if (units.empty()) return {};

  ByteBuffer buffer(2 * (units.size() + 1), 0);
  for (std::size_t i = 0; i < units.size(); ++i) {
    buffer[2 * i] = static_cast<std::uint8_t>(units[i] & 0xFF);
    buffer[2 * i + 1] = static_cast<std::uint8_t>(units[i] >> 8);
  }
  return buffer;
}

ByteBuffer Utf16ToCodePage(const ByteBuffer& units, std::int32_t codePage) {
  // The units before the first zero unit; an odd last byte is not a unit.
  std::u16string source;
  for (std::size_t i = 0; i + 1 < units.size(); i += 2) {
    const char16_t unit = static_cast<char16_t>(units[i] | (units[i + 1] << 8));
    if (unit == 0) break;
    source.push_back(unit);
  }
  if (source.empty()) return {};
  std::optional<std::string> bytes = platform::CodePageFromUtf16(source, codePage);
  if (!bytes) return {};
  // Nothing after the first zero byte belongs to the result.
  const std::size_t end = bytes->find('\0');
  if (end != std::string::npos) bytes->resize(end);
  return ByteBuffer(bytes->begin(), bytes->end());
}

ByteBuffer AnsiToUtf8(const Text& text) { return Utf16ToCodePage(AnsiToUtf16(text), kCodePageUtf8); }

}  // namespace appdu
