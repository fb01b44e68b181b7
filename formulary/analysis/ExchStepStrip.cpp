// The evaluation wizard's strip of step marks.
#include "formulary/analysis/ExchStepStrip.h"

namespace {
constexpr int kItemGap = 2;
}  // namespace

CTabCtrlExch::CTabCtrlExch() : m_crBack(::GetSysColor(COLOR_MENU)) {}

CTabCtrlExch::~CTabCtrlExch() {
  if (m_hWnd) DestroyWindow();
}

// Creates count blank items, which SetItem fills by index. A repeated call drops the former items.
BOOL CTabCtrlExch::Create(CWnd* parent, UINT id, int count, const RECT& rect) {
  if (!CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, rect, parent, id)) return FALSE;
  m_arItems.clear();
  for (int i = 0; i < count; ++i) m_arItems.push_back(std::make_unique<tabItem>());
  RecalcLayout(CRect());
  return TRUE;
}

// Null or empty text keeps the item's former text, while data and extra are replaced. A successful
// call does not measure again, so new text needs a RecalcLayout afterwards to get a fitting
// rectangle.
BOOL CTabCtrlExch::SetItem(int index, LPCSTR text, int data, int extra) {
  if (index < 0 || index >= GetItemCount()) {
    RecalcLayout(CRect());
    return FALSE;
  }
  tabItem& item = *m_arItems[(size_t)index];
  if (text && *text) item.strText = text;
  item.nData = data;
  item.nExtra = extra;
  return TRUE;
}

int CTabCtrlExch::GetCurSel() const {
  for (int i = 0; i < GetItemCount(); ++i)
    if (m_arItems[(size_t)i]->nState == kSelected) return i;
  return -1;
}

void CTabCtrlExch::SetCurSel(int index) {
  for (int i = 0; i < GetItemCount(); ++i) m_arItems[(size_t)i]->nState = i == index ? kSelected : kNormal;
  if (m_hWnd) Invalidate();
}

void CTabCtrlExch::SetCurSelByData(int data) {
  // Items sharing the same data all become selected, and GetCurSel then reports the first of them.
  for (auto& item : m_arItems) item->nState = item->nData == data ? kSelected : kNormal;
  if (m_hWnd) Invalidate();
}

void CTabCtrlExch::RecalcLayout(const RECT& rect) {
  if (!m_hWnd) return;
  CRect area(rect);
  if (area.IsRectEmpty()) {
    GetClientRect(&area);
  } else {
    // Only the size of rect is used, as SWP_NOMOVE keeps the window where it is. The items are
    // then laid out from the client origin.
    SetWindowPos(nullptr, 0, 0, area.Width(), area.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(SW_SHOW);
    area.MoveToXY(0, 0);
  }
  CClientDC dc(this);
  int left = area.left;
  for (auto& item : m_arItems) {
    const CSize size = dc.GetTextExtent(item->strText);
    // A text 40 wide gives the first item 2 to 44, and the next one starts at 46.
    item->rc = CRect(left + kItemGap, area.top, left + kItemGap + size.cx + kItemGap, area.bottom);
    left = item->rc.right;
  }
}

int CTabCtrlExch::HitTest(CPoint point) const {
  for (int i = 0; i < GetItemCount(); ++i)
    if (::PtInRect(&m_arItems[(size_t)i]->rc, point)) return i;
  return -1;
}

bool CTabCtrlExch::ClearHot() {
  bool any = false;
  for (auto& item : m_arItems)
    if (item->nState == kHot) {
      item->nState = kNormal;
      any = true;
    }
  return any;
}

void CTabCtrlExch::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, m_crBack);
  CFont* old = dc.SelectObject(CFont::FromHandle((HFONT)::GetStockObject(SYSTEM_FIXED_FONT)));
  dc.SetBkMode(TRANSPARENT);
  for (auto& item : m_arItems) {
    dc.SetTextColor(item->nState == kSelected ? m_crSelected : item->nState == kHot ? m_crHot : m_crNormal);
    CRect place(item->rc);
    dc.DrawText(item->strText, &place, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  dc.SelectObject(old);
}

// The mouse is captured while it is over an item, so that the move which leaves the strip still
// arrives here. That move turns the hot item normal and repaints; the next one outside finds
// nothing hot and releases the capture.
void CTabCtrlExch::OnMouseMove(CPoint point) {
  const int over = HitTest(point);
  bool hadHot = false;
  for (int i = 0; i < GetItemCount(); ++i) {
    tabItem& item = *m_arItems[(size_t)i];
    if (item.nState == kHot && i != over) {
      item.nState = kNormal;
      hadHot = true;
    }
    if (i == over && item.nState == kHot) hadHot = true;
    // Only a normal item turns hot, so the selected one keeps its colour under the pointer.
    if (i == over && item.nState == kNormal) item.nState = kHot;
  }
  if (over >= 0 || hadHot) {
    Invalidate();
    SetCapture();
  } else if (GetCapture() == this) {
    ReleaseCapture();
  }
}

void CTabCtrlExch::OnLButtonUp(CPoint point) {
  int hit = HitTest(point);
  if (hit < 0) hit = GetCurSel();
  if (hit < 0 && GetItemCount() > 0) hit = 0;
  if (hit < 0 || !m_pfnCallback) return;
  // The callback runs before the selection changes, so during the call GetCurSel still gives the
  // old item. A refusal leaves the selection alone but ends the hot state and the capture.
  if (m_pfnCallback(m_nUserData, hit, m_arItems[(size_t)hit]->nData) != 0) {
    if (ClearHot()) Invalidate();
    if (GetCapture() == this) ReleaseCapture();
    return;
  }
  SetCurSel(hit);
}

LRESULT CTabCtrlExch::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_MOUSEMOVE: {
      LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      // Under capture the pointer may be left of or above the window; the casts to short keep such
      // coordinates negative.
      OnMouseMove(CPoint((short)LOWORD(lParam), (short)HIWORD(lParam)));
      return result;
    }
    case WM_LBUTTONUP:
      OnLButtonUp(CPoint((short)LOWORD(lParam), (short)HIWORD(lParam)));
      return 0;
    case WM_SIZE: {
      LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      RecalcLayout(CRect());
      return result;
    }
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}
