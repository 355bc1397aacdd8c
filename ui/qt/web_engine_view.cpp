#include "ui/qt/web_engine_view.h"

#include <QByteArray>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWidget>

#include "ui/qt/display_text.h"

namespace appdu::qt {

WebEngineView::~WebEngineView() {
  // The page must go before the profile it was made with.
  delete view_;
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
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
  }
  // An off-the-record profile: no cookies, cache or history reach the disk.
  profile_ = new QWebEngineProfile();
  profile_->setHttpAcceptLanguage(QString::fromLatin1(kLanguage));
  if (userAgent_) profile_->setHttpUserAgent(*userAgent_);
  view_ = new QWebEngineView(&place_);
  page_ = new QWebEnginePage(profile_, view_);
  view_->setPage(page_);
  auto* layout = new QVBoxLayout(&place_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  view_->show();
  if (onStarted_) onStarted_(*page_);
}

}  // namespace appdu::qt
