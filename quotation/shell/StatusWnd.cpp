// The status window of the main frame's status panel.
#include "quotation/shell/StatusWnd.h"

#include <time.h>

#include <algorithm>

#include "quotation/chart/ChartSettings.h"
#include "quotation/controls/dialogs/DataTip.h"
#include "quotation/datalink/CommManager.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/StatusTicker.h"

namespace qshell {
namespace {

// Runs the status band at the bottom of the main frame: a title, three icons and a clock that
// doubles as a progress bar, with a scrolling marquee as a child window over the title.
// RecalcLayout stores the rectangles of LayoutStatus in m_layout, and painting, hit tests and
// partial repaints read them there. Timers drive the clock, the alarm's blinking and the marquee's
// scrolling. Connection state and menu come through g_connections, which may be null, and
// RunConnectionChoice carries out the chosen item. Prices go into the shared ticker, from which
// the marquee takes its pieces at each paint.
StatusConnections* g_connections = nullptr;

constexpr int BandHeight = 32;
constexpr int IconSize = 15, IconStep = 19, IconHit = 16;
constexpr int IconCount = 3;
constexpr COLORREF ClockGrey = RGB(0x81, 0x81, 0x81);
constexpr COLORREF ProgressColour = RGB(0x3C, 0x78, 0xC8);

CString LocalClock() {
  const time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  char text[16];
  strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

}  // namespace

// The pointer is not owned: the object must outlive its use here, or be replaced by null before it
// goes.
void SetStatusConnections(StatusConnections* connections) { g_connections = connections; }

namespace {
// The communication manager's connections: their count, summary and menu.
class ManagerConnections : public StatusConnections {
 public:
  int OpenCount(int* settingUp) override { return commlink::GetManager().CountConnections(settingUp); }
  CString StateText() override { return commlink::GetManager().GetStatusText().c_str(); }
  void BuildMenu(CMenu& menu) override {
    for (const commlink::MenuItem& item : commlink::GetManager().BuildStatusMenu(true)) Append(menu, item);
  }
  // The manager takes no connect mode, so the calls that RunConnectionChoice makes before
  // Reconnect have no effect here.
  void SetConnectMode(int, int) override {}
  void Reconnect(int marketClass, const char* server) override {
    commlink::GetManager().ToggleConnection(marketClass, server);
  }

 private:
  // An item, or a popup of the servers of a class (the popup goes with the
  // menu it is put in).
  static void Append(CMenu& menu, const commlink::MenuItem& item) {
    if (item.popup.empty()) {
      // An entry with neither id nor text stands for a separator.
      if (!item.id && item.text.empty()) menu.AppendMenu(MF_SEPARATOR, 0, static_cast<LPCSTR>(nullptr));
      else menu.AppendMenu(MF_STRING | (item.checked ? MF_CHECKED : 0), item.id, item.text.c_str());
      return;
    }
    CMenu popup;
    if (!popup.CreatePopupMenu()) return;
    for (const commlink::MenuItem& server : item.popup) Append(popup, server);
    // Detach hands the handle to the parent menu, which destroys its popups with itself. Without
    // it the local CMenu would destroy the popup at the end of this function.
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup.Detach()), item.text.c_str());
  }
};
std::unique_ptr<ManagerConnections> g_managerConnections;
}  // namespace

void InstallManagerConnections(bool on) {
  // The shared pointer is cleared before the object is deleted, so it cannot dangle. Connections
  // installed by someone else stay in place when on is false, and are replaced when it is true.
  if (g_connections == g_managerConnections.get()) g_connections = nullptr;
  g_managerConnections.reset(on ? new ManagerConnections : nullptr);
  if (on) g_connections = g_managerConnections.get();
}
StatusConnections* GetStatusConnections() { return g_connections; }

// OnPaint draws 1 in green, 3 in grey and 0 not at all. While progress lies between 0 and 1 the
// icon alternates with each tenth: 0.42 gives 4, even, so 1; 0.35 gives 3, odd, so 3. Outside that
// range, a connection being set up hides the icon.
int ConnectionImage(int open, int settingUp, float progress) {
  if (open <= 0) return 3;
  if (progress <= 0.0f || progress == 1.0f) return settingUp > 0 ? 0 : 1;
  if (progress > 1.0f) return settingUp > 0 ? 0 : 1;
  return (static_cast<int>(progress * 10.0f) % 2 == 0) ? 1 : 3;
}

