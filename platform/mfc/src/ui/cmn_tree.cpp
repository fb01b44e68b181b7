// Tree, tab, progress, spin, slider, date-time and month calendar wrappers.
#include "mfc/ui/cmn_tree.h"
#include "ctl_wrap.h"

// Wraps the tree, tab, progress, spin, slider, date picker and month calendar controls, and moves
// their values to and from dialog variables. Dates pass through SYSTEMTIME in both directions:
// toSystem converts and rejects unusable values, and the setRange and getRange templates serve
// both date controls, which share one range layout. The DDX functions at the end borrow a dialog
// control's handle, then read or write depending on m_bSaveAndValidate. The remaining methods
// mainly fill a structure and forward it to the control.
IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CDateTimeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CMonthCalCtrl, CWnd)

namespace {
// A date's SYSTEMTIME from either time class; false for a value that has none.
bool toSystem(const COleDateTime& t, SYSTEMTIME& st) {
  // The status is tested first, so null and invalid dates never reach the conversion.
  return t.GetStatus() == COleDateTime::valid && t.GetAsSystemTime(st);
}
bool toSystem(const CTime& t, SYSTEMTIME& st) { return t.GetAsSystemTime(st); }

// Fills the range array from two optional bounds and returns the GDTR_* flags.
template <class T>
DWORD rangeIn(const T* lo, const T* hi, SYSTEMTIME* r) {
  DWORD flags = 0;
  // setRange passes an uninitialised array, so the fill here ensures that an absent bound is sent
  // as zeros.
  memset(r, 0, 2 * sizeof(SYSTEMTIME));
  // A bound that is null or cannot be converted is treated as not given. With only hi usable the
  // result is GDTR_MAX alone; with neither it is 0, which tells the control to have no limits.
  if (lo && toSystem(*lo, r[0])) flags |= GDTR_MIN;
  if (hi && toSystem(*hi, r[1])) flags |= GDTR_MAX;
  return flags;
}
// A bound the control does not have is reported through the null status, so the caller can tell it
// from a real date without looking at the flags.
void rangeOut(DWORD flags, const SYSTEMTIME* r, COleDateTime* lo, COleDateTime* hi) {
  if (lo) {
    if (flags & GDTR_MIN) *lo = COleDateTime(r[0]);
    else lo->SetStatus(COleDateTime::null);
  }
  if (hi) {
    if (flags & GDTR_MAX) *hi = COleDateTime(r[1]);
    else hi->SetStatus(COleDateTime::null);
  }
}
// CTime has no null status, so a missing bound leaves the caller's variable as it was. Only the
// returned flags show whether it was written.
void rangeOut(DWORD flags, const SYSTEMTIME* r, CTime* lo, CTime* hi) {
  if (lo && (flags & GDTR_MIN)) *lo = CTime(r[0]);
  if (hi && (flags & GDTR_MAX)) *hi = CTime(r[1]);
}
// The range messages of the date and time picker and the month calendar
// (DTM_/MCM_SETRANGE, DTM_/MCM_GETRANGE) carry the same two SYSTEMTIMEs and
// GDTR_ flags.
template <class T>
BOOL setRange(CWnd* w, UINT msg, const T* lo, const T* hi) {
  SYSTEMTIME r[2];
  DWORD flags = rangeIn(lo, hi, r);
  return (BOOL)w->SendMessage(msg, flags, (LPARAM)r);
}
template <class T>
DWORD getRange(const CWnd* w, UINT msg, T* lo, T* hi) {
  // Zeroed first, so entries the control does not fill hold no stray data.
  SYSTEMTIME r[2]{};
  DWORD flags = (DWORD)w->SendMessage(msg, 0, (LPARAM)r);
  rangeOut(flags, r, lo, hi);
  return flags;
}
}  // namespace

// ---- CTreeCtrl ----
BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return ctlwrap::createChild(this, WC_TREEVIEW, 0, dwStyle, rect, pParentWnd, nID);
}
BOOL CTreeCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return ctlwrap::createChild(this, WC_TREEVIEW, dwExStyle, dwStyle, rect, pParentWnd, nID);
}

