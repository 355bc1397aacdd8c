/*
 * Exercises the Windows folder-access layer against real trees made by WinTempDir. It covers names
 * that need UTF-16 or WTF-8, directory reads long enough to take several batches, paths past the
 * old length limit, folder links, and sizes and times that need 64 bits, as well as inputs that
 * must be refused. Each test opens folders with OpenFolder or OpenChildFolder and reads them with
 * ReadFolder into a FolderContents. It checks what comes back against what the fixture made, often
 * reaching the same folder a second way and comparing StatFolder identities. Names cross from the
 * fixture's wide strings to the layer's byte strings through Native, so both sides agree on the
 * encoding.
 */
#include "platform/folder_access.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "support/temp_tree.h"
#include "win32_temp_tree.h"

namespace appdu::platform {
namespace {

using testing::WinTempDir;

// Names that code page 936 lacks or that UTF-16 alone can hold.
const std::wstring kChinese = L"\u8F6F\u4EF6\u6570\u636E";  // 软件数据
const std::wstring kEmoji = L"\xD83D\xDE00 smile";          // a surrogate pair
// A trail surrogate with no lead before it: it is not valid UTF-16 text, so it only survives a
// conversion that keeps every unit.
const std::wstring kLoneSurrogate = std::wstring(L"lone") + wchar_t(0xDC01) + L"x";
const std::wstring kDevanagari = L"\u0939\u093F\u0928\u094D\u0926\u0940";

// Gets the expected byte form of one name by having the fixture build a full path and then cutting
// off the base path and its separator. For example, a base of 20 bytes gives substr(21). The
// static base is made once, so repeated calls make no new folders.
std::string Native(const std::wstring& name) {
  // The fixture's own WTF-8: the last component of a path it builds.
  static const WinTempDir base;
  const std::string path = (base / name).bytes();
  return path.substr(base.path().size() + 1);
}

// Closes a handle when the test is done with it.
struct Open {
  FolderHandle handle;
  explicit Open(FolderHandle h) : handle(h) {}
  ~Open() { CloseFolder(handle); }
};

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// A FileRecord flattened to the three compared fields so whole listings can be compared with ==.
// Ordering is by name only, which is enough to sort a single folder's listing.
struct Record {
  std::string name;
  std::uint64_t size;
  EntryKind kind;
  bool operator<(const Record& other) const { return name < other.name; }
  bool operator==(const Record&) const = default;
};

// Sorting the copied records makes the comparison independent of the order in which ReadFolder
// returns entries.
std::vector<Record> SortedFiles(const FolderContents& contents) {
  std::vector<Record> records;
  for (const FileRecord& each : contents.files) records.push_back({each.name, each.size, each.kind});
  std::sort(records.begin(), records.end());
  return records;
}

// Wine keeps names as UTF-8 on the Unix side and cannot store an unpaired
// surrogate; real Windows can.
bool CanHoldUnpairedSurrogates(const WinTempDir& tree) {
  // Making a real file is the probe: an exception from MakeFile means the file system refused the
  // name.
  try {
    tree.MakeFile(kLoneSurrogate + L" probe", 0);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Files get sizes 3, 4, 5 (and 6 when lone surrogates fit), so total is 12 or 18. Each folder
// holds one 11-byte file that must not enter the root's fileBytes. The second half checks that
// every name ReadFolder returned can be handed back to the OS.
TEST(FolderAccess, NamesOutsideCodePage936AreFoundMeasuredAndReachedAgain) {
  WinTempDir tree;
  std::vector<std::wstring> fileNames = {kChinese + L".txt", kEmoji, kDevanagari};
  std::vector<std::wstring> folderNames = {kChinese, kEmoji + L" folder"};
  if (CanHoldUnpairedSurrogates(tree)) {
    fileNames.push_back(kLoneSurrogate);
    folderNames.push_back(kLoneSurrogate + L" folder");
  } else {
    std::printf("This file system cannot hold unpaired surrogates; names with them are left out.\n");
    // Only Wine may lack support for unpaired surrogates; on real Windows the test fails here
    // instead of quietly shrinking.
    ASSERT_TRUE(testing::RunningUnderWine());
  }
  std::vector<Record> expected;
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < fileNames.size(); ++i) {
    // Size 3 + i gives every file a different size, so a size paired with the wrong name fails the
    // comparison.
    tree.MakeFile(fileNames[i], 3 + i);
    expected.push_back({Native(fileNames[i]), 3 + i, EntryKind::File});
    total += 3 + i;
  }
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> expectedFolders;
  for (const std::wstring& folder : folderNames) {
    // MakeFile creates the folder on the way to its inner file. The inner name repeats the
    // folder's name, so the child read also checks a non-ASCII file name.
    tree.MakeFile(folder + L"\\" + folder + L" inner", 11);
    expectedFolders.push_back(Native(folder));
  }

  Open root(OpenFolder(NativePath(tree.path())));
  ASSERT_NE(root.handle, kNoFolder);
  FolderContents contents;
  ASSERT_TRUE(ReadFolder(root.handle, true, true, contents));
  EXPECT_EQ(Sorted(contents.subfolders), Sorted(expectedFolders));
  EXPECT_EQ(SortedFiles(contents), expected);
  // fileCount counts only files directly in the root; the inner files of subfolders are not
  // included.
  EXPECT_EQ(contents.fileCount, fileNames.size());
  EXPECT_EQ(contents.fileBytes, total);

  // Every name read comes back to the OS as it was: by handle and by path.
  for (const std::wstring& folder : folderNames) {
    const std::string name = Native(folder);
    SCOPED_TRACE(name);
    // The name is passed back byte for byte, so a lossy conversion in either direction would make
    // this open fail.
    Open child(OpenChildFolder(root.handle, name));
    ASSERT_NE(child.handle, kNoFolder);
    FolderContents inner;
    EXPECT_TRUE(ReadFolder(child.handle, true, true, inner));
    EXPECT_EQ(SortedFiles(inner), (std::vector<Record>{{Native(folder + L" inner"), 11, EntryKind::File}}));
    Open byPath(OpenFolder(NativePath(tree.path() + "\\" + name)));
    ASSERT_NE(byPath.handle, kNoFolder);
    // The handle chain and the full path must reach the same folder. Identities are compared
    // rather than paths, which may be spelled differently.
    EXPECT_EQ(StatFolder(byPath.handle)->identity, StatFolder(child.handle)->identity);
  }
  for (const FileRecord& file : contents.files) {
    SCOPED_TRACE(file.name);
    const std::optional<EntryStatus> status = StatEntry(root.handle, file.name);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->kind, EntryKind::File);
    EXPECT_EQ(status->size, file.size);
    // The path-based calls must accept the same bytes that the handle-based read produced.
    EXPECT_EQ(EntrySize(NativePath(tree.path() + "\\" + file.name)), file.size);
    EXPECT_TRUE(PathExists(NativePath(tree.path() + "\\" + file.name)));
  }

  std::vector<DirectoryEntry> entries;
  ASSERT_TRUE(ReadDirectory(NativePath(tree.path()), entries));
  std::vector<std::string> folders;
  std::vector<std::string> files;
  // ReadDirectory is the path-based listing; each entry carries only a name and a folder flag, so
  // only names and the file count can be checked.
  for (const DirectoryEntry& each : entries) (each.isFolder ? folders : files).push_back(each.name);
  EXPECT_EQ(Sorted(folders), Sorted(expectedFolders));
  EXPECT_EQ(files.size(), fileNames.size());
}

// One handle is read four times with every mix of names and sizes. Each read goes into a fresh
// FolderContents seeded with a stale "left over" subfolder, which must be replaced. Every read
// must also start again from the first entry, even though the handle was already read to its end.
TEST(FolderAccess, ReadsFillWhatIsAskedForAndStartOverOnTheSameHandle) {
  WinTempDir tree;
  // Enough entries for several batches of the directory read.
  constexpr int kFiles = 1000;
  for (int i = 0; i < kFiles; ++i) tree.MakeFile(L"file-with-a-longish-name-" + std::to_wstring(i), i % 7);
  tree.MakeFolder(L"sub");
  std::uint64_t bytes = 0;
  // Sizes cycle through 0 to 6, and the same sum is built here for comparison.
  for (int i = 0; i < kFiles; ++i) bytes += i % 7;

  Open root(OpenFolder(NativePath(tree.path())));
  struct Ask {
    bool names;
    bool sizes;
  };
  for (const Ask ask : {Ask{true, true}, Ask{false, true}, Ask{true, false}, Ask{false, false}}) {
    SCOPED_TRACE(::testing::Message() << "names " << ask.names << " sizes " << ask.sizes);
    FolderContents contents;
    contents.subfolders.push_back("left over");
    ASSERT_TRUE(ReadFolder(root.handle, ask.names, ask.sizes, contents));
    EXPECT_EQ(contents.subfolders, std::vector<std::string>{"sub"});
    EXPECT_EQ(contents.fileCount, static_cast<std::uint64_t>(kFiles));
    // Turning sizes off leaves fileBytes at 0 while fileCount stays full; turning names off leaves
    // files empty.
    EXPECT_EQ(contents.fileBytes, ask.sizes ? bytes : 0);
    EXPECT_EQ(contents.files.size(), ask.names ? static_cast<std::size_t>(kFiles) : 0u);
  }

  WinTempDir empty;
  Open none(OpenFolder(NativePath(empty.path())));
  FolderContents contents;
  // An empty folder reads as a success with nothing in it, not as a failure.
  EXPECT_TRUE(ReadFolder(none.handle, true, true, contents));
  EXPECT_TRUE(contents.subfolders.empty());
  EXPECT_EQ(contents.fileCount, 0u);
}

TEST(FolderAccess, APathPastTheOldLimitIsOpenedReadAndMeasured) {
  WinTempDir tree;
  const std::wstring name(60, L'n');
  std::wstring relative;
  // Each component is 60 'n' characters and its level digit, with separators only between levels.
  // Six components of 61 characters plus 5 separators add 371 characters below the tree, well past
  // 260.
  for (int level = 0; level < 6; ++level) relative += (level ? L"\\" : L"") + name + std::to_wstring(level);
  tree.MakeFile(relative + L"\\deep.txt", 42);
  const NativePath deepFolder = tree / relative;
  ASSERT_GT(deepFolder.size(), 300u);

  Open deep(OpenFolder(deepFolder));
  ASSERT_NE(deep.handle, kNoFolder);
  FolderContents contents;
  ASSERT_TRUE(ReadFolder(deep.handle, true, true, contents));
  ASSERT_EQ(contents.files.size(), 1u);
  EXPECT_EQ(contents.files[0].name, "deep.txt");
  EXPECT_EQ(contents.files[0].size, 42u);
  EXPECT_EQ(EntrySize(NativePath(deepFolder.bytes() + "\\deep.txt")), 42u);
  EXPECT_TRUE(LastWriteTime(NativePath(deepFolder.bytes() + "\\deep.txt")).has_value());
  EXPECT_TRUE(PathExists(deepFolder));
  std::vector<DirectoryEntry> entries;
  EXPECT_TRUE(ReadDirectory(deepFolder, entries));
  EXPECT_EQ(entries.size(), 1u);

  // Down the same chain one handle at a time.
  FolderHandle at = OpenFolder(NativePath(tree.path()));
  for (int level = 0; level < 6 && at != kNoFolder; ++level) {
    const FolderHandle next = OpenChildFolder(at, Native(name + std::to_wstring(level)));
    CloseFolder(at);
    at = next;
  }
  ASSERT_NE(at, kNoFolder);
  EXPECT_EQ(StatFolder(at)->identity, StatFolder(deep.handle)->identity);
  CloseFolder(at);
}

TEST(FolderAccess, LinksAreNotEnteredAndCountTheirOwnSize) {
  WinTempDir tree;
  tree.MakeFile(L"inside\\data.bin", 100);
  const std::wstring treeWide = tree.Wide(L"").substr(4);  // "C:\...\appdu-test-N\"
  // Link targets are given without the extended prefix or the final separator.
  const std::wstring treeFolder = treeWide.substr(0, treeWide.size() - 1);
  // "inside\loop" points back at the tree itself, making a cycle, and "drive root" points at C:\.
  // If either link cannot be made, the test skips.
  if (!tree.MakeFolderLink(L"inside\\loop", treeFolder) || !tree.MakeFolderLink(L"drive root", L"C:\\")) {
    GTEST_SKIP() << "no folder link can be made here";
  }

  Open root(OpenFolder(NativePath(tree.path())));
  FolderContents contents;
  ASSERT_TRUE(ReadFolder(root.handle, true, true, contents));
  EXPECT_EQ(contents.subfolders, std::vector<std::string>{"inside"});
  ASSERT_EQ(contents.files.size(), 1u);
  EXPECT_EQ(contents.files[0].name, "drive root");
  EXPECT_EQ(contents.files[0].kind, EntryKind::Link);
  EXPECT_EQ(contents.files[0].size, 0u);

  Open inside(OpenChildFolder(root.handle, "inside"));
  // The contents from the root read are reused here, so ReadFolder must discard them before
  // filling in the inside folder.
  ASSERT_TRUE(ReadFolder(inside.handle, true, true, contents));
  EXPECT_TRUE(contents.subfolders.empty());
  EXPECT_EQ(SortedFiles(contents),
            (std::vector<Record>{{"data.bin", 100, EntryKind::File}, {"loop", 0, EntryKind::Link}}));

  // Never opened as a child; seen as a link on its own.
  EXPECT_EQ(OpenChildFolder(root.handle, "drive root"), kNoFolder);
  EXPECT_EQ(OpenChildFolder(inside.handle, "loop"), kNoFolder);
  EXPECT_EQ(StatEntry(inside.handle, "loop")->kind, EntryKind::Link);
  EXPECT_EQ(StatEntry(root.handle, "drive root")->kind, EntryKind::Link);

  // A path typed by a user goes through the link, to the same folder.
  Open throughLoop(OpenFolder(NativePath(tree.path() + "\\inside\\loop")));
  ASSERT_NE(throughLoop.handle, kNoFolder);
  EXPECT_EQ(StatFolder(throughLoop.handle)->identity, StatFolder(root.handle)->identity);
  Open throughRoot(OpenFolder(NativePath(tree.path() + "\\drive root")));
  Open driveRoot(OpenFolder(NativePath("C:\\")));
  ASSERT_NE(throughRoot.handle, kNoFolder);
  EXPECT_EQ(StatFolder(throughRoot.handle)->identity, StatFolder(driveRoot.handle)->identity);

  // The folder listing still shows a link to a folder as a folder.
  std::vector<DirectoryEntry> entries;
  ASSERT_TRUE(ReadDirectory(NativePath(tree.path()), entries));
  // Both root entries, "inside" and the link "drive root", must be flagged as folders.
  for (const DirectoryEntry& each : entries) EXPECT_TRUE(each.isFolder) << each.name;
}

TEST(FolderAccess, SizesPastFourGibibytesAreWhole) {
  WinTempDir tree;
  constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
  // 3 GiB: the low half has its top bit set; 5 GiB: the high half is 1.
  tree.MakeFile(L"three", 3 * kGiB, true);
  tree.MakeFile(L"five", 5 * kGiB, true);
  Open root(OpenFolder(NativePath(tree.path())));
  FolderContents contents;
  ASSERT_TRUE(ReadFolder(root.handle, true, true, contents));
  EXPECT_EQ(SortedFiles(contents),
            (std::vector<Record>{{"five", 5 * kGiB, EntryKind::File}, {"three", 3 * kGiB, EntryKind::File}}));
  // 8 GiB does not fit in 32 bits, so any truncation of a size or of the sum shows here.
  EXPECT_EQ(contents.fileBytes, 8 * kGiB);
  EXPECT_EQ(EntrySize(tree / L"three"), 3 * kGiB);
  EXPECT_EQ(EntrySize(tree / L"five"), 5 * kGiB);
  EXPECT_EQ(StatEntry(root.handle, "three")->size, 3 * kGiB);
}

TEST(FolderAccess, LastWriteTimesAreSixtyFourBitSeconds) {
  WinTempDir tree;
  tree.MakeFile(L"folder\\file", 1);
  // (1 << 31) + 100 is past a signed 32-bit count, and the negative value is before zero, so both
  // need the full 64 bits.
  const std::int64_t times[] = {0, 1'000'000'000, (std::int64_t{1} << 31) + 100, 4'102'444'800, -100'000'000};
  Open root(OpenFolder(NativePath(tree.path())));
  for (const std::int64_t time : times) {
    SCOPED_TRACE(time);
    tree.SetModified(L"folder", time);
    // The file gets time + 1 so that a stat of the folder and a stat of its file cannot be
    // mistaken for each other.
    tree.SetModified(L"folder\\file", time + 1);
    // The folder is reopened after each change of times, so each StatFolder reads the new value.
    Open folder(OpenChildFolder(root.handle, "folder"));
    EXPECT_EQ(StatFolder(folder.handle)->lastWrite, time);
    EXPECT_EQ(StatEntry(root.handle, "folder")->lastWrite, time);
    EXPECT_EQ(StatEntry(folder.handle, "file")->lastWrite, time + 1);
    EXPECT_EQ(LastWriteTime(tree / L"folder\\file"), time + 1);
  }
}

TEST(FolderAccess, IdentitiesTellFoldersApart) {
  WinTempDir tree;
  tree.MakeFolder(L"a");
  tree.MakeFolder(L"b");
  Open a(OpenFolder(tree / L"a"));
  // The dot-dot and the trailing separator must resolve to the same folder as "a".
  Open a2(OpenFolder(tree / L"a\\..\\a\\"));
  Open b(OpenFolder(tree / L"b"));
  ASSERT_NE(a2.handle, kNoFolder);
  EXPECT_EQ(StatFolder(a.handle)->identity, StatFolder(a2.handle)->identity);
  EXPECT_NE(StatFolder(a.handle)->identity, StatFolder(b.handle)->identity);
  EXPECT_FALSE(IsVirtualFileSystem(a.handle));
}

TEST(FolderAccess, WhatIsNotAFolderIsNotOpened) {
  WinTempDir tree;
  tree.MakeFile(L"file", 1);
  tree.MakeFolder(L"folder");
  EXPECT_EQ(OpenFolder(tree / L"file"), kNoFolder);
  EXPECT_EQ(OpenFolder(tree / L"missing"), kNoFolder);
  EXPECT_EQ(OpenFolder(NativePath(tree.path() + "\\\xFF")), kNoFolder);
  Open root(OpenFolder(NativePath(tree.path())));
  // Each of these is refused as a child: empty, dot, dot-dot, a file, a missing name, a name with
  // separators that climbs out, and a byte sequence cut short.
  for (const char* name : {"", ".", "..", "file", "missing", "folder\\..\\..", "\xC3"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(OpenChildFolder(root.handle, name), kNoFolder);
  }
  EXPECT_EQ(StatEntry(root.handle, "missing"), std::nullopt);
  EXPECT_EQ(OpenChildFolder(kNoFolder, "folder"), kNoFolder);
  FolderContents contents;
  EXPECT_FALSE(ReadFolder(kNoFolder, true, true, contents));
  EXPECT_EQ(EntrySize(tree / L"missing"), std::nullopt);
  EXPECT_EQ(EntrySize(NativePath("")), std::nullopt);
  EXPECT_FALSE(PathExists(tree / L"missing"));
  EXPECT_FALSE(PathExists(NativePath("")));
  // The vector is seeded with a stale entry: a failed read must still leave it empty.
  std::vector<DirectoryEntry> entries{{"stale", false}};
  EXPECT_FALSE(ReadDirectory(tree / L"missing", entries));
  EXPECT_TRUE(entries.empty());
}

}  // namespace
}  // namespace appdu::platform
