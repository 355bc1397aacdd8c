/*
 * Tests a listing session moving down and up through a temporary tree of folders and files of
 * known sizes. It uses ListFolder, ListSelectedFolder and ListParentFolder on a ListingSession
 * wired to fake controls and a fixed clock. Each test starts from HomeFolder(), which the fixture
 * points into the tree through the profile variable. The test then checks the session's current
 * folder, the folder pane and the listed paths after every move.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/listing.h"
#include "navigation/navigation.h"
#include "navigation/scoped_environment.h"
#include "support/front_end_fakes.h"
#include "support/system_path.h"
#include "support/temp_tree.h"

namespace appdu {
namespace {

using testing::FakeControls;
using testing::FixedClock;
using testing::ScopedEnvironment;
using testing::TempDir;

// A profile "<tmp>/home/user" with application data where the system keeps
// it: in the profile itself on POSIX, in its "AppData" folder on Windows. The
// data folder holds .cache/big (3000 bytes) and .config (10 bytes); "other"
// (1 byte) is beside it.
#ifdef _WIN32
const std::string kProfileVariable = "USERPROFILE";
const std::string kData = "/home/user/AppData";
const std::string kOther = "/home/user/other";
const std::string kUp = "/home/user";
const std::string kUpUp = "/home";
#else
const std::string kProfileVariable = "HOME";
const std::string kData = "/home/user";
const std::string kOther = "/home/other";
const std::string kUp = "/home";
// An empty kUpUp makes Tree(kUpUp + "/") the temporary folder itself, two levels above the
// profile.
const std::string kUpUp = "";
#endif

class NavigationSequenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.MakeFolder(kData + "/.cache/big");
    tree_.MakeFile(kData + "/.cache/big/blob", 3000);
    tree_.MakeFolder(kData + "/.config");
    tree_.MakeFile(kData + "/.config/settings", 10);
    tree_.MakeFolder(kOther);
    tree_.MakeFile(kOther + "/file", 1);
    // The member that saves the environment is already constructed by SetUp, so replacing the
    // environment here leaves it able to hold what was there before.
    ScopedEnvironment::Replace({kProfileVariable + "=" + Tree("/home/user")});
  }

  // A path below the temporary folder, with the system's separators.
  Text Tree(const std::string& relative) const { return testing::SystemPath(tree_.path() + relative); }

  ScopedEnvironment savedEnvironment_;
  TempDir tree_;
  FakeControls controls_;
  FixedClock clock_{2000000000};
  // Members are built in declaration order, so session_ must stay below controls_ and clock_,
  // which it is built from.
  ListingSession session_{controls_, clock_};
};

TEST_F(NavigationSequenceTest, UpTwiceFromTheHomeFolder) {
  ListFolder(session_, HomeFolder());
  EXPECT_EQ(session_.currentFolder, Tree(kData + "/"));
  EXPECT_EQ(controls_.Paths(), (std::vector<Text>{Tree(kData + "/.cache"), Tree(kData + "/.config")}));

  ListParentFolder(session_);
  EXPECT_EQ(session_.currentFolder, Tree(kUp + "/"));
  EXPECT_EQ(controls_.panes[kFolderPane], Tree(kUp + "/"));
  // On POSIX, one step above the data folder lists /home/user and /home/other, each as a folder
  // row.
  EXPECT_EQ(controls_.Paths(), (std::vector<Text>{Tree(kData), Tree(kOther)}));

  ListParentFolder(session_);
  EXPECT_EQ(session_.currentFolder, Tree(kUpUp + "/"));
  EXPECT_EQ(controls_.Paths(), (std::vector<Text>{Tree(kUp)}));
}

TEST_F(NavigationSequenceTest, DownListsTheRowTextThenUpListsItsParent) {
  ListFolder(session_, HomeFolder());
  ASSERT_EQ(controls_.CellText(0, kPathColumn), Tree(kData + "/.cache"));
  controls_.selectedRow = 0;

  ListSelectedFolder(session_);
  // A folder listed from a row keeps the row's text without a trailing separator. Going back up
  // gives the parent with one.
  EXPECT_EQ(session_.currentFolder, Tree(kData + "/.cache"));
  EXPECT_EQ(controls_.panes[kFolderPane], Tree(kData + "/.cache"));
  EXPECT_EQ(controls_.Paths(), (std::vector<Text>{Tree(kData + "/.cache/big")}));

  ListParentFolder(session_);
  EXPECT_EQ(session_.currentFolder, Tree(kData + "/"));
  EXPECT_EQ(controls_.Paths(), (std::vector<Text>{Tree(kData + "/.cache"), Tree(kData + "/.config")}));
}

TEST_F(NavigationSequenceTest, DownWithoutASelectedRowDoesNothing) {
  ListFolder(session_, HomeFolder());
  // The removal count and rows are recorded so the checks can prove that nothing was listed again.
  // listingsStarted stays at the 1 from the first ListFolder.
  const int removals = controls_.rowsRemoved;
  const auto rows = controls_.rows;
  controls_.selectedRow = -1;

  ListSelectedFolder(session_);
  EXPECT_EQ(session_.currentFolder, Tree(kData + "/"));
  EXPECT_EQ(controls_.rowsRemoved, removals);
  EXPECT_EQ(controls_.rows, rows);
  EXPECT_EQ(session_.listingsStarted, 1u);
}

TEST_F(NavigationSequenceTest, UpFromTheRootListsTheEmptyTextEveryTime) {
  // Listing the root would measure the whole machine: stop each listing at
  // its first pump, after the folder and the status bar have been set.
  session_.pump = EventPump::AtEveryCall([this] { session_.stopRequested = true; });
  session_.currentFolder = testing::SystemPath("/");
  // The parent of the root is the empty text, and its parent is the empty text again. Each move
  // still starts a listing, so rowsRemoved equals the move number.
  for (int time = 1; time <= 2; ++time) {
    // Setting the pane first shows that each move rewrites it to the empty text.
    controls_.panes[kFolderPane] = "unchanged";
    ListParentFolder(session_);
    EXPECT_EQ(session_.currentFolder, "") << "move " << time;
    EXPECT_EQ(controls_.panes[kFolderPane], "") << "move " << time;
    EXPECT_EQ(controls_.rowsRemoved, time);
  }
  EXPECT_EQ(session_.listingsStarted, 2u);
  // A default pump replaces the stopping callback, which captures this.
  session_.pump = EventPump();
}

}  // namespace
}  // namespace appdu