// Walks the tree in display order, children before siblings, whether or not branches are expanded.
// If A has children B and C and is followed by D, the order is A, B, C, D. From C there is no
// child or sibling, so the loop climbs to A and finds D; from D it runs out of parents and returns
// null.
HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM hItem) const {
  if (HTREEITEM c = GetChildItem(hItem)) return c;
  for (HTREEITEM p = hItem; p; p = GetParentItem(p))
    if (HTREEITEM n = GetNextSiblingItem(p)) return n;
  return nullptr;
}

BOOL CTreeCtrl::SetItem(HTREEITEM hItem, UINT nMask, LPCSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                        UINT nStateMask, LPARAM lParam) {
  // Only the fields named by nMask take effect; the others are ignored by the control.
  TVITEM item{};
  item.hItem = hItem;
  item.mask = nMask;
  item.pszText = (LPSTR)lpszItem;
  item.iImage = nImage;
  item.iSelectedImage = nSelectedImage;
  item.state = nState;
  item.stateMask = nStateMask;
  item.lParam = lParam;
  return SetItem(&item);
}

CString CTreeCtrl::GetItemText(HTREEITEM hItem) const {
  // grows the buffer until the text fits
  for (int size = 256;; size *= 4) {
    CString s;
    TVITEM item{};
    item.hItem = hItem;
    item.mask = TVIF_TEXT;
    item.pszText = s.GetBuffer(size);
    item.cchTextMax = size;
    // ReleaseBuffer finds the length by searching for the terminator, so the buffer must hold a
    // valid empty string even if the control writes nothing.
    item.pszText[0] = 0;
    BOOL ok = GetItem(&item);
    s.ReleaseBuffer();
    if (!ok) return CString();
    // Text that nearly fills the buffer may have been cut, perhaps in the middle of a two-byte
    // character, hence the margin of 2. At size 256 a length of 253 is accepted, while 254 leads
    // to a retry at 1024. At 65536 the text is returned as it is, cut or not.
    if (s.GetLength() < size - 2 || size >= 65536) return s;
  }
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const {
  TVITEM item{};
  item.hItem = hItem;
  item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  BOOL ok = GetItem(&item);
  // On failure both output arguments keep their old values.
  if (ok) {
    nImage = item.iImage;
    nSelectedImage = item.iSelectedImage;
  }
  return ok;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const {
  TVITEM item{};
  item.hItem = hItem;
  item.mask = TVIF_PARAM;
  // 0 stands both for a failed read and for an item whose stored data is 0.
  return GetItem(&item) ? (DWORD_PTR)item.lParam : 0;
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const {
  TVITEM item{};
  item.hItem = hItem;
  item.mask = TVIF_CHILDREN;
  GetItem(&item);
  // If the read fails, cChildren is still the zero it started with, so the answer is "no
  // children".
  return item.cChildren;
}

HTREEITEM CTreeCtrl::InsertItem(UINT nMask, LPCSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                                UINT nStateMask, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter) {
  // hParent and hInsertAfter fix the place in the tree, while nMask decides which of the item
  // fields count.
  TVINSERTSTRUCT is{};
  is.hParent = hParent;
  is.hInsertAfter = hInsertAfter;
  is.item.mask = nMask;
  is.item.pszText = (LPSTR)lpszItem;
  is.item.iImage = nImage;
  is.item.iSelectedImage = nSelectedImage;
  is.item.state = nState;
  is.item.stateMask = nStateMask;
  is.item.lParam = lParam;
  return InsertItem(&is);
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) const {
  TVHITTESTINFO hi{};
  hi.pt = pt;
  HTREEITEM h = HitTest(&hi);
  // The flags say which part of the item, or which area outside the items, was hit, so they are
  // useful even when the returned item is null.
  if (pFlags) *pFlags = hi.flags;
  return h;
}

// ---- CTabCtrl ----
BOOL CTabCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return ctlwrap::createChild(this, WC_TABCONTROL, 0, dwStyle, rect, pParentWnd, nID);
}
LONG CTabCtrl::InsertItem(UINT nMask, int nItem, LPCSTR lpszItem, int nImage, LPARAM lParam) {
  TCITEM item{};
  item.mask = nMask;
  item.pszText = (LPSTR)lpszItem;
  item.iImage = nImage;
  item.lParam = lParam;
  return InsertItem(nItem, &item);
}
BOOL CTabCtrl::OnChildNotify(UINT m, WPARAM w, LPARAM l, LRESULT* r) {
  // Drawing notifications for the tabs are offered to reflectDrawItem first; the base class
  // handles what it declines.
  return ctlwrap::reflectDrawItem(this, m, l, r) || CWnd::OnChildNotify(m, w, l, r);
}

// ---- progress, spin, slider ----
BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return ctlwrap::createChild(this, PROGRESS_CLASS, 0, dwStyle, rect, pParentWnd, nID);
}
BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return ctlwrap::createChild(this, UPDOWN_CLASS, 0, dwStyle, rect, pParentWnd, nID);
}
BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return ctlwrap::createChild(this, TRACKBAR_CLASS, 0, dwStyle, rect, pParentWnd, nID);
}

