#include "ui/win32/main_window.h"

#include "ui/win32/dpi_scaling.h"
#include "ui/win32/event_pump.h"
#include "ui/window_layout.h"
#include "ui/window_texts.h"

namespace appdu::win32 {

namespace {

constexpr char kWindowClass[] = "appdu";
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

HINSTANCE Instance() { return GetModuleHandleA(nullptr); }

bool RegisterWindowClass(WNDPROC procedure) {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  if (GetClassInfoExA(Instance(), kWindowClass, &windowClass)) return true;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = Instance();
  windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kWindowClass;
  // The program's icon, when the executable carries one.
  windowClass.hIcon = LoadIconA(Instance(), MAKEINTRESOURCEA(1));
  windowClass.hIconSm = windowClass.hIcon;
  return RegisterClassExA(&windowClass) != 0;
}

// A control at its layout place (96-DPI pixels), drawn at `dpi`.
HWND MakeChild(DWORD exStyle, const char* className, const char* text, DWORD style,
               const ControlPlace& layout, int dpi, HWND parent, int id) {
  const ControlPlace place = ScaledForDpi(layout, dpi);
  return CreateWindowExA(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, place.left, place.top,
                         place.width, place.height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         Instance(), nullptr);
}

}  // namespace

MainWindow::MainWindow(WindowOptions options) : options_(options) {}

MainWindow::~MainWindow() {
  if (window_ != nullptr) DestroyWindow(window_);
}

bool MainWindow::Create() {
  if (window_ != nullptr) return true;
  if (!RegisterWindowClass(&MainWindow::WindowProcedure)) return false;
  // Every place of the layout is drawn at the DPI the system had when the
  // window was made; the window does not follow later changes.
  dpi_ = SystemDpi();
  const ControlPlace outer =
      ScaledForDpi(ControlPlace{kWindowLeft, kWindowTop, kWindowOuterWidth, kWindowOuterHeight}, dpi_);
  // The window finds this object from its first message on; the controls
  // are made once it exists, still hidden.
  if (CreateWindowExA(0, kWindowClass, WindowText(kWindowTitleUtf8).c_str(), kWindowStyle, outer.left,
                      outer.top, outer.width, outer.height, nullptr, nullptr, Instance(), this) == nullptr)
    return false;
  CreateControls();
  return true;
}

void MainWindow::CreateControls() {
  // The stock GUI font is made at the system's DPI, as are the fonts the
  // list and the status bar take from the system: none is scaled here.
  const auto font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));

  list_ =
      MakeChild(0, WC_LISTVIEWA, "", WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                kListPlace, dpi_, window_, kListId);
  SendMessageA(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_FLATSB,
               LVS_EX_FULLROWSELECT | LVS_EX_FLATSB);
  for (int column = 0; column < kColumnCount; ++column) {
    Text text = WindowText(kColumnHeadersUtf8[column]);
    LVCOLUMNA header{};
    header.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    header.fmt = LVCFMT_LEFT;
    header.cx = ScaledForDpi(kColumnWidths[column], dpi_);
    header.pszText = text.data();
    header.iSubItem = column;
    SendMessageA(list_, LVM_INSERTCOLUMNA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&header));
  }

  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    const int index = static_cast<int>(i);
    buttons_[i] =
        MakeChild(0, "BUTTON", WindowText(kButtonCaptionsUtf8[i]).c_str(), WS_TABSTOP | BS_PUSHBUTTON,
                  ButtonPlace(index), dpi_, window_, kFirstButtonId + index);
    SendMessageA(buttons_[i], WM_SETFONT, font, FALSE);
  }

  // The bar has no WS_CLIPSIBLINGS, and the label over it is transparent and
  // on top: the label's text is drawn over the painted bar.
  progressBar_ =
      MakeChild(WS_EX_STATICEDGE, PROGRESS_CLASSA, "", PBS_SMOOTH, kProgressPlace, dpi_, window_, 0);
  SendMessageA(progressBar_, PBM_SETRANGE32, 0, 100);
  SendMessageA(progressBar_, PBM_SETPOS, 0, 0);
  percentLabel_ = MakeChild(WS_EX_TRANSPARENT, "STATIC", "", SS_CENTER | SS_CENTERIMAGE | SS_NOPREFIX,
                            kProgressPlace, dpi_, window_, 0);
  SendMessageA(percentLabel_, WM_SETFONT, font, FALSE);
  SetWindowPos(percentLabel_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  statusBar_ = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE | CCS_BOTTOM, 0, 0, 0, 0,
                               window_, nullptr, Instance(), nullptr);
  // Right edges of panes 0 and 1; pane 2 takes the rest.
  const int paneEdges[kStatusPaneCount] = {ScaledForDpi(kFirstPaneWidth, dpi_),
                                           ScaledForDpi(kFirstPaneWidth + kSecondPaneWidth, dpi_), -1};
  SendMessageA(statusBar_, SB_SETPARTS, kStatusPaneCount, reinterpret_cast<LPARAM>(paneEdges));
  SendMessageA(statusBar_, SB_SETTEXTA, 0 | SBT_NOBORDERS, reinterpret_cast<LPARAM>(""));
  const Text hint = WindowText(kHintPaneUtf8);
  SendMessageA(statusBar_, SB_SETTEXTA, 1 | SBT_NOBORDERS, reinterpret_cast<LPARAM>(hint.c_str()));
  SendMessageA(statusBar_, SB_SETTEXTA, 2, reinterpret_cast<LPARAM>(""));

  controls_ = std::make_unique<Win32ListingControls>(list_, progressBar_, percentLabel_, statusBar_);
  session_ = std::make_unique<ListingSession>(*controls_, clock_);
  // Each row keeps the figures behind it for the details its tooltip shows.
  rowTooltip_ = std::make_unique<RowTooltip>(window_, list_, *controls_, dpi_);
  session_->rowWritten = [this](int row, const FolderEntry& entry, std::optional<platform::TimeValue>) {
    if (rowTooltip_ != nullptr) rowTooltip_->SetRowFigures(row, entry.size, entry.figures);
  };

  if (options_.webView != nullptr) {
    webView_ = options_.webView;
  } else {
    const ControlPlace shown = ScaledForDpi(kWebViewPlace, dpi_);
    const RECT place{shown.left, shown.top, shown.left + shown.width, shown.top + shown.height};
    ownWebView_ = std::make_unique<WebBrowserView>(window_, place);
    webView_ = ownWebView_.get();
  }
  // The listing serves the window's messages while it measures; once the
  // window is gone a WM_QUIT is left for the outer loop.
  session_->pump = EventPump([this] {
    if (!closed_) DispatchPendingMessages();
  });
}

