#pragma once

// Where the window and each of its controls sit, in pixels, the same for
// every front end. Places are within the window's client area; nothing moves
// or resizes with the window but the status bar, docked along the bottom.

namespace appdu {

struct ControlPlace {
  int left, top, width, height;
};

// The window's outer size and its place on the screen when created.
inline constexpr int kWindowOuterWidth = 1100;
inline constexpr int kWindowOuterHeight = 447;
inline constexpr int kWindowLeft = 50;
inline constexpr int kWindowTop = 50;

inline constexpr ControlPlace kListPlace{8, 8, 632, 384};
// The four buttons, one under the other: 上级, 下级, 搜索, 删除.
inline constexpr int kButtonCount = 4;
constexpr ControlPlace ButtonPlace(int index) { return {648, 8 + 32 * index, 72, 24}; }
// The percent label lies exactly on the progress bar.
inline constexpr ControlPlace kProgressPlace{648, 368, 72, 24};
inline constexpr ControlPlace kWebViewPlace{728, 8, 360, 384};

// The report list's columns (rank, path, age, size), left to right.
inline constexpr int kColumnCount = 4;
inline constexpr int kColumnWidths[kColumnCount] = {40, 285, 225, 75};

// The status bar's panes: 0 and 1 of fixed widths without borders, 2 the
// rest of the bar.
inline constexpr int kStatusPaneCount = 3;
inline constexpr int kFirstPaneWidth = 4;
inline constexpr int kSecondPaneWidth = 30;

}  // namespace appdu
