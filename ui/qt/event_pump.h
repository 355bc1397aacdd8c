#pragma once

namespace appdu::qt {

// Lets a listing keep the window alive: installs the hook the listing calls
// after every file it measures, which processes the pending Qt events every
// few milliseconds and otherwise costs next to nothing (a clock read at
// most, and only at every 16th call while calls come fast).
void InstallEventPump();
void RemoveEventPump();

}  // namespace appdu::qt
