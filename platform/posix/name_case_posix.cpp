#include "platform/name_case.h"

namespace appdu::platform {

// POSIX file names are compared byte for byte.
std::u16string NameUnitsForComparing(std::u16string_view units) { return std::u16string(units); }

}  // namespace appdu::platform
