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

#include <afxwin.h>

#include "client/controls/BaseDialog.h"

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

 protected:
  BOOL OnInitDialog() override;
  void PostNcDestroy() override;
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg LRESULT OnConnectionState(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRepaint(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  short m_connectionState = 0;
  HWND m_registered = nullptr;
};

class CCustomInfoDlg : public CBaseDialog {
 public:
  explicit CCustomInfoDlg(CWnd* parent = nullptr);
  BOOL CreateBar(CWnd* parent);
  // The caption and value of each cell, in order; the name cell has no
  // caption.
  struct Cell {
    std::string caption;
    std::string value;
  };
  std::vector<Cell> Cells() const;

 protected:
  BOOL OnInitDialog() override;
  void PostNcDestroy() override;
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg LRESULT OnFundsChanged(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  HWND m_registered = nullptr;
};
