// What the Win32 window's message pump costs a listing: lists FOLDER in the
// real window (hidden) over and over, alternately without a pump hook and
// with the window's pump installed, and prints the medians with min-max and
// their ratio. Under wine64 it needs a display:
//   window_pump_bench.exe FOLDER [ROUNDS]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "analysis/listing.h"
#include "encoding/native_name.h"
#include "lookup/search_query.h"
#include "ui/win32/main_window.h"
#include "ui/win32/windows_api.h"

namespace {

// This satisfies the window's web-view option without loading anything.
class NoWebView : public appdu::WebView {
 public:
  void SetUserAgent(const appdu::Text&) override {}
  void LoadUrl(const appdu::Text&) override {}
};

// Ticks are scaled by the counter frequency: 30,000 ticks at 10,000,000 per second give 3 ms.
double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// It sorts its own copy. With an even count it takes the upper of the two middle values: with 4
// values, index 2.
void Print(const char* what, std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::printf("%s: median %.1f ms (min %.1f, max %.1f)\n", what, values[values.size() / 2], values.front(),
              values.back());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: window_pump_bench FOLDER [ROUNDS]\n");
    return 2;
  }
  INITCOMMONCONTROLSEX classes{};
  classes.dwSize = sizeof classes;
  // The list-view, bar and progress classes are registered before the window is created.
  classes.dwICC = ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS;
  InitCommonControlsEx(&classes);
  NoWebView webView;
  appdu::win32::WindowOptions options;
  options.webView = &webView;
  appdu::win32::MainWindow window(options);
  if (!window.Create()) {
    std::fprintf(stderr, "window_pump_bench: no window\n");
    return 1;
  }
  const appdu::Text folder = appdu::TextFromNative(appdu::platform::NativePath(argv[1]));
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
  auto timeOne = [&] {
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    appdu::ListFolder(window.Session(), folder);
    QueryPerformanceCounter(&end);
    return Milliseconds(start, end);
  };
  timeOne();  // warms the cache
  std::vector<double> without, with;
  // This keeps the pump the window installed on its session, so each round can put it back after
  // clearing it.
  const appdu::EventPump windowPump = window.Session().pump;
  for (int round = 0; round < rounds; ++round) {
    window.Session().pump = appdu::EventPump();
    // The two kinds alternate within a round, so drift in the cache or the system falls on both
    // alike.
    without.push_back(timeOne());
    window.Session().pump = windowPump;
    with.push_back(timeOne());
  }
  std::printf("folder %s, %d rounds each, interleaved, %d rows\n", argv[1], rounds,
              static_cast<int>(SendMessageA(window.List(), LVM_GETITEMCOUNT, 0, 0)));
  Print("listing without a pump hook", without);
  Print("listing with the window's pump", with);
  // Print sorted copies, so these vectors are still in run order until sorted here for the ratio.
  std::sort(without.begin(), without.end());
  std::sort(with.begin(), with.end());
  std::printf("ratio of medians: %.3f (target <= 1.05)\n",
              with[with.size() / 2] / without[without.size() / 2]);
  return 0;
}
