/*
 * Creates, registers, docks, resizes and destroys the bars around a frame window. A factory makes
 * a bar by kind and lists it in a map under the frame's handle; menu commands, page notices and
 * edge drags then change its size or side and have the frame lay itself out again. The base class
 * does this work, while derived bars supply their content and its placement. What depends on the
 * surrounding program, such as colours, views and the active child frame, is asked of a
 * replaceable host object. Bars delete themselves once their window is gone.
 */
#include "quotation/controls/bars/DlgToolBar.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <vector>

#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/helpers/TextHelpers.h"
#include "quotation/foundation/stocks/CodeInfo.h"

const char* const RightBarSizeSection = "右小图宽度";
// Shared by all bars. The start value of -1 makes the first ordinary page kind count as a change
// in OnPageNotify.
int g_lastPageKind = -1;

namespace {
DockBarHost* g_dockHost = nullptr;
// Inverts each channel: RGB(255, 200, 0) becomes RGB(0, 55, 255).
COLORREF Complement(COLORREF c) { return RGB(255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c)); }

// The frames' bar maps: frame window, bar kind, bar.
std::map<HWND, std::map<int, CDlgToolBarBase*>>& BarMaps() {
  // The map does not own the bars. Entries go away in RemoveDockBar or, when a window is destroyed
  // directly, in OnDestroy.
  static std::map<HWND, std::map<int, CDlgToolBarBase*>> maps;
  return maps;
}

// The order here is the order of the buttons in the main bar.
const UINT kMainCommands[] = {29889, 30024, 29860, 29873, 29992, 29985, 29875, 29885, 29880, 29881, 30017};
// The closing zero ends the loop in the right panel's OnPageNotify.
const UINT kRightViewCommands[] = {40029, 40030, 40031, 40032, 40033, 40034, 40035, 0};
constexpr uint32_t kPageStyleBit = 0x80;
}  // namespace

// ---- the stand-in host -----------------------------------------------------
namespace {
// A plain visible child of the bar, for contents the stand-in cannot make.
CWnd* PlainChild(CWnd* bar, UINT id) {
  // Made with no size, as the bar's LayoutContent places it. The caller owns the object, and
  // DestroyRightView or the status bar's DestroyContent deletes it.
  auto* view = new CWnd;
  if (!view->CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, bar->GetSafeHwnd(),
                      HMENU(UINT_PTR(id)))) {
    delete view;
    return nullptr;
  }
  return view;
}
}  // namespace

CWnd* DockBarHost::CreateRightView(CWnd* bar, UINT id) { return PlainChild(bar, id); }

void DockBarHost::DestroyRightView(CWnd* view) {
  if (view->m_hWnd) view->DestroyWindow();
  delete view;
}

CWnd* DockBarHost::CreateStatusWindow(CWnd* bar, UINT id) { return PlainChild(bar, id); }

// Returns the number of characters read, not of bytes decoded; callers take a result above zero as
// success. With a missing or empty entry the buffer keeps what it held.
int DockBarHost::ReadIniBinary(const char* section, const char* key, void* buffer, int length, const char* file) {
  char text[512] = {};
  const int read = int(::GetPrivateProfileString(section, key, "", text, sizeof text, file));
  if (read > 0) DecodeLetterPairs(text, read, buffer, length);
  return read;
}

BOOL DockBarHost::WriteIniBinary(const char* section, const char* key, const void* data, int length, const char* file) {
  return ::WritePrivateProfileString(section, key, EncodeLetterPairs(data, length), file);
}

DockBarHost& GetDockBarHost() {
  static DockBarHost standIn;
  // Setting a null host brings back the built-in one. A host that was set is not owned here and
  // has to outlive its use.
  return g_dockHost ? *g_dockHost : standIn;
}
void SetDockBarHost(DockBarHost* host) { g_dockHost = host; }

// ---- the factory and the maps ----------------------------------------------
CDlgToolBarBase* CreateDockBar(CFrameWnd* frame, int kind) {
  // The map is keyed by the window handle, so a frame without a window cannot hold a bar.
  if (!frame || !frame->m_hWnd) return nullptr;
  // the frame's bar of the kind while its window lives, else a new one
  if (CDlgToolBarBase* held = FindDockBar(frame, kind)) {
    if (::IsWindow(held->m_hWnd)) return held;
    // Only the stale entry is removed; RemoveDockBar destroys nothing when the window is already
    // gone.
    RemoveDockBar(frame, kind, true);
  }
  CDlgToolBarBase* bar = nullptr;
  UINT style = 0;
  // The alignment names the docked side, the border the opposite, inner edge. The two status kinds
  // share a class and differ in whether they can be resized.
  switch (kind) {
    case BarKindRight:
      bar = new CDlgToolBarRight;
      style = CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT | BarResizable;
      break;
    case BarKindMain:
      bar = new CDlgToolBarMain;
      style = CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT;
      break;
    case BarKindStatus:
      bar = new CDlgToolBarStatus;
      style = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP | BarResizable;
      break;
    case BarKindStatus2:
      bar = new CDlgToolBarStatus;
      style = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;
      break;
    case BarKindPage:
      bar = new CDlgToolBarPage;
      style = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;
      break;
    default:
      return nullptr;
  }
  // Set before the window exists, because OnDestroy uses the kind to find the bar's map entry.
  bar->m_nKind = kind;
  if (!bar->Create(frame, BarTemplateId, style, UINT(kind))) {
    // m_bCreated is still false after a failed Create, so PostNcDestroy has not deleted the bar
    // and this is the only delete.
    delete bar;
    return nullptr;
  }
  if (kind == BarKindPage) {
    // the page bar is made with its tab strip
    static_cast<CDlgToolBarPage*>(bar)->EnsureContent();
    // A size message sent during creation found no tab strip to place, so the layout is run once
    // more here.
    bar->LayoutContent();
  }
  // Listed only after everything succeeded; a failed bar never appears in the map.
  BarMaps()[frame->m_hWnd][kind] = bar;
  return bar;
}

