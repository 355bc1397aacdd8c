#include <xcb/xcb.h>

#include <cstdlib>
#include <string_view>

#include "platform/display.h"

namespace appdu::platform {

namespace {

std::string_view Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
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

}  // namespace appdu::platform
