#pragma once
// The alarm settings sheet "预警设置" (modal) over the alarm list's
// calculator (HqAlarmCalc.h):
// - CHQAlarmSetPageCon ("预警条件", template 10072): the condition boxes and
//   their thresholds, the reset button "系统默认设置" (8);
// - CHQAlarmSetPageStock ("指定品种", template 10073): its own copy of the
//   watched instruments with their break prices, "增加" (the keyboard
//   wizard), "删除", "修改" (the break-price editor), "清空" and the pop-up
//   box "触发时弹出预警对话框";
// - CHQAlarmSetSheet: OK checks the thresholds, stores mask and thresholds
//   into the calculator and the settings file, has the page frame rebuild
//   the alarm's quote requests and then hands the page's instruments and
//   pop-up flag to the calculator. Cancel leaves instruments and flag as
//   they were. Main thread only.
#include <afxcmn.h>
#include <afxwin.h>

#include <functional>
#include <vector>

#include "quotation/controls/dialogs/SheetBases.h"
#include "quotation/tools/HqAlarmCalc.h"

class CHQAlarmSetPageCon : public CQelPropertyPage {
 public:
  static constexpr UINT TemplateId = 10072, ResetButton = 8;
  // The boxes in mask order and the threshold edits in threshold order.
  static const UINT CheckIds[11];
  static const UINT EditIds[hqalarm::ThresholdCount];

  CHQAlarmSetPageCon() : CQelPropertyPage(TemplateId, 0) {}
  void SetCalc(CHqAlarmCalc* calc) { m_calc = calc; }
  // The controls from the calculator's mask and thresholds.
  void FillFromCalc();
  // Stores mask and thresholds (and the settings file at `path`); false,
  // after its message, for a bad threshold or a file that cannot be
  // written.
  bool Confirm(const CString& path);
  void ResetToDefaults();

  BOOL OnInitDialog() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override { CQelPropertyPage::DoDataExchange(dx); }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void Show(uint32_t mask, const double* values);
  CHqAlarmCalc* m_calc = nullptr;
};

class CHQAlarmSetPageStock : public CQelPropertyPage {
 public:
  static constexpr UINT TemplateId = 10073, ListId = 10158, PopUpBox = 10177;
  static constexpr UINT AddButton = 4, DeleteButton = 5, ModifyButton = 6, ClearButton = 7;

  CHQAlarmSetPageStock() : CQelPropertyPage(TemplateId, 0) {}
  // Copies the calculator's instruments and the pop-up flag.
  void CopyFrom(CHqAlarmCalc* calc);
  const std::vector<HqAlarmStockPriData>& Stocks() const { return m_stocks; }
  HqAlarmStockPriData* StockAt(size_t index) { return index < m_stocks.size() ? &m_stocks[index] : nullptr; }
  int PopUp() const { return m_popUp; }
  CListCtrl& List() { return m_list; }
  // An instrument from the keyboard wizard: 1 when handled (also when
  // refused with a message), -1 without a record.
  LRESULT OnDragData(WPARAM wParam, LPARAM lParam);

  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void FillList();
  void UpdateButtons();
  void SelectRow(int row);
  int SelectedRow();
  void Modify();
  CHqAlarmCalc* m_calc = nullptr;
  std::vector<HqAlarmStockPriData> m_stocks;
  CListCtrl m_list;
  CImageList m_images;
  int m_popUp = 0;
};

class CHQAlarmSetSheet : public CQVPropertySheetBase {
 public:
  CHQAlarmSetSheet(LPCSTR caption, CWnd* parent, CHqAlarmCalc* calc);
  CHQAlarmSetPageCon& Conditions() { return m_conditions; }
  CHQAlarmSetPageStock& Instruments() { return m_stocks; }
  BOOL OnInitDialog() override;
  // What runs once a sheet is shown (the demonstration's steps).
  static void SetOpenedHook(std::function<void(CHQAlarmSetSheet&)> hook);

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CHQAlarmSetPageStock m_stocks;
  CHQAlarmSetPageCon m_conditions;
  CHqAlarmCalc* m_calc;
};

// The sheet over the alarm list window's calculator, modal on `parent`.
void RunAlarmSettingsSheet(CWnd* parent, CWnd* list);
