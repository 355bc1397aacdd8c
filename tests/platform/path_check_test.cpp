// What the console report checks before it lists a folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/file_system.h"
#include "support/temp_tree.h"

namespace appdu::platform {
namespace {

// One tree holds every kind the check tells apart: folder, file, links to each, a dangling link, a
// link naming itself and a named pipe.
TEST(CheckPathTest, TellsWhatAPathNamesFollowingLinks) {
  testing::TempDir tree;
  tree.MakeFolder("folder/inner");
  tree.MakeFile("file", 3);
  tree.MakeLink("link-to-folder", "folder");
  tree.MakeLink("link-to-file", "file");
  tree.MakeLink("broken-link", "nowhere");
  tree.MakeLink("loop", "loop");
  testing::RunOrFail("mkfifo '" + (tree / "fifo") + "'");

  const struct {
    std::string path;
    PathKind kind;
  } cases[] = {
      {tree.path(), PathKind::Folder},
      {tree / "folder/inner/", PathKind::Folder},
      {tree / "link-to-folder", PathKind::Folder},
      {tree / "file", PathKind::File},
      {tree / "link-to-file", PathKind::File},
      {tree / "fifo", PathKind::Fifo},
      {"/dev/null", PathKind::Device},
      {"", PathKind::Missing},
      {tree / "missing", PathKind::Missing},
      {tree / "broken-link", PathKind::Missing},
      {tree / "file/below-a-file", PathKind::Missing},
      // A separator after a name asks for a folder: what is there is not one.
      {tree / "file/", PathKind::File},
      {tree / "link-to-file//", PathKind::File},
      {tree / "fifo/", PathKind::Fifo},
      {tree / "missing/", PathKind::Missing},
      {tree / "loop", PathKind::Unreachable},
  };
  for (const auto& c : cases) {
    const PathCheck check = CheckPath(NativePath(c.path));
    EXPECT_EQ(check.kind, c.kind) << c.path;
    // Only a folder is reported as readable; a file reached through a link is not.
    EXPECT_EQ(check.readable, c.kind == PathKind::Folder) << c.path;
    // Only an unreachable path, here the self-referencing link, carries problem text; missing
    // paths, a broken link and a name below a file report their kind alone.
    EXPECT_EQ(check.problem.empty(), c.kind != PathKind::Unreachable) << c.path << ": " << check.problem;
  }
}

// The 3000 "/d" levels add 6000 bytes to the path, well past common path-length limits, yet the
// check must still resolve it.
TEST(CheckPathTest, FindsAFolderPastThePathLengthLimit) {
  testing::TempDir tree;
  tree.MakeDeepChain("deep", 3000, 1000);
  std::string path = tree / "deep";
  for (int level = 0; level < 3000; ++level) path += "/d";
  const PathCheck check = CheckPath(NativePath(path));
  EXPECT_EQ(check.kind, PathKind::Folder);
  EXPECT_TRUE(check.readable);
  // A file named "last" at the chain's bottom must be found at that depth.
  EXPECT_EQ(CheckPath(NativePath(path + "/last")).kind, PathKind::File);
}

// EXPECT_EXIT runs the body in a child process, so dropping root there leaves the test's own user
// as it was; exit code 2 marks a failed drop and 1 a wrong answer.
TEST(CheckPathTest, SaysWhyAFolderCannotBeRead) {
  testing::TempDir tree;
  tree.MakeFolder("closed");
  // The tree gets mode 755, so the refusal comes from "closed" alone, whose mode 0 takes away
  // every permission.
  testing::RunOrFail("chmod 755 '" + tree.path() + "' && chmod 0 '" + (tree / "closed") + "'");
  // Root reads every folder: look as an ordinary user.
  EXPECT_EXIT(
      {
        if (testing::RunningAsRoot() && !testing::DropRootForNobody()) std::exit(2);
        const PathCheck check = CheckPath(NativePath(tree / "closed"));
        std::exit(check.kind == PathKind::Folder && !check.readable && !check.problem.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace appdu::platform
