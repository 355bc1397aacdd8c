/*
 * Finds one-byte characters, path separators above all, in code page 936 texts by skipping each
 * lead byte's partner byte.
 */
#include "encoding/text.h"

#include "platform/path_separator.h"

namespace appdu {

std::size_t LastCharacter(std::string_view text, char character) {
  std::size_t last = std::string_view::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsLeadByte(text[i])) {
      // Skips the trail byte; a lead byte at the very end just ends the loop.
      ++i;
    } else if (text[i] == character) {
      last = i;
    }
  }
  return last;
}

std::size_t LastSeparator(std::string_view text) { return LastCharacter(text, platform::kPathSeparator); }

bool EndsWithSeparator(std::string_view text) {
  return !text.empty() && LastSeparator(text) == text.size() - 1;
}

}  // namespace appdu
