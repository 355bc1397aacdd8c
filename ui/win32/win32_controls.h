#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/listing_controls.h"
#include "shell/message_box.h"
#include "ui/win32/windows_api.h"

namespace appdu::win32 {

// The listing's controls bound to the window's common controls. Every text
// comes out as the code page 936 bytes that went in (kept here), while the
// list and the status bar draw the real name through the W messages, so a
// name that code page 936 lacks (an emoji) shows as it is.
class Win32ListingControls final : public ListingControls {
 public:
  Win32ListingControls(HWND list, HWND progressBar, HWND percentLabel, HWND statusBar);

  // The window is going away: from now on writes do nothing and the list
  // reads as empty, so a listing that is still unwinding touches no
  // destroyed control.
  void Detach();

  void RemoveAllRows() override;
  int AppendRow() override;
  void SetCellText(int row, int column, const Text& text) override;
  int SelectedRow() const override;
  Text CellText(int row, int column) const override;

  void SetPercentText(const Text& text) override;
  void SetStatusText(int pane, const Text& text) override;

  // What the controls show, read back from them.
  Text PercentText() const;
  Text StatusText(int pane) const;

 private:
  // The bar holds its position within its range; the stored values are
  // kept by ListingControls.
  void ShowProgress() override;
  // Repaints the bar, then the label over it, at once.
  void RedrawProgress();

  // The texts as written, by row and column and by pane; nothing for a cell
  // or pane this object did not write.
  struct Texts {
    std::vector<std::array<std::optional<Text>, 4>> cells;
    std::array<std::optional<Text>, 3> panes;
  };
  std::unique_ptr<Texts> texts_ = std::make_unique<Texts>();
  HWND list_;
  HWND progressBar_;
  HWND percentLabel_;
  HWND statusBar_;
};

// A task-modal MessageBoxA with no owner window; Esc and the close button
// answer Cancel.
class Win32MessageBox final : public MessageBox {
 public:
  MessageBoxAnswer Show(const Text& text, const Text& title, MessageBoxButtons buttons) override;
};

}  // namespace appdu::win32
