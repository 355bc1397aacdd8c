#pragma once

#include <string>
#include <vector>

namespace appdu::testing {

// Every path the window asked the file manager to show, in order. The window
// tests link a stand-in for the platform's file-manager request in place of
// the shell's, which records here and starts nothing.
std::vector<std::string>& RevealedPaths();

}  // namespace appdu::testing
