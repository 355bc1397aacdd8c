#include "ui/qt/main_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <cstdio>

#include "lookup/search_query.h"
#include "navigation/navigation.h"

namespace appdu::qt {

namespace {

struct Place {
  int left, top, width, height;
};
constexpr Place kListPlace{8, 8, 632, 384};
constexpr Place kProgressPlace{648, 368, 72, 24};
constexpr Place kWebViewPlace{728, 8, 360, 384};
constexpr int kButtonLeft = 648, kButtonTop = 8, kButtonStep = 32, kButtonWidth = 72, kButtonHeight = 24;

void PutAt(QWidget* widget, const Place& place) {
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
  setWindowTitle(QStringLiteral("应用数据文件夹大小"));
  move(kLeft, kTop);
  resize(kOuterWidth, kOuterHeight);

  PutAt(list_, kListPlace);

  const char* captions[] = {"上级", "下级", "搜索", "删除"};
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    QPushButton* button = new QPushButton(QString::fromUtf8(captions[i]), this);
    button->setAutoDefault(false);
    button->setGeometry(kButtonLeft, kButtonTop + kButtonStep * static_cast<int>(i), kButtonWidth,
                        kButtonHeight);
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

  connect(buttons_[0], &QPushButton::clicked, this, &MainWindow::ListParent);
  connect(buttons_[1], &QPushButton::clicked, this, &MainWindow::ListSelected);
  connect(buttons_[2], &QPushButton::clicked, this, &MainWindow::Search);
  connect(buttons_[3], &QPushButton::clicked, this, &MainWindow::RevealWithNotice);
  connect(list_, &ReportList::leftClicked, this, &MainWindow::Search);
  connect(list_, &ReportList::rightClicked, this, &MainWindow::RevealWithoutNotice);

  // The listing serves the window's events while it measures.
  session_.pump = EventPump([] { QCoreApplication::processEvents(); });
}

MainWindow::~MainWindow() {
  session_.stopRequested = true;
  ownWebView_.reset();
}

void MainWindow::Start() {
  show();
  // Mapped and painted before the first row is measured.
  QCoreApplication::processEvents();
  if (closed_) return;
  webView_->SetUserAgent(kUserAgent);
  ListAndSay([this] { ListFolder(session_, HomeFolder()); });
}

void MainWindow::ListAndSay(const std::function<void()>& listing) {
  const std::string failure = ListingFailure(listing);
  // The window shows no messages of its own; the list stays empty.
  if (!failure.empty())
    std::fprintf(stderr, "appdu: the folder could not be measured completely: %s\n", failure.c_str());
  controls_.ShowPendingRows();
}

void MainWindow::End() {
  closed_ = true;
  session_.stopRequested = true;
  // A deletion notice that is up when the window ends must not lead on to a
  // reveal: with no row selected there is nothing to reveal.
  list_->clearSelection();
}

void MainWindow::ListParent() {
  if (closed_) return;
  ListAndSay([this] { ListParentFolder(session_); });
}

void MainWindow::ListSelected() {
  if (closed_) return;
  ListAndSay([this] { ListSelectedFolder(session_); });
}

void MainWindow::Search() {
  if (!closed_) SearchOnWeb(controls_, *webView_);
}

void MainWindow::RevealWithNotice() {
  if (!closed_) RevealForDeletion(controls_, messageBox_, revealState_);
}

void MainWindow::RevealWithoutNotice() {
  if (!closed_) RevealSelectedFolder(controls_);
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
  resize(kOuterWidth - frame.width(), kOuterHeight - frame.height());
}

}  // namespace appdu::qt
