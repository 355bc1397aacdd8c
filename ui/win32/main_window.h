#pragma once

#include <array>
#include <memory>

#include "analysis/listing.h"
#include "lookup/search_query.h"
#include "platform/clock.h"
#include "shell/message_box.h"
#include "shell/reveal.h"
#include "ui/user_actions.h"
#include "ui/win32/row_tooltip.h"
#include "ui/win32/web_browser.h"
#include "ui/win32/win32_controls.h"
#include "ui/win32/windows_api.h"
#include "ui/window_start.h"

namespace appdu::win32 {

// What a window is made with. Null services mean the window's own: the
// task-modal message box and the embedded WebBrowser control.
struct WindowOptions {
  MessageBox* messageBox = nullptr;
  WebView* webView = nullptr;
  // The program's window ends the message loop (WM_QUIT) when destroyed.
  bool quitWhenDestroyed = false;
};

// The program's one window: the report list, the four buttons, the progress
// bar with its percent label, the web view and the status bar, made as the
// core's window layout and texts say. Every handler runs one user action.
// Needs OLE initialised and the common controls registered on the calling
// thread.
class MainWindow : private StartingWindow {
 public:
  // Control identifiers; the buttons are kFirstButtonId + 0 (上级) to + 3 (删除).
  static constexpr int kListId = 100;
  static constexpr int kFirstButtonId = 101;

  explicit MainWindow(WindowOptions options = {});
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Creates the window and its controls, hidden. False when the system
  // refuses the window.
  bool Create();

  // The window's first steps (StartWindow): the disclaimer from
  // `disclaimer`; when it is accepted, shows the window, gives the web view
  // its user agent and lists the home folder, returning when that listing
  // ends (or the window was closed meanwhile). False, with the window never
  // shown, when refused.
  bool Initialize(MessageBox& disclaimer);

  // True once the window has been destroyed; nothing writes to it any more.
  bool Closed() const { return closed_; }

  HWND Handle() const { return window_; }
  HWND List() const { return list_; }
  // 0 上级, 1 下级, 2 搜索, 3 删除.
  HWND Button(int index) const { return buttons_[static_cast<std::size_t>(index)]; }
  HWND ProgressBar() const { return progressBar_; }
  HWND PercentLabel() const { return percentLabel_; }
  HWND StatusBar() const { return statusBar_; }
  ListingSession& Session() { return *session_; }
  Win32ListingControls& Controls() { return *controls_; }
  WebBrowserView* OwnWebView() const { return ownWebView_.get(); }
  // The details of the row the pointer rests on.
  RowTooltip* Tooltip() const { return rowTooltip_.get(); }

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void CreateControls();
  void OnCommand(int id);
  void OnListNotification(const NMHDR& header);
  void OnDestroy();
  // Runs what the user started, unless the window has been closed.
  void Run(UserAction action);
  WindowParts Parts();
  bool MakeVisible() override;
  // A window shows no messages of its own: an unfinished listing leaves the
  // list empty.
  void ListingEnded(const std::string&) override {}

  WindowOptions options_;
  // The DPI the window's places are drawn at, from the system's when made.
  int dpi_ = 96;
  HWND window_ = nullptr;
  HWND list_ = nullptr;
  std::array<HWND, 4> buttons_{};
  HWND progressBar_ = nullptr;
  HWND percentLabel_ = nullptr;
  HWND statusBar_ = nullptr;

  std::unique_ptr<Win32ListingControls> controls_;
  platform::SystemClock clock_;
  std::unique_ptr<ListingSession> session_;
  std::unique_ptr<RowTooltip> rowTooltip_;
  std::unique_ptr<WebBrowserView> ownWebView_;
  WebView* webView_ = nullptr;
  Win32MessageBox ownMessageBox_;
  RevealState revealState_;
  bool closed_ = false;
};

}  // namespace appdu::win32
