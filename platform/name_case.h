#pragma once

// How the OS's directory search compares the letters of names.

#include <string>
#include <string_view>

namespace appdu::platform {

// Whether names that differ only in case are the same name (Windows).
#ifdef _WIN32
inline constexpr bool kNamesIgnoreCase = true;
#else
inline constexpr bool kNamesIgnoreCase = false;
#endif

// The UTF-16 units of a name in the form the OS compares them: upper-cased
// unit by unit by the system's table where names ignore case, unchanged
// where they do not.
std::u16string NameUnitsForComparing(std::u16string_view units);

}  // namespace appdu::platform
