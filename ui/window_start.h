#pragma once

// The window's first steps, the same for every front end: the disclaimer,
// then the window shown, the web view's user agent, and the home folder
// listed.

#include <string>

#include "shell/message_box.h"
#include "ui/user_actions.h"

namespace appdu {

// What starting needs of a front end's window.
class StartingWindow {
 public:
  virtual ~StartingWindow() = default;
  // Makes the window visible and painted; false when it was closed (or
  // ended) meanwhile, and nothing more is then done.
  virtual bool MakeVisible() = 0;
  // A listing has ended; `failure` as RunUserAction returns it.
  virtual void ListingEnded(const std::string& failure) = 0;
};

// Shows the disclaimer from `disclaimer`. When it is accepted, shows the
// window, gives the web view its user agent and lists the home folder,
// returning when that listing ends. False, with nothing shown, when refused.
bool StartWindow(StartingWindow& window, MessageBox& disclaimer, const WindowParts& parts);

}  // namespace appdu
