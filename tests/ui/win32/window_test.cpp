// The Win32 window in this process, on real temporary folders: the controls
// as made, the first listing read back from the controls themselves, the
// moves up and down, listings started and windows closed from inside a
// listing, and the event table with a recording web view and a stand-in for
// the file manager.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "encoding/native_name.h"
#include "file_manager_stand_in.h"
#include "lookup/search_query.h"
#include "support/front_end_fakes.h"
#include "test_dpi.h"
#include "ui/win32/dpi_scaling.h"
#include "ui/win32/main_window.h"
#include "win32_temp_tree.h"

namespace appdu::win32 {
namespace {

using testing::AtTestDpi;
using ::testing::ElementsAre;
using testing::RecordingMessageBox;
using testing::RecordingWebView;
using testing::RefusingMessageBox;
using testing::WinTempDir;

// --- Reading the controls back, as any other program could -------------

Text ListCell(HWND list, int row, int column) {
  char buffer[1024] = {};
  LVITEMA item{};
  item.iSubItem = column;
  item.pszText = buffer;
  item.cchTextMax = sizeof buffer;
  const auto length =
      SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return Text(buffer, static_cast<std::size_t>(length));
}

// What the list draws: the cell as UTF-16.
std::wstring ShownCell(HWND list, int row, int column) {
  wchar_t buffer[1024] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = buffer;
  item.cchTextMax = 1024;
  const auto length =
      SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return std::wstring(buffer, static_cast<std::size_t>(length));
}

// SB_GETTEXT writes the whole text, however long: the buffer is sized from
// SB_GETTEXTLENGTH first.
std::wstring ShownPane(HWND statusBar, int pane) {
  const auto length = LOWORD(SendMessageW(statusBar, SB_GETTEXTLENGTHW, static_cast<WPARAM>(pane), 0));
  std::wstring text(length + 1u, L'\0');
  SendMessageW(statusBar, SB_GETTEXTW, static_cast<WPARAM>(pane), reinterpret_cast<LPARAM>(text.data()));
  text.resize(length);
  return text;
}

int RowCount(HWND list) { return static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); }

std::vector<Text> Column(HWND list, int column) {
  std::vector<Text> cells;
  for (int row = 0; row < RowCount(list); ++row) cells.push_back(ListCell(list, row, column));
  return cells;
}

Text PaneText(HWND statusBar, int pane) {
  // The length counts characters, which take up to two bytes in the
  // program's code page.
  const auto length = LOWORD(SendMessageA(statusBar, SB_GETTEXTLENGTHA, static_cast<WPARAM>(pane), 0));
  Text text(2u * length + 1u, '\0');
  SendMessageA(statusBar, SB_GETTEXTA, static_cast<WPARAM>(pane), reinterpret_cast<LPARAM>(text.data()));
  text.resize(std::strlen(text.c_str()));
  return text;
}

Text WindowText(HWND window) {
  char buffer[1024] = {};
  GetWindowTextA(window, buffer, sizeof buffer);
  return buffer;
}

RECT ClientPlace(HWND control) {
  RECT place{};
  GetWindowRect(control, &place);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

// The size `text` takes in `control`'s own font.
SIZE TextExtent(HWND control, const Text& text) {
  SIZE size{};
  const HDC context = GetDC(control);
  const auto font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
  const HGDIOBJ previous = SelectObject(context, font != nullptr ? font : GetStockObject(SYSTEM_FONT));
  GetTextExtentPoint32A(context, text.data(), static_cast<int>(text.size()), &size);
  SelectObject(context, previous);
  ReleaseDC(control, context);
  return size;
}

// What a list control does on a click: the selection as the click leaves
// it, then the notification to its parent.
void SelectRow(HWND list, int row) {
  LVITEMA state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = 0;
  SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
  if (row < 0) return;
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
}

void Notify(HWND list, UINT code, int row) {
  NMITEMACTIVATE notification{};
  notification.hdr.hwndFrom = list;
  notification.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(list));
  notification.hdr.code = code;
  notification.iItem = row;
  notification.iSubItem = 0;
  SendMessageA(GetParent(list), WM_NOTIFY, notification.hdr.idFrom, reinterpret_cast<LPARAM>(&notification));
}

void ClickList(HWND list, UINT code, int rowUnderPointer) {
  // A click on a row selects it; a click below the last row leaves none.
  SelectRow(list, rowUnderPointer);
  Notify(list, code, rowUnderPointer);
}

void Click(HWND button) {
  SendMessageA(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
               reinterpret_cast<LPARAM>(button));
}

// Every text the percent label is given, in order, caught on its way in.
class LabelRecorder {
 public:
  explicit LabelRecorder(HWND label) : label_(label) {
    SetPropA(label_, kProperty, this);
    previous_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(label_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LabelRecorder::Procedure)));
  }
  ~LabelRecorder() {
    if (!IsWindow(label_)) return;
    SetWindowLongPtrA(label_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
    RemovePropA(label_, kProperty);
  }
  std::vector<Text> texts;

 private:
  static constexpr char kProperty[] = "appdu.test.recorder";
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<LabelRecorder*>(GetPropA(window, kProperty));
    if (message == WM_SETTEXT) self->texts.emplace_back(reinterpret_cast<const char*>(lParam));
    return CallWindowProcA(self->previous_, window, message, wParam, lParam);
  }
  HWND label_;
  WNDPROC previous_ = nullptr;
};

