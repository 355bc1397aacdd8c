#include "encoding/native_name.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

#include "encoding/utf8.h"
#include "platform/code_page.h"

namespace appdu {
namespace {

constexpr unsigned char kFirstEscapeLead = 0xF8;
constexpr unsigned char kFirstEscapeTrail = 0xA1;
constexpr int kEscapesPerLead = 94;  // trail bytes A1..FE

// Double-byte code page 936 characters as (lead << 8) | trail.
bool IsEscapeCode(std::uint16_t code) {
  const unsigned lead = code >> 8;
  const unsigned trail = code & 0xFF;
  return (lead == kFirstEscapeLead && trail >= kFirstEscapeTrail && trail <= 0xFE) ||
         (lead == kFirstEscapeLead + 1 && trail >= kFirstEscapeTrail &&
          trail < kFirstEscapeTrail + (128 - kEscapesPerLead));
}

void AppendEscape(Text& out, unsigned char byte) {
  const int k = byte - 0x80;
  const int lead = kFirstEscapeLead + (k < kEscapesPerLead ? 0 : 1);
  const int trail = kFirstEscapeTrail + (k < kEscapesPerLead ? k : k - kEscapesPerLead);
  out.push_back(static_cast<char>(lead));
  out.push_back(static_cast<char>(trail));
}

// The double-byte part of code page 936, both ways, limited to characters that
// survive the round trip. Single-byte characters above 0x7F (the euro sign at
// 0x80) are left out on purpose: in a text every byte from 0x80 up starts a
// double-byte character, so a lone one would swallow the byte after it.
//
// The character of a double-byte code when the two convert into each other;
// 0 when they do not (or the bytes are no double-byte code).
char16_t CharacterOfCode(std::uint16_t code) {
  const unsigned lead = code >> 8;
  const unsigned trail = code & 0xFF;
  if (lead < 0x81 || lead > 0xFE || trail < 0x40 || trail > 0xFE || trail == 0x7F) return 0;
  const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  const std::u16string units = platform::Utf16FromCodePage936(std::string_view(bytes, 2));
  if (units.size() != 1 || units[0] == 0xFFFD || (units[0] >= 0xD800 && units[0] < 0xE000)) return 0;
  const std::optional<std::string> back = platform::CodePageFromUtf16(units, platform::kCodePage936);
  if (!back || *back != std::string_view(bytes, 2)) return 0;
  return units[0];
}

// The double-byte code of a BMP character when the two convert into each
// other; 0 when they do not. A character has at most one such code: the one
// the character converts to.
std::uint16_t CodeOfCharacter(char16_t character) {
  if (character == 0 || character == 0xFFFD || (character >= 0xD800 && character < 0xE000)) return 0;
  const std::optional<std::string> bytes =
      platform::CodePageFromUtf16(std::u16string_view(&character, 1), platform::kCodePage936);
  if (!bytes || bytes->size() != 2) return 0;
  const auto code = static_cast<std::uint16_t>((static_cast<unsigned char>((*bytes)[0]) << 8) |
                                               static_cast<unsigned char>((*bytes)[1]));
  return CharacterOfCode(code) == character ? code : 0;
}

// Both directions, each entry worked out the first time it is asked for and
// kept. A listing meets a small share of the 22,000 characters; working out all
// of them up front takes some 48,000 conversions at the first name and makes both
// whole tables resident. The tables are zero-initialized static storage, so
// only the pages of entries asked for become resident. Entries are atomic:
// these functions may be called from any thread, and two threads that work
// out the same entry store the same value.
constexpr std::uint32_t kKnown = 0x10000;  // set once an entry is worked out; the low 16 bits hold it

struct GbkTables {
  std::array<std::atomic<std::uint32_t>, 0x10000> toUnicode{};    // by (lead << 8) | trail
  std::array<std::atomic<std::uint32_t>, 0x10000> fromUnicode{};  // by BMP code point
};

constinit GbkTables tables;

template <typename Result, typename Key>
Result Cached(std::atomic<std::uint32_t>& entry, Key key, Result (*workOut)(Key)) {
  std::uint32_t value = entry.load(std::memory_order_relaxed);
  if (value == 0) {
    value = kKnown | workOut(key);
    entry.store(value, std::memory_order_relaxed);
  }
  return static_cast<Result>(value & 0xFFFF);
}

// 0 when the code has no character that converts back to it.
char16_t ToUnicode(std::uint16_t code) { return Cached(tables.toUnicode[code], code, CharacterOfCode); }

// 0 when the character has no code that converts back to it.
std::uint16_t FromUnicode(char16_t character) {
  return Cached(tables.fromUnicode[character], character, CodeOfCharacter);
}

constexpr char32_t kReplacement = 0xFFFD;

bool IsAscii(std::string_view bytes) {
  for (const char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

Text TextFromNativeName(std::string_view native) {
  if (IsAscii(native)) return Text(native);
  Text text;
  text.reserve(native.size() + native.size() / 2);
  for (std::size_t i = 0; i < native.size();) {
    const auto byte = static_cast<unsigned char>(native[i]);
    if (byte < 0x80) {
      text.push_back(static_cast<char>(byte));
      ++i;
      continue;
    }
    std::size_t length = 0;
    const std::optional<char32_t> value = DecodeUtf8(native, i, length);
    const std::uint16_t code = value && *value < 0x10000 ? FromUnicode(static_cast<char16_t>(*value)) : 0;
    if (code != 0 && !IsEscapeCode(code)) {
      text.push_back(static_cast<char>(code >> 8));
      text.push_back(static_cast<char>(code & 0xFF));
      i += length;
    } else {
      AppendEscape(text, byte);
      ++i;
    }
  }
  return text;
}

std::string NativeNameFromText(std::string_view text) {
  if (IsAscii(text)) return std::string(text);
  std::string native;
  native.reserve(text.size() + text.size() / 2);
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      native.push_back(static_cast<char>(byte));
      ++i;
      continue;
    }
    if (!IsLeadByte(text[i])) {
      // A one-byte character above 0x7F (Windows: the euro sign at 0x80).
      for (const char16_t unit : platform::Utf16FromCodePage936(text.substr(i, 1))) AppendUtf8(native, unit);
      ++i;
      continue;
    }
    if (i + 1 >= text.size()) {  // a lead byte with nothing after it
      AppendUtf8(native, kReplacement);
      ++i;
      continue;
    }
    const auto trail = static_cast<unsigned char>(text[i + 1]);
    const std::uint16_t code = static_cast<std::uint16_t>((byte << 8) | trail);
    if (IsEscapeCode(code)) {
      const int k = (byte - kFirstEscapeLead) * kEscapesPerLead + (trail - kFirstEscapeTrail);
      native.push_back(static_cast<char>(0x80 + k));
      i += 2;
    } else if (const char16_t character = ToUnicode(code); character != 0) {
      AppendUtf8(native, character);
      i += 2;
    } else if (trail < 0x40) {
      // Not a trail byte at all: keep the ASCII byte that follows a bad lead.
      AppendUtf8(native, kReplacement);
      ++i;
    } else {
      AppendUtf8(native, kReplacement);
      i += 2;
    }
  }
  return native;
}

Text TextFromNative(const platform::NativePath& native) { return TextFromNativeName(native.bytes()); }

platform::NativePath NativeFromText(std::string_view text) {
  return platform::NativePath(NativeNameFromText(text));
}

std::string DisplayUtf8FromText(std::string_view text) {
  const std::string native = NativeNameFromText(text);
  if (IsAscii(native)) return native;
  std::string display;
  display.reserve(native.size());
  for (std::size_t i = 0; i < native.size();) {
    if (static_cast<unsigned char>(native[i]) < 0x80) {
      display.push_back(native[i++]);
      continue;
    }
    std::size_t length = 0;
    if (DecodeUtf8(native, i, length)) {
      display.append(native, i, length);
      i += length;
    } else {
      AppendUtf8(display, kReplacement);
      ++i;
    }
  }
  return display;
}

}  // namespace appdu
