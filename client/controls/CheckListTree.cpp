/*
 * Gives a check list box and a tree control a frame and colours taken from the scheme, and lets
 * list items be reordered by dragging. Both controls attach the frame when subclassed, reload
 * colours on the scheme message and leave the group when destroyed. In the list, a held mouse
 * button starts a timer, the timer starts an OLE drag, and the drop handler moves the selected
 * item to the drop point. The tree also suspends redrawing while a node expands and hands item
 * data to a deleter at the end.
 */
#include "client/controls/CheckListTree.h"

#include <cstring>

#include "client/controls/DrawHelpers.h"
#include "client/controls/SchemeLink.h"

namespace {
constexpr int kCheckBoxRoom = 13;

// The frame of either control, and its place in the colour-scheme group.
void AttachSchemeFrame(CCustomBorder& border, HWND window) {
  // The qualified name prevents virtual dispatch, which could lead back to the control's own
  // Attach; that one calls this function and would recurse.
  border.CCustomBorder::Attach(window);
  JoinGroup(kGroupColorScheme, window);
}

void LoadListColors(CCustomBorder& border, HWND window) {
  border.SetOuterColor(SchemeColor("clrbk"));
  border.SetFrameColor(SchemeColor("clrFrameBorder"));
  border.SetFocusColor(SchemeColor("clrbk"));
  border.SetDisableColor(SchemeColor("clrEditDisable"));
  ::InvalidateRect(window, nullptr, FALSE);
}

// The window text in a movable global block with its terminating zero.
HGLOBAL WindowTextBlock(HWND window) {
  const std::string text = GetWindowString(window);
  // One extra byte holds the zero that CF_TEXT requires, so an empty text still gives a valid
  // block of one byte. The caller owns the result, which is null only when allocation fails.
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, text.size() + 1);
  if (!block) return nullptr;
  std::memcpy(::GlobalLock(block), text.c_str(), text.size() + 1);
  ::GlobalUnlock(block);
  return block;
}
}  // namespace

BEGIN_MESSAGE_MAP(MyCheckListBox, CCheckListBox)
ON_MESSAGE(kMsgDragOver, OnDragOverMsg)
ON_MESSAGE(kMsgDrop, OnDropMsg)
ON_MESSAGE(kMsgDropEx, OnDropExMsg)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_MESSAGE(kMsgColorSchemeChanged, OnColorSchemeChanged)
END_MESSAGE_MAP()

void MyCheckListBox::PreSubclassWindow() {
  CCheckListBox::PreSubclassWindow();
  Attach(m_hWnd);
}

void MyCheckListBox::Attach(HWND hwnd) {
  AttachSchemeFrame(*this, hwnd);
  LoadColors();
}

void MyCheckListBox::LoadColors() { LoadListColors(*this, m_hWnd); }

LRESULT MyCheckListBox::OnColorSchemeChanged(WPARAM, LPARAM) {
  LoadColors();
  return 1;
}

void MyCheckListBox::MeasureItem(LPMEASUREITEMSTRUCT item) {
  RECT client{};
  GetClientRect(&client);
  item->itemHeight = UINT(::SendMessage(m_hWnd, LB_GETITEMHEIGHT, 0, 0));
  item->itemWidth = UINT(client.right - client.left);
}

void MyCheckListBox::DrawItem(LPDRAWITEMSTRUCT item) {
  // An empty list can still ask for a focus drawing, with item ID -1; there is no text to fetch
  // then.
  if (GetCount() <= 0 || int(item->itemID) < 0) return;
  HDC dc = item->hDC;
  ::SetTextColor(dc, SchemeColor("clrText"));
  RECT rect = item->rcItem;
  // Room for the check box is reserved only if the rectangle starts at the left edge; one that
  // already starts further right is used as it is.
  if (rect.left == 0) rect.left += kCheckBoxRoom;
  m_lastItemRect = rect;
  // Gaining focus just adds the focus rectangle. Losing it arrives without ODS_FOCUS and falls
  // through to a full repaint, which wipes the rectangle away.
  if ((item->itemAction & ODA_FOCUS) && (item->itemState & ODS_FOCUS)) {
    ::DrawFocusRect(dc, &rect);
    return;
  }
  const COLORREF back = SchemeColor("clrbk");
  FillRectColor(dc, rect, back);
  ::SetBkColor(dc, back);
  ::SetTextColor(dc, SchemeColor("clrText"));
  CString text;
  GetText(int(item->itemID), text);
  const int oldMode = ::SetBkMode(dc, TRANSPARENT);
  ::DrawText(dc, text.GetString(), text.GetLength(), &rect, DT_VCENTER | DT_SINGLELINE);
  ::SetBkMode(dc, oldMode);
}

