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

}  // namespace appdu::platform
