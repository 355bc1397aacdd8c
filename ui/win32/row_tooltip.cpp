/*
 * Shows a tooltip of the details of the list row under a resting pointer, by subclassing the list
 * view and watching its pointer messages. The listing stores each row's figures through
 * SetRowFigures. A hover over a row whose figures are known builds the text from that row's path
 * cell and figures, and ShowAt tracks the tooltip beside the pointer. Moving to another row,
 * leaving the list, clicking, scrolling or typing hides it, and the next rest shows the new row.
 */
#include "ui/win32/row_tooltip.h"

#include "analysis/listing.h"
#include "encoding/native_name.h"
#include "platform/clock.h"
#include "ui/row_details.h"
#include "ui/win32/dpi_scaling.h"

namespace appdu::win32 {

namespace {

// Names this subclass on the list, so installing and both removals refer to the same one.
constexpr UINT_PTR kSubclassId = 0x19;
// Wide enough for a long path on a line of its own, narrower than a screen;
// pixels at 96 DPI, as the window's layout.
constexpr int kMaxTipWidth = 900;
// From the pointer to the tooltip's corner, so the tip does not hide the row.
constexpr int kOffsetX = 16, kOffsetY = 20;

// Two passes: the first asks for the UTF-16 length, the second writes into a string of exactly
// that size.
std::wstring WideFromUtf8(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

// Owner plus the list handle as id name the one tool that every message addresses; TTF_TRACK with
// TTF_ABSOLUTE lets the code place the tip at a screen point.
TOOLINFOW Tool(HWND owner, HWND list) {
  TOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
  tool.hwnd = owner;
  tool.uId = reinterpret_cast<UINT_PTR>(list);
  return tool;
}

}  // namespace

RowTooltip::RowTooltip(HWND owner, HWND list, const ListingControls& controls, int dpi)
    : owner_(owner), list_(list), controls_(controls), dpi_(dpi) {
  tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  // Without a tooltip window no tool is added and the list is not subclassed; ShowAt and Hide then
  // return at once.
  if (tooltip_ == nullptr) return;
  TOOLINFOW tool = Tool(owner, list_);
  text_ = L" ";
  tool.lpszText = text_.data();
  SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, ScaledForDpi(kMaxTipWidth, dpi_));
  // Passes this as the reference data through which ListProcedure reaches the object, so the
  // object must live until the destructor removes the subclass.
  SetWindowSubclass(list_, &RowTooltip::ListProcedure, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
}

RowTooltip::~RowTooltip() {
  if (IsWindow(list_)) RemoveWindowSubclass(list_, &RowTooltip::ListProcedure, kSubclassId);
  if (tooltip_ != nullptr && IsWindow(tooltip_)) DestroyWindow(tooltip_);
}

void RowTooltip::SetRowFigures(int row, std::int64_t size, const TreeFigures& figures) {
  if (row < 0) return;
  // Rows are written from 0 after the list was emptied: a new listing.
  if (row == 0) {
    Hide();
    rows_.clear();
  }
  // Rows skipped over stay unknown and hide the tip; e.g. with 3 rows stored, row 5 grows the
  // table to 6 and rows 3 and 4 stay unknown.
  if (rows_.size() <= static_cast<std::size_t>(row)) rows_.resize(static_cast<std::size_t>(row) + 1);
  rows_[static_cast<std::size_t>(row)] = {true, size, figures};
}

int RowTooltip::RowAt(POINT point) const {
  LVHITTESTINFO hit{};
  hit.pt = point;
  const auto row =
      static_cast<int>(SendMessageW(list_, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  // The hit test also answers for points beside an item; only a point on the item itself counts as
  // a row.
  return row >= 0 && (hit.flags & LVHT_ONITEM) != 0 ? row : -1;
}

void RowTooltip::ShowAt(POINT point) {
  const int row = RowAt(point);
  if (tooltip_ == nullptr || row < 0 || static_cast<std::size_t>(row) >= rows_.size() ||
      !rows_[static_cast<std::size_t>(row)].known) {
    Hide();
    return;
  }
  const RowFigures& figures = rows_[static_cast<std::size_t>(row)];
  const FolderEntry entry{controls_.CellText(row, kPathColumn), figures.size, std::nullopt, figures.figures};
  // Line ends as a tooltip draws them; the native names, not their 936 escapes.
  std::string utf8;
  for (const char c : DisplayUtf8FromText(RowDetailsText(entry, platform::SystemClock().Now()))) {
    if (c == '\n') utf8 += '\r';
    utf8 += c;
  }
  text_ = WideFromUtf8(utf8);
  TOOLINFOW tool = Tool(owner_, list_);
  tool.lpszText = text_.data();
  SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  POINT at = point;
  // The point is in the list's client area, while the tracking position is in screen coordinates.
  ClientToScreen(list_, &at);
  SendMessageW(tooltip_, TTM_TRACKPOSITION, 0,
               MAKELPARAM(at.x + ScaledForDpi(kOffsetX, dpi_), at.y + ScaledForDpi(kOffsetY, dpi_)));
  SendMessageW(tooltip_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
  shownRow_ = row;
}

void RowTooltip::Hide() {
  if (tooltip_ == nullptr || shownRow_ < 0) return;
  TOOLINFOW tool = Tool(owner_, list_);
  SendMessageW(tooltip_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
  shownRow_ = -1;
}

void RowTooltip::WatchForHover() {
  TRACKMOUSEEVENT track{};
  track.cbSize = sizeof track;
  track.dwFlags = TME_HOVER | TME_LEAVE;
  track.hwndTrack = list_;
  track.dwHoverTime = HOVER_DEFAULT;
  // Each request ends after one hover or leave message, so those handlers clear watching_ and the
  // next WM_MOUSEMOVE asks again.
  watching_ = TrackMouseEvent(&track) != FALSE;
}

void RowTooltip::OnListMessage(UINT message, LPARAM lParam) {
  // The signed casts keep negative coordinates, as on a screen left of or above the primary one.
  const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  switch (message) {
    case WM_MOUSEMOVE:
      // Onto another row: the old details go, and the new ones come once the
      // pointer rests again.
      if (shownRow_ >= 0 && RowAt(point) != shownRow_) {
        Hide();
        watching_ = false;
      }
      // Asked only while nothing shows, so resting again on the shown row does not show it a
      // second time.
      if (!watching_ && shownRow_ < 0) WatchForHover();
      break;
    case WM_MOUSEHOVER:
      watching_ = false;
      ShowAt(point);
      break;
    case WM_MOUSELEAVE:
      watching_ = false;
      Hide();
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_MOUSEWHEEL:
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_KEYDOWN:
      Hide();
      break;
    default:
      break;
  }
}

LRESULT CALLBACK RowTooltip::ListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                           DWORD_PTR self) {
  // On WM_NCDESTROY the subclass goes while the list still exists, and the object no longer hears
  // from it.
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(list, &RowTooltip::ListProcedure, kSubclassId);
  } else {
    reinterpret_cast<RowTooltip*>(self)->OnListMessage(message, lParam);
  }
  return DefSubclassProc(list, message, wParam, lParam);
}

}  // namespace appdu::win32