BOOL MyCheckListBox::RegisterDropTarget() { return m_dropTarget.Register(this); }

BOOL MyCheckListBox::OnDragOverMessage(COleDropInfo* info) {
  return info && info->dataObject && info->dataObject->IsDataAvailable(CF_TEXT);
}

BOOL MyCheckListBox::OnDropMessage(COleDropInfo* info) { return Drop(info); }

BOOL MyCheckListBox::OnDropExMessage(COleDropInfo* info) { return Drop(info); }

// In this handler and the next two, wParam carries the COleDropInfo pointer, and the BOOL from the
// handler goes back as the message result.
LRESULT MyCheckListBox::OnDragOverMsg(WPARAM wParam, LPARAM) {
  return OnDragOverMessage(reinterpret_cast<COleDropInfo*>(wParam));
}

LRESULT MyCheckListBox::OnDropMsg(WPARAM wParam, LPARAM) {
  return OnDropMessage(reinterpret_cast<COleDropInfo*>(wParam));
}

LRESULT MyCheckListBox::OnDropExMsg(WPARAM wParam, LPARAM) {
  return OnDropExMessage(reinterpret_cast<COleDropInfo*>(wParam));
}

BOOL MyCheckListBox::Drop(COleDropInfo* info) {
  if (!info || !info->dataObject || !info->dataObject->IsDataAvailable(CF_TEXT)) return FALSE;
  // GetGlobalData hands over a block that the receiver must free.
  HGLOBAL block = info->dataObject->GetGlobalData(CF_TEXT);
  if (block) {
    if (const char* text = static_cast<const char*>(::GlobalLock(block))) {
      SetWindowText(text);
      ::GlobalUnlock(block);
    }
    ::GlobalFree(block);
  }
  // The order changes here, from the current selection and the drop point; the dropped text plays
  // no part in it.
  MoveSelectionTo(info->point);
  return TRUE;
}

void MyCheckListBox::MoveSelectionTo(CPoint point) {
  const int selected = GetCurSel();
  const int itemHeight = int(::SendMessage(m_hWnd, LB_GETITEMHEIGHT, 0, 0));
  if (selected < 0 || itemHeight <= 0) return;
  // With rows 16 high and top index 2, y = 40 gives 40 / 16 + 2 = row 4.
  const int row = point.y / itemHeight + GetTopIndex();
  const int last = GetCount() - 1;
  if (row == selected || (selected == last && row > last)) return;
  int destination = last;
  // The destination counts rows after the item has been removed. Moving item 1 to row 4 gives 3,
  // because the rows below it shift up; moving item 6 there gives 4. A drop below the last row
  // puts the item at the end.
  if (row <= last) destination = selected < row ? row - 1 : row;
  MoveItem(selected, destination);
}

void MyCheckListBox::MoveItem(int from, int to) {
  if (from < 0 || from >= GetCount()) return;
  // Data, text and check state are read first because DeleteString discards them.
  const DWORD_PTR data = GetItemData(from);
  CString text;
  GetText(from, text);
  const bool checked = GetCheck(from) == 1;
  DeleteString(UINT(from));
  const int at = InsertString(to, text.GetString());
  if (at < 0) return;
  SetItemData(at, data);
  SetCheck(at, checked ? 1 : 0);
}

void MyCheckListBox::OnLButtonDown(UINT flags, CPoint point) {
  CCheckListBox::OnLButtonDown(flags, point);
  // The base handler also selects the item to be dragged. It can run parent code that destroys the
  // window, so the handle is tested before a timer is set.
  if (!m_hWnd) return;
  m_pressArmed = true;
  SetTimer(kDragTimer, kDragDelayMs, nullptr);
}

void MyCheckListBox::OnLButtonUp(UINT flags, CPoint point) {
  // Releasing before the delay has passed makes the press a plain click.
  m_pressArmed = false;
  KillTimer(kDragTimer);
  Default();
}

