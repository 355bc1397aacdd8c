#pragma once

#include "lookup/search_query.h"
#include "ui/win32/windows_api.h"

struct IOleObject;
struct IWebBrowser2;

namespace appdu::win32 {

class BrowserSite;

// The WebBrowser control (IWebBrowser2) embedded in a window through a small
// OLE site of our own. When the control cannot be made or activated, the
// pane stays empty and the calls do nothing. OLE must be initialised on the
// calling thread.
class WebBrowserView final : public WebView {
 public:
  // Embeds the control in `parent` at `place` (client coordinates).
  WebBrowserView(HWND parent, const RECT& place);
  ~WebBrowserView() override;
  WebBrowserView(const WebBrowserView&) = delete;
  WebBrowserView& operator=(const WebBrowserView&) = delete;

  // Every request of this process's URL monikers, and so of the control,
  // presents `userAgent` (URLMON_OPTION_USERAGENT).
  void SetUserAgent(const Text& userAgent) override;
  // Navigates to the URL exactly as given.
  void LoadUrl(const Text& url) override;

  // True when the control was made and is in place in the window.
  bool Embedded() const { return browser_ != nullptr; }
  // Takes the control out of the window and lets it go; then the calls do
  // nothing. Runs on its own when the view is destroyed.
  void Close();

 private:
  BrowserSite* site_ = nullptr;
  IOleObject* object_ = nullptr;
  IWebBrowser2* browser_ = nullptr;
};

}  // namespace appdu::win32
