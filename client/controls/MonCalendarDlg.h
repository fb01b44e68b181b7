#pragma once
// The month calendar popup: a small modeless pop-up from which the user
// picks a year and a month (for queries by month). Picking a month writes
// "year/month" (for example "2024/3") into the target control, keeps the
// choice and hides the pop-up; the year buttons change only the year shown
// until a month is picked. It hides itself as soon as a window outside it
// becomes active, and sits centred under its target.
#include <afxwin.h>

#include "client/controls/BaseDialog.h"
#include "client/controls/Buttons.h"

class CMonCalendarDlg : public CBaseDialog {
 public:
  static constexpr UINT kTemplate = 165;
  static constexpr int kPreviousYear = 1109;
  static constexpr int kNextYear = 1112;
  static constexpr int kYearField = 1144;
  static constexpr int kMonthButtons[12] = {1116, 1120, 1123, 1126, 1128, 1130, 1132, 1134, 1136, 1138, 1140, 1142};
  static constexpr COLORREF kSelectedColor = 0x00FFE6DC;

  explicit CMonCalendarDlg(CWnd* parent);

  void SetTarget(CWnd* target) { m_target = target; }
  void SetYearMonth(int year, int month);
  void GetYearMonth(int& year, int& month) const;
  CMyButton& MonthButton(int month) { return m_months[month - 1]; }

  BOOL OnInitDialog() override;
  void LoadTexts() override;

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  afx_msg void OnPreviousYear();
  afx_msg void OnNextYear();
  afx_msg void OnMonth(UINT id);
  afx_msg void OnShowWindow(BOOL show, UINT status);
  afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
  DECLARE_MESSAGE_MAP()

 private:
  void ReadColors();
  void ColorButtons();
  void PlaceUnderTarget();
  void ShowYear(int year);
  int FieldYear() const;
  void WriteTarget();

  CWnd* m_parent;
  CWnd* m_target = nullptr;
  int m_year = -1;
  int m_month = -1;
  COLORREF m_backColor = 0;
  COLORREF m_textColor = 0;
  CMyButton m_previous;
  CMyButton m_next;
  CMyButton m_months[12];
};