// Looks up with find instead of the index operator, so a search leaves no empty entries behind. A
// null frame gives null.
CDlgToolBarBase* FindDockBar(CWnd* frame, int kind) {
  if (!frame || !frame->m_hWnd) return nullptr;
  auto maps = BarMaps().find(frame->m_hWnd);
  if (maps == BarMaps().end()) return nullptr;
  auto it = maps->second.find(kind);
  return it == maps->second.end() ? nullptr : it->second;
}

bool RemoveDockBar(CWnd* frame, int kind, bool destroy) {
  if (!frame || !frame->m_hWnd) return false;
  auto maps = BarMaps().find(frame->m_hWnd);
  if (maps == BarMaps().end()) return false;
  auto it = maps->second.find(kind);
  if (it == maps->second.end()) return false;
  CDlgToolBarBase* bar = it->second;
  // The entry goes before the window: OnDestroy then finds nothing to erase, and no iterator is
  // held while it runs. Without the destroy flag the bar lives on and is merely no longer listed.
  maps->second.erase(it);
  if (maps->second.empty()) BarMaps().erase(maps);
  // the bar's end takes its content window with it, and deletes the bar
  if (destroy && bar && ::IsWindow(bar->m_hWnd)) bar->DestroyWindow();
  return true;
}

void RemoveAllDockBars(CWnd* frame, bool destroy) {
  if (!frame || !frame->m_hWnd) return;
  auto maps = BarMaps().find(frame->m_hWnd);
  if (maps == BarMaps().end()) return;
  // RemoveDockBar erases entries, and with the last one the frame's whole map, so the kinds are
  // copied before the loop.
  std::vector<int> kinds;
  for (const auto& [kind, bar] : maps->second) kinds.push_back(kind);
  for (int kind : kinds) RemoveDockBar(frame, kind, destroy);
}

// ---- the base ----------------------------------------------------------------
IMPLEMENT_DYNAMIC(CDlgToolBarBase, CDialogBarBase)

CDlgToolBarBase::CDlgToolBarBase() { m_bAutoDelete = TRUE; }

CDlgToolBarBase::~CDlgToolBarBase() = default;

BOOL CDlgToolBarBase::Create(CWnd* parent, UINT templateId, UINT style, UINT id) {
  if (!CDialogBar::Create(parent, templateId, style, id)) return FALSE;
  // From here on the bar deletes itself in PostNcDestroy; before this its maker has to delete it.
  m_bCreated = TRUE;
  m_dwStyle = (style & 0xFFFF) | (style & CBRS_GRIPPER);
  DWORD side = 0;
  // Either the alignment or the border decides the side. A border lies on the inner edge, so a
  // border at the bottom means a bar docked at the top.
  if ((style & CBRS_ALIGN_TOP) || (style & CBRS_BORDER_BOTTOM)) side = BarTop;
  else if ((style & CBRS_ALIGN_BOTTOM) || (style & CBRS_BORDER_TOP)) side = BarBottom;
  else if ((style & CBRS_ALIGN_LEFT) || (style & CBRS_BORDER_RIGHT)) side = BarLeft;
  else if ((style & CBRS_ALIGN_RIGHT) || (style & CBRS_BORDER_LEFT)) side = BarRight;
  m_nBarFlags = side | (style & BarResizable);
  // Needs the window to exist, since the default size is measured on the parent frame.
  m_sizeDefault = GetDefaultSize();
  return TRUE;
}

// Null when the parent is not a frame window, so callers test the result before using it.
CFrameWnd* CDlgToolBarBase::ParentFrame() const { return DYNAMIC_DOWNCAST(CFrameWnd, GetParent()); }

// The one dimension that opening, closing and zooming change: the height if Vertical() holds, else
// the width. An extent of 1 stands for a collapsed bar.
int CDlgToolBarBase::Extent() const { return Vertical() ? m_sizeDefault.cy : m_sizeDefault.cx; }

void CDlgToolBarBase::SetExtent(int extent) {
  if (Vertical()) m_sizeDefault.cy = extent;
  else m_sizeDefault.cx = extent;
}

BOOL CDlgToolBarBase::IsShown() { return m_hWnd && IsWindowVisible() && Extent() > 1; }

// Mode -1 toggles, 0 closes and 5 opens; other values do nothing, nor does asking for the state
// the bar is already in. The change itself runs through OnBarCommand, which redoes the layout.
void CDlgToolBarBase::ShowBar(int mode) {
  if (mode == -1) OnBarCommand(IsShown() ? BarClose : BarOpen);
  else if (mode == 0 && IsShown()) OnBarCommand(BarClose);
  else if (mode == 5 && !IsShown()) OnBarCommand(BarOpen);
}

CSize CDlgToolBarBase::GetFrameClientSize(CWnd* frame) {
  CWnd* target = frame ? frame : GetParent();
  // Without an argument the parent must be a real frame window; a window passed in may be of any
  // class. Otherwise the size is 0 by 0.
  if (!target || !target->m_hWnd || (!frame && !DYNAMIC_DOWNCAST(CFrameWnd, target))) return CSize(0, 0);
  CRect r;
  target->GetClientRect(&r);
  return r.Size();
}

CSize CDlgToolBarBase::GetDefaultSize() { return GetFrameClientSize(nullptr); }

// Gives the extent a size command stands for. OnBarCommand applies it and IsCommandChecked
// compares with it, so the check marks follow the same arithmetic.
int CDlgToolBarBase::CommandExtent(UINT id) {
  const CSize full = GetFrameClientSize(nullptr);
  const int e = Vertical() ? full.cy : full.cx;
  switch (id) {
    case BarClose:
      // A resizable bar closes to 1, the value for which OnBarCommand also hides the window; a
      // fixed bar closes to 0.
      return (m_nBarFlags & BarResizable) ? 1 : 0;
    case BarOpen: {
      const CSize def = GetDefaultSize();
      return Vertical() ? def.cy : def.cx;
    }
    case BarZoom30:
      // The fraction is cut off: a full extent of 605 gives 181 here, 302 at half and 453 at three
      // quarters.
      return int(e * 0.3);
    case BarZoom50:
      return int(e * 0.5);
    case BarZoom75:
      return int(e * 0.75);
    default:
      return e;
  }
}

