#pragma once
// The options dialog ("系统设置"): a tree of option topics on the left, the
// page of the selected topic on the right and OK, Cancel and Apply below.
// The main window keeps it as the modeless window of command 1054; it is
// made hosted, so that OK and Cancel ask the main window (message 3044) to
// destroy it.
//
// Pages are made the first time their id is shown and kept until the
// dialog goes. Only the current page is checked before the page changes,
// before Apply and before OK; Apply saves the current page, OK every page
// made so far in ascending page id; Cancel saves nothing. Ids without a
// page show an empty page area.
#include <map>
#include <string>

#include "client/controls/CheckListTree.h"
#include "client/settings/OptionBaseDlg.h"

class COptionSettingDlg : public CBaseDialog {
 public:
  explicit COptionSettingDlg(CWnd* mainWindow);
  ~COptionSettingDlg() override;

  // Makes the window from its template as a child of the parent.
  BOOL Create();
  // Shows the page of `pageId` (see the header's opening).
  void ShowPage(int pageId);

  COptionBaseDlg* GetCurrentPage() const { return m_current; }
  COptionBaseDlg* FindPage(int pageId) const;
  CMyTreeCtrl& GetTree() { return m_tree; }
  // The page id of the tree's selected item, -1 without a selection.
  int SelectedTreePage();

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;
  void LoadTexts() override;
  void OnOK() override;
  afx_msg void OnApply();
  afx_msg void OnTreeSelChanged(NMHDR* header, LRESULT* result);
  afx_msg LRESULT OnPageChanged(WPARAM, LPARAM);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void BuildTree();
  COptionBaseDlg* MakePage(int pageId);
  void PlacePage(COptionBaseDlg* page);
  HTREEITEM FindItem(HTREEITEM from, int pageId);
  void EnableApply(bool enable);

  CMyTreeCtrl m_tree;
  std::map<int, COptionBaseDlg*> m_pages;
  COptionBaseDlg* m_current = nullptr;
  // While ShowPage selects the page's item, the selection change shows
  // nothing again.
  bool m_selecting = false;
};
