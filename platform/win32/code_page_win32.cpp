#include <windows.h>

#include <climits>

#include "platform/code_page.h"

namespace appdu::platform {
namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 units are wchar_t on Windows");

bool IsTrailByte(unsigned char byte) { return byte >= 0x40 && byte <= 0xFE && byte != 0x7F; }

// Appends the units of a run of well-formed code page 936 characters: the OS
// converts it in one call, and there is nothing in it that it could drop or
// replace on its own.
void AppendWellFormed(std::string_view run, std::u16string& units) {
  if (run.empty() || run.size() > INT_MAX) return;
  const int size = static_cast<int>(run.size());
  const std::size_t at = units.size();
  units.resize(at + run.size());  // never more units than bytes
  const int written = MultiByteToWideChar(kCodePage936, 0, run.data(), size,
                                          reinterpret_cast<wchar_t*>(units.data() + at), size);
  units.resize(at + static_cast<std::size_t>(written > 0 ? written : 0));
}

}  // namespace

std::u16string Utf16FromCodePage936(std::string_view bytes) {
  // Malformed spots are handled here, not by the OS: Windows would swallow
  // the byte after a bad lead byte, or fail the whole text with
  // MB_ERR_INVALID_CHARS. Everything between them goes to the OS in runs.
  std::u16string units;
  units.reserve(bytes.size());
  std::size_t runStart = 0;
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (!IsCodePage936LeadByte(static_cast<unsigned char>(bytes[i]))) {
      ++i;
    } else if (i + 1 < bytes.size() && IsTrailByte(static_cast<unsigned char>(bytes[i + 1]))) {
      i += 2;
    } else {
      AppendWellFormed(bytes.substr(runStart, i - runStart), units);
      units.push_back(u'\uFFFD');
      ++i;
      runStart = i;
    }
  }
  AppendWellFormed(bytes.substr(runStart), units);
  return units;
}

std::optional<std::string> CodePageFromUtf16(std::u16string_view units, std::int32_t codePage) {
  // 0 to 3 are the Windows aliases of "the current code page" (CP_ACP,
  // CP_OEMCP, CP_MACCP, CP_THREAD_ACP), not code pages of their own.
  if (codePage <= CP_THREAD_ACP || !IsValidCodePage(static_cast<UINT>(codePage))) return std::nullopt;
  if (units.empty()) return std::string();
  if (units.size() > INT_MAX) return std::nullopt;
  const auto* source = reinterpret_cast<const wchar_t*>(units.data());
  const int count = static_cast<int>(units.size());
  const auto page = static_cast<UINT>(codePage);
  const int needed = WideCharToMultiByte(page, 0, source, count, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(needed), '\0');
  const int written = WideCharToMultiByte(page, 0, source, count, bytes.data(), needed, nullptr, nullptr);
  if (written <= 0) return std::nullopt;
  bytes.resize(static_cast<std::size_t>(written));
  return bytes;
}

}  // namespace appdu::platform