// ---- CDateTimeCtrl ----
BOOL CDateTimeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return ctlwrap::createChild(this, DATETIMEPICK_CLASS, 0, dwStyle, rect, pParentWnd, nID);
}
CMonthCalCtrl* CDateTimeCtrl::GetMonthCalCtrl() const {
  // The drop-down calendar exists only while it is open, so fetch it each time and do not keep the
  // pointer.
  return AfxWndFromHandle<CMonthCalCtrl>((HWND)SendMessage(DTM_GETMONTHCAL));
}
BOOL CDateTimeCtrl::SetRange(const COleDateTime* pMin, const COleDateTime* pMax) {
  return setRange(this, DTM_SETRANGE, pMin, pMax);
}
DWORD CDateTimeCtrl::GetRange(COleDateTime* pMin, COleDateTime* pMax) const {
  return getRange(this, DTM_GETRANGE, pMin, pMax);
}
BOOL CDateTimeCtrl::SetRange(const CTime* pMin, const CTime* pMax) { return setRange(this, DTM_SETRANGE, pMin, pMax); }
DWORD CDateTimeCtrl::GetRange(CTime* pMin, CTime* pMax) const { return getRange(this, DTM_GETRANGE, pMin, pMax); }
// Returns TRUE in every case; the outcome is in the status of timeDest. A cleared picker gives
// null and an error gives invalid.
BOOL CDateTimeCtrl::GetTime(COleDateTime& timeDest) const {
  SYSTEMTIME st{};
  LRESULT r = SendMessage(DTM_GETSYSTEMTIME, 0, (LPARAM)&st);
  if (r == GDT_VALID) timeDest = COleDateTime(st);
  else if (r == GDT_NONE) timeDest.SetStatus(COleDateTime::null);
  else timeDest.SetStatus(COleDateTime::invalid);
  return TRUE;
}
// The result is a GDT_* code, not a success flag: GDT_VALID is 0, so testing it as a BOOL reads
// backwards. timeDest changes only for GDT_VALID.
DWORD CDateTimeCtrl::GetTime(CTime& timeDest) const {
  SYSTEMTIME st{};
  DWORD r = (DWORD)SendMessage(DTM_GETSYSTEMTIME, 0, (LPARAM)&st);
  if (r == GDT_VALID) timeDest = CTime(st);
  return r;
}
BOOL CDateTimeCtrl::SetTime(const COleDateTime& timeNew) {
  // Null has to be tested before the conversion, because toSystem refuses it too. Here null means
  // "show no date", which needs a picker with the DTS_SHOWNONE style, while an invalid date
  // returns FALSE and leaves the control alone.
  if (timeNew.GetStatus() == COleDateTime::null) return (BOOL)SendMessage(DTM_SETSYSTEMTIME, GDT_NONE, 0);
  SYSTEMTIME st{};
  if (!toSystem(timeNew, st)) return FALSE;
  return (BOOL)SendMessage(DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&st);
}
BOOL CDateTimeCtrl::SetTime(const CTime* pTimeNew) {
  // A null pointer plays the part that the null status plays for COleDateTime.
  if (!pTimeNew) return (BOOL)SendMessage(DTM_SETSYSTEMTIME, GDT_NONE, 0);
  SYSTEMTIME st{};
  if (!toSystem(*pTimeNew, st)) return FALSE;
  return (BOOL)SendMessage(DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&st);
}
BOOL CDateTimeCtrl::SetTime(LPSYSTEMTIME pTimeNew) {
  return (BOOL)SendMessage(DTM_SETSYSTEMTIME, pTimeNew ? GDT_VALID : GDT_NONE, (LPARAM)pTimeNew);
}

