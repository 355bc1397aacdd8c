#include <unicode/ucnv.h>

#include <memory>
#include <string>

#include "platform/code_page.h"

namespace appdu::platform {
namespace {

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// ICU's name for a Windows code page number; empty when we do not know it.
std::string ConverterName(std::int32_t codePage) {
  switch (codePage) {
    case kCodePage936:
      // Windows' own table for 936, which glibc's and Python's cp936 are not.
      return "windows-936-2000";
    case kCodePageUtf8:
      return "UTF-8";
    default:
      return codePage > 0 ? "windows-" + std::to_string(codePage) : std::string();
  }
}

// One converter per code page and thread, opened on first use: ICU
// converters carry state and are not to be shared between threads.
UConverter* Converter(std::int32_t codePage) {
  thread_local ConverterPtr gbk;
  thread_local ConverterPtr utf8;
  thread_local ConverterPtr other;
  thread_local std::int32_t otherCodePage = 0;

  ConverterPtr* slot = codePage == kCodePage936 ? &gbk : codePage == kCodePageUtf8 ? &utf8 : &other;
  if (slot == &other && otherCodePage != codePage) {
    other.reset();
    otherCodePage = codePage;
  }
  if (!*slot) {
    const std::string name = ConverterName(codePage);
    if (name.empty()) return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    slot->reset(ucnv_open(name.c_str(), &status));
    if (U_FAILURE(status)) {
      slot->reset();
      return nullptr;
    }
  }
  ucnv_reset(slot->get());
  return slot->get();
}

}  // namespace

std::u16string Utf16FromCodePage936(std::string_view bytes) {
  if (bytes.empty()) return {};
  UConverter* converter = Converter(kCodePage936);
  if (converter == nullptr) return {};
  // At most one unit per byte, and room for ICU's terminator.
  std::u16string units(bytes.size() + 1, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t written = ucnv_toUChars(converter, units.data(), static_cast<int32_t>(units.size()),
                                        bytes.data(), static_cast<int32_t>(bytes.size()), &status);
  if (U_FAILURE(status) || written <= 0) return {};
  units.resize(static_cast<std::size_t>(written));
  return units;
}

std::optional<std::string> CodePageFromUtf16(std::u16string_view units, std::int32_t codePage) {
  UConverter* converter = Converter(codePage);
  if (converter == nullptr) return std::nullopt;
  if (units.empty()) return std::string();

  UErrorCode status = U_ZERO_ERROR;
  const int32_t needed =
      ucnv_fromUChars(converter, nullptr, 0, units.data(), static_cast<int32_t>(units.size()), &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
  if (needed <= 0) return std::string();

  // Room for ICU's terminator, which is not part of the result.
  std::string bytes(static_cast<std::size_t>(needed) + 1, '\0');
  status = U_ZERO_ERROR;
  ucnv_reset(converter);
  const int32_t written = ucnv_fromUChars(converter, bytes.data(), static_cast<int32_t>(bytes.size()),
                                          units.data(), static_cast<int32_t>(units.size()), &status);
  if (U_FAILURE(status)) return std::nullopt;
  bytes.resize(static_cast<std::size_t>(written));
  return bytes;
}

}  // namespace appdu::platform
