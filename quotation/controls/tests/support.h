#pragma once
// Helpers of the control tests: a program folder of the test's own (the
// Setting folder's files start empty), a message pump, a memory picture to
// draw items into, and a dialog's owner-drawn item drawn there.
#include <gtest/gtest.h>

#include <string>

#include <afxwin.h>

#include "platform/user_test.h"

// Makes a fresh program folder for the test and removes it afterwards.
class ProgramFolder {
 public:
  ProgramFolder();
  ~ProgramFolder();
  std::string SettingFile(const char* name) const;
  std::string ReadSettingFile(const char* name) const;

 private:
  std::string root_;
};

// A 32-bit picture with a DC on it.
class Picture {
 public:
  Picture(int cx, int cy, COLORREF fill = RGB(255, 255, 255));
  ~Picture();
  HDC dc() const { return dc_; }
  COLORREF At(int x, int y) const { return ::GetPixel(dc_, x, y); }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

// Draws an owner-drawn button's item (cx x cy) into `dc` with `state`.
void DrawButtonItem(CButton& button, HDC dc, int cx, int cy, UINT state);
void Pump();