// ---- CMonthCalCtrl ----
BOOL CMonthCalCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return ctlwrap::createChild(this, MONTHCAL_CLASS, 0, dwStyle, rect, pParentWnd, nID);
}
// The needed size depends on the control's font, so it is known only once the window exists. The
// window starts as a 1 by 1 square at pt and SizeMinReq then enlarges it; FALSE can come from
// either step.
BOOL CMonthCalCtrl::Create(DWORD dwStyle, const POINT& pt, CWnd* pParentWnd, UINT nID) {
  RECT r{pt.x, pt.y, pt.x + 1, pt.y + 1};
  if (!Create(dwStyle, r, pParentWnd, nID)) return FALSE;
  return SizeMinReq();
}
BOOL CMonthCalCtrl::SizeMinReq(BOOL bRepaint) {
  RECT r;
  if (!GetMinReqRect(&r)) return FALSE;
  // SWP_NOMOVE makes the control ignore the zero position passed below, so only the size changes.
  UINT flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW);
  return ::SetWindowPos(m_hWnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, flags);
}
// The reply describes the setting before the call: the low word is the old first day, with 0 for
// Monday, and the high word is nonzero if it differed from the locale's.
BOOL CMonthCalCtrl::SetFirstDayOfWeek(int iDay, int* lpnOld) {
  DWORD r = (DWORD)SendMessage(MCM_SETFIRSTDAYOFWEEK, 0, iDay);
  if (lpnOld) *lpnOld = (int)LOWORD(r);
  return (BOOL)HIWORD(r);
}
int CMonthCalCtrl::GetFirstDayOfWeek(BOOL* pbLocal) const {
  DWORD r = (DWORD)SendMessage(MCM_GETFIRSTDAYOFWEEK);
  if (pbLocal) *pbLocal = !HIWORD(r);
  return (int)LOWORD(r);
}
void CMonthCalCtrl::SetToday(const COleDateTime& t) {
  SYSTEMTIME st{};
  // A null or invalid date is silently ignored and the control keeps its current "today".
  if (toSystem(t, st)) SendMessage(MCM_SETTODAY, 0, (LPARAM)&st);
}
void CMonthCalCtrl::SetToday(const CTime* t) {
  SYSTEMTIME st{};
  // Unlike the overload above, a missing or unusable time still sends the message. The zero lParam
  // makes the control go back to following the system date.
  SendMessage(MCM_SETTODAY, 0, (t && toSystem(*t, st)) ? (LPARAM)&st : 0);
}
BOOL CMonthCalCtrl::GetToday(CTime& t) const {
  SYSTEMTIME st{};
  if (!GetToday(&st)) return FALSE;
  // Only the date part is used and the time is set to midnight, so two readings of the same day
  // compare equal.
  t = CTime(st.wYear, st.wMonth, st.wDay, 0, 0, 0);
  return TRUE;
}
BOOL CMonthCalCtrl::GetToday(COleDateTime& t) const {
  SYSTEMTIME st{};
  if (!GetToday(&st)) return FALSE;
  t.SetDate(st.wYear, st.wMonth, st.wDay);
  return TRUE;
}
BOOL CMonthCalCtrl::GetCurSel(CTime& t) const {
  SYSTEMTIME st{};
  // The read fails on a calendar with the MCS_MULTISELECT style, and t is then left unchanged.
  if (!GetCurSel(&st)) return FALSE;
  t = CTime(st.wYear, st.wMonth, st.wDay, 0, 0, 0);
  return TRUE;
}
BOOL CMonthCalCtrl::GetCurSel(COleDateTime& t) const {
  SYSTEMTIME st{};
  if (!GetCurSel(&st)) return FALSE;
  t.SetDate(st.wYear, st.wMonth, st.wDay);
  return TRUE;
}
BOOL CMonthCalCtrl::SetCurSel(const CTime& t) {
  SYSTEMTIME st{};
  // A time that cannot be converted returns FALSE before any message is sent, so the selection
  // stays.
  return toSystem(t, st) && SetCurSel(&st);
}
BOOL CMonthCalCtrl::SetCurSel(const COleDateTime& t) {
  SYSTEMTIME st{};
  return toSystem(t, st) && SetCurSel(&st);
}
BOOL CMonthCalCtrl::SetRange(const COleDateTime* pMin, const COleDateTime* pMax) {
  return setRange(this, MCM_SETRANGE, pMin, pMax);
}
DWORD CMonthCalCtrl::GetRange(COleDateTime* pMin, COleDateTime* pMax) const {
  return getRange(this, MCM_GETRANGE, pMin, pMax);
}
BOOL CMonthCalCtrl::SetRange(const CTime* pMin, const CTime* pMax) { return setRange(this, MCM_SETRANGE, pMin, pMax); }
DWORD CMonthCalCtrl::GetRange(CTime* pMin, CTime* pMax) const { return getRange(this, MCM_GETRANGE, pMin, pMax); }
BOOL CMonthCalCtrl::SetRange(const LPSYSTEMTIME pMin, const LPSYSTEMTIME pMax) {
  SYSTEMTIME r[2]{};
  DWORD flags = 0;
  // The caller's structures go in as they are, with no conversion step to drop a bad one; a null
  // pointer simply leaves its bound unset.
  if (pMin) r[0] = *pMin, flags |= GDTR_MIN;
  if (pMax) r[1] = *pMax, flags |= GDTR_MAX;
  return (BOOL)SendMessage(MCM_SETRANGE, flags, (LPARAM)r);
}
DWORD CMonthCalCtrl::GetRange(LPSYSTEMTIME pMin, LPSYSTEMTIME pMax) const {
  SYSTEMTIME r[2]{};
  DWORD flags = (DWORD)SendMessage(MCM_GETRANGE, 0, (LPARAM)r);
  // A bound the control does not have is still copied out, so the caller must check GDTR_MIN and
  // GDTR_MAX in the result before using either value.
  if (pMin) *pMin = r[0];
  if (pMax) *pMax = r[1];
  return flags;
}

