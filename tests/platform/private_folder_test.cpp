// The window's private folder: made for this user, gone with its object, and
// removed by a later run only once its maker has ended.
#include "platform/private_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_tree.h"

namespace appdu::platform {
namespace {

using testing::RunOrFail;
using testing::TempDir;

// lstat, not stat: a link counts as present even when its target is gone.
bool Exists(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

// Reads the whole file as raw bytes; a missing file gives an empty string.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

void Write(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// A process of its own that makes a private folder and ends without
// removing it, at once or when `Release` is called.
class FolderMaker {
 public:
  // Two pipes: the child sends the folder's path up one and blocks on the other until the parent
  // closes its end; with stayRunning false the parent lets it go as soon as the path has arrived.
  explicit FolderMaker(bool stayRunning) {
    int toParent[2], fromParent[2];
    if (pipe(toParent) != 0 || pipe(fromParent) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      close(toParent[0]);
      close(fromParent[1]);
      std::optional<PrivateFolder> folder = PrivateFolder::Make();
      // A failed Make sends an empty path, which the tests check before using it.
      const std::string path = folder ? folder->path().bytes() : "";
      if (write(toParent[1], path.data(), path.size()) < 0) _exit(1);
      close(toParent[1]);
      char byte;
      // read returns 0 once the parent closes the write end, which is how Release ends the child;
      // no byte is ever sent.
      if (stayRunning && read(fromParent[0], &byte, 1) < 0) _exit(1);
      _exit(0);  // no destructor runs: the folder is abandoned
    }
    // The parent must close its copy of the child's write end, or the read loop below would never
    // see end of file.
    close(toParent[1]);
    close(fromParent[0]);
    release_ = fromParent[1];
    // Reads until the child closes its end, so the path arrives whole even if it comes in pieces.
    char buffer[4096];
    ssize_t length;
    while ((length = read(toParent[0], buffer, sizeof buffer)) > 0) path_.append(buffer, length);
    close(toParent[0]);
    if (!stayRunning) Release();
  }
  ~FolderMaker() { Release(); }

  // Closing the write end wakes the child, and waitpid reaps it, so the maker has ended when this
  // returns; pid_ 0 makes later calls, the destructor's included, do nothing.
  void Release() {
    if (pid_ <= 0) return;
    close(release_);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }
  const std::string& path() const { return path_; }

 private:
  pid_t pid_ = 0;
  int release_ = -1;
  std::string path_;
};

class PrivateFolderTest : public ::testing::Test {
 protected:
  // TMPDIR points at tmp_, so every private folder lands there, as the prefix check below
  // confirms.
  void SetUp() override { setenv("TMPDIR", tmp_.path().c_str(), 1); }
  void TearDown() override { unsetenv("TMPDIR"); }
  TempDir tmp_;
  TempDir outside_;
};

TEST_F(PrivateFolderTest, IsThisUsersAloneAndGoesWithAllItHoldsLinksNotFollowed) {
  outside_.MakeFile("keep", 3);
  std::string path;
  {
    std::optional<PrivateFolder> folder = PrivateFolder::Make();
    ASSERT_TRUE(folder);
    path = folder->path().bytes();
    // rfind at position 0 is a prefix test: the folder must sit directly under tmp_ with the
    // "appdu-" prefix.
    EXPECT_EQ(path.rfind(tmp_.path() + "/appdu-", 0), 0u) << path;
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_EQ(status.st_uid, geteuid());
    // A nested file plus two links leading outside, to a folder and to a file, show that removal
    // descends into folders but never through links.
    RunOrFail("mkdir -p '" + path + "/.pki/nssdb' && touch '" + path + "/.pki/nssdb/cert9.db' && ln -s '" +
              outside_.path() + "' '" + path + "/link' && ln -s '" + outside_.path() + "/keep' '" + path +
              "/.pki/file-link'");
    // A moved-from object removes nothing.
    PrivateFolder moved(std::move(*folder));
    // Resetting the moved-from object must leave everything in place; the folder goes only when
    // `moved` leaves the block.
    folder.reset();
    EXPECT_TRUE(Exists(path + "/.pki/nssdb/cert9.db"));
  }
  EXPECT_FALSE(Exists(path));
  // The file the links pointed at survives the removal.
  EXPECT_TRUE(Exists(outside_ / "keep"));
}

TEST_F(PrivateFolderTest, OnlyFoldersWhoseMakerHasEndedAreRemovedLater) {
  outside_.MakeFile("keep", 3);
  FolderMaker ended(false);
  FolderMaker running(true);
  ASSERT_FALSE(ended.path().empty());
  ASSERT_FALSE(running.path().empty());
  // A link inside the ended maker's folder points outside; removing that folder must not follow
  // it.
  RunOrFail("ln -s '" + outside_.path() + "' '" + ended.path() + "/link'");
  const std::optional<PrivateFolder> own = PrivateFolder::Make();
  ASSERT_TRUE(own);

  // A record naming a running process with another start time: the number
  // was reused, the maker has ended.
  const std::string runningRecord = Read(running.path() + "/.appdu-maker");
  // Everything before the "start" line is kept and the start time replaced, so the record names a
  // live process id with a start time that does not match.
  const std::size_t start = runningRecord.find("\nstart ");
  ASSERT_NE(start, std::string::npos) << runningRecord;
  tmp_.MakeFolder("appdu-reused");
  Write(tmp_ / "appdu-reused/.appdu-maker", runningRecord.substr(0, start) + "\nstart 1\n");

  // What no maker of ours left, or cannot be told apart from that, stays.
  const std::string endedRecord = Read(ended.path() + "/.appdu-maker");
  tmp_.MakeFile("appdu-by-hand/data", 5);
  tmp_.MakeFolder("appdu-cut-short");
  // The record loses its last three bytes, so it is incomplete and must not count as ended.
  Write(tmp_ / "appdu-cut-short/.appdu-maker", endedRecord.substr(0, endedRecord.size() - 3));
  tmp_.MakeFolder("not-appdu");
  // A valid record under a name without the "appdu-" prefix is never a candidate.
  Write(tmp_ / "not-appdu/.appdu-maker", endedRecord);
  outside_.MakeFolder("target");
  Write(outside_ / "target/.appdu-maker", endedRecord);
  // A link with a candidate name whose target holds a valid record is neither followed nor
  // removed.
  tmp_.MakeLink("appdu-link", outside_ / "target");
  tmp_.MakeFile("appdu-file", 1);
  // Making a folder owned by another user needs root, so that case runs only as root.
  const bool asRoot = testing::RunningAsRoot();
  if (asRoot) {
    tmp_.MakeFolder("appdu-nobody");
    Write(tmp_ / "appdu-nobody/.appdu-maker", endedRecord);
    RunOrFail("chown -R nobody '" + (tmp_ / "appdu-nobody") + "'");
  } else {
    std::printf("Not root: a folder of another user cannot be made; that case is not checked.\n");
  }

  // Only the ended maker's folder and "appdu-reused" qualify; the running maker's folder and this
  // process's own stay.
  EXPECT_EQ(RemoveAbandonedPrivateFolders(), 2);
  EXPECT_FALSE(Exists(ended.path()));
  EXPECT_FALSE(Exists(tmp_ / "appdu-reused"));
  EXPECT_TRUE(Exists(outside_ / "keep"));
  EXPECT_TRUE(Exists(running.path() + "/.appdu-maker"));
  EXPECT_TRUE(Exists(own->path().bytes() + "/.appdu-maker"));
  EXPECT_TRUE(Exists(tmp_ / "appdu-by-hand/data"));
  EXPECT_TRUE(Exists(tmp_ / "appdu-cut-short/.appdu-maker"));
  EXPECT_TRUE(Exists(tmp_ / "not-appdu/.appdu-maker"));
  EXPECT_TRUE(Exists(tmp_ / "appdu-link"));
  EXPECT_TRUE(Exists(outside_ / "target/.appdu-maker"));
  EXPECT_TRUE(Exists(tmp_ / "appdu-file"));
  if (asRoot) {
    EXPECT_TRUE(Exists(tmp_ / "appdu-nobody/.appdu-maker"));
  }

  // Once the running maker is reaped, its folder counts as abandoned and a second pass removes it,
  // while own stays because this process is still alive.
  running.Release();
  EXPECT_EQ(RemoveAbandonedPrivateFolders(), 1);
  EXPECT_FALSE(Exists(running.path()));
  EXPECT_TRUE(Exists(own->path().bytes()));
}

}  // namespace
}  // namespace appdu::platform