CRect StatusLayout::IconRect(int index) const {
  // With icons.left at 100, icon 2 starts at 100 + 2 + 38 = 140 and ends at 155.
  const int left = icons.left + 2 + index * IconStep;
  const int top = icons.bottom - IconSize - 5;
  return CRect(left, top, left + IconSize, top + IconSize);
}

bool StatusIconTip(const StatusLayout& layout, CPoint point, StatusConnections* connections, CString* title,
                   CString* text) {
  for (int index = 0; index < 3; ++index) {
    CRect hit = layout.IconRect(index);
    // The hit area is a pixel wider than the icon but narrower than the step of 19, so
    // neighbouring areas do not overlap and the gaps between them give no tip.
    hit.right = hit.left + IconHit;
    if (!hit.PtInRect(point)) continue;
    if (index == 0) {
      *title = "连接/断开";
      *text = connections ? connections->StateText() : CString();
    } else if (index == 1) {
      *title = "信息提示";
      *text = "鼠标单击图标，打开信息提示列表。";
    } else {
      *title = "预警";
      *text = "鼠标单击图标，打开当前预警信息。";
    }
    return true;
  }
  return false;
}

// The parts are placed from right to left, each from the left edge of the one before, so the title
// takes what remains. A client of 800 by 40 with charWidth 7 gives the clock 737 to 800, the icons
// 676 to 736, the title 1 to 675 and the marquee 2 to 674.
StatusLayout LayoutStatus(const CRect& client, int charWidth) {
  CRect r = client;
  r.top += 2;
  r.bottom += 1;
  StatusLayout layout;
  const int stripTop = r.bottom - BandHeight;
  layout.clock = CRect(r.right - 9 * charWidth, stripTop, r.right, r.bottom);
  // wide enough for all three icons, so that none lies under the clock
  const int iconsWidth = 2 + IconCount * IconStep + 2;
  layout.icons = CRect(layout.clock.left - iconsWidth, stripTop + 1, layout.clock.left - 1, r.bottom - 1);
  layout.title = CRect(r.left + 1, stripTop, layout.icons.left - 1, r.bottom);
  // the marquee inside the title's frame
  layout.marquee = CRect(layout.title.left + 1, stripTop + 2, layout.title.right - 1, r.bottom - 4);
  return layout;
}

void RunConnectionChoice(StatusConnections& connections, UINT id, const CString& itemText, CWnd* activeFrame) {
  switch (id) {
    case 0:
      return;
    case 100:
      // The mode is set before reconnecting, and -1 stands in the place of a single market class.
      connections.SetConnectMode(0, -1);
      connections.Reconnect(-1, nullptr);
      return;
    case 110:
      if (activeFrame) activeFrame->SendMessage(WM_COMMAND, CommSettingsCommand, 0);
      return;
    case 200:
      if (activeFrame) activeFrame->SendMessage(WM_COMMAND, 200, 0);
      return;
    default: {
      // The low four bits of the id carry the market class, for a class's own item as well as for
      // a server item.
      const int marketClass = static_cast<int>(id & 0xF);
      connections.SetConnectMode(0, marketClass);
      // a class's own item ("连接<server>", "断开<server>") switches it; a
      // server item of a class's popup ("<server>", "<server> 已连接")
      // names the server
      CString server;
      if (id >= commlink::MenuServerBase) {
        server = itemText;
        // The state after the blank is cut off, so "host1 已连接" gives "host1"; a text without a
        // blank is used whole.
        const int blank = server.Find(' ');
        if (blank > 0) server = server.Left(blank);
      }
      // A null server tells Reconnect that the class itself was chosen. The pointer into the local
      // string is valid for the duration of the call.
      connections.Reconnect(marketClass, server.IsEmpty() ? nullptr : static_cast<const char*>(server));
    }
  }
}

BEGIN_MESSAGE_MAP(CQVStatusWnd, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_DESTROY()
ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

CQVStatusWnd::CQVStatusWnd(int mode) : m_mode(mode) {
  if (CWinApp* app = AfxGetApp()) m_title = app->GetProfileString("CLIENT_TITLE", "BOTTOMFIX_TITLE", "");
}

// The ticker's entries go with the status window.
CQVStatusWnd::~CQVStatusWnd() { FreeStatusIndexArray(); }

BOOL CQVStatusWnd::CreateStatus(CWnd* parent, UINT id) {
  // The size of 10 by 10 is provisional; OnSize lays the parts out again when the window gets its
  // real size.
  return CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW)), "离线状态",
                  WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent ? parent->GetSafeHwnd() : nullptr,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

int CQVStatusWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  SetWindowText("离线状态");
  m_clock = LocalClock();
  m_clockTimer = SetTimer(1, 1000, nullptr);
  // the animated picture, left of the title, when the program has one
  const CString picture = GetSystemPath(FolderKind::Setting) + "home.gif";
  if (::GetFileAttributesA(picture) != INVALID_FILE_ATTRIBUTES) {
    CRect client;
    GetClientRect(&client);
    const CRect area(client.left + 2, client.top + 5, 7 * CharWidth() + 4, client.bottom + 1);
    auto made = std::make_unique<CPictureEx>();
    // The picture is kept only if both creating and loading succeed, so RecalcLayout can take a
    // non-null m_picture as one that needs room.
    if (made->Create("", WS_CHILD | WS_VISIBLE | 7, area, this, 0xFFFF) && made->Load(picture)) {
      made->Draw();
      m_picture = std::move(made);
    } else if (made->GetSafeHwnd()) {
      // Create may have succeeded before Load failed, which would leave an empty child window on
      // the band.
      made->DestroyWindow();
    }
  }
  auto marquee = std::make_unique<CStatusMarquee>();
  // The marquee starts hidden with a size of one pixel; RecalcLayout gives it its place. If
  // creation fails, m_marquee stays null, which the other methods test for.
  if (marquee->CreateMarquee(this, CRect(0, 0, 1, 1))) {
    m_marquee = std::move(marquee);
    if (MarqueeShownInProfile()) m_marquee->ShowWindow(SW_SHOW);
  }
  return 0;
}

void CQVStatusWnd::OnDestroy() {
  if (m_clockTimer) KillTimer(m_clockTimer);
  if (m_blinkTimer) KillTimer(m_blinkTimer);
  m_clockTimer = m_blinkTimer = 0;
  CWnd::OnDestroy();
}

int CQVStatusWnd::CharWidth() {
  CClientDC dc(this);
  // The same font as in OnPaint, so that the clock's width of nine characters fits the text drawn
  // there.
  CFont* old = dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
  const int width = dc.GetTextExtent("A").cx;
  dc.SelectObject(old);
  // The fallback keeps the clock from getting no width when measuring fails.
  return width > 0 ? width : 7;
}

void CQVStatusWnd::RecalcLayout(bool nested) {
  // With a parent, the call passes on to one nested call that does the work below; the flag ends
  // the recursion there.
  if (!nested && GetParent()) {
    RecalcLayout(true);
    return;
  }
  CRect client;
  GetClientRect(&client);
  m_layout = LayoutStatus(client, CharWidth());
  if (m_marquee && m_marquee->GetSafeHwnd()) {
    // beside the animated picture when there is one
    CRect area = m_layout.marquee;
    if (m_picture && m_picture->GetSafeHwnd()) {
      CRect picture;
      m_picture->GetWindowRect(&picture);
      // GetWindowRect gives screen coordinates, while the marquee is placed in client coordinates.
      // A picture ending at 60 moves the marquee's left edge to at least 62.
      ScreenToClient(&picture);
      area.left = std::max(area.left, static_cast<LONG>(picture.right + 2));
    }
    // On a narrow window the picture can push the left edge past the right one; the width is then
    // set to 0 instead of turning negative.
    if (area.right < area.left) area.right = area.left;
    m_marquee->MoveWindow(&area, TRUE);
  }
}

bool CQVStatusWnd::MarqueeShown() const {
  // The marquee's own style bit is read, so the answer stays true while a parent window is hidden.
  return m_marquee && m_marquee->GetSafeHwnd() && (m_marquee->GetStyle() & WS_VISIBLE);
}

void CQVStatusWnd::ShowMarquee(bool show) {
  // The choice is stored even without a marquee window, so it applies at the next creation.
  // MarqueeShownInProfile takes any value but 0 as shown.
  if (CWinApp* app = AfxGetApp()) app->WriteProfileInt(MarqueeShownSection, MarqueeShownKey, show ? 5 : 0);
  if (!m_marquee || !m_marquee->GetSafeHwnd()) return;
  m_marquee->ShowWindow(show ? SW_SHOW : SW_HIDE);
  // Showing or hiding the marquee changes what can be seen of the title beneath it.
  Invalidate(FALSE);
}

void CQVStatusWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  RecalcLayout();
}

void CQVStatusWnd::Repaint(const CRect& area) {
  ++m_repaints;
  // No erasing is asked for, because OnPaint fills the whole client area itself.
  if (::IsWindow(m_hWnd)) InvalidateRect(&area, FALSE);
}

void CQVStatusWnd::SetProgress(float value) {
  // Only a repeated 0 is skipped; going back from another value to 0 must still repaint, to remove
  // the bar.
  if (value == 0.0f && m_progress == 0.0f) return;
  m_progress = value;
  // Before the first layout there is nothing to repaint, but the value is already stored for the
  // next paint.
  if (m_layout.icons.IsRectEmpty()) return;
  CRect first = m_layout.icons;
  // The connection icon lies in the first third of the strip, and its picture depends on the
  // progress.
  first.right = first.left + first.Width() / 3;
  Repaint(first);
  Repaint(m_layout.clock);
}

void CQVStatusWnd::UpdateIndexTicker(const StockUserInfo& code, long price, double amount) {
  // The qualifier reaches the free function; without it the member would call itself. The ticker
  // takes the price even before the window exists, and only the repainting is then left out.
  if (!qshell::UpdateIndexTicker(code, price, amount) || !GetSafeHwnd()) return;
  Invalidate(FALSE);
  if (m_marquee && m_marquee->GetSafeHwnd()) m_marquee->Refresh();
}

void CQVStatusWnd::Tick() {
  if (g_frameClosing) return;
  m_clock = LocalClock();
  Repaint(m_layout.clock);
  // OnPaint asks for the connection count, so this repaint each second is what brings a changed
  // state to the icon.
  Repaint(m_layout.icons);
}

void CQVStatusWnd::OnTimer(UINT_PTR id) {
  if (id == m_clockTimer) {
    Tick();
  } else if (id == m_blinkTimer && m_blink) {
    // The phase flips between 0 and 1 every 500 ms, so the alarm is red for half of each second.
    m_blinkPhase ^= 1;
    Repaint(m_layout.IconRect(2));
  }
}

LRESULT CQVStatusWnd::OnStatusMessage(WPARAM wParam, LPARAM) {
  // A wParam of 0 starts the blinking, any other value ends it. A repeated start keeps the running
  // timer, so the rhythm is not disturbed.
  if (wParam == 0) {
    m_blink = true;
    if (!m_blinkTimer) m_blinkTimer = SetTimer(2, 500, nullptr);
  } else {
    m_blink = false;
    m_blinkPhase = 0;
    if (m_blinkTimer) KillTimer(m_blinkTimer);
    m_blinkTimer = 0;
    // Removes a red square that may have been left by the last phase.
    Repaint(m_layout.icons);
  }
  return 0;
}

LRESULT CQVStatusWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The message number is obtained by a call at run time, so it is compared here, ahead of the
  // message map.
  if (message == RegisteredMessage(MessageId::CompileData)) return OnStatusMessage(wParam, lParam);
  return CWnd::WindowProc(message, wParam, lParam);
}

