/*
 * Gives the control tests a disk folder and a drawing surface of their own, each released by its
 * destructor. ProgramFolder makes a temporary folder and points the program at it, so setting
 * paths resolve there; names are Windows paths and are turned into native ones only for reading.
 * Picture's pixels can be read back after DrawButtonItem has painted a button into its DC.
 */
#include "support.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/paths.h"
#include "quotation/foundation/helpers/SystemPaths.h"

ProgramFolder::ProgramFolder() {
  char tmpl[] = "/tmp/qv-controls-XXXXXX";
  root_ = ::mkdtemp(tmpl);
  std::filesystem::create_directories(root_ + "/Setting");
  // The layer maps drive paths onto this folder: the program folder is a
  // Windows path ending in a backslash.
  UseProgramFolder(platform::WindowsPath(root_ + "/").c_str());
}

ProgramFolder::~ProgramFolder() {
  std::error_code ec;
  // The error_code overload reports a failed removal without throwing, which a destructor must not
  // do.
  std::filesystem::remove_all(root_, ec);
}

std::string ProgramFolder::SettingFile(const char* name) const {
  return std::string(GetSystemPath(FolderKind::Setting)) + name;
}

std::string ProgramFolder::ReadSettingFile(const char* name) const {
  std::ifstream in(platform::NativePath(SettingFile(name).c_str()), std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

Picture::Picture(int cx, int cy, COLORREF fill) {
  dc_ = ::CreateCompatibleDC(nullptr);
  bitmap_ = PlatformCreateBitmap32(cx, cy, nullptr);
  old_ = ::SelectObject(dc_, bitmap_);
  HBRUSH brush = ::CreateSolidBrush(fill);
  RECT r{0, 0, cx, cy};
  ::FillRect(dc_, &r, brush);
  ::DeleteObject(brush);
}

Picture::~Picture() {
  ::SelectObject(dc_, old_);
  ::DeleteObject(bitmap_);
  ::DeleteDC(dc_);
}

void DrawButtonItem(CButton& button, HDC dc, int cx, int cy, UINT state) {
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_BUTTON;
  item.CtlID = UINT(button.GetDlgCtrlID());
  item.itemAction = ODA_DRAWENTIRE;
  item.itemState = state;
  item.hwndItem = button.m_hWnd;
  item.hDC = dc;
  item.rcItem = RECT{0, 0, cx, cy};
  button.DrawItem(&item);
}

void Pump() { platform::test::Pump(); }
