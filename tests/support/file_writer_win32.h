#pragma once

// Writes test files through the wide Windows calls; shared by the test trees
// of the core's tests and of the Win32 platform layer's.

#include <cstdint>
#include <string>

namespace appdu::testing {

// Creates (or replaces) the file at `path` with `size` bytes, sparse when
// `sparse`; fails the test when it cannot.
void WriteFileOfSize(const std::wstring& path, std::uint64_t size, bool sparse);

}  // namespace appdu::testing
