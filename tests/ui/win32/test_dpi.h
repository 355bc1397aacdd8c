#pragma once

#include <cstdlib>

namespace appdu::testing {

// The DPI the run's system is set to: 96, unless dpi_test.py runs the window
// tests again in a Wine prefix of its own at another one (APPDU_TEST_DPI).
inline int TestDpi() {
  const char* dpi = std::getenv("APPDU_TEST_DPI");
  return dpi != nullptr && std::atoi(dpi) > 0 ? std::atoi(dpi) : 96;
}

// A length of the 96-DPI layout as the window must draw it at that DPI. The
// runs use whole multiples of 96, so there is no rounding to restate.
inline int AtTestDpi(int pixels) { return pixels * TestDpi() / 96; }

}  // namespace appdu::testing
