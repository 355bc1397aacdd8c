#pragma once

#include <QTreeWidgetItem>
#include <QVariant>
#include <array>

#include "analysis/measurement.h"
#include "encoding/text.h"

namespace appdu::qt {

// One row of the report list. It keeps the exact code page 936 text written
// to each cell and shows it as display text, made only when the view asks
// for it: the view asks for the rows it draws, so filling a folder of
// 100,000 rows costs no conversion and no Qt string per cell.
class ListRow final : public QTreeWidgetItem {
 public:
  static constexpr int kColumnCount = 4;

  // The text last written to a cell (empty for a column out of range).
  const Text& Cell(int column) const;
  // Writes a cell; a row already in a list has the list redraw it.
  void SetCell(int column, const Text& text);

  // The figures behind the row, for its details (the tooltip); a row
  // without them has none.
  void SetDetails(std::int64_t size, const TreeFigures& figures);

  // What the list shows: a cell's display text for the display role; the
  // row's details, made when the pointer rests on it, for the tooltip role.
  QVariant data(int column, int role) const override;

 private:
  std::array<Text, kColumnCount> cells_;
  bool hasDetails_ = false;
  std::int64_t size_ = 0;
  TreeFigures figures_;
};

}  // namespace appdu::qt
