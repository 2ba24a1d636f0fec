#pragma once

#include <windows.h>

namespace tarvelin {

// The performance counter, in seconds since an arbitrary start.
inline double NowSeconds() {
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / frequency;
}

inline double NowMilliseconds() { return NowSeconds() * 1000.0; }

}  // namespace tarvelin
