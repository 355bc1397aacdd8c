#include "lookup/search_query.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "encoding/native_name.h"
#include "support/front_end_fakes.h"
#include "support/system_path.h"

namespace appdu {
namespace {

ByteBuffer Bytes(const std::string& text) { return ByteBuffer(text.begin(), text.end()); }

TEST(FileExtensionTest, IsTheLastDotOfTheLastComponent) {
  const struct {
    Text path;
    Text extension;
  } cases[] = {
      {"/home/user/notes.txt", ".txt"},
      {"/x/x.gz.tar.gz", ".gz"},
      {"/data/old.files/cache", ""},
      {"/data/b.", "."},
      {"/home/user/.hidden", ".hidden"},
      {"/data/b.tx t", ""},
      {"/data/a b.txt", ".txt"},
      {"/home/user/", ""},
      {"", ""},
      {"notes.txt", ".txt"},
      // "路径.txt": double-byte characters before the dot.
      {"/d/\xC2\xB7\xBE\xB6.txt", ".txt"},
      // 乗 (81 5C) ends in the Windows separator's byte: no component starts there.
      {"/d/a.b\x81\x5C", ".b\x81\x5C"},
      {"/d/a.b\x81\x5C.c", ".c"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FileExtension(testing::SystemPath(c.path)), c.extension) << "path \"" << c.path << "\"";
}

TEST(FileTitleWithExtensionTest, IsTheLastComponentOrNothing) {
  const std::string longest(255, 'n');
  const struct {
    Text path;
    Text title;
  } cases[] = {
      {"/home/user/AppData/Local", "Local"},
      {"/home/user/notes.txt", "notes.txt"},
      {"notes.txt", "notes.txt"},
      {"/data/old.files/cache", "cache"},
      {"/x/x.gz.tar.gz", "x.gz.tar.gz"},
      {"/home/user/.hidden", ".hidden"},
      {"/d/\xC2\xB7\xBE\xB6", "\xC2\xB7\xBE\xB6"},
      // 乗 (81 5C) ends in the Windows separator's byte.
      {"/d/x\x81\x5C", "x\x81\x5C"},
      {"/d/\x81\x5Cx", "\x81\x5Cx"},
      // No name: the empty path, a trailing separator, the root.
      {"", ""},
      {"/home/user/", ""},
      {"/", ""},
      // The title must fit 256 bytes with its terminator.
      {"/d/" + longest, longest},
      {"/d/" + longest + "x", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FileTitleWithExtension(testing::SystemPath(c.path)), c.title) << "path \"" << c.path << "\"";
}

// A name with characters code page 936 lacks is held as a text up to twice as
// long as the name itself; the title's limit is the name's own length then.
TEST(FileTitleWithExtensionTest, TakesEveryNameTheFileSystemCanHold) {
  const std::string cat = "\xF0\x9F\x90\xB1";  // 4 bytes, not in code page 936
  std::string fortyCats;
  for (int i = 0; i < 40; ++i) fortyCats += cat;
  std::string longestCats = "abc";  // 255 bytes, the longest name on Linux
  for (int i = 0; i < 63; ++i) longestCats += cat;
  std::string tooLongCats;  // 256 bytes
  for (int i = 0; i < 64; ++i) tooLongCats += cat;
  std::string path128, path127;  // "路" 128 and 127 times: 256 and 254 bytes as texts
  for (int i = 0; i < 128; ++i) path128 += "\xC2\xB7";
  path127 = path128.substr(2);

  const struct {
    std::string nativeName;
    bool titled;
  } cases[] = {
      {fortyCats, true},
      {longestCats, true},
      {tooLongCats, false},
      {"\xE8\xB7\xAF" + longestCats.substr(3), true},  // "路" and 63 cats: 255 bytes
  };
  for (const auto& c : cases) {
    const Text name = TextFromNativeName(c.nativeName);
    ASSERT_GT(name.size(), 256u);
    EXPECT_EQ(FileTitleWithExtension(testing::SystemPath("/d/") + name), c.titled ? name : Text())
        << c.nativeName;
  }
  // Names that code page 936 holds keep the limit of their text.
  EXPECT_EQ(FileTitleWithExtension(testing::SystemPath("/d/") + path127), path127);
  EXPECT_EQ(FileTitleWithExtension(testing::SystemPath("/d/") + path128), "");
}

TEST(BuildSearchUrlTest, SearchesALongEmojiNameAsItsUtf8) {
  const std::string cat = "\xF0\x9F\x90\xB1";
  std::string name, escaped;
  for (int i = 0; i < 40; ++i) {
    name += cat;
    escaped += "%F0%9F%90%B1";
  }
  EXPECT_EQ(BuildSearchUrl(TextFromNative(platform::NativePath(testing::SystemPath("/home/user/") + name))),
            "https://www.bing.com/search?q=" + escaped + "&mkt=zh-CN");
}

TEST(UrlEscapeBytesTest, EscapesEveryByteButSpaceAndDropsZeros) {
  const struct {
    std::string bytes;
    Text escaped;
  } cases[] = {
      {"Local", "%4C%6F%63%61%6C"},
      {"a b", "%61+%62"},
      {"\xE8\xB7\xAF\xE5\xBE\x84", "%E8%B7%AF%E5%BE%84"},
      {"", ""},
      {std::string("a\0b", 3), "%61%62"},
      {std::string(1, '\0'), ""},
      {"  ", "++"},
      {"%+&=#?/\xFF\x01\x7F", "%25%2B%26%3D%23%3F%2F%FF%01%7F"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(UrlEscapeBytes(Bytes(c.bytes)), c.escaped) << "bytes \"" << c.bytes << "\"";
}

TEST(UrlEscapeBytesTest, GivesThreeCharactersPerByteLessTwoPerSpace) {
  std::mt19937 random(936);
  for (int round = 0; round < 200; ++round) {
    ByteBuffer bytes(random() % 64);
    std::size_t spaces = 0;
    for (auto& byte : bytes) {
      byte = static_cast<std::uint8_t>(1 + random() % 255);
      if (random() % 5 == 0) byte = ' ';
      spaces += byte == ' ';
    }
    const Text escaped = UrlEscapeBytes(bytes);
    EXPECT_EQ(escaped.size(), 3 * bytes.size() - 2 * spaces);
    EXPECT_EQ(escaped.find_first_not_of("%+0123456789ABCDEF"), Text::npos) << escaped;
  }
}

TEST(UrlEncodeTextTest, EscapesTheUtf8OfTheText) {
  // "路径" in code page 936 is sent as its UTF-8 bytes.
  EXPECT_EQ(UrlEncodeText("\xC2\xB7\xBE\xB6"), "%E8%B7%AF%E5%BE%84");
  EXPECT_EQ(UrlEncodeText("a b"), "%61+%62");
  EXPECT_EQ(UrlEncodeText(""), "");
  // A name with a character code page 936 lacks is searched as itself.
  const std::string emojiName = "cat\xF0\x9F\x90\xB1";
  EXPECT_EQ(UrlEncodeText(TextFromNativeName(emojiName)), "%63%61%74%F0%9F%90%B1");
}

TEST(BuildSearchUrlTest, JoinsHostQueryAndMarket) {
  EXPECT_EQ(BuildSearchUrl(testing::SystemPath("/home/user/AppData/Local")),
            "https://www.bing.com/search?q=%4C%6F%63%61%6C&mkt=zh-CN");
  EXPECT_EQ(BuildSearchUrl(testing::SystemPath("/home/user/my notes.txt")),
            "https://www.bing.com/search?q=%6D%79+%6E%6F%74%65%73%2E%74%78%74&mkt=zh-CN");
  EXPECT_EQ(BuildSearchUrl(""), "https://www.bing.com/search?q=&mkt=zh-CN");
  EXPECT_EQ(BuildSearchUrl(testing::SystemPath("/home/user/")), "https://www.bing.com/search?q=&mkt=zh-CN");
}

TEST(UserAgentTest, IsTheMobileChromeAgent) {
  const std::string agent = kUserAgent;
  EXPECT_EQ(agent,
            "Mozilla/5.0 (Linux; Android 6.0; Nexus 5 Build/MRA58N) AppleWebKit/537.36 (KHTML, like Gecko) "
            "Chrome/95.0.4638.69 Mobile Safari/537.36");
  EXPECT_EQ(agent.size(), 134u);
}

TEST(SearchOnWebTest, LoadsTheSearchForTheSelectedRow) {
  testing::FakeControls list;
  list.ShowPaths(
      {testing::SystemPath("/home/user/.cache"), testing::SystemPath("/home/user/\xC2\xB7\xBE\xB6")});
  testing::RecordingWebView webView;

  list.selectedRow = 1;
  SearchOnWeb(list, webView);
  list.selectedRow = 0;
  SearchOnWeb(list, webView);
  EXPECT_EQ(webView.urls, (std::vector<Text>{"https://www.bing.com/search?q=%E8%B7%AF%E5%BE%84&mkt=zh-CN",
                                             "https://www.bing.com/search?q=%2E%63%61%63%68%65&mkt=zh-CN"}));
  EXPECT_TRUE(webView.userAgents.empty());
}

TEST(SearchOnWebTest, LoadsTheEmptyQueryWithoutASelectedRow) {
  testing::FakeControls list;
  list.ShowPaths({testing::SystemPath("/home/user/.cache")});
  list.selectedRow = -1;
  testing::RecordingWebView webView;
  SearchOnWeb(list, webView);
  EXPECT_EQ(webView.urls, (std::vector<Text>{"https://www.bing.com/search?q=&mkt=zh-CN"}));
}

}  // namespace
}  // namespace appdu
