#pragma once
// Helpers of the grid's tests: a look with colours of its own per role and a
// grid-line setting the test chooses, a visible parent window, and pixel
// counts in window images.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <stdint.h>

#include <string>
#include <vector>

#include "quotation/grid/GridLook.h"
#include "platform/user_test.h"
#include "quotation/foundation/tests/test_market.h"

namespace test_colors {
constexpr COLORREF Background = RGB(0, 0, 0);
constexpr COLORREF Rise = RGB(255, 0, 0);
constexpr COLORREF Fall = RGB(0, 255, 0);
constexpr COLORREF Level = RGB(255, 255, 255);
constexpr COLORREF SelectionBack = RGB(0, 0, 128);
constexpr COLORREF FixedRowText = RGB(200, 200, 0);
constexpr COLORREF FixedColumnText = RGB(0, 200, 200);
constexpr COLORREF SortAscending = RGB(0, 0, 200);
constexpr COLORREF SortDescending = RGB(200, 0, 200);
constexpr COLORREF HorzLine = RGB(130, 0, 0);
constexpr COLORREF VertLine = RGB(0, 0, 130);
}  // namespace test_colors

// Installed for its lifetime; the grid-line setting of layout id 1 answers
// `lineSetting` ("1" horizontal, "2" vertical, "3" both, "4" none).
class TestLook : public GridLook {
 public:
  TestLook();
  ~TestLook() override;
  COLORREF GetColor(GridColor role) override;
  GridPenSetting GetHorzPen() override;
  GridPenSetting GetVertPen() override;
  bool GetSettingProperty(int id, GridSettingProperty* out) override;
  int GetProfileInt(const char* key, int defaultValue) override;

  CString lineSetting;
};

class CQVGridCtrl;
class ColProperty;

// Puts back, when it goes, the widths the column definitions of a table's
// columns had when it was made: a table's column widths are those of the
// definitions, which every table of the program shares.
class KeptColumnWidths {
 public:
  explicit KeptColumnWidths(CQVGridCtrl* table);
  ~KeptColumnWidths();
  KeptColumnWidths(const KeptColumnWidths&) = delete;
  KeptColumnWidths& operator=(const KeptColumnWidths&) = delete;

 private:
  std::vector<std::pair<ColProperty*, signed char>> m_widths;
};

// A visible top-level window, 600 by 400.
class HostWindow : public CWnd {
 public:
  HostWindow(int width = 600, int height = 400);
  ~HostWindow() override;
};

// Pixels of `color` in the rectangle (client coordinates of a child window
// whose window and client areas coincide), after pending paints.
// Text is drawn with smoothed edges: `tolerance` accepts pixels whose every
// channel lies that close to the colour.
int CountColor(HWND hwnd, const RECT& rect, COLORREF color, int tolerance = 0);
constexpr int kTextTolerance = 48;
// Points a program folder of its own at a fresh temporary folder.
class TempProgramFolder {
 public:
  TempProgramFolder();
  ~TempProgramFolder();
  CString SettingFile(const char* name) const;
  CString path;        // as the program names it
  std::string native;  // as the file system names it
};

using quotetests::TestMarket;
