/*
 * Draws label and value rows for one chart mode in a small window and keeps its size, visibility
 * and collapse state in step with the data. SetData hides the box on an empty list; otherwise it
 * sets the mode through SetMode, shows the box, copies the values and asks for a repaint, which
 * WindowProc passes to Paint and DrawRows. m_nMode holds the row mode in its low byte and the
 * fixed and collapsed flags above it. CreateBox must come first: the other calls do nothing
 * without a window, and its AutoSize measures the row height SetMode multiplies.
 */
#include "quotation/controls/palette/CutPageBox.h"

#include <cstdlib>
#include <cstring>

#include "quotation/controls/menus/DrawUtils.h"

namespace {
// Not owned here. Null selects the built-in default host, and an installed host must stay alive as
// long as boxes exist, since painting and message handling call it.
CutPageBoxHost* g_boxHost = nullptr;
const char* const kDefaultLabels[] = {"时间", "最新", "涨跌", "均价", "手数"};
const char* const kIndexLabels[] = {"时间", "指数", "涨跌", "手数"};
const char* const kTickLabels[] = {"时间", "最新", "涨跌", "跳动量"};
// Indexed by row / 2. Slot 9 belongs to the net value and interest modes, because the K-line mode
// stops at 18 rows, which is slot 8.
const char* const kKLineLabels[] = {"时间", "开盘", "最高", "最低", "收盘", "总量", "金额", "涨跌", "换手", "净值"};
const char* const kInterestLabel = "利息";
// For example 01021430 is read as 1021430 and lies below the limit, while 20240102 lies above it.
constexpr unsigned kLastStamp = 12319999;  // MMDDhhmm up to here, a date YYYYMMDD above
// Turns black into white and the reverse, so the frame stands out. A channel near the middle
// hardly changes: 128 becomes 127.
COLORREF CutPageComplement(COLORREF c) { return RGB(255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c)); }
}  // namespace

// The names are compared byte for byte, so a caller's literal must match the table exactly. An
// unknown name gives white rather than an error.
COLORREF CutPageBoxHost::ChartColor(const char* name) {
  struct Entry {
    const char* name;
    COLORREF colour;
  } static const table[] = {
      {"背景", RGB(0, 0, 0)},     {"代码文本", RGB(192, 192, 192)}, {"日期/时间", RGB(0, 255, 255)},
      {"上涨", RGB(255, 80, 80)}, {"下跌", RGB(0, 255, 0)},         {"平盘", RGB(255, 255, 255)},
      {"现手", RGB(255, 255, 0)}, {"成交额", RGB(0, 255, 255)},     {"固定文本", RGB(192, 192, 192)},
  };
  for (const Entry& e : table)
    if (std::strcmp(e.name, name) == 0) return e.colour;
  return RGB(255, 255, 255);
}

// The host is looked up anew at each call, so a newly installed one takes effect at the next
// paint. The default host is built on first use.
CutPageBoxHost& GetCutPageBoxHost() {
  static CutPageBoxHost standIn;
  return g_boxHost ? *g_boxHost : standIn;
}
void SetCutPageBoxHost(CutPageBoxHost* host) { g_boxHost = host; }

IMPLEMENT_DYNCREATE(CCutPageBox, CWnd)

CCutPageBox::CCutPageBox(CWnd* view, BOOL child) : m_className("CCutPageBox") {
  RegisterBoxClass(view, m_className);
  // Nine empty entries let AutoSize and DrawRows run before the first SetData. The tenth value is
  // drawn only when a copied list brings it.
  m_values.SetSize(9);
  m_pStock = new StockUserInfo;
  if (child) m_pView = view;
  m_bChild = BYTE(child ? 1 : 0);
  m_rcPin.SetRectEmpty();
  m_rcExpanded.SetRectEmpty();
  // No row mode is set yet, so RowCount answers its default of 10 until SetMode stores a mode bit.
  m_nMode = BoxFixed;
}