void CDlgToolBarBase::OnBarCommand(UINT id) {
  CFrameWnd* frame = ParentFrame();
  if (!frame) return;
  // Toggles act on bars of the active child frame, or of this bar's own frame when there is none.
  // The range tests and table lookups rely on the command numbers being consecutive.
  if (id >= BarToggleMain && id <= BarHideAll) {
    CWnd* child = GetDockBarHost().ActiveChildFrame();
    if (!child) child = frame;
    if (id == BarHideAll) {
      auto maps = BarMaps().find(child->m_hWnd);
      if (maps != BarMaps().end())
        for (auto& [kind, bar] : maps->second)
          if (bar->m_hWnd) frame->ShowControlBar(bar, FALSE, FALSE);
      return;
    }
    const int kinds[] = {BarKindMain, BarKindStatus, BarKindStatus2};
    // a bar the page frame does not hold may be one of this bar's own frame
    CDlgToolBarBase* bar = FindDockBar(child, kinds[id - BarToggleMain]);
    if (!bar) bar = FindDockBar(frame, kinds[id - BarToggleMain]);
    if (bar) bar->ShowBar(-1);
    return;
  }
  if (id >= BarClose && id <= BarZoom100) {
    const int e = CommandExtent(id);
    // Comes before the comparison of extents: a bar that already has the right extent may still be
    // hidden.
    if (id == BarOpen) frame->ShowControlBar(this, TRUE, FALSE);
    if (e == Extent()) return;
    SetExtent(e);
    if (e == 1) frame->ShowControlBar(this, FALSE, FALSE);
  } else if (id >= BarToTop && id <= BarToRight) {
    // OnPageNotify sets BarKeepSaved to reopen the bar at its last size; a side chosen from the
    // menu starts from the default size.
    const CSize size = (m_nBarFlags & BarKeepSaved) ? m_sizeSaved : GetDefaultSize();
    frame->ShowControlBar(this, TRUE, FALSE);
    static const DWORD align[] = {CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT};
    static const DWORD sides[] = {BarTop, BarBottom, BarLeft, BarRight};
    // Both tables follow the command order top, bottom, left, right. The old side bits are cleared
    // first, so the bar is never marked for two sides.
    m_dwStyle = (m_dwStyle & ~(CBRS_ALIGN_ANY | CBRS_BORDER_ANY)) | align[id - BarToTop];
    m_nBarFlags = (m_nBarFlags & ~BarSides) | sides[id - BarToTop];
    m_sizeDefault = size;
  } else {
    return;
  }
  RepositionBars(0, 0xFFFF, 0);
  frame->RecalcLayout();
  // A collapse is saved too, which is why OnPageNotify asks for the saved size only when the
  // extent is not 1.
  m_sizeSaved = m_sizeDefault;
  // The content is fitted after the frame's layout, when the bar's client area has its new size.
  LayoutContent();
  frame->SendMessage(WM_SIZE, 0, 0);
}

BOOL CDlgToolBarBase::IsCommandChecked(UINT id) {
  // Compares sizes and not the last command, so a bar dragged to an odd size may have no size
  // command checked.
  if (id >= BarClose && id <= BarZoom100) return Extent() == CommandExtent(id);
  static const DWORD sides[] = {BarTop, BarBottom, BarLeft, BarRight};
  if (id >= BarToTop && id <= BarToRight) return (m_nBarFlags & sides[id - BarToTop]) != 0;
  if (id >= BarToggleMain && id <= BarToggleStatus2) {
    CWnd* child = GetDockBarHost().ActiveChildFrame();
    const int kinds[] = {BarKindMain, BarKindStatus, BarKindStatus2};
    CDlgToolBarBase* bar = FindDockBar(child ? child : GetParent(), kinds[id - BarToggleMain]);
    // Looks in the child frame first and the parent second, as OnBarCommand does, so the mark and
    // the toggle concern the same bar.
    if (!bar) bar = FindDockBar(GetParent(), kinds[id - BarToggleMain]);
    return bar && bar->IsShown();
  }
  return FALSE;
}

void CDlgToolBarBase::BuildBarMenu(CMenu& menu) {
  menu.CreatePopupMenu();
  auto add = [&](UINT id, const char* text) {
    menu.AppendMenu(MF_STRING | (IsCommandChecked(id) ? MF_CHECKED : 0), id, text);
  };
  if (IsShown()) add(BarClose, "关闭");
  else add(BarOpen, "打开");
  menu.AppendMenu(MF_SEPARATOR);
  if (m_nBarFlags & BarResizable) {
    add(BarZoom30, "放大到30%");
    add(BarZoom50, "放大到50%");
    add(BarZoom75, "放大到75%");
    add(BarZoom100, "放大到100%");
    menu.AppendMenu(MF_SEPARATOR);
  }
  add(BarToTop, "位于上部");
  add(BarToBottom, "位于下部");
  // Status bars are offered only the top and the bottom.
  if (!IsKindOf(RUNTIME_CLASS(CDlgToolBarStatus))) {
    add(BarToLeft, "位于左边");
    add(BarToRight, "位于右边");
  }
}

void CDlgToolBarBase::ShowBarMenu() {
  CMenu menu;
  BuildBarMenu(menu);
  CPoint at;
  ::GetCursorPos(&at);
  // The bar is the menu's owner, so the choice comes back as a WM_COMMAND to OnCommand.
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, this);
}

BOOL CDlgToolBarBase::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  // A zero lParam means a menu or accelerator command; notifications from child controls carry a
  // window handle and go to the base class.
  if (lParam == 0 && id >= BarClose && id <= BarHideAll) {
    OnBarCommand(id);
    return TRUE;
  }
  return CDialogBarBase::OnCommand(wParam, lParam);
}

