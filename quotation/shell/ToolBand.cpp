/*
 * Builds and runs the tool band of a frame: a host bar carrying the main tool bar and a row of
 * menu buttons. Create makes the band hidden; CreateMainToolBar later fills it, lays it out with
 * Place and decides whether it shows. Whether the band takes room in the frame depends on three
 * things together: the m_shown switch, the band's auto-hide state and its height, which
 * ApplyRebarVisibility turns into the rebar's visibility. The host's lock button decides between a
 * band that stays and one that appears on demand. The class owns the band, the bar and the buttons
 * until Destroy.
 */
#include "quotation/shell/ToolBand.h"

#include <stdint.h>
#include <stdio.h>

#include "platform/winstr.h"
#include "quotation/shell/DockBars.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/TradeArea.h"

namespace qshell {

// The order here is the order on the bar, and a command of 0 stands for a separator. Tips are set
// by position in this table, separators counted, while the glyph strip leaves separators out.
const std::vector<BandButton>& BandToolBarButtons() {
  static const std::vector<BandButton> buttons = {
      {30024, "分时走势", "分时"},   {30023, "技术分析", "K线"},   {0, nullptr, nullptr},     {29855, "1分钟线", "1"},
      {29856, "5分钟线", "5"},       {29857, "15分钟线", "15"},    {29858, "30分钟线", "30"}, {29859, "60分钟线", "60"},
      {29860, "日线", "日"},         {29861, "周线", "周"},        {29862, "月线", "月"},     {0, nullptr, nullptr},
      {28773, "窗口字体缩小", "A-"}, {28774, "窗口字体放大", "A+"}};
  return buttons;
}

// Left-to-right order of the buttons after the tool bar; Button also takes its captions from here.
const std::vector<std::pair<UINT, const char*>>& BandMenuButtons() {
  static const std::vector<std::pair<UINT, const char*>> buttons = {{ID_TREND_INDICATORS, "趋势指标"},
                                                                    {ID_OSCILLATORS, "摆动指标"},
                                                                    {ID_VOLUME_INDICATORS, "量仓指标"},
                                                                    {ID_ANALYSIS_PERIOD, "分析周期"}};
  return buttons;
}

// Buttons with these commands are destroyed whenever the main tool bar is rebuilt; those with
// other commands are found again and reused.
const std::vector<UINT>& BandExtraButtonIds() {
  static const std::vector<UINT> ids = {28775, 28776, 28777, 30060, 30002, 28778};
  return ids;
}

// Paints one cell per command into a 32-bit strip. The caller owns the returned bitmap and has to
// delete it; null means it could not be made.
HBITMAP PaintBandGlyphs() {
  std::vector<const BandButton*> faces;
  // Skipping separators makes cell numbers differ from table positions: 29855 is entry 3 of the
  // table but gets cell 2.
  for (const BandButton& button : BandToolBarButtons())
    if (button.command) faces.push_back(&button);
  const int cx = BandGlyphWidth * static_cast<int>(faces.size()), cy = BandGlyphHeight;
  void* bits = nullptr;
  HBITMAP strip = PlatformCreateBitmap32(cx, cy, &bits);
  if (!strip) return nullptr;
  HDC dc = ::CreateCompatibleDC(nullptr);
  // The former bitmap is selected back before the strip is returned, because a bitmap still
  // selected into a device context cannot be selected into another or deleted.
  HGDIOBJ old = ::SelectObject(dc, strip);
  HBRUSH mask = ::CreateSolidBrush(BandGlyphMask);
  const RECT all{0, 0, cx, cy};
  ::FillRect(dc, &all, mask);
  ::DeleteObject(mask);
  HGDIOBJ oldFont = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  ::SetBkMode(dc, TRANSPARENT);
  for (size_t i = 0; i < faces.size(); ++i) {
    RECT cell{static_cast<LONG>(i) * BandGlyphWidth, 0, static_cast<LONG>(i + 1) * BandGlyphWidth, cy};
    // the periods in the accent colour, the pages and the font in white
    const UINT id = faces[i]->command;
    // The accent goes by the id range, so a period command outside 29855 to 29862 would be drawn
    // in white.
    const COLORREF ink = id >= 29855 && id <= 29862 ? RGB(255, 200, 80) : RGB(235, 235, 235);
    ::SetTextColor(dc, ink);
    ::DrawText(dc, faces[i]->face, -1, &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ::GdiFlush();
    // the smoothed edges of the letters would keep some of the mask's
    // colour: each pixel becomes the ink or the mask
    if (bits) {
      // GDI may batch the drawing; the flush above makes the text reach the bitmap memory before
      // it is read here.
      auto* pixels = static_cast<uint8_t*>(bits);
      for (int y = 0; y < cy; ++y)
        for (int x = cell.left; x < cell.right; ++x) {
          uint8_t* px = pixels + (static_cast<size_t>(y) * cx + x) * 4;
          // The inks have green 200 and 235, so an edge pixel about half covered or more becomes
          // ink. The mask's own green has to stay below 100, or the background would turn into ink
          // as well.
          const bool inked = px[1] >= 100;  // the mask has no green, both inks much
          px[0] = inked ? GetBValue(ink) : GetBValue(BandGlyphMask);
          px[1] = inked ? GetGValue(ink) : GetGValue(BandGlyphMask);
          px[2] = inked ? GetRValue(ink) : GetRValue(BandGlyphMask);
        }
    }
  }
  ::SelectObject(dc, oldFont);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  return strip;
}

// Destroy leaves the pointers null and the button map empty, so it does no harm if it was already
// called.
CToolBand::~CToolBand() { Destroy(); }

// Works once per band: false while one exists or when the frame has no window. A null `app` means
// the default style instead of the saved one.
bool CToolBand::Create(CFrameWnd* frame, int top, CWinApp* app) {
  if (m_band || !frame || !frame->GetSafeHwnd()) return false;
  auto* band = new CAutoScalingToolBar;
  if (!band->Create(frame, ToolBandHeight, ToolBandTemplate)) {
    delete band;
    return false;
  }
  // The members are set after the window exists, so a failed call leaves the object without a band
  // and can be repeated.
  m_frame = frame;
  m_band = band;
  CToolBarDlg& host = band->Host();
  host.m_nTop = top;
  // The frame asks for the gold quotation page itself at start when the
  // layout is not restored; the host's own request would open it always.
  host.KillTimer(GoldQuotesTimer);
  const DWORD style =
      app ? static_cast<DWORD>(app->GetProfileInt(BarStateSection, MainBarStyleKey, MainBarDefaultStyle))
          : static_cast<DWORD>(MainBarDefaultStyle);
  // Of the saved style just the visible bit is used here.
  m_shown = (style & WS_VISIBLE) != 0;
  // hidden until the first page asks for the main tool bar
  band->ShowBar(FALSE);
  ApplyRebarVisibility();
  return true;
}

// Gives the band room in the frame's layout or takes it away. It reads the auto-hide state and the
// height, so it has to run after any change to them.
void CToolBand::ApplyRebarVisibility() {
  if (!m_band || !m_frame) return;
  // On demand the band takes no room; kept for good it pushes the pages down.
  CWnd& rebar = m_band->ReBar();
  const bool room = m_shown && !m_band->AutoHide() && m_band->BandHeight() > 0;
  // The window's own style bit is compared, not IsWindowVisible, which would also be false while a
  // parent is hidden. The layout is recalculated just when the bit has to change.
  if (::IsWindow(rebar.GetSafeHwnd()) && ((rebar.GetStyle() & WS_VISIBLE) != 0) != room) {
    rebar.ShowWindow(room ? SW_SHOWNA : SW_HIDE);
    m_frame->RecalcLayout();
  }
}

// Looks up without creating; the pointer still belongs to the band.
CButtonXP* CToolBand::FindButton(UINT command) const {
  auto it = m_buttons.find(command);
  return it == m_buttons.end() ? nullptr : it->second;
}

// Finds the button or makes it on first request. A new one is hidden and has an empty caption
// unless BandMenuButtons names it, so the caller shows it. The pointer ends with Destroy or, for
// the ids of BandExtraButtonIds, with the next rebuild of the tool bar.
CButtonXP* CToolBand::Button(UINT command) {
  if (CButtonXP* button = FindButton(command)) return button;
  if (!m_band || !::IsWindow(m_band->Host().GetSafeHwnd())) return nullptr;
  const char* caption = "";
  for (const auto& entry : BandMenuButtons())
    if (entry.first == command) caption = entry.second;
  auto* button = new CButtonXP(command);
  if (!button->Create(caption, WS_CHILD | BS_OWNERDRAW, CRect(0, 0, BandMenuButtonWidth, BandMenuButtonHeight),
                      &m_band->Host(), command)) {
    delete button;
    return nullptr;
  }
  // Stored after its window was made, so a failed button is tried anew at the next request.
  m_buttons[command] = button;
  return button;
}

// Builds the main tool bar, replacing an earlier one; the argument is ignored. The old bar is gone
// before the new one is made, so a failure leaves the band without a tool bar.
void CToolBand::CreateMainToolBar(UINT) {
  if (g_frameClosing || !m_band || !::IsWindow(m_band->Host().GetSafeHwnd())) return;
  if (m_toolBar) {
    // the old bar's extra buttons go with it; its shown state stays
    for (UINT id : BandExtraButtonIds()) {
      auto it = m_buttons.find(id);
      if (it == m_buttons.end()) continue;
      if (::IsWindow(it->second->GetSafeHwnd())) it->second->DestroyWindow();
      delete it->second;
      m_buttons.erase(it);
    }
    if (::IsWindow(m_toolBar->GetSafeHwnd())) m_toolBar->DestroyWindow();
    delete m_toolBar;
    m_toolBar = nullptr;
  }
  auto* bar = new CNewToolBar;
  if (!bar->CreateEx(&m_band->Host(), BandToolBarControlStyle, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_TOOLTIPS,
                     CRect(0, 0, 0, 0), BandToolBarId)) {
    delete bar;
    return;
  }
  m_toolBar = bar;
  // its buttons' states come from the frame (the page in front) as the
  // frame's own bars' do
  bar->SetOwner(m_frame);
  const std::vector<BandButton>& buttons = BandToolBarButtons();
  std::vector<UINT> ids;
  for (const BandButton& button : buttons) ids.push_back(button.command ? button.command : ID_SEPARATOR);
  // MFC tool bars need a button at least 7 pixels wider than its image, which the added 7
  // provides.
  bar->SetSizes(BandGlyphWidth + 7, ToolBandHeight - 2, BandGlyphWidth, BandGlyphHeight);
  bar->SetButtons(ids.data(), static_cast<int>(ids.size()));
  // If painting fails the bar still gets its commands and tips.
  if (HBITMAP strip = PaintBandGlyphs()) {
    bar->SetToolbarBitmap(strip, BandGlyphMask);
    ::DeleteObject(strip);
  }
  // The index counts separators too, as the bar's own items do.
  for (size_t i = 0; i < buttons.size(); ++i)
    if (buttons[i].command) bar->SetTipText(static_cast<int>(i), buttons[i].tip);
  for (const auto& entry : BandMenuButtons())
    if (CButtonXP* button = Button(entry.first)) button->ShowWindow(SW_SHOWNA);
  // Has to follow SetButtons, since the layout measures the bar's items.
  Place();
  // a band that shows does so on demand, unless its lock keeps it
  if (m_shown) {
    // Unlocked, the band goes to auto-hide and starts hidden. Locked, it shows at once unless
    // auto-hide was already on.
    if (!m_band->Host().m_lockBtn.m_bLocked && !m_band->AutoHide()) m_band->SetAutoHide(TRUE);
    if (m_band->AutoHide()) m_band->ShowBar(FALSE);
    else m_band->ShowBar(TRUE);
  } else {
    m_band->ShowBar(FALSE);
  }
  ApplyRebarVisibility();
}

// The TRUE asks MFC to disable buttons whose command has no handler. The states are asked of the
// owner set in CreateMainToolBar; a hidden band is skipped.
void CToolBand::UpdateButtons() {
  if (!Visible() || !m_toolBar || !::IsWindow(m_toolBar->GetSafeHwnd())) return;
  m_toolBar->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
}

// Lays out one row: the tool bar first, then the menu buttons in table order. Without a tool bar
// the buttons start at the left margin.
void CToolBand::Place() {
  if (!m_band || !::IsWindow(m_band->Host().GetSafeHwnd())) return;
  int x = BandToolBarLeft;
  if (m_toolBar && ::IsWindow(m_toolBar->GetSafeHwnd())) {
    int width = 0;
    const int count = static_cast<int>(m_toolBar->SendMessage(TB_BUTTONCOUNT));
    for (int i = 0; i < count; ++i) {
      CRect item;
      m_toolBar->GetItemRect(i, &item);
      // The bar becomes as wide as its rightmost item reaches, separators included.
      width = std::max(width, static_cast<int>(item.right));
    }
    m_toolBar->SetWindowPos(nullptr, x, 1, width, ToolBandHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    x += width + BandGap;
  }
  for (const auto& entry : BandMenuButtons()) {
    CButtonXP* button = FindButton(entry.first);
    // A missing button takes no room; those after it move left.
    if (!button || !::IsWindow(button->GetSafeHwnd())) continue;
    // The added 4 sets the buttons 2 pixels below the middle: a band 30 high with buttons 24 high
    // would give (30 + 4 - 24) / 2 = 5.
    button->SetWindowPos(nullptr, x, (ToolBandHeight + 4 - BandMenuButtonHeight) / 2, BandMenuButtonWidth,
                         BandMenuButtonHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    x += BandMenuButtonWidth + 2;
  }
}

// Switches the band on or off. Before the tool bar exists, switching on just records the wish,
// which CreateMainToolBar carries out later. Create reads the flag from the profile again, so a
// value set before it is lost.
void CToolBand::SetShown(bool show) {
  m_shown = show;
  if (!m_band) return;
  if (!show) {
    // no hovering while hidden
    if (m_band->AutoHide()) m_band->SetAutoHide(FALSE);
    m_band->ShowBar(FALSE);
  } else if (m_toolBar) {
    // Unlocked, switching on leaves the bar hidden until it is wanted; locked, it shows at once.
    if (!m_band->Host().m_lockBtn.m_bLocked) {
      m_band->SetAutoHide(TRUE);
      m_band->ShowBar(FALSE);
    } else {
      m_band->ShowBar(TRUE);
    }
  }
  ApplyRebarVisibility();
}

// Tells what is on screen, not the m_shown switch: a band on demand is switched on yet not visible
// while it hides.
bool CToolBand::Visible() const {
  return m_band && ::IsWindow(m_band->Host().GetSafeHwnd()) && m_band->Host().IsWindowVisible();
}

// The buttons and the tool bar are children of the band's host, so they go before the band.
// Windows already destroyed are skipped, but their objects are still deleted.
void CToolBand::Destroy() {
  for (auto& entry : m_buttons) {
    if (::IsWindow(entry.second->GetSafeHwnd())) entry.second->DestroyWindow();
    delete entry.second;
  }
  m_buttons.clear();
  if (m_toolBar) {
    if (::IsWindow(m_toolBar->GetSafeHwnd())) m_toolBar->DestroyWindow();
    delete m_toolBar;
    m_toolBar = nullptr;
  }
  delete m_band;
  m_band = nullptr;
  m_frame = nullptr;
}

// Describes the band as text: the band's place in frame coordinates, the tool bar and buttons in
// those of the host. Buttons are listed even when hidden.
std::string CToolBand::Describe() const {
  std::string out;
  if (!m_band) return "no tool band\n";
  CToolBarDlg& host = m_band->Host();
  const CRect screen = [&] {
    CRect r;
    host.GetWindowRect(&r);
    return r;
  }();
  CRect place = screen;
  if (m_frame) m_frame->ScreenToClient(&place);
  char line[256];
  snprintf(line, sizeof line, "tool band at %ld,%ld %ldx%ld %s, %s%s\n", long(place.left), long(place.top),
           long(place.Width()), long(place.Height()), host.IsWindowVisible() ? "shown" : "hidden",
           m_band->AutoHide() ? "on demand" : "kept", m_shown ? "" : ", switched off");
  out += line;
  auto inBand = [&](CWnd* wnd) {
    CRect r;
    wnd->GetWindowRect(&r);
    host.ScreenToClient(&r);
    return r;
  };
  if (m_toolBar && ::IsWindow(m_toolBar->GetSafeHwnd())) {
    const CRect r = inBand(m_toolBar);
    snprintf(line, sizeof line, "tool bar at %ld,%ld %ldx%ld:", long(r.left), long(r.top), long(r.Width()),
             long(r.Height()));
    out += line;
    const int count = static_cast<int>(m_toolBar->SendMessage(TB_BUTTONCOUNT));
    for (int i = 0; i < count; ++i) {
      const UINT id = m_toolBar->GetItemID(i);
      if (id == ID_SEPARATOR) {
        // Separators keep their place in the list: the bar begins with 30024, 30023, | and 29855,
        // each with its tip after the number.
        out += i ? ", |" : " |";
        continue;
      }
      out += (i ? ", " : " ") + std::to_string(id) + " " + static_cast<const char*>(m_toolBar->GetTipText(i));
      const LRESULT state = m_toolBar->SendMessage(TB_GETSTATE, id, 0);
      // TB_GETSTATE answers -1 for an unknown command; with all bits set it would otherwise read
      // as checked.
      if (state >= 0 && !(state & TBSTATE_ENABLED)) out += " (disabled)";
      if (state >= 0 && (state & TBSTATE_CHECKED)) out += " (checked)";
    }
    out += "\n";
  }
  for (const auto& entry : m_buttons) {
    CButtonXP* button = entry.second;
    if (!::IsWindow(button->GetSafeHwnd())) continue;
    const CRect r = inBand(button);
    CString caption;
    button->GetWindowText(caption);
    snprintf(line, sizeof line, "button %u %s at %ld,%ld %ldx%ld\n", entry.first, static_cast<const char*>(caption),
             long(r.left), long(r.top), long(r.Width()), long(r.Height()));
    out += line;
  }
  return out;
}

}  // namespace qshell
