#pragma once
// The depth ladder ("多档行情"): the ten bid and ten ask levels of the
// instrument last chosen in the order panels or a quotation table, each
// with its label, price, quantity and a bar proportional to the quantity;
// asks above and bids below a middle line, or asks left and bids right
// (stored as "MultiQtShowMode"). A click on a level proposes an order at
// that level's price. The panel draws everything itself. Main thread only.
#include <afxwin.h>

#include "client/business/QuoteCache.h"
#include "client/trade/TradeRecords.h"
#include "client/controls/DragBaseDlg.h"
#include "client/foundation/IniSection.h"

constexpr int kMultiQtPanelKind = 10;
constexpr UINT kCommandMultiQtLayout = 1001;
constexpr int kLayoutUpDown = 0;
constexpr int kLayoutLeftRight = 1;

// The colour of level `level` (1 to 10) of a gradient from a to b: per
// channel a + (b - a) / 10 * (level - 1), in integer steps.
COLORREF GradientColor(COLORREF a, COLORREF b, int level);

class CMultiQtDlg : public CDragBaseDlg {
 public:
  explicit CMultiQtDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void ApplyFonts() override;

  // Side 0 asks, 1 bids; level 1 to 10. Empty when the level is not shown.
  CRect LevelRect(int side, int level) const { return m_levelRects[side][level - 1]; }
  double BarScale() const { return m_barScale; }
  int GetLayout() const { return m_layout; }
  const InstKey& GetInst() const { return m_inst; }
  const QuoteRecord& GetQuote() const { return m_quote; }
  int RowHeight();
  // The level hit by a point: side and level, false for none.
  bool HitTest(CPoint point, int& side, int& level) const;
  // Proposes the order of the level under the point; false for none.
  bool ProposeAt(CPoint point, LPARAM flag);
  void SwitchLayout();

 protected:
  void DoDataExchange(CDataExchange* dx) override { CDragBaseDlg::DoDataExchange(dx); }
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnContextMenu(CWnd* window, CPoint point);
  afx_msg void OnSwitchLayout();
  afx_msg LRESULT OnQuote(WPARAM wParam, LPARAM);
  afx_msg LRESULT OnInstChosen(WPARAM wParam, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void Layout();
  void UpdateBarScale();
  void LoadInstrument();
  void DrawLevel(HDC dc, int side, int level, int rowHeight);

  InstKey m_inst;
  QuoteRecord m_quote;
  CRect m_levelRects[2][10];
  double m_barScale = 0.1;
  double m_barSpace = 0.1;
  int m_layout = kLayoutUpDown;
  CIniSection m_texts;
  HWND m_registered = nullptr;
};
