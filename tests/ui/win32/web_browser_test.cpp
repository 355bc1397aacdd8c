// The window's web view: the WebBrowser control in its OLE site, and the user
// agent that the URL monikers (which make the control's requests) present,
// seen by a real HTTP server on the loopback interface.
#include "ui/win32/web_browser.h"

#include <gtest/gtest.h>

#include <string>

#include "lookup/search_query.h"
#include "loopback_server.h"
#include "test_dpi.h"
#include "ui/win32/main_window.h"

namespace appdu::win32 {
namespace {

using testing::HeaderValue;
using testing::OneRequestServer;

TEST(WebBrowserView, RequestsPresentExactlyTheGivenUserAgent) {
  const RECT place{0, 0, 10, 10};
  WebBrowserView view(nullptr, place);
  view.SetUserAgent(kUserAgent);

  // What the URL monikers will send, as they report it.
  char reported[1024] = {};
  DWORD size = sizeof reported;
  ASSERT_EQ(ObtainUserAgentString(0, reported, &size), S_OK);
  EXPECT_EQ(std::string(reported), kUserAgent);

  // And what a server receives from them.
  OneRequestServer server;
  const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/search?q=x";
  IStream* stream = nullptr;
  ASSERT_EQ(URLOpenBlockingStreamA(nullptr, url.c_str(), &stream, 0, nullptr), S_OK);
  char body[8] = {};
  ULONG read = 0;
  stream->Read(body, sizeof body - 1, &read);
  stream->Release();
  EXPECT_EQ(std::string(body, read), "ok");
  EXPECT_EQ(HeaderValue(server.Request(), "User-Agent"), kUserAgent);
}

// The windows of this process on show, the main window aside.
struct ShownWindows {
  HWND main;
  int shown = 0;
};

BOOL CALLBACK CountShownWindows(HWND other, LPARAM data) {
  auto* found = reinterpret_cast<ShownWindows*>(data);
  DWORD process = 0;
  GetWindowThreadProcessId(other, &process);
  if (process == GetCurrentProcessId() && other != found->main && IsWindowVisible(other)) ++found->shown;
  return TRUE;
}

// Without a page engine (Wine's is disabled here) the control is still made
// and put in place, the layout's at the run's DPI; loading a page then shows
// nothing, opens no dialog and does not hang.
TEST(WebBrowserView, EmbedsInTheWindowAndLoadsWithoutDialogs) {
  WindowOptions options;
  MainWindow window(options);
  ASSERT_TRUE(window.Create());
  ASSERT_NE(window.OwnWebView(), nullptr);
  EXPECT_TRUE(window.OwnWebView()->Embedded());
  const HWND control = FindWindowExA(window.Handle(), nullptr, "Shell Embedding", nullptr);
  ASSERT_NE(control, nullptr);
  RECT place{};
  GetWindowRect(control, &place);
  MapWindowPoints(nullptr, window.Handle(), reinterpret_cast<POINT*>(&place), 2);
  using testing::AtTestDpi;
  EXPECT_EQ(place.left, AtTestDpi(728));
  EXPECT_EQ(place.top, AtTestDpi(8));
  EXPECT_EQ(place.right, AtTestDpi(1088));
  EXPECT_EQ(place.bottom, AtTestDpi(392));

  window.OwnWebView()->SetUserAgent(kUserAgent);
  window.OwnWebView()->LoadUrl(BuildSearchUrl("C:\\Users\\user\\AppData\\Local\\Temp"));
  window.OwnWebView()->LoadUrl("about:blank");
  const ULONGLONG until = GetTickCount64() + 1500;
  while (GetTickCount64() < until) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    Sleep(10);
  }
  // No window of this process other than the (hidden) main window is on show.
  ShownWindows search{window.Handle()};
  EnumWindows(&CountShownWindows, reinterpret_cast<LPARAM>(&search));
  EXPECT_EQ(search.shown, 0);

  window.OwnWebView()->Close();
  EXPECT_FALSE(window.OwnWebView()->Embedded());
  window.OwnWebView()->LoadUrl("about:blank");  // does nothing now
}

}  // namespace
}  // namespace appdu::win32
