#include "ui/qt/display_text.h"

#include <algorithm>

#include "encoding/native_name.h"

namespace appdu::qt {

QString DisplayString(const Text& text) {
  if (text.empty()) return {};
  // Plain ASCII is the same bytes in code page 936, in native names and in
  // UTF-8; most cells (ranks, sizes, most paths) are, and need no conversion.
  if (std::none_of(text.begin(), text.end(), IsLeadByte)) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
  }
  const std::string utf8 = DisplayUtf8FromText(text);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString Utf8String(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

Text TextFromUtf8(std::string_view utf8) { return TextFromNativeName(utf8); }

}  // namespace appdu::qt