// Cuts the client rectangle passed in down to one part: 0 is the handle square, 1 the resize band
// along the inner edge, 2 the area left for content. For a bar docked right, 226 by 500, a width
// of 5 gives (0, 0, 5, 500) for part 1, and a width of 0 gives (1, 0, 226, 500) for part 2. Only
// part 1 with a docked side returns a sizing cursor.
HCURSOR CDlgToolBarBase::GetEdgeRect(CRect& rect, int width, int part) {
  const CRect r = rect;
  const DWORD side = m_nBarFlags & BarSides;
  HCURSOR cursor = ::LoadCursor(nullptr, IDC_ARROW);
  if (part == 1) {
    if (side == BarLeft) rect.SetRect(r.right - width, r.top, r.right, r.bottom);
    if (side == BarTop) rect.SetRect(r.left, r.bottom - width, r.right, r.bottom);
    if (side == BarRight) rect.SetRect(r.left, r.top, r.left + width, r.bottom);
    if (side == BarBottom) rect.SetRect(r.left, r.top, r.right, r.top + width);
    if (side == BarLeft || side == BarRight) cursor = ::LoadCursor(nullptr, IDC_SIZEWE);
    if (side == BarTop || side == BarBottom) cursor = ::LoadCursor(nullptr, IDC_SIZENS);
  } else if (part == 2) {
    // The width is taken off the far end of the bar; the single pixel after it keeps the inner
    // edge free for the frame line.
    if (side == BarLeft || side == BarRight) rect.bottom -= width;
    if (side == BarTop || side == BarBottom) rect.right -= width;
    if (side == BarLeft) rect.right -= 1;
    if (side == BarTop) rect.bottom -= 1;
    if (side == BarRight) rect.left += 1;
    if (side == BarBottom) rect.top += 1;
  } else if (part == 0) {
    // the square at the start of the inner edge
    const int x = side == BarLeft ? r.right - width : r.left;
    const int y = side == BarTop ? r.bottom - width : r.top;
    rect.SetRect(x, y, x + width, y + width);
  }
  return cursor;
}

void CDlgToolBarBase::OnPageNotify(int mode, int pageKind, StockUserInfo*) {
  const DWORD side = m_nBarFlags & BarSides;
  // Docking again to the side the bar is already on serves as the way to reopen it.
  UINT redock = 0;
  if (side == BarTop) redock = BarToTop;
  else if (side == BarLeft) redock = BarToLeft;
  else if (side == BarBottom) redock = BarToBottom;
  else if (side == BarRight) redock = BarToRight;
  const bool changed = pageKind != g_lastPageKind;
  if (changed) {
    if (pageKind == 3 || pageKind == 4 || pageKind == 15) m_nBarFlags |= BarChartPage;
    else m_nBarFlags &= ~BarChartPage;
    g_lastPageKind = pageKind;
  }
  if (!redock) return;
  const int extent = Extent();
  // Mode 1 opens when the page kind changed or the bar is collapsed, mode 0 closes when the kind
  // changed or it is not yet at 1; a repeated notice thus causes no new layout.
  if (mode == 1 && (changed || extent < 2)) {
    // A bar open at 300 stays at 300, one collapsed to 1 opens at its default size. The flag is
    // dropped right after the command, so later menu commands do not see it.
    if (extent != 1) m_nBarFlags |= BarKeepSaved;
    OnBarCommand(redock);
    m_nBarFlags &= ~BarKeepSaved;
  } else if (mode == 0 && (changed || extent != 1)) {
    OnBarCommand(BarClose);
  }
}

// Runs its own message loop until the drag ends, moving a guide line over the main window; the bar
// is resized only afterwards. The press is in the bar's client coordinates.
void CDlgToolBarBase::DragEdge(CPoint press) {
  CWnd* main = AfxGetMainWnd();
  if (!main || !main->m_hWnd) main = GetParent();
  SetCapture();
  CRect band;
  GetClientRect(&band);
  HCURSOR cursor = GetEdgeRect(band, 5, 1);
  ::SetCursor(cursor);
  CClientDC dc(main);
  // With an XOR pen, drawing the same line twice restores the picture, which is how the guide line
  // is moved and finally removed.
  const int oldRop = dc.SetROP2(R2_XORPEN);
  CPen pen(PS_SOLID, 1, Complement(GetDockBarHost().FrameColour()));
  CPen* oldPen = dc.SelectObject(&pen);
  CRect client;
  main->GetClientRect(&client);
  const bool vertical = Vertical();
  bool drawn = false;
  CPoint last;
  auto line = [&](CPoint screen) {
    CPoint p = screen;
    main->ScreenToClient(&p);
    if (vertical) {
      dc.MoveTo(client.left, p.y);
      dc.LineTo(client.right, p.y);
    } else {
      dc.MoveTo(p.x, client.top);
      dc.LineTo(p.x, client.bottom);
    }
  };
  CPoint start = press;
  // Distances are measured on the screen, because the messages may belong to windows with
  // different origins.
  ClientToScreen(&start);
  CSize offset(0, 0);
  for (;;) {
    MSG msg;
    // GetMessage returns 0 for WM_QUIT. The quit message is posted again after this test, so that
    // the outer message loop ends as well.
    if (!::GetMessage(&msg, nullptr, 0, 0)) {
      ::PostQuitMessage(int(msg.wParam));
      break;
    }
    if (msg.message == WM_MOUSEMOVE) {
      // The cast to short matters with a captured mouse: left of or above the window the
      // coordinates are negative.
      CPoint at(short(LOWORD(msg.lParam)), short(HIWORD(msg.lParam)));
      ::ClientToScreen(msg.hwnd, &at);
      // Erase the old line first, then draw the new one; the flag prevents erasing before any line
      // was drawn.
      if (drawn) line(last);
      line(at);
      last = at;
      drawn = true;
      offset = at - start;
      continue;
    }
    if (msg.message == WM_LBUTTONDOWN) continue;
    if (::GetCapture() != m_hWnd) break;  // another window took the mouse
    if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP ||
        (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE))
      break;
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  // The last line is erased while the XOR mode and its pen are still selected.
  if (drawn) line(last);
  dc.SelectObject(oldPen);
  dc.SetROP2(oldRop);
  if (offset.cx == 0 && offset.cy == 0) return;
  const DWORD side = m_nBarFlags & BarSides;
  // Bars at the bottom and right grow when their inner edge moves up or left: a right bar 226 wide
  // dragged by -30 becomes 256.
  if (side == BarBottom) m_sizeDefault.cy -= offset.cy;
  if (side == BarTop) m_sizeDefault.cy += offset.cy;
  if (side == BarLeft) m_sizeDefault.cx += offset.cx;
  if (side == BarRight) m_sizeDefault.cx -= offset.cx;
  // The height stops at the bar's minimum, while the width may shrink to 1, the collapsed extent.
  m_sizeDefault.cy = std::max(m_sizeDefault.cy, LONG(m_nMinHeight));
  m_sizeDefault.cx = std::max(m_sizeDefault.cx, LONG(1));
  m_sizeSaved = m_sizeDefault;
  RepositionBars(0, 0xFFFF, 0);
  if (CFrameWnd* frame = ParentFrame()) frame->RecalcLayout();
}

