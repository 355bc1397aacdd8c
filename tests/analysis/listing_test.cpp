#include "analysis/listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "analysis/enumeration.h"
#include "analysis/file_api/file_enumeration.h"
#include "encoding/native_name.h"
#include "platform/path_separator.h"
#include "support/backslash_trail.h"
#include "support/front_end_fakes.h"
#include "support/temp_tree.h"
#include "support/thread_count.h"

namespace appdu {
namespace {

using testing::FakeControls;
using testing::FixedClock;
using testing::TempDir;

constexpr platform::TimeValue kNow = 1'800'000'000;

class ListingTest : public ::testing::Test {
 protected:
  FakeControls controls;
  FixedClock clock{kNow};
  ListingSession session{controls, clock};
  TempDir dir;
};

TEST_F(ListingTest, WritesRanksPathsAgesAndSizesLargestFirst) {
  dir.MakeFile("home/small/a", 10);
  dir.MakeFile("home/big/a", 2000);
  dir.MakeFile("home/big/deeper/b", 48);
  dir.MakeFolder("home/empty");
  dir.MakeFile("home/not-a-folder", 5000);
  dir.SetModified("home/small", kNow - 61);
  dir.SetModified("home/big", kNow - 86400);
  dir.SetModified("home/empty", kNow);
  const Text home = dir / "home/";

  ListFolder(session, home);

  EXPECT_EQ(session.currentFolder, home);
  EXPECT_EQ(controls.panes[kFolderPane], home);
  ASSERT_EQ(controls.rows.size(), 3u);
  const std::vector<std::array<std::string, 4>> expected = {
      {"1", home + "big", "1天", "2KB"},
      {"2", home + "small", "1分1秒", "10B"},
      {"3", home + "empty", "", "0B"},
  };
  for (std::size_t r = 0; r < expected.size(); ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(DisplayUtf8FromText(controls.rows[r][c]), expected[r][c]) << r << c;
  }
  EXPECT_EQ(controls.ProgressMaximum(), 6);
  EXPECT_EQ(controls.percentHistory, (std::vector<Text>{"16%", "33%", "50%", "66%", "83%", "100%"}));
}

TEST_F(ListingTest, OneSubfolderReadsFiftyThenAHundredPercent) {
  dir.MakeFolder("one/only");
  ListFolder(session, dir / "one");
  EXPECT_EQ(controls.percentHistory, (std::vector<Text>{"50%", "100%"}));
  EXPECT_EQ(controls.rows.at(0)[kPathColumn], dir / "one/only");
}

TEST_F(ListingTest, FiftySubfoldersGiveTheStoredPercentages) {
  for (int i = 0; i < 50; ++i) dir.MakeFolder("fifty/f" + std::to_string(i));
  ListFolder(session, dir / "fifty");
  EXPECT_EQ(controls.ProgressMaximum(), 100);
  ASSERT_EQ(controls.percentHistory.size(), 100u);
  EXPECT_EQ(controls.percentHistory[28], "28%");  // 29 / 100 * 100 falls just short of 29
  EXPECT_EQ(controls.percentHistory.back(), "100%");
}

TEST_F(ListingTest, EqualSizesListInReverseEnumerationOrder) {
  for (const char* name : {"a", "b", "c", "d"}) dir.MakeFile(std::string("eq/") + name + "/f", 100);
  TextList enumerated;
  EnumerateSubfolders(dir / "eq", enumerated, true);
  std::reverse(enumerated.begin(), enumerated.end());
  ListFolder(session, dir / "eq");
  EXPECT_EQ(controls.Paths(), enumerated);
}

TEST_F(ListingTest, AnEmptyOrMissingFolderKeepsThePreviousPercent) {
  dir.MakeFolder("has/one");
  dir.MakeFolder("bare");
  ListFolder(session, dir / "has");
  ASSERT_EQ(controls.percent, "100%");
  for (const Text& folder : {dir / "bare", dir / "missing/"}) {
    ListFolder(session, folder);
    EXPECT_TRUE(controls.rows.empty());
    EXPECT_EQ(controls.ProgressMaximum(), 0);
    EXPECT_EQ(controls.percent, "100%");
    EXPECT_EQ(session.currentFolder, folder);
    EXPECT_EQ(controls.panes[kFolderPane], folder);
  }
}

TEST_F(ListingTest, ProgressValuesAreStoredWithinTheirRange) {
  // 20000 subfolders: the maximum 40000 is stored as 32767.
  if (testing::RunningUnderWine()) GTEST_SKIP() << "making 20000 folders takes minutes under Wine";
  for (int i = 1; i <= 20000; ++i) dir.MakeFolder("many/" + std::to_string(i));
  ListFolder(session, dir / "many");
  EXPECT_EQ(controls.rows.size(), 20000u);
  EXPECT_EQ(controls.ProgressMaximum(), 32767);
  EXPECT_EQ(controls.percentHistory[16382], "49%");  // position 16383 of 32767
  EXPECT_EQ(controls.percentHistory[16383], "50%");
  EXPECT_EQ(controls.percentHistory.back(), "100%");
  EXPECT_EQ(controls.rows.back()[kRankColumn], "20000");
}

TEST_F(ListingTest, AListingStartedFromThePumpSupersedesTheRunningOne) {
  dir.MakeFile("outer/x/1", 1);
  dir.MakeFile("outer/x/2", 1);
  dir.MakeFile("outer/y/3", 1);
  dir.MakeFile("inner/z/4", 50);
  bool started = false;
  session.pump = EventPump::AtEveryCall([&] {
    if (started) return;
    started = true;  // the user clicks while the outer listing measures
    ListFolder(session, dir / "inner");
  });
  ListFolder(session, dir / "outer");
  session.pump = EventPump();

  ASSERT_TRUE(started);
  EXPECT_EQ(controls.Paths(), TextList{dir / "inner/z"});
  EXPECT_EQ(session.currentFolder, dir / "inner");
  EXPECT_EQ(controls.panes[kFolderPane], dir / "inner");
  EXPECT_EQ(controls.percentHistory, (std::vector<Text>{"50%", "100%"}));
  EXPECT_EQ(controls.ProgressMaximum(), 2);
}

TEST_F(ListingTest, AStopRequestEndsTheListingAtItsNextPump) {
  // Subfolders with files, and subfolders with nothing in them: the pump
  // runs after each of those too, so such a listing can be stopped.
  dir.MakeFile("t/a/1", 1);
  dir.MakeFile("t/b/2", 1);
  for (int i = 0; i < 600; ++i) dir.MakeFolder("empty/" + std::to_string(i));
  for (const char* folder : {"t", "empty"}) {
    controls.percent = "before";
    int pumps = 0;
    session.pump = EventPump::AtEveryCall([&] {
      ++pumps;
      session.stopRequested = true;
    });
    ListFolder(session, dir / folder);
    session.pump = EventPump();
    session.stopRequested = false;
    EXPECT_EQ(pumps, 1) << folder;
    EXPECT_TRUE(controls.rows.empty()) << folder;
    EXPECT_EQ(controls.percent, "before") << folder;
  }
}

TEST_F(ListingTest, AFolderGoneBeforeItIsMeasuredGetsAnEmptyAgeAndNoSize) {
  dir.MakeFile("t/here/f", 3);
  session.rowWritten = [&](int, const FolderEntry& entry, std::optional<platform::TimeValue> modified) {
    EXPECT_EQ(modified.has_value(), entry.path == dir / "t/here") << entry.path;
  };
  TextList subfolders{dir / "t/here", dir / "t/gone"};
  ScanAndFill(session, subfolders);
  ASSERT_EQ(controls.rows.size(), 2u);
  EXPECT_EQ(controls.rows[1][kPathColumn], dir / "t/gone");
  EXPECT_EQ(controls.rows[1][kAgeColumn], "");
  EXPECT_EQ(controls.rows[1][kSizeColumn], "0B");
}

// Every character whose second byte is the Windows separator's (乗 81 5C...)
// at the start, in the middle and at the end of a folder's name, beside the
// euro sign, an emoji and a CJK name: each row keeps its own path and size.
// 乗x and 乗 side by side: a split at 乗's second byte gave 乗x's figures to 乗.
TEST_F(ListingTest, NamesWithABackslashSecondByteKeepTheirOwnRowsAndSizes) {
  std::map<Text, std::int64_t> expected;  // name -> size
  std::int64_t size = 1;
  for (const Text& c : testing::CharactersWithBackslashTrail()) {
    for (const Text& name : {c + "x", "a" + c + "b", "x" + c, c}) expected[name] = size++;
  }
  for (const char* native : {"\xE2\x82\xAC", "x\xE2\x82\xAC", "\xF0\x9F\x93\xA6", "\xE5\x8C\x85"}) {
    expected[TextFromNativeName(native)] = size++;
  }
  for (const auto& [name, bytes] : expected) {
    dir.MakeFile("names/" + NativeNameFromText(name) + "/f", static_cast<std::uint64_t>(bytes));
  }
  const Text folder = TextFromNative(platform::NativePath(dir / "names"));
  std::map<Text, std::int64_t> listed;
  session.rowWritten = [&](int, const FolderEntry& entry, std::optional<platform::TimeValue> modified) {
    EXPECT_TRUE(modified.has_value()) << DisplayUtf8FromText(entry.path);
    listed[entry.path] = entry.size;
  };
  ListFolder(session, folder);
  std::map<Text, std::int64_t> expectedRows;
  for (const auto& [name, bytes] : expected) expectedRows[folder + platform::kPathSeparator + name] = bytes;
  EXPECT_EQ(listed, expectedRows);
}

// A folder whose own name ends in such a character: its rows get their
// separator, and the folder and its parent are found again from them.
TEST_F(ListingTest, AFolderNamedWithABackslashSecondByteListsItsSubfolders) {
  const Text x = "x\x81\x5C";  // x乗
  dir.MakeFile("t/" + NativeNameFromText(x) + "/inner/f", 42);
  dir.MakeFile("t/" + NativeNameFromText(x) + "/\xE4\xB9\x97/f", 7);  // 乗 (UTF-8)
  const Text folder = TextFromNative(platform::NativePath(dir / "t")) + platform::kPathSeparator + x;
  ListFolder(session, folder);
  ASSERT_EQ(controls.rows.size(), 2u);
  EXPECT_EQ(controls.rows[0][kPathColumn], folder + platform::kPathSeparator + "inner");
  EXPECT_EQ(controls.rows[0][kSizeColumn], "42B");
  EXPECT_EQ(controls.rows[1][kPathColumn], folder + platform::kPathSeparator + "\x81\x5C");
  EXPECT_EQ(controls.rows[1][kSizeColumn], "7B");
  // The same with the separator already given.
  ListFolder(session, folder + platform::kPathSeparator);
  ASSERT_EQ(controls.rows.size(), 2u);
  EXPECT_EQ(controls.rows[0][kPathColumn], folder + platform::kPathSeparator + "inner");
}

// What a link to "real" records as its own size: the target's name on POSIX,
// nothing on Windows.
#ifdef _WIN32
constexpr char kLinkSizeText[] = "0B";
#else
constexpr char kLinkSizeText[] = "4B";
#endif

TEST_F(ListingTest, ALinkInTheListedFolderIsARowOfItsOwnSize) {
  if (testing::RunningUnderWine()) GTEST_SKIP() << "Wine 8 makes no symbolic links";
  dir.MakeFile("t/real/f", 5000);
  dir.MakeLink("t/link", "real");
  ListFolder(session, dir / "t");
  ASSERT_EQ(controls.rows.size(), 2u);
  EXPECT_EQ(controls.rows[0][kPathColumn], dir / "t/real");
  EXPECT_EQ(controls.rows[0][kSizeColumn], "4.88KB");
  EXPECT_EQ(controls.rows[1][kPathColumn], dir / "t/link");
  EXPECT_EQ(controls.rows[1][kSizeColumn], kLinkSizeText);
}

TEST_F(ListingTest, StoppedAndSupersededListingsLeaveNoThreadRunning) {
  for (int i = 0; i < 40; ++i) {
    dir.MakeFile("t/a/" + std::to_string(i % 7) + "/" + std::to_string(i), 10);
    dir.MakeFile("t/b/" + std::to_string(i % 5) + "/" + std::to_string(i), 10);
  }
  dir.MakeFile("other/x/f", 1);
  // One whole listing first: a runtime that starts threads of its own on the
  // first thread (ThreadSanitizer's) has done so by then.
  ListFolder(session, dir / "t");
  const int before = testing::ThreadCount();

  // Stopped during the first subfolder: nothing more is written.
  int pumps = 0;
  session.pump = EventPump::AtEveryCall([&] {
    if (++pumps == 3) session.stopRequested = true;
  });
  ListFolder(session, dir / "t");
  EXPECT_TRUE(controls.rows.empty());
  EXPECT_EQ(testing::ThreadCount(), before);
  session.stopRequested = false;

  // Superseded from inside its own pump: only the inner listing's rows.
  pumps = 0;
  session.pump = EventPump::AtEveryCall([&] {
    if (++pumps == 3) ListFolder(session, dir / "other");
  });
  ListFolder(session, dir / "t");
  session.pump = EventPump();
  EXPECT_EQ(controls.Paths(), TextList{dir / "other/x"});
  EXPECT_EQ(testing::ThreadCount(), before);
}

}  // namespace
}  // namespace appdu
