#include "ui/report/console_controls.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace appdu {

int ConsoleControls::AppendRow() {
  rows_.emplace_back();
  return static_cast<int>(rows_.size()) - 1;
}

namespace {
constexpr std::size_t kBlockSize = 256 * 1024;
}

ConsoleControls::CellSpan ConsoleControls::Keep(const Text& text) {
  if (text.empty()) return {};
  if (blocks_.empty() || blockSize_ - blockUsed_ < text.size()) {
    blockSize_ = std::max(kBlockSize, text.size());
    blocks_.push_back(std::make_unique<char[]>(blockSize_));
    blockUsed_ = 0;
  }
  char* at = blocks_.back().get() + blockUsed_;
  std::memcpy(at, text.data(), text.size());
  blockUsed_ += text.size();
  return {at, static_cast<std::uint32_t>(text.size())};
}

void ConsoleControls::SetCellText(int row, int column, const Text& text) {
  if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 || column >= 4) return;
  rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = Keep(text);
}

std::string_view ConsoleControls::Cell(std::size_t row, int column) const {
  if (row >= rows_.size() || column < 0 || column >= 4) return {};
  const CellSpan& span = rows_[row][static_cast<std::size_t>(column)];
  return {span.data, span.length};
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