bool MainWindow::Initialize(MessageBox& disclaimer) {
  if (window_ == nullptr || closed_) return false;
  return StartWindow(*this, disclaimer, Parts());
}

bool MainWindow::MakeVisible() {
  if (window_ == nullptr || closed_) return false;
  ShowWindow(window_, SW_SHOW);
  UpdateWindow(window_);
  return true;
}

WindowParts MainWindow::Parts() {
  return {*session_, *webView_, options_.messageBox != nullptr ? *options_.messageBox : ownMessageBox_,
          revealState_};
}

void MainWindow::Run(UserAction action) {
  if (closed_ || session_ == nullptr) return;
  RunUserAction(action, Parts());
}

LRESULT CALLBACK MainWindow::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<MainWindow*>(reinterpret_cast<const CREATESTRUCTA*>(lParam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  return self->HandleMessage(message, wParam, lParam);
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) OnCommand(LOWORD(wParam));
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header != nullptr && header->hwndFrom == list_) OnListNotification(*header);
      return 0;
    }
    case WM_CTLCOLORSTATIC:
      // The percent label: black text on no background of its own.
      if (reinterpret_cast<HWND>(lParam) == percentLabel_) {
        const auto context = reinterpret_cast<HDC>(wParam);
        SetTextColor(context, RGB(0, 0, 0));
        SetBkMode(context, TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
      }
      break;
    case WM_SIZE:
      // The status bar stays docked along the bottom edge.
      if (statusBar_ != nullptr) SendMessageA(statusBar_, WM_SIZE, 0, 0);
      return 0;
    case WM_CLOSE:
      // Closing asks nothing, also during a listing.
      DestroyWindow(window_);
      return 0;
    case WM_DESTROY:
      OnDestroy();
      return 0;
    case WM_NCDESTROY: {
      const HWND window = window_;
      SetWindowLongPtrA(window, GWLP_USERDATA, 0);
      window_ = nullptr;
      return DefWindowProcA(window, message, wParam, lParam);
    }
    default:
      break;
  }
  return DefWindowProcA(window_, message, wParam, lParam);
}

void MainWindow::OnCommand(int id) {
  const int button = id - kFirstButtonId;
  if (button >= 0 && button < kButtonCount) Run(kButtonActions[button]);
}

void MainWindow::OnListNotification(const NMHDR& header) {
  // The list has left its selection as the click made it: each action acts
  // on the row selected now. Nothing else of the list starts anything.
  if (header.code == NM_CLICK) {
    Run(kListLeftClickAction);
  } else if (header.code == NM_RCLICK) {
    Run(kListRightClickAction);
  }
}

void MainWindow::OnDestroy() {
  // A listing running below this message stops at its next pump and writes
  // nothing more.
  closed_ = true;
  if (session_ != nullptr) session_->stopRequested = true;
  if (controls_ != nullptr) controls_->Detach();
  if (ownWebView_ != nullptr) ownWebView_->Close();
  if (options_.quitWhenDestroyed) PostQuitMessage(0);
}

}  // namespace appdu::win32
