// The window against real folder trees: what the first listing shows, the
// moves up and down, a listing started inside another, closing during a
// listing, and which operation each user action starts.
#include <gtest/gtest.h>

#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWebEngineView>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analysis/enumeration.h"
#include "analysis/listing.h"
#include "encoding/native_name.h"
#include "lookup/search_query.h"
#include "support/temp_tree.h"
#include "ui/qt/display_text.h"
#include "ui/qt/main_window.h"
#include "ui/qt/qt_controls.h"
#include "ui/window_test_support.h"

namespace appdu::qt {
namespace {

using testing::FileUri;
using testing::PrivateBusWithFileManager;
using testing::RecordingMessageBox;
using testing::RecordingWebView;
using testing::TempDir;
using testing::WaitFor;

// These values index window->Button in the caption order that ControlsSitWhereTheyBelong checks:
// 上级, 下级, 搜索, 删除.
enum Button { kUp = 0, kDown = 1, kSearch = 2, kDelete = 3 };

// Turns a native path string into Text through platform::NativePath. This is the form that cells,
// status panes and the session's folder compare against.
Text T(const std::string& native) { return TextFromNative(platform::NativePath(native)); }

// Builds the expected URL from kSearchHost, an already percent-escaped query and a fixed market
// parameter. The caller passes the escaped name, e.g. "%61%61" for the folder "aa".
std::string SearchUrl(const std::string& escapedQuery) {
  return std::string("https://") + kSearchHost + "/search?q=" + escapedQuery + "&mkt=zh-CN";
}

class WindowTest : public ::testing::Test {
 protected:
  // Clears USERPROFILE before each test. The first test sets HOME and expects the folder it names
  // to be listed.
  void SetUp() override { unsetenv("USERPROFILE"); }

