#include "ui/qt/web_engine_view.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QOpenGLWidget>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWidget>

#include "platform/child_errors.h"
#include "ui/qt/display_text.h"

namespace appdu::qt {

WebEngineView::~WebEngineView() {
  // The page must go before the profile it was made with; the embedded
  // window goes with its widget.
  delete view_;
  delete host_;
  delete profile_;
}

void WebEngineView::SetUserAgent(const Text& userAgent) {
  userAgent_ = DisplayString(userAgent);
  if (profile_ != nullptr) profile_->setHttpUserAgent(*userAgent_);
}

void WebEngineView::LoadUrl(const Text& url) {
  if (view_ == nullptr) StartEngine();
  // A QUrl decodes escapes of unreserved characters ("%4C" becomes "L"), so
  // the view is sent to the address by a one-line page instead, which hands
  // it to the engine character for character.
  page_->setHtml(QStringLiteral("<!DOCTYPE html><meta http-equiv=\"refresh\" content=\"0;url=%1\">")
                     .arg(DisplayString(url).toHtmlEscaped()));
}

void WebEngineView::StartEngine() {
  // The engine reads its interface language from its command line once, when
  // the first profile starts it; what the environment already asks for is kept.
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  if (!flags.contains("--lang=")) {
    flags += QByteArray(flags.isEmpty() ? "" : " ") + "--lang=" + kLanguage;
  }
  // The engine's start-up report, the pages' console messages and the
  // engine's own error log are diagnostics, not news for the user: standard
  // error shows them only with APPDU_DEBUG=1.
  const bool diagnostics = qgetenv("APPDU_DEBUG") == "1";
  if (!diagnostics) {
    QLoggingCategory::setFilterRules(
        QStringLiteral("qt.webenginecontext.info=false\n"
                       "default.info=false\n"
                       "js=false"));
    if (!flags.contains("--log-level=")) flags += " --log-level=3";
  }
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
  // An off-the-record profile: no cookies, cache or history reach the disk.
  // Making the first one starts the engine's helper processes. Their sandbox
  // keeps them from reading the font configuration, which they complain of
  // on standard error while their pages show text as they should: that line
  // is a diagnostic too.
  if (diagnostics) {
    profile_ = new QWebEngineProfile();
  } else {
    platform::WithChildErrorsFiltered(
        [this] { profile_ = new QWebEngineProfile(); },
        [](std::string_view line) {
          return line.starts_with("Fontconfig error: Cannot load default config file");
        });
  }
  profile_->setHttpAcceptLanguage(QString::fromLatin1(kLanguage));
  if (userAgent_) profile_->setHttpUserAgent(*userAgent_);
  // The engine draws into a texture, which a window can only show if it
  // composes its contents on the GPU; a window made without that is destroyed
  // and made again when the engine's view arrives, and composing the whole
  // window that way (software GL, on many machines) slows every repaint of
  // the list. So the view lives in a window of its own, made for GPU
  // composition from the start (a hidden widget of the same drawing kind
  // tells Qt so), and embedded as a child window in its place: the program's
  // window stays as it was made and keeps drawing the plain way.
  host_ = new QWidget();
  new QOpenGLWidget(host_);
  host_->resize(place_.size());
  view_ = new QWebEngineView(host_);
  page_ = new QWebEnginePage(profile_, view_);
  view_->setPage(page_);
  auto* hostLayout = new QVBoxLayout(host_);
  hostLayout->setContentsMargins(0, 0, 0, 0);
  hostLayout->addWidget(view_);
  host_->winId();
  QWidget* container = QWidget::createWindowContainer(host_->windowHandle(), &place_);
  auto* layout = new QVBoxLayout(&place_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(container);
  container->show();
  host_->show();
  if (onStarted_) onStarted_(*page_);
}

}  // namespace appdu::qt
