// CCheckListBox and CDragListBox.
#include "mfc/ui/checklist.h"
#include "platform/user_draw.h"

#include <algorithm>

// Implements a list box with a check box before each item, and one whose items can be dragged to a
// new place. The check list stores a CheckData record in the window's item data, holding the check
// state, the enabled flag and the caller's own value; m_owned owns these records. WindowProc and
// OnChildNotify translate between record and caller's value, so callers and overrides see their
// own data. The drag list receives its drag notifications in OnChildNotify and marks the drop
// place with an inverted line.
IMPLEMENT_DYNAMIC(CCheckListBox, CListBox)
IMPLEMENT_DYNAMIC(CDragListBox, CListBox)

// ---- CCheckListBox ----
BEGIN_MESSAGE_MAP(CCheckListBox, CListBox)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

CCheckListBox::~CCheckListBox() {
  // The window goes first, while this class's handlers still work and the records still exist;
  // freeAll then removes whatever is left.
  if (m_hWnd) DestroyWindow();
  freeAll();
}

void CCheckListBox::freeAll() {
  for (CheckData* d : m_owned) delete d;
  m_owned.clear();
}

BOOL CCheckListBox::PreCreateWindow(CREATESTRUCT& cs) {
  // The boxes are painted in answer to WM_DRAWITEM, so the list must be owner-drawn.
  // LBS_HASSTRINGS makes such a list keep its text. A caller who chose an owner-draw style keeps
  // exactly that choice.
  if (!(cs.style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE))) cs.style |= LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;
  return CListBox::PreCreateWindow(cs);
}

BOOL CCheckListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  if (!(dwStyle & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE))) dwStyle |= LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;
  return CListBox::Create(dwStyle, rect, pParentWnd, nID);
}

void CCheckListBox::PreSubclassWindow() {
  CListBox::PreSubclassWindow();
  if (!::IsWindow(m_hWnd)) return;
  // items that were there before the object took the window
  int n = (int)CWnd::DefWindowProc(LB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; ++i) ensureData(i);
  // A fixed-height list has one height for all items, so it is raised once if it is too low for
  // the box or the font.
  if (GetStyle() & LBS_OWNERDRAWFIXED) {
    UINT h = (UINT)CWnd::DefWindowProc(LB_GETITEMHEIGHT, 0, 0);
    UINT min = CalcMinimumItemHeight();
    if (h < min) CWnd::DefWindowProc(LB_SETITEMHEIGHT, 0, MAKELPARAM(min, 0));
  }
}

// Returns the item's record, or null if it has none. It asks the window through
// CWnd::DefWindowProc, because this class's LB_GETITEMDATA handling would return the caller's
// value instead. The pointer is looked up in m_owned before use, since an item without a record
// holds an arbitrary value there.
CCheckListBox::CheckData* CCheckListBox::dataOf(int nIndex) const {
  LRESULT r = const_cast<CCheckListBox*>(this)->CWnd::DefWindowProc(LB_GETITEMDATA, nIndex, 0);
  if (r == LB_ERR || !r) return nullptr;
  auto d = (CheckData*)r;
  return std::find(m_owned.begin(), m_owned.end(), d) != m_owned.end() ? d : nullptr;
}

// Gives the item a record on first need and moves the value already stored into data, so nothing
// the caller set is lost. Returns null for an index the list does not know.
CCheckListBox::CheckData* CCheckListBox::ensureData(int nIndex) {
  if (CheckData* d = dataOf(nIndex)) return d;
  LRESULT old = CWnd::DefWindowProc(LB_GETITEMDATA, nIndex, 0);
  if (old == LB_ERR) return nullptr;
  auto d = new CheckData;
  d->data = (DWORD_PTR)old;
  m_owned.push_back(d);
  CWnd::DefWindowProc(LB_SETITEMDATA, nIndex, (LPARAM)d);
  return d;
}

