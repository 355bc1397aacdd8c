#pragma once

// The standard error of helper processes that the GUI toolkit starts, kept
// apart from the program's own so that their known noise can be left out.

#include <functional>
#include <string_view>

namespace appdu::platform {

// Runs `start` with standard error pointing into a pipe, so that the
// processes `start` launches write their standard error into it for as long
// as they live (and so do the processes they launch later); once `start`
// returns, this process's own standard error is as it was. A thread of its
// own copies the pipe to standard error line by line, leaving out each line
// for which `unwanted` holds; `unwanted` is called on that thread. If the pipe
// or the thread cannot be had, `start` runs with standard error as it is.
// Call from one thread at a time, while no other thread changes descriptor 2.
void WithChildErrorsFiltered(const std::function<void()>& start,
                             std::function<bool(std::string_view line)> unwanted);

}  // namespace appdu::platform
