// Drag list boxes: MakeDragList subclasses a list box so that a press
// starts a drag when the parent agrees (DL_BEGINDRAG), moves report
// DL_DRAGGING, the release DL_DROPPED, and Escape, the right button or a
// lost capture DL_CANCELDRAG.
#include "common.h"
#include "platform/commctrl/draglist.h"

#include <map>
#include <mutex>

namespace {
// The presence of this property also marks a list as already subclassed, so a second MakeDragList
// on it returns FALSE.
const char kOrigProp[] = "DragListProc";
const char kStateProp[] = "DragListState";

// Registering the same string yields the same message number, so a parent that registers
// DRAGLISTMSGSTRING can recognise these notifications.
UINT dragMessage() {
  static UINT m = RegisterWindowMessage(DRAGLISTMSGSTRING);
  return m;
}

struct DragState {
  bool dragging = false;
};

// The info lives on this stack frame and is valid only until SendMessage returns. Without a parent
// the result is 0, which refuses a drag at DL_BEGINDRAG.
LRESULT tell(HWND h, UINT code, POINT screen) {
  DRAGLISTINFO info{code, h, screen};
  HWND p = GetParent(h);
  return p ? SendMessage(p, dragMessage(), (WPARAM)GetDlgCtrlID(h), (LPARAM)&info) : 0;
}

POINT screenPoint(HWND h, LPARAM lp) {
  // The signed macros matter under capture, when a pointer left of or above the list gives
  // negative coordinates.
  POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  ClientToScreen(h, &p);
  return p;
}

POINT cursorPoint() {
  POINT p;
  GetCursorPos(&p);
  return p;
}

LRESULT CALLBACK dragProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  WNDPROC orig = (WNDPROC)GetProp(h, kOrigProp);
  auto st = (DragState*)GetProp(h, kStateProp);
  if (!orig) return DefWindowProc(h, m, wp, lp);
  auto cancel = [&](POINT pt) {
    st->dragging = false;
    tell(h, DL_CANCELDRAG, pt);
  };
  switch (m) {
    case WM_LBUTTONDOWN: {
      // the list selects the item first; then the parent decides
      LRESULT r = CallWindowProc(orig, h, m, wp, lp);
      if (tell(h, DL_BEGINDRAG, screenPoint(h, lp))) {
        st->dragging = true;
        SetCapture(h);
      }
      return r;
    }
    case WM_MOUSEMOVE:
      if (st->dragging) {
        LRESULT cur = tell(h, DL_DRAGGING, screenPoint(h, lp));
        // Copy and move both show the arrow; any other answer leaves the cursor as it is.
        LPCSTR id = cur == DL_STOPCURSOR ? IDC_NO : cur == DL_COPYCURSOR || cur == DL_MOVECURSOR ? IDC_ARROW : nullptr;
        if (id) SetCursor(LoadCursor(nullptr, id));
        return 0;
      }
      break;
    case WM_LBUTTONUP:
      if (st->dragging) {
        // Cleared before capture is released, because losing capture sends WM_CAPTURECHANGED at
        // once and that case would report a cancel ahead of the drop.
        st->dragging = false;
        CallWindowProc(orig, h, m, wp, lp);  // ends the list's own tracking
        if (GetCapture() == h) ReleaseCapture();
        tell(h, DL_DROPPED, screenPoint(h, lp));
        return 0;
      }
      break;
    case WM_RBUTTONDOWN:
      if (st->dragging) {
        if (GetCapture() == h) ReleaseCapture();
        // Releasing capture above normally cancels through WM_CAPTURECHANGED; this second test
        // covers a list that did not hold capture, so the parent hears one cancel.
        if (st->dragging) cancel(screenPoint(h, lp));
        return 0;
      }
      break;
    case WM_KEYDOWN:
      if (st->dragging && wp == VK_ESCAPE) {
        st->dragging = false;
        if (GetCapture() == h) ReleaseCapture();
        tell(h, DL_CANCELDRAG, cursorPoint());
        return 0;
      }
      break;
    case WM_CAPTURECHANGED:
      // lp names the window gaining capture, so the list taking it again does not count as a loss.
      if (st->dragging && (HWND)lp != h) cancel(cursorPoint());
      break;
    case WM_NCDESTROY: {
      // orig and st were read on entry, so both stay usable after the properties are gone.
      RemoveProp(h, kOrigProp);
      RemoveProp(h, kStateProp);
      delete st;
      SetWindowLongPtr(h, GWLP_WNDPROC, (LONG_PTR)orig);
      return CallWindowProc(orig, h, m, wp, lp);
    }
  }
  return CallWindowProc(orig, h, m, wp, lp);
}

