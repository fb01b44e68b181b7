#pragma once
// Line styles: the owner-drawn combo box of widths, colours or pen styles
// (`CLineStyleComboBox`), the dialog "设置线条风格" (10098) that edits the
// pen style and width of a colour item of the chart settings (the colour
// page's item list opens it), and the two pages of a line study's
// properties sheet: "线条风格" (203: width, colour, pen style, text and the
// extension to the left and right) and "直线状态" (205: up to twelve level
// values), and the sheet "属性" the chart views show them in. Main thread
// only.
#include <afxwin.h>
#include <stdint.h>

#include <memory>
#include <vector>

#include "quotation/controls/dialogs/BaseDialog.h"
#include "quotation/controls/dialogs/SheetBases.h"

class ColorProperty;
namespace baseview {
struct LinePropertyValues;
}

namespace linestyles {
constexpr UINT StyleDialogTemplate = 10098, StylePageTemplate = 203, StatePageTemplate = 205;
constexpr int WidthList = 1151, ColourList = 1135, StyleList = 1136, ExtendLeft = 1125, ExtendRight = 1127,
              ExtendLabel = 1141, TextEdit = 10346, TextLabel = 10315;
constexpr int FirstLevelCheck = 1125, FirstLevelEdit = 1140, LevelCount = 12;
enum Mode { Widths = 0, Colours = 1, PenStyles = 2 };
// The pen styles offered, in order, and the colours of the line style page.
extern const int PenStyleOrder[5];
struct NamedColour {
  const char* name;
  COLORREF value;
};
extern const NamedColour PageColours[16];

// An entry: its value (width, colour or pen style), an optional label and
// the object it stands for.
struct ComboEntry {
  uint32_t value = 0;
  char text[32] = {};
  void* item = nullptr;
};

// The line style record a line study's sheet exchanges: pen style, width,
// a reserved word, colour.
struct LineStyleRecord {
  int32_t penStyle;
  int32_t width;
  int32_t reserved;
  uint32_t colour;
};
}  // namespace linestyles

class CLineStyleComboBox : public CComboBox {
 public:
  CLineStyleComboBox() = default;
  ~CLineStyleComboBox() override;
  int mode = linestyles::Widths;

  // Adds a copy of the entry; its index.
  int AddEntry(const linestyles::ComboEntry& entry);
  // Selects the first entry of the value, or of the item; -1 (and no
  // selection) when none has it.
  int SelectValue(uint32_t value);
  int SelectItem(const void* item);
  // The selected entry, or null.
  const linestyles::ComboEntry* Selected() const;
  const linestyles::ComboEntry* Entry(int index) const;
  void FillWidths();
  void FillPenStyles();
  void FillPageColours();

  void DrawItem(LPDRAWITEMSTRUCT draw) override;
  void MeasureItem(LPMEASUREITEMSTRUCT measure) override;

 private:
  std::vector<std::unique_ptr<linestyles::ComboEntry>> entries_;
};

class CDlgSetLineStyle : public CQelBaseDialog {
 public:
  CDlgSetLineStyle(ColorProperty* item, CWnd* parent);
  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;

 private:
  ColorProperty* item_;
  CLineStyleComboBox widths_, styles_;
};

class CLineStylePage : public CQelPropertyPage {
 public:
  CLineStylePage();
  int penStyle = 0, width = 1;
  COLORREF colour = 0x0000FF;
  int extendLeft = 0, extendRight = 0, extendAllowed = 1, textAllowed = 0;
  CString text;

  BOOL OnInitDialog() override;
  // Takes the lists' choices and the text; false (nothing taken) while a
  // list has no selection.
  BOOL OnApply() override;
  BOOL OnKillActive() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;

 private:
  CLineStyleComboBox widths_, colours_, styles_;
};

class CLineStatPage : public CQelPropertyPage {
 public:
  CLineStatPage();
  double levels[linestyles::LevelCount] = {};

  BOOL OnInitDialog() override;
  // The twelve levels as a study keeps them: the positive ones first.
  void PackedLevels(double out[linestyles::LevelCount]) const;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

// The colour page's item list opens the line style dialog on a colour
// item: installed while such a page lives, removed with it.
class LineStyleListHook {
 public:
  LineStyleListHook();
  ~LineStyleListHook();

 private:
  class Host;
  static Host* g_host;
};

namespace linestyles {
// The properties sheet "属性" of a line over `parent`: the line style page
// with the values' pen style, width and colour and, when the values have
// levels, the level page with them. OK takes the pages' choices back (the
// levels as the page keeps them); false, and nothing changes, otherwise.
bool RunLinePropertySheet(CWnd* parent, baseview::LinePropertyValues& values);
// Makes it the sheet the chart views show a line's properties in.
void InstallLinePropertySheet();
}  // namespace linestyles
