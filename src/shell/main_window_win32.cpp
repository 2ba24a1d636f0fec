#include "shell/main_window_win32.h"

#include <commctrl.h>

#include "shell/message_box.h"
#include "shell/resource.h"
#include "shell/text_win32.h"

namespace tarvelin {
namespace {

constexpr int kClientWidthTwips = 8040;
constexpr int kClientHeightTwips = 7380;
constexpr int kListViewId = 1001;
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

}  // namespace

void CenterOnScreen(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

MainWindow::~MainWindow() {
  list_.RemoveObserver(this);
  if (hwnd_) DestroyWindow(hwnd_);
}

bool MainWindow::Create(HINSTANCE instance) {
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &MainWindow::WindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = kMainWindowClass;
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_TARVELIN));
  RegisterClassExW(&wc);  // a second window in the same process finds it registered

  hwnd_ = CreateWindowExW(0, kMainWindowClass, L"", kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT, 100, 100, nullptr,
                          nullptr, instance, this);
  if (!hwnd_) return false;
  FormLoad();
  return true;
}

void MainWindow::Show(int showCommand) {
  ShowWindow(hwnd_, showCommand);
  UpdateWindow(hwnd_);
}

int MainWindow::Px(int twips) const { return MulDiv(twips, static_cast<int>(dpi_), 1440); }

void MainWindow::FormLoad() {
  dpi_ = GetDpiForWindow(hwnd_);
  listView_ = CreateWindowExW(
      WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
      WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 0, 0, 0, 0,
      hwnd_, reinterpret_cast<HMENU>(kListViewId), nullptr, nullptr);
  ListView_SetExtendedListViewStyle(listView_, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  LayOut();
  CenterOnScreen(hwnd_);
  SetWindowTextW(hwnd_, Widen(kAppTitle).c_str());
  for (int i = 0; i < 4; ++i) {
    std::wstring caption = Widen(kColumnCaptions[i]);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT;
    column.pszText = caption.data();
    ListView_InsertColumn(listView_, i, &column);
  }
  for (int i = 0; i < 4; ++i) ListView_SetColumnWidth(listView_, i, Px(kColumnWidthTwips));
  list_.AddObserver(this);
  SyncItemCount();
}

void MainWindow::LayOut() {
  RECT r{0, 0, Px(kClientWidthTwips), Px(kClientHeightTwips)};
  AdjustWindowRectExForDpi(&r, kWindowStyle, FALSE, 0, dpi_);
  SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  MoveWindow(listView_, Px(120), Px(4200), Px(7800), Px(2565), TRUE);
}

LRESULT CALLBACK MainWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  try {
    return self->HandleMessage(message, wParam, lParam);
  } catch (...) {
    // No exception may unwind into the system's dispatch.
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NOTIFY: return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_DESTROY: OnDestroy(); return 0;
    default: return DefWindowProcW(hwnd_, message, wParam, lParam);
  }
}

LRESULT MainWindow::OnNotify(const NMHDR& header) {
  if (header.hwndFrom != listView_) return 0;
  switch (header.code) {
    case LVN_GETDISPINFOW: {
      auto& info = *reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header));
      const auto position = static_cast<std::size_t>(info.item.iItem) + 1;
      if ((info.item.mask & LVIF_TEXT) && position <= list_.Count() && info.item.iSubItem >= 0 &&
          info.item.iSubItem < 4) {
        dispText_ = Widen(FieldOf(list_.Row(position), static_cast<ActionField>(info.item.iSubItem)));
        info.item.pszText = dispText_.data();
      }
      return 0;
    }
    default: return 0;
  }
}

void MainWindow::OnDestroy() {
  list_.RemoveObserver(this);
  hwnd_ = nullptr;
  PostQuitMessage(0);
}

void MainWindow::SyncItemCount() {
  ListView_SetItemCountEx(listView_, static_cast<int>(list_.Count()), LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL);
  InvalidateRect(listView_, nullptr, FALSE);
}

void MainWindow::OnRowsInserted(std::size_t, std::size_t) { SyncItemCount(); }
void MainWindow::OnRowsRemoved(std::size_t, std::size_t) { SyncItemCount(); }
void MainWindow::OnRowChanged(std::size_t position) {
  ListView_RedrawItems(listView_, static_cast<int>(position) - 1, static_cast<int>(position) - 1);
}
void MainWindow::OnSelectionChanged() {}

}  // namespace tarvelin