  // The window uses the fixture's message box and web view fakes. With show false, Start itself
  // must show the window. Otherwise the wait for exposure makes sure clicks and paints reach a
  // mapped window.
  void MakeWindow(bool show = true) {
    window = std::make_unique<MainWindow>(&messageBox, &webView);
    if (show) {
      window->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
  }

  // ListFolder runs the whole listing before returning. ShowPendingRows then moves any rows that
  // were appended but not yet added into the list widget, as ControlsKeepWhatIsWrittenToThem shows
  // they wait for it.
  void List(const std::string& native) {
    ListFolder(window->Session(), T(native));
    window->Controls().ShowPendingRows();
  }

  // Counts only rows already in the list widget, but reads each cell through Controls().CellText.
  // That gives back the exact Text stored, not the widget's display string.
  std::vector<std::array<Text, 4>> Rows() const {
    std::vector<std::array<Text, 4>> rows;
    for (int row = 0; row < window->List()->topLevelItemCount(); ++row) {
      std::array<Text, 4> cells;
      for (int column = 0; column < 4; ++column) cells[column] = window->Controls().CellText(row, column);
      rows.push_back(cells);
    }
    return rows;
  }
  std::vector<Text> PathColumn() const {
    std::vector<Text> paths;
    for (const auto& row : Rows()) paths.push_back(row[1]);
    return paths;
  }

  // Clicks aim at the centre of the row's visible rectangle, so the row must be on screen.
  QPoint RowPoint(int row) const {
    return window->List()->visualItemRect(window->List()->topLevelItem(row)).center();
  }
  // A point 10 pixels above the viewport's bottom edge, which lies below the last row as long as
  // only a few rows are listed.
  QPoint BelowRows() const { return QPoint(100, window->List()->viewport()->height() - 10); }
  void ClickList(Qt::MouseButton button, QPoint at) {
    QTest::mouseClick(window->List()->viewport(), button, {}, at);
  }
  void Click(Button button) { QTest::mouseClick(window->Button(button), Qt::LeftButton); }
  void Key(int key) { QTest::keyClick(window->List(), static_cast<Qt::Key>(key)); }
  // Counts listings started by the session, so a difference shows whether an action started one.
  std::uint64_t Listings() const { return window->Session().listingsStarted; }

  TempDir tree;
  RecordingWebView webView;
  RecordingMessageBox messageBox;
  std::unique_ptr<MainWindow> window;
};

TEST_F(WindowTest, StartShowsTheWindowThenListsTheHomeFolder) {
  const std::string home = tree / "home";
  // Sizes include nested files: big is 3000 bytes ("2.93KB"), the emoji folder 1536 ("1.5KB"), mid
  // 1152 (1.125, shown as "1.13KB") and empty 0. The rows follow that descending order.
  tree.MakeFile("home/big/deep/er/f", 3000);
  tree.MakeFile("home/mid/f", 1152);
  tree.MakeFolder("home/empty");
  tree.MakeFile("home/\xF0\x9F\x98\x80 emoji/f", 1536);
  const std::int64_t now = std::time(nullptr);
  // big's modified time is 3 days, 1 minute and 30 seconds before now, so its time cell starts
  // with "3天1分".
  tree.SetModified("home/big", now - (3 * 86400 + 60 + 30));
  setenv("HOME", home.c_str(), 1);

  MakeWindow(/*show=*/false);
  bool visibleAtFirstRow = false;
  // The hook records visibility when row 0 is written, proving that Start shows the window before
  // the listing writes anything.
  window->Session().rowWritten = [&](int row, const FolderEntry&, std::optional<platform::TimeValue>) {
    if (row == 0) visibleAtFirstRow = window->isVisible();
  };
  EXPECT_FALSE(window->isVisible());
  testing::RecordingMessageBox disclaimer;  // answers 确定
  EXPECT_TRUE(window->Start(disclaimer));

  EXPECT_TRUE(visibleAtFirstRow);
  EXPECT_EQ(webView.userAgents, std::vector<Text>{kUserAgent});
  EXPECT_TRUE(webView.urls.empty());
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 4u);
  const char* names[] = {"big", "\xF0\x9F\x98\x80 emoji", "mid", "empty"};
  const char* sizes[] = {"2.93KB", "1.5KB", "1.13KB", "0B"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // The index column counts from 1.
    EXPECT_EQ(rows[i][0], std::to_string(i + 1));
    EXPECT_EQ(rows[i][1], T(home + "/" + names[i]));
    EXPECT_EQ(rows[i][3], sizes[i]);
    // What the list shows is the name itself, emoji included.
    EXPECT_EQ(window->List()->topLevelItem(i)->text(1), QString::fromUtf8(home + "/" + names[i]));
  }
  // rfind with position 0 only matches at the start, so this is a prefix test; the rest of the
  // time text is not fixed.
  EXPECT_EQ(rows[0][2].rfind(TextFromUtf8("3天1分"), 0), 0u) << DisplayString(rows[0][2]).toStdString();
  // The home folder appears in the status pane with a trailing separator.
  EXPECT_EQ(window->Controls().StatusText(2), T(home + "/"));
  EXPECT_EQ(window->Status()->Pane(2)->text(), QString::fromUtf8(home + "/"));
  EXPECT_EQ(window->Status()->Pane(1)->text(), QStringLiteral("提示"));
  EXPECT_EQ(window->PercentLabel()->text(), QStringLiteral("100%"));
  // The bar's maximum is two steps per subfolder, one per pass: 4 subfolders give 8, and a
  // finished listing sits at 8.
  EXPECT_EQ(window->Controls().ProgressMaximum(), 8);
  EXPECT_EQ(window->Controls().ProgressPosition(), 8);
  EXPECT_EQ(window->ProgressBar()->value(), window->ProgressBar()->maximum());
  // A fresh listing leaves no row selected.
  EXPECT_EQ(window->Controls().SelectedRow(), -1);
}

// A wide folder's rows reach the list in a few batches, and their cells are
// written before the rows join it: no model signal per cell or per row.
TEST_F(WindowTest, RowsOfAWideFolderJoinTheListInBatches) {
  constexpr int kSubfolders = 1000;
  // Folder di holds i bytes, so d999 is the largest, comes first and shows FormatSize(999).
  for (int i = 0; i < kSubfolders; ++i) tree.MakeFile("d" + std::to_string(i) + "/f", i);
  MakeWindow();
  int insertions = 0, cellChanges = 0, resets = 0;
  QAbstractItemModel* model = window->List()->model();
  const QObject connections;  // disconnects when the counters go
  QObject::connect(model, &QAbstractItemModel::rowsInserted, &connections, [&] { ++insertions; });
  QObject::connect(model, &QAbstractItemModel::dataChanged, &connections, [&] { ++cellChanges; });
  QObject::connect(model, &QAbstractItemModel::modelReset, &connections, [&] { ++resets; });
  List(tree.path());
  ASSERT_EQ(window->List()->topLevelItemCount(), kSubfolders);
  EXPECT_EQ(window->List()->topLevelItem(0)->text(3), DisplayString(FormatSize(kSubfolders - 1)));
  EXPECT_EQ(window->List()->topLevelItem(kSubfolders - 1)->text(0), QString::number(kSubfolders));
  // At most one batch per percent step of the second pass.
  EXPECT_LE(insertions, 51);
  // Zero dataChanged signals means every cell was set before its row was inserted.
  EXPECT_EQ(cellChanges, 0);
  // At most one reset is allowed, since clearing the old rows may cause it.
  EXPECT_LE(resets, 1);  // the listing's own RemoveAllRows
}

// Records the percent label's text every time it is painted.
class PaintedTexts : public QObject {
 public:
  std::vector<QString> texts;
  // Keeps each distinct text in paint order, skipping empty text and a repeat of the last one.
  // Returning false lets the label still paint.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      const QString text = static_cast<QLabel*>(watched)->text();
      if (!text.isEmpty() && (texts.empty() || texts.back() != text)) texts.push_back(text);
    }
    return false;
  }
};