void CDlgToolBarBase::OnLButtonDown(UINT, CPoint point) {
  CRect corner;
  GetClientRect(&corner);
  GetEdgeRect(corner, HandleSize, 0);
  // Tested before the resize band, since the handle square lies over the band's start.
  if (corner.PtInRect(point)) {
    ShowBarMenu();
    return;
  }
  if (!(m_nBarFlags & BarResizable) || !(m_nBarFlags & BarSides)) return;
  CRect band;
  GetClientRect(&band);
  GetEdgeRect(band, 5, 1);
  if (!band.PtInRect(point) || !GetDockBarHost().ActiveChildFrame()) return;
  DragEdge(point);
}

void CDlgToolBarBase::OnMouseMove(UINT, CPoint point) {
  if (!InResizeBand(point)) return;
  CRect band;
  GetClientRect(&band);
  ::SetCursor(GetEdgeRect(band, 5, 1));
}

void CDlgToolBarBase::OnPaint() {
  PAINTSTRUCT ps;
  CDC* dc = BeginPaint(&ps);
  CImageList* images = GetDockBarHost().Images();
  // Image 68 exists only in a list of at least 69, so a shorter or absent list leaves the handle
  // undrawn.
  if (images && images->GetSafeHandle() && images->GetImageCount() > 68) {
    CRect corner;
    GetClientRect(&corner);
    GetEdgeRect(corner, HandleSize, 0);
    images->Draw(dc, 68, corner.TopLeft(), ILD_TRANSPARENT);
  }
  DrawContent();
  EndPaint(&ps);
}

BOOL CDlgToolBarBase::OnEraseBkgnd(CDC* dc) {
  CRect r;
  GetClientRect(&r);
  DockBarHost& host = GetDockBarHost();
  dc->FillSolidRect(&r, host.Background());
  // A bar collapsed to a height of 1 has no room for a frame.
  if (r.Height() > 1) {
    const COLORREF frame = Complement(host.FrameColour());
    dc->Draw3dRect(&r, frame, frame);
  }
  // TRUE tells Windows that the background is done, so no default erase follows.
  return TRUE;
}

void CDlgToolBarBase::OnSize(UINT, int cx, int cy) {
  // An empty client area is skipped, so content keeps its last placement.
  if (cx > 0 && cy > 0) LayoutContent();
}

// A hook for derived bars, run after the base class has handled WM_CREATE; returning -1 makes the
// creation fail.
int CDlgToolBarBase::OnCreate(LPCREATESTRUCT) { return 0; }

void CDlgToolBarBase::OnDestroy() {
  if (m_images.GetSafeHandle()) m_images.DeleteImageList();
  // The content is taken down while the bar's own window still exists, ahead of the base class's
  // handling of WM_DESTROY.
  DestroyContent();
  CWnd* parent = GetParent();
  if (parent) {
    auto maps = BarMaps().find(parent->m_hWnd);
    if (maps != BarMaps().end()) {
      auto it = maps->second.find(m_nKind);
      // Only this bar's own entry is erased: RemoveDockBar may already have removed it, or another
      // bar may now stand under the same kind.
      if (it != maps->second.end() && it->second == this) maps->second.erase(it);
      if (maps->second.empty()) BarMaps().erase(maps);
    }
  }
}

// The last call for a window. After it a successfully created bar is gone, so pointers kept from
// CreateDockBar are no longer valid once the window is destroyed.
void CDlgToolBarBase::PostNcDestroy() {
  // a bar whose creation failed is deleted by its maker
  if (m_bCreated) delete this;
}

bool CDlgToolBarBase::InResizeBand(CPoint point) {
  // A fixed bar, or one with no docked side, has no band.
  if (!(m_nBarFlags & BarResizable) || !(m_nBarFlags & BarSides)) return false;
  CRect band;
  GetClientRect(&band);
  GetEdgeRect(band, 5, 1);
  return band.PtInRect(point) != FALSE;
}

BOOL CDlgToolBarBase::PreTranslateMessage(MSG* msg) {
  // The corner handle opens the bar menu, and the resize band starts a drag,
  // even where the content covers them.
  if (msg->message == WM_LBUTTONDOWN && msg->hwnd != m_hWnd && ::IsChild(m_hWnd, msg->hwnd)) {
    // The message's point belongs to the child window; it goes through screen coordinates to those
    // of the bar.
    CPoint at(short(LOWORD(msg->lParam)), short(HIWORD(msg->lParam)));
    ::ClientToScreen(msg->hwnd, &at);
    ScreenToClient(&at);
    CRect corner;
    GetClientRect(&corner);
    GetEdgeRect(corner, HandleSize, 0);
    if (corner.PtInRect(at)) {
      ShowBarMenu();
      return TRUE;
    }
    if (InResizeBand(at) && GetDockBarHost().ActiveChildFrame()) {
      DragEdge(at);
      return TRUE;
    }
  }
  // Keys pressed in the bar go to the page view, except Up and Down, which stay with the bar's
  // content. The exception tests for WM_KEYDOWN because in WM_CHAR the same codes 0x26 and 0x28
  // are the characters & and (.
  if ((msg->message == WM_KEYDOWN || msg->message == WM_CHAR) &&
      !(msg->message == WM_KEYDOWN && (msg->wParam == VK_UP || msg->wParam == VK_DOWN))) {
    CWnd* view = GetDockBarHost().ActivatePageView();
    if (view && view->GetSafeHwnd()) {
      view->SendMessage(msg->message, msg->wParam, msg->lParam);
      return TRUE;
    }
  }
  return CDialogBarBase::PreTranslateMessage(msg);
}

