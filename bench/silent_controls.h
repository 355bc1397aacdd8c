#pragma once

#include "analysis/listing_controls.h"

namespace appdu::bench {

// Controls that keep only the progress values (as every controls do), so a benchmark times the
// listing and nothing a display would add.
class SilentControls final : public ListingControls {
 public:
  void RemoveAllRows() override { rows_ = 0; }
  int AppendRow() override { return rows_++; }
  void SetCellText(int, int, const Text&) override {}
  int SelectedRow() const override { return -1; }
  Text CellText(int, int) const override { return {}; }
  void SetPercentText(const Text&) override {}
  void SetStatusText(int, const Text&) override {}

 private:
  int rows_ = 0;
};

}  // namespace appdu::bench
