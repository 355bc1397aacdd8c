#include "ui/qt/main_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <cstdio>

#include "ui/qt/display_text.h"
#include "ui/window_layout.h"
#include "ui/window_texts.h"

namespace appdu::qt {

namespace {

void PutAt(QWidget* widget, const ControlPlace& place) {
  widget->setGeometry(place.left, place.top, place.width, place.height);
}

}  // namespace

MainWindow::MainWindow(MessageBox* messageBox, WebView* webView)
    : list_(new ReportList(this)),
      progressBar_(new QProgressBar(this)),
      percentLabel_(new QLabel(this)),
      webPlace_(new QWidget(this)),
      statusBar_(new StatusBar(this)),
      controls_(*list_, *progressBar_, *percentLabel_, *statusBar_),
      session_(controls_, clock_),
      messageBox_(messageBox != nullptr ? *messageBox : ownMessageBox_) {
  setWindowTitle(Utf8String(kWindowTitleUtf8));
  move(kWindowLeft, kWindowTop);
  resize(kWindowOuterWidth, kWindowOuterHeight);

  PutAt(list_, kListPlace);

  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    QPushButton* button = new QPushButton(Utf8String(kButtonCaptionsUtf8[i]), this);
    button->setAutoDefault(false);
    PutAt(button, ButtonPlace(static_cast<int>(i)));
    buttons_[i] = button;
  }

  progressBar_->setOrientation(Qt::Horizontal);
  progressBar_->setTextVisible(false);
  PutAt(progressBar_, kProgressPlace);

  // The percent text lies over the bar with no background of its own.
  PutAt(percentLabel_, kProgressPlace);
  percentLabel_->setAlignment(Qt::AlignCenter);
  percentLabel_->setTextFormat(Qt::PlainText);
  percentLabel_->setAutoFillBackground(false);
  percentLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
  QPalette labelColours = percentLabel_->palette();
  labelColours.setColor(QPalette::WindowText, Qt::black);
  percentLabel_->setPalette(labelColours);
  percentLabel_->raise();

  // The web view's place is white and empty until the first search starts
  // the engine (see WebEngineView for how the engine's view then joins the
  // window without the window being made again).
  PutAt(webPlace_, kWebViewPlace);
  webPlace_->setAutoFillBackground(true);
  QPalette webColours = webPlace_->palette();
  webColours.setColor(QPalette::Window, Qt::white);
  webPlace_->setPalette(webColours);

  ownWebView_ = std::make_unique<WebEngineView>(*webPlace_);
  webView_ = webView != nullptr ? webView : ownWebView_.get();

  statusBar_->setGeometry(0, height() - statusBar_->PreferredHeight(), width(),
                          statusBar_->PreferredHeight());

  // Each row keeps the figures behind it for its tooltip, which shows also
  // while another window is active (the file manager after a reveal). Qt
  // asks the top-level window for that; only the list has tooltips.
  setAttribute(Qt::WA_AlwaysShowToolTips);
  session_.rowWritten = [this](int row, const FolderEntry& entry, std::optional<platform::TimeValue>) {
    controls_.SetRowDetails(row, entry.size, entry.figures);
  };

  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    connect(buttons_[i], &QPushButton::clicked, this, [this, i] { Run(kButtonActions[i]); });
  }
  connect(list_, &ReportList::leftClicked, this, [this] { Run(kListLeftClickAction); });
  connect(list_, &ReportList::rightClicked, this, [this] { Run(kListRightClickAction); });

  // The listing serves the window's events while it measures.
  session_.pump = EventPump([] { QCoreApplication::processEvents(); });
}

MainWindow::~MainWindow() {
  session_.stopRequested = true;
  ownWebView_.reset();
}

bool MainWindow::Start(MessageBox& disclaimer) { return StartWindow(*this, disclaimer, Parts()); }

bool MainWindow::MakeVisible() {
  if (closed_) return false;
  show();
  // Mapped and painted before the first row is measured.
  QCoreApplication::processEvents();
  return !closed_;
}

void MainWindow::ListingEnded(const std::string& failure) {
  // The window shows no messages of its own; the list stays empty.
  if (!failure.empty())
    std::fprintf(stderr, "appdu: the folder could not be measured completely: %s\n", failure.c_str());
  controls_.ShowPendingRows();
}

void MainWindow::Run(UserAction action) {
  if (closed_) return;
  const bool listing = action == UserAction::ListParent || action == UserAction::ListSelected;
  const std::string failure = RunUserAction(action, Parts());
  if (listing) ListingEnded(failure);
}

void MainWindow::End() {
  closed_ = true;
  session_.stopRequested = true;
  // A deletion notice that is up when the window ends must not lead on to a
  // reveal: with no row selected there is nothing to reveal.
  list_->clearSelection();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // A listing running below this event stops at its next pump and writes
  // nothing more.
  End();
  event->accept();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int barHeight = statusBar_->PreferredHeight();
  statusBar_->setGeometry(0, height() - barHeight, width(), barHeight);
  KeepOuterSize();
}

void MainWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  KeepOuterSize();
}

void MainWindow::KeepOuterSize() {
  if (outerSizeKept_ || !isVisible()) return;
  const QSize frame = frameGeometry().size() - size();
  if (frame.width() <= 0 && frame.height() <= 0) return;
  outerSizeKept_ = true;
  resize(kWindowOuterWidth - frame.width(), kWindowOuterHeight - frame.height());
}

}  // namespace appdu::qt
