#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/listing_controls.h"
#include "analysis/measurement.h"
#include "ui/win32/windows_api.h"

namespace appdu::win32 {

// The details of the row the pointer rests on (see RowDetailsText), shown in
// a tooltip of the window's own: the list view's info tips are not drawn by
// every comctl32 (Wine's draws none). The tooltip is drawn with the W calls,
// so a name that code page 936 lacks shows as itself. It watches the list's
// pointer messages and passes every one on: nothing the list does changes.
class RowTooltip {
 public:
  // `controls` gives the rows' paths; `owner` is the list's window, drawn at
  // `dpi`.
  RowTooltip(HWND owner, HWND list, const ListingControls& controls, int dpi);
  ~RowTooltip();
  RowTooltip(const RowTooltip&) = delete;
  RowTooltip& operator=(const RowTooltip&) = delete;

  // Keeps the figures behind a row, as the listing hands them over with it.
  void SetRowFigures(int row, std::int64_t size, const TreeFigures& figures);

  // Shows the details of the row at a point of the list's client area, as
  // the pointer resting there does; hides the tooltip when no row with
  // figures is there.
  void ShowAt(POINT point);
  void Hide();

  HWND Handle() const { return tooltip_; }
  // The row whose details show, or -1.
  int ShownRow() const { return shownRow_; }

 private:
  struct RowFigures {
    bool known = false;
    std::int64_t size = 0;
    TreeFigures figures;
  };

  static LRESULT CALLBACK ListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                        DWORD_PTR self);
  void OnListMessage(UINT message, LPARAM lParam);
  int RowAt(POINT point) const;
  void WatchForHover();

  HWND owner_;
  HWND list_;
  HWND tooltip_ = nullptr;
  const ListingControls& controls_;
  int dpi_;
  std::vector<RowFigures> rows_;
  // What the tooltip shows; it keeps a pointer to it.
  std::wstring text_;
  int shownRow_ = -1;
  bool watching_ = false;
};

}  // namespace appdu::win32
