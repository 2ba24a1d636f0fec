/*
 * Starts the program: builds the action list and the registry-backed settings, hands both to the
 * main window, creates and shows it, and runs the message loop with the window's
 * PreTranslateMessage as the message filter.
 */
#include <windows.h>

#include "actions/action_list.h"
#include "base/message_loop_win32.h"
#include "shell/main_window_win32.h"
#include "shell/registry_settings_win32.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  tarvelin::ActionList list;
  tarvelin::RegistrySettings settings;
  tarvelin::MainWindowDeps deps{list, settings};
  // Closing ends the program at once, also from inside a running playback.
  deps.endProgram = [] { ExitProcess(0); };
  deps.prefetchStoredList = true;
  tarvelin::MainWindow form1(std::move(deps));
  // A failed Create ends the program with exit code 1 before any message loop runs.
  if (!form1.Create(instance)) return 1;
  tarvelin::SetMessageFilter([&form1](MSG& msg) { return form1.PreTranslateMessage(msg); });
  form1.Show();
  return tarvelin::RunMessageLoop();
}
