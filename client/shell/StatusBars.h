#pragma once
// The two bars of the main window: the status bar along the bottom
// (template 115, 20 pixels high) and the customer information bar below the
// title bar (template 113, 43 pixels high, shown when the option
// "ShowFundInfo" is on). Both are owner-drawn and fed by notifications.
//
// The status bar shows the number of prompts and of unread prompts, the
// latest unread prompt, the exchange date and the connection state; the
// risk degree and the price warnings of the full bar come with its own part
// of the client. The information bar shows the customer's name and the
// usable funds; the remaining fund figures and the position cells come with
// its own part as well.
#include <string>
#include <vector>

#include <afxwin.h>

#include "client/controls/BaseDialog.h"

// The name and colour key of a risk grade code; an unknown code is its own
// name on the colour "RiskDegree4".
std::string RiskGradeName(const std::string& code, std::string* colorKey = nullptr);
// A risk degree fraction as a whole percentage, rounded half up ("0.8532"
// is 85, "1.2" is 120).
int RiskPercent(const std::string& fraction);

class CMyStatusBarDlg : public CBaseDialog {
 public:
  explicit CMyStatusBarDlg(CWnd* parent = nullptr);
  BOOL CreateBar(CWnd* parent);
  // The texts of the panes from left to right, as they are drawn.
  std::string PromptText();
  std::string UnreadText();
  std::string LatestPromptText();
  std::string DateText() const;
  std::string ConnectionText() const;
  short GetConnectionState() const { return m_connectionState; }
  // "风险度 85% [正常]": the label, the risk degree and its grade's name.
  std::string RiskText() const;
  int GetRiskDegree() const { return m_riskDegree; }
  const std::string& GetRiskGrade() const { return m_riskGrade; }
  // Asks the server for the risk degree (3099) and shows it; nothing for
  // account type "1". False when nothing was asked or the query failed.
  bool RefreshRisk();

 protected:
  BOOL OnInitDialog() override;
  void PostNcDestroy() override;
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg LRESULT OnConnectionState(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRepaint(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRiskDegree(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  CRect RiskPane();

  short m_connectionState = 0;
  int m_riskDegree = 0;
  std::string m_riskGrade;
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
};
