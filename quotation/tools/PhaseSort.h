#pragma once
// The interval ranking's dialog "阶段排序" (template 398, modal): start and
// end date, the sort type (涨跌幅度, 振荡幅度, 换手率, 量比幅度, 成交额,
// 用户自定义 with an indicator of the formula library), the range of
// instruments (markets, blocks or one instrument; "选择范围" asks the page
// frame) and the exact ex-rights switch. OK hands the request to the page
// frame ("Compile Data" 70), which builds the report. The range list is
// the program's one, kept between the caller's preparation and the
// dialog's end. "Compile Data" to the dialog: 1 replaces the range by
// copies of the given list, 3 answers the list. Main thread only.
#include <afxwin.h>
#include <stdint.h>

#include <memory>
#include <vector>

#include "formulary/engine/SelectionCondition.h"
#include "quotation/controls/dialogs/BaseDialog.h"

class CPhaseSortItem : public CQelBaseDialog {
 public:
  static constexpr UINT TemplateId = 398, StartPicker = 1781, EndPicker = 1782, RangeText = 1364, IndicatorText = 10299,
                        ExactBox = 10300, RangeButton = 1654;
  static const UINT SortButtons[6];
  static const int32_t SortCommands[6];

  explicit CPhaseSortItem(CWnd* parent);
  ~CPhaseSortItem() override;

  // The program's range list, made on first use.
  static StockAreaList& Ranges();
  static void ReleaseRanges();

  // Presets of the pickers (yyyymmdd; an end of 0 leaves today, a start of
  // 0 is 30 days before the end).
  int32_t m_startDate = 0, m_endDate = 0;
  int SortType() const { return m_sortType; }
  // The text the range shows.
  CString RangeLine() const;
  // The name of one of the two default markets (0x1101, 0x1201) that the
  // server does not name, written as the server names the other one: its
  // name with the exchange's word turned over ("上证A股" gives "深证A股"),
  // so that the range reads in one form; without a served name to follow
  // (or one of another wording) the built-in "上证Ａ股" and "深证Ａ股". Empty
  // for any other type.
  static CString UnservedMarketName(int32_t type, const CString& servedOther);

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void ShowRange();
  void ChooseSort(int type);
  int m_sortType = 0, m_previousType = 0;
  std::unique_ptr<SingleSelCondition> m_indicator;
};
