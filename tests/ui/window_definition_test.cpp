// The toolkit-free window: its texts in the form the controls take, the
// operation each user action runs, and the first steps of every start.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "navigation/navigation.h"
#include "support/front_end_fakes.h"
#include "support/system_path.h"
#include "support/temp_tree.h"
#include "ui/user_actions.h"
#include "ui/window_start.h"
#include "ui/window_texts.h"

// Last: on Windows it brings <windows.h>, whose MessageBox macro would rename
// the message box of the headers above.
#include "navigation/scoped_environment.h"
#undef MessageBox

namespace appdu {
namespace {

using testing::FakeControls;
using testing::FixedClock;
using testing::RecordingMessageBox;
using testing::RecordingWebView;
using testing::RefusingMessageBox;
using testing::ScopedEnvironment;
using testing::TempDir;

TEST(WindowTexts, AreTheCodePage936BytesOfTheirUtf8Source) {
  struct Case {
    std::string_view utf8;
    const char* bytes;
  };
  for (const Case& c : {
           Case{kWindowTitleUtf8, "\xD3\xA6\xD3\xC3\xCA\xFD\xBE\xDD\xCE\xC4\xBC\xFE\xBC\xD0\xB4\xF3\xD0\xA1"},
           Case{kColumnHeadersUtf8[0], "\xCB\xF7\xD2\xFD"},
           Case{kColumnHeadersUtf8[1], "\xC2\xB7\xBE\xB6"},
           Case{kColumnHeadersUtf8[2], "\xD0\xDE\xB8\xC4\xCA\xB1\xBC\xE4"},
           Case{kColumnHeadersUtf8[3], "\xB4\xF3\xD0\xA1"},
           Case{kButtonCaptionsUtf8[0], "\xC9\xCF\xBC\xB6"},
           Case{kButtonCaptionsUtf8[1], "\xCF\xC2\xBC\xB6"},
           Case{kButtonCaptionsUtf8[2], "\xCB\xD1\xCB\xF7"},
           Case{kButtonCaptionsUtf8[3], "\xC9\xBE\xB3\xFD"},
           Case{kHintPaneUtf8, "\xCC\xE1\xCA\xBE"},
           Case{kDisclaimerTextUtf8,
                "\xCA\xB9\xD3\xC3\xB1\xBE\xC8\xED\xBC\xFE\xB4\xE6\xD4\xDA\xB7\xE7\xCF\xD5\xA3\xAC\xCB\xF9\xD4"
                "\xEC"
                "\xB3\xC9\xB5\xC4\xC8\xCE\xBA\xCE\xCB\xF0\xCA\xA7\xA3\xAC\xD7\xF7\xD5\xDF\xB2\xBB\xB3\xD0\xB5"
                "\xA3"
                "\xC8\xCE\xBA\xCE\xD4\xF0\xC8\xCE\xA1\xA3"},
           Case{kDisclaimerTitleUtf8, "\xC3\xE2\xD4\xF0\xC9\xF9\xC3\xF7:"},
           Case{kOkCaptionUtf8, "\xC8\xB7\xB6\xA8"},
           Case{kCancelCaptionUtf8, "\xC8\xA1\xCF\xFB"},
       }) {
    EXPECT_EQ(WindowText(c.utf8), Text(c.bytes)) << c.utf8;
  }
}

// A profile "<tmp>/home/user" whose application data (in the profile on
// POSIX, in its AppData on Windows) holds one folder of 3000 bytes.
#ifdef _WIN32
const std::string kProfileVariable = "USERPROFILE";
const std::string kData = "/home/user/AppData";
#else
const std::string kProfileVariable = "HOME";
const std::string kData = "/home/user";
#endif

class WindowDefinitionTest : public ::testing::Test, protected StartingWindow {
 protected:
  void SetUp() override {
    tree_.MakeFile(kData + "/.cache/blob", 3000);
    ScopedEnvironment::Replace({kProfileVariable + "=" + testing::SystemPath(tree_.path() + "/home/user")});
  }

  bool MakeVisible() override {
    steps_.push_back(visible_ ? "visible" : "closed");
    return visible_;
  }
  void ListingEnded(const std::string& failure) override {
    steps_.push_back("listing ended " + failure + "after " + std::to_string(controls_.rows.size()) + " rows");
  }

  WindowParts Parts() { return {session_, webView_, notices_, revealState_}; }

