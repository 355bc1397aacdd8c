/*
 * Checks conversion between code-page text and UTF-16 and UTF-8 bytes. Parameterized cases feed
 * one Text to both AnsiToUtf16 and AnsiToUtf8 and compare them byte for byte with bytes written
 * out in full. Separate tests drive Utf16ToCodePage on zero units, unknown code pages and unpaired
 * surrogates.
 */
#include "encoding/codepage.h"

#include <gtest/gtest.h>

namespace appdu {
namespace {

// Keeps only the low eight bits of each int, so cases can list bytes as plain hex literals without
// casts.
ByteBuffer Bytes(std::initializer_list<int> values) {
  ByteBuffer buffer;
  for (int v : values) buffer.push_back(static_cast<std::uint8_t>(v));
  return buffer;
}

// One input with the bytes expected from each conversion; the label becomes the generated test's
// name.
struct TextCase {
  const char* label;
  Text text;
  ByteBuffer utf16;
  ByteBuffer utf8;
};

class TextConversions : public ::testing::TestWithParam<TextCase> {};

// For non-empty text the UTF-16 result ends in a two-byte zero unit, while the UTF-8 result has
// none; empty text gives no bytes in either.
TEST_P(TextConversions, GiveTheExpectedBytes) {
  const TextCase& c = GetParam();
  EXPECT_EQ(AnsiToUtf16(c.text), c.utf16);
  EXPECT_EQ(AnsiToUtf8(c.text), c.utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextConversions,
    ::testing::Values(
        TextCase{"empty", "", {}, {}},
        TextCase{"ascii", "Local", Bytes({0x4C, 0, 0x6F, 0, 0x63, 0, 0x61, 0, 0x6C, 0, 0, 0}),
                 Bytes({0x4C, 0x6F, 0x63, 0x61, 0x6C})},
        TextCase{"cjk", "\xC2\xB7\xBE\xB6", Bytes({0xEF, 0x8D, 0x84, 0x5F, 0, 0}),
                 Bytes({0xE8, 0xB7, 0xAF, 0xE5, 0xBE, 0x84})},
        // Where Windows' table differs from other 936 tables.
        TextCase{"euro", "\x80", Bytes({0xAC, 0x20, 0, 0}), Bytes({0xE2, 0x82, 0xAC})},
        TextCase{"ff", "\xFF", Bytes({0xF5, 0xF8, 0, 0}), Bytes({0xEF, 0xA3, 0xB5})},
        TextCase{"a2e3", "\xA2\xE3", Bytes({0x6C, 0xE7, 0, 0}), Bytes({0xEE, 0x9D, 0xAC})},
        TextCase{"fe50", "\xFE\x50", Bytes({0x15, 0xE8, 0, 0}), Bytes({0xEE, 0xA0, 0x95})},
        // Malformed input never fails: U+FFFD stands in, and an ASCII byte
        // after a lead byte without a trail byte is kept.
        TextCase{"lead then ascii",
                 "\x81"
                 "0",
                 Bytes({0xFD, 0xFF, 0x30, 0, 0, 0}), Bytes({0xEF, 0xBF, 0xBD, 0x30})},
        TextCase{"lead at end", "A\x81", Bytes({0x41, 0, 0xFD, 0xFF, 0, 0}), Bytes({0x41, 0xEF, 0xBF, 0xBD})},
        // Bytes that cannot be trail bytes start the next character.
        TextCase{"lead then del", "\x81\x7F", Bytes({0xFD, 0xFF, 0x7F, 0, 0, 0}),
                 Bytes({0xEF, 0xBF, 0xBD, 0x7F})},
        TextCase{"lead then ff", "\x81\xFF", Bytes({0xFD, 0xFF, 0xF5, 0xF8, 0, 0}),
                 Bytes({0xEF, 0xBF, 0xBD, 0xEF, 0xA3, 0xB5})},
        // Good characters on both sides of bad spots keep their places.
        TextCase{"mixed",
                 "\xC2\xB7\x81"
                 "0\xBE\xB6\x81",
                 Bytes({0xEF, 0x8D, 0xFD, 0xFF, 0x30, 0, 0x84, 0x5F, 0xFD, 0xFF, 0, 0}),
                 Bytes({0xE8, 0xB7, 0xAF, 0xEF, 0xBF, 0xBD, 0x30, 0xE5, 0xBE, 0x84, 0xEF, 0xBF, 0xBD})}),
    [](const ::testing::TestParamInfo<TextCase>& info) {
      // GoogleTest accepts only letters, digits and underscores in parameter names, so labels such
      // as "lead then ascii" have their spaces turned into underscores.
      std::string name = info.param.label;
      for (char& c : name)
        if (c == ' ') c = '_';
      return name;
    });

// Input is taken two bytes per unit. In {0x41, 0, 0, 0, 0x42, 0} the zero unit in bytes 2 and 3
// ends the input, so only the first unit converts and the last is dropped.
TEST(Utf16ToCodePage, StopsAtTheFirstZeroUnitAndAddsNoTerminator) {
  EXPECT_EQ(Utf16ToCodePage({}, kCodePageUtf8), ByteBuffer{});
  EXPECT_EQ(Utf16ToCodePage(Bytes({0, 0, 0x41, 0}), kCodePageUtf8), ByteBuffer{});
  EXPECT_EQ(Utf16ToCodePage(Bytes({0x41, 0, 0, 0, 0x42, 0}), kCodePageUtf8), Bytes({0x41}));
  EXPECT_EQ(Utf16ToCodePage(Bytes({0x41, 0, 0x42, 0}), kCodePageUtf8), Bytes({0x41, 0x42}));
}

// Code page 0 and an unlisted number both give an empty buffer rather than an error.
TEST(Utf16ToCodePage, ConvertsToCodePage936AndRejectsUnknownCodePages) {
  EXPECT_EQ(Utf16ToCodePage(Bytes({0xEF, 0x8D, 0x84, 0x5F}), kCodePageGbk), Bytes({0xC2, 0xB7, 0xBE, 0xB6}));
  EXPECT_EQ(Utf16ToCodePage(Bytes({0x41, 0}), 0), ByteBuffer{});
  EXPECT_EQ(Utf16ToCodePage(Bytes({0x41, 0}), 12345), ByteBuffer{});
}

// The surrogate with no partner becomes the three-byte replacement character, and the unit after
// it still converts.
TEST(Utf16ToCodePage, ReplacesAnUnpairedSurrogate) {
  EXPECT_EQ(Utf16ToCodePage(Bytes({0x00, 0xD8, 0x41, 0}), kCodePageUtf8), Bytes({0xEF, 0xBF, 0xBD, 0x41}));
}

// The explicit length of 3 keeps the embedded zero byte in the Text. Conversion stops at that
// byte, so only the first byte's unit and a zero unit come out.
TEST(AnsiToUtf16, EndsAtAZeroByteInsideTheText) {
  EXPECT_EQ(AnsiToUtf16(Text("A\0B", 3)), Bytes({0x41, 0, 0, 0}));
}

}  // namespace
}  // namespace appdu