LRESULT CCheckListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
      LRESULT r = CListBox::WindowProc(message, wParam, lParam);
      if (r >= 0) {
        CheckData* d = ensureData((int)r);
        // Without LBS_HASSTRINGS the lParam of the add is the item's value, not text.
        if (d && !(GetStyle() & LBS_HASSTRINGS)) d->data = (DWORD_PTR)lParam;
      }
      return r;
    }
    case LB_GETITEMDATA: {
      LRESULT r = CWnd::DefWindowProc(message, wParam, lParam);
      if (r == LB_ERR) return r;
      CheckData* d = dataOf((int)wParam);
      return d ? (LRESULT)d->data : r;
    }
    case LB_SETITEMDATA: {
      // The caller's value goes into the record; writing it to the window would overwrite the
      // pointer to the record and lose the check state.
      CheckData* d = ensureData((int)wParam);
      if (!d) return LB_ERR;
      d->data = (DWORD_PTR)lParam;
      return LB_OKAY;
    }
    case LB_DELETESTRING: {
      // The record is fetched before the item vanishes but freed after the base call, because the
      // WM_DELETEITEM sent in between still reads the caller's value from it.
      CheckData* d = dataOf((int)wParam);
      LRESULT r = CListBox::WindowProc(message, wParam, lParam);
      if (r != LB_ERR && d) {
        m_owned.erase(std::remove(m_owned.begin(), m_owned.end(), d), m_owned.end());
        delete d;
      }
      return r;
    }
    case LB_RESETCONTENT: {
      // As with a single deletion, the records must outlive the notifications sent while the list
      // is emptied.
      LRESULT r = CListBox::WindowProc(message, wParam, lParam);
      freeAll();
      return r;
    }
    case WM_NCDESTROY: {
      LRESULT r = CListBox::WindowProc(message, wParam, lParam);
      freeAll();
      return r;
    }
  }
  return CListBox::WindowProc(message, wParam, lParam);
}

// Any other button style is ignored and the current one stays.
void CCheckListBox::SetCheckStyle(UINT nStyle) {
  if (nStyle == BS_CHECKBOX || nStyle == BS_AUTOCHECKBOX || nStyle == BS_AUTO3STATE || nStyle == BS_3STATE)
    m_nStyle = nStyle;
}

void CCheckListBox::SetCheck(int nIndex, int nCheck) {
  CheckData* d = ensureData(nIndex);
  if (!d) return;
  d->check = nCheck;
  InvalidateCheck(nIndex);
}

// LB_ERR marks an index out of range; an item without a record counts as unchecked.
int CCheckListBox::GetCheck(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetCount()) return LB_ERR;
  CheckData* d = dataOf(nIndex);
  return d ? d->check : 0;
}

void CCheckListBox::Enable(int nIndex, BOOL bEnabled) {
  CheckData* d = ensureData(nIndex);
  if (!d) return;
  d->enabled = bEnabled;
  CRect r;
  GetItemRect(nIndex, &r);
  // The whole row is repainted, since the text changes colour along with the box.
  InvalidateRect(&r);
}

// An item without a record is enabled; an index out of range is not.
BOOL CCheckListBox::IsEnabled(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetCount()) return FALSE;
  CheckData* d = dataOf(nIndex);
  return d ? d->enabled : TRUE;
}

void CCheckListBox::InvalidateCheck(int nIndex) {
  CRect r;
  if (GetItemRect(nIndex, &r) == LB_ERR) return;
  r.right = r.left + kBoxArea;
  InvalidateRect(&r);
}

// An override may move the box, but should keep it within the first kBoxArea pixels of the row:
// clicks and repaints of the check look at that strip.
CRect CCheckListBox::OnGetCheckPosition(CRect, CRect rectCheckBox) { return rectCheckBox; }

UINT CCheckListBox::CalcMinimumItemHeight() {
  HFONT f = (HFONT)SendMessage(WM_GETFONT);
  HDC dc = ::GetDC(nullptr);
  // The list's font decides the height, with the default font standing in if none is set. The old
  // font is selected back before the screen DC is released.
  HGDIOBJ o = ::SelectObject(dc, f ? f : platform::ui::DefaultFont());
  TEXTMETRICA tm;
  ::GetTextMetrics(dc, &tm);
  ::SelectObject(dc, o);
  ::ReleaseDC(nullptr, dc);
  return (UINT)std::max<int>(tm.tmHeight, kBoxSize + 2);
}