CCutPageBox::~CCutPageBox() {
  // The window goes first, while the pin button object still exists, because the WM_DESTROY case
  // uses it. Left to the base destructor, this class's WindowProc would no longer be reached.
  if (m_hWnd) DestroyWindow();
  delete m_pPinButton;
  delete m_pStock;
  delete m_pBackBrush;
}

// Counts labels and values together, so 18 rows are nine pairs. The tests run in order of
// precedence: K-line wins when several bits are set, and the trend mode takes the default of 10.
int CCutPageBox::RowCount(int mode) {
  if (mode & BoxModeKLine) return 18;
  if (mode & BoxModeIndex) return 8;
  if (mode & (BoxModeNetValue | BoxModeInterest)) return 20;
  if (mode & BoxModeTick) return 8;
  return 10;
}

const char* CCutPageBox::Label(int mode, int row) {
  const int k = row / 2;
  if (mode & (BoxModeKLine | BoxModeNetValue | BoxModeInterest)) {
    // Row 18 gives k = 9. Interest alone shows its own label; with the net value bit also set, the
    // net value label wins.
    if (k == 9) return (mode & BoxModeInterest) && !(mode & BoxModeNetValue) ? kInterestLabel : kKLineLabels[9];
    return k < 9 ? kKLineLabels[k] : "";
  }
  if (mode & BoxModeIndex) return k < 4 ? kIndexLabels[k] : "";
  if (mode & BoxModeTick) return k < 4 ? kTickLabels[k] : "";
  return k < 5 ? kDefaultLabels[k] : "";
}

void CCutPageBox::RegisterBoxClass(CWnd* view, const CString& className) {
  delete m_pBackBrush;
  m_pBackBrush = new CBrush(view ? GetCutPageBoxHost().ChartColor("背景") : RGB(0, 0, 0));
  WNDCLASSA existing{};
  // Registering the same class name twice in a module fails, so later boxes reuse the class that
  // is already there.
  if (::GetClassInfo(AfxGetInstanceHandle(), className, &existing)) return;
  WNDCLASSA wc{};
  // MFC subclasses the window while creating it, so messages still reach WindowProc although the
  // class itself names the default procedure.
  wc.lpfnWndProc = ::DefWindowProc;
  wc.hInstance = AfxGetInstanceHandle();
  wc.hCursor = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(BoxCursorId));
  if (!wc.hCursor) wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = HBRUSH(m_pBackBrush->GetSafeHandle());
  wc.lpszClassName = className;
  if (!::RegisterClass(&wc)) AfxThrowResourceException();
}

BOOL CCutPageBox::CreateBox(CWnd* placement, CWnd* parent, const CString& className) {
  m_pParent = parent ? parent : CWnd::GetDesktopWindow();
  CRect r(0, 0, 0, 0);
  if (placement && placement->GetSafeHwnd()) {
    // A child is placed in client coordinates and a popup in screen coordinates, hence the two
    // kinds of rectangle.
    if (m_bChild) {
      placement->GetClientRect(&r);
    } else {
      placement->GetWindowRect(&r);
    }
  }
  const DWORD style = m_bChild ? WS_CHILD | WS_CLIPSIBLINGS : WS_POPUP | WS_CLIPSIBLINGS | WS_BORDER;
  const int top = r.top + 30;
  if (!CreateEx(0, className, nullptr, style, r.left, top, 71, r.bottom - top, m_pParent->GetSafeHwnd(), nullptr))
    return FALSE;
  SendMessage(WM_SETFONT, WPARAM(GetCutPageBoxHost().BoxFont()), TRUE);
  // Replaces the provisional width of 71 and the height with measured ones. FALSE also lets the
  // size change show the window.
  AutoSize(FALSE);
  return TRUE;
}

