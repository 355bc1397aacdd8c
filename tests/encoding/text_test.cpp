#include "encoding/text.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "encoding/native_name.h"
#include "platform/path_separator.h"
#include "support/backslash_trail.h"
#include "support/system_path.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace appdu {
namespace {

constexpr auto npos = std::string_view::npos;

TEST(LastSeparatorTest, FindsTheLastSeparatorCharacterNotATrailByte) {
  const struct {
    Text path;  // "/" stands for the system's separator
    std::size_t last;
  } cases[] = {
      {"", npos},
      {"name", npos},
      {"/", 0},
      {"a/b/c", 3},
      {"a/b/", 3},
      {"//server/share", 8},
      // 路径 (C2B7 BEB6): its bytes are never a separator.
      {"/\xC2\xB7\xBE\xB6/x", 5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LastSeparator(testing::SystemPath(c.path)), c.last) << c.path;
    EXPECT_EQ(EndsWithSeparator(testing::SystemPath(c.path)), c.last != npos && c.last + 1 == c.path.size())
        << c.path;
  }
}

TEST(LastSeparatorTest, StepsOverEveryCharacterWhoseTrailByteIsABackslash) {
  const TextList characters = testing::CharactersWithBackslashTrail();
  // 118 of them, and 8 more of the user-defined area (private-use characters).
  const auto userDefined = std::count_if(characters.begin(), characters.end(), [](const Text& c) {
    const char16_t unit = platform::Utf16FromCodePage936(c).at(0);
    return unit >= 0xE000 && unit <= 0xF8FF;
  });
  EXPECT_EQ(characters.size(), 126u);
  EXPECT_EQ(userDefined, 8);
  const Text separator(1, platform::kPathSeparator);
  for (const Text& c : characters) {
    const std::string hex = ::testing::PrintToString(c);
    // At the start, in the middle and at the end of a component.
    EXPECT_EQ(LastCharacter(c + "x", '\\'), npos) << hex;
    EXPECT_EQ(LastCharacter("x" + c + "y", '\\'), npos) << hex;
    EXPECT_EQ(LastCharacter("\\x" + c, '\\'), 0u) << hex;
    EXPECT_EQ(LastSeparator("d" + separator + "x" + c), 1u) << hex;
    EXPECT_EQ(LastSeparator("d" + separator + c + separator + "x" + c + "y"), 4u) << hex;
    EXPECT_FALSE(EndsWithSeparator("d" + separator + "x" + c)) << hex;
    EXPECT_TRUE(EndsWithSeparator("x" + c + separator)) << hex;
  }
}

TEST(LastSeparatorTest, FollowsTheSystemsCodePageAfterTheEuroSign) {
  // 0x80 is the one-byte euro sign in Windows' code page 936, so a separator
  // after it is one; elsewhere every byte from 0x80 up starts a double-byte
  // character.
  const Text euroThenSeparator = "x\x80\\";
#ifdef _WIN32
  EXPECT_EQ(LastCharacter(euroThenSeparator, '\\'), 2u);
  EXPECT_TRUE(EndsWithSeparator(euroThenSeparator));
  // And a path with it reaches the OS with the euro sign and the separator.
  EXPECT_EQ(NativeNameFromText(euroThenSeparator), "x\xE2\x82\xAC\\");
  for (int byte = 0; byte < 0x100; ++byte) {
    EXPECT_EQ(IsLeadByte(static_cast<char>(byte)), IsDBCSLeadByteEx(936, static_cast<BYTE>(byte)) != 0)
        << byte;
  }
#else
  EXPECT_EQ(LastCharacter(euroThenSeparator, '\\'), npos);
  for (int byte = 0; byte < 0x100; ++byte)
    EXPECT_EQ(IsLeadByte(static_cast<char>(byte)), byte >= 0x80) << byte;
#endif
}

}  // namespace
}  // namespace appdu
