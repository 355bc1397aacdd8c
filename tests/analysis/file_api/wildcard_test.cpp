#include "analysis/file_api/wildcard.h"

#include <gtest/gtest.h>

namespace appdu {
namespace {

struct MatchCase {
  const char* pattern;
  Text name;
  bool matches;
};

TEST(WildcardMatch, FollowsWindowsRules) {
  const MatchCase cases[] = {
      {"*.*", "readme", true},
      {"*.*", ".hidden", true},
      {"*.*", "a.b.c", true},
      {"*", "anything", true},
      {"*.txt", "notes.txt", true},
      {"*.txt", "notes.txt.gz", false},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"a?c",
       "a\xC2\xB7"
       "c",
       true},  // "?" takes a whole double-byte character
      {"a??c",
       "a\xC2\xB7"
       "c",
       false},
      {"data.*", "data", true},  // a final ".*" also matches no extension
      {"data.*", "database", false},
      {"*b*", "abc", true},
      {"\xC2\xB7*", "\xC2\xB7\xBE\xB6", true},
      {"", "name", false},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.matches) << c.pattern << " ~ " << c.name;
  }
}

// Letters compare as the OS's directory search compares them: Windows
// ignores case (Latin, Greek α/Α, full-width ａ/Ａ alike), POSIX does not.
TEST(WildcardMatch, IgnoresCaseWhereTheSystemDoes) {
#ifdef _WIN32
  constexpr bool kIgnored = true;
#else
  constexpr bool kIgnored = false;
#endif
  const struct {
    const char* pattern;
    Text name;
  } cases[] = {
      {"*.txt", "notes.TXT"},     {"NOTES.*", "notes"},
      {"n?tes.Txt", "NOTES.txt"}, {"\xA6\xC1*", "\xA6\xA1\xA6\xC2"},  // α* ~ Αβ
      {"\xA3\xE1", "\xA3\xC1"},                                       // ａ ~ Ａ
  };
  for (const auto& c : cases)
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), kIgnored) << c.pattern << " ~ " << c.name;
  // Whatever the case rule, other characters still have to match.
  EXPECT_FALSE(WildcardMatch("*.txt", "notes.TXU"));
  EXPECT_TRUE(WildcardMatch("*.txt", "notes.txt"));
  EXPECT_FALSE(WildcardMatch("\xA6\xC1", "\xA6\xC2"));
}

TEST(SplitPatterns, KeepsEmptyPiecesButATrailingOne) {
  EXPECT_EQ(SplitPatterns(""), TextList{});
  EXPECT_EQ(SplitPatterns("*.*"), TextList{"*.*"});
  EXPECT_EQ(SplitPatterns("*.*|"), TextList{"*.*"});
  EXPECT_EQ(SplitPatterns("|*.txt"), (TextList{"", "*.txt"}));
  EXPECT_EQ(SplitPatterns("a||b"), (TextList{"a", "", "b"}));
  // 0x7C as the trail byte of a double-byte character is not a delimiter.
  EXPECT_EQ(SplitPatterns("\x81|x|y"), (TextList{"\x81|x", "y"}));
}

}  // namespace
}  // namespace appdu