// Takes the widest value, but at least the width of eight digits. It leaves the last measured
// extent in m_sizeText, whose height SetMode reuses, so it must run before SetMode can compute a
// height.
void CCutPageBox::AutoSize(BOOL keepHidden) {
  if (!m_hWnd) return;
  CClientDC dc(this);
  HGDIOBJ old = ::SelectObject(dc.m_hDC, GetCutPageBoxHost().BoxFont());
  int width = -1;
  for (INT_PTR i = 0; i < m_values.GetSize(); i++) {
    m_sizeText = dc.GetTextExtent(m_values[i]);
    width = std::max(width, int(m_sizeText.cx));
  }
  const CSize wide = dc.GetTextExtent("19990909");
  if (wide.cx > width) {
    m_sizeText = wide;
    width = wide.cx;
  }
  ::SelectObject(dc.m_hDC, old);
  width += 2;
  const int lines = (m_nMode & BoxModeKLine) ? 18 : (m_nMode & BoxModeTrend) ? 10 : (m_nMode & BoxModeIndex) ? 8 : 1;
  // With text 12 pixels high, ten trend rows give 12 * 10 + 2 = 122.
  const int height = m_sizeText.cy * lines + 2;
  CRect now;
  GetWindowRect(&now);
  // An unchanged size ends here, so such a call does not show a hidden box either.
  if (now.Width() == width && now.Height() == height) return;
  UINT flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW;
  if (keepHidden && !IsWindowVisible()) flags &= ~SWP_SHOWWINDOW;
  SetWindowPos(nullptr, 0, 0, width, height, flags);
}

