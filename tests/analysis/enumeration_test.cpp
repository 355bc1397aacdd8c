#include "analysis/enumeration.h"

#include <gtest/gtest.h>
#include <limits.h>

#include <algorithm>
#include <set>

#include "analysis/file_api/file_enumeration.h"
#include "analysis/folder_measurer.h"
#include "encoding/native_name.h"
#include "support/system_path.h"
#include "support/temp_tree.h"

namespace appdu {
namespace {

using platform::NativePath;
using testing::TempDir;

using testing::OwnSizeOfLinkTo;
using testing::Sorted;

std::int64_t SumOfFileSizes(const Text& folder) {
  TextList files;
  EnumerateFiles(folder, "*.*", files, true, true);
  std::int64_t total = 0;
  for (const Text& file : files) total += QueryFileSize(file);
  return total;
}

std::int64_t Measured(const Text& folder) { return MeasureFolder(folder, nullptr).value_or(-1); }

// The listing's own read of a folder gives the list that the file API's
// wildcard search gives, in the same order: folders and links to folders,
// hidden ones too, each the folder, one separator and the name.
TEST(SubfolderPaths, GivesWhatEnumerateSubfoldersGivesInItsOrder) {
  TempDir dir;
  dir.MakeFolder("a");
  dir.MakeFolder(".hidden");
  dir.MakeFolder("路径");
  dir.MakeFile("file", 10);
  dir.MakeFile("other/inner", 1);
  TextList expected = {dir / ".hidden", dir / "a", dir / "other", TextFromNative(NativePath(dir / "路径"))};
  if (!testing::RunningUnderWine()) {  // Wine 8 makes no symbolic links
    dir.MakeLink("link-to-folder", "other");
    dir.MakeLink("link-to-file", "file");
    dir.MakeLink("broken", "nowhere");
    expected.push_back(dir / "link-to-folder");
  }
  for (const Text& folder : {Text(dir.path()), testing::SystemPath(dir.path() + "/")}) {
    const TextList paths = SubfolderPaths(folder);
    TextList enumerated;
    EnumerateSubfolders(folder, enumerated, true);
    EXPECT_EQ(paths, enumerated) << folder;
    EXPECT_EQ(Sorted(paths), Sorted(expected)) << folder;
  }
  EXPECT_EQ(SubfolderPaths(dir / "missing"), TextList{});
  EXPECT_EQ(SubfolderPaths(dir / "file"), TextList{});
}

// A folder name and a file name that code page 936 cannot hold: bytes that
// are not UTF-8 on POSIX; on Windows, whose names are UTF-16, Devanagari and
// a cat. (Unpaired surrogates, which Wine cannot store, are the platform
// layer's tests.)
#ifdef _WIN32
const std::string kOddFolder = "\xE0\xA4\xA6\xE0\xA5\x87\xE0\xA4\xB5";
const std::string kOddFile = "x\xF0\x9F\x90\xB1";
#else
const std::string kOddFolder =
    "bad\xFF"
    "name";
const std::string kOddFile = "x\xFE";
#endif

TEST(Measure, FindsAndMeasuresNamesCodePage936CannotHold) {
  TempDir dir;
  dir.MakeFile("tree/路径/数据", 100);
  dir.MakeFile("tree/😀/smile", 200);
  dir.MakeFile("tree/" + kOddFolder + "/" + kOddFile, 300);
  dir.MakeFile("tree/.hidden", 7);
  const Text tree = TextFromNative(NativePath(dir / "tree"));

  TextList files;
  EnumerateFiles(tree, "*.*", files, true, true);
  EXPECT_EQ(files.size(), 4u);
  for (const Text& file : files) EXPECT_GT(QueryFileSize(file), 0) << DisplayUtf8FromText(file);
  EXPECT_EQ(SumOfFileSizes(tree), 607);
  EXPECT_EQ(Measured(tree), 607);

  TextList subfolders;
  EnumerateSubfolders(tree, subfolders, true);
  EXPECT_EQ(Sorted(subfolders),
            Sorted({TextFromNative(NativePath(dir / "tree/路径")), TextFromNative(NativePath(dir / "tree/😀")),
                    TextFromNative(NativePath(dir / ("tree/" + kOddFolder)))}));
}

TEST(Measure, CountsLinksByTheirOwnSizeAndNeverEntersThem) {
  if (testing::RunningUnderWine()) GTEST_SKIP() << "Wine 8 makes no symbolic links";
  TempDir dir;
  dir.MakeFile("t/data/file", 1000);
  dir.MakeLink("t/data/deeper/root", "/");     // the whole file system, two levels down
  dir.MakeLink("t/data/loop", "..");           // a cycle back up
  dir.MakeLink("t/data/self", ".");            // a cycle onto itself
  dir.MakeLink("t/sibling", "data");           // the same folder twice
  dir.MakeLink("t/broken", "missing-target");  // 14 bytes
  dir.MakeLink("t/to-file", "data/file");      // 9 bytes
  const std::int64_t expected = testing::TotalWithoutFollowingLinks(dir / "t");
  EXPECT_EQ(expected, 1000 + OwnSizeOfLinkTo("/") + OwnSizeOfLinkTo("..") + OwnSizeOfLinkTo(".") +
                          OwnSizeOfLinkTo("data") + OwnSizeOfLinkTo("missing-target") +
                          OwnSizeOfLinkTo("data/file"));
  EXPECT_EQ(Measured(dir / "t"), expected);
  EXPECT_EQ(SumOfFileSizes(dir / "t"), expected);
  for (unsigned threads : {1u, 2u, 4u, 16u}) {
    EXPECT_EQ(FolderMeasurer(threads, {}, {}, threads).MeasurePath(NativePath(dir / "t"), nullptr)->size,
              expected)
        << threads;
  }
}

TEST(Measure, EntersAFolderOnceWhenABindMountLoopsBack) {
  TempDir dir;
  dir.MakeFile("t/data/file", 1000);
  dir.MakeFile("t/other/file", 24);
  dir.MakeFolder("t/data/mounted");
  // The bind mount shows "t" again inside itself: a loop without any link.
  const std::string mount = "mount --bind '" + dir / "t" + "' '" + dir / "t/data/mounted" + "' 2>/dev/null";
  if (!testing::RunningAsRoot() || std::system(mount.c_str()) != 0) {
    GTEST_SKIP() << "bind mounts need root and a mount namespace that allows them";
  }
  const std::optional<std::int64_t> measured = MeasureFolder(dir / "t", nullptr);
  TextList files;
  EnumerateFiles(dir / "t", "*.*", files, true, true);
  testing::RunOrFail("umount '" + dir / "t/data/mounted" + "'");
  EXPECT_EQ(measured, 1024);
  EXPECT_EQ(files.size(), 2u);
}

TEST(Measure, AnyNumberOfThreadsAddsUpExactly) {
  // Wide and deep at once, with folders of very different sizes, so that the
  // threads really share folders of one tree.
  TempDir dir;
  std::uint64_t seed = 7;
  const auto next = [&seed] { return seed = seed * 6364136223846793005ull + 1442695040888963407ull; };
  for (int folder = 0; folder < 300; ++folder) {
    std::string path = "big";
    for (int level = 0, depth = static_cast<int>(next() >> 60) % 6; level <= depth; ++level) {
      path += "/l" + std::to_string(level) + "-" + std::to_string((next() >> 40) % 4);
    }
    const int files = static_cast<int>((next() >> 50) % 40);
    for (int i = 0; i < files; ++i) {
      dir.MakeFile(path + "/f" + std::to_string(folder) + "-" + std::to_string(i), (next() >> 20) % 100000,
                   true);
    }
  }
  const std::int64_t expected = testing::TotalWithoutFollowingLinks(dir / "big");
  ASSERT_GT(expected, 0);
  for (unsigned threads : {1u, 2u, 3u, 8u, 16u}) {
    for (int round = 0; round < 3; ++round) {
      EXPECT_EQ(FolderMeasurer(threads, {}, {}, threads).MeasurePath(NativePath(dir / "big"), nullptr)->size,
                expected)
          << threads;
    }
  }
  EXPECT_EQ(SumOfFileSizes(dir / "big"), expected);
}

// Entries of one folder measured as a sequence: the helpers take entries
// ahead of their turn, so a sequence longer than their room ahead, with
// folders with and without subfolders, files, links and a missing name, must
// still give each entry its own figures, in order.
TEST(Measure, EntriesInSequenceGetTheirOwnFiguresInOrder) {
  TempDir dir;
  std::vector<std::string> names;
  std::vector<std::int64_t> expected;
  const bool links = !testing::RunningUnderWine();
  for (int i = 0; i < 700; ++i) {
    const std::string name = "e" + std::to_string(i);
    names.push_back(name);
    switch (i % 6) {
      case 0:  // a folder with subfolders, walked on its turn
        dir.MakeFile("wide/" + name + "/sub/deeper/f", static_cast<std::uint64_t>(i));
        dir.MakeFile("wide/" + name + "/g", 3);
        break;
      case 1:
        dir.MakeFile("wide/" + name, static_cast<std::uint64_t>(i) * 2);
        expected.push_back(i * 2);
        continue;
      case 2:
        if (links) {
          dir.MakeLink("wide/" + name, "e0");
          expected.push_back(OwnSizeOfLinkTo("e0"));
          continue;
        }
        dir.MakeFolder("wide/" + name);
        break;
      default:  // a folder of files only, the usual entry measured ahead
        for (int file = 0; file < i % 4; ++file) {
          dir.MakeFile("wide/" + name + "/f" + std::to_string(file), static_cast<std::uint64_t>(i + file));
        }
        dir.MakeFolder("wide/" + name);
    }
    expected.push_back(testing::TotalWithoutFollowingLinks(dir / ("wide/" + name)));
  }
  names[350] = "gone";
  expected[350] = 0;

  const OpenedFolder parent = OpenFolderForMeasuring(NativePath(dir / "wide"));
  ASSERT_NE(parent.handle, platform::kNoFolder);
  const auto nameOf = [&names](std::size_t index, std::string& name) { name = names[index]; };
  for (unsigned threads : {1u, 2u, 4u, 16u}) {
    for (int round = 0; round < 3; ++round) {
      FolderMeasurer measurer(threads, {}, {}, threads);
      std::vector<std::int64_t> sizes;
      int missingTimes = 0;
      const auto measured = [&](std::size_t index, const Measurement& figures) {
        EXPECT_EQ(index, sizes.size());
        sizes.push_back(figures.size);
        if (!figures.lastWrite) ++missingTimes;
        return true;
      };
      EXPECT_TRUE(measurer.MeasureEntries(parent, names.size(), nameOf, nullptr, measured));
      EXPECT_EQ(sizes, expected) << threads;
      EXPECT_EQ(missingTimes, 1) << threads;  // only the missing name has no time

      // Stopped after some files: nothing more is handed over, in any order.
      sizes.clear();
      int calls = 0;
      EXPECT_FALSE(measurer.MeasureEntries(
          parent, names.size(), nameOf, [&] { return ++calls < 300; }, measured));
      EXPECT_EQ(calls, 300);
      EXPECT_LT(sizes.size(), names.size());
      EXPECT_TRUE(std::equal(sizes.begin(), sizes.end(), expected.begin())) << threads;
    }
  }
  platform::CloseFolder(parent.handle);
}

#ifndef _WIN32
TEST(Measure, KernelFileSystemsCountNothing) {
  // Entered through a folder on another volume, or listed from inside.
  for (const char* kernel : {"/proc", "/sys"}) {
    EXPECT_EQ(Measured(kernel), 0) << kernel;
  }
}
#endif

TEST(Measure, HandlesTreesTenThousandLevelsDeepAndPathsPastPathMax) {
  if (testing::RunningUnderWine()) {
    GTEST_SKIP() << "Wine turns each path into a Unix path, which cannot pass 4096 bytes";
  }
  TempDir dir;
  dir.MakeDeepChain("deep", 10000, 1000);
  // 1000 + 2000 + ... + 10000 + 5
  const std::int64_t expected = 55000 + 5;
  EXPECT_EQ(Measured(dir / "deep"), expected);

  TextList files;
  EnumerateFiles(dir / "deep", "*.*", files, true, true);
  ASSERT_EQ(files.size(), 11u);
  EXPECT_GT(files.back().size(), static_cast<std::size_t>(PATH_MAX));
  EXPECT_EQ(QueryFileSize(files.back()), 5);
  std::int64_t total = 0;
  for (const Text& file : files) total += QueryFileSize(file);
  EXPECT_EQ(total, expected);
}

TEST(Measure, AddsUpLargeFoldersExactly) {
  // Large folders have their sizes read in two halves at once.
  TempDir dir;
  std::int64_t expected = 0;
  for (int i = 0; i < 1000; ++i) {
    dir.MakeFile("big/f" + std::to_string(i), static_cast<std::uint64_t>(i) * 977, true);
    expected += static_cast<std::int64_t>(i) * 977;
  }
  for (int i = 0; i < 49; ++i) dir.MakeFile("big/sub/g" + std::to_string(i), 1);
  EXPECT_EQ(Measured(dir / "big"), expected + 49);
  EXPECT_EQ(SumOfFileSizes(dir / "big"), expected + 49);
}

// Permissions and a child process that gives up root are POSIX's; on
// Windows, folders the user may not read are the platform layer's tests.
#ifndef _WIN32
TEST(Measure, SkipsUnreadableFoldersAndCountsTheRest) {
  TempDir dir;
  dir.MakeFile("t/open/a", 10);
  dir.MakeFile("t/closed/b", 20);
  testing::RunOrFail("chmod 755 '" + dir.path() + "' && chmod 000 '" + dir / "t/closed" + "'");
  // Root reads every folder, so the measuring runs in a child that is not root.
  EXPECT_EXIT(
      {
        if (testing::RunningAsRoot() && !testing::DropRootForNobody()) std::exit(2);
        std::exit(Measured(dir / "t") == 10 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
#endif

TEST(Measure, StopsWhenAskedAfterAFileOrAFolder) {
  TempDir dir;
  dir.MakeFile("t/a", 1);
  dir.MakeFile("t/b", 1);
  dir.MakeFile("t/sub/c", 1);
  int calls = 0;
  EXPECT_FALSE(MeasureFolder(dir / "t", [&] { return ++calls < 2; }).has_value());
  EXPECT_EQ(calls, 2);
  calls = 0;
  EXPECT_EQ(MeasureFolder(dir / "t", [&] { return ++calls > 0; }), 3);
  EXPECT_EQ(calls, 4);  // three files and one subfolder
}

TEST(PumpPendingMessages, RunsTheInstalledHookAfterEveryFileAndFolder) {
  TempDir dir;
  dir.MakeFile("t/a", 1);
  dir.MakeFile("t/sub/b", 1);
  int pumps = 0;
  SetPumpHook([&] { ++pumps; });
  TextList list;
  EnumerateFiles(dir / "t", "*.*", list, true, true);
  SetPumpHook(nullptr);
  EXPECT_EQ(pumps, 3);
  PumpPendingMessages();  // no hook: nothing happens
  EXPECT_EQ(pumps, 3);
}

}  // namespace
}  // namespace appdu