TEST_F(WindowTest, PercentTextIsPaintedAtEveryStepOfBothPasses) {
  tree.MakeFile("a/f", 10);
  tree.MakeFile("b/f", 20);
  tree.MakeFile("c/f", 30);
  MakeWindow();
  PaintedTexts painted;
  window->PercentLabel()->installEventFilter(&painted);
  List(tree.path());
  // Three subfolders give 6 steps, and the percent is truncated: 1/6 is 16%, 4/6 is 66%, 5/6 is
  // 83%.
  EXPECT_EQ(painted.texts, (std::vector<QString>{"16%", "33%", "50%", "66%", "83%", "100%"}));
  // A folder without subfolders leaves the percent text and the bar's
  // position alone, and the bar empty rather than busy.
  List(tree / "a");
  // Folder a holds only a file, so it has no rows.
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(window->PercentLabel()->text(), QStringLiteral("100%"));
  // The stored maximum drops to 0 while the position keeps the 6 from the listing before. The
  // widget shows value 0 against a positive maximum, because a Qt bar whose minimum and maximum
  // are both 0 shows a busy indicator instead.
  EXPECT_EQ(window->Controls().ProgressMaximum(), 0);
  EXPECT_EQ(window->Controls().ProgressPosition(), 6);
  EXPECT_EQ(window->ProgressBar()->value(), 0);
  EXPECT_GT(window->ProgressBar()->maximum(), 0);
  // The pane shows the folder as it was given, here without a trailing separator.
  EXPECT_EQ(window->Controls().StatusText(2), T(tree / "a"));
}

// Every time the percent text is drawn, the bar under it shows the same
// step: the bar is not drawn on its own with the text of the step before.
TEST_F(WindowTest, BarAndPercentTextAreDrawnAtTheSameStep) {
  tree.MakeFile("a/f", 10);
  tree.MakeFile("b/f", 20);
  tree.MakeFile("c/f", 30);
  tree.MakeFile("d/f", 40);
  MakeWindow();
  // For each label paint, this records the label's text and the bar's value at that moment, and it
  // counts the bar's own paints. Paints made while the bar is still at 0 are ignored.
  struct Drawn : QObject {
    QProgressBar* bar = nullptr;
    std::vector<std::pair<QString, int>> labelPaints;  // text, and the bar's value then
    int barPaints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() != QEvent::Paint) return false;
      // From the first step on.
      if (bar->value() == 0) return false;
      if (watched == bar) {
        ++barPaints;
      } else {
        labelPaints.emplace_back(static_cast<QLabel*>(watched)->text(), bar->value());
      }
      return false;
    }
  } drawn;
  drawn.bar = window->ProgressBar();
  window->ProgressBar()->installEventFilter(&drawn);
  window->PercentLabel()->installEventFilter(&drawn);
  List(tree.path());
  // Four subfolders over two passes give 8 steps, so there is at least one label paint per step.
  ASSERT_GE(drawn.labelPaints.size(), 8u);
  for (const auto& [text, value] : drawn.labelPaints) {
    SCOPED_TRACE(text.toStdString());
    // The text must match the bar's value truncated to a percent: value 3 of 8 gives 300 / 8 = 37,
    // i.e. "37%".
    EXPECT_EQ(text, QString::number(value * 100 / 8) + QLatin1Char('%'));
  }
  EXPECT_EQ(drawn.labelPaints.back().first, QStringLiteral("100%"));
  // One drawing per step (8), not two.
  EXPECT_LE(drawn.barPaints, 8);
}