// ---- data exchange ----
namespace {
template <class Ctl, class T>
void exchangeTime(CDataExchange* pDX, int nIDC, T& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  Ctl ctl;
  ctl.m_hWnd = h;  // borrowed for the exchange only
  if (pDX->m_bSaveAndValidate) {
    ctl.GetTime(value);
  } else {
    ctl.SetTime(value);
  }
  // CWnd's destructor destroys a window it still holds, so the handle is let go before ctl leaves
  // scope; otherwise the dialog would lose its control.
  ctl.m_hWnd = nullptr;
}
template <class T>
void exchangeCal(CDataExchange* pDX, int nIDC, T& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  CMonthCalCtrl ctl;
  ctl.m_hWnd = h;
  // When saving, a failed GetCurSel leaves value as it was. When loading, a date that cannot be
  // converted leaves the calendar's selection as it was.
  if (pDX->m_bSaveAndValidate) ctl.GetCurSel(value);
  else ctl.SetCurSel(value);
  // Let go for the same reason as in exchangeTime: the dialog owns the window.
  ctl.m_hWnd = nullptr;
}
}  // namespace

void AFXAPI DDX_DateTimeCtrl(CDataExchange* pDX, int nIDC, CTime& value) {
  exchangeTime<CDateTimeCtrl>(pDX, nIDC, value);
}
void AFXAPI DDX_DateTimeCtrl(CDataExchange* pDX, int nIDC, COleDateTime& value) {
  exchangeTime<CDateTimeCtrl>(pDX, nIDC, value);
}
void AFXAPI DDX_MonthCalCtrl(CDataExchange* pDX, int nIDC, CTime& value) { exchangeCal(pDX, nIDC, value); }
void AFXAPI DDX_MonthCalCtrl(CDataExchange* pDX, int nIDC, COleDateTime& value) { exchangeCal(pDX, nIDC, value); }
// The message goes straight to the handle, so no temporary wrapper is needed. TRUE in TBM_SETPOS
// makes the slider redraw at its new position.
void AFXAPI DDX_Slider(CDataExchange* pDX, int nIDC, int& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) value = (int)::SendMessage(h, TBM_GETPOS, 0, 0);
  else ::SendMessage(h, TBM_SETPOS, TRUE, value);
}
// PBM_SETPOS carries the position in wParam, where the slider's message has its redraw flag, so
// the argument order differs from DDX_Slider.
void AFXAPI DDX_Progress(CDataExchange* pDX, int nIDC, int& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) value = (int)::SendMessage(h, PBM_GETPOS, 0, 0);
  else ::SendMessage(h, PBM_SETPOS, value, 0);
}