// rc is in the client coordinates of parent, kept so that a later DrawInsert can erase the arrow.
struct InsertMark {
  HWND parent;
  RECT rc;
};
std::mutex g_marksMutex;
std::map<HWND, InsertMark>& marks() {
  static std::map<HWND, InsertMark> m;
  return m;
}
}  // namespace

BOOL MakeDragList(HWND hLB) {
  if (!IsWindow(hLB) || GetProp(hLB, kOrigProp)) return FALSE;
  if (GetWindowLong(hLB, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) return FALSE;
  WNDPROC orig = (WNDPROC)GetWindowLongPtr(hLB, GWLP_WNDPROC);
  // Both properties must exist before dragProc is installed, since it uses the state without a
  // null check once the original procedure is found.
  SetProp(hLB, kStateProp, (HANDLE) new DragState);
  SetProp(hLB, kOrigProp, (HANDLE)orig);
  SetWindowLongPtr(hLB, GWLP_WNDPROC, (LONG_PTR)dragProc);
  return TRUE;
}

// Takes a screen point. A point above or below the list scrolls by one item per call and still
// returns -1: with top 3 of 10 items, above goes to 2 and below to 4.
int LBItemFromPt(HWND hLB, POINT pt, BOOL bAutoScroll) {
  ScreenToClient(hLB, &pt);
  RECT c;
  GetClientRect(hLB, &c);
  if (pt.x < c.left || pt.x >= c.right) return -1;
  int top = (int)SendMessage(hLB, LB_GETTOPINDEX, 0, 0);
  int n = (int)SendMessage(hLB, LB_GETCOUNT, 0, 0);
  if (pt.y < c.top || pt.y >= c.bottom) {
    if (bAutoScroll && n > 0) {
      int to = pt.y < c.top ? top - 1 : top + 1;
      if (to >= 0 && to < n) SendMessage(hLB, LB_SETTOPINDEX, to, 0);
    }
    return -1;
  }
  for (int i = top; i < n; ++i) {
    RECT r;
    if (SendMessage(hLB, LB_GETITEMRECT, i, (LPARAM)&r) == LB_ERR) break;
    if (r.top >= c.bottom) break;
    if (pt.y >= r.top && pt.y < r.bottom) return i;
  }
  return -1;
}

// A negative or invalid nItem only erases the list's current arrow.
void DrawInsert(HWND hParent, HWND hLB, int nItem) {
  RECT mark{};
  bool have = false;
  if (nItem >= 0) {
    RECT r;
    if (SendMessage(hLB, LB_GETITEMRECT, nItem, (LPARAM)&r) != LB_ERR) {
      // an arrow left of the list, pointing at the item's top edge
      POINT p{r.left, r.top};
      ClientToScreen(hLB, &p);
      ScreenToClient(hParent, &p);
      // For an item corner at (20,50) in the parent, mark is {11,46,19,55} and the triangle's tip
      // lands at (18,50), level with the item's top edge.
      mark = RECT{p.x - 9, p.y - 4, p.x - 1, p.y + 5};
      have = true;
    }
  }
  {
    std::lock_guard<std::mutex> g(g_marksMutex);
    auto it = marks().find(hLB);
    if (it != marks().end()) {
      if (have && EqualRect(&it->second.rc, &mark)) return;
      InvalidateRect(it->second.parent, &it->second.rc, TRUE);
      marks().erase(it);
    }
    if (have) marks()[hLB] = InsertMark{hParent, mark};
  }
  // Repaints the invalidated old arrow before the new one is drawn. It runs outside the lock
  // because painting can re-enter DrawInsert, and the mutex is not recursive.
  UpdateWindow(hParent);
  if (!have) return;
  HDC dc = GetDC(hParent);
  POINT tri[3] = {{mark.left, mark.top}, {mark.right - 1, (mark.top + mark.bottom) / 2}, {mark.left, mark.bottom - 1}};
  HGDIOBJ ob = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  HGDIOBJ op = SelectObject(dc, GetStockObject(BLACK_PEN));
  Polygon(dc, tri, 3);
  SelectObject(dc, ob);
  SelectObject(dc, op);
  ReleaseDC(hParent, dc);
}

// What the common-controls library of that name calls (see module/comctl32.cpp).
extern "C" __attribute__((visibility("default"))) int platform_LBItemFromPt(HWND hLB, POINT pt, BOOL bAutoScroll) {
  return LBItemFromPt(hLB, pt, bAutoScroll);
}