TEST_F(WindowTest, UpDownAndUpAgainThroughTheButtons) {
  tree.MakeFile("top/a/x/f", 200);
  tree.MakeFile("top/a/y/f", 100);
  tree.MakeFile("top/b/f", 50);
  MakeWindow();
  // Under top/a, x (200 bytes) comes before y (100 bytes).
  List(tree / "top/a");
  EXPECT_EQ(PathColumn(), (std::vector<Text>{T(tree / "top/a/x"), T(tree / "top/a/y")}));

  // 上级 lists the parent, whose folder text ends in a separator. In it, a (300 bytes) comes before
  // b (50 bytes).
  Click(kUp);
  EXPECT_EQ(window->Controls().StatusText(2), T(tree / "top/"));
  EXPECT_EQ(PathColumn(), (std::vector<Text>{T(tree / "top/a"), T(tree / "top/b")}));

  // 下级 with nothing selected does nothing.
  const auto before = Listings();
  Click(kDown);
  EXPECT_EQ(Listings(), before);

  // Selecting row 0, top/a, gives 下级 a target.
  ClickList(Qt::LeftButton, RowPoint(0));
  Click(kDown);
  EXPECT_EQ(window->Controls().StatusText(2), T(tree / "top/a"));
  EXPECT_EQ(PathColumn(), (std::vector<Text>{T(tree / "top/a/x"), T(tree / "top/a/y")}));

  Click(kUp);
  EXPECT_EQ(window->Controls().StatusText(2), T(tree / "top/"));
  EXPECT_EQ(PathColumn(), (std::vector<Text>{T(tree / "top/a"), T(tree / "top/b")}));
}

// A tree whose first pass takes long enough to click in: many small files.
void MakeSlowFolder(TempDir& tree, const std::string& relative) {
  // 3 subfolders × 400 one-byte files give 1200 files, enough work that queued events run while
  // the first pass is still going.
  for (const char* sub : {"s1", "s2", "s3"}) {
    for (int i = 0; i < 400; ++i) tree.MakeFile(relative + "/" + sub + "/f" + std::to_string(i), 1);
  }
}

TEST_F(WindowTest, UpClickedDuringAListingReplacesIt) {
  MakeSlowFolder(tree, "p/q");
  tree.MakeFile("p/r/f", 5000);
  MakeWindow();
  bool clickedInside = false;
  // A zero-delay single shot fires only when the event loop runs, which here is during the
  // listing. clickedInside proves the click landed inside it.
  QTimer::singleShot(0, window.get(), [&] {
    clickedInside = true;
    Click(kUp);
  });
  List(tree / "p/q");
  ASSERT_TRUE(clickedInside);
  // Only the parent's listing shows: its rows, its folder, its progress.
  const auto rows = Rows();
  // The parent p holds r (5000 bytes) and q (1200 one-byte files), so r is row 1 and q is row 2.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0], "1");
  EXPECT_EQ(rows[0][1], T(tree / "p/r"));
  EXPECT_EQ(rows[1][0], "2");
  EXPECT_EQ(rows[1][1], T(tree / "p/q"));
  EXPECT_EQ(window->Controls().StatusText(2), T(tree / "p/"));
  EXPECT_EQ(window->Session().currentFolder, T(tree / "p/"));
  // Two subfolders give a maximum of 4; only the parent's listing reached it.
  EXPECT_EQ(window->Controls().ProgressMaximum(), 4);
  EXPECT_EQ(window->Controls().ProgressPosition(), 4);
  EXPECT_EQ(window->Controls().PercentText(), "100%");
}

TEST_F(WindowTest, DownClickedDuringAListingFindsNoRowAndChangesNothing) {
  MakeSlowFolder(tree, "p/q");
  MakeWindow();
  // p's only subfolder is q; selecting its row gives 下级 a target before q's own listing clears the
  // rows.
  List(tree / "p");
  ClickList(Qt::LeftButton, RowPoint(0));
  std::uint64_t listingsInside = 0;
  QTimer::singleShot(0, window.get(), [&] {
    listingsInside = Listings();
    // By the time the timer fires, q's listing has cleared the rows and the selection, so 下级 finds
    // nothing to list.
    Click(kDown);
    listingsInside = Listings() - listingsInside;
  });
  List(tree / "p/q");
  EXPECT_EQ(listingsInside, 0u);
  std::vector<Text> paths = PathColumn();
  // s1, s2 and s3 hold 400 bytes each, so their order is not fixed; sorting makes the comparison
  // hold either way.
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<Text>{T(tree / "p/q/s1"), T(tree / "p/q/s2"), T(tree / "p/q/s3")}));
}

