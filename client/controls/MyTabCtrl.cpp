/*
 * Keeps a list of page windows, draws a strip of tabs for them and shows the selected page in the
 * rest of the client area. Most edits of the list change data alone; Relayout then measures the
 * tabs, places the page and repaints. Painting and hit tests both rely on the rectangles of that
 * layout. A mouse press selects a tab and then either carries it along the strip or starts an OLE
 * drag, whose progress lives in the DragState shared by source and target controls. A drop records
 * its zone there and leaves the moving of pages to CDragMgr.
 */
#include "client/controls/MyTabCtrl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "client/controls/DragMgr.h"
#include "client/controls/DrawHelpers.h"
#include "client/controls/SchemeLink.h"
#include "client/controls/TabPanel.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/foundation/WindowHelpers.h"

namespace {
const char* const kTabClass = "CorvaneTabCtrl";
const char* const kDragFormatName = "CorvaneTabDrag";
// Added on both sides of the text: a text 40 pixels wide gives a tab of 52.
constexpr int kTabTextMargin = 6;
constexpr int kTabFloatGrowth = 40;
// Room for the drag group as decimal text; the longest 32-bit value, "-2147483648", needs 12 bytes
// with its terminator.
constexpr int kDragGroupTextSize = 16;
constexpr LPARAM kMarkTab = 1;

// The kit's own colours before the schemes are read.
constexpr COLORREF kDefaultColors[kTabColorSlots] = {
    0xF0F0F0, 0xFFFFFF, 0xA0A0A0, 0xA0A0A0, 0x000000, 0xFFFFFF, 0x0000FF,
};

// Takes the rectangle by value, so the caller's client coordinates stay unchanged.
CRect ToScreen(const CWnd* window, CRect rect) {
  window->ClientToScreen(&rect);
  return rect;
}
}  // namespace

IMPLEMENT_DYNAMIC(CMyTabCtrl, CWnd)

BEGIN_MESSAGE_MAP(CMyTabCtrl, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_MESSAGE(kMsgDragOver, OnDragOver)
ON_MESSAGE(kMsgDropEx, OnDropEx)
ON_MESSAGE(kMsgMarkTab, OnMarkTab)
ON_MESSAGE(kMsgColorSchemeChanged, OnColorSchemeChanged)
ON_MESSAGE(kMsgFontsChanged, OnFontsChanged)
END_MESSAGE_MAP()

CMyTabCtrl::CMyTabCtrl() : m_markColor(SchemeColor("clrActive")) {
  // Fills every colour slot, so painting has defined values even before LoadColors runs.
  std::copy(std::begin(kDefaultColors), std::end(kDefaultColors), m_colors);
}

CMyTabCtrl::~CMyTabCtrl() {
  // The window has to go while this is still a CMyTabCtrl; in the CWnd destructor OnDestroy of
  // this class would no longer be reached, and the groups and drop target would not be released.
  if (GetSafeHwnd()) DestroyWindow();
}

CLIPFORMAT CMyTabCtrl::DragFormat() {
  // Registered once per process. Windows gives the same number for the same name, so source and
  // target agree on the format.
  static const CLIPFORMAT format = CLIPFORMAT(::RegisterClipboardFormat(kDragFormatName));
  return format;
}

// Tells which third of a length an offset lies in, or 0 outside it. With length 300, offsets 1 to
// 100 give 1, 101 to 199 give 2 and 200 to 299 give 3; offset 0 and 300 give 0.
int CMyTabCtrl::ThirdOf(int length, int offset) {
  if (offset <= 0) return 0;
  if (offset <= length / 3) return 1;
  if (offset < 2 * length / 3) return 2;
  if (offset < length) return 3;
  return 0;
}

BOOL CMyTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  WNDCLASS wc = {};
  // The class is registered only when it is not there yet, since a second registration under the
  // same name would fail.
  if (!::GetClassInfo(AfxGetInstanceHandle(), kTabClass, &wc)) {
    // Without this style Windows sends no double-click messages, and OnLButtonDblClk would not
    // run.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kTabClass;
    if (!::RegisterClass(&wc)) return FALSE;
  }
  // Clipping the children keeps the full-area paint of OnPaint from drawing over the visible page.
  return CWnd::Create(kTabClass, "", style | WS_CLIPCHILDREN, rect, parent, id);
}