void CQVStatusWnd::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  // Everything is drawn on a bitmap in memory and copied once at the end, so the fills and texts
  // do not flicker.
  CDC dc;
  dc.CreateCompatibleDC(&paint);
  CBitmap surface;
  surface.CreateCompatibleBitmap(&paint, client.Width(), client.Height());
  CBitmap* oldSurface = dc.SelectObject(&surface);
  dc.FillSolidRect(&client, RGB(100, 100, 100));
  dc.SetBkMode(TRANSPARENT);
  CFont* oldFont = dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
  // the title
  dc.Draw3dRect(&m_layout.title, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNSHADOW));
  dc.SetTextColor(RGB(255, 255, 255));
  CRect title = m_layout.title;
  dc.DrawText(m_title, &title, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // the icons: connection, information, alarm (blinking while one is pending)
  int settingUp = 0;
  // Without connections the count is 0, which ConnectionImage turns into the grey icon.
  const int open = g_connections ? g_connections->OpenCount(&settingUp) : 0;
  const int image = ConnectionImage(open, settingUp, m_progress);
  if (image) {
    CRect r = m_layout.IconRect(0);
    dc.FillSolidRect(&r, image == 1 ? RGB(0, 200, 0) : RGB(160, 160, 160));
  }
  CRect info = m_layout.IconRect(1);
  dc.FillSolidRect(&info, RGB(0, 120, 215));
  if (m_blink && m_blinkPhase) {
    CRect alarm = m_layout.IconRect(2);
    dc.FillSolidRect(&alarm, RGB(230, 0, 0));
  }
  dc.Draw3dRect(&m_layout.icons, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
  // the clock over the progress
  dc.FillSolidRect(&m_layout.clock, ClockGrey);
  // The bar is cut at the full width: 0.5 of a 63 pixel clock fills 31 pixels, and values above 1
  // fill all of it. A negative progress draws no bar.
  if (m_progress >= 0.0f) {
    CRect done = m_layout.clock;
    done.right = done.left + static_cast<int>(done.Width() * std::min(m_progress, 1.0f));
    dc.FillSolidRect(&done, ProgressColour);
  }
  CRect clock = m_layout.clock;
  // Drawn after the bar so that the time stays readable on it, in the white set for the title.
  dc.DrawText(m_clock, &clock, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  dc.Draw3dRect(&m_layout.clock, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
  paint.BitBlt(0, 0, client.Width(), client.Height(), &dc, 0, 0, SRCCOPY);
  dc.SelectObject(oldFont);
  // A bitmap cannot be deleted while it is selected in a device context, and surface is destroyed
  // before dc; the old one therefore has to go back first.
  dc.SelectObject(oldSurface);
}

// ---- the marquee

namespace {
constexpr UINT_PTR MarqueeTimer = 3;
constexpr UINT MarqueeStepMs = 50;
constexpr int MarqueeStepPixels = 2;
constexpr int MarqueeGap = 12;       // between two pieces
constexpr int MarqueeBlockGap = 30;  // before each index's name

// The colour is looked up at each paint, so a changed setting shows at the next one; the given
// colour serves when there is no public data or no such item.
COLORREF MarqueeColour(int id, COLORREF otherwise) {
  CPublicData* data = GetPublicData();
  ColorProperty* item = data ? data->GetColorItem(id) : nullptr;
  return item ? item->GetColor() : otherwise;
}
}  // namespace

bool MarqueeShownInProfile() {
  CWinApp* app = AfxGetApp();
  return !app || app->GetProfileInt(MarqueeShownSection, MarqueeShownKey, 5) != 0;
}

BEGIN_MESSAGE_MAP(CStatusMarquee, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CStatusMarquee::CreateMarquee(CWnd* parent, const CRect& area) {
  if (!CreateEx(0, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW)), "跑马灯", WS_CHILD, area, parent, 0xFFFE))
    return FALSE;
  // The timer also runs while the marquee is hidden; Step then returns early, so showing it again
  // needs no restart.
  m_timer = SetTimer(MarqueeTimer, MarqueeStepMs, nullptr);
  return TRUE;
}

void CStatusMarquee::OnDestroy() {
  if (m_timer) KillTimer(m_timer);
  m_timer = 0;
  CWnd::OnDestroy();
}

void CStatusMarquee::Refresh() {
  if (GetSafeHwnd() && (GetStyle() & WS_VISIBLE)) Invalidate(FALSE);
}

int CStatusMarquee::LineWidth() {
  CClientDC dc(this);
  CFont* old = dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
  int width = 0;
  for (const MarqueePiece& piece : MarqueePieces())
    width += (width ? (piece.name ? MarqueeBlockGap : MarqueeGap) : 0) + dc.GetTextExtent(piece.text).cx;
  dc.SelectObject(old);
  return width;
}

int CStatusMarquee::Period() {
  CRect client;
  GetClientRect(&client);
  // The period is at least the client's width, so a short line leaves the window before it comes
  // round again: 172 pixels in a client of 300 give 330, a line of 500 gives 530. The added gap
  // also keeps it above 0, which the loop in OnPaint needs to end.
  return std::max(LineWidth(), static_cast<int>(client.Width())) + MarqueeBlockGap;
}

void CStatusMarquee::Step() {
  if (g_frameClosing || !(GetStyle() & WS_VISIBLE)) return;
  if (LineWidth() <= 0) return;
  // the line moves left; once it has moved a whole period it is where it
  // began
  m_offset += MarqueeStepPixels;
  // The comparison is not for equality, because the step may pass the period, and the period
  // shrinks when the texts get shorter.
  if (m_offset >= Period()) m_offset = 0;
  Invalidate(FALSE);
}

void CStatusMarquee::OnTimer(UINT_PTR id) {
  if (id == m_timer) Step();
  else CWnd::OnTimer(id);
}

void CStatusMarquee::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty()) return;
  CDC dc;
  dc.CreateCompatibleDC(&paint);
  CBitmap surface;
  surface.CreateCompatibleBitmap(&paint, client.Width(), client.Height());
  CBitmap* oldSurface = dc.SelectObject(&surface);
  dc.FillSolidRect(&client, MarqueeColour(4, RGB(0, 0, 0)));
  dc.SetBkMode(TRANSPARENT);
  CFont* oldFont = dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
  const COLORREF name = MarqueeColour(77, RGB(255, 255, 0)), up = MarqueeColour(9, RGB(255, 0, 0)),
                 down = MarqueeColour(10, RGB(0, 255, 0)), flat = MarqueeColour(11, RGB(255, 255, 255));
  // the line, and behind it the line again as it comes in from the right
  const std::vector<MarqueePiece> pieces = MarqueePieces();
  const int period = Period();
  // With an offset of 100, a period of 330 and a client of 300, copies start at -100 and 230.
  for (int start = client.left - m_offset; start < client.right; start += period) {
    int x = start;
    for (const MarqueePiece& piece : pieces) {
      if (x != start) x += piece.name ? MarqueeBlockGap : MarqueeGap;
      const int width = dc.GetTextExtent(piece.text).cx;
      // Pieces outside the window are not drawn, but x still advances by their width, so the
      // visible ones keep their places.
      if (x + width >= client.left && x <= client.right) {
        dc.SetTextColor(piece.name ? name : piece.sign > 0 ? up : piece.sign < 0 ? down : flat);
        CRect cell(x, client.top, x + width, client.bottom);
        // DT_NOPREFIX keeps a '&' in a name from being taken as an underline mark.
        dc.DrawText(piece.text, &cell, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      }
      x += width;
    }
  }
  paint.BitBlt(0, 0, client.Width(), client.Height(), &dc, 0, 0, SRCCOPY);
  dc.SelectObject(oldFont);
  dc.SelectObject(oldSurface);
}

void CQVStatusWnd::OnMouseMove(UINT flags, CPoint point) {
  CString title, text;
  if (m_layout.icons.PtInRect(point) && StatusIconTip(m_layout, point, g_connections, &title, &text)) {
    // The tip is anchored just above the strip, at the pointer's horizontal position, so it does
    // not cover the icons.
    CPoint at(point.x, m_layout.icons.top - 3);
    ClientToScreen(&at);
    PopupDataTip(at.x, at.y, title, text, DTF_ATPOINT | DTF_BOTTOMALIGN, this, FALSE);
  }
  CWnd::OnMouseMove(flags, point);
}

void CQVStatusWnd::OnLButtonDown(UINT flags, CPoint point) {
  CRect hit = m_layout.IconRect(0);
  hit.right = hit.left + IconHit;
  if (g_connections && hit.PtInRect(point)) {
    CMenu menu;
    if (!menu.CreatePopupMenu()) return;
    g_connections->BuildMenu(menu);
    CWnd* frame = nullptr;
    if (auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd())) frame = main->MDIGetActive();
    if (!frame) {
      // Both commands are sent to the active page frame, and RunConnectionChoice does nothing for
      // them without one.
      menu.EnableMenuItem(110, MF_BYCOMMAND | MF_GRAYED);
      menu.EnableMenuItem(200, MF_BYCOMMAND | MF_GRAYED);
    }
    CPoint at = point;
    ClientToScreen(&at);
    const UINT chosen = static_cast<UINT>(
        menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, this, nullptr));
    if (!chosen) return;  // closed without a choice
    CString text;
    // The text must be read while the menu still exists. RunConnectionChoice takes the server's
    // name from it, since the id holds just the class.
    menu.GetMenuString(chosen, text, MF_BYCOMMAND);
    RunConnectionChoice(*g_connections, chosen, text, frame);
  } else if (m_layout.IconRect(2).PtInRect(point)) {
    // the alarm icon: the alarm list of the active page frame
    if (auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd()))
      if (CWnd* frame = main->MDIGetActive()) frame->SendMessage(WM_COMMAND, AlarmListCommand, 0);
  }
  CWnd::OnLButtonDown(flags, point);
}

}  // namespace qshell