TEST_F(WindowTest, ClosingDuringAListingStopsItAndWritesNothingMore) {
  MakeSlowFolder(tree, "p");
  MakeWindow();
  // Closing from the event loop during the first pass stops the listing: no rows join the list and
  // the percent never reaches 100%.
  QTimer::singleShot(0, window.get(), [&] { window->close(); });
  List(tree / "p");
  EXPECT_TRUE(window->Closed());
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(Rows().empty());
  EXPECT_NE(window->Controls().PercentText(), "100%");
  // Nothing a late click could start reaches the closed window.
  const auto before = Listings();
  // click() sends the button's signal directly, so this checks the closed window starts nothing
  // even without a real mouse press.
  window->Button(kUp)->click();
  EXPECT_EQ(Listings(), before);
  window.reset();
}

TEST_F(WindowTest, EachUserActionRunsItsOwnOperationOnly) {
  // The private bus records each call the file manager receives; reveals are checked there at the
  // end.
  PrivateBusWithFileManager bus;
  ASSERT_TRUE(bus.Ready());
  tree.MakeFile("t/aa/f", 300);
  tree.MakeFile("t/bb/f", 100);
  MakeWindow();
  List(tree / "t");
  ASSERT_EQ(PathColumn(), (std::vector<Text>{T(tree / "t/aa"), T(tree / "t/bb")}));
  // aa (300 bytes) is row 0 and bb (100 bytes) is row 1. The search URLs escape each character of
  // the folder name.
  const std::string searchAa = SearchUrl("%61%61"), searchBb = SearchUrl("%62%62"),
                    searchNone = SearchUrl("");

  struct Step {
    const char* action;
    std::function<void()> run;
    int selectedAfter;
    std::vector<std::string> newUrls;
    // Unlike the other fields, notices is the running total, so it shows whether a step added a
    // notice.
    std::size_t notices;  // in total after the step
    int newListings;
  };
  // The vector is filled only after the steps are built.
  std::vector<QString> expectedReveals;
  const std::vector<Step> steps = {
      // The first Down arrow after a listing selects the first row.
      {"arrow down",
       [&] {
         // Key events move the selection only when the window is active and the list has focus.
         window->activateWindow();
         ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
         window->List()->setFocus();
         Key(Qt::Key_Down);
       },
       0,
       {},
       0,
       0},
      {"arrow down again", [&] { Key(Qt::Key_Down); }, 1, {}, 0, 0},
      {"Enter on a row",
       [&] {
         // Return and Enter on a selected row change nothing: same row, no URL, no listing.
         Key(Qt::Key_Return);
         Key(Qt::Key_Enter);
       },
       1,
       {},
       0,
       0},
      {"header click",
       [&] {
         // Clicking the size column's header neither sorts nor selects, since sorting is disabled.
         QHeaderView* header = window->List()->header();
         QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                           QPoint(header->sectionViewportPosition(3) + 10, header->height() / 2));
       },
       1,
       {},
       0,
       0},
      {"搜索", [&] { Click(kSearch); }, 1, {searchBb}, 0, 0},
      {"删除 the first time", [&] { Click(kDelete); }, 1, {}, 1, 0},
      {"删除 again", [&] { Click(kDelete); }, 1, {}, 1, 0},
      {"right click on a row", [&] { ClickList(Qt::RightButton, RowPoint(0)); }, 0, {}, 1, 0},
      {"left click on a row", [&] { ClickList(Qt::LeftButton, RowPoint(1)); }, 1, {searchBb}, 1, 0},
      {"left click below the rows", [&] { ClickList(Qt::LeftButton, BelowRows()); }, -1, {searchNone}, 1, 0},
      {"删除 with nothing selected", [&] { Click(kDelete); }, -1, {}, 1, 0},
      {"right click below the rows",
       [&] {
         // A row is made current first, so the step shows that a right click below the rows clears
         // the selection without searching.
         window->List()->setCurrentItem(window->List()->topLevelItem(0));
         ClickList(Qt::RightButton, BelowRows());
       },
       -1,
       {},
       1,
       0},
      // Its first click is a click like any other; the second, the double
      // click itself, starts nothing.
      {"double click",
       [&] {
         ClickList(Qt::LeftButton, RowPoint(0));
         // The double-click event follows a normal click. Only that first click searches
         // (searchAa); the double click adds nothing.
         QTest::mouseDClick(window->List()->viewport(), Qt::LeftButton, {}, RowPoint(0));
         QTest::mouseRelease(window->List()->viewport(), Qt::LeftButton, {}, RowPoint(0));
       },
       0,
       {searchAa},
       1,
       0},
      {"arrow down then 下级",
       [&] {
         // The arrow moves to row 1 (bb), and 下级 lists it. bb holds only a file, so the listing is
         // empty and nothing is selected.
         Key(Qt::Key_Down);
         Click(kDown);
       },
       -1,
       {},
       1,
       1},
      {"上级", [&] { Click(kUp); }, -1, {}, 1, 1},
  };
  // Two reveals of bb then one of aa, in the order the steps run.
  expectedReveals = {FileUri(tree / "t/bb"), FileUri(tree / "t/bb"), FileUri(tree / "t/aa")};

  for (const Step& step : steps) {
    SCOPED_TRACE(step.action);
    const std::size_t urlsBefore = webView.urls.size();
    const auto listingsBefore = Listings();
    step.run();
    // -1 means no row is selected.
    EXPECT_EQ(window->Controls().SelectedRow(), step.selectedAfter);
    EXPECT_EQ(std::vector<std::string>(webView.urls.begin() + static_cast<std::ptrdiff_t>(urlsBefore),
                                       webView.urls.end()),
              step.newUrls);
    EXPECT_EQ(messageBox.texts.size(), step.notices);
    EXPECT_EQ(Listings() - listingsBefore, static_cast<std::uint64_t>(step.newListings));
  }
  // 删除 shows its notice once in all, however often it is clicked.
  ASSERT_EQ(messageBox.texts.size(), 1u);
  EXPECT_EQ(messageBox.texts[0], TextFromUtf8("请手动删除"));
  EXPECT_EQ(window->Controls().StatusText(2), T(tree / "t/"));
  // After 上级 the status pane and the session agree on t/ with its trailing separator.
  EXPECT_EQ(window->Controls().StatusText(2), window->Session().currentFolder);

  // The reveals reach the file manager in order, each with its row's folder.
  ASSERT_TRUE(WaitFor([&] { return bus.Calls().size() >= 3; }));
  // The extra wait gives a late fourth call time to arrive, so the size check below would catch
  // it.
  QTest::qWait(300);
  const QStringList calls = bus.Calls();
  ASSERT_EQ(calls.size(), 3) << calls.join(QLatin1Char('\n')).toStdString();
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(calls[i].startsWith(QStringLiteral("ShowItems "))) << calls[i].toStdString();
    // Each call names a row's folder as a file URI at its end.
    EXPECT_TRUE(calls[i].endsWith(QLatin1Char(' ') + expectedReveals[i])) << calls[i].toStdString();
  }
}