void CMyTabCtrl::JoinSchemeGroups() {
  // A created window can come here from both PreSubclassWindow and OnCreate, an attached one from
  // PreSubclassWindow alone; the flag keeps it from joining the groups twice. OnDestroy clears it,
  // so a window made later joins again.
  if (m_inGroups) return;
  LoadColors();
  LoadFonts();
  JoinGroup(kGroupColorScheme, m_hWnd);
  JoinGroup(kGroupFonts, m_hWnd);
  m_inGroups = true;
}

void CMyTabCtrl::PreSubclassWindow() {
  CWnd::PreSubclassWindow();
  JoinSchemeGroups();
}

int CMyTabCtrl::OnCreate(LPCREATESTRUCT create) {
  if (CWnd::OnCreate(create) == -1) return -1;
  JoinSchemeGroups();
  return 0;
}

void CMyTabCtrl::OnDestroy() {
  LeaveGroup(kGroupColorScheme, m_hWnd);
  LeaveGroup(kGroupFonts, m_hWnd);
  m_inGroups = false;
  m_dropTarget.Revoke();
  // A drag that still names this control is over for good.
  TabDragState& state = DragState();
  if (state.sourceTab == this || state.targetTab == this) ClearDragState();
  CWnd::OnDestroy();
}

void CMyTabCtrl::RegisterDragGroup(int group) {
  // The number travels with each drag started here, and AcceptsDrag compares it with that of the
  // control under the cursor.
  m_dragGroup = group;
  m_dropTarget.Register(this);
}

void CMyTabCtrl::LoadColors() {
  m_colors[kTabBackground] = SchemeColor("clrTabBk");
  m_colors[kTabSelected] = SchemeColor("clrTabSel");
  m_colors[kTabSelectedBorder] = SchemeColor("clrTabSelBorder");
  m_colors[kTabUnselected] = SchemeColor("clrTabUnSel");
  m_colors[kTabText] = SchemeColor("clrTabText");
  m_colors[kTabUnselectedBorder] = SchemeColor("clrTabUnSelBorder");
  m_colors[kTabUnselectedBorder2] = SchemeColor("clrTabUnSelBorder");
  m_markColor = SchemeColor("clrActive");
}

void CMyTabCtrl::LoadFonts() {
  m_tabFont = SchemeFont("TabTitle");
  m_selectedFont = SchemeFont("SelTabTitle");
  // Font changes alter the tab widths, so new rectangles are needed and not just a repaint.
  Relayout();
}

// --- tabs -------------------------------------------------------------------------

int CMyTabCtrl::InsertTab(int index, const CString& text, CWnd* window) {
  CString title;
  // The tab's text gets two spaces on either side, while the page's own caption is set to the
  // plain text below.
  title.Format("%s%s%s", "  ", static_cast<const char*>(text), "  ");
  // A negative index inserts at the front here, whereas a negative position in AddTab appends.
  index = std::clamp(index, 0, GetTabCount());
  Tab tab;
  tab.window = window ? window->GetSafeHwnd() : nullptr;
  tab.text = title;
  m_tabs.insert(m_tabs.begin() + index, tab);
  // A tab put in at or before the selected one moves it right by one, so the same page stays
  // selected; the first tab of an empty control becomes selected. The rectangles are still the old
  // ones until Relayout.
  if (m_selected >= index) ++m_selected;
  if (m_selected < 0) m_selected = 0;
  SetPageText(index, text);
  return 1;
}