  ScopedEnvironment savedEnvironment_;
  TempDir tree_;
  FakeControls controls_;
  FixedClock clock_{2000000000};
  ListingSession session_{controls_, clock_};
  RecordingWebView webView_;
  RecordingMessageBox notices_;
  RevealState revealState_;
  bool visible_ = true;
  std::vector<std::string> steps_;
};

// The fixture stands in for the window that StartWindow drives, so the order of steps_ shows that
// the disclaimer comes first, the window is made visible next, and the listing ends last.
TEST_F(WindowDefinitionTest, AnAcceptedDisclaimerShowsTheWindowThenGivesTheUserAgentThenListsTheHome) {
  RecordingMessageBox disclaimer;
  disclaimer.onShow = [this] { steps_.push_back("disclaimer"); };
  // StartWindow returns true once the disclaimer is accepted; the user agent is handed over
  // exactly once, and no URL is loaded at start.
  EXPECT_TRUE(StartWindow(*this, disclaimer, Parts()));
  EXPECT_EQ(disclaimer.texts, std::vector<Text>{WindowText(kDisclaimerTextUtf8)});
  EXPECT_EQ(disclaimer.titles, std::vector<Text>{WindowText(kDisclaimerTitleUtf8)});
  EXPECT_FALSE(disclaimer.okOnly);  // OK and Cancel
  // The listing starts only after MakeVisible returned true, so "listing ended" can never come
  // before "visible".
  EXPECT_EQ(steps_, (std::vector<std::string>{"disclaimer", "visible", "listing ended after 1 rows"}));
  EXPECT_EQ(webView_.userAgents, std::vector<Text>{kUserAgent});
  EXPECT_TRUE(webView_.urls.empty());
  EXPECT_EQ(session_.currentFolder, HomeFolder());
  // The one row is the ".cache" folder made in SetUp: 3000 / 1024 = 2.9297, shown as "2.93KB".
  EXPECT_EQ(controls_.rows.at(0)[kSizeColumn], "2.93KB");
  EXPECT_TRUE(notices_.texts.empty());
}

TEST_F(WindowDefinitionTest, ARefusedDisclaimerOrAWindowClosedMeanwhileListsNothing) {
  RefusingMessageBox refusing;
  // A refused disclaimer makes StartWindow return false after one showing, before MakeVisible is
  // ever called.
  EXPECT_FALSE(StartWindow(*this, refusing, Parts()));
  EXPECT_EQ(refusing.shown, 1);
  EXPECT_TRUE(steps_.empty());  // never made visible

  // Accepted, but the window was closed while the disclaimer was up.
  visible_ = false;
  RecordingMessageBox accepting;
  // An accepted disclaimer still returns true, but MakeVisible now reports "closed". Nothing after
  // it runs: no user agent, no listing, no rows removed.
  EXPECT_TRUE(StartWindow(*this, accepting, Parts()));
  EXPECT_EQ(steps_, std::vector<std::string>{"closed"});

  // These checks cover both starts together, since the fixture's fakes are shared by both
  // StartWindow calls.
  EXPECT_TRUE(webView_.userAgents.empty());
  EXPECT_EQ(session_.listingsStarted, 0u);
  EXPECT_EQ(controls_.rowsRemoved, 0);
}

TEST_F(WindowDefinitionTest, EachActionRunsItsOperationOnTheSelectedRow) {
  const Text data = testing::SystemPath(tree_.path() + kData);
  // Listing the application data folder gives the single ".cache" row; its path cell is the folder
  // the later actions work on.
  ListFolder(session_, data);
  ASSERT_EQ(controls_.rows.size(), 1u);
  const Text cache = controls_.rows[0][kPathColumn];

  // With no row selected, 搜索 searches for nothing and 下级 lists nothing.
  EXPECT_EQ(RunUserAction(UserAction::ListSelected, Parts()), "");
  // ListSelected with no row selected returns "" and starts no listing, so the count stays at the
  // one listing above.
  EXPECT_EQ(session_.listingsStarted, 1u);
  EXPECT_EQ(RunUserAction(UserAction::Search, Parts()), "");
  // Search with no row selected still loads a URL, namely the one built for an empty query.
  EXPECT_EQ(webView_.urls, std::vector<Text>{BuildSearchUrl("")});

  // From here on, each action takes row 0, the cache folder, as its target.
  controls_.selectedRow = 0;
  RunUserAction(UserAction::Search, Parts());
  EXPECT_EQ(webView_.urls.back(), BuildSearchUrl(cache));
  RunUserAction(UserAction::ListSelected, Parts());
  EXPECT_EQ(session_.currentFolder, cache);
  RunUserAction(UserAction::ListParent, Parts());
  EXPECT_EQ(session_.currentFolder, ParentFolder(cache));
  // Three listings in all: the data folder, the cache folder, then the cache folder's parent.
  EXPECT_EQ(session_.listingsStarted, 3u);
  EXPECT_TRUE(notices_.texts.empty());
}

}  // namespace
}  // namespace appdu