TEST_F(WindowTest, ControlsKeepWhatIsWrittenToThem) {
  MakeWindow();
  QtListingControls& controls = window->Controls();
  // AppendRow returns the new row's index, counting from 0.
  EXPECT_EQ(controls.AppendRow(), 0);
  EXPECT_EQ(controls.AppendRow(), 1);
  // A name that is not UTF-8 and one the code page lacks: the cell gives back
  // the exact text, the list shows the name.
  const std::string badName =
      "/x/\xFF\xFE"
      "bad";
  const std::string emoji = "/x/\xF0\x9F\x98\x80";
  controls.SetCellText(0, 1, T(badName));
  controls.SetCellText(1, 1, T(emoji));
  // Row 7 does not exist; the write changes no row, and the list still gets only 2.
  controls.SetCellText(7, 1, "ignored");
  EXPECT_EQ(controls.CellText(0, 1), T(badName));
  EXPECT_EQ(controls.CellText(1, 1), T(emoji));
  // Appended rows join the list in a batch.
  EXPECT_EQ(window->List()->topLevelItemCount(), 0);
  controls.ShowPendingRows();
  ASSERT_EQ(window->List()->topLevelItemCount(), 2);
  // The list shows each invalid byte as U+FFFD, while CellText gives back the original bytes.
  EXPECT_EQ(window->List()->topLevelItem(0)->text(1), QStringLiteral("/x/\uFFFD\uFFFDbad"));
  EXPECT_EQ(window->List()->topLevelItem(1)->text(1), QString::fromUtf8(emoji));
  // An unwritten cell, a row or column out of range, or a negative row, all read as empty.
  EXPECT_EQ(controls.CellText(1, 0), "");
  EXPECT_EQ(controls.CellText(2, 1), "");
  EXPECT_EQ(controls.CellText(-1, 1), "");
  EXPECT_EQ(controls.CellText(0, 4), "");
  // A cell of a row already in the list is written through to what it shows.
  int cellChanges = 0;
  const QObject connections;
  QObject::connect(window->List()->model(), &QAbstractItemModel::dataChanged, &connections,
                   [&] { ++cellChanges; });
  controls.SetCellText(1, 2, TextFromUtf8("3天1分"));
  // Writing a cell of a row already in the widget emits exactly one dataChanged.
  EXPECT_EQ(cellChanges, 1);
  EXPECT_EQ(controls.CellText(1, 2), TextFromUtf8("3天1分"));
  EXPECT_EQ(window->List()->topLevelItem(1)->text(2), QStringLiteral("3天1分"));
  EXPECT_EQ(window->List()->model()->index(0, 1).data().toString(), QStringLiteral("/x/\uFFFD\uFFFDbad"));
  EXPECT_EQ(controls.SelectedRow(), -1);
  window->List()->setCurrentItem(window->List()->topLevelItem(1));
  EXPECT_EQ(controls.SelectedRow(), 1);
  controls.RemoveAllRows();
  // RemoveAllRows clears the selection, and the next AppendRow starts again at 0.
  EXPECT_EQ(controls.SelectedRow(), -1);
  EXPECT_EQ(controls.AppendRow(), 0);

  struct Case {
    std::int32_t maximum, position, storedMaximum, storedPosition, barValue;
  };
  for (const Case& c :
       {Case{100, 50, 100, 50, 50}, Case{-5, -1, 0, 0, 0}, Case{40000, 40000, 32767, 32767, 32767},
        Case{10, 20, 10, 20, 10}, Case{0, 3, 0, 3, 0}}) {
    SCOPED_TRACE(c.maximum);
    controls.SetProgressMaximum(c.maximum);
    controls.SetProgressPosition(c.position);
    EXPECT_EQ(controls.ProgressMaximum(), c.storedMaximum);
    EXPECT_EQ(controls.ProgressPosition(), c.storedPosition);
    EXPECT_EQ(window->ProgressBar()->value(), c.barValue);
    EXPECT_EQ(window->ProgressBar()->minimum(), 0);
  }
  // A step too small to move the bar by a pixel is drawn by the next percent
  // text at the latest, exactly.
  controls.SetProgressMaximum(30000);
  // One step out of 30000 may be too small to repaint the bar, but once the percent text is set,
  // the bar shows exactly 15001.
  controls.SetProgressPosition(15000);
  controls.SetProgressPosition(15001);
  controls.SetPercentText("50%");
  EXPECT_EQ(window->ProgressBar()->value(), 15001);
  controls.SetProgressPosition(30000);
  EXPECT_EQ(window->ProgressBar()->value(), 30000);
}