// The window's fixed texts as the controls must hold them: code page 936
// bytes, written out here so that the texts' conversion is checked too.
// 应用数据文件夹大小
constexpr char kWindowTitle[] = "\xD3\xA6\xD3\xC3\xCA\xFD\xBE\xDD\xCE\xC4\xBC\xFE\xBC\xD0\xB4\xF3\xD0\xA1";
// 索引, 路径, 修改时间, 大小
constexpr const char* kColumnHeaders[] = {"\xCB\xF7\xD2\xFD", "\xC2\xB7\xBE\xB6",
                                          "\xD0\xDE\xB8\xC4\xCA\xB1\xBC\xE4", "\xB4\xF3\xD0\xA1"};
// 上级, 下级, 搜索, 删除
constexpr const char* kButtonCaptions[] = {"\xC9\xCF\xBC\xB6", "\xCF\xC2\xBC\xB6", "\xCB\xD1\xCB\xF7",
                                           "\xC9\xBE\xB3\xFD"};
// 提示, in status-bar pane 1 for the whole run
constexpr char kHintPaneText[] = "\xCC\xE1\xCA\xBE";
// 使用本软件存在风险，所造成的任何损失，作者不承担任何责任。
constexpr char kDisclaimerText[] =
    "\xCA\xB9\xD3\xC3\xB1\xBE\xC8\xED\xBC\xFE\xB4\xE6\xD4\xDA\xB7\xE7\xCF\xD5\xA3\xAC\xCB\xF9\xD4\xEC\xB3\xC9"
    "\xB5\xC4\xC8\xCE\xBA\xCE\xCB\xF0\xCA\xA7\xA3\xAC\xD7\xF7\xD5\xDF\xB2\xBB\xB3\xD0\xB5\xA3\xC8\xCE\xBA\xCE"
    "\xD4\xF0\xC8\xCE\xA1\xA3";
// 免责声明:
constexpr char kDisclaimerTitle[] = "\xC3\xE2\xD4\xF0\xC9\xF9\xC3\xF7:";

Text Gbk(const char* bytes) { return bytes; }

// --- The fixture: a window with recording services and a real tree ------

class Win32WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RevealedPaths().clear();
    WindowOptions options;
    options.messageBox = &notices_;
    options.webView = &web_;
    window_ = std::make_unique<MainWindow>(options);
    ASSERT_TRUE(window_->Create());
  }

  // The tree's folder as a text, with a trailing separator when asked.
  Text Folder(const std::wstring& relative = L"", bool separator = true) const {
    const platform::NativePath native =
        relative.empty() ? platform::NativePath(tree_.path()) : tree_ / relative;
    return TextFromNative(native) + (separator ? "\\" : "");
  }

  HWND List() const { return window_->List(); }
  HWND Status() const { return window_->StatusBar(); }

  WinTempDir tree_;
  RecordingMessageBox notices_;
  RecordingWebView web_;
  std::unique_ptr<MainWindow> window_;
};