LRESULT CDlgToolBarBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const CPoint pt(short(LOWORD(lParam)), short(HIWORD(lParam)));
  switch (message) {
    case WM_CREATE: {
      LRESULT r = CDialogBarBase::WindowProc(message, wParam, lParam);
      // If the base class refuses the creation, no content is made.
      if (r == -1) return -1;
      return OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
    }
    case WM_LBUTTONDOWN:
      CDialogBarBase::WindowProc(message, wParam, lParam);
      OnLButtonDown(UINT(wParam), pt);
      return 0;
    case WM_MOUSEMOVE:
      CDialogBarBase::WindowProc(message, wParam, lParam);
      OnMouseMove(UINT(wParam), pt);
      return 0;
    case WM_SETCURSOR: {
      // the content asks its parent first: the band's size cursor over it too
      CPoint at;
      ::GetCursorPos(&at);
      ScreenToClient(&at);
      // Over the bar's own surface the mouse-move handler sets the cursor; this covers child
      // windows lying over the band.
      if (HWND(wParam) != m_hWnd && InResizeBand(at)) {
        OnMouseMove(0, at);
        return TRUE;
      }
      break;
    }
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_ERASEBKGND:
      return OnEraseBkgnd(CDC::FromHandle(HDC(wParam)));
    case WM_SIZE: {
      LRESULT r = CDialogBarBase::WindowProc(message, wParam, lParam);
      // The base class sees the new size first, then the content is fitted to it.
      OnSize(UINT(wParam), short(LOWORD(lParam)), short(HIWORD(lParam)));
      return r;
    }
    case WM_DESTROY:
      OnDestroy();
      break;
  }
  return CDialogBarBase::WindowProc(message, wParam, lParam);
}

// ---- the tool button column ------------------------------------------------
IMPLEMENT_DYNAMIC(CDlgToolBarMain, CDlgToolBarBase)

int CDlgToolBarMain::OnCreate(LPCREATESTRUCT) {
  // A toolbar that already has a window is kept, so buttons are not added twice.
  if (m_toolBar.m_hWnd) return 0;
  m_toolBar.m_ids.RemoveAll();
  for (UINT id : kMainCommands) m_toolBar.m_ids.Add(id);
  CRect client;
  GetClientRect(&client);
  // Wrapable: in a column as narrow as one button every button takes a row
  // of its own; docked at the top or bottom they stand in one row.
  m_toolBar.Create(WS_CHILD | WS_VISIBLE | CCS_NORESIZE | CCS_NOPARENTALIGN | TBSTYLE_WRAPABLE, client, this,
                   MainToolBarId, MainToolBarId, 24, 24, 24, 24);
  return 0;
}

void CDlgToolBarMain::LayoutContent() {
  if (!m_toolBar.m_hWnd) return;
  CRect r;
  GetClientRect(&r);
  // With a width of 0 only the one pixel at the inner edge is kept back, where the background's
  // frame line shows.
  GetEdgeRect(r, 0, 2);
  m_toolBar.MoveWindow(&r);
  m_toolBar.AutoSize();
  Invalidate();
}

void CDlgToolBarMain::DestroyContent() {
  // The buttons are released while the toolbar window still exists.
  m_toolBar.ReleaseButtons();
  if (m_toolBar.m_hWnd) m_toolBar.DestroyWindow();
}

// ---- the right panel -------------------------------------------------------
IMPLEMENT_DYNAMIC(CDlgToolBarRight, CDlgToolBarBase)

CString CDlgToolBarRight::ProfilePath() {
  CWinApp* app = AfxGetApp();
  // The application's own profile wins. Otherwise the file name is appended directly to the
  // folder, whose text must therefore already end in a separator.
  if (app && app->m_pszProfileName) return app->m_pszProfileName;
  CString path;
  path.Format("%sOrionet.ini", (LPCSTR)GetSystemPath(4));
  return path;
}

CDlgToolBarRight::CDlgToolBarRight() {
  m_classSizes.InitHashTable(17);
  const CString file = ProfilePath();
  std::vector<char> keys(8192, 0);
  // A null key asks for all key names of the section, each ending in a zero character, with an
  // empty name closing the list.
  const DWORD n = ::GetPrivateProfileString(RightBarSizeSection, nullptr, "", keys.data(), DWORD(keys.size()), file);
  for (const char* key = keys.data(); key < keys.data() + n && *key; key += std::strlen(key) + 1) {
    // Key names are class numbers in decimal; a name that does not start with a nonzero number
    // gives 0 and is skipped.
    const int value = std::atoi(key);
    if (value == 0) continue;
    KindSize size{0, 0};
    if (GetDockBarHost().ReadIniBinary(RightBarSizeSection, key, &size, sizeof size, file) <= 0) continue;
    size = SaneSize(size);
    void* old = nullptr;
    // Two names can give the same number, such as "4096" and "04096"; the earlier record is freed,
    // as the map holds bare pointers.
    if (m_classSizes.Lookup(WORD(value), old)) delete static_cast<KindSize*>(old);
    m_classSizes.SetAt(WORD(value), new KindSize(size));
  }
}

CDlgToolBarRight::~CDlgToolBarRight() {
  // Saving comes first, since the loop below frees the records that are written.
  SaveSizes();
  POSITION pos = m_classSizes.GetStartPosition();
  while (pos) {
    WORD key;
    void* value;
    m_classSizes.GetNextAssoc(pos, key, value);
    delete static_cast<KindSize*>(value);
  }
  m_classSizes.RemoveAll();
}