TEST_F(WindowTest, MessageBoxIsModalWithChineseButtonsAndADefaultTitle) {
  struct Case {
    MessageBoxButtons buttons;
    Text title;
    QString shownTitle;
    int key;
    MessageBoxAnswer answer;
  };
  const std::vector<Case> cases = {
      {MessageBoxButtons::OkCancel, "", QStringLiteral("信息："), Qt::Key_Escape, MessageBoxAnswer::Cancel},
      {MessageBoxButtons::OkCancel, TextFromUtf8("免责声明:"), QStringLiteral("免责声明:"), Qt::Key_Return,
       MessageBoxAnswer::Ok},
      {MessageBoxButtons::Ok, "", QStringLiteral("信息："), Qt::Key_Escape, MessageBoxAnswer::Ok},
  };
  for (const Case& c : cases) {
    QString title, text;
    QStringList buttons;
    bool modal = false;
    // Show blocks in the box's own event loop, so a timer inspects the active modal box and
    // answers with a key. Escape gives Cancel with OK and Cancel, and Ok with OK alone. An empty
    // title falls back to "信息：".
    QTimer::singleShot(50, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      title = box->windowTitle();
      text = box->text();
      // Application-modal with no parent, so it blocks every window.
      modal = box->windowModality() == Qt::ApplicationModal && box->parentWidget() == nullptr;
      for (QAbstractButton* button : box->buttons()) buttons << button->text();
      QTest::keyClick(box, static_cast<Qt::Key>(c.key));
    });
    QtMessageBox box;
    EXPECT_EQ(box.Show(TextFromUtf8("请手动删除"), c.title, c.buttons), c.answer);
    EXPECT_EQ(title, c.shownTitle);
    EXPECT_EQ(text, QStringLiteral("请手动删除"));
    EXPECT_TRUE(modal);
    // Sorting makes the check independent of the order the platform lays out the buttons in.
    buttons.sort();
    EXPECT_EQ(buttons, c.buttons == MessageBoxButtons::OkCancel ? QStringList({"取消", "确定"})
                                                                : QStringList({"确定"}));
  }
}

