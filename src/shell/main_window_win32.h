#pragma once

#include <windows.h>

#include "actions/action_list.h"

namespace tarvelin {

inline constexpr wchar_t kMainWindowClass[] = L"TarvelinForm1";

// Form1: the program's one working window. It shows the action list in an
// owner-data list view, so the control itself holds no rows.
class MainWindow : private ActionListObserver {
 public:
  explicit MainWindow(ActionList& list) : list_(list) {}
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Creates the window and runs the load steps; the window is not yet shown.
  bool Create(HINSTANCE instance);
  void Show(int showCommand);

  HWND Hwnd() const { return hwnd_; }
  HWND ListView() const { return listView_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  void FormLoad();
  void LayOut();
  LRESULT OnNotify(const NMHDR& header);
  void OnDestroy();
  int Px(int twips) const;

  // ActionListObserver: keep the owner-data view in step with the list.
  void OnRowsInserted(std::size_t firstPosition, std::size_t count) override;
  void OnRowsRemoved(std::size_t firstPosition, std::size_t count) override;
  void OnRowChanged(std::size_t position) override;
  void OnSelectionChanged() override;
  void SyncItemCount();

  ActionList& list_;
  HWND hwnd_ = nullptr;
  HWND listView_ = nullptr;
  UINT dpi_ = 96;
  std::wstring dispText_;  // LVN_GETDISPINFO hands out a pointer into this
};

// Centres a window on the primary screen.
void CenterOnScreen(HWND window);

}  // namespace tarvelin
