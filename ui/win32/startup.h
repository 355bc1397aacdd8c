#pragma once

namespace appdu::win32 {

// The whole program: the disclaimer, then the window until it is closed.
// Always 0.
int RunProgram();

}  // namespace appdu::win32
