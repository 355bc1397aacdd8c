#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "analysis/listing.h"
#include "platform/clock.h"
#include "shell/message_box.h"
#include "shell/reveal.h"
#include "ui/qt/qt_controls.h"
#include "ui/qt/report_list.h"
#include "ui/qt/status_bar.h"
#include "ui/qt/web_engine_view.h"
#include "ui/user_actions.h"
#include "ui/window_start.h"

namespace appdu::qt {

// The program's one window: the report list, the four buttons, the progress
// bar with its percent label, the web view and the status bar, made as the
// core's window layout and texts say. Every handler runs one user action.
class MainWindow : public QWidget, private StartingWindow {
  Q_OBJECT

 public:
  // Creates the window and its controls, hidden. `messageBox` answers the
  // deletion notice and `webView` takes the searches; when null, the window's
  // own modal box and embedded web view do.
  explicit MainWindow(MessageBox* messageBox = nullptr, WebView* webView = nullptr);
  ~MainWindow() override;

  // The window's first steps (StartWindow): the disclaimer from
  // `disclaimer`; when it is accepted, shows the window, gives the web view
  // its user agent and lists the home folder, returning when that listing
  // ends (or the window was closed meanwhile). False when refused.
  bool Start(MessageBox& disclaimer);

  // True once the window has been closed; no listing writes to it any more.
  bool Closed() const { return closed_; }

  // Ends the window as closing it does, whether or not it is shown: a
  // listing that runs stops at its next pump and writes nothing more.
  void End();

  ListingSession& Session() { return session_; }
  QtListingControls& Controls() { return controls_; }
  ReportList* List() const { return list_; }
  // 0 上级, 1 下级, 2 搜索, 3 删除.
  QPushButton* Button(int index) const { return buttons_[static_cast<std::size_t>(index)]; }
  QProgressBar* ProgressBar() const { return progressBar_; }
  QLabel* PercentLabel() const { return percentLabel_; }
  StatusBar* Status() const { return statusBar_; }
  // Where the web view sits; the engine's view fills it from the first search on.
  QWidget* WebPlace() const { return webPlace_; }
  // The window's own web view (also when searches go to another one).
  WebEngineView& WebEngine() const { return *ownWebView_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  // Runs what the user started, unless the window has been closed.
  void Run(UserAction action);
  WindowParts Parts() { return {session_, *webView_, messageBox_, revealState_}; }
  bool MakeVisible() override;
  // Says on standard error when a listing could not be finished.
  void ListingEnded(const std::string& failure) override;
  // A window manager's frame only becomes known once the window is shown;
  // the client area then shrinks so that the outer size stays as given.
  void KeepOuterSize();

  ReportList* list_;
  std::array<QPushButton*, 4> buttons_{};
  QProgressBar* progressBar_;
  QLabel* percentLabel_;
  QWidget* webPlace_;
  StatusBar* statusBar_;

  QtListingControls controls_;
  platform::SystemClock clock_;
  ListingSession session_;
  std::unique_ptr<WebEngineView> ownWebView_;
  WebView* webView_ = nullptr;
  QtMessageBox ownMessageBox_;
  MessageBox& messageBox_;
  RevealState revealState_;
  bool closed_ = false;
  bool outerSizeKept_ = false;
};

}  // namespace appdu::qt
