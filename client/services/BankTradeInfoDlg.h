#pragma once
// The banks' transfer limits (template 260, "银行每日额度信息"): a drawn
// table of the K006 answer's banks with their single and daily limits, run
// modally by the account opening's card page. Long tables scroll.
#include "client/controls/BaseDialog.h"
#include "client/queries/ReportLayout.h"
#include "tradeapi/NestedMsg.h"

// The arithmetic of the table's layout and scrolling.
namespace banklimits {
constexpr int kRowStep = 15;
constexpr int kRowsInPlace = 15;
constexpr int kScrollRange = 650;
constexpr int kOkBottom = 645;
constexpr int kNoteBottom = 622;

// The top of a control of the template at `top`, `height` high, for a table
// of `rows` rows: moved down by the rows past 15, and held with its bottom
// at `bottomLimit` when its bottom would pass the scroll range.
int PlacedTop(int top, int height, int rows, int bottomLimit);
// The scroll position after a scroll bar code (SB_*), bounded by 0 and the
// scroll limit.
int NextPosition(int code, int thumb, int position, int page, int limit);
}  // namespace banklimits

class CBankTradeInfoDlg : public CBaseDialog {
 public:
  explicit CBankTradeInfoDlg(CWnd* parent = nullptr);

  // A copy of the limits table (htm_bank_list) before the dialog is shown.
  void SetLimitList(const HashtableMsg& banks) { m_banks = banks; }
  const CReportTable& Table() const { return m_table; }
  int ScrollPosition() const { return m_position; }
  int ScrollLimit() const { return m_limit; }

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnPaint();
  afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind);
  DECLARE_MESSAGE_MAP()

 private:
  void FillTable();
  void PlaceControl(int id, int bottomLimit);
  void ScrollTo(int position);
  int Rows() const { return int(m_banks.size()); }

  HashtableMsg m_banks;
  CReportTable m_table;
  int m_position = 0;
  int m_page = 0;
  int m_limit = 0;
  double m_ratio = 0.0;
};

// Installs the dialog as the viewer of the card page's bank limits.
void InstallBankLimitsViewer();
