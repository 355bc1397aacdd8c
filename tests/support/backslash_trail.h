#pragma once

// The characters of code page 936 whose second byte is 0x5C, "\" (乗 81 5C,
// 運 DF 5C, 誠 D5 5C, ...): on Windows, where "\" separates paths, a split
// at that byte cuts the character in two.

#include <optional>
#include <string>

#include "encoding/text.h"
#include "platform/code_page.h"

namespace appdu::testing {

// Each such character that converts to one UTF-16 unit and back, as a text;
// the user-defined area's (which convert to private-use characters) too.
inline TextList CharactersWithBackslashTrail() {
  TextList found;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    const Text character{static_cast<char>(lead), '\\'};
    const std::u16string units = platform::Utf16FromCodePage936(character);
    if (units.size() != 1 || units[0] == u'\uFFFD') continue;
    if (platform::CodePageFromUtf16(units, platform::kCodePage936) != std::optional<std::string>(character))
      continue;
    found.push_back(character);
  }
  return found;
}

}  // namespace appdu::testing