void MyCheckListBox::OnTimer(UINT_PTR id) {
  if (id != kDragTimer) {
    CCheckListBox::OnTimer(id);
    return;
  }
  // The timer would repeat, even inside the message loop of DoDragDrop, so it is stopped before
  // the drag starts.
  KillTimer(kDragTimer);
  // KillTimer doesn't remove a WM_TIMER that is already queued, so one may still arrive after the
  // button is released.
  if (!m_pressArmed) return;
  m_pressArmed = false;
  StartDrag();
}

// The payload is the list's own window text; the drop sets it back, so only
// the new order is visible.
void MyCheckListBox::StartDrag() {
  HGLOBAL block = WindowTextBlock(m_hWnd);
  if (!block) return;
  m_dragging = TRUE;
  COleDataSource source;
  source.CacheGlobalData(CF_TEXT, block);  // the source frees the block
  // Blocks until the drag ends. A drop on this same list is handled inside this call, while
  // m_dragging is still TRUE.
  source.DoDragDrop(DROPEFFECT_COPY);
  m_dragging = FALSE;
}

void MyCheckListBox::OnDestroy() {
  KillTimer(kDragTimer);
  // The drop target is revoked while the window it was registered for still exists.
  m_dropTarget.Revoke();
  LeaveGroup(kGroupColorScheme, m_hWnd);
  CCheckListBox::OnDestroy();
}

BEGIN_MESSAGE_MAP(CMyTreeCtrl, CTreeCtrl)
ON_NOTIFY_REFLECT_EX(TVN_ITEMEXPANDING, OnItemExpanding)
ON_NOTIFY_REFLECT_EX(TVN_ITEMEXPANDED, OnItemExpanded)
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
ON_WM_DESTROY()
ON_MESSAGE(kMsgColorSchemeChanged, OnColorSchemeChanged)
END_MESSAGE_MAP()

void CMyTreeCtrl::PreSubclassWindow() {
  CTreeCtrl::PreSubclassWindow();
  Attach(m_hWnd);
}

void CMyTreeCtrl::Attach(HWND hwnd) {
  AttachSchemeFrame(*this, hwnd);
  LoadColors();
}

void CMyTreeCtrl::LoadColors() { LoadListColors(*this, m_hWnd); }

LRESULT CMyTreeCtrl::OnColorSchemeChanged(WPARAM, LPARAM) {
  LoadColors();
  return 1;
}

// Turns redrawing off until OnItemExpanded turns it on again, so the two must stay paired.
// Returning FALSE lets the parent receive the notification too.
BOOL CMyTreeCtrl::OnItemExpanding(NMHDR*, LRESULT* result) {
  SetRedraw(FALSE);
  *result = 0;
  return FALSE;
}

BOOL CMyTreeCtrl::OnItemExpanded(NMHDR*, LRESULT* result) {
  Invalidate(TRUE);
  SetRedraw(TRUE);
  *result = 0;
  return FALSE;
}

void CMyTreeCtrl::OnCustomDraw(NMHDR* header, LRESULT* result) {
  auto* draw = reinterpret_cast<NMTVCUSTOMDRAW*>(header);
  *result = CDRF_NOTIFYITEMDRAW;
  // The item stage arrives because the result above asks for it at the control's first paint
  // stage; dwItemSpec then holds the item's handle. Only the selected item gets these scheme
  // colours.
  if ((draw->nmcd.dwDrawStage & CDDS_ITEM) && reinterpret_cast<HTREEITEM>(draw->nmcd.dwItemSpec) == GetSelectedItem()) {
    draw->clrText = SchemeColor("clrText");
    draw->clrTextBk = SchemeColor("clrTreeTextBk");
  }
}

void CMyTreeCtrl::OnDestroy() {
  if (m_deleter) {
    // Runs before the base handler, while the items still exist. The loop follows siblings of the
    // root, so data of child items is not passed to the deleter.
    for (HTREEITEM item = GetRootItem(); item; item = GetNextSiblingItem(item)) m_deleter(GetItemData(item));
  }
  LeaveGroup(kGroupColorScheme, m_hWnd);
  CTreeCtrl::OnDestroy();
}
