#pragma once
// The list column page (the list pages, ids 16 to 103): which columns one
// list of the client shows and in which order. It reads the list's column
// file "List\<name>.ini" (section "Info": "AllColumnNames" or, in English,
// "AllColumnNamesEn" falling back to the Chinese ones; "UserColumnIndexs";
// "DefaultColumnIndexs"; "ShowFlag") and writes only "UserColumnIndexs",
// with a "∧" after every index, when the choice differs from the text read
// or last written; then it tells the lists (group 8, message 3036, wParam =
// the page id). Columns the file marks mandatory ("ShowFlag" "1") cannot be
// unchecked; at least one column must stay checked.
//
// Indexes that name no caption are left out of the list; a column without
// a flag counts as optional.
#include <string>
#include <vector>

#include "client/controls/CheckListTree.h"
#include "client/settings/OptionBaseDlg.h"

class CSetColumnDlg : public COptionBaseDlg {
 public:
  explicit CSetColumnDlg(CWnd* parent);

  void SetListName(const std::string& name) override { m_listName = name; }
  const std::string& GetListName() const { return m_listName; }
  bool CheckInput() override;
  bool IsUnchanged() override;
  void Save() override;

  MyCheckListBox& GetList() { return m_list; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;
  void LoadTexts() override;
  afx_msg void OnUp();
  afx_msg void OnDown();
  afx_msg void OnSelectAll();
  afx_msg void OnSelectNone();
  afx_msg void OnRestoreDefault();
  afx_msg void OnSelChange();
  afx_msg void OnSaveButton();
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind);
  DECLARE_MESSAGE_MAP()

 private:
  std::string FilePath() const;
  void FillColumnList(const char* indexKey);
  bool IsMandatory(int column) const;
  // Exchanges the items at `upper` and `upper + 1`.
  void SwapItems(int upper);
  void ShowTip(const std::string& text);

  std::string m_listName;
  std::string m_savedIndexes;
  std::string m_currentIndexes;
  std::vector<std::string> m_mandatory;
  MyCheckListBox m_list;
};
