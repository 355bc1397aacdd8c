#include "ui/qt/list_row.h"

#include "analysis/listing.h"
#include "analysis/listing_controls.h"
#include "platform/clock.h"
#include "ui/qt/display_text.h"
#include "ui/row_details.h"

namespace appdu::qt {

namespace {

bool InRange(int column) { return column >= 0 && column < ListRow::kColumnCount; }

}  // namespace

const Text& ListRow::Cell(int column) const {
  static const Text none;
  return InRange(column) ? cells_[static_cast<std::size_t>(column)] : none;
}

void ListRow::SetCell(int column, const Text& text) {
  if (!InRange(column)) return;
  cells_[static_cast<std::size_t>(column)] = text;
  if (treeWidget() != nullptr) emitDataChanged();
}

void ListRow::SetDetails(std::int64_t size, const TreeFigures& figures) {
  hasDetails_ = true;
  size_ = size;
  figures_ = figures;
}

QVariant ListRow::data(int column, int role) const {
  if ((role == Qt::DisplayRole || role == Qt::EditRole) && InRange(column)) {
    return DisplayString(cells_[static_cast<std::size_t>(column)]);
  }
  if (role == Qt::ToolTipRole && hasDetails_) {
    // Ages are told from the moment the pointer rests on the row.
    const FolderEntry entry{cells_[kPathColumn], size_, std::nullopt, figures_};
    const QString details = DisplayString(RowDetailsText(entry, platform::SystemClock().Now()));
    // As rich text kept line for line, so that a name that looks like markup
    // shows as it is.
    return QStringLiteral("<p style='white-space:pre'>") + details.toHtmlEscaped() + QStringLiteral("</p>");
  }
  return QTreeWidgetItem::data(column, role);
}

}  // namespace appdu::qt
