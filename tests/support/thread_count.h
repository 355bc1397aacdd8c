#pragma once

namespace appdu::testing {

// How many threads this process has now, as the OS counts them.
int ThreadCount();

}  // namespace appdu::testing