// Uses the title as given, without padding, and returns the index the tab received. Positions past
// the end append.
int CMyTabCtrl::AddTab(HWND window, const CString& title, int position) {
  Tab tab;
  tab.window = window;
  tab.text = title;
  const int index = position < 0 ? GetTabCount() : std::min(position, GetTabCount());
  m_tabs.insert(m_tabs.begin() + index, tab);
  if (m_selected >= index) ++m_selected;
  if (m_selected < 0) m_selected = 0;
  return index;
}

int CMyTabCtrl::SetPageText(int index, const CString& text) {
  CWnd* page = PageAt(index);
  if (!page) return 0;
  page->SetWindowText(text);
  return 1;
}

int CMyTabCtrl::SetTabText(int index, const CString& text) {
  if (index < 0 || index >= GetTabCount()) return 0;
  m_tabs[index].text = text;
  return 1;
}

CString CMyTabCtrl::GetTabText(int index) const {
  if (index < 0 || index >= GetTabCount()) return CString();
  return m_tabs[index].text;
}

// Changes the index alone; the page is shown by the next layout. An index out of range keeps the
// selection.
void CMyTabCtrl::SelectTab(int index) {
  if (index >= 0 && index < GetTabCount()) m_selected = index;
}

void CMyTabCtrl::ActivateTab(CWnd* window) {
  const int index = IndexOfWindow(window);
  if (index < 0) return;
  if (index != m_selected) {
    SelectTab(index);
    // The layout shows the page before it gets the focus below.
    Relayout();
  }
  window->SetFocus();
}

bool CMyTabCtrl::RemoveTabAt(int index) {
  if (index < 0 || index >= GetTabCount()) return false;
  // The page is hidden, not destroyed; its window stays with its owner.
  if (::IsWindow(m_tabs[index].window)) ::ShowWindow(m_tabs[index].window, SW_HIDE);
  m_tabs.erase(m_tabs.begin() + index);
  // With tab 2 selected, removing tab 0 gives 1. Removing the selected tab selects its right
  // neighbour, or the left one if it was last; removing the only tab leaves -1. Callers need a
  // Relayout before the next paint, because OnPaint looks up a tab for every stored rectangle.
  if (m_selected > index || m_selected >= GetTabCount()) --m_selected;
  if (m_selected < 0 && !m_tabs.empty()) m_selected = 0;
  return true;
}

void CMyTabCtrl::RemoveTabOfWindow(CWnd* window) {
  if (!window) return;
  const HWND handle = window->GetSafeHwnd();
  // Runs backwards because a removal shifts the later tabs down by one.
  for (int index = GetTabCount() - 1; index >= 0; --index)
    if (m_tabs[index].window == handle) RemoveTabAt(index);
}

int CMyTabCtrl::RemoveAllTabs() {
  while (!m_tabs.empty()) RemoveTabAt(GetTabCount() - 1);
  m_selected = -1;
  return 1;
}

void CMyTabCtrl::MoveTab(int from, int to) {
  if (from < 0 || from >= GetTabCount()) return;
  const bool wasSelected = from == m_selected;
  // The selected page is remembered by its window, because its index may shift when another tab
  // passes it.
  const HWND selected = m_selected >= 0 ? m_tabs[m_selected].window : nullptr;
  Tab tab = m_tabs[from];
  m_tabs.erase(m_tabs.begin() + from);
  // The target counts in the list without the moved tab: moving 0 to 2 in A, B, C gives B, C, A.
  to = std::clamp(to, 0, GetTabCount());
  m_tabs.insert(m_tabs.begin() + to, tab);
  if (wasSelected) m_selected = to;
  else
    for (int index = 0; index < GetTabCount(); ++index)
      if (m_tabs[index].window == selected) m_selected = index;
}

// Rebinds a tab to another window and takes that window's caption, padded as InsertTab does. The
// former window is not hidden here.
void CMyTabCtrl::SetTabWindow(int index, CWnd* window) {
  if (index < 0 || index >= GetTabCount() || !window) return;
  CString text;
  window->GetWindowText(text);
  m_tabs[index].window = window->GetSafeHwnd();
  m_tabs[index].text.Format("%s%s%s", "  ", static_cast<const char*>(text), "  ");
}

