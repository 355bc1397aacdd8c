#include <X11/Xlib.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/display.h"

namespace appdu::platform {

namespace {

std::string_view Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::atomic<void (*)()> connectionLost{nullptr};

// Xlib's I/O error handler: called, from whichever thread noticed, when the
// connection is unusable; Xlib ends the process if it returns.
int OnIoError(Display*) {
  std::fputs("appdu: the connection to the display broke (has the X server gone?)\n", stderr);
  if (void (*const lost)() = connectionLost.exchange(nullptr)) lost();
  std::fflush(nullptr);
  _exit(1);
}

}  // namespace

DisplayCheck CheckDisplay() {
  DisplayCheck check;
  check.name = std::string(Variable("DISPLAY"));
  // Only the X11 connection is checked: a platform chosen by name, or a
  // Wayland session that Qt may serve without X, is the toolkit's to open.
  const std::string_view platform = Variable("QT_QPA_PLATFORM");
  if (!platform.empty() && !platform.starts_with("xcb")) return check;
  if (platform.empty() && !Variable("WAYLAND_DISPLAY").empty() && Variable("XDG_SESSION_TYPE") == "wayland") {
    return check;
  }
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  check.reachable = connection != nullptr && xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return check;
}

void OnDisplayConnectionLost(void (*lost)()) {
  connectionLost = lost;
  XSetIOErrorHandler(OnIoError);
}

}  // namespace appdu::platform
