// The window layout's 96-DPI pixels drawn at other DPIs: the common scale
// factors (100%, 125%, 150%, 200%), halves rounded away from zero.
#include "ui/win32/dpi_scaling.h"

#include <gtest/gtest.h>

#include <ostream>

namespace appdu {

// Found by argument-dependent lookup, so in the place's own namespace.
bool operator==(const ControlPlace& a, const ControlPlace& b) {
  return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

void PrintTo(const ControlPlace& place, std::ostream* out) {
  *out << "{" << place.left << ", " << place.top << ", " << place.width << ", " << place.height << "}";
}

namespace win32 {
namespace {

TEST(DpiScaling, PlacesOfTheLayoutAtTheCommonDpis) {
  struct Case {
    ControlPlace layout;
    int dpi;
    ControlPlace expected;
  };
  const Case cases[] = {
      {kListPlace, 96, {8, 8, 632, 384}},
      {kListPlace, 120, {10, 10, 790, 480}},
      {kListPlace, 144, {12, 12, 948, 576}},
      {kListPlace, 192, {16, 16, 1264, 768}},
      {ButtonPlace(3), 120, {810, 130, 90, 30}},
      {kProgressPlace, 144, {972, 552, 108, 36}},
      {kWebViewPlace, 192, {1456, 16, 720, 768}},
      // The window's outer place: 447 * 1.25 = 558.75.
      {{kWindowLeft, kWindowTop, kWindowOuterWidth, kWindowOuterHeight}, 120, {63, 63, 1375, 559}},
  };
  for (const Case& c : cases) EXPECT_EQ(ScaledForDpi(c.layout, c.dpi), c.expected) << "at " << c.dpi;
}

TEST(DpiScaling, LengthsRoundToTheNearestPixel) {
  struct Case {
    int pixels, dpi, expected;
  };
  const Case cases[] = {
      {4, 96, 4},    {4, 120, 5},      // 5.0
      {30, 120, 38}, {285, 144, 428},  // halves: 37.5, 427.5
      {75, 120, 94}, {225, 120, 281},  // 93.75, 281.25
      {34, 144, 51}, {40, 192, 80},   {0, 192, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ScaledForDpi(c.pixels, c.dpi), c.expected) << c.pixels << " at " << c.dpi;
}

}  // namespace
}  // namespace win32
}  // namespace appdu
