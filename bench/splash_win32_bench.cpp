// Time the splash adds to start-up before its four seconds begin: finding the
// picture beside the program and decoding it. Prints a table; run it from the
// build folder, where the build put the shipped Splash picture.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/program_folder_win32.h"
#include "splash/splash_win32.h"

namespace {

double NowMs() {
  static const double ticksPerMs = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart) / 1000.0;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / ticksPerMs;
}

template <typename F>
void Measure(const char* name, int runs, F&& f) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const double start = NowMs();
    f();
    ms.push_back(NowMs() - start);
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%-34s %6d %10.3f %10.3f\n", name, runs, ms[ms.size() / 2], ms.back());
}

}  // namespace

int wmain() {
  const std::wstring folder = tarvelin::ProgramFolder();
  const std::wstring path = tarvelin::FindSplashPicture(folder);
  if (path.empty()) {
    std::printf("no picture in %ls\\Splash\n", folder.c_str());
    return 1;
  }
  const tarvelin::SplashPicture probe = tarvelin::LoadSplashPicture(path);
  std::printf("picture: %ls (%d x %d)\n", path.c_str(), probe.Width(), probe.Height());
  std::printf("%-34s %6s %10s %10s\n", "step", "runs", "median ms", "max ms");
  Measure("FindSplashPicture", 200, [&] { (void)tarvelin::FindSplashPicture(folder); });
  Measure("LoadSplashPicture (with COM)", 50, [&] { (void)tarvelin::LoadSplashPicture(path); });
  return 0;
}
