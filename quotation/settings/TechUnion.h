#pragma once
// The page "指标组合设置" (10091) of the settings sheet: the named indicator
// combinations of the profile's section "我的收藏夹" (each a key whose value
// lists the indicators in order, "VOL;MACD"), the indicators of the chosen
// one, and adding (through the formula library's picker), removing, moving,
// saving, saving under a new name and deleting. The combination "缺省" is
// always there and stays as it is. Main thread only.
#include <memory>
#include <vector>

#include "quotation/settings/SystemSettings.h"

class CExpression;

namespace techunion {
constexpr int NameCombo = 10219, RowList = 10211;
constexpr int SaveButton = 10060, DeleteButton = 10057, SaveAsButton = 10213, AddButton = 10207, RemoveButton = 10212,
              UpButton = 10208, DownButton = 10209, RemoveAllButton = 10210;
extern const char* const Section;       // "我的收藏夹"
extern const char* const DefaultName;   // "缺省"
extern const char* const DefaultValue;  // "VOL;MACD"
}  // namespace techunion

class CTechUnionDlg : public CQVPropertyPageBase {
 public:
  // A row's item data: the indicator and the formulas attached to it (none
  // on this page).
  struct Row {
    CExpression* formula = nullptr;
    std::vector<CExpression*> attached;
  };

  explicit CTechUnionDlg(CWnd* owner);
  ~CTechUnionDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  void ShowCombination();
  void SaveCombination();
  void SaveCombinationAs();
  void DeleteCombination();
  void AddIndicator();
  void MoveRow(int step);
  void RemoveRow();
  void RemoveAllRows();
  void UpdateButtons();

  // The stored value of the rows, "MA;VOL".
  CString RowsValue();
  CComboBox& Names() { return m_names; }
  CListBox& Rows() { return m_rows; }

 private:
  bool IsDefaultShown();
  void AppendRow(CExpression* formula);
  void DeleteRecord(int index);
  CComboBox m_names;
  CListBox m_rows;
  std::vector<std::unique_ptr<Row>> m_records;
};
