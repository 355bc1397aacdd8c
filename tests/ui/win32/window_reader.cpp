// window_reader.exe OUTPUT: reads the running appdu.exe window from outside
// its process and writes what it shows to OUTPUT in UTF-8, one item a line:
//   visible 0|1
//   pane TEXT              (status-bar pane 2)
//   percent TEXT
//   row RANK<TAB>PATH<TAB>AGE<TAB>SIZE
// Exit code 0 when the window was found, 1 when not, 2 on bad use. The list
// and status bar copy their texts into buffers that must live in the
// window's own process.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ui/win32/main_window.h"
#include "ui/win32/windows_api.h"

namespace {

std::string Utf8FromCodePage936(const std::string& bytes) {
  if (bytes.empty()) return {};
  const int units = MultiByteToWideChar(936, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(936, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), units);
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, utf8.data(), size, nullptr, nullptr);
  return utf8;
}

// A block of memory in the window's process: a structure, then a text buffer.
class RemoteBlock {
 public:
  static constexpr SIZE_T kTextSize = 4096;
  RemoteBlock(HANDLE process, SIZE_T structureSize)
      : process_(process),
        structureSize_(structureSize),
        base_(static_cast<char*>(
            VirtualAllocEx(process, nullptr, structureSize + kTextSize, MEM_COMMIT, PAGE_READWRITE))) {}
  ~RemoteBlock() {
    if (base_ != nullptr) VirtualFreeEx(process_, base_, 0, MEM_RELEASE);
  }
  bool Valid() const { return base_ != nullptr; }
  HANDLE Process() const { return process_; }
  char* Structure() const { return base_; }
  char* Text() const { return base_ + structureSize_; }
  bool Write(const void* data, SIZE_T size) const {
    return WriteProcessMemory(process_, base_, data, size, nullptr) != 0;
  }
  std::string ReadText(std::size_t length) const {
    std::string text(std::min<std::size_t>(length, kTextSize - 1), '\0');
    if (!text.empty()) ReadProcessMemory(process_, Text(), text.data(), text.size(), nullptr);
    return text;
  }

 private:
  HANDLE process_;
  SIZE_T structureSize_;
  char* base_;
};

std::string CellText(HWND list, const RemoteBlock& block, int row, int column) {
  LVITEMA item{};
  item.iSubItem = column;
  item.pszText = block.Text();
  item.cchTextMax = static_cast<int>(RemoteBlock::kTextSize);
  if (!block.Write(&item, sizeof item)) return {};
  const auto length = static_cast<std::size_t>(SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row),
                                                            reinterpret_cast<LPARAM>(block.Structure())));
  return block.ReadText(length);
}

std::string PaneText(HWND statusBar, const RemoteBlock& block, int pane) {
  // The reported length may count characters, not bytes: read the buffer
  // up to the terminator.
  const char zero = 0;
  WriteProcessMemory(block.Process(), block.Text(), &zero, 1, nullptr);
  SendMessageA(statusBar, SB_GETTEXTA, static_cast<WPARAM>(pane), reinterpret_cast<LPARAM>(block.Text()));
  const std::string text = block.ReadText(RemoteBlock::kTextSize - 1);
  return text.substr(0, text.find('\0'));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: window_reader OUTPUT\n", stderr);
    return 2;
  }
  const HWND window = FindWindowA("appdu", nullptr);
  if (window == nullptr) return 1;
  const HWND list = GetDlgItem(window, appdu::win32::MainWindow::kListId);
  const HWND statusBar = FindWindowExA(window, nullptr, STATUSCLASSNAMEA, nullptr);
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  const HANDLE process =
      OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
  if (process == nullptr || list == nullptr || statusBar == nullptr) return 1;

  std::string out = "visible " + std::to_string(IsWindowVisible(window) ? 1 : 0) + "\n";
  {
    const RemoteBlock block(process, sizeof(LVITEMA));
    if (block.Valid()) {
      out += "pane " + Utf8FromCodePage936(PaneText(statusBar, block, 2)) + "\n";
      const int rows = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
      for (int row = 0; row < rows; ++row) {
        out += "row";
        for (int column = 0; column < 4; ++column)
          out += (column == 0 ? " " : "\t") + Utf8FromCodePage936(CellText(list, block, row, column));
        out += "\n";
      }
    }
  }
  // The percent label is the static control over the bar.
  HWND label = nullptr;
  while ((label = FindWindowExA(window, label, "STATIC", nullptr)) != nullptr) {
    char text[64] = {};
    GetWindowTextA(label, text, sizeof text);  // WM_GETTEXT crosses processes by itself
    out += std::string("percent ") + text + "\n";
  }
  CloseHandle(process);

  FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) return 2;
  std::fwrite(out.data(), 1, out.size(), file);
  std::fclose(file);
  return 0;
}