// Returns the item under the point, or -1 outside the items, and sets bInCheck if the point lies
// in the check strip at the left.
int CCheckListBox::CheckFromPoint(CPoint point, BOOL& bInCheck) {
  bInCheck = FALSE;
  BOOL outside = TRUE;
  int i = (int)ItemFromPoint(point, outside);
  if (outside || i < 0 || i >= GetCount()) return -1;
  CRect r;
  GetItemRect(i, &r);
  bInCheck = point.x >= r.left && point.x < r.left + kBoxArea;
  return i;
}

// Moves to the next state for the two automatic styles and returns false for the others, which
// leaves the check and its notification alone.
bool CCheckListBox::autoToggle(int nIndex) {
  if (m_nStyle != BS_AUTOCHECKBOX && m_nStyle != BS_AUTO3STATE) return false;
  int modulo = m_nStyle == BS_AUTO3STATE ? 3 : 2;
  int c = GetCheck(nIndex);
  // Clamping handles a state the style does not have: a 2 in a two-state list becomes 1 and then
  // 0; without it, (2 + 1) % 2 would leave the item checked. With three states the cycle is 0, 1,
  // 2, 0.
  if (c >= modulo) c = modulo - 1;
  SetCheck(nIndex, (c + 1) % modulo);
  return true;
}

void CCheckListBox::notifyParent() {
  if (CWnd* p = GetParent()) p->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), CLBN_CHKCHANGE), (LPARAM)m_hWnd);
}

void CCheckListBox::OnLButtonDown(UINT, CPoint point) {
  if (GetFocus() != this) SetFocus();
  BOOL inCheck;
  int i = CheckFromPoint(point, inCheck);
  if (i >= 0 && !IsEnabled(i)) return;  // a disabled item eats the click
  if (i >= 0 && inCheck && autoToggle(i)) {
    Default();  // the selection moves to the item first
    // Sent last, so the parent finds both the new check state and the new selection.
    notifyParent();
    return;
  }
  Default();
}

void CCheckListBox::OnLButtonDblClk(UINT nFlags, CPoint point) {
  // on the check box a double click is one more click
  BOOL inCheck;
  int i = CheckFromPoint(point, inCheck);
  if (i >= 0 && inCheck) {
    // Passing it on as a single press keeps the toggle count right for quick clicks and keeps
    // disabled items locked.
    OnLButtonDown(nFlags, point);
    return;
  }
  Default();
}

void CCheckListBox::OnKeyDown(UINT nChar, UINT, UINT) {
  if (nChar == VK_SPACE) {
    int i = GetCaretIndex();
    // Space acts on the caret item, which need not be the selected one. Range and enabled state
    // are checked before the toggle.
    if (i >= 0 && i < GetCount() && IsEnabled(i) && autoToggle(i)) notifyParent();
  }
  Default();
}

// Handles the owner-draw messages that the parent sends back to the list. The structures are
// copied before the record pointer is replaced by the caller's value, so the system's own
// structure keeps its item data.
BOOL CCheckListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  switch (message) {
    case WM_DRAWITEM:
      PreDrawItem((LPDRAWITEMSTRUCT)lParam);
      break;
    case WM_MEASUREITEM: {
      auto mi = (LPMEASUREITEMSTRUCT)lParam;
      MEASUREITEMSTRUCT copy = *mi;
      if (CheckData* d = (int)mi->itemID >= 0 ? dataOf((int)mi->itemID) : nullptr) copy.itemData = d->data;
      MeasureItem(&copy);
      // An override may ask for a taller row but not for one too low for the box or the font.
      mi->itemHeight = std::max(copy.itemHeight, CalcMinimumItemHeight());
      mi->itemWidth = copy.itemWidth;
      break;
    }
    case WM_DELETEITEM: {
      DELETEITEMSTRUCT copy = *(LPDELETEITEMSTRUCT)lParam;
      auto d = (CheckData*)copy.itemData;
      // The pointer is compared with the owned records before it is followed, as the item may hold
      // a plain value.
      if (std::find(m_owned.begin(), m_owned.end(), d) != m_owned.end()) copy.itemData = d->data;
      DeleteItem(&copy);
      break;
    }
    case WM_COMPAREITEM: {
      COMPAREITEMSTRUCT copy = *(LPCOMPAREITEMSTRUCT)lParam;
      // While an item is being added to a sorted list without strings, its value has no record
      // yet, so either side may be a plain value and passes through unchanged.
      for (ULONG_PTR* p : {&copy.itemData1, &copy.itemData2}) {
        auto d = (CheckData*)*p;
        if (std::find(m_owned.begin(), m_owned.end(), d) != m_owned.end()) *p = d->data;
      }
      int c = CompareItem(&copy);
      // The reply must be the comparison result itself, not the TRUE that the other messages give.
      if (pResult) *pResult = c;
      return TRUE;
    }
    default:
      return CListBox::OnChildNotify(message, wParam, lParam, pResult);
  }
  if (pResult) *pResult = TRUE;
  return TRUE;
}