int CMyTabCtrl::IndexOfWindow(CWnd* window) const {
  if (!window) return -1;
  const HWND handle = window->GetSafeHwnd();
  for (int index = 0; index < GetTabCount(); ++index)
    if (m_tabs[index].window == handle) return index;
  return -1;
}

CWnd* CMyTabCtrl::PageAt(int index) const {
  if (index < 0 || index >= GetTabCount() || !m_tabs[index].window) return nullptr;
  return CWnd::FromHandle(m_tabs[index].window);
}

bool CMyTabCtrl::IsTabMarked(int index) const { return index >= 0 && index < GetTabCount() && m_tabs[index].marked; }

CRect CMyTabCtrl::GetTabRect(int index) const {
  if (index < 0 || index >= int(m_tabRects.size())) return CRect(0, 0, 0, 0);
  return m_tabRects[index];
}

int CMyTabCtrl::TabIndexAtPoint(int x, int y) const {
  // Tests the rectangles of the last layout, so tabs added since then are not found.
  for (int index = 0; index < int(m_tabRects.size()); ++index)
    if (m_tabRects[index].PtInRect(CPoint(x, y))) return index;
  return -1;
}

CWnd* CMyTabCtrl::PageAtPoint(int x, int y) const { return PageAt(TabIndexAtPoint(x, y)); }

CPoint CMyTabCtrl::CursorInClient() const {
  CPoint point;
  ::GetCursorPos(&point);
  ScreenToClient(&point);
  return point;
}

bool CMyTabCtrl::IsCursorOverTab() const {
  const CPoint point = CursorInClient();
  return TabIndexAtPoint(point.x, point.y) >= 0;
}

bool CMyTabCtrl::IsPointInTabButtons(CPoint point) const { return m_buttonsRect.PtInRect(point) != FALSE; }

// --- layout and painting ---------------------------------------------------------

void CMyTabCtrl::SetStripHeight(int height) {
  // A negative height becomes 0, which leaves the whole client area to the page.
  m_stripHeight = std::max(0, height);
  LayoutTabs();
}

void CMyTabCtrl::SetStripPosition(int position) {
  m_stripPosition = position == kStripBottom ? kStripBottom : kStripTop;
  LayoutTabs();
}

