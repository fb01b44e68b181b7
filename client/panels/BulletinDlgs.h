#pragma once
// The member bulletins: the detail view of one bulletin (title, publication
// time and text) and the list of the login answer's unread bulletins,
// which opens each one through the bulletin query (8031) and closes itself
// when the last is read. The client keeps no read state: an opened
// bulletin only leaves the list. Main thread only.
#include <string>
#include <vector>

#include <afxwin.h>

#include "client/controls/BaseDialog.h"
#include "client/controls/ListBaseDlg.h"

class ArrayListMsg;

// One row of the bulletin query's answer, its text decoded.
struct BulletinRow {
  std::string id, title, content, publishTime;
};
// The rows of the answer's list that hold all four fields, in order.
std::vector<BulletinRow> BulletinRows(const ArrayListMsg& result);

class CMemberNoticeDetailsDlg : public CBaseDialog {
 public:
  explicit CMemberNoticeDetailsDlg(CWnd* parent = nullptr);
  void SetNotice(const std::string& title, const std::string& publishTime, const std::string& content);
  BOOL OnInitDialog() override;
  void LoadTexts() override;
  void ApplySkin() override;

 protected:
  afx_msg void OnCloseButton();
  DECLARE_MESSAGE_MAP()

 private:
  std::string m_title, m_time, m_content;
};

class CUnReadBulletinsDlg : public CListBaseDlg {
 public:
  explicit CUnReadBulletinsDlg(CWnd* parent = nullptr);
  // Creates the window on its template; it fills itself from the session.
  BOOL CreateList(CWnd* parent);
  BOOL OnInitDialog() override;
  void LoadTexts() override;
  void LoadListColumns() override;
  void FillList() override;
  // No column settings here.
  void AppendMenuItems(CMenu*) override {}
  void RelayoutList() override;
  // Opens the bulletin of the selection mark (button 1335, double click).
  void OpenSelected();
  int GetRowCount() { return m_list.GetItemCount(); }

 protected:
  void OnCancel() override;
  afx_msg void OnOpenButton();
  afx_msg void OnListDoubleClick(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  void Open(int row);
};
