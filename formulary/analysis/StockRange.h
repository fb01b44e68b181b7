#pragma once
// The stock range and period of a selection: the profile section
// "选股-时间-股票范围-选项" of Formulary.INI (the period, the range, the
// option bits and the result folder) and the dialog "设置" (template 7007,
// `CDlgSetStockAndTime`) that edits them for one selection dialog. The range
// itself is chosen in the market program's range dialog: "改变范围&G" asks
// the program ("Compile Data" 2 with this dialog), whose dialog reads the
// current range (code 3) and hands back the new one (code 1).
#include <afxcmn.h>
#include <afxwin.h>

#include "formulary/engine/SelectionCondition.h"
#include "quotation/controls/dialogs/BaseDialog.h"

extern const char* const kSelectionSection;  // "选股-时间-股票范围-选项"
// What a selection says when the program did not start it: no instrument
// of its range is listed (the default range names the Shanghai and
// Shenzhen A shares), or another calculation still runs.
extern const char* const kSelectionNotStarted;
constexpr int kDefaultSelectionOptions = 0x0040;

// What the profile holds of the selections.
struct SelectionProfile {
  int32_t startDate = 0;
  int32_t endDate = 0;
  StockAreaList ranges;  // the two Shanghai and Shenzhen A-share kinds when none is stored
  int options = kDefaultSelectionOptions;
  CString resultFolder;  // ends in a backslash; the Block folder by default
};

// The library's profile file (Formulary.INI in its Setting folder).
CString SelectionProfilePath();
// Reads the section of `file`.
SelectionProfile ReadSelectionProfile(const CString& file);
// Writes "时间", "股票范围" and "选项".
void WriteSelectionProfile(const CString& file, const ConditionCalcRequest& request, const StockAreaList& ranges);
// "4353,上证Ａ股;4609,深证Ａ股;" and back (parts without two fields are
// skipped).
CString FormatStockRanges(const StockAreaList& ranges);
void ParseStockRanges(const CString& text, StockAreaList& ranges);
// The two default entries.
void AddDefaultRanges(StockAreaList& ranges);
// The names joined by ",", "所有品种" for an empty range (the selections
// run it over every market).
CString RangeNamesText(const StockAreaList& ranges);
// A deep copy of a range list into `into` (emptied first).
void CopyRanges(const StockAreaList& from, StockAreaList& into);
// yyyymmdd of a time, and today.
int32_t DateNumber(const CTime& time);
int32_t TodayNumber();

class CDlgSetStockAndTime : public CQelBaseDialog {
 public:
  enum : UINT {
    IDD = 7007,
    IDC_START = 1019,
    IDC_END = 1020,
    IDC_RANGE_TEXT = 1364,
    IDC_CHANGE_RANGE = 1654,
    IDC_HISTORY = 7048,
    IDC_MARK = 7049,
    IDC_EXACT = 7106,
  };
  // The range list and the request stay the caller's; the dialog edits them.
  CDlgSetStockAndTime(CWnd* parent, StockAreaList* ranges, ConditionCalcRequest* request);
  INT_PTR DoModal() override;
  // Where the settings are stored (the library's profile by default).
  CString m_strProfile;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Confirm();
  void ShowRangeText();
  void EnablePickers();

  StockAreaList* m_pRanges;
  ConditionCalcRequest* m_pRequest;
  CDateTimeCtrl m_start;
  CDateTimeCtrl m_end;
};
