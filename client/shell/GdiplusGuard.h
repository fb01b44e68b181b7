#pragma once
// Keeps the extended drawing interface started for as long as it lives: it
// starts it with the default input when made and ends that start when it
// goes. The main window holds one, so the interface lives exactly as long
// as the main window object.
#include <windows.h>

class GdiplusGuard {
 public:
  GdiplusGuard();
  ~GdiplusGuard();
  GdiplusGuard(const GdiplusGuard&) = delete;
  GdiplusGuard& operator=(const GdiplusGuard&) = delete;
  bool IsStarted() const { return m_token != 0; }

 private:
  ULONG_PTR m_token = 0;
};
