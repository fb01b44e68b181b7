#pragma once
// CQVGraphicFinanceFigure, one finance item of a contract over its report
// dates as a row of three-dimensional bars: a column per date with the
// value above the bar and the date below it, under a title band. The
// finance chart view lays several out, one per item, fills them from its
// finance rows and gives each its colour. Main thread only.
#include <afxwin.h>
#include <stdint.h>

#include "quotation/chart/DrawObject.h"

class CQVView;

// One bar of the figure.
struct GFFITEMEX {
  double value = 0;
  int32_t date = 0;
  int32_t reserved1 = 0;
  int32_t reserved2[3] = {15555, 7, 0};
  int32_t reserved3 = 0;
  int16_t depth = 0;      // <= 0: the side width
  int16_t sideWidth = 0;  // <= 0: an eighth of the column's width
  int32_t reserved4 = 0;
  COLORREF barColour = 0x00C000;
  COLORREF secondColour = 0x00FF00;
  COLORREF thirdColour = 0x00FF00;
  COLORREF valueColour = 0x00D400;
  CFont* valueFont = nullptr;  // null: the figure's font
  COLORREF dateColour = 0x808000;
  CFont* dateFont = nullptr;
  COLORREF textBackground = 0xFF000000;
  int32_t reserved5[2] = {};
};

// The unit of a finance item as the view gives it.
struct FinanceUnit {
  int32_t factor = 1;
  char text[32] = {};
};
static_assert(sizeof(FinanceUnit) == 36, "the unit record is 36 bytes");

class CQVGraphicFinanceFigure : public CQVDrawObj {
  DECLARE_DYNCREATE(CQVGraphicFinanceFigure)
 public:
  CQVGraphicFinanceFigure() : CQVGraphicFinanceFigure(nullptr) {}
  explicit CQVGraphicFinanceFigure(CWnd* window);
  ~CQVGraphicFinanceFigure() override;

  // The drawing object, the item count and one word per item (no item
  // data: LoadItems rebuilds them).
  void Serialize(CArchive& archive) override;
  void ReleaseStock() override;
  int SetRect(const RECT& rect, CQVView* view) override;
  // The hit hook after a mouse move: whether a view is given.
  int OnMouseTrack(UINT flags, int x, int y, CQVView* view, int extra) override { return view != nullptr; }
  void Draw(CDC* dc, const RECT& clip) override;
  virtual void DrawItem(CDC* dc, int index);

  void SetUnit(const FinanceUnit& unit);
  // One item per row until a null row: the date from the row's first word,
  // the value its double at column + 1.
  void LoadItems(const double* const* rows);
  void SetTitle(const CString& text);
  void SetItemColors(int index, COLORREF colour, COLORREF second, COLORREF third, bool redraw);
  void SetMode(int value, bool redraw);
  void SetStockRef(void* stock);
  void SetOwnerView(CQVView* view) { m_pOwnerView = view; }
  void SetColumn(int column) { m_nColumn = column; }
  void SetDecimals(int decimals) { m_nDecimals = decimals; }
  void SetColours(COLORREF back, COLORREF frame, COLORREF titleText, COLORREF titleBack);
  void Invalidate(CWnd* window);
  // -2 outside the plot, the column of the point, or -1.
  int HitTestItem(POINT point);
  // 0 outside the plot; else 1 with the title or the column's tip.
  int GetTipText(CString& out, POINT point);
  CString GetTitleText() const { return m_strTitle; }
  CString GetUnitText() const { return m_strUnit; }
  int GetItemCount() const { return static_cast<int>(m_items.GetSize()); }
  GFFITEMEX* GetItem(int index) const { return m_items[index]; }
  int GetTitleHeight() const { return m_nTitleHeight; }

  RECT GetItemRect(int index) const;
  void GetItemBarSize(int index, int& sideWidth, int& depth) const;
  void MaxMinAbs(double& maximum, double& minimum) const;
  // The divisor and unit for the items (divisor 1 to start with).
  void ChooseUnit(int& divisor);
  // The value and date texts of an item.
  void FormatItemTexts(int index, CString& value, CString& date);

  static COLORREF ShadeColor(COLORREF colour);
  static COLORREF InvertColor(COLORREF colour);

 protected:
  void DrawTitleBand(CDC* dc);
  // Lowers `bar`'s top to the bar's top face; false when nothing is drawn.
  bool DrawItemBar(CDC* dc, int index, const RECT& column, RECT& bar);
  void DrawValueText(CDC* dc, int index, const CString& text, const RECT& rect);
  void DrawDateText(CDC* dc, int index, const CString& text, const RECT& rect);

 private:
  CFont* TextFont(CFont* own) { return own ? own : &m_font; }

  FinanceUnit m_unit;
  int32_t m_kept[3] = {};
  int32_t m_mode = 1;
  int32_t m_unused1 = 1;
  CFont m_font;
  RECT m_rcPlot{};
  COLORREF m_unusedColour = 0x000080;
  COLORREF m_clrBack = 0xFF000000;
  COLORREF m_clrFrame = 0x000080;
  CString m_strTitle;
  CFont m_titleFont;
  COLORREF m_clrTitleText = 0x00C081;
  COLORREF m_clrTitleBack = 0x000080;
  int32_t m_nTitleHeight = 0;
  CWnd* m_pWnd = nullptr;
  CArray<GFFITEMEX*, GFFITEMEX*> m_items;
  int32_t m_nColumn = -1;
  void* m_pStock = nullptr;
  int32_t m_nUnitFactor = 10000;
  int32_t m_nDecimals = 2;
  CQVView* m_pOwnerView = nullptr;
  CString m_strUnit = "万";
};