TEST_F(WindowTest, ControlsSitWhereTheyBelong) {
  MakeWindow();
  // The frame, not the client area, sits at (50, 50) with a size of 1100 × 447.
  EXPECT_EQ(window->frameGeometry(), QRect(50, 50, 1100, 447));
  EXPECT_EQ(window->List()->geometry(), QRect(8, 8, 632, 384));
  const char* captions[] = {"上级", "下级", "搜索", "删除"};
  for (int i = 0; i < 4; ++i) {
    // The buttons stack 32 pixels apart with a height of 24, at y = 8, 40, 72 and 104.
    EXPECT_EQ(window->Button(i)->geometry(), QRect(648, 8 + 32 * i, 72, 24));
    EXPECT_EQ(window->Button(i)->text(), QString::fromUtf8(captions[i]));
  }
  // The bar's bottom edge (368 + 24 = 392) lines up with the list's (8 + 384). The percent label
  // covers the same rectangle without filling its background, so the bar shows through.
  EXPECT_EQ(window->ProgressBar()->geometry(), QRect(648, 368, 72, 24));
  EXPECT_EQ(window->PercentLabel()->geometry(), window->ProgressBar()->geometry());
  EXPECT_EQ(window->PercentLabel()->alignment(), Qt::AlignCenter);
  EXPECT_FALSE(window->PercentLabel()->autoFillBackground());
  EXPECT_EQ(window->WebPlace()->geometry(), QRect(728, 8, 360, 384));
  // No engine before the first search.
  EXPECT_FALSE(window->WebEngine().Started());
  StatusBar* bar = window->Status();
  // The status bar spans the window's full width along its bottom edge, below the list, which ends
  // at 392.
  EXPECT_EQ(bar->geometry().bottom(), window->height() - 1);
  EXPECT_EQ(bar->width(), window->width());
  EXPECT_GT(bar->y(), 392);
  // Pane 0 is a 4-pixel spacer without a frame. Pane 1 runs from 4 to 34, and pane 2 starts at 34
  // with a sunken frame.
  EXPECT_EQ(bar->Pane(0)->geometry().width(), 4);
  EXPECT_EQ(bar->Pane(1)->geometry().left(), 4);
  EXPECT_EQ(bar->Pane(1)->geometry().width(), 30);
  EXPECT_EQ(bar->Pane(1)->text(), QStringLiteral("提示"));
  EXPECT_EQ(bar->Pane(2)->geometry().left(), 34);
  EXPECT_EQ(bar->Pane(2)->frameShadow(), QFrame::Sunken);
  EXPECT_EQ(bar->Pane(0)->frameShape(), QFrame::NoFrame);
  // The "提示" text fits its pane.
  EXPECT_LE(bar->Pane(1)->fontMetrics().horizontalAdvance(bar->Pane(1)->text()), 30);

  ReportList* list = window->List();
  const QStringList headers = {"索引", "路径", "修改时间", "大小"};
  const int widths[] = {40, 285, 225, 75};
  for (int column = 0; column < 4; ++column) {
    EXPECT_EQ(list->headerItem()->text(column), headers[column]);
    EXPECT_EQ(list->header()->sectionSize(column), widths[column]);
  }
  EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_FALSE(list->isSortingEnabled());
  // The inactive highlight equals the active one, so a selected row keeps its colour when the list
  // loses focus.
  EXPECT_EQ(list->palette().color(QPalette::Inactive, QPalette::Highlight),
            list->palette().color(QPalette::Active, QPalette::Highlight));

  // A picture of the bar part way, to look at: the text centred, the bar
  // showing through around it.
  window->Controls().SetProgressMaximum(6);
  window->Controls().SetProgressPosition(2);
  window->Controls().SetPercentText("33%");
  // The picture is saved under the test build folder's artefacts to be looked at by eye; nothing
  // compares it.
  QDir().mkpath(QStringLiteral(QT_TESTCASE_BUILDDIR "/artefacts"));
  window->grab().save(QStringLiteral(QT_TESTCASE_BUILDDIR "/artefacts/window_progress_33.png"));
}

}  // namespace
}  // namespace appdu::qt
