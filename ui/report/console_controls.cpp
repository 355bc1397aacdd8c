#include "ui/report/console_controls.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace appdu {

int ConsoleControls::AppendRow() {
  rows_.emplace_back();
  return static_cast<int>(rows_.size()) - 1;
}

namespace {

constexpr std::size_t kBlockSize = 1 << 20;
// Starts are 32 bits: 4 GiB of cell texts, far more than any listing writes.
constexpr std::size_t kMaxBlocks = static_cast<std::size_t>((std::uint64_t{1} << 32) / kBlockSize);
}  // namespace

void ConsoleControls::ForgetRows() {
  rows_.clear();
  if (blocks_.size() > 1) blocks_.resize(1);
  blockUsed_ = 0;
}

ConsoleControls::CellSpan ConsoleControls::Keep(const Text& text) {
  if (text.empty()) return {};
  if (blocks_.empty() || blockUsed_ + text.size() > kBlockSize) {
    if (blocks_.size() == kMaxBlocks) return {};
    // Not zeroed: a block's pages become resident only as texts are written
    // into them, so a listing of twenty rows does not cost a whole block.
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(std::max(kBlockSize, text.size())));
    blockUsed_ = 0;
  }
  std::memcpy(blocks_.back().get() + blockUsed_, text.data(), text.size());
  const CellSpan span{static_cast<std::uint32_t>((blocks_.size() - 1) * kBlockSize + blockUsed_),
                      static_cast<std::uint32_t>(text.size())};
  blockUsed_ += text.size();
  return span;
}

void ConsoleControls::SetCellText(int row, int column, const Text& text) {
  if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 || column >= 4) return;
  rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = Keep(text);
}

std::string_view ConsoleControls::Cell(std::size_t row, int column) const {
  if (row >= rows_.size() || column < 0 || column >= 4) return {};
  const CellSpan& span = rows_[row][static_cast<std::size_t>(column)];
  if (span.length == 0) return {};
  return {blocks_[span.start / kBlockSize].get() + span.start % kBlockSize, span.length};
}

Text ConsoleControls::CellText(int row, int column) const {
  return row < 0 ? Text() : Text(Cell(static_cast<std::size_t>(row), column));
}

void ConsoleControls::SetPercentText(const Text& text) {
  if (!showPercent_) return;
  // The percent text is plain ASCII digits and "%".
  std::fprintf(stderr, "\r%5s", text.c_str());
  std::fflush(stderr);
  percentShown_ = true;
}

void ConsoleControls::FinishPercent() {
  if (!percentShown_) return;
  std::fputs("\r     \r", stderr);
  std::fflush(stderr);
  percentShown_ = false;
}

}  // namespace appdu