void CDlgToolBarRight::SaveSizes() {
  const CString file = ProfilePath();
  POSITION pos = m_classSizes.GetStartPosition();
  while (pos) {
    WORD key;
    void* value;
    m_classSizes.GetNextAssoc(pos, key, value);
    CString name;
    // The decimal form is what the constructor reads back: class 0x1000 is stored under "4096".
    name.Format("%d", int(key));
    GetDockBarHost().WriteIniBinary(RightBarSizeSection, name, value, sizeof(KindSize), file);
  }
}

// A size of the profile as the panel can take it: a side of the collapsed
// panel (1), of none or below zero opens at the default, one narrower than
// the least the panel's tables take grows to that, one beyond the screen
// shrinks to it.
CDlgToolBarRight::KindSize CDlgToolBarRight::SaneSize(KindSize size) {
  const CSize def(226, 200);
  auto sane = [](int value, int fallback, int most) {
    // A stored width of 1 or less becomes 226; one of 5000 on a screen 1920 wide becomes 1920. The
    // upper limit is itself held at the minimum or above, so the two bounds cannot cross.
    if (value <= 1) return fallback;
    return std::min(std::max(value, int(MinimumExtent)), std::max(int(MinimumExtent), most));
  };
  const int wide = ::GetSystemMetrics(SM_CXSCREEN), high = ::GetSystemMetrics(SM_CYSCREEN);
  size.cx = sane(size.cx, def.cx, wide > 0 ? wide : 4096);
  size.cy = sane(size.cy, def.cy, high > 0 ? high : 4096);
  return size;
}

int CDlgToolBarRight::OnCreate(LPCREATESTRUCT) {
  if (m_pContent) return 0;
  m_pContent = GetDockBarHost().CreateRightView(this, RightViewId);
  // Without a view the window's creation fails, and CreateDockBar then returns null.
  return m_pContent ? 0 : -1;
}

bool CDlgToolBarRight::CurrentType(short& type) {
  return m_pContent && GetDockBarHost().RightViewStockType(m_pContent, type);
}

// Stores a size for the class of a code type, 0 meaning the type the view shows now. Returns 1
// when stored, 0 if there is no current type or no memory.
int CDlgToolBarRight::SetKindSize(short codeType, const KindSize& size) {
  short type = codeType;
  if (type == 0 && !CurrentType(type)) return 0;
  // The top four bits form the class, so types 0x1234 and 0x1001 share the record of 0x1000.
  const WORD market = WORD(type & 0xF000);
  void* old = nullptr;
  if (m_classSizes.Lookup(market, old)) {
    *static_cast<KindSize*>(old) = size;
    return 1;
  }
  auto* record = new (std::nothrow) KindSize(size);
  if (!record) {
    CString line;
    line.Format("模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s", "Tessel", ".\\DlgToolBarBase.cpp", 1790, "出错了");
    WriteRunLog(line);
    return 0;
  }
  m_classSizes.SetAt(market, record);
  return 1;
}

CDlgToolBarRight::KindSize CDlgToolBarRight::GetKindSize(short codeType) {
  const KindSize current{int(m_sizeDefault.cx), int(m_sizeDefault.cy)};
  short type = codeType;
  if (type == 0 && !CurrentType(type)) return current;
  void* found = nullptr;
  if (m_classSizes.Lookup(WORD(type & 0xF000), found)) return *static_cast<KindSize*>(found);
  // A class seen for the first time takes over the panel's present size and is recorded with it.
  SetKindSize(type, current);
  return current;
}

// Here the value is a code type, not a length. Moving to a type of another class brings back the
// size stored for that class.
void CDlgToolBarRight::SetKindExtent(int value) {
  short type = short(value);
  if (type == 0 && !CurrentType(type)) return;
  const short market = short(type & 0xF000);
  // Within one class nothing is resized.
  if (market == m_nMarketClass) return;
  m_nMarketClass = market;
  const KindSize stored = GetKindSize(type);
  if (stored.cx == m_sizeDefault.cx && stored.cy == m_sizeDefault.cy) return;
  m_sizeSaved = m_sizeDefault;
  m_sizeDefault = CSize(stored.cx, stored.cy);
  RepositionBars(0, 0xFFFF, 0);
  if (CFrameWnd* frame = ParentFrame()) frame->RecalcLayout();
}

void CDlgToolBarRight::LayoutContent() {
  if (m_pContent && m_pContent->m_hWnd) {
    CRect r;
    GetClientRect(&r);
    GetEdgeRect(r, 0, 2);
    m_pContent->MoveWindow(&r);
  }
  if (Extent() <= 1) {
    GetDockBarHost().SetPageStyleFlag(false);
    // the class keeps the width it had open: the next start opens it so
    return;
  }
  // Each layout of an open panel updates the record of the current class, so a dragged size
  // reaches the profile when the destructor saves.
  SetKindSize(0, KindSize{int(m_sizeDefault.cx), int(m_sizeDefault.cy)});
}

HCURSOR CDlgToolBarRight::GetEdgeRect(CRect& rect, int width, int part) {
  // The content may use the bar's full length here: part 2 ignores the width and gives up only the
  // pixel at the inner edge.
  if (part != 2) return CDlgToolBarBase::GetEdgeRect(rect, width, part);
  const DWORD side = m_nBarFlags & BarSides;
  if (side == BarLeft) rect.right -= 1;
  if (side == BarTop) rect.bottom -= 1;
  if (side == BarRight) rect.left += 1;
  if (side == BarBottom) rect.top += 1;
  return ::LoadCursor(nullptr, IDC_ARROW);
}

void CDlgToolBarRight::OnPageNotify(int mode, int pageKind, StockUserInfo* stock) {
  DockBarHost& host = GetDockBarHost();
  // Mode 2 only tells the view about the stock and leaves the bar's size alone. Without a stock it
  // reports no index and type 4096.
  if (mode == 2) {
    const BOOL index = stock ? IsIndexCode(stock->codeInfo.type) : FALSE;
    if (m_pContent) host.RightViewNotify(m_pContent, index, pageKind, stock ? stock->codeInfo.type : 4096);
    return;
  }
  CDlgToolBarBase::OnPageNotify(mode, pageKind, stock);
  if (pageKind == 3 || pageKind == 4 || pageKind == 15 || pageKind == 8) {
    // The flag is cleared for a closed panel and for page kind 8, unless the host wants it kept;
    // otherwise it is set.
    const bool clear = (mode == 0 || pageKind == 8) && !host.KeepsPageStyleFlag();
    host.SetPageStyleFlag(!clear);
  } else if (m_pContent) {
    for (UINT id : kRightViewCommands) {
      // The commands are tried in order until the view answers one with 0 or the list ends.
      if (id == 0 || host.RightViewCommand(m_pContent, id, 0) == 0) break;
    }
  }
}

