/*
 * Shows the banks' payment limits as a painted table in a scrolling dialog. The rows must be set
 * before the dialog runs, because initialisation fills the table and moves the button and note
 * according to their number. Scroll bar and wheel both compute a clamped position and pass it to
 * one method, which moves the child controls and stores the ratio that painting uses to offset the
 * table.
 */
#include "client/services/BankTradeInfoDlg.h"

#include <algorithm>
#include <string>

#include "client/foundation/ColorFontMgr.h"
#include "client/services/AccountResource.h"
#include "client/services/AcctVerifyDlg.h"

namespace {
constexpr int kColumns = 4;
constexpr double kHorizontalFactor = 3.0;
const char kNote[] = "注意：该限额仅供参考，因各银行政策可能有调整，请以实际支付限额为准。";
}  // namespace

namespace banklimits {
// Up to kRowsInPlace rows nothing moves; each further row pushes the control down by kRowStep. If
// its bottom would pass the scroll range, it is set to end at the given limit instead.
int PlacedTop(int top, int height, int rows, int bottomLimit) {
  if (rows <= kRowsInPlace) return top;
  const int moved = top + (rows - kRowsInPlace) * kRowStep;
  return moved + height > kScrollRange ? bottomLimit - height : moved;
}

int NextPosition(int code, int thumb, int position, int page, int limit) {
  int next = position;
  switch (code) {
    case SB_LINEUP:
      next = position - 1;
      break;
    case SB_LINEDOWN:
      next = position + 1;
      break;
    case SB_PAGEUP:
      next = position - page;
      break;
    case SB_PAGEDOWN:
      next = position + page;
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      next = thumb;
      break;
    case SB_TOP:
      next = 0;
      break;
    case SB_BOTTOM:
      next = limit;
      break;
    default:
      break;
  }
  // Clamps every result, so at position 95 with page 20 and limit 100 a page down gives 100, and a
  // line up at 0 stays at 0. An unknown code keeps the position.
  return std::max(0, std::min(next, limit));
}
}  // namespace banklimits

BEGIN_MESSAGE_MAP(CBankTradeInfoDlg, CBaseDialog)
ON_WM_PAINT()
ON_WM_VSCROLL()
ON_WM_MOUSEWHEEL()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CBankTradeInfoDlg::CBankTradeInfoDlg(CWnd* parent) : CBaseDialog(IDD_BANK_LIMITS, parent, false) {}

BOOL CBankTradeInfoDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  CRect client;
  GetClientRect(&client);
  m_page = client.Height();
  const bool scrolls = banklimits::kScrollRange >= client.Height();
  // The last position at which a full page still fits: a range of 500 with a page of 300 gives
  // 201. When everything fits, the limit is 0 and scrolling has no effect.
  m_limit = scrolls ? std::max(0, banklimits::kScrollRange - m_page + 1) : 0;
  SCROLLINFO info = {
      sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, scrolls ? banklimits::kScrollRange : 0, UINT(m_page), 0, 0};
  SetScrollInfo(SB_VERT, &info, TRUE);
  FillTable();
  if (Rows() > banklimits::kRowsInPlace) {
    PlaceControl(IDOK, banklimits::kOkBottom);
    PlaceControl(IDC_BL_NOTE, banklimits::kNoteBottom);
  }
  SetDlgItemText(IDC_BL_NOTE, kNote);
  return TRUE;
}

void CBankTradeInfoDlg::FillTable() {
  const int rows = Rows();
  if (rows == 0) return;
  // Cells are addressed by column first, then row, and the size is set before any cell is written.
  m_table.SetSize(kColumns, rows);
  for (int row = 0; row < rows; ++row) {
    m_table.SetCellText(0, row, std::to_string(row + 1).c_str());
    m_table.SetCellText(1, row, m_banks.GetString(unsigned(row), "bank_name").c_str());
    m_table.SetCellText(2, row, m_banks.GetString(unsigned(row), "trade_amt").c_str());
    m_table.SetCellText(3, row, m_banks.GetString(unsigned(row), "day_trade_amt").c_str());
  }
  static const CString headers[kColumns] = {"序号", "银行名称", "单笔（万）", "单日（万）"};
  static const int widths[kColumns] = {50, 100, 50, 50};
  m_table.SetHeaderTexts(headers, kColumns);
  m_table.SetWeights(widths, kColumns);
  m_table.m_scaleX = kHorizontalFactor;
}

