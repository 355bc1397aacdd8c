#pragma once

// Whether the window system can be reached, asked before the GUI toolkit is
// started (which gives up by aborting the process when it cannot).

#include <string>

namespace appdu::platform {

struct DisplayCheck {
  bool reachable = true;
  // The display that was tried, as named in the environment ("" for none).
  std::string name;
};

// Tries to connect to the display that the toolkit will use and disconnects
// again. A display the check cannot judge (another window system chosen
// explicitly) counts as reachable and is left to the toolkit.
DisplayCheck CheckDisplay();

// Once the toolkit has connected (on X11, through Xlib): when the connection
// to the display breaks (the X server gone), says so on standard error, runs
// `lost`, and ends the process with exit code 1, as the toolkit would have,
// but at once, without the exit-time destructors that the toolkit's other
// threads may still be using. Replaces the toolkit's own handler.
void OnDisplayConnectionLost(void (*lost)());

}  // namespace appdu::platform