void CMyTabCtrl::LayoutTabs() {
  m_tabRects.clear();
  // Without a window nothing can be measured; the list of rectangles stays empty and every hit
  // test misses.
  if (!GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  m_stripRect = m_pageRect = client;
  if (m_stripPosition == kStripTop) {
    // The strip never grows past the client area; in a window lower than the strip the page area
    // shrinks to nothing.
    m_stripRect.bottom = std::min(client.bottom, client.top + m_stripHeight);
    m_pageRect.top = m_stripRect.bottom;
  } else {
    m_stripRect.top = std::max(client.top, client.bottom - m_stripHeight);
    m_pageRect.bottom = m_stripRect.top;
  }
  CClientDC dc(this);
  int x = m_stripRect.left;
  for (int index = 0; index < GetTabCount(); ++index) {
    // Measured with the same font that OnPaint draws with, so the text fits its tab. With no font
    // to select, the old object is null and is not put back.
    HGDIOBJ old = dc.SelectObject(HGDIOBJ(index == m_selected && m_selectedFont ? m_selectedFont : m_tabFont));
    const CSize extent = dc.GetTextExtent(m_tabs[index].text);
    if (old) dc.SelectObject(old);
    const CRect tab(x, m_stripRect.top, x + extent.cx + 2 * kTabTextMargin, m_stripRect.bottom);
    m_tabRects.push_back(tab);
    x = tab.right;
  }
  // Tabs wider than the strip scroll it so that the selected tab shows
  // whole; the strip scrolls no further than its last tab needs.
  if (m_selected >= 0 && m_selected < int(m_tabRects.size())) {
    const CRect& selected = m_tabRects[m_selected];
    // In a strip from 0 to 200, a selected tab from 180 to 260 needs a scroll of 60. The left-edge
    // test comes second, so a tab wider than the strip shows its beginning.
    if (selected.right - m_stripScroll > m_stripRect.right) m_stripScroll = selected.right - m_stripRect.right;
    if (selected.left - m_stripScroll < m_stripRect.left) m_stripScroll = selected.left - m_stripRect.left;
  }
  // The scroll ends where the last tab meets the right edge. When all tabs fit, the difference is
  // negative and the scroll returns to 0.
  m_stripScroll = std::max(0, std::min(m_stripScroll, int(x - m_stripRect.right)));
  for (CRect& tab : m_tabRects) tab.OffsetRect(-m_stripScroll, 0);
  x -= m_stripScroll;
  // Covers the strip up to the end of the last tab; DoDrop counts a drop in it as a merge.
  m_buttonsRect.SetRect(m_stripRect.left, m_stripRect.top, x, m_stripRect.bottom);
  // Only the selected page shows, over the page area.
  for (int index = 0; index < GetTabCount(); ++index) {
    const HWND page = m_tabs[index].window;
    if (!::IsWindow(page)) continue;
    if (index == m_selected) {
      ::MoveWindow(page, m_pageRect.left, m_pageRect.top, m_pageRect.Width(), m_pageRect.Height(), TRUE);
      ::ShowWindow(page, SW_SHOW);
    } else {
      ::ShowWindow(page, SW_HIDE);
    }
  }
}

void CMyTabCtrl::Relayout() {
  LayoutTabs();
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void CMyTabCtrl::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  Relayout();
}

// Reporting the background as erased avoids flicker, since OnPaint fills the whole client area
// itself.
BOOL CMyTabCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CMyTabCtrl::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  // Everything is drawn into an off-screen bitmap and copied in one go at the end.
  CMDC memory(m_hWnd, client.Width(), client.Height());
  CDC* dc = CDC::FromHandle(memory.GetSafeHdc());
  memory.FillSolid(m_colors[kTabBackground]);
  dc->SetBkMode(TRANSPARENT);
  for (int index = 0; index < int(m_tabRects.size()); ++index) {
    const bool selected = index == m_selected;
    CRect tab = m_tabRects[index];
    // The mark wins over the selection: a marked tab keeps the mark colour even when selected, and
    // then differs only in border and font.
    const COLORREF fill = m_tabs[index].marked ? m_markColor : m_colors[selected ? kTabSelected : kTabUnselected];
    dc->FillSolidRect(&tab, fill);
    CBrush border;
    border.CreateSolidBrush(m_colors[selected ? kTabSelectedBorder : kTabUnselectedBorder]);
    dc->FrameRect(&tab, &border);
    HGDIOBJ old = dc->SelectObject(HGDIOBJ(selected && m_selectedFont ? m_selectedFont : m_tabFont));
    dc->SetTextColor(m_colors[kTabText]);
    dc->DrawText(m_tabs[index].text, &tab, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (old) dc->SelectObject(old);
  }
  memory.PaintTo(paint.GetSafeHdc(), m_hWnd);
}

// --- mouse ----------------------------------------------------------------------

void CMyTabCtrl::OnLButtonDown(UINT flags, CPoint point) {
  const int before = m_selected;
  const int hit = TabIndexAtPoint(point.x, point.y);
  // Selection comes before the drag, because StartDrag carries the selected page.
  if (hit >= 0 && hit != m_selected) {
    SelectTab(hit);
    Relayout();
  }
  CWnd::OnLButtonDown(flags, point);
  if (!m_tabsDraggable) {
    // Without the drag between panels a tab moves along its own strip.
    if (hit >= 0 && m_reorderTabs) {
      m_reorderIndex = hit;
      SetCapture();
    }
    return;
  }
  // Announced only when the press changed the selection, not on each press.
  if (m_selected != before && m_selected >= 0) {
    CWnd* page = GetSelectedPage();
    CAppContext::Instance().SendMainWndMsg(kMsgTabBecameCurrent, reinterpret_cast<WPARAM>(page), 0);
    CString text;
    if (page) page->GetWindowText(text);
    // The notification passes the address of this local string, so a receiver that keeps the title
    // must copy it during the call.
    const std::string title = static_cast<const char*>(text);
    CMsgNotifyMgr::Instance().Notify(kGroupTabPanels, kMsgTabBecameCurrent, reinterpret_cast<WPARAM>(&title), 0);
  }
  StartDrag();
}

void CMyTabCtrl::OnMouseMove(UINT flags, CPoint point) {
  CWnd::OnMouseMove(flags, point);
  // The capture is checked too, so a carry stops moving tabs once another window has taken the
  // mouse.
  if (m_reorderIndex < 0 || ::GetCapture() != m_hWnd) return;
  // Only the position along the strip counts while a tab is carried.
  const int over = TabIndexAtPoint(point.x, m_stripRect.CenterPoint().y);
  if (over < 0 || over == m_reorderIndex) return;
  MoveTab(m_reorderIndex, over);
  // The carried tab now sits at the new index; without this update the next move would carry its
  // neighbour.
  m_reorderIndex = over;
  Relayout();
}

void CMyTabCtrl::OnLButtonUp(UINT flags, CPoint point) {
  CWnd::OnLButtonUp(flags, point);
  if (m_reorderIndex < 0) return;
  m_reorderIndex = -1;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}

void CMyTabCtrl::OnLButtonDblClk(UINT flags, CPoint point) {
  CWnd::OnLButtonDblClk(flags, point);
  if (!m_floatOnDoubleClick) return;
  // Over a tab that tab's page floats; elsewhere on the control the whole control is passed on.
  if (CWnd* page = PageAtPoint(point.x, point.y)) CDragMgr::Instance().FloatPage(page, true);
  else CDragMgr::Instance().FloatPage(this, false);
}

// --- drag and drop --------------------------------------------------------------

void CMyTabCtrl::StartDrag() {
  if (m_tabs.empty()) return;
  TabDragState& state = DragState();
  // Cleared first, so nothing of an earlier drag, such as its target or zone, can act on this one.
  state = TabDragState();
  state.dragPage = GetSelectedPage();
  state.sourceTab = this;
  // A press on a tab drags that page alone; a press beside the tabs drags the whole control with
  // its pages.
  if (IsCursorOverTab()) {
    state.dragWindow = state.dragPage;
    state.dragKind = kDragOneTab;
  } else {
    state.dragWindow = this;
    state.dragKind = kDragTabGroup;
  }
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, kDragGroupTextSize);
  if (!memory) {
    ClearDragState();
    return;
  }
  if (char* text = static_cast<char*>(::GlobalLock(memory))) {
    std::snprintf(text, kDragGroupTextSize, "%d", m_dragGroup);
    ::GlobalUnlock(memory);
  }
  // The data source owns the memory and frees it with itself.
  COleDataSource source;
  source.CacheGlobalData(DragFormat(), memory);
  // Returns only after the drop or cancel. The drag-over and drop handlers run within this call,
  // which is why the state is filled before it and cleared at the end.
  source.DoDragDrop(DROPEFFECT_COPY);
  const HWND self = m_hWnd;
  // The drop may have destroyed this control with its panel.
  if (::IsWindow(self)) {
    if (CWnd* host = CDragMgr::Instance().FindHostOfTabCtrl(this)) {
      RECT empty = {0, 0, 0, 0};
      host->SendMessage(kMsgShowDragOutline, reinterpret_cast<WPARAM>(&empty), 0);
    }
  }
  CDragMgr::Instance().HideDragOutline();
  ClearDragState();
}

