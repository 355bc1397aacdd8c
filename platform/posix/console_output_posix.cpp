/*
 * Passes UTF-8 text to standard output byte for byte and flushes it at once.
 */
#include <cstdio>

#include "platform/console_output.h"

namespace appdu::platform {

bool WriteStandardOutput(std::string_view utf8) {
  const std::size_t written = std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  // True only when every byte was accepted and the flush worked; empty text still flushes.
  return std::fflush(stdout) == 0 && written == utf8.size();
}

}  // namespace appdu::platform
