// The file API of the enumeration: subfolders and files as lists, sizes one
// file at a time.
#include "analysis/file_api/file_enumeration.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/path_separator.h"
#include "support/system_path.h"
#include "support/temp_tree.h"

namespace appdu {
namespace {

using testing::TempDir;

using testing::OwnSizeOfLinkTo;
using testing::Sorted;

// Links to folders count as subfolders; a link to a file and a broken link do not. The return
// value is the list's size after appending, here the kept entry plus four found, so 5.
TEST(EnumerateSubfolders, ListsFoldersAndFolderLinksWithOneSeparator) {
  if (testing::RunningUnderWine()) GTEST_SKIP() << "Wine 8 makes no symbolic links";
  TempDir dir;
  dir.MakeFolder("a");
  dir.MakeFolder(".hidden");
  dir.MakeFolder("other");
  dir.MakeFile("file", 10);
  dir.MakeLink("link-to-folder", "other");
  dir.MakeLink("link-to-file", "file");
  dir.MakeLink("broken", "nowhere");

  const TextList expected = {dir / ".hidden", dir / "a", dir / "link-to-folder", dir / "other"};
  // The list starts with one entry to show that found folders are appended after it rather than
  // replacing it.
  TextList withoutSeparator{"kept"};
  EXPECT_EQ(EnumerateSubfolders(dir.path(), withoutSeparator, true), 5);
  EXPECT_EQ(withoutSeparator.front(), "kept");
  withoutSeparator.erase(withoutSeparator.begin());
  EXPECT_EQ(Sorted(withoutSeparator), expected);

  TextList withSeparator;
  // A folder given with a trailing separator must still give paths with only one separator before
  // each name.
  EnumerateSubfolders(testing::SystemPath(dir.path() + "/"), withSeparator, true);
  EXPECT_EQ(Sorted(withSeparator), expected);

  TextList names;
  // Without the third argument only the bare names are listed.
  EnumerateSubfolders(dir.path(), names);
  EXPECT_EQ(Sorted(names), (TextList{".hidden", "a", "link-to-folder", "other"}));
}

// When nothing is found, whether the folder is missing, holds only files or is a file, the list
// keeps its one entry and the call returns 1.
TEST(EnumerateSubfolders, LeavesTheListAsItWasForNothingToList) {
  TempDir dir;
  dir.MakeFile("only-a-file", 1);
  TextList list{"x"};
  EXPECT_EQ(EnumerateSubfolders(dir.path(), list, true), 1);
  EXPECT_EQ(EnumerateSubfolders(dir / "missing", list, true), 1);
  EXPECT_EQ(EnumerateSubfolders(dir / "only-a-file", list, true), 1);
}

TEST(EnumerateFiles, EmptiesOrAppendsAsRecursiveSays) {
  TempDir dir;
  dir.MakeFile("top.txt", 1);
  dir.MakeFile("sub/inner.txt", 1);

  TextList list{"old"};
  // The third argument asks for full paths. Without recursion the list is emptied first, so "old"
  // goes and the count is 1.
  EXPECT_EQ(EnumerateFiles(dir.path(), "*.*", list, true), 1);
  EXPECT_EQ(list, TextList{dir / "top.txt"});

  list = {"old"};
  // With recursion the files are appended after "old", and the count 3 covers the kept entry too.
  EXPECT_EQ(EnumerateFiles(dir.path(), "*.*", list, true, true), 3);
  EXPECT_EQ(list, (TextList{"old", dir / "top.txt", dir / "sub/inner.txt"}));

  list.clear();
  // Full paths off and recursion on: the names come from both levels with no folder part.
  EnumerateFiles(dir.path(), "*.*", list, false, true);
  EXPECT_EQ(list, (TextList{"top.txt", "inner.txt"}));
}

TEST(EnumerateFiles, ListsDepthFirstInPreOrder) {
  TempDir dir;
  for (const char* folder : {"p", "q"}) {
    dir.MakeFile(std::string(folder) + "/f1", 1);
    dir.MakeFile(std::string(folder) + "/f2", 1);
    dir.MakeFile(std::string(folder) + "/deeper/f3", 1);
  }
  dir.MakeFile("root-file", 1);
  TextList list;
  EnumerateFiles(dir.path(), "*.*", list, true, true);
  ASSERT_EQ(list.size(), 7u);
  EXPECT_EQ(list[0], dir / "root-file");
  // Each subfolder's whole subtree is contiguous, its own files first.
  for (std::size_t start : {1u, 4u}) {
    // The folder is the entry's path cut at its last separator. If list[1] is dir/p/f1, this gives
    // dir/p, and list[3] must then be dir/p/deeper/f3.
    const Text folder = list[start].substr(0, list[start].rfind(platform::kPathSeparator));
    EXPECT_EQ(Sorted({list[start], list[start + 1]}),
              (TextList{testing::SystemPath(folder + "/f1"), testing::SystemPath(folder + "/f2")}));
    EXPECT_EQ(list[start + 2], testing::SystemPath(folder + "/deeper/f3"));
  }
}

// The pattern text is split at "|" and each piece searches the folder in turn, so a file that two
// pieces match appears twice.
TEST(EnumerateFiles, AppliesEachPatternInTurn) {
  TempDir dir;
  dir.MakeFile("a.txt", 1);
  dir.MakeFile("b.log", 1);
  dir.MakeFile("noext", 1);
  dir.MakeFile("sub/c.txt", 1);
  struct Case {
    const char* patterns;
    TextList expected;
  };
  const Case cases[] = {
      {"*.txt", {"a.txt"}},
      {"*.txt|*.*", {"a.txt", "a.txt", "b.log", "noext"}},  // named twice, listed twice
      {"*.*|", {"a.txt", "b.log", "noext"}},
      {"|*.log", {"b.log"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    // "stale" must be gone after each call, since a call without recursion empties the list.
    TextList list{"stale"};
    EnumerateFiles(dir.path(), c.patterns, list);
    if (std::string(c.patterns) == "*.txt|*.*") {
      // The "*.txt" piece runs before "*.*", so its match comes first.
      EXPECT_EQ(list.front(), "a.txt");
    }
    EXPECT_EQ(Sorted(list), c.expected) << c.patterns;
  }
  // An empty pattern text with recursion still walks, finding no files.
  TextList list;
  // The list starts empty, so a count of 0 means the walk found no file at any level.
  EXPECT_EQ(EnumerateFiles(dir.path(), "", list, true, true), 0);
  list.clear();
  EnumerateFiles(dir.path(), "*.txt", list, true, true);
  EXPECT_EQ(list, (TextList{dir / "a.txt", dir / "sub/c.txt"}));
}

// 3 << 30 is 3221225472, past a signed 32-bit value, and 5 << 30 is 5368709120, past an unsigned
// one. A missing file and an empty path both read as 0.
TEST(QueryFileSize, ReadsRecordedSizesPastFourGigabytes) {
  TempDir dir;
  dir.MakeFile("three", 3ull << 30, true);
  dir.MakeFile("five", 5ull << 30, true);
  dir.MakeFile("empty", 0);
  EXPECT_EQ(QueryFileSize(dir / "three"), 3ll << 30);
  EXPECT_EQ(QueryFileSize(dir / "five"), 5ll << 30);
  EXPECT_EQ(QueryFileSize(dir / "empty"), 0);
  EXPECT_EQ(QueryFileSize(dir / "missing"), 0);
  EXPECT_EQ(QueryFileSize(""), 0);
  if (testing::RunningUnderWine()) return;  // Wine 8 makes no symbolic links
  dir.MakeLink("link", "five");
  // The link is not followed, so its own recorded size is read.
  EXPECT_EQ(QueryFileSize(dir / "link"), OwnSizeOfLinkTo("five"));  // the link itself
}

}  // namespace
}  // namespace appdu
