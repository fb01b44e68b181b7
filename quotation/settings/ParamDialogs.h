#pragma once
// The small parameter dialogs of the pages:
// - CInputMultiPeriod, "请输入分析周期" (template 7109): the length of the
//   multi-period line, in days or, with "多分钟线" ticked, in minutes; kept
//   in the profile's section "多日线天数" ("多周期类型" 0 days or 1 minutes,
//   "多日线天数" default 10, "多分钟" default 3). The frame asks it before it
//   switches a page to the multi-period line (InstallParamDialogs).
// - CDlgMassSetting, "大单级别设置" (template 10104): the big-order class
//   [left, right) in hundreds of lots, 4 <= left < right <= 30000; on OK the
//   pair goes to the caller's two 16-bit values. The big-order tab of the
//   right-hand panel runs it as its class dialog (InstallParamDialogs).
// - CTableParamSetting, "参数设置" (template 10101): the strength report's
//   five day counts; OK ends with IDOK only when a count changed.
// Main thread only.
#include <stdint.h>

#include <vector>

#include "quotation/controls/dialogs/BaseDialog.h"

namespace paramdialogs {
constexpr UINT MultiPeriodTemplate = 7109, MassSettingTemplate = 10104, TableParamTemplate = 10101;
constexpr int LengthEdit = 10036, MinutesCheck = 10353, UnitLabel = 10354;
constexpr int LeftEdit = 10266, RightEdit = 10267;
constexpr int DefaultsButton = 3;
// The day-count edits in the order of the counts.
constexpr int DayEdits[5] = {10038, 10039, 10037, 10040, 10041};
// The accepted upper bound of each count (all start at 1).
constexpr int DayLimits[5] = {20, 40, 80, 180, 360};
constexpr int DefaultDays[5] = {3, 5, 10, 20, 60};
constexpr int MassMinimum = 4, MassMaximum = 30000;
extern const char* const MultiPeriodSection;  // "多日线天数"
}  // namespace paramdialogs

class CInputMultiPeriod : public CQelBaseDialog {
 public:
  explicit CInputMultiPeriod(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  int m_nLength = 0;
  int m_bMinutes = 0;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;

 private:
  // The stored length of the switch's state, and its unit.
  void ShowStoredLength();
};

class CDlgMassSetting : public CQelBaseDialog {
 public:
  explicit CDlgMassSetting(CWnd* parent = nullptr);
  void OnOK() override;

  long m_nLeft = 0;
  long m_nRight = 0;
  // The caller's (left, right), or null.
  int16_t* m_pResult = nullptr;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
};

class CTableParamSetting : public CQelBaseDialog {
 public:
  CTableParamSetting(CWnd* parent, std::vector<int32_t>* days);
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  const std::vector<int32_t>& Working() const { return m_working; }

 private:
  void FillEdits();
  std::vector<int32_t> m_working;
  std::vector<int32_t>* m_pDays;
};

// The strength report's day counts in CTableParamSetting: true after OK
// with changed counts (then five of them).
bool EditStrengthPeriods(CWnd* parent, std::vector<long>& periods);
// Gives the frame the prompt of the multi-period line and the strength
// report its day counts dialog (at start).
void InstallParamDialogs();
