#include <windows.h>

#include "actions/action_list.h"
#include "shell/main_window_win32.h"
#include "shell/message_loop_win32.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  tarvelin::ActionList list;
  tarvelin::MainWindow form1(list);
  if (!form1.Create(instance)) return 1;
  form1.Show(showCommand == SW_SHOWDEFAULT ? SW_SHOWNORMAL : showCommand);
  return tarvelin::RunMessageLoop();
}