// Decides whether the drag in progress concerns this control. A false result with forwarded at 1
// means another group's drag, handed to the parent of the dragged page; with 0 the drag is not one
// of ours.
bool CMyTabCtrl::AcceptsDrag(UINT message, WPARAM wParam, LRESULT& forwarded) {
  forwarded = 0;
  const TabDragState& state = DragState();
  auto* info = reinterpret_cast<COleDropInfo*>(wParam);
  if (!state.dragPage || !state.sourceTab || !info || !info->dataObject) return false;
  // Only the toolkit's own drags carry the group in its own format.
  if (!info->dataObject->IsDataAvailable(DragFormat())) return false;
  int group = 0;
  // GetGlobalData hands over a copy that the caller must free, hence the GlobalFree after reading.
  if (HGLOBAL memory = info->dataObject->GetGlobalData(DragFormat())) {
    if (const char* text = static_cast<const char*>(::GlobalLock(memory))) {
      group = std::atoi(text);
      ::GlobalUnlock(memory);
    }
    ::GlobalFree(memory);
  }
  if (group != m_dragGroup) {
    CWnd* source = state.dragPage->GetParent();
    if (source && source != this && source->GetSafeHwnd()) source->SendMessage(message, wParam, 0);
    forwarded = 1;
    return false;
  }
  return true;
}

