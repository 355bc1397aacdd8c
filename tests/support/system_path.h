#pragma once

// Test paths are written with "/"; the code under test sees them with the
// system's own separator ("\" on Windows). "/" is never part of a
// double-byte character, so a plain byte replacement is safe.

#include <string_view>

#include "encoding/text.h"
#include "platform/path_separator.h"

namespace appdu::testing {

inline Text SystemPath(std::string_view slashes) {
  Text path(slashes);
  for (char& c : path)
    if (c == '/') c = platform::kPathSeparator;
  return path;
}

}  // namespace appdu::testing
