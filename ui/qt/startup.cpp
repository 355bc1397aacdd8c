#include "ui/qt/startup.h"

#include <QApplication>
#include <QByteArray>
#include <QSocketNotifier>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "platform/display.h"
#include "platform/environment.h"
#include "platform/process.h"
#include "platform/termination.h"
#include "ui/qt/main_window.h"
#include "ui/qt/qt_controls.h"

namespace appdu::qt {

void PrepareProcess() {
  // Nothing is kept between runs, compiled shaders included.
  qputenv("QT_DISABLE_SHADER_DISK_CACHE", "1");
  qputenv("MESA_SHADER_CACHE_DISABLE", "true");
  qputenv("MESA_GLSL_CACHE_DISABLE", "true");
  QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
  // The web engine shares its GL contexts with the widgets.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  if (platform::RunningAsSuperuser() && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    std::fputs("appdu: running as root, so the web view runs without its sandbox\n", stderr);
  }
}

PrivateBrowserHome::PrivateBrowserHome()
    : folder_([] {
        platform::KeepStartEnvironment();
        platform::RemoveAbandonedPrivateFolders();
        return platform::PrivateFolder::Make();
      }()) {
  if (!folder_) return;
  // Without XAUTHORITY the display's cookie is looked for in $HOME: it must
  // still be the real home's, or the toolkit cannot connect and aborts.
  if (!qEnvironmentVariableIsSet("XAUTHORITY") && !qEnvironmentVariableIsEmpty("HOME")) {
    platform::SetEnvironmentVariable("XAUTHORITY",
                                     platform::NativePath(qgetenv("HOME").toStdString() + "/.Xauthority"));
  }
  platform::SetEnvironmentVariable("HOME", folder_->path());
  // Without a runtime folder Qt makes /tmp/runtime-<user> and leaves it
  // behind; one inside the private folder goes with it.
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    const std::filesystem::path runtime = std::filesystem::path(folder_->path().bytes()) / "runtime";
    std::error_code error;
    if (std::filesystem::create_directory(runtime, error)) {
      std::filesystem::permissions(runtime, std::filesystem::perms::owner_all, error);
      platform::SetEnvironmentVariable("XDG_RUNTIME_DIR", platform::NativePath(runtime.string()));
    }
  }
}

bool DisplayCanBeOpened() {
  const platform::DisplayCheck display = platform::CheckDisplay();
  if (display.reachable) return true;
  const std::string what = display.name.empty()
                               ? std::string("no display to open (DISPLAY is not set)")
                               : "cannot open the display \"" + display.name + "\" (DISPLAY)";
  std::fprintf(stderr,
               "appdu: %s; start appdu from a graphical session, or set DISPLAY to a running X server\n",
               what.c_str());
  return false;
}

namespace {

// The private home of the window while it runs, for the ends that bypass
// RunWindow's return: Qt's X11 plugin calls exit() when its connection to
// the display breaks, a fatal Qt error (no platform plugin could be loaded)
// aborts, and an exception nobody catches terminates.
PrivateBrowserHome* runningHome = nullptr;
QtMessageHandler previousMessageHandler = nullptr;
std::terminate_handler previousTerminateHandler = nullptr;

void RemoveRunningHome() {
  if (runningHome != nullptr) runningHome->RemoveNow();
}

void RemoveRunningHomeOnFatalMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  previousMessageHandler(type, context, text);
  // Qt aborts once the handler returns.
  if (type == QtFatalMsg) RemoveRunningHome();
}

// Installed once; they do nothing while no window runs.
void InstallEndHandlers() {
  static const bool installed = [] {
    previousMessageHandler = qInstallMessageHandler(RemoveRunningHomeOnFatalMessage);
    previousTerminateHandler = std::set_terminate([] {
      RemoveRunningHome();
      previousTerminateHandler != nullptr ? previousTerminateHandler() : std::abort();
    });
    return true;
  }();
  (void)installed;
}

// Marks the window's private home as running for as long as it lives.
struct RunningHomeMark {
  explicit RunningHomeMark(PrivateBrowserHome& home) {
    runningHome = &home;
    InstallEndHandlers();
    platform::SetExitHook(RemoveRunningHome);
  }
  ~RunningHomeMark() {
    platform::SetExitHook(nullptr);
    runningHome = nullptr;
  }
  RunningHomeMark(const RunningHomeMark&) = delete;
  RunningHomeMark& operator=(const RunningHomeMark&) = delete;
};

// Everything from the opened display on; returns the termination request
// that ended it, or 0.
int RunWindow(int argc, char** argv, int terminationRequests) {
  PrivateBrowserHome browserHome;
  const RunningHomeMark running(browserHome);
  PrepareProcess();
  // Relative paths (the empty folder above a root included) are taken from
  // the program's own folder.
  platform::SetCurrentFolder(platform::ExecutableFolder());
  QApplication application(argc, argv);
  // In place of the handler Qt has just set, which ends the process with
  // exit(), running destructors under the feet of the toolkit's threads.
  platform::OnDisplayConnectionLost(RemoveRunningHome);
  MainWindow window;

  // A termination request ends the program as closing the window does: the
  // running listing stops, every event loop (a modal box's included) returns,
  // and the private folder is removed on the way out.
  int request = 0;
  std::unique_ptr<QSocketNotifier> notifier;
  if (terminationRequests >= 0) {
    notifier =
        std::make_unique<QSocketNotifier>(static_cast<qintptr>(terminationRequests), QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [&] {
      const int taken = platform::TakeTerminationRequest(terminationRequests);
      if (taken == 0 || request != 0) return;
      request = taken;
      window.End();
      QCoreApplication::exit(0);
    });
  }

  // A request that comes while the disclaimer is up ends the window before
  // it is shown.
  QtMessageBox disclaimer;
  if (window.Start(disclaimer) && !window.Closed()) QApplication::exec();
  return request;
}

}  // namespace

int RunProgram(int argc, char** argv) {
  // Before anything else, so that no request is lost and none ends the
  // process without its clean-up.
  const int terminationRequests = platform::WatchTerminationRequests();
  // Nothing is made before the display is known to open.
  if (!DisplayCanBeOpened()) return 1;
  const int request = RunWindow(argc, argv, terminationRequests);
  platform::EndAsRequested(request);
  return 0;
}

}  // namespace appdu::qt
