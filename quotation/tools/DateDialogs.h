#pragma once
// The date dialogs of the analysis reports and the history detail:
// - CDlgSelDatetime ("设置更改", template 10088): a report's period (one
//   date, or a start and an end date), its exact ex-rights switch and its
//   range of areas; DoModal answers IDOK only when something changed;
// - CDlgHisBuySellSetDate ("选择日期", template 10109): one day as a C
//   library time value.
// Dates travel as yyyymmdd integers, 0 for none. Main thread only.
#include <afxwin.h>
#include <stdint.h>
#include <time.h>

#include <memory>
#include <vector>

#include "quotation/controls/dialogs/BaseDialog.h"
#include "quotation/shell/CompileData.h"

// A report's settings as the date dialog edits them.
struct ReportPeriodSettings {
  uint16_t flags = 0;     // 0x20 exact ex-rights, 0x1000 all matches, 0x800 conditions together
  int32_t endDate = 0;    // the end, or the only date
  int32_t startDate = 0;  // 0 for a single-date report
};
constexpr uint16_t ExactExRightsFlag = 0x20, AllMatchesFlag = 0x1000, TogetherFlag = 0x800;

using AreaList = std::vector<std::unique_ptr<StockArea>>;

class CDlgSelDatetime : public CQelBaseDialog {
 public:
  static constexpr UINT TemplateId = 10088, EndPicker = 1020, StartPicker = 1021, ExactCheck = 7106,
                        ChooseButton = 1654, AreaLabel = 1364, FromLabel = 1366, ToLabel = 1367, AllCheck = 7048,
                        TogetherCheck = 7049;

  CDlgSelDatetime(CWnd* parent, ReportPeriodSettings* settings, AreaList* areas);

  const AreaList& OwnAreas() const { return m_own; }
  BOOL OnInitDialog() override;
  void OnOK() override;

  // Dates of a picker.
  static int32_t PickerDate(CWnd* picker);
  static void SetPickerDate(CWnd* picker, int32_t date);

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void ShowAreas();

  ReportPeriodSettings* m_pSettings;
  AreaList* m_pAreas;
  AreaList m_own;
  BOOL m_bExact = TRUE;
  bool m_changed = false;
};

class CDlgHisBuySellSetDate : public CQelBaseDialog {
 public:
  static constexpr UINT TemplateId = 10109, Picker = 10268;
  explicit CDlgHisBuySellSetDate(CWnd* parent);
  time_t m_time = 0;
  BOOL OnInitDialog() override;
  void OnOK() override;
};