void CMyTabCtrl::SendOutline(const RECT& rect) {
  // The outline is drawn by the host of the dragged page, not by the host of the control under the
  // cursor. SendMessage returns after handling, so the caller's local rectangle stays valid.
  CWnd* host = CDragMgr::Instance().FindHostOfPage(DragState().dragPage);
  if (host) host->SendMessage(kMsgShowDragOutline, reinterpret_cast<WPARAM>(&rect), 0);
}

// Maps a screen point to a drop zone and the rectangle to outline. The strip means merge with the
// whole page outlined; the page is split into nine fields, where the middle of each side docks
// there, the centre swaps and the corners do nothing.
int CMyTabCtrl::HitTest(CPoint screen, RECT& outline) const {
  const CRect strip = ToScreen(this, m_stripRect);
  const CRect page = ToScreen(this, m_pageRect);
  if (strip.PtInRect(screen)) {
    outline = page;
    return kZoneMerge;
  }
  if (!page.PtInRect(screen)) {
    outline = page;
    return kZoneNone;
  }
  const int width = page.Width();
  const int height = page.Height();
  const int column = ThirdOf(width, screen.x - page.left);
  const int row = ThirdOf(height, screen.y - page.top);
  CRect r = page;
  int zone = kZoneNone;
  // On a page of 300 by 300 at the origin, the point 50, 150 is column 1, row 2: the left zone,
  // with the outline from 0 to 150.
  if (column == 1 && row == 2) {
    zone = kZoneLeft;
    r.right -= width / 2;
  } else if (column == 2 && row == 1) {
    zone = kZoneTop;
    r.bottom -= height / 2;
  } else if (column == 2 && row == 2) {
    zone = kZoneSwap;
    // A third is cut from all four sides, so the outline matches the centre field.
    r.DeflateRect(width / 3, height / 3);
  } else if (column == 2 && row == 3) {
    zone = kZoneBottom;
    r.top += height / 2;
  } else if (column == 3 && row == 2) {
    zone = kZoneRight;
    r.left += width / 2;
  } else {
    // Corners get an empty outline, so none is shown there.
    r.SetRectEmpty();
  }
  outline = r;
  return zone;
}

void CMyTabCtrl::ShowDropOutline(CPoint screen) {
  RECT outline;
  // Kept in the member as well, because DoDrop uses the zone last shown while dragging.
  m_dropZone = HitTest(screen, outline);
  DragState().dropZone = m_dropZone;
  SendOutline(outline);
}

LRESULT CMyTabCtrl::OnDragOver(WPARAM wParam, LPARAM) {
  LRESULT forwarded = 0;
  if (!AcceptsDrag(kMsgDragOver, wParam, forwarded)) return forwarded;
  const TabDragState& state = DragState();
  CPoint screen = reinterpret_cast<COleDropInfo*>(wParam)->point;
  // The drop point comes in client coordinates, while HitTest works on the screen.
  ClientToScreen(&screen);
  // A page dragged over its own control gets an outline only if other tabs remain and the cursor
  // is off the tabs; a lone page cannot be split from itself.
  if (state.dragPage->GetParent() != this || (GetTabCount() > 1 && !IsCursorOverTab())) {
    ShowDropOutline(screen);
  } else {
    m_dropZone = kZoneNone;
    DragState().dropZone = kZoneNone;
    const RECT empty = {0, 0, 0, 0};
    SendOutline(empty);
  }
  return 2;
}

