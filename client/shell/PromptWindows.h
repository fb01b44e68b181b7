#pragma once
// The windows of the stored prompts: CTipsDlg shows one prompt at a time,
// "(2/3)title" over its text, with previous and next buttons; CQueryTipsDlg
// lists every, the read or the unread prompts, and a double click shows a
// row's prompt through the main window (3048). Both are the main window's
// hosted windows: closing one hands it back to be destroyed.
#include <string>
#include <vector>

#include <afxwin.h>

#include "client/controls/AutoWrapTipsWnd.h"
#include "client/controls/BaseDialog.h"
#include "client/controls/ListControl.h"

class CTipsDlg : public CBaseDialog {
 public:
  explicit CTipsDlg(CWnd* parent = nullptr);
  BOOL CreateTips(CWnd* parent);
  // Shows the prompt of that sequence number, captioned "(position/count)"
  // by its place among the stored prompts; nothing for an unknown one.
  void ShowTip(int sequence);
  int GetCurrent() const { return m_current; }
  const std::string& GetCaption() const { return m_caption; }
  const std::string& GetBody() const { return m_body; }
  CToolTipCtrl& GetToolTip() { return m_tip; }

 protected:
  BOOL OnInitDialog() override;
  void LoadTexts() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  afx_msg void OnPrevious();
  afx_msg void OnNext();
  DECLARE_MESSAGE_MAP()

 private:
  void LayOut();
  void ShowNeighbour(int step);

  int m_current = -1;
  std::string m_caption;
  std::string m_body;
  CAutoWrapTipsWnd m_tips;
  std::string m_previousTip;
  std::string m_nextTip;
  CToolTipCtrl m_tip;
};

class CQueryTipsDlg : public CBaseDialog {
 public:
  explicit CQueryTipsDlg(CWnd* parent = nullptr);
  BOOL CreateList(CWnd* parent);
  // 0 every prompt, 1 the read ones, 2 the unread ones.
  void SetFilter(int filter);
  int GetFilter() const { return m_filter; }
  // The sequence numbers of the rows, in order.
  std::vector<int> RowSequences();
  // A row as shown: number, title, text and "已读" or "未读".
  std::string RowText(int row);
  // The list of the prompts, its columns from the column file "QueryTips".
  CMulLanListCtl& GetList() { return m_list; }

 protected:
  BOOL OnInitDialog() override;
  void PostNcDestroy() override;
  void OnCancel() override;
  void DoDataExchange(CDataExchange* exchange) override;
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnFilterAll() { SetFilter(0); }
  afx_msg void OnFilterRead() { SetFilter(1); }
  afx_msg void OnFilterUnread() { SetFilter(2); }
  afx_msg void OnRowDoubleClick(NMHDR* header, LRESULT* result);
  afx_msg LRESULT OnPromptsChanged(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void Refresh();
  void LoadColumns();

  CMulLanListCtl m_list;
  int m_filter = 0;
  HWND m_registered = nullptr;
};
