#pragma once
// The physical delivery page (command 1035): the customer's take sheets of
// a date range (5101 operation 1), a new take-delivery application
// (operation 2, with the take days of 5041), cancelling one (operation 3),
// printing the take sheet of a successful one (5103, shown in the print
// preview) and resetting its delivery password (G501).
#include <string>
#include <utility>
#include <vector>

#include "client/controls/BaseComboBox.h"
#include "client/controls/CustomLists.h"
#include "client/controls/DataCombos.h"
#include "client/controls/HostedDialog.h"
#include "client/controls/LimitInputEdit.h"
#include "tradeapi/NestedMsg.h"

constexpr int kTakeGoodCommand = 1035;
constexpr const char* kTakeGoodList = "TakeGood";

class CTakeGoodDlg : public CHostedDialog {
 public:
  static constexpr int kTakeDayWindow = 5;
  static constexpr const char* kExcludedVariety = "211";
  static constexpr const char* kDesignatedTaker = "vodi指定提货人";

  CTakeGoodDlg(CWnd* parent, bool hosted);

  CMulLanListCtl& SheetListCtl() { return m_list; }
  bool ShowsTakeDay() const { return m_showTakeDay; }
  size_t InputPairCount() const { return m_pairs.size(); }
  const std::vector<std::pair<int, int>>& InputPairs() const { return m_pairs; }

  afx_msg void QueryTakeSheets();
  afx_msg void OnApply();
  afx_msg void OnCancelApply();
  afx_msg void OnPrintSheet();
  afx_msg void OnResetPassword();
  afx_msg void OnCityChanged();
  afx_msg void OnVarietyChanged();
  afx_msg void OnTakeManChanged();
  afx_msg void OnDrawTypeChanged();
  void OnSheetListClick(int row);
  bool CheckInput();
  bool CheckTakeWeight();
  bool CheckTakePassword();

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  void LoadTexts() override;
  afx_msg void OnListClick(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  void InitTakeDay();
  // The query's dates: the week up to the exchange's day.
  void InitQueryDates();
  void LoadTakeDates();
  void FillTakeDateCombo();
  void FillTakeManCombo();
  void LayoutInputs();
  void ResetInputs();
  std::string Text(int id) const;
  std::string DateText(int id) const;
  bool Fail(const std::string& message, int focus);
  // The selected row, or -1 after the "no selection" message.
  int SelectedRow();
  bool RowApplied(int row) const;
  std::string Cell(int row, int column) const;
  void Show(int id, bool show);
  void Enable(int id, bool on);

  bool m_showTakeDay = true;
  bool m_takeDaysLoaded = false;
  std::vector<std::string> m_takeDays;
  std::vector<std::string> m_designated;
  std::vector<std::pair<int, int>> m_pairs;
  CMulLanListCtl m_list;
  CDataComb m_city, m_stor, m_drawType, m_takeMode;
  CCmbVariety m_variety;
  CBaseComboBox m_takeMan;
  CCmbCodeTable m_certType, m_goldForword;
  CLimitInputEdit m_certNum, m_password, m_confirm, m_selfDraw, m_tradeDraw;
};