LRESULT CMyTabCtrl::OnDropEx(WPARAM wParam, LPARAM) {
  LRESULT forwarded = 0;
  if (!AcceptsDrag(kMsgDropEx, wParam, forwarded)) return 1;
  DoDrop();
  return 1;
}

void CMyTabCtrl::DoDrop() {
  TabDragState& state = DragState();
  if (!state.dragPage) return;
  state.targetTab = this;
  // Over the tab buttons the drop is always a merge, whatever zone the last drag-over left.
  const int zone = IsPointInTabButtons(CursorInClient()) ? kZoneMerge : m_dropZone;
  state.dropZone = zone;
  // A swap of a single tab needs a counterpart, the page now selected here; for a whole group no
  // page is named.
  if (zone == kZoneSwap && state.dragKind == kDragOneTab) state.targetPage = GetSelectedPage();
  // The tab is already in this control, so merging would change nothing.
  if (zone == kZoneMerge && state.sourceTab == this) return;
  CDragMgr::Instance().OnTabDrop();
}

// --- messages -------------------------------------------------------------------

static_assert(kMsgMarkTab == kActiveOrderShownMsg, "the pages and the tab control share the mark message");

// wParam is the page's window handle, as the pages that show active orders
// send it (CShowActiveOrderInterface); a handle no tab holds changes nothing.
LRESULT CMyTabCtrl::OnMarkTab(WPARAM wParam, LPARAM lParam) {
  const HWND page = reinterpret_cast<HWND>(wParam);
  if (!page) return -1;
  int index = -1;
  for (int i = 0; i < GetTabCount(); ++i)
    if (m_tabs[i].window == page) index = i;
  if (index < 0) return 0;
  // A value of 1 sets the mark and any other clears it; the relayout repaints the tab in its new
  // colour.
  m_tabs[index].marked = lParam == kMarkTab;
  Relayout();
  return 0;
}

LRESULT CMyTabCtrl::OnColorSchemeChanged(WPARAM, LPARAM) {
  LoadColors();
  // Colours do not affect the tab sizes, so a repaint is enough here, unlike a font change.
  Invalidate(FALSE);
  return 1;
}

LRESULT CMyTabCtrl::OnFontsChanged(WPARAM, LPARAM) {
  LoadFonts();
  return 1;
}

void CMyTabCtrl::FloatPageOut(CWnd* window) {
  if (window && window->GetSafeHwnd()) {
    // The tab goes first, which also hides the page; it is shown again below as a window of its
    // own.
    RemoveTabOfWindow(window);
    CRect r;
    window->GetWindowRect(&r);
    window->SetParent(nullptr);
    // The style changes after the page has left its parent, and SWP_FRAMECHANGED below makes
    // Windows apply the new caption and border. A page of 300 by 200 floats at 340 by 240.
    window->ModifyStyle(WS_CHILD, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);
    ::SetWindowPos(window->GetSafeHwnd(), HWND_TOPMOST, r.left, r.top, r.Width() + kTabFloatGrowth,
                   r.Height() + kTabFloatGrowth, SWP_SHOWWINDOW | SWP_FRAMECHANGED);
    window->CenterWindow();
    Relayout();
  }
  // The host learns whether pages remain or the panel is now empty. It is told even when the given
  // window was null or had no handle.
  const LPARAM action = m_tabs.empty() ? kDockPanelEmptied : kDockPageLeft;
  if (CWnd* host = CDragMgr::Instance().FindHostOfTabCtrl(this))
    host->SendMessage(kMsgDockCommand, reinterpret_cast<WPARAM>(GetParent()), action);
}
