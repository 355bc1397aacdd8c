// The details of a row, shown when the pointer rests on it in the real window:
// the full path and the figures behind the row, and nothing else changed.
#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QProcess>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <memory>
#include <string>

#include "analysis/listing.h"
#include "encoding/native_name.h"
#include "platform/clock.h"
#include "support/temp_tree.h"
#include "ui/qt/display_text.h"
#include "ui/qt/main_window.h"
#include "ui/row_details.h"
#include "ui/window_test_support.h"

namespace appdu::qt {
namespace {

using testing::RecordingMessageBox;
using testing::RecordingWebView;
using testing::TempDir;
using testing::WaitFor;

class WindowTooltipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<MainWindow>(&messageBox, &webView);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void TearDown() override { QToolTip::hideText(); }

  void List(const std::string& native) {
    ListFolder(window->Session(), TextFromNative(platform::NativePath(native)));
    window->Controls().ShowPendingRows();
  }

  int RowOf(const std::string& native) const {
    const Text path = TextFromNative(platform::NativePath(native));
    for (int row = 0; row < window->List()->topLevelItemCount(); ++row)
      if (window->Controls().CellText(row, kPathColumn) == path) return row;
    return -1;
  }

  QPoint RowPoint(int row, int column) const {
    return window->List()->visualRect(window->List()->model()->index(row, column)).center();
  }

  // Rests the pointer on the row's cell until the tooltip shows; its text as
  // plain text, or nothing when none showed.
  QString Hover(int row, int column) {
    QToolTip::hideText();
    WaitFor([] { return !QToolTip::isVisible(); }, 2000);
    // The pointer itself moves, as the user's device moves it (XTEST), first
    // beside the point, then onto it.
    QWidget* viewport = window->List()->viewport();
    const QPoint at = viewport->mapToGlobal(RowPoint(row, column));
    for (const QPoint& point : {at + QPoint(4, 0), at}) {
      QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(point.x()),
                                                    QString::number(point.y())});
      QTest::qWait(50);
    }
    if (!WaitFor([] { return QToolTip::isVisible(); }, 4000)) return {};
    return QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText();
  }

  // The tooltip the view gives for a point, asked as a hover asks it.
  QString HelpAt(int row, int column) {
    QToolTip::hideText();
    QWidget* viewport = window->List()->viewport();
    const QPoint at = RowPoint(row, column);
    QHelpEvent event(QEvent::ToolTip, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &event);
    return QToolTip::isVisible() ? QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText()
                                 : QString();
  }

  TempDir tree;
  RecordingWebView webView;
  RecordingMessageBox messageBox;
  std::unique_ptr<MainWindow> window;
};

TEST_F(WindowTooltipTest, HoveringARowShowsItsFullPathAndExactSize) {
  // A name long enough to be elided in the list, and one that looks like markup.
  const std::string longName(120, 'n');
  tree.MakeFile(longName + "/f", 3000);
  tree.MakeFile("<i>bold & co/f", 1152);
  List(tree.path());
  ASSERT_EQ(window->List()->topLevelItemCount(), 2);

  const int longRow = RowOf(tree / longName);
  ASSERT_GE(longRow, 0);
  const QString shownPath = window->List()->topLevelItem(longRow)->text(kPathColumn);
  const QString fullPath = QString::fromStdString(tree / longName);
  const QString details = Hover(longRow, kPathColumn);
  EXPECT_TRUE(details.startsWith(QStringLiteral("路径：") + fullPath + QLatin1Char('\n')))
      << details.toStdString();
  EXPECT_TRUE(details.contains(QStringLiteral("\n大小：3,000 字节（2.93KB）\n"))) << details.toStdString();
  EXPECT_EQ(shownPath, fullPath);

  // Any cell of the row shows the same details; a name is never read as markup.
  const int markupRow = RowOf(tree / "<i>bold & co");
  ASSERT_GE(markupRow, 0);
  const QString markup = HelpAt(markupRow, 3);
  EXPECT_TRUE(markup.startsWith(QStringLiteral("路径：") + QString::fromStdString(tree / "<i>bold & co") +
                                QLatin1Char('\n')))
      << markup.toStdString();
  EXPECT_TRUE(markup.contains(QStringLiteral("大小：1,152 字节（1.13KB）"))) << markup.toStdString();

  // Hovering starts nothing and selects nothing.
  EXPECT_TRUE(webView.urls.empty());
  EXPECT_EQ(window->Controls().SelectedRow(), -1);
  EXPECT_EQ(window->Session().listingsStarted, 1u);
}

TEST_F(WindowTooltipTest, ShowsTheFiguresTheListingHandedOverWithTheRow) {
  tree.MakeFile("a/f", 10);
  tree.MakeFile("b\xF0\x9F\x98\x80/f", 5);
  List(tree.path());
  ASSERT_EQ(window->List()->topLevelItemCount(), 2);

  // The figures as the listing hands them to the window with each row.
  const platform::TimeValue newest = platform::SystemClock().Now() - (3 * 86400 + 2 * 3600);
  for (int row = 0; row < 2; ++row) {
    FolderEntry entry{window->Controls().CellText(row, kPathColumn), 1536, std::nullopt,
                      TreeFigures{1572864, newest, 12, 3, static_cast<std::uint64_t>(row)}};
    window->Session().rowWritten(row, entry, std::nullopt);
    // The core's text, shown as it is; "now" is read when the pointer rests.
    const QString before = DisplayString(RowDetailsText(entry, platform::SystemClock().Now()));
    const QString details = HelpAt(row, 0);
    const QString after = DisplayString(RowDetailsText(entry, platform::SystemClock().Now()));
    EXPECT_TRUE(details == before || details == after) << details.toStdString() << "\n"
                                                       << before.toStdString();
    EXPECT_TRUE(details.contains(QStringLiteral("占用空间：")) &&
                details.contains(QStringLiteral("3天2时")) &&
                details.contains(QStringLiteral("12 个文件，3 个文件夹")))
        << details.toStdString();
    // Folders not read are named only when there are any.
    EXPECT_EQ(details.contains(QStringLiteral("无法读取：1 个文件夹")), row == 1) << details.toStdString();
  }
  // The emoji name shows as itself.
  EXPECT_TRUE(HelpAt(RowOf(tree / "b\xF0\x9F\x98\x80"), 1).contains(QString::fromUtf8("b\xF0\x9F\x98\x80")));
}

}  // namespace
}  // namespace appdu::qt
