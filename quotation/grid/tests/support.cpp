/*
 * Gives the grid's tests a look with known colours, saved column widths, a host window, a pixel
 * counter and a temporary program folder. The fixtures act in their constructors and destructors,
 * so where a test declares them decides the order of set-up and tear-down. Colours returned by the
 * look reach the screen through the grid's painting, and the pixel counter then finds them in the
 * window's image.
 */
#include "support.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/paths.h"

#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/grid/ColProperty.h"
#include "quotation/grid/QVGridCtrl.h"

TestLook::TestLook() { InstallGridLook(this); }
// Null takes the place of the look; one installed before this object is not remembered, so two of
// them should not be nested.
TestLook::~TestLook() { InstallGridLook(nullptr); }

COLORREF TestLook::GetColor(GridColor role) {
  using namespace test_colors;
  switch (role) {
    case GridColor::Background:
      return Background;
    case GridColor::Rise:
      return Rise;
    case GridColor::Fall:
      return Fall;
    case GridColor::Level:
      return Level;
    case GridColor::SelectionBack:
      return SelectionBack;
    case GridColor::FixedRowText:
      return FixedRowText;
    case GridColor::FixedColumnText:
      return FixedColumnText;
    case GridColor::SortAscendingBack:
      return SortAscending;
    case GridColor::SortDescendingBack:
      return SortDescending;
    default:
      return GridLook::GetColor(role);
  }
}

GridPenSetting TestLook::GetHorzPen() { return {test_colors::HorzLine, PS_SOLID, 1}; }
GridPenSetting TestLook::GetVertPen() { return {test_colors::VertLine, PS_SOLID, 1}; }

bool TestLook::GetSettingProperty(int id, GridSettingProperty* out) {
  // On refusal `out` stays untouched, so callers must check the result before they read it.
  if (id != 1 || lineSetting.IsEmpty()) return false;
  out->id = id;
  out->text = lineSetting;
  return true;
}

int TestLook::GetProfileInt(const char*, int defaultValue) { return defaultValue; }

KeptColumnWidths::KeptColumnWidths(CQVGridCtrl* table) {
  // The condition also covers a null table. Columns sharing a definition record it twice with the
  // same width, so the order of restoring does not matter.
  for (int col = 0; table && col < table->GetColumnCount(); col++)
    if (ColumnItem* item = table->GetColumnItem(col))
      if (ColProperty* definition = item->GetProperty()) m_widths.push_back({definition, definition->width});
}

KeptColumnWidths::~KeptColumnWidths() {
  for (const auto& [definition, width] : m_widths) definition->width = width;
}

HostWindow::HostWindow(int width, int height) {
  CreateEx(0, AfxRegisterWndClass(0, nullptr, ::GetSysColorBrush(COLOR_BTNFACE)), "grid host", WS_POPUP | WS_VISIBLE, 0,
           0, width, height, nullptr, nullptr);
  platform::test::Pump();
}

HostWindow::~HostWindow() {
  DestroyWindow();
  platform::test::Pump();
}

int CountColor(HWND hwnd, const RECT& rect, COLORREF color, int tolerance) {
  platform::test::Pump();
  auto near = [&](int a, int b) { return a - b <= tolerance && b - a <= tolerance; };
  int count = 0;
  // Right and bottom edges are included: 0 to 9 covers ten pixels.
  for (int y = rect.top; y <= rect.bottom; ++y)
    for (int x = rect.left; x <= rect.right; ++x) {
      const COLORREF pixel = platform::test::WindowPixel(hwnd, x, y);
      // CLR_INVALID has all bits set and would otherwise pass for white.
      if (pixel != CLR_INVALID && near(GetRValue(pixel), GetRValue(color)) &&
          near(GetGValue(pixel), GetGValue(color)) && near(GetBValue(pixel), GetBValue(color)))
        ++count;
    }
  return count;
}

TempProgramFolder::TempProgramFolder() {
  // mkdtemp writes the generated name into this array, so it cannot be a constant.
  char pattern[] = "/tmp/qgrid-XXXXXX";
  native = std::string(mkdtemp(pattern)) + "/";
  path = platform::WindowsPath(native).c_str();
  UseProgramFolder(path);
}

TempProgramFolder::~TempProgramFolder() {
  // With an error code remove_all reports failure without throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(native, ignored);
}

CString TempProgramFolder::SettingFile(const char* name) const { return GetSystemPath(FolderKind::Setting) + name; }
