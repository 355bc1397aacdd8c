#include "ui/win32/win32_controls.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "encoding/native_name.h"

namespace appdu::win32 {

namespace {

constexpr int kColumnCount = 4;
constexpr int kPaneCount = 3;

// What a text is drawn as: the real name it stands for, in UTF-16.
std::wstring Displayed(const Text& text) {
  const std::string utf8 = DisplayUtf8FromText(text);
  const int size = static_cast<int>(utf8.size());
  std::wstring wide(utf8.size(), L'\0');  // never more units than bytes
  const int written = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), size);
  wide.resize(static_cast<std::size_t>(written > 0 ? written : 0));
  return wide;
}

}  // namespace

Win32ListingControls::Win32ListingControls(HWND list, HWND progressBar, HWND percentLabel, HWND statusBar)
    : list_(list), progressBar_(progressBar), percentLabel_(percentLabel), statusBar_(statusBar) {
  ShowProgress();
}

void Win32ListingControls::Detach() { list_ = progressBar_ = percentLabel_ = statusBar_ = nullptr; }

void Win32ListingControls::RemoveAllRows() {
  if (list_ != nullptr) SendMessageA(list_, LVM_DELETEALLITEMS, 0, 0);
  texts_->cells.clear();
}

int Win32ListingControls::AppendRow() {
  if (list_ == nullptr) return -1;
  LVITEMA item{};
  item.mask = LVIF_TEXT;
  item.iItem = static_cast<int>(SendMessageA(list_, LVM_GETITEMCOUNT, 0, 0));
  char empty[] = "";
  item.pszText = empty;
  const int row = static_cast<int>(SendMessageA(list_, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
  if (row >= 0 && static_cast<std::size_t>(row) <= texts_->cells.size())
    texts_->cells.emplace(texts_->cells.begin() + row);
  return row;
}

void Win32ListingControls::SetCellText(int row, int column, const Text& text) {
  if (list_ == nullptr || row < 0 || column < 0 || column >= kColumnCount) return;
  std::wstring shown = Displayed(text);
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = shown.data();
  SendMessageW(list_, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  if (static_cast<std::size_t>(row) < texts_->cells.size())
    texts_->cells[static_cast<std::size_t>(row)][column] = text;
}

int Win32ListingControls::SelectedRow() const {
  if (list_ == nullptr) return -1;
  return static_cast<int>(SendMessageA(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

Text Win32ListingControls::CellText(int row, int column) const {
  if (list_ == nullptr || row < 0 || column < 0 || column >= kColumnCount) return {};
  if (row >= static_cast<int>(SendMessageA(list_, LVM_GETITEMCOUNT, 0, 0))) return {};
  if (static_cast<std::size_t>(row) < texts_->cells.size()) {
    if (const std::optional<Text>& written = texts_->cells[static_cast<std::size_t>(row)][column])
      return *written;
  }
  // The control copies at most the buffer less its terminator: grow until
  // the whole text fits. The text is measured up to its terminator, not by
  // the count the control returns, which may count characters.
  std::vector<char> buffer(512);
  for (;;) {
    std::fill(buffer.begin(), buffer.end(), '\0');
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = buffer.data();
    item.cchTextMax = static_cast<int>(buffer.size());
    SendMessageA(list_, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    const std::size_t length = strnlen(item.pszText, buffer.size());
    if (length + 2 < buffer.size()) return Text(item.pszText, length);
    buffer.resize(buffer.size() * 2);
  }
}

void Win32ListingControls::ShowProgress() {
  if (progressBar_ == nullptr) return;
  // The bar draws the stored position within 0..maximum; an empty range is
  // drawn as an empty bar.
  const int maximum = std::max(ProgressMaximum(), 1);
  const int position = ProgressMaximum() == 0 ? 0 : std::min(ProgressPosition(), ProgressMaximum());
  SendMessageA(progressBar_, PBM_SETRANGE32, 0, maximum);
  SendMessageA(progressBar_, PBM_SETPOS, static_cast<WPARAM>(position), 0);
  RedrawProgress();
}

void Win32ListingControls::SetPercentText(const Text& text) {
  if (percentLabel_ == nullptr) return;
  SetWindowTextA(percentLabel_, text.c_str());
  RedrawProgress();
}

void Win32ListingControls::RedrawProgress() {
  // The label has no background of its own: the bar is painted first, so the
  // old text goes, then the label draws the new one over it.
  if (progressBar_ != nullptr) RedrawWindow(progressBar_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  if (percentLabel_ != nullptr) RedrawWindow(percentLabel_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

Text Win32ListingControls::PercentText() const {
  if (percentLabel_ == nullptr) return {};
  // As for the status bar: room for two bytes a character, up to the terminator.
  std::vector<char> buffer(2 * static_cast<std::size_t>(GetWindowTextLengthA(percentLabel_)) + 1, '\0');
  GetWindowTextA(percentLabel_, buffer.data(), static_cast<int>(buffer.size()));
  return Text(buffer.data());
}

void Win32ListingControls::SetStatusText(int pane, const Text& text) {
  if (statusBar_ == nullptr || pane < 0 || pane >= kPaneCount) return;
  // Panes 0 and 1 are drawn without a border; setting a text keeps that.
  const WPARAM style = pane == kFolderPane ? 0 : SBT_NOBORDERS;
  const std::wstring shown = Displayed(text);
  SendMessageW(statusBar_, SB_SETTEXTW, static_cast<WPARAM>(pane) | style,
               reinterpret_cast<LPARAM>(shown.c_str()));
  texts_->panes[static_cast<std::size_t>(pane)] = text;
}

Text Win32ListingControls::StatusText(int pane) const {
  if (statusBar_ == nullptr || pane < 0 || pane >= kPaneCount) return {};
  if (const std::optional<Text>& written = texts_->panes[static_cast<std::size_t>(pane)]) return *written;
  // The length the bar reports may count characters rather than bytes (it
  // does under Wine), and a character is up to two bytes in code page 936:
  // room for twice as many, and the text ends at its terminator.
  const auto length = static_cast<std::size_t>(LOWORD(SendMessageA(statusBar_, SB_GETTEXTLENGTHA, pane, 0)));
  std::vector<char> buffer(2 * length + 1, '\0');
  SendMessageA(statusBar_, SB_GETTEXTA, static_cast<WPARAM>(pane), reinterpret_cast<LPARAM>(buffer.data()));
  return Text(buffer.data());
}

MessageBoxAnswer Win32MessageBox::Show(const Text& text, const Text& title, MessageBoxButtons buttons) {
  const UINT style = (buttons == MessageBoxButtons::OkCancel ? MB_OKCANCEL : MB_OK) | MB_TASKMODAL;
  const char* shownTitle = title.empty() ? kDefaultMessageTitle : title.c_str();
  return MessageBoxA(nullptr, text.c_str(), shownTitle, style) == IDOK ? MessageBoxAnswer::Ok
                                                                       : MessageBoxAnswer::Cancel;
}

}  // namespace appdu::win32
