#include "ui/qt/list_row.h"

#include "ui/qt/display_text.h"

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

QVariant ListRow::data(int column, int role) const {
  if ((role == Qt::DisplayRole || role == Qt::EditRole) && InRange(column)) {
    return DisplayString(cells_[static_cast<std::size_t>(column)]);
  }
  return QTreeWidgetItem::data(column, role);
}

}  // namespace appdu::qt
