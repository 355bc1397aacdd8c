#include "ui/qt/qt_controls.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <cstdlib>

#include "ui/qt/display_text.h"
#include "ui/window_texts.h"

namespace appdu::qt {

QtListingControls::QtListingControls(ReportList& list, QProgressBar& progressBar, QLabel& percentLabel,
                                     StatusBar& statusBar)
    : list_(list), progressBar_(progressBar), percentLabel_(percentLabel), statusBar_(statusBar) {
  statusTexts_[1] = WindowText(kHintPaneUtf8);
  DrawProgress(true);
}

QtListingControls::~QtListingControls() { qDeleteAll(pendingRows_); }

void QtListingControls::RemoveAllRows() {
  qDeleteAll(pendingRows_);
  pendingRows_.clear();
  list_.clear();
}

int QtListingControls::AppendRow() {
  pendingRows_.append(new ListRow());
  return list_.topLevelItemCount() + static_cast<int>(pendingRows_.size()) - 1;
}

void QtListingControls::ShowPendingRows() const {
  if (pendingRows_.isEmpty()) return;
  // One insertion for the whole batch: the view lays itself out once.
  list_.addTopLevelItems(pendingRows_);
  pendingRows_.clear();
}

ListRow* QtListingControls::Row(int row) const {
  if (row < 0) return nullptr;
  const int shown = list_.topLevelItemCount();
  // Every row of the list is made by AppendRow.
  if (row < shown) return static_cast<ListRow*>(list_.topLevelItem(row));
  return row - shown < pendingRows_.size() ? static_cast<ListRow*>(pendingRows_[row - shown]) : nullptr;
}

void QtListingControls::SetRowDetails(int row, std::int64_t size, const TreeFigures& figures) {
  ListRow* item = Row(row);
  if (item != nullptr) item->SetDetails(size, figures);
}

void QtListingControls::SetCellText(int row, int column, const Text& text) {
  ListRow* item = Row(row);
  if (item != nullptr) item->SetCell(column, text);
}

int QtListingControls::SelectedRow() const {
  ShowPendingRows();
  int first = -1;
  for (const QModelIndex& index : list_.selectionModel()->selectedRows()) {
    if (first < 0 || index.row() < first) first = index.row();
  }
  return first;
}

Text QtListingControls::CellText(int row, int column) const {
  const ListRow* item = Row(row);
  return item != nullptr ? item->Cell(column) : Text();
}

void QtListingControls::DrawProgress(bool exactly) {
  // The bar draws the stored position within 0..maximum. A range of 0..0
  // would make a QProgressBar show its "busy" animation, so an empty range
  // is drawn as an empty bar instead.
  const int maximum = std::max(ProgressMaximum(), 1);
  const int value = ProgressMaximum() == 0 ? 0 : std::min(ProgressPosition(), ProgressMaximum());
  if (progressBar_.maximum() != maximum || progressBar_.minimum() != 0) progressBar_.setRange(0, maximum);
  const int shown = progressBar_.value();
  if (shown == value) return;
  // Moving a QProgressBar costs a layout of its style and an accessibility
  // event, and a wide folder has 200,000 steps, most of which move the bar
  // by less than a pixel. Such a step waits for the next that moves it a
  // pixel or more, for an end of the range, or for the next percent text,
  // which always brings the bar to the exact position first.
  const qint64 width = std::max(progressBar_.width(), 1);
  const bool visible = static_cast<qint64>(std::abs(value - shown)) * width >= maximum;
  if (!exactly && !visible && value != 0 && value != maximum) return;
  // A QProgressBar repaints itself on the spot whenever its fill moves,
  // which would draw the bar a second time, under the old percent text.
  // With its updates held off it only marks itself for the next repaint of
  // the window, in which SetPercentText draws bar and text together (or the
  // next round of events, if the text stays the same).
  progressBar_.setUpdatesEnabled(false);
  progressBar_.setValue(value);
  progressBar_.setUpdatesEnabled(true);
}

void QtListingControls::SetPercentText(const Text& text) {
  const bool changed = text != percentText_;
  percentText_ = text;
  if (!changed) return;
  ShowPendingRows();
  DrawProgress(true);
  percentLabel_.setText(DisplayString(text));
  // Shown at once, bar included, even while a listing keeps the event loop
  // from running: the window's repaint is posted rather than done in place,
  // so it is delivered here, and nothing else is. Text and bar are drawn in
  // that one repaint of the window.
  if (percentLabel_.isVisible()) {
    QCoreApplication::sendPostedEvents(percentLabel_.window(), QEvent::UpdateRequest);
  }
}

void QtListingControls::SetStatusText(int pane, const Text& text) {
  if (pane < 0 || pane >= StatusBar::kPaneCount) return;
  statusTexts_[static_cast<std::size_t>(pane)] = text;
  statusBar_.Pane(pane)->setText(DisplayString(text));
}

Text QtListingControls::StatusText(int pane) const {
  if (pane < 0 || pane >= StatusBar::kPaneCount) return {};
  return statusTexts_[static_cast<std::size_t>(pane)];
}

MessageBoxAnswer QtMessageBox::Show(const Text& text, const Text& title, MessageBoxButtons buttons) {
  QMessageBox box(QMessageBox::NoIcon, DisplayString(title.empty() ? Text(kDefaultMessageTitle) : title),
                  DisplayString(text), QMessageBox::NoButton, nullptr);
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  QPushButton* ok = box.addButton(Utf8String(kOkCaptionUtf8), QMessageBox::AcceptRole);
  QPushButton* cancel = nullptr;
  if (buttons == MessageBoxButtons::OkCancel) {
    cancel = box.addButton(Utf8String(kCancelCaptionUtf8), QMessageBox::RejectRole);
    box.setEscapeButton(cancel);
  } else {
    box.setEscapeButton(ok);
  }
  box.setDefaultButton(ok);
  box.exec();
  return box.clickedButton() == ok ? MessageBoxAnswer::Ok : MessageBoxAnswer::Cancel;
}

}  // namespace appdu::qt