// Paints the check box, then hands DrawItem a copy whose rectangle starts right of the check strip
// and whose item data is the caller's. An override of DrawItem therefore needs to know nothing
// about the box.
void CCheckListBox::PreDrawItem(LPDRAWITEMSTRUCT dis) {
  DRAWITEMSTRUCT copy = *dis;
  int i = (int)dis->itemID;
  // A mere focus change does not alter the box, so it is not redrawn for one.
  if (i >= 0 && (dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
    CheckData* d = dataOf(i);
    CRect item(dis->rcItem);
    CRect area(item.left, item.top, item.left + kBoxArea, item.bottom);
    ::FillRect(dis->hDC, &area, ::GetSysColorBrush(COLOR_WINDOW));
    int top = item.top + (item.Height() - kBoxSize) / 2;
    CRect box = OnGetCheckPosition(item, CRect(item.left + 1, top, item.left + 1 + kBoxSize, top + kBoxSize));
    int check = d ? d->check : 0;
    UINT state = DFCS_BUTTONCHECK;
    if (check == 1) state |= DFCS_CHECKED;
    if (check == 2) state |= DFCS_BUTTON3STATE | DFCS_CHECKED;
    if ((d && !d->enabled) || !IsWindowEnabled()) state |= DFCS_INACTIVE;
    ::DrawFrameControl(dis->hDC, &box, DFC_BUTTON, state);
  }
  if (i >= 0) {
    copy.rcItem.left += kBoxArea;
    if (CheckData* d = dataOf(i)) copy.itemData = d->data;
  }
  DrawItem(&copy);
}

void CCheckListBox::DrawItem(LPDRAWITEMSTRUCT dis) {
  HDC dc = dis->hDC;
  CRect r(dis->rcItem);
  int i = (int)dis->itemID;
  if (i < 0) {
    // An empty list has no item to draw but still shows where the focus is.
    if (dis->itemState & ODS_FOCUS) ::DrawFocusRect(dc, &r);
    return;
  }
  bool sel = (dis->itemState & ODS_SELECTED) != 0;
  // Either a disabled item or a disabled list turns the text grey.
  bool enabled = IsEnabled(i) && IsWindowEnabled();
  ::FillRect(dc, &r, ::GetSysColorBrush(sel ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  if (GetStyle() & LBS_HASSTRINGS) {
    CString s;
    GetText(i, s);
    int oldMode = ::SetBkMode(dc, TRANSPARENT);
    COLORREF old = ::SetTextColor(dc, ::GetSysColor(!enabled ? COLOR_GRAYTEXT
                                                    : sel    ? COLOR_HIGHLIGHTTEXT
                                                             : COLOR_WINDOWTEXT));
    CRect t = r;
    t.left += 2;
    ::DrawText(dc, s, s.GetLength(), &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    ::SetTextColor(dc, old);
    ::SetBkMode(dc, oldMode);
  }
  // Drawn after the background fill, because the focus rectangle is an inversion and a second one
  // on the same pixels would erase it.
  if (dis->itemState & ODS_FOCUS) ::DrawFocusRect(dc, &r);
}

void CCheckListBox::MeasureItem(LPMEASUREITEMSTRUCT mi) { mi->itemHeight = CalcMinimumItemHeight(); }

// ---- CDragListBox ----
static UINT dragListMessage() {
  // Registered once; the common controls register the same string and so get the same number.
  static UINT m = ::RegisterWindowMessage(DRAGLISTMSGSTRING);
  return m;
}

CDragListBox::~CDragListBox() {
  if (m_hWnd) DestroyWindow();
}

BOOL CDragListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CListBox::Create(dwStyle, rect, pParentWnd, nID);
}

void CDragListBox::PreSubclassWindow() {
  CListBox::PreSubclassWindow();
  ::MakeDragList(m_hWnd);
}

int CDragListBox::ItemFromPt(CPoint pt, BOOL bAutoScroll) const { return ::LBItemFromPt(m_hWnd, pt, bAutoScroll); }

BOOL CDragListBox::BeginDrag(CPoint pt) {
  // Forgets a line from an earlier drag, which would otherwise be inverted again and appear
  // instead of vanish.
  m_nLast = -1;
  DrawInsert(ItemFromPt(pt));
  return TRUE;
}

void CDragListBox::CancelDrag(CPoint) { DrawInsert(-1); }

UINT CDragListBox::Dragging(CPoint pt) {
  int i = ItemFromPt(pt);
  DrawInsert(i);
  // Outside the items the cursor shows that a drop is not possible there.
  return i >= 0 ? DL_MOVECURSOR : DL_STOPCURSOR;
}

void CDragListBox::Dropped(int nSrcIndex, CPoint pt) {
  // The line is erased before the items change, while it can still be found at its item's
  // position.
  DrawInsert(-1);
  int dest = ItemFromPt(pt);
  if (nSrcIndex == -1 || dest == -1) return;
  // dest means "insert before this item", so the place before the source's successor is where it
  // already stands.
  if (dest == nSrcIndex || dest == nSrcIndex + 1) return;  // it would not move
  CString text;
  GetText(nSrcIndex, text);
  DWORD_PTR data = GetItemData(nSrcIndex);
  DeleteString(nSrcIndex);
  // Removing the source shifts later items up by one. Moving B (1) before E (4) in A B C D E:
  // after the deletion E is at 3, and inserting there gives A C D B E.
  if (nSrcIndex < dest) --dest;
  dest = InsertString(dest, text);
  SetItemData(dest, data);
  SetCurSel(dest);
}

void CDragListBox::DrawInsert(int nItem) {
  // An unchanged target is left alone, which avoids flicker. Otherwise inverting the old line
  // again erases it, and -1 draws nothing.
  if (m_nLast == nItem) return;
  DrawSingle(m_nLast);
  DrawSingle(nItem);
  m_nLast = nItem;
}

void CDragListBox::DrawSingle(int nIndex) {
  if (nIndex < 0) return;
  CRect r, c;
  if (GetItemRect(nIndex, &r) == LB_ERR) return;
  GetClientRect(&c);
  // The line covers one pixel on each side of the item's top edge, clipped to the client area: top
  // 32 gives rows 31 and 32, top 0 gives row 0 alone.
  int top = std::max<int>(c.top, r.top - 1), bottom = std::min<int>(c.bottom, r.top + 1);
  if (bottom <= top) return;
  HDC dc = ::GetDC(m_hWnd);
  ::PatBlt(dc, r.left, top, r.Width(), bottom - top, DSTINVERT);
  ::ReleaseDC(m_hWnd, dc);
}

BOOL CDragListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // The drag message number is known only at run time, so it is compared here rather than in a
  // switch or a message map.
  if (message != dragListMessage() || !lParam) return CListBox::OnChildNotify(message, wParam, lParam, pResult);
  auto info = (const DRAGLISTINFO*)lParam;
  CPoint pt(info->ptCursor);
  LRESULT r = 0;
  switch (info->uNotification) {
    case DL_BEGINDRAG:
      r = BeginDrag(pt);
      break;
    case DL_CANCELDRAG:
      CancelDrag(pt);
      break;
    case DL_DRAGGING:
      r = Dragging(pt);
      break;
    case DL_DROPPED:
      // The dragged item is taken to be the selected one.
      Dropped(GetCurSel(), pt);
      break;
  }
  // The drag code reads this reply: TRUE from BeginDrag lets the drag start, and the value from
  // Dragging picks the cursor.
  if (pResult) *pResult = r;
  return TRUE;
}