// At the run's DPI (96, and 192 again under dpi_test.py) every place of the
// layout is drawn scaled: the 96-DPI figures below, times DPI / 96.
TEST_F(Win32WindowTest, ControlsAreMadeAsLaidOut) {
  ASSERT_EQ(SystemDpi(), testing::TestDpi());
  RECT outer{};
  GetWindowRect(window_->Handle(), &outer);
  EXPECT_EQ(outer.left, AtTestDpi(50));
  EXPECT_EQ(outer.top, AtTestDpi(50));
  EXPECT_EQ(outer.right - outer.left, AtTestDpi(1100));
  EXPECT_EQ(outer.bottom - outer.top, AtTestDpi(447));
  EXPECT_EQ(WindowText(window_->Handle()), Gbk(kWindowTitle));
  EXPECT_FALSE(IsWindowVisible(window_->Handle()));

  struct Expected {
    HWND control;
    RECT place;
  };
  const Expected places[] = {
      {List(), {8, 8, 640, 392}},
      {window_->Button(0), {648, 8, 720, 32}},
      {window_->Button(1), {648, 40, 720, 64}},
      {window_->Button(2), {648, 72, 720, 96}},
      {window_->Button(3), {648, 104, 720, 128}},
      {window_->ProgressBar(), {648, 368, 720, 392}},
      {window_->PercentLabel(), {648, 368, 720, 392}},
  };
  for (const Expected& expected : places) {
    const RECT place = ClientPlace(expected.control);
    EXPECT_EQ(place.left, AtTestDpi(expected.place.left));
    EXPECT_EQ(place.top, AtTestDpi(expected.place.top));
    EXPECT_EQ(place.right, AtTestDpi(expected.place.right));
    EXPECT_EQ(place.bottom, AtTestDpi(expected.place.bottom));
  }
  for (int i = 0; i < 4; ++i) EXPECT_EQ(WindowText(window_->Button(i)), Gbk(kButtonCaptions[i]));

  // The list: report view, one row at a time, selection always shown, a
  // border, whole-row selection and flat scroll bars; four left-aligned
  // columns; no rows.
  const auto listStyle = static_cast<DWORD>(GetWindowLongPtrA(List(), GWL_STYLE));
  EXPECT_EQ(listStyle & LVS_TYPEMASK, static_cast<DWORD>(LVS_REPORT));
  for (DWORD flag : {DWORD{LVS_SINGLESEL}, DWORD{LVS_SHOWSELALWAYS}, DWORD{WS_BORDER}})
    EXPECT_EQ(listStyle & flag, flag);
  EXPECT_EQ(listStyle & (LVS_NOSORTHEADER | LVS_EDITLABELS | LVS_SORTASCENDING | LVS_SORTDESCENDING), 0u);
  const auto extended = static_cast<DWORD>(SendMessageA(List(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
  EXPECT_EQ(extended & (LVS_EX_FULLROWSELECT | LVS_EX_FLATSB),
            static_cast<DWORD>(LVS_EX_FULLROWSELECT | LVS_EX_FLATSB));
  EXPECT_EQ(extended & (LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_TRACKSELECT), 0u);
  const int widths[] = {40, 285, 225, 75};
  for (int column = 0; column < 4; ++column) {
    char header[64] = {};
    LVCOLUMNA query{};
    query.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    query.pszText = header;
    query.cchTextMax = sizeof header;
    ASSERT_TRUE(
        SendMessageA(List(), LVM_GETCOLUMNA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&query)));
    EXPECT_EQ(Text(header), Gbk(kColumnHeaders[column]));
    EXPECT_EQ(query.cx, AtTestDpi(widths[column]));
    EXPECT_EQ(query.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_LEFT);
  }
  EXPECT_EQ(RowCount(List()), 0);

  // The bar: smooth, a thin sunken edge, 0 to 100 at 0. The label: centred,
  // transparent, empty.
  EXPECT_TRUE(GetWindowLongPtrA(window_->ProgressBar(), GWL_STYLE) & PBS_SMOOTH);
  EXPECT_TRUE(GetWindowLongPtrA(window_->ProgressBar(), GWL_EXSTYLE) & WS_EX_STATICEDGE);
  EXPECT_FALSE(GetWindowLongPtrA(window_->ProgressBar(), GWL_STYLE) & WS_CLIPSIBLINGS);
  EXPECT_EQ(SendMessageA(window_->ProgressBar(), PBM_GETRANGE, FALSE, 0), 100);
  EXPECT_EQ(SendMessageA(window_->ProgressBar(), PBM_GETPOS, 0, 0), 0);
  EXPECT_TRUE(GetWindowLongPtrA(window_->PercentLabel(), GWL_EXSTYLE) & WS_EX_TRANSPARENT);
  EXPECT_EQ(GetWindowLongPtrA(window_->PercentLabel(), GWL_STYLE) & SS_TYPEMASK, SS_CENTER);
  EXPECT_EQ(WindowText(window_->PercentLabel()), "");

  // The status bar: three panes (4 and 30 pixels, then the rest), the first
  // two without borders, "提示" in pane 1; no size grip.
  int edges[3] = {};
  ASSERT_EQ(SendMessageA(Status(), SB_GETPARTS, 3, reinterpret_cast<LPARAM>(edges)), 3);
  EXPECT_EQ(edges[0], AtTestDpi(4));
  EXPECT_EQ(edges[1], AtTestDpi(34));
  EXPECT_EQ(edges[2], -1);
  EXPECT_FALSE(GetWindowLongPtrA(Status(), GWL_STYLE) & SBARS_SIZEGRIP);
  const int borders[] = {SBT_NOBORDERS, SBT_NOBORDERS, 0};
  const char* texts[] = {"", kHintPaneText, ""};
  for (int pane = 0; pane < 3; ++pane) {
    EXPECT_EQ(HIWORD(SendMessageA(Status(), SB_GETTEXTLENGTHA, static_cast<WPARAM>(pane), 0)) & SBT_NOBORDERS,
              borders[pane]);
    EXPECT_EQ(PaneText(Status(), pane), Gbk(texts[pane]));
  }
  // Docked along the bottom of the client area.
  RECT client{};
  GetClientRect(window_->Handle(), &client);
  EXPECT_EQ(ClientPlace(Status()).bottom, client.bottom);
}

// The fixed texts fit their controls at the run's DPI, drawn in fonts that
// grow with it (a font fixed in pixels would fit, and be tiny at 192 DPI).
TEST_F(Win32WindowTest, FixedTextsFitTheirControlsAndGrowWithTheDpi) {
  for (int i = 0; i < 4; ++i) {
    const SIZE text = TextExtent(window_->Button(i), Gbk(kButtonCaptions[i]));
    const RECT place = ClientPlace(window_->Button(i));
    // A push button draws its edges and focus frame within 4 pixels.
    EXPECT_LE(text.cx + AtTestDpi(8), place.right - place.left) << i;
    EXPECT_LE(text.cy + AtTestDpi(4), place.bottom - place.top) << i;
    EXPECT_GE(text.cy, AtTestDpi(11)) << i;
  }
  const SIZE percent = TextExtent(window_->PercentLabel(), "100%");
  const RECT bar = ClientPlace(window_->PercentLabel());
  EXPECT_LE(percent.cx, bar.right - bar.left);
  EXPECT_LE(percent.cy, bar.bottom - bar.top);
  EXPECT_GE(percent.cy, AtTestDpi(11));

  const auto header = reinterpret_cast<HWND>(SendMessageA(List(), LVM_GETHEADER, 0, 0));
  ASSERT_NE(header, nullptr);
  for (int column = 0; column < 4; ++column) {
    const SIZE text = TextExtent(header, Gbk(kColumnHeaders[column]));
    const auto width = static_cast<int>(SendMessageA(List(), LVM_GETCOLUMNWIDTH, column, 0));
    // The header leaves a margin either side of its text.
    EXPECT_LE(text.cx + AtTestDpi(12), width) << column;
    EXPECT_GE(text.cy, AtTestDpi(11)) << column;
  }
  // "提示" in status pane 1, between the edges of panes 0 and 1.
  int edges[3] = {};
  SendMessageA(Status(), SB_GETPARTS, 3, reinterpret_cast<LPARAM>(edges));
  const SIZE hint = TextExtent(Status(), Gbk(kHintPaneText));
  EXPECT_LE(hint.cx, edges[1] - edges[0]);
  EXPECT_GE(hint.cy, AtTestDpi(11));
}

TEST_F(Win32WindowTest, ControlOperationsKeepWholeTextsAndStoredValues) {
  Win32ListingControls& controls = window_->Controls();
  // A cell text longer than any first buffer, with double-byte characters
  // (大 is B4 F3) across the place where a buffer would end.
  Text longText;
  while (longText.size() < 3000) longText += "ab\xB4\xF3";
  const int row = controls.AppendRow();
  ASSERT_EQ(row, 0);
  EXPECT_EQ(controls.AppendRow(), 1);
  controls.SetCellText(row, kPathColumn, longText);
  controls.SetCellText(1, kSizeColumn, "1.13KB");
  EXPECT_EQ(controls.CellText(row, kPathColumn), longText);
  EXPECT_EQ(controls.CellText(1, kSizeColumn), "1.13KB");
  for (const auto& [cellRow, column] : {std::pair{-1, 1}, std::pair{2, 1}, std::pair{0, 4}, std::pair{0, 0}})
    EXPECT_EQ(controls.CellText(cellRow, column), "") << cellRow << "," << column;
  EXPECT_EQ(controls.SelectedRow(), -1);
  SelectRow(List(), 1);
  EXPECT_EQ(controls.SelectedRow(), 1);

  // Values are stored within 0..32767 and read back as stored; the bar
  // shows the position within its range.
  struct Case {
    std::int32_t maximum, position, storedMaximum, storedPosition, barRange, barPosition;
  };
  for (const Case& c : {Case{6, 3, 6, 3, 6, 3}, Case{40000, 50000, 32767, 32767, 32767, 32767},
                        Case{-5, -1, 0, 0, 1, 0}, Case{10, 20, 10, 20, 10, 10}}) {
    controls.SetProgressMaximum(c.maximum);
    controls.SetProgressPosition(c.position);
    EXPECT_EQ(controls.ProgressMaximum(), c.storedMaximum) << c.maximum;
    EXPECT_EQ(controls.ProgressPosition(), c.storedPosition) << c.position;
    EXPECT_EQ(SendMessageA(window_->ProgressBar(), PBM_GETRANGE, FALSE, 0), c.barRange) << c.maximum;
    EXPECT_EQ(SendMessageA(window_->ProgressBar(), PBM_GETPOS, 0, 0), c.barPosition) << c.position;
  }

  // The percent label and status-bar pane 2 take texts as they are.
  controls.SetPercentText("66%");
  EXPECT_EQ(WindowText(window_->PercentLabel()), "66%");
  controls.SetStatusText(kFolderPane, "C:\\\xB4\xF3\\");
  EXPECT_EQ(PaneText(Status(), kFolderPane), "C:\\\xB4\xF3\\");
  EXPECT_EQ(controls.StatusText(kFolderPane), "C:\\\xB4\xF3\\");
  EXPECT_EQ(HIWORD(SendMessageA(Status(), SB_GETTEXTLENGTHA, kFolderPane, 0)) & SBT_NOBORDERS, 0);
}

TEST_F(Win32WindowTest, AcceptedDisclaimerShowsTheWindowAndListsTheProfilesAppData) {
  // Three subfolders of the profile's AppData: 2 MiB in two files, one
  // deeper file of 1152 bytes, nothing. The middle one was last changed a
  // day, an hour and a minute ago (and a few seconds, as the test runs).
  tree_.MakeFile(L"AppData\\Big\\a.bin", 1048576);
  tree_.MakeFile(L"AppData\\Big\\deeper\\b.bin", 1048576);
  tree_.MakeFile(L"AppData\\Mid\\x\\y\\c.bin", 1152);
  tree_.MakeFolder(L"AppData\\Empty");
  tree_.SetModified(L"AppData\\Mid", static_cast<std::int64_t>(time(nullptr)) - (86400 + 3600 + 60));
  ASSERT_TRUE(SetEnvironmentVariableA("USERPROFILE", tree_.path().c_str()));

  LabelRecorder percents(window_->PercentLabel());
  RecordingMessageBox disclaimer;
  ASSERT_TRUE(window_->Initialize(disclaimer));

  ASSERT_EQ(disclaimer.texts.size(), 1u);
  EXPECT_EQ(disclaimer.texts[0], Gbk(kDisclaimerText));
  EXPECT_EQ(disclaimer.titles[0], Gbk(kDisclaimerTitle));
  EXPECT_FALSE(disclaimer.okOnly);  // OK and Cancel
  EXPECT_TRUE(IsWindowVisible(window_->Handle()));
  EXPECT_THAT(web_.userAgents, ElementsAre(Text(kUserAgent)));
  EXPECT_TRUE(web_.urls.empty());

  EXPECT_THAT(Column(List(), 0), ElementsAre("1", "2", "3"));
  EXPECT_THAT(Column(List(), 1), ElementsAre(Folder(L"AppData\\Big", false), Folder(L"AppData\\Mid", false),
                                             Folder(L"AppData\\Empty", false)));
  EXPECT_THAT(Column(List(), 3), ElementsAre("2MB", "1.13KB", "0B"));
  // 1天1时1分, then the seconds the test took.
  EXPECT_EQ(ListCell(List(), 1, 2)
                .rfind("1\xCC\xEC"
                       "1\xCA\xB1"
                       "1\xB7\xD6",
                       0),
            0u)
      << ListCell(List(), 1, 2);
  EXPECT_EQ(PaneText(Status(), 2), Folder(L"AppData"));
  EXPECT_EQ(PaneText(Status(), 1), Gbk(kHintPaneText));
  EXPECT_THAT(percents.texts, ElementsAre("16%", "33%", "50%", "66%", "83%", "100%"));
  EXPECT_EQ(SendMessageA(window_->ProgressBar(), PBM_GETPOS, 0, 0), 6);
  EXPECT_EQ(SendMessageA(window_->ProgressBar(), PBM_GETRANGE, FALSE, 0), 6);
  EXPECT_EQ(window_->Session().currentFolder, Folder(L"AppData"));
}

TEST_F(Win32WindowTest, RefusedDisclaimerShowsAndListsNothing) {
  tree_.MakeFolder(L"AppData\\Some");
  ASSERT_TRUE(SetEnvironmentVariableA("USERPROFILE", tree_.path().c_str()));
  RefusingMessageBox disclaimer;
  EXPECT_FALSE(window_->Initialize(disclaimer));
  EXPECT_EQ(disclaimer.shown, 1);
  EXPECT_FALSE(IsWindowVisible(window_->Handle()));
  EXPECT_EQ(RowCount(List()), 0);
  EXPECT_EQ(PaneText(Status(), 2), "");
  EXPECT_TRUE(web_.userAgents.empty());
}

TEST_F(Win32WindowTest, EmptyOrMissingFolderEmptiesTheListAndKeepsThePercent) {
  tree_.MakeFile(L"one\\f.bin", 10);
  ListFolder(window_->Session(), Folder());
  EXPECT_EQ(RowCount(List()), 1);
  EXPECT_EQ(WindowText(window_->PercentLabel()), "100%");
  for (const Text& folder : {Folder(L"one"), Folder(L"missing")}) {
    ListFolder(window_->Session(), folder);
    EXPECT_EQ(RowCount(List()), 0) << folder;
    EXPECT_EQ(PaneText(Status(), 2), folder);
    EXPECT_EQ(window_->Controls().ProgressMaximum(), 0);
    EXPECT_EQ(WindowText(window_->PercentLabel()), "100%");
  }
}

// A name that code page 936 lacks is drawn as it is in the list and the
// status bar, while the cells keep the texts every operation works with.
TEST_F(Win32WindowTest, NamesCodePage936LacksAreDrawnAsTheyAre) {
  const std::wstring parcel = L"\U0001F4E6\u5305\u7BA1\u7406\u5668";  // 📦包管理器
  tree_.MakeFile(L"top\\" + parcel + L"\\f.bin", 300);
  tree_.MakeFile(L"top\\x\u4E57\\f.bin", 5);  // x乗: its code page 936 form ends in 0x5C
  ListFolder(window_->Session(), Folder(L"top"));
  ASSERT_EQ(RowCount(List()), 2);
  const std::wstring top = tree_.Wide(L"top").substr(4);  // without "\\?\\"
  EXPECT_EQ(ShownCell(List(), 0, 1), top + L"\\" + parcel);
  EXPECT_EQ(ShownCell(List(), 1, 1), top + L"\\x\u4E57");
  EXPECT_EQ(ShownCell(List(), 0, 3), L"300B");
  EXPECT_EQ(ShownPane(Status(), 2), top + L"\\");
  EXPECT_EQ(window_->Controls().CellText(0, 1), Folder(L"top\\" + parcel, false));
  EXPECT_EQ(window_->Controls().CellText(1, 1), Folder(L"top\\x\u4E57", false));
  EXPECT_EQ(window_->Controls().StatusText(2), Folder(L"top"));

  // 下级 enters the emoji folder by its text.
  tree_.MakeFile(L"top\\" + parcel + L"\\inner\\g.bin", 7);
  SelectRow(List(), 0);
  Click(window_->Button(1));
  EXPECT_EQ(ShownPane(Status(), 2), top + L"\\" + parcel);
  ASSERT_EQ(RowCount(List()), 1);
  EXPECT_EQ(ShownCell(List(), 0, 1), top + L"\\" + parcel + L"\\inner");
}

TEST_F(Win32WindowTest, DownUpAndUpAgain) {
  tree_.MakeFile(L"top\\inner\\deep\\f.bin", 300);
  tree_.MakeFile(L"top\\other.bin", 5);
  tree_.MakeFolder(L"sibling");
  ListFolder(window_->Session(), Folder(L"top"));
  ASSERT_THAT(Column(List(), 1), ElementsAre(Folder(L"top\\inner", false)));

  // 下级 without a selected row does nothing.
  Click(window_->Button(1));
  EXPECT_EQ(PaneText(Status(), 2), Folder(L"top"));

  SelectRow(List(), 0);
  Click(window_->Button(1));
  EXPECT_EQ(PaneText(Status(), 2), Folder(L"top\\inner", false));
  EXPECT_THAT(Column(List(), 1), ElementsAre(Folder(L"top\\inner\\deep", false)));
  EXPECT_THAT(Column(List(), 3), ElementsAre("300B"));

  Click(window_->Button(0));
  EXPECT_EQ(PaneText(Status(), 2), Folder(L"top"));
  EXPECT_THAT(Column(List(), 1), ElementsAre(Folder(L"top\\inner", false)));

  Click(window_->Button(0));
  EXPECT_EQ(PaneText(Status(), 2), Folder());
  EXPECT_THAT(Column(List(), 1), ElementsAre(Folder(L"top", false), Folder(L"sibling", false)));
  EXPECT_THAT(Column(List(), 0), ElementsAre("1", "2"));
}

TEST_F(Win32WindowTest, ClickDuringAListingStartsANewListingThatSupersedesIt) {
  // The outer listing dispatches the posted click at its first pump; the
  // listing of the parent that the click starts is the one left on show.
  for (const wchar_t* name : {L"a", L"b", L"c"}) {
    for (int file = 0; file < 20; ++file)
      tree_.MakeFile(std::wstring(L"outer\\") + name + L"\\f" + std::to_wstring(file), 100);
  }
  tree_.MakeFile(L"elsewhere\\g.bin", 7);
  PostMessageA(window_->Handle(), WM_COMMAND, MAKEWPARAM(MainWindow::kFirstButtonId, BN_CLICKED),
               reinterpret_cast<LPARAM>(window_->Button(0)));
  LabelRecorder percents(window_->PercentLabel());
  ListFolder(window_->Session(), Folder(L"outer"));

  EXPECT_EQ(PaneText(Status(), 2), Folder());
  EXPECT_EQ(window_->Session().currentFolder, Folder());
  EXPECT_THAT(Column(List(), 1), ElementsAre(Folder(L"outer", false), Folder(L"elsewhere", false)));
  EXPECT_THAT(Column(List(), 3), ElementsAre("5.86KB", "7B"));
  // Only the inner listing's percents: the outer one stopped before its first.
  EXPECT_THAT(percents.texts, ElementsAre("25%", "50%", "75%", "100%"));
}

TEST_F(Win32WindowTest, ClosingDuringAListingStopsItAndEndsTheMessageLoop) {
  window_.reset();
  WindowOptions options;
  options.messageBox = &notices_;
  options.webView = &web_;
  options.quitWhenDestroyed = true;
  window_ = std::make_unique<MainWindow>(options);
  ASSERT_TRUE(window_->Create());
  for (int file = 0; file < 20; ++file) tree_.MakeFile(L"a\\f" + std::to_wstring(file), 1);
  tree_.MakeFolder(L"b");

  PostMessageA(window_->Handle(), WM_CLOSE, 0, 0);
  ListFolder(window_->Session(), Folder());

  EXPECT_TRUE(window_->Closed());
  EXPECT_EQ(window_->Handle(), nullptr);
  EXPECT_EQ(window_->Controls().CellText(0, 1), "");
  // The quit the window posted is left for the program's own loop.
  MSG message;
  ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 0u);
}

class Win32EventTableTest : public Win32WindowTest {
 protected:
  void SetUp() override {
    Win32WindowTest::SetUp();
    tree_.MakeFile(L"first\\f.bin", 20);
    tree_.MakeFile(L"second\\f.bin", 10);
    ListFolder(window_->Session(), Folder());
    ASSERT_EQ(RowCount(List()), 2);
  }
  Text Row(int row) const { return ListCell(List(), row, 1); }
};

TEST_F(Win32EventTableTest, SearchFromTheButtonAndFromLeftClicks) {
  SelectRow(List(), 1);
  Click(window_->Button(2));
  ClickList(List(), NM_CLICK, 0);
  // Below the last row: the list leaves no row selected, the query is empty.
  ClickList(List(), NM_CLICK, -1);
  EXPECT_THAT(web_.urls, ElementsAre(BuildSearchUrl(Row(1)), BuildSearchUrl(Row(0)), BuildSearchUrl("")));
  EXPECT_TRUE(testing::RevealedPaths().empty());
  EXPECT_TRUE(notices_.texts.empty());
}

TEST_F(Win32EventTableTest, RevealFromTheButtonWithTheNoticeOnceAndFromRightClicksWithout) {
  // 删除 without a row selected does nothing, not even the notice.
  Click(window_->Button(3));
  EXPECT_TRUE(notices_.texts.empty());

  ClickList(List(), NM_RCLICK, 1);
  SelectRow(List(), 0);
  Click(window_->Button(3));
  Click(window_->Button(3));
  ClickList(List(), NM_RCLICK, -1);  // below the rows: nothing selected, nothing shown

  EXPECT_THAT(notices_.texts, ElementsAre(Text("\xC7\xEB\xCA\xD6\xB6\xAF\xC9\xBE\xB3\xFD")));
  EXPECT_TRUE(notices_.okOnly);
  EXPECT_THAT(testing::RevealedPaths(),
              ElementsAre(NativeFromText(Row(1)).bytes(), NativeFromText(Row(0)).bytes(),
                          NativeFromText(Row(0)).bytes()));
  EXPECT_TRUE(web_.urls.empty());
}

TEST_F(Win32EventTableTest, OtherListEventsStartNothing) {
  SelectRow(List(), 0);
  const Text shown = PaneText(Status(), 2);
  for (UINT code : {UINT{NM_DBLCLK}, UINT{NM_RDBLCLK}, UINT{NM_RETURN}, UINT{LVN_COLUMNCLICK},
                    UINT{LVN_ITEMCHANGED}, UINT{LVN_KEYDOWN}, UINT{LVN_ITEMACTIVATE}})
    Notify(List(), code, 0);
  // A change of selection by the keyboard: the list's own handling of the
  // arrow key, which leaves row 1 selected and notifies nothing we handle.
  SendMessageA(List(), WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(SendMessageA(List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);

  EXPECT_TRUE(web_.urls.empty());
  EXPECT_TRUE(testing::RevealedPaths().empty());
  EXPECT_TRUE(notices_.texts.empty());
  EXPECT_EQ(PaneText(Status(), 2), shown);
  EXPECT_EQ(RowCount(List()), 2);
  // The buttons then act on the row the keyboard chose.
  Click(window_->Button(2));
  EXPECT_THAT(web_.urls, ElementsAre(BuildSearchUrl(Row(1))));
}

}  // namespace
}  // namespace appdu::win32
