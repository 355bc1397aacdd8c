#pragma once

#include <QLabel>
#include <QList>
#include <QProgressBar>
#include <QTreeWidgetItem>
#include <array>
#include <cstdint>

#include "analysis/listing_controls.h"
#include "lookup/search_query.h"
#include "shell/message_box.h"
#include "ui/qt/list_row.h"
#include "ui/qt/report_list.h"
#include "ui/qt/status_bar.h"

namespace appdu::qt {

// The listing's controls bound to the window's widgets. Every row keeps the
// exact code page 936 text written to its cells (see ListRow). The bar
// follows the stored progress position to the pixel, and exactly whenever a
// new percent text is shown.
//
// Appended rows are filled while they are still outside the list, where a
// cell write costs no model signal and no repaint, and join the list in
// batches: whenever the percent text changes, before anything is read back,
// and when ShowPendingRows is called (the window does after every listing).
class QtListingControls final : public ListingControls {
 public:
  QtListingControls(ReportList& list, QProgressBar& progressBar, QLabel& percentLabel, StatusBar& statusBar);
  ~QtListingControls() override;
  QtListingControls(const QtListingControls&) = delete;
  QtListingControls& operator=(const QtListingControls&) = delete;

  void RemoveAllRows() override;
  int AppendRow() override;
  void SetCellText(int row, int column, const Text& text) override;
  int SelectedRow() const override;
  Text CellText(int row, int column) const override;

  void SetPercentText(const Text& text) override;
  void SetStatusText(int pane, const Text& text) override;

  // Gives a row the figures behind it, which its tooltip shows.
  void SetRowDetails(int row, std::int64_t size, const TreeFigures& figures);

  // Puts the rows appended since the last batch into the list, in one step.
  void ShowPendingRows() const;

  // What was last written, exactly.
  const Text& PercentText() const { return percentText_; }
  Text StatusText(int pane) const;

 private:
  void ShowProgress() override { DrawProgress(false); }
  // Brings the bar to the stored position: exactly, or only when that moves it.
  void DrawProgress(bool exactly);
  ListRow* Row(int row) const;

  ReportList& list_;
  QProgressBar& progressBar_;
  QLabel& percentLabel_;
  StatusBar& statusBar_;
  Text percentText_;
  std::array<Text, StatusBar::kPaneCount> statusTexts_;
  // Rows appended but not yet in the list.
  mutable QList<QTreeWidgetItem*> pendingRows_;
};

// A modal message box without an owner window, with the buttons 确定 and,
// when asked for, 取消; Esc and closing the box answer 取消.
class QtMessageBox final : public MessageBox {
 public:
  MessageBoxAnswer Show(const Text& text, const Text& title, MessageBoxButtons buttons) override;
};

}  // namespace appdu::qt
