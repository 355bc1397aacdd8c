// The details a window shows for a row, as the text every front end shows.
#include "ui/row_details.h"

#include <gtest/gtest.h>

#include <string>

#include "encoding/native_name.h"

namespace appdu {
namespace {

// A fixed moment given to RowDetailsText as now, so the ages in parentheses, such as 2天3时前 and 刚刚,
// do not depend on the clock.
constexpr platform::TimeValue kNow = 1'800'000'000;

// The local date and time a front end shows for a time.
std::string LocalDateTime(platform::TimeValue time) {
  // The date part YYYY-MM-DD takes ten characters, so index 10 is the separator before the time;
  // swapping it for a space and keeping 19 characters gives YYYY-MM-DD hh:mm:ss and drops anything
  // after the seconds.
  std::string iso = platform::FormatLocalIso8601(time);
  iso[10] = ' ';
  return iso.substr(0, 19);
}

FolderEntry Entry(std::string path, std::int64_t size, TreeFigures figures) {
  // The path goes through a native path and back into Text, and the entry's own time is five
  // seconds before now; the details show only the figures' newest time, as the case with no time
  // shows 未知.
  return FolderEntry{TextFromNative(platform::NativePath(path)), size, kNow - 5, figures};
}

TEST(RowDetailsText, SaysEachFigureOnALineOfItsOwn) {
  // 2 * 86400 + 3 * 3600 = 183,600 seconds back, which the details show as 2天3时前.
  const platform::TimeValue twoDaysAgo = kNow - (2 * 86400 + 3 * 3600);
  const platform::TimeValue inAnHour = kNow + 3600;
  struct Case {
    const char* what;
    FolderEntry entry;
    std::string expected;
  };
  const Case cases[] = {
      {"an ordinary folder", Entry("/home/me/.cache", 123456789, {130023424, twoDaysAgo, 1234, 56, 0}),
       "路径：/home/me/.cache\n"
       "大小：123,456,789 字节（117.74MB）\n"
       "占用空间：130,023,424 字节（124MB）\n"
       "内部最新修改：" +
           LocalDateTime(twoDaysAgo) +
           "（2天3时前）\n"
           "包含：1,234 个文件，56 个文件夹"},
      {"folders not read make every size a lower bound", Entry("/srv/x", 2000, {8192, twoDaysAgo, 3, 4, 2}),
       "路径：/srv/x\n"
       "大小：≥2,000 字节（≥1.95KB）\n"
       "占用空间：≥8,192 字节（≥8KB）\n"
       "内部最新修改：" +
           LocalDateTime(twoDaysAgo) +
           "（2天3时前）\n"
           "包含：3 个文件，4 个文件夹\n"
           "无法读取：2 个文件夹，以上数字只是下限"},
      {"nothing read at all: an unknown time, not a date of 1970",
       Entry("/a/empty", 0, {0, std::nullopt, 0, 0, 0}),
       "路径：/a/empty\n"
       "大小：0 字节（0B）\n"
       "占用空间：0 字节（0B）\n"
       "内部最新修改：未知\n"
       "包含：0 个文件，0 个文件夹"},
      {"changed this very second, and a total held at the largest",
       Entry("/a/huge", kLargestTotal, {kLargestTotal, kNow, 3, 0, 0}),
       "路径：/a/huge\n"
       "大小：≥9,223,372,036,854,775,807 字节（≥8589934592GB）\n"
       "占用空间：≥9,223,372,036,854,775,807 字节（≥8589934592GB）\n"
       "内部最新修改：" +
           LocalDateTime(kNow) +
           "（刚刚）\n"
           "包含：3 个文件，0 个文件夹"},
      {"a time in the future, and a name code page 936 lacks",
       Entry("/a/cat\xF0\x9F\x90\xB1", 1023, {4096, inAnHour, 1, 0, 0}),
       "路径：/a/cat\xF0\x9F\x90\xB1\n"
       "大小：1,023 字节（1023B）\n"
       "占用空间：4,096 字节（4KB）\n"
       "内部最新修改：" +
           LocalDateTime(inAnHour) +
           "（晚于现在1时）\n"
           "包含：1 个文件，0 个文件夹"},
  };
  for (const Case& c : cases) {
    const Text text = RowDetailsText(c.entry, kNow);
    // The whole text is compared at once, so the line order, the ≥ marks on lower bounds and the
    // extra 无法读取 line all count.
    EXPECT_EQ(DisplayUtf8FromText(text), c.expected) << c.what;
    // The path is the row's exact text, escapes for the emoji included.
    EXPECT_EQ(text.find(c.entry.path), std::string("\xC2\xB7\xBE\xB6\xA3\xBA").size()) << c.what;
  }
}

TEST(GroupedDigits, PutsACommaBeforeEachGroupOfThree) {
  // The largest 64-bit value has 20 digits and takes six commas; values under 1000 take none.
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {123456, "123,456"},
      {1234567, "1,234,567"},
      {18446744073709551615ull, "18,446,744,073,709,551,615"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(GroupedDigits(value), text) << value;
}

}  // namespace
}  // namespace appdu