void CDlgToolBarRight::ShowBar(int mode) {
  CDlgToolBarBase::ShowBar(mode);
  // Read after the base call, so the flag reflects the state the command led to.
  GetDockBarHost().SetPageStyleFlag(!IsShown());
}

BOOL CDlgToolBarRight::OnEraseBkgnd(CDC* dc) {
  CDlgToolBarBase::OnEraseBkgnd(dc);
  DockBarHost& host = GetDockBarHost();
  CRect r;
  GetClientRect(&r);
  HGDIOBJ old = ::SelectObject(dc->m_hDC, host.SettingsFont());
  // The foot is one text line plus 8 pixels; a strip of that height at the lower right edge gets
  // the host's frame colour.
  const int foot = dc->GetTextExtent("A").cy + 8;
  ::SelectObject(dc->m_hDC, old);
  dc->FillSolidRect(r.right - 1, r.bottom - foot, 1, foot, host.FrameColour());
  const DWORD side = m_nBarFlags & BarSides;
  const COLORREF line = host.EdgeLine();
  // Only the inner edge gets this line, over the frame the base class drew; the content leaves
  // that pixel free.
  if (side == BarTop) dc->FillSolidRect(r.left, r.bottom - 1, r.Width(), 1, line);
  if (side == BarLeft) dc->FillSolidRect(r.right - 1, r.top, 1, r.Height(), line);
  if (side == BarRight) dc->FillSolidRect(r.left, r.top, 1, r.Height(), line);
  if (side == BarBottom) dc->FillSolidRect(r.left, r.top, r.Width(), 1, line);
  return TRUE;
}

void CDlgToolBarRight::DestroyContent() {
  if (!m_pContent) return;
  CWnd* view = m_pContent;
  // The member is cleared first, so messages arriving while the view is destroyed find no content
  // to lay out or command.
  m_pContent = nullptr;
  GetDockBarHost().DestroyRightView(view);
}

// ---- the status panel ------------------------------------------------------
IMPLEMENT_DYNAMIC(CDlgToolBarStatus, CDlgToolBarBase)

CWnd* CDlgToolBarStatus::CreateContent(CWnd** ownerSlot) {
  // The caller's pointer is filled here and set to null again in DestroyContent, so it must stay
  // valid until then.
  m_ppOwnerSlot = ownerSlot;
  m_pContent = GetDockBarHost().CreateStatusWindow(this, StatusWindowId);
  if (ownerSlot) *ownerSlot = m_pContent;
  LayoutContent();
  return m_pContent;
}

void CDlgToolBarStatus::LayoutContent() {
  if (!m_pContent || !m_pContent->m_hWnd || !m_pContent->IsWindowVisible()) return;
  CRect r;
  GetClientRect(&r);
  // The status window reaches 3 pixels past the bar above and below, where the bar clips it: in a
  // bar 26 high it is 32 high and starts at -3.
  r.InflateRect(0, 3);
  m_pContent->MoveWindow(&r);
}

BOOL CDlgToolBarStatus::OnEraseBkgnd(CDC* dc) {
  CRect r;
  GetClientRect(&r);
  dc->FillSolidRect(&r, RGB(100, 100, 100));
  return TRUE;
}

// A value of 1 selects the fixed height of 26 and status mode 1. Any other value selects mode 0,
// and if it is not zero the window first becomes value + 32 high, so 100 gives 132.
void CDlgToolBarStatus::SetKindExtent(int value) {
  DockBarHost& host = GetDockBarHost();
  if (value == 1) {
    m_sizeDefault.cy = 26;
    host.LayoutMainPanes();
    if (m_pContent) host.SetStatusMode(m_pContent, 1);
    return;
  }
  if (value != 0) {
    CRect r;
    GetWindowRect(&r);
    SetWindowPos(nullptr, 0, 0, r.Width(), value + 32, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (m_pContent) host.SetStatusMode(m_pContent, 0);
  // A size message without a size makes the main window arrange its panes around the new height.
  if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_SIZE, 0, 0);
}

void CDlgToolBarStatus::DestroyContent() {
  // The owner's pointer is cleared before the object goes, even when no content was ever made.
  if (m_ppOwnerSlot) *m_ppOwnerSlot = nullptr;
  if (!m_pContent) return;
  CWnd* status = m_pContent;
  m_pContent = nullptr;
  if (status->m_hWnd) status->DestroyWindow();
  delete status;
}

// ---- the page tab strip ----------------------------------------------------
IMPLEMENT_DYNAMIC(CDlgToolBarPage, CDlgToolBarBase)

CWnd* CDlgToolBarPage::EnsureContent() {
  // The strip is made once; later calls return the same object, or try again if the host gave
  // none.
  if (!m_pContent) m_pContent = GetDockBarHost().CreateCoolTab(this, 0x80000);
  return m_pContent;
}

void CDlgToolBarPage::LayoutContent() {
  if (!m_pContent || !m_pContent->m_hWnd) return;
  CRect r;
  GetClientRect(&r);
  GetEdgeRect(r, 0, 2);
  // The strip is stretched over the bar's edges: at the bottom, a client area 24 high gives a
  // content area from 1 to 24, then a strip from -1 to 27.
  r.top -= 2;
  r.bottom += 3;
  m_pContent->MoveWindow(&r);
}

void CDlgToolBarPage::DestroyContent() {
  // Deleting null does nothing, so a bar that ends before its strip was made also passes through
  // here.
  delete m_pContent;
  m_pContent = nullptr;
}
