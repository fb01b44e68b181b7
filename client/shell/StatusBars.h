#pragma once
// The two bars of the main window: the status bar along the bottom
// (template 115, 20 pixels high) and the customer information bar below the
// title bar (template 113, 43 pixels high, shown when the option
// "ShowFundInfo" is on). Both are owner-drawn and fed by notifications.
//
// The status bar shows, from the left, a menu pane (only inside the market
// program), the number of prompts and of unread prompts, the latest unread
// prompt, the exchange date, the connection state with its icon, the risk
// degree with its grade and a price-warning pane. The information bar shows
// the customer's name, the fund figures and a cell per held instrument.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <afxcmn.h>
#include <afxwin.h>

#include "client/controls/BaseDialog.h"
#include "client/controls/ScrollDlg.h"

// The name and colour key of a risk grade code; an unknown code is its own
// name on the colour "RiskDegree4".
std::string RiskGradeName(const std::string& code, std::string* colorKey = nullptr);
// A risk degree fraction as a whole percentage, rounded half up ("0.8532"
// is 85, "1.2" is 120).
int RiskPercent(const std::string& fraction);

class CMyStatusBarDlg : public CBaseDialog {
 public:
  // The panes, each laid out on every resize.
  enum Pane { kPaneDate, kPaneConnection, kPaneRisk, kPaneWarning, kPaneCount, kPaneUnread, kPaneLatest, kPaneMenu };
  static constexpr int kPaneKinds = 8;

  explicit CMyStatusBarDlg(CWnd* parent = nullptr);
  BOOL CreateBar(CWnd* parent);
  // The texts of the panes from left to right, as they are drawn.
  std::string PromptText();
  std::string UnreadText();
  std::string LatestPromptText();
  // Empty while a long prompt takes the date pane's room.
  std::string DateText() const;
  std::string ConnectionText() const;
  short GetConnectionState() const { return m_connectionState; }
  // The icon's tool-tip: "连接", "断开" or nothing.
  const std::string& GetConnectionTip() const { return m_connectionTip; }
  HICON GetConnectionIcon() const { return m_iconShown; }
  CWnd& GetIconControl() { return m_icon; }
  // "风险度 85% [正常]": the label, the risk degree and its grade's name.
  std::string RiskText() const;
  int GetRiskDegree() const { return m_riskDegree; }
  const std::string& GetRiskGrade() const { return m_riskGrade; }
  // Asks the server for the risk degree (3099) and shows it, then for the
  // risk notices (3064): exactly one goes to the main window (3153).
  // Nothing for account type "1". False when nothing was asked or the
  // risk degree query failed.
  bool RefreshRisk();
  CRect GetPane(Pane pane) const { return m_panes[pane]; }
  // The client runs inside the market program: the menu pane is shown.
  static bool IsEmbedded();
  // The price-warning indicator in the right-most pane: state 1 while any
  // warning is met, and then its icon blinks between the alert and the
  // normal icon every second; 0 shows the normal icon.
  short GetPriceWarningState() const { return m_priceWarningState; }
  HICON GetPriceWarningIcon() const { return m_warningIconShown; }
  CWnd& GetPriceWarningControl() { return m_warningIcon; }
  static HICON PriceWarningIcon(bool alert);
  CToolTipCtrl& GetToolTip() { return m_tip; }
  // Set when a click on the menu pane opened the main window's menu.
  bool MenuOpened() const { return m_menuOpened; }

 protected:
  BOOL OnInitDialog() override;
  void PostNcDestroy() override;
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg LRESULT OnConnectionState(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRepaint(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRiskDegree(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPriceWarning(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
  DECLARE_MESSAGE_MAP()

 private:
  void Layout(int width, int height);
  void SetConnectionState(short state);
  void SetPriceWarningState(short state);
  int PaneAt(CPoint point) const;
  void OpenMainMenu();
  static HFONT BarFont();

  CRect m_panes[kPaneKinds];
  CStatic m_icon;
  CStatic m_warningIcon;
  HICON m_warningIconShown = nullptr;
  CToolTipCtrl m_tip;
  HICON m_iconShown = nullptr;
  std::string m_connectionTip;
  short m_connectionState = 0;
  short m_priceWarningState = 0;
  int m_riskDegree = 0;
  std::string m_riskGrade;
  bool m_menuOpened = false;
  HWND m_registered = nullptr;
};

// The state of the session as label and value lines: connection, exchange
// date, market system state and the customer's agency. Modal; it follows
// connection changes while open.
class CSystemInfoDlg : public CScrollDlg {
 public:
  explicit CSystemInfoDlg(CWnd* parent = nullptr);
  // The rows as shown: label and value.
  static std::vector<std::pair<std::string, std::string>> Rows();
  // Where the values were drawn at the last paint.
  const std::vector<CRect>& ValueRects() const { return m_valueRects; }
  int Repaints() const { return m_repaints; }
  void DrawContent(CDC* dc, CRect client) override;

 protected:
  BOOL OnInitDialog() override;
  void PostNcDestroy() override;
  afx_msg LRESULT OnConnectionState(WPARAM, LPARAM);
  afx_msg void OnRefresh();
  DECLARE_MESSAGE_MAP()

 private:
  std::vector<CRect> m_valueRects;
  int m_repaints = 0;
  HWND m_registered = nullptr;
};

class CCustomInfoDlg : public CBaseDialog {
 public:
  explicit CCustomInfoDlg(CWnd* parent = nullptr);
  BOOL CreateBar(CWnd* parent);
  // One cell of the bar: a caption line over a value line. The first five
  // are fixed (the name, whose caption is not drawn, and four fund
  // figures); the others show the positions, one per instrument.
  struct Cell {
    std::string caption;
    std::string value;
    std::string key;  // "Name", the caption key of a fund cell, or the instrument
    bool fixed = true;
    int x = 0;
    int width = 0;
    short valueLength = 0;  // the value's length at the last layout
    bool captionWider = false;
  };
  std::vector<Cell> Cells() const { return m_cells; }
  // Sets the value of the cell of `key`: 0 when the text is unchanged or no
  // such cell exists, 1 when the bar was laid out again (the value grew or,
  // the value being the wider part, shrank by two characters or more), -1
  // when only the value line of the cell was repainted.
  int UpdateCell(const std::string& key, const std::string& value);
  // The value line of the cell last repainted alone (empty when none).
  CRect LastValueRepaint() const { return m_lastValueRepaint; }
  // The width the name and the four fund figures take, which the main
  // window leaves the bar beside its position-statistics boxes.
  int FixedCellsWidth() const;
  // Called when a layout of the cells changed that width.
  void OnFixedWidthChanged(std::function<void()> changed) { m_fixedWidthChanged = std::move(changed); }

  static constexpr int kValueTop = 21;
  static constexpr int kValueBottom = 38;

 protected:
  BOOL OnInitDialog() override;
  void PostNcDestroy() override;
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg LRESULT OnPositionsChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFundsChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFloatingPLChanged(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void AddPositionCells();
  void LayoutCells();

  std::vector<Cell> m_cells;
  CRect m_lastValueRepaint;
  HWND m_registered = nullptr;
  std::function<void()> m_fixedWidthChanged;
};
