#pragma once
// The own-instrument-list page (page id 5): the user moves instruments
// between all instruments (left, without kind 5 and without those already
// chosen) and the own list (right) and orders the own list. Every save
// writes Setting\SGEOptional.ini ("AllColumnIDs" in display order, and the
// positions 0 to n-1 as "DefaultColumnIndexs" and "UserColumnIndexs"), has
// the own list read back and tells group 10 (message 3074).
#include <string>
#include <vector>

#include "client/controls/CustomLists.h"
#include "client/settings/OptionBaseDlg.h"

class COptionSelInstDlg : public COptionBaseDlg {
 public:
  explicit COptionSelInstDlg(CWnd* parent);

  bool CheckInput() override;
  void LoadValues() override;
  void Save() override;
  void ApplySkin() override;

  CMulLanListCtl& GetAllList() { return m_all; }
  CMulLanListCtl& GetOwnList() { return m_own; }
  void AddSelected();
  void RemoveSelected();
  void MoveSelected(int step);

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  afx_msg void OnAdd() { AddSelected(); }
  afx_msg void OnRemove() { RemoveSelected(); }
  afx_msg void OnUp() { MoveSelected(-1); }
  afx_msg void OnDown() { MoveSelected(1); }
  afx_msg void OnAllDoubleClick(NMHDR* header, LRESULT* result);
  afx_msg void OnOwnDoubleClick(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  static void InsertRow(CMulLanListCtl& list, int row, const std::string& id, const std::string& name);
  static int FindRow(CMulLanListCtl& list, const std::string& id);
  static void SelectOnly(CMulLanListCtl& list, int row);

  CMulLanListCtl m_all;
  CMulLanListCtl m_own;
};
