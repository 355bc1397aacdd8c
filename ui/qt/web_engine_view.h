#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "lookup/search_query.h"

class QWidget;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

namespace appdu::qt {

// The window's web view, whose engine starts on the first page load and not
// before: until then the program carries none of the engine's processes.
// The user agent can be given at any time and is kept until the engine
// starts; from then on every request presents it. The engine speaks Chinese:
// its own pages (an error page when offline) and the Accept-Language header.
class WebEngineView final : public WebView {
 public:
  // The engine's view, once made, fills `place`, a child of the window.
  explicit WebEngineView(QWidget& place) : place_(place) {}
  ~WebEngineView() override;
  WebEngineView(const WebEngineView&) = delete;
  WebEngineView& operator=(const WebEngineView&) = delete;

  void SetUserAgent(const Text& userAgent) override;
  void LoadUrl(const Text& url) override;

  // Runs with the new page right after the engine has started, before the
  // first load.
  void OnStarted(std::function<void(QWebEnginePage&)> callback) { onStarted_ = std::move(callback); }

  bool Started() const { return view_ != nullptr; }
  // Null until the engine has started.
  QWebEngineView* View() const { return view_; }
  QWebEnginePage* Page() const { return page_; }
  QWebEngineProfile* Profile() const { return profile_; }

  // The engine's language, for its own pages and Accept-Language.
  static constexpr char kLanguage[] = "zh-CN";

 private:
  void StartEngine();

  QWidget& place_;
  std::optional<QString> userAgent_;
  std::function<void(QWebEnginePage&)> onStarted_;
  QWebEngineProfile* profile_ = nullptr;
  QWebEnginePage* page_ = nullptr;
  QWebEngineView* view_ = nullptr;
  // The window the view lives in, embedded in `place_`.
  QWidget* host_ = nullptr;
};

}  // namespace appdu::qt
