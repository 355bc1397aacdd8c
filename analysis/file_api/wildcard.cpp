#include "analysis/file_api/wildcard.h"

#include <vector>

#include "encoding/native_name.h"
#include "encoding/utf8.h"
#include "platform/name_case.h"

namespace appdu {
namespace {

// Splits a text into characters: one byte, or two from a lead byte on.
std::vector<std::string_view> Characters(std::string_view text) {
  std::vector<std::string_view> characters;
  characters.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = IsLeadByte(text[i]) && i + 1 < text.size() ? 2 : 1;
    characters.push_back(text.substr(i, length));
    i += length;
  }
  return characters;
}

// The UTF-16 units of a text's name in the form the OS compares them. Names
// from the OS are WTF-8, whose unpaired surrogates decode to themselves.
std::u16string UnitsForComparing(std::string_view text) {
  const std::string native = NativeNameFromText(text);
  std::u16string units;
  units.reserve(native.size());
  for (std::size_t i = 0; i < native.size();) {
    std::size_t length = 0;
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(native[i + k]); };
    if (const std::optional<char32_t> value = DecodeUtf8(native, i, length)) {
      if (*value < 0x10000) {
        units.push_back(static_cast<char16_t>(*value));
      } else {
        units.push_back(static_cast<char16_t>(0xD800 + ((*value - 0x10000) >> 10)));
        units.push_back(static_cast<char16_t>(0xDC00 + ((*value - 0x10000) & 0x3FF)));
      }
      i += length;
    } else if (i + 3 <= native.size() && byte(0) == 0xED && byte(1) >= 0xA0 && (byte(2) & 0xC0) == 0x80) {
      units.push_back(static_cast<char16_t>(0xD000 | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F)));
      i += 3;
    } else {
      units.push_back(u'\uFFFD');
      ++i;
    }
  }
  return platform::NameUnitsForComparing(units);
}

bool IsStar(std::string_view character) { return character == "*"; }
bool IsStar(char16_t unit) { return unit == u'*'; }
bool IsAnyOne(std::string_view character) { return character == "?"; }
bool IsAnyOne(char16_t unit) { return unit == u'?'; }

// Matches characters of texts, or UTF-16 units of names.
template <typename Sequence>
bool GlobMatch(const Sequence& pattern, const Sequence& name) {
  std::size_t p = 0, n = 0;
  std::size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && IsStar(pattern[p])) {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && (IsAnyOne(pattern[p]) || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && IsStar(pattern[p])) ++p;
  return p == pattern.size();
}

// Windows' rules over any form of the names.
template <typename Form>
bool MatchInForm(std::string_view pattern, std::string_view name, Form form) {
  const auto nameForm = form(name);
  if (GlobMatch(form(pattern), nameForm)) return true;
  // As on Windows, a final ".*" also matches a name with no extension at all.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos) {
    return GlobMatch(form(pattern.substr(0, pattern.size() - 2)), nameForm);
  }
  return false;
}

}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  if (pattern.empty() || name.empty()) return false;
  if (pattern == "*" || pattern == "*.*") return true;
  if (platform::kNamesIgnoreCase) return MatchInForm(pattern, name, UnitsForComparing);
  return MatchInForm(pattern, name, Characters);
}

TextList SplitPatterns(std::string_view patterns) {
  TextList pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i < patterns.size();) {
    if (IsLeadByte(patterns[i])) {
      i += 2;
    } else if (patterns[i] == '|') {
      pieces.emplace_back(patterns.substr(start, i - start));
      start = ++i;
    } else {
      ++i;
    }
  }
  if (start < patterns.size()) pieces.emplace_back(patterns.substr(start));
  return pieces;
}

}  // namespace appdu