void CBankTradeInfoDlg::PlaceControl(int id, int bottomLimit) {
  CWnd* control = GetDlgItem(id);
  if (!control) return;
  CRect rect;
  control->GetWindowRect(&rect);
  // The placement works in client coordinates, as SetWindowPos expects for a child.
  ScreenToClient(&rect);
  const int top = banklimits::PlacedTop(rect.top, rect.Height(), Rows(), bottomLimit);
  control->SetWindowPos(nullptr, rect.left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CBankTradeInfoDlg::OnPaint() {
  // Created before the early return, because constructing it validates the update region; without
  // that, Windows would keep sending paint messages for an empty list.
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  const int rows = Rows();
  if (client.IsRectEmpty() || rows == 0) return;
  const int extra = (rows - banklimits::kRowsInPlace) * banklimits::kRowStep;
  // At the top the ratio is 0 and the table starts 10 below the client edge. At the end it is 1
  // and the offset equals the extra height, so the table's bottom lies 40 above the client's
  // bottom.
  const int offset = int(extra * m_ratio);
  CRect table(client.left + 20, client.top + 10 - offset, client.right - 20, client.bottom + extra - 40 - offset);
  const int rowHeight = table.Height() / rows;
  dc.FillRect(&client, &m_backBrush);
  HGDIOBJ old = nullptr;
  if (CFontObj* limits = CFontMgr::Instance().GetFont("TradeLimit"))
    if (limits->GetSafeHandle()) old = ::SelectObject(dc.GetSafeHdc(), limits->GetSafeHandle());
  m_table.SetHeaderHeight(rowHeight);
  m_table.SetRect(table);
  m_table.Draw(&dc);
  // Restores the previous font so that the shared one is not left selected in the device context
  // when painting ends.
  if (old) ::SelectObject(dc.GetSafeHdc(), old);
}

void CBankTradeInfoDlg::ScrollTo(int position) {
  const int previous = m_position;
  m_position = position;
  SetScrollPos(SB_VERT, m_position, TRUE);
  // Shifts the child controls by the distance scrolled: going from 40 to 60 moves them up by 20.
  // The table is not a child, so it follows through the ratio and the full repaint.
  ScrollWindow(0, previous - m_position);
  // A limit of 0 would mean dividing by zero, so the ratio is then fixed at the top.
  m_ratio = m_limit > 0 ? double(m_position) / m_limit : 0.0;
  Invalidate();
}

void CBankTradeInfoDlg::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
  CBaseDialog::OnVScroll(code, pos, bar);
  ScrollTo(banklimits::NextPosition(int(code), int(pos), m_position, m_page, m_limit));
}

BOOL CBankTradeInfoDlg::OnMouseWheel(UINT, short delta, CPoint) {
  // Each wheel message scrolls a whole page whatever the size of its delta; a negative delta, the
  // wheel turned towards the user, goes down.
  ScrollTo(banklimits::NextPosition(delta < 0 ? SB_PAGEDOWN : SB_PAGEUP, 0, m_position, m_page, m_limit));
  return TRUE;
}

HBRUSH CBankTradeInfoDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT kind) {
  CBaseDialog::OnCtlColor(dc, wnd, kind);
  // Applied after the base class has set its colours, so that control text is drawn over this
  // dialog's own background brush.
  dc->SetBkMode(TRANSPARENT);
  return static_cast<HBRUSH>(m_backBrush.GetSafeHandle());
}

void InstallBankLimitsViewer() {
  SetBankLimitsViewer([](const HashtableMsg& banks) {
    CBankTradeInfoDlg dialog;
    // Must precede DoModal, since OnInitDialog already counts and copies the rows.
    dialog.SetLimitList(banks);
    dialog.DoModal();
  });
}
