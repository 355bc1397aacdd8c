#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/code_page.h"

namespace appdu {

// A text is a run of code page 936 bytes, read character by character: a
// lead byte starts a double-byte character together with the byte after it
// (see IsLeadByte). std::string keeps the terminator implicit, so the empty
// string is the empty (or absent) text.
using Text = std::string;

// An ordered list of texts; the operations that fill one append to it.
using TextList = std::vector<Text>;

// A length and that many bytes; the empty buffer is the same as an absent one.
using ByteBuffer = std::vector<std::uint8_t>;

// True when the byte at this position starts a double-byte character.
inline bool IsLeadByte(char byte) {
  return platform::IsCodePage936LeadByte(static_cast<unsigned char>(byte));
}

// Where the last one-byte character `character` (an ASCII byte) of the text
// is, stepping over double-byte characters, so that a trail byte that
// happens to equal it (0x5C, the Windows separator, ends 118 characters of
// code page 936) is never taken for it; npos when there is none.
std::size_t LastCharacter(std::string_view text, char character);

// Where the text's last path separator is, as LastCharacter finds it; npos
// when there is none. Every split of a path text into folder and name goes
// through here.
std::size_t LastSeparator(std::string_view text);

// True when the text's last character is a path separator.
bool EndsWithSeparator(std::string_view text);

}  // namespace appdu
