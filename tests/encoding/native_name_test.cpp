#include "encoding/native_name.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <type_traits>
#include <vector>

#include "encoding/codepage.h"
#include "encoding/utf8.h"

namespace appdu {
namespace {

using platform::NativePath;

// A text and a native path do not pass for each other: each crossing is a
// conversion or an explicit construction that can be seen in the code.
static_assert(!std::is_convertible_v<Text, NativePath>);
static_assert(!std::is_convertible_v<const char*, NativePath>);
static_assert(!std::is_convertible_v<NativePath, Text>);
static_assert(!std::is_constructible_v<Text, NativePath>);
static_assert(!std::is_convertible_v<NativePath, std::string_view>);
static_assert(!std::is_invocable_v<decltype(&TextFromNative), Text>);
static_assert(!std::is_invocable_v<decltype(&NativeFromText), NativePath>);
static_assert(std::is_same_v<decltype(NativeFromText("")), NativePath>);

// The native bytes of a text.
std::string Native(std::string_view text) { return NativeFromText(text).bytes(); }
// The text of native bytes.
Text FromNative(std::string_view native) { return TextFromNative(NativePath(native)); }

TEST(NativeNames, APathKeepsItsBytesExactly) {
  const std::string bytes("a\0\xFF/\xE8\xB7\xAF", 7);
  EXPECT_EQ(NativePath(bytes).bytes(), bytes);
  EXPECT_EQ(NativePath(std::string_view(bytes)), NativePath(bytes));
  EXPECT_TRUE(NativePath(static_cast<const char*>(nullptr)).empty());
  EXPECT_LT(NativePath("a"), NativePath("b"));
  EXPECT_NE(NativePath("a"), NativePath("a/"));
}

TEST(NativeNames, AsciiAndCjkBecomeCodePage936) {
  EXPECT_EQ(FromNative("Local"), "Local");
  EXPECT_EQ(FromNative("路径"), "\xC2\xB7\xBE\xB6");
  EXPECT_EQ(Native("\xC2\xB7\xBE\xB6"), "路径");
  // A name alone maps the same way as a path.
  EXPECT_EQ(TextFromNativeName("路径"), "\xC2\xB7\xBE\xB6");
  EXPECT_EQ(NativeNameFromText("\xC2\xB7\xBE\xB6"), "路径");
}

TEST(NativeNames, BytesCodePage936CannotHoldAreEscapedOneByOne) {
  // U+1F600 (four UTF-8 bytes) has no 936 form: four escapes.
  EXPECT_EQ(FromNative("\xF0\x9F\x98\x80"), "\xF9\xB3\xF8\xC0\xF8\xB9\xF8\xA1");
  // Invalid UTF-8: 0xFF is byte 0x80+127, the last escape.
  EXPECT_EQ(FromNative("a\xFF"), "a\xF9\xC2");
  EXPECT_EQ(Native("a\xF9\xC2"), "a\xFF");
  // The euro sign has only a single-byte 936 form, which a text cannot hold
  // safely (every byte from 0x80 starts a double-byte character): escaped.
  EXPECT_EQ(Native(FromNative("€/x")), "€/x");
  EXPECT_EQ(FromNative("€").size(), 6u);
}

TEST(NativeNames, AGenuineCharacterOnAnEscapeIsEscapedItself) {
  // 936 F8A1 is a user-defined character; a name that really holds it must
  // not read back as the byte 0x80.
  const ByteBuffer units = AnsiToUtf16("\xF8\xA1");
  ASSERT_EQ(units.size(), 4u);
  const ByteBuffer utf8 = Utf16ToCodePage(units, kCodePageUtf8);
  const std::string native(utf8.begin(), utf8.end());
  const Text text = FromNative(native);
  EXPECT_NE(text, "\xF8\xA1");
  EXPECT_EQ(Native(text), native);
}

TEST(NativeNames, RoundTripAnyBytes) {
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    std::string native(random() % 12, '\0');
    for (char& c : native) {
      c = static_cast<char>(random() % 255 + 1);
      if (c == '/') c = 'x';
    }
    if (round % 3 == 0) native += "文件名😀";
    const Text text = FromNative(native);
    ASSERT_EQ(Native(text), native);
    // Every text produced is well formed: lead bytes always have a trail byte.
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (IsLeadByte(text[i])) {
        ASSERT_LT(i + 1, text.size());
        ASSERT_GE(static_cast<unsigned char>(text[i + 1]), 0x40);
        ++i;
      }
    }
  }
}

// Every BMP character as a one-character name, from `first` on and round
// to the start again, with the text each becomes.
std::vector<Text> TextsOfEveryCharacter(char32_t first) {
  std::vector<Text> texts(0x10000);
  for (char32_t step = 0; step < 0x10000; ++step) {
    const char32_t character = (first + step) % 0x10000;
    if (character < 0x80 || (character >= 0xD800 && character < 0xE000)) continue;
    std::string native;
    AppendUtf8(native, character);
    texts[character] = TextFromNativeName(native);
    if (NativeNameFromText(texts[character]) != native) texts[character] = "round trip lost";
  }
  return texts;
}

TEST(NativeNames, EveryThreadGetsTheSameMappingFromTheFirstUseOn) {
  // The mapping is worked out as characters are first met, by whichever
  // thread meets them; threads that start at once, each going through the
  // characters in its own order, must all see one mapping.
  std::vector<std::vector<Text>> results(4);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < results.size(); ++i) {
    threads.emplace_back([&results, i] { results[i] = TextsOfEveryCharacter(0x4E00 + 0x3001 * i); });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t i = 1; i < results.size(); ++i) ASSERT_TRUE(results[i] == results[0]) << "thread " << i;

  for (char32_t character = 0x80; character < 0x10000; ++character) {
    ASSERT_NE(results[0][character], "round trip lost") << std::hex << static_cast<unsigned>(character);
  }
  // Code page 936 holds every unified ideograph up to U+9FA5, each as two bytes.
  for (char32_t character = 0x4E00; character <= 0x9FA5; ++character) {
    ASSERT_EQ(results[0][character].size(), 2u) << std::hex << static_cast<unsigned>(character);
  }
  EXPECT_EQ(results[0][0x8DEF], "\xC2\xB7");  // 路
}

TEST(NativeNames, DisplayShowsWhatTheNameHolds) {
  EXPECT_EQ(DisplayUtf8FromText(FromNative("😀.txt")), "😀.txt");
  EXPECT_EQ(DisplayUtf8FromText(FromNative("a\xFF"
                                           "b")),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(DisplayUtf8FromText("\xC2\xB7\xBE\xB6"), "路径");
}

}  // namespace
}  // namespace appdu
