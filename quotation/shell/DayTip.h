#pragma once
// The tip of the day ("每日提示", template 113): one tip at a time from
// "tips.txt" of the setting folder, each line a tip text, optionally a tab
// and a header, optionally another tab and a footer. The profile's section
// "Tip" keeps where the next tip begins ("FilePos"), the tips file's time of
// the last restart ("TimeStamp": a replaced file starts again at its first
// line) and the start-up switch ("StartUp": 0, the default, shows the tip
// when the program starts). Main thread only.
#include <stdio.h>

#include "quotation/controls/dialogs/BaseDialog.h"

namespace qshell {

constexpr UINT DayTipTemplate = 113;
constexpr UINT DayTipTextControl = 1003, DayTipHeaderControl = 1267, DayTipFooterControl = 1264;
constexpr UINT DayTipStartUpControl = 2001, DayTipNextControl = 2002;
// The menu command that shows the tip.
constexpr UINT DayTipCommand = 30031;
extern const char* const DayTipSection;  // "Tip"

class CQelDayTip : public CQelBaseDialog {
 public:
  explicit CQelDayTip(CWnd* parent = nullptr);
  ~CQelDayTip() override;

  // The profile's start-up switch is on.
  static bool ShowsAtStartUp();

  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // The next tip of the file (from the first line after the last one).
  void ReadNextTip();

  BOOL m_bStartUp = TRUE;
  CString m_strTip, m_strHeader, m_strFooter;

 private:
  void ShowTip();
  FILE* m_file = nullptr;
};

}  // namespace qshell
