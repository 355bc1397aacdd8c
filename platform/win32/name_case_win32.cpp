#include <windows.h>

#include <climits>

#include "platform/name_case.h"

namespace appdu::platform {

std::u16string NameUnitsForComparing(std::u16string_view units) {
  std::u16string folded(units);
  if (folded.empty() || folded.size() > INT_MAX) return folded;
  // The invariant upper case, unit by unit (no change of length), as the
  // file system's own comparison of names does.
  const int size = static_cast<int>(folded.size());
  std::u16string upper(folded.size(), u'\0');
  const int written =
      LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, reinterpret_cast<LPCWSTR>(folded.data()), size,
                    reinterpret_cast<LPWSTR>(upper.data()), size, nullptr, nullptr, 0);
  return written == size ? upper : folded;
}

}  // namespace appdu::platform
