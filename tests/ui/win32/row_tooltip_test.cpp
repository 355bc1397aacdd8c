// The details of a row in the Win32 window, shown when the pointer rests on
// it: read back from the window's tooltip, with the figures the listing hands
// over with each row, and nothing else of the window changed.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "analysis/listing.h"
#include "encoding/native_name.h"
#include "file_manager_stand_in.h"
#include "platform/clock.h"
#include "support/front_end_fakes.h"
#include "test_dpi.h"
#include "ui/row_details.h"
#include "ui/win32/main_window.h"
#include "win32_temp_tree.h"

namespace appdu::win32 {
namespace {

using testing::RecordingMessageBox;
using testing::RecordingWebView;
using testing::WinTempDir;

std::wstring Wide(const std::string& utf8) {
  std::wstring wide(utf8.size() + 1, L'\0');
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                                         static_cast<int>(wide.size()));
  wide.resize(static_cast<std::size_t>(length));
  return wide;
}

// The core's details as the tooltip draws them: UTF-16, "\r\n" line ends.
std::wstring Expected(const FolderEntry& entry) {
  std::string utf8;
  for (const char c : DisplayUtf8FromText(RowDetailsText(entry, platform::SystemClock().Now()))) {
    if (c == '\n') utf8 += '\r';
    utf8 += c;
  }
  return Wide(utf8);
}

class Win32RowTooltipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RevealedPaths().clear();
    WindowOptions options;
    options.messageBox = &notices_;
    options.webView = &web_;
    window_ = std::make_unique<MainWindow>(options);
    ASSERT_TRUE(window_->Create());
    ShowWindow(window_->Handle(), SW_SHOW);
    ASSERT_NE(window_->Tooltip(), nullptr);
  }

  int RowOf(const std::wstring& relative) const {
    const Text path = TextFromNative(tree_ / relative);
    for (int row = 0; row < ListView_GetItemCount(window_->List()); ++row)
      if (window_->Controls().CellText(row, kPathColumn) == path) return row;
    return -1;
  }

  POINT RowPoint(int row) const {
    RECT place{};
    place.left = LVIR_BOUNDS;
    SendMessageW(window_->List(), LVM_GETITEMRECT, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&place));
    return {(place.left + place.right) / 2, (place.top + place.bottom) / 2};
  }

  // Rests the pointer on the row, as the system reports it to the list, and
  // reads the tooltip back; nothing when it is not shown.
  std::wstring Hover(int row) {
    const POINT at = RowPoint(row);
    const LPARAM where = MAKELPARAM(at.x, at.y);
    SendMessageW(window_->List(), WM_MOUSEMOVE, 0, where);
    SendMessageW(window_->List(), WM_MOUSEHOVER, 0, where);
    if (!IsWindowVisible(window_->Tooltip()->Handle())) return {};
    std::wstring buffer(4096, L'\0');
    TOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = window_->Handle();
    tool.uId = reinterpret_cast<UINT_PTR>(window_->List());
    tool.lpszText = buffer.data();
    SendMessageW(window_->Tooltip()->Handle(), TTM_GETTEXTW, buffer.size(), reinterpret_cast<LPARAM>(&tool));
    buffer.resize(wcslen(buffer.c_str()));
    return buffer;
  }

  WinTempDir tree_;
  RecordingMessageBox notices_;
  RecordingWebView web_;
  std::unique_ptr<MainWindow> window_;
};

TEST_F(Win32RowTooltipTest, HoveringARowShowsItsFullPathAndExactSize) {
  const std::wstring longName(120, L'n');
  tree_.MakeFile(longName + L"\\f", 3000);
  tree_.MakeFile(L"cat\U0001F431\\f", 1152);
  ListFolder(window_->Session(), TextFromNative(platform::NativePath(tree_.path())));
  ASSERT_EQ(ListView_GetItemCount(window_->List()), 2);

  const std::wstring details = Hover(RowOf(longName));
  const std::wstring path = Wide(DisplayUtf8FromText(TextFromNative(tree_ / longName)));
  EXPECT_EQ(details.rfind(L"路径：" + path + L"\r\n", 0), 0u);
  EXPECT_NE(details.find(L"\r\n大小：3,000 字节（2.93KB）\r\n"), std::wstring::npos);
  EXPECT_EQ(window_->Tooltip()->ShownRow(), RowOf(longName));
  // Below the pointer and at most 900 pixels wide, at the run's DPI.
  POINT pointer = RowPoint(RowOf(longName));
  ClientToScreen(window_->List(), &pointer);
  RECT tip{};
  GetWindowRect(window_->Tooltip()->Handle(), &tip);
  // Wine's tooltip puts itself a pixel above the point it is given.
  EXPECT_NEAR(tip.top - pointer.y, testing::AtTestDpi(20), 2);
  EXPECT_EQ(SendMessageW(window_->Tooltip()->Handle(), TTM_GETMAXTIPWIDTH, 0, 0), testing::AtTestDpi(900));

  // A name that code page 936 lacks shows as itself.
  EXPECT_NE(Hover(RowOf(L"cat\U0001F431")).find(L"cat\U0001F431\r\n"), std::wstring::npos);

  // Leaving the rows hides it; hovering selected nothing and started nothing.
  SendMessageW(window_->List(), WM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(window_->Tooltip()->Handle()));
  EXPECT_EQ(window_->Controls().SelectedRow(), -1);
  EXPECT_TRUE(web_.urls.empty());
  EXPECT_TRUE(testing::RevealedPaths().empty());
}

TEST_F(Win32RowTooltipTest, ShowsTheFiguresTheListingHandedOverWithTheRow) {
  tree_.MakeFile(L"a\\f", 10);
  tree_.MakeFile(L"b\\f", 5);
  ListFolder(window_->Session(), TextFromNative(platform::NativePath(tree_.path())));
  ASSERT_EQ(ListView_GetItemCount(window_->List()), 2);

  const platform::TimeValue newest = platform::SystemClock().Now() - (3 * 86400 + 2 * 3600);
  for (int row = 0; row < 2; ++row) {
    const FolderEntry entry{window_->Controls().CellText(row, kPathColumn), 1536, std::nullopt,
                            TreeFigures{1572864, newest, 12, 3, static_cast<std::uint64_t>(row)}};
    window_->Session().rowWritten(row, entry, std::nullopt);
    const std::wstring before = Expected(entry);
    const std::wstring details = Hover(row);
    EXPECT_TRUE(details == before || details == Expected(entry)) << row;
    EXPECT_NE(details.find(L"12 个文件，3 个文件夹"), std::wstring::npos) << row;
    EXPECT_EQ(details.find(L"无法读取：1 个文件夹") != std::wstring::npos, row == 1) << row;
  }
  // Onto the other row: the old details go until the pointer rests again.
  const POINT other = RowPoint(0);
  SendMessageW(window_->List(), WM_MOUSEMOVE, 0, MAKELPARAM(other.x, other.y));
  EXPECT_EQ(window_->Tooltip()->ShownRow(), -1);
  EXPECT_FALSE(IsWindowVisible(window_->Tooltip()->Handle()));
}

}  // namespace
}  // namespace appdu::win32