void CCutPageBox::SetMode(int mode, CWnd* view) {
  if (m_pView != view) m_pView = view;
  if (!m_hWnd) return;
  CRect now;
  GetWindowRect(&now);
  int height = now.Height();
  if (mode & (BoxModeIndex | BoxModeTrend | BoxModeKLine | BoxModeNetValue | BoxModeInterest | BoxModeTick)) {
    // Replaces the row mode but carries over the two state flags: 0x302 with mode 0x04 becomes
    // 0x304. A mode without a row bit skips this block and leaves mode and height alone.
    m_nMode = mode | (m_nMode & (BoxFixed | BoxCollapsed));
    const int lines = (mode & BoxModeKLine)                          ? 18
                      : (mode & BoxModeTrend)                        ? 10
                      : (mode & (BoxModeNetValue | BoxModeInterest)) ? 20
                                                                     : 8;
    height = m_sizeText.cy * lines + 2;
  }
  if (m_pView && height != now.Height())
    SetWindowPos(nullptr, 0, 0, now.Width(), height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void CCutPageBox::SetData(CStringArray* values, StockUserInfo* stock, int mode, CWnd* view, int) {
  if (!m_hWnd) return;
  BringWindowToTop();
  if (!values || values->GetSize() == 0) {
    if (IsWindowVisible()) ShowBox(FALSE);
    return;
  }
  CWnd* main = AfxGetMainWnd();
  // While the main window is hidden or minimised the new values are dropped, not kept for later,
  // and the box stays as it is.
  if (main && main->GetSafeHwnd() && (!main->IsWindowVisible() || main->IsIconic())) return;
  SetMode(mode, view);
  if (!IsWindowVisible()) ShowBox(TRUE);
  // A caller may hand the box its own list to change only mode or visibility; there is nothing to
  // copy then.
  if (values == &m_values) return;
  m_values.Copy(*values);
  // The contents go into the box's own object, so the caller keeps its pointer. Null leaves the
  // previous stock in place.
  if (stock) m_pStock->Copy(stock);
  InvalidateRect(nullptr, FALSE);
}

void CCutPageBox::ShowBox(BOOL show) {
  if (!m_hWnd) return;
  const BOOL visible = IsWindowVisible();
  int change = 0;
  // Only bits 0x40 and 0x80 are tested below: 0x57 holds the first and 0x97 the second, so one
  // value never both shows and hides.
  if (show && !visible) change = 0x57;
  if (!show && visible) change = 0x97;
  if (change & 0x40) ShowWindow(SW_SHOW);
  if (change & 0x80) ShowWindow(SW_HIDE);
  if (change) BringWindowToTop();
  // A call that changes nothing stores 0, so the next real show or hide differs from it and
  // repaints again.
  if (change != m_nLastShow) {
    m_nLastShow = change;
    if (change) InvalidateRect(nullptr, TRUE);
  }
}

// Here a, b, d and e are the left, top, right and bottom edges, m is the label margin and f the
// row count. Even rows draw a label, and the odd row after it draws the value with the same row /
// 2. It changes the font and text alignment of the DC and restores both at the end.
void CCutPageBox::DrawRows(CDC* dc, int a, int b, int d, int e, int m, int f, int) {
  // A count of zero would divide by zero in the step.
  if (f <= 0) return;
  CutPageBoxHost& host = GetCutPageBoxHost();
  // A fraction keeps rounding from adding up: with a height of 125 and ten rows the step is 12.5,
  // so row 1 is offset by 12 and row 3 by 37.
  const float step = float(e - b) / float(f);
  HGDIOBJ oldFont = ::SelectObject(dc->m_hDC, host.BoxFont());
  const UINT oldAlign = dc->GetTextAlign();
  const bool kline = (m_nMode & BoxKLineModes) != 0;
  // Without the mask the fixed flag would make the comparison with BoxModeIndex fail.
  const int mode = m_nMode & 0xFF;
  auto signColour = [&](const CString& s) {
    if (s.IsEmpty()) return host.ChartColor("平盘");
    return host.ChartColor(s[0] == '+' ? "上涨" : s[0] == '-' ? "下跌" : "平盘");
  };
  for (int v = 0; v < f; v++) {
    const int y = b + 2 + int(v * step);
    if (v % 2 == 0) {
      dc->SetTextAlign(TA_LEFT | TA_TOP);
      dc->SetTextColor(host.ChartColor("代码文本"));
      dc->TextOut(a + m + (v == 0 ? m_rcPin.Width() : 0), y, Label(mode, v));
      continue;
    }
    const int k = v / 2;
    // A list shorter than the mode's rows draws nothing for the rows it lacks.
    if (k >= m_values.GetSize()) continue;
    const CString entry = m_values[k];
    // The first character of an entry is a marker, such as the sign that picks the colour, and is
    // not drawn. Entries 8 and 9 have no marker and are drawn whole.
    const CString bare = entry.IsEmpty() ? entry : entry.Mid(1);
    dc->SetTextAlign(TA_RIGHT | TA_TOP);
    switch (k) {
      case 0: {
        if (entry.IsEmpty()) break;
        dc->SetTextColor(host.ChartColor("日期/时间"));
        // Base 10 keeps a leading zero from meaning octal.
        const unsigned long number = std::strtoul(entry, nullptr, 10);
        if (!kline || number > kLastStamp) {
          dc->TextOut(d + 2, y, bare);
          break;
        }
        CString day, time;
        day.Format("%04d", int(number / 10000));
        time.Format("%04d", int(number % 10000));
        const int w = dc->GetTextExtent(bare).cx;
        dc->SetTextAlign(TA_LEFT | TA_TOP);
        // Day and time each take half the full width. With w = 48 the day starts at d - 46 and the
        // time at d - 22, so they meet without a gap when both halves are equally wide.
        dc->TextOut(d + 2 - w, y, day);
        dc->SetTextColor(RGB(255, 255, 0));
        dc->TextOut(d + 2 - w / 2, y, time);
        break;
      }
      case 8:
      case 9:
        dc->SetTextColor(host.ChartColor("固定文本"));
        dc->TextOut(d + 2, y, entry);
        break;
      default: {
        // The sign colour is only the starting point; the tests below overwrite it for the
        // quantity and amount columns, whose position depends on the mode.
        COLORREF colour = signColour(entry);
        if (k == 3 && mode == BoxModeIndex) colour = host.ChartColor("现手");
        if (k == 4 && !kline) colour = host.ChartColor("现手");
        if (k == 5) colour = host.ChartColor("现手");
        if (k == 6) colour = host.ChartColor("成交额");
        dc->SetTextColor(colour);
        dc->TextOut(d + 2, y, bare);
        // Text is right aligned, so the arrow ends 10 pixels left of the value: for a value 30
        // wide, at d - 38.
        if (k == 2 && !kline && !entry.IsEmpty() && (entry[0] == '+' || entry[0] == '-'))
          dc->TextOut(d + 2 - dc->GetTextExtent(bare).cx - 10, y, entry[0] == '+' ? "↑" : "↓");
        break;
      }
    }
  }
  dc->SetTextAlign(oldAlign);
  ::SelectObject(dc->m_hDC, oldFont);
}

void CCutPageBox::Paint(CDC* target) {
  CRect client;
  GetClientRect(&client);
  CBufferDC dc(target->m_hDC, client);
  CutPageBoxHost& host = GetCutPageBoxHost();
  const COLORREF back = host.ChartColor("背景");
  // The view may supply the background; the plain fill is the fallback. One of them has to cover
  // the client area, since WM_ERASEBKGND erases nothing.
  if (!(m_pView && m_pView->GetSafeHwnd() && host.EraseViewBackground(m_pView, &dc, client)))
    dc.FillSolidRect(&client, back);
  dc.Draw3dRect(&client, CutPageComplement(back), CutPageComplement(back));
  dc.SetBkMode(TRANSPARENT);
  CRect used = client;
  if (!(m_nMode & BoxCollapsed)) {
    used.DeflateRect(3, 3);
    // With a client width of 71 the rows span 2 to 67. DrawRows gets 66 as its right edge and adds
    // 2, so values end at 68, three pixels inside the frame.
    used.OffsetRect(-1, 0);
    DrawRows(&dc, used.left, used.top, used.right - 1, used.bottom - 1, 1, RowCount(m_nMode & 0xFF));
  }
  CImageList* images = host.SharedImages();
  if (images && images->GetSafeHandle())
    images->Draw(&dc, (m_nMode & BoxCollapsed) ? 100 : 99, CPoint(used.right - 16, used.top), ILD_TRANSPARENT);
}

// Gives the coordinates MoveWindow expects: relative to the parent's client area for a child,
// screen coordinates for a popup.
CRect CCutPageBox::RectInParent() const {
  CRect r;
  GetWindowRect(&r);
  if (m_bChild && ::GetParent(m_hWnd)) CWnd::FromHandle(::GetParent(m_hWnd))->ScreenToClient(&r);
  return r;
}

void CCutPageBox::ToggleCollapsed() {
  if (!(m_nMode & BoxCollapsed)) {
    // The flag changes before MoveWindow, because the move repaints at once and Paint has to see
    // the new state.
    m_nMode |= BoxCollapsed;
    m_rcExpanded = RectInParent();
    MoveWindow(m_rcExpanded.left, m_rcExpanded.top, 30, 20);
  } else {
    m_nMode &= ~BoxCollapsed;
    // The stub may have been dragged, so the box reopens where it is now and takes only its size
    // from the saved rectangle.
    const CRect now = RectInParent();
    MoveWindow(now.left, now.top, m_rcExpanded.Width(), m_rcExpanded.Height());
  }
}

// Forwards the key as WM_KEYDOWN, system keys included. The main window also gets the focus;
// without one, an ordinary key goes to the page view and a system key is dropped.
void CCutPageBox::SendKey(UINT key, bool activatePage) {
  CutPageBoxHost& host = GetCutPageBoxHost();
  CWnd* target = host.TopLevelMainWnd();
  if (target && target->GetSafeHwnd()) {
    target->SetFocus();
  } else {
    target = activatePage ? host.ActivatePageView() : nullptr;
  }
  if (target && target->GetSafeHwnd()) target->SendMessage(WM_KEYDOWN, key, LPARAM(0xFFFF0000));
}

LRESULT CCutPageBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  CutPageBoxHost& host = GetCutPageBoxHost();
  // The casts through short keep negative coordinates, which occur left of or above the client
  // area. The point has meaning only in the mouse cases.
  const CPoint pt(short(LOWORD(lParam)), short(HIWORD(lParam)));
  auto inCorner = [&](CPoint p) {
    CRect client;
    GetClientRect(&client);
    return CRect(client.right - 16, client.top, client.right, client.top + 16).PtInRect(p);
  };
  switch (message) {
    case WM_CREATE: {
      LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      if (r == -1) return -1;
      // Kept in a member because its address, not its value, is handed to the button below.
      m_crBack = host.ChartColor("背景");
      m_pPinButton = new CQelButton;
      m_pPinButton->Create("", WS_CHILD | BS_OWNERDRAW, m_rcPin, this, BoxPinButtonId);
      m_pPinButton->LoadBitmaps((m_nMode & BoxFixed) ? BoxPinnedBitmap : BoxUnpinnedBitmap);
      m_pPinButton->SetFlatStyle(1);
      m_pPinButton->SetTooltipText("固定显示");
      m_pPinButton->SetBkColorRef(&m_crBack);
      m_pPinButton->ShowWindow(SW_HIDE);
      return r;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      CDC* dc = BeginPaint(&ps);
      Paint(dc);
      EndPaint(&ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_SIZE:
      CWnd::WindowProc(message, wParam, lParam);
      // The window class asks for no redraw on resize, and rows and frame depend on the size, so
      // the whole client area is invalidated.
      InvalidateRect(nullptr, TRUE);
      return 0;
    case WM_MOVING: {
      CWnd::WindowProc(message, wParam, lParam);
      if (m_bChild) {
        CClientDC dc(this);
        Paint(&dc);
        return TRUE;
      }
      // Windows passes the proposed rectangle by pointer; changing it and returning TRUE moves the
      // box there instead.
      auto* r = reinterpret_cast<RECT*>(lParam);
      CRect area;
      if (r && host.MainFrameWorkArea(area)) {
        const int w = r->right - r->left, h = r->bottom - r->top;
        if (r->left < area.left) r->left = area.left;
        if (r->top < area.top) r->top = area.top;
        // With an area ending at 1000 and a box 71 wide, a left edge of 960 becomes 929. This runs
        // after the left clamp, so a box wider than the area lines up on the right.
        if (r->left + w > area.right) r->left = area.right - w;
        if (r->top + h > area.bottom) r->top = area.bottom - h;
        r->right = r->left + w;
        r->bottom = r->top + h;
      }
      return TRUE;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      if (inCorner(pt)) {
        ToggleCollapsed();
        return 0;
      } else {
        CWnd::WindowProc(message, wParam, lParam);
        CPoint screen = pt;
        ClientToScreen(&screen);
        // A press on the body is reported as a press on a caption, which starts the system's own
        // move loop. That message takes screen coordinates, hence the conversion.
        PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
        return 0;
      }
    case WM_MOUSEMOVE:
      if (m_pPinButton) {
        HCURSOR cursor = inCorner(pt) ? nullptr : ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(BoxCursorId));
        ::SetCursor(cursor ? cursor : ::LoadCursor(nullptr, IDC_ARROW));
      }
      break;
    case WM_LBUTTONUP:
      host.ActivatePageView();
      break;
    case WM_KEYDOWN:
      SendKey(UINT(wParam), true);
      return 0;
    case WM_SYSKEYDOWN:
      SendKey(UINT(wParam), false);
      return 0;
    case WM_CHAR:
      host.OpenKeyboardWizard(UINT(wParam));
      return 0;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of the command itself, so they are masked off before
      // comparing.
      if ((wParam & 0xFFF0) == SC_RESTORE) {
        host.MaximiseActiveChildFrame();
        return 0;
      }
      break;
    case WM_TIMER:
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == BoxPinButtonId) {
        m_nMode ^= BoxFixed;
        if (m_pPinButton) m_pPinButton->LoadBitmaps((m_nMode & BoxFixed) ? BoxPinnedBitmap : BoxUnpinnedBitmap);
        return 0;
      }
      break;
    case WM_DESTROY:
      // The parent gets WM_DESTROY before its children go, so the button window still exists here.
      // The object itself is freed in the destructor.
      if (m_pPinButton && m_pPinButton->m_hWnd) m_pPinButton->DestroyWindow();
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
