#pragma once

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "analysis/listing_controls.h"

namespace appdu {

// The listing's controls for a terminal: rows are kept for printing at the
// end, and the percent text is redrawn in place on standard error when that
// is a terminal.
class ConsoleControls final : public ListingControls {
 public:
  explicit ConsoleControls(bool showPercent) : showPercent_(showPercent) {}

  void RemoveAllRows() override {
    rows_.clear();
    blocks_.clear();
    blockUsed_ = 0;
  }
  int AppendRow() override;
  void SetCellText(int row, int column, const Text& text) override;
  int SelectedRow() const override { return -1; }
  Text CellText(int row, int column) const override;

  void SetPercentText(const Text& text) override;
  void SetStatusText(int, const Text&) override {}

  // Clears the percent line, if one was drawn.
  void FinishPercent();

  // Forgets every row, keeping the first block of cell texts for the rows to
  // come: a report that writes each row out as soon as it is listed keeps
  // none of them.
  void ForgetRows();

  std::size_t RowCount() const { return rows_.size(); }
  // A cell's text, valid as long as the controls are.
  std::string_view Cell(std::size_t row, int column) const;

 private:
  // Cell texts are kept one after another in large blocks: a wide folder
  // has a hundred thousand rows, and a string per cell would cost more than
  // the texts themselves.
  // Where a cell's text starts, counting every block as kBlockSize long (a
  // text longer than a block has a block of its own), and its length.
  struct CellSpan {
    std::uint32_t start = 0;
    std::uint32_t length = 0;
  };
  CellSpan Keep(const Text& text);

  bool showPercent_;
  bool percentShown_ = false;
  std::vector<std::array<CellSpan, 4>> rows_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t blockUsed_ = 0;
};

}  // namespace appdu
