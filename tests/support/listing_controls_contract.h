#pragma once

// What every binding of the listing's controls must do, whatever it draws:
// one typed test suite, instantiated by the test program of each front end
// with a maker of its controls. A maker is default-constructible (making
// whatever window the controls need) and has `ListingControls& Controls()`.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "analysis/listing_controls.h"

namespace appdu::testing {

template <typename Maker>
class ListingControlsContract : public ::testing::Test {
 protected:
  ListingControls& controls() { return maker_.Controls(); }

 private:
  Maker maker_;
};

TYPED_TEST_SUITE_P(ListingControlsContract);

// Maximum and position are stored within 0..32767 and read back as stored;
// the position is not limited by the maximum.
TYPED_TEST_P(ListingControlsContract, ProgressValuesAreStoredClampedAndReadBackAsStored) {
  ListingControls& controls = this->controls();
  EXPECT_EQ(controls.ProgressMaximum(), 100);
  EXPECT_EQ(controls.ProgressPosition(), 0);
  struct Case {
    std::int32_t maximum, position, storedMaximum, storedPosition;
  };
  for (const Case& c : {Case{6, 3, 6, 3}, Case{-5, -1, 0, 0}, Case{40000, 50000, 32767, 32767},
                        Case{32767, 32767, 32767, 32767}, Case{10, 20, 10, 20}, Case{0, 3, 0, 3},
                        Case{INT32_MIN, INT32_MAX, 0, 32767}}) {
    SCOPED_TRACE(std::to_string(c.maximum) + ", " + std::to_string(c.position));
    controls.SetProgressMaximum(c.maximum);
    controls.SetProgressPosition(c.position);
    EXPECT_EQ(controls.ProgressMaximum(), c.storedMaximum);
    EXPECT_EQ(controls.ProgressPosition(), c.storedPosition);
  }
  // A new maximum leaves the stored position alone.
  controls.SetProgressPosition(500);
  controls.SetProgressMaximum(7);
  EXPECT_EQ(controls.ProgressPosition(), 500);
}

// Rows are appended at the end and numbered from 0; a cell reads back
// exactly what was written (code page 936 bytes, and texts longer than a
// first buffer); a cell of no row, or of no column, is the empty text.
TYPED_TEST_P(ListingControlsContract, CellsReadBackWhatWasWrittenAndNothingElse) {
  ListingControls& controls = this->controls();
  controls.RemoveAllRows();
  EXPECT_EQ(controls.AppendRow(), 0);
  EXPECT_EQ(controls.AppendRow(), 1);
  const Text longPath = "/" + std::string(900, 'x') + "/\xB4\xF3\xD0\xA1";
  controls.SetCellText(0, kRankColumn, "1");
  controls.SetCellText(0, kPathColumn, longPath);
  controls.SetCellText(0, kAgeColumn, "1\xCC\xEC");
  controls.SetCellText(1, kSizeColumn, "1.13KB");
  EXPECT_EQ(controls.CellText(0, kRankColumn), "1");
  EXPECT_EQ(controls.CellText(0, kPathColumn), longPath);
  EXPECT_EQ(controls.CellText(0, kAgeColumn), "1\xCC\xEC");
  EXPECT_EQ(controls.CellText(0, kSizeColumn), "");
  EXPECT_EQ(controls.CellText(1, kSizeColumn), "1.13KB");
  for (const auto& [row, column] : {std::pair{-1, 1}, std::pair{2, 1}, std::pair{0, 4}, std::pair{0, -1}}) {
    EXPECT_EQ(controls.CellText(row, column), "") << row << ", " << column;
  }
  EXPECT_EQ(controls.SelectedRow(), -1);

  controls.RemoveAllRows();
  EXPECT_EQ(controls.CellText(0, kPathColumn), "");
  EXPECT_EQ(controls.AppendRow(), 0);
  EXPECT_EQ(controls.CellText(0, kPathColumn), "");
}

REGISTER_TYPED_TEST_SUITE_P(ListingControlsContract, ProgressValuesAreStoredClampedAndReadBackAsStored,
                            CellsReadBackWhatWasWrittenAndNothingElse);

}  // namespace appdu::testing
