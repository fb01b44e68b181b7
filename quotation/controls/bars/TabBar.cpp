/*
 * Keeps a list of records, each pairing an MDI child frame with the button the bar owns for it,
 * and turns clicks and menu commands into messages for those frames. A clicked button stores
 * itself as the bar's menu button and notifies the bar, which selects and activates the frame or
 * asks it to close. Adding or dropping a record ends in a WM_SIZE that lays the buttons out again.
 * Closing a frame can re-enter the bar before the first call returns, so records are searched for
 * again afterwards. The skin is loaded before tabs are added, since AddTab passes its path on.
 */
#include "quotation/controls/bars/TabBar.h"

#include <algorithm>
#include <vector>

#include "platform/paths.h"

#include "quotation/controls/menus/MenuToolBar.h"
#include "quotation/foundation/helpers/Drawing.h"

IMPLEMENT_DYNAMIC(CTabButton, CButton)
IMPLEMENT_DYNAMIC(CTabBar, CDialogBarBase)

namespace {
// Lead bytes of GBK pairs lie in 0x81 to 0xFE; a byte outside that range is a character of its
// own.
bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

CString ReadSkinPath(const CString& file, const CString& section, const char* key, const char* fallback) {
  char path[256] = {};
  ::GetPrivateProfileString(section, key, fallback, path, sizeof path, file);
  return path;
}

// The parent of an MDI child is the MDI client window, which carries out these requests and
// expects the child's handle in wParam. A null or already destroyed frame is ignored.
void MdiSend(CWnd* frame, UINT message) {
  if (!frame || !::IsWindow(frame->m_hWnd)) return;
  if (HWND client = ::GetParent(frame->m_hWnd)) ::SendMessage(client, message, WPARAM(frame->m_hWnd), 0);
}

bool IsZoomedFrame(CWnd* frame) { return frame && ::IsWindow(frame->m_hWnd) && ::IsZoomed(frame->m_hWnd); }

// A strip of frames of one size, each filled with its colour and, for the
// close box, crossed.
bool WriteStrip(const CString& path, int frameWidth, int height, std::vector<COLORREF> colours, bool cross) {
  // The frames lie side by side: four colours at a frame width of 20 give a strip 80 pixels wide.
  const int width = frameWidth * int(colours.size());
  HDC dc = ::CreateCompatibleDC(nullptr);
  HBITMAP bmp = PlatformCreateBitmap32(width, height, nullptr);
  HGDIOBJ old = ::SelectObject(dc, bmp);
  for (size_t i = 0; i < colours.size(); i++) {
    RECT r{int(i) * frameWidth, 0, int(i + 1) * frameWidth, height};
    HBRUSH b = ::CreateSolidBrush(colours[i]);
    ::FillRect(dc, &r, b);
    ::DeleteObject(b);
    if (cross) {
      HPEN pen = ::CreatePen(PS_SOLID, 2, RGB(255, 255, 255));
      HGDIOBJ op = ::SelectObject(dc, pen);
      ::MoveToEx(dc, r.left + 3, 3, nullptr);
      ::LineTo(dc, r.right - 3, height - 3);
      ::MoveToEx(dc, r.right - 3, 3, nullptr);
      ::LineTo(dc, r.left + 3, height - 3);
      ::SelectObject(dc, op);
      ::DeleteObject(pen);
    }
  }
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  const BOOL ok = PlatformSaveBitmapPNG(bmp, nullptr, platform::NativePath(path).c_str());
  ::DeleteObject(bmp);
  return ok != FALSE;
}

}  // namespace

CString WriteTabBarTheme(const CString& folder) {
  ::CreateDirectory(folder, nullptr);
  const CString theme = folder + "theme.ini";
  bool ok = WriteStrip(folder + "tabbar_background.png", 20, 40, {RGB(40, 40, 40)}, false);
  // The call stands left of ok, so this strip is still written when an earlier one failed, while
  // the failure is kept.
  ok = WriteStrip(folder + "tabbar_button.png", 20, 90,
                  {RGB(60, 60, 90), RGB(70, 70, 100), RGB(200, 100, 30), RGB(210, 110, 40)}, false) &&
       ok;
  ok = WriteStrip(folder + "tabbar_close.png", 14, 14, {RGB(150, 60, 20), RGB(230, 40, 40)}, true) && ok;
  ok = WriteStrip(folder + "tabbar_icon.png", 16, 16, {RGB(200, 160, 40)}, false) && ok;
  if (!ok) return CString();
  const char* keys[][2] = {{"tabbar_background", "tabbar_background.png"},
                           {"tabbar_btnbackground", "tabbar_button.png"},
                           {"tabbar_close", "tabbar_close.png"},
                           {"tabbar_icon", "tabbar_icon.png"}};
  // The entries hold the folder as well as the file name, so reading the theme does not depend on
  // the current directory.
  for (auto& k : keys)
    if (!::WritePrivateProfileString(TabBarSkinSection, k[0], folder + k[1], theme)) return CString();
  return theme;
}

CString VerticalText(const CString& text) {
  CString out;
  const char* p = text;
  for (int i = 0, n = text.GetLength(); i < n; i++) {
    out += p[i];
    // A lead byte takes its second byte along before the line break. The bound matters for a text
    // that ends in a lone lead byte, which then gets a line to itself.
    if (IsLeadByte((unsigned char)p[i]) && i + 1 < n) out += p[++i];
    out += '\n';
  }
  return out;
}

// ---- tab button ---------------------------------------------------------------------------
CTabButton::~CTabButton() {
  for (HBITMAP* b : {&m_bmpBmpBkgnd, &m_bmpClose, &m_bmpIcon})
    if (*b) ::DeleteObject(*b);
}

int CTabButton::LoadSkin(const CString& file, const CString& section) {
  struct Picture {
    const char* key;
    const char* fallback;
    HBITMAP* into;
    const char* failure;
  } pictures[] = {
      {"tabbar_btnbackground", ".\\res\\tabbar_button.png", &m_bmpBmpBkgnd, "加载m_bmpBmpBkgnd图片失败！"},
      {"tabbar_close", ".\\res\\tabbar_close.png", &m_bmpClose, "加载m_bmpClose图片失败！"},
      {"tabbar_icon", ".\\res\\tabbar_icon.ico", &m_bmpIcon, "加载m_bmpIcon图片失败！"},
  };
  // Loading can be repeated, as the old bitmap is deleted before its replacement is stored. The
  // first picture that fails ends the loop with a message, and those after it keep what they had.
  for (const Picture& p : pictures) {
    CString path = ReadSkinPath(file, section, p.key, p.fallback);
    if (*p.into) ::DeleteObject(*p.into);
    *p.into = LoadPngFile(path);
    if (!*p.into) {
      AfxMessageBox(p.failure);
      return 0;
    }
  }
  return 1;
}

CTabBar* CTabButton::Bar() const {
  if (!m_hWnd) return nullptr;
  // The permanent lookup finds just windows with a lasting C++ object, and the cast gives null
  // when the parent is some other kind of window.
  return dynamic_cast<CTabBar*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd)));
}

CRect CTabButton::CloseBox() const {
  CRect client;
  GetClientRect(&client);
  // The box is centred and ends 3 pixels above the bottom edge. A 20 by 90 tab gives left (20 -
  // 14) / 2 = 3 and top 90 - 17 = 73, so the box runs from (3, 73) to (17, 87). DrawItem uses the
  // same numbers and must change together with these.
  const int left = (client.Width() - 14) / 2, top = client.bottom - 17;
  return CRect(left, top, left + 14, top + 14);
}

void CTabButton::DrawItem(LPDRAWITEMSTRUCT item) {
  if (!m_bmpBmpBkgnd) return;
  CRect rect(item->rcItem);
  const int cx = rect.Width(), cy = rect.Height();
  if (cx <= 0 || cy <= 0) return;
  HDC target = item->hDC;
  HDC dc = ::CreateCompatibleDC(target);
  // Everything is drawn into this bitmap and copied to the target in one step, so the half-drawn
  // states never reach the screen.
  HBITMAP image = ::CreateCompatibleBitmap(target, cx, cy);
  HGDIOBJ oldImage = ::SelectObject(dc, image);
  HGDIOBJ oldFont =
      ::SelectObject(dc, m_font.m_hObject ? HGDIOBJ(m_font.m_hObject) : ::GetStockObject(DEFAULT_GUI_FONT));
  ::SetBkMode(dc, TRANSPARENT);
  int stripWidth = 0, stripHeight = 0;
  GetBitmapExtent(m_bmpBmpBkgnd, stripWidth, stripHeight);
  // The strip holds four frames. One 80 pixels wide gives frames of 20, so the selected tab takes
  // its picture from x = 40 and the others from x = 0.
  const int frameWidth = stripWidth / 4;
  CRect local(0, 0, cx, cy);
  CRect textRect = local;
  textRect.top += 3;
  if (m_bSelected) {
    DrawBitmapAlpha(dc, 0, 0, cx, cy, m_bmpBmpBkgnd, 2 * frameWidth, 0, frameWidth, stripHeight, 255);
    // The selected tab keeps 22 pixels free below its title for the close box, where an unselected
    // tab leaves 8.
    textRect.bottom -= 22;
  } else {
    DrawBitmapAlpha(dc, 0, 0, cx, cy, m_bmpBmpBkgnd, 0, 0, frameWidth, stripHeight, 255);
    textRect.bottom -= 8;
  }
  CString title;
  GetWindowText(title);
  CString vertical = VerticalText(title);
  ::SetTextColor(dc, RGB(255, 255, 255));
  ::DrawText(dc, vertical, vertical.GetLength(), &textRect, DT_CENTER | DT_WORD_ELLIPSIS);
  if (m_bSelected) {
    const int left = (cx - 14) / 2, top = cy - 17;
    // The box is kept in client coordinates for the click test in OnChildNotify.
    m_rcClose = CRect(left, top, left + 14, top + 14);
    int closeWidth = 0, closeHeight = 0;
    // The close picture has two halves, plain on the left and hot on the right: a strip 28 pixels
    // wide is read from x = 14 while the pointer is on the box.
    if (m_bmpClose && GetBitmapExtent(m_bmpClose, closeWidth, closeHeight))
      DrawBitmapAlpha(dc, left, top, 14, 14, m_bmpClose, m_bCloseHot ? closeWidth / 2 : 0, 0, closeWidth / 2,
                      closeHeight, 255);
  }
  HPEN white = ::CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  HGDIOBJ oldPen = ::SelectObject(dc, white);
  ::MoveToEx(dc, 0, cy - 1, nullptr);
  ::LineTo(dc, cx, cy - 1);
  ::SelectObject(dc, oldPen);
  ::DeleteObject(white);
  ::BitBlt(target, rect.left, rect.top, cx, cy, dc, 0, 0, SRCCOPY);
  ::SelectObject(dc, oldFont);
  ::SelectObject(dc, oldImage);
  ::DeleteObject(image);
  ::DeleteDC(dc);
}

BOOL CTabButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // MFC hands the button's own click notification back to it through the parent. Returning TRUE
  // below marks it as handled, and other notifications take the normal way.
  if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED)
    return CButton::OnChildNotify(message, wParam, lParam, result);
  CTabBar* bar = Bar();
  if (!bar) return FALSE;
  // The button must be stored before the message goes out, because the bar's close handler works
  // on the stored button and not on the one in lParam.
  bar->SetMenuButton(this);
  POINT cursor;
  ::GetCursorPos(&cursor);
  CRect close(m_rcClose);
  ClientToScreen(&close);
  // An unselected tab shows no close box, so a click at that place selects the tab instead of
  // closing it.
  const bool onClose = m_bSelected && close.PtInRect(cursor);
  bar->SendMessage(onClose ? WM_TABBAR_CLOSE : WM_TABBAR_SELECT, 0, LPARAM(this));
  if (result) *result = 0;
  return TRUE;
}

void CTabButton::ShowMenu(CPoint screen) {
  CTabBar* bar = Bar();
  if (!bar) return;
  bar->SetMenuButton(this);
  CPopupMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, ID_TAB_CLOSE, "关闭");
  menu.AppendMenu(MF_STRING, ID_TAB_CLOSEOTHERS, "关闭其他");
  menu.AppendMenu(MF_STRING, ID_TAB_MAXIMIZE, "最大化");
  // Restoring is offered on the current tab alone.
  if (bar->GetTabButton(bar->GetCurSel()) == this) menu.AppendMenu(MF_STRING, ID_TAB_RESTORE, "还原");
  // The chosen command goes to the main window, which gets no button with it; the menu button
  // stored above tells which tab is meant.
  menu.TrackPopupMenu(TPM_RIGHTBUTTON, screen.x, screen.y, AfxGetMainWnd());
}

LRESULT CTabButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      // A result of -1 from WM_CREATE makes the window's creation fail, so it is passed on before
      // anything is built on the window.
      if (CButton::WindowProc(message, wParam, lParam) == -1) return -1;
      if (m_tooltip.Create(this, TTS_ALWAYSTIP)) {
        CString title;
        GetWindowText(title);
        m_tooltip.AddTool(this, title);
        m_tooltip.SetTipTextColor(RGB(0, 0, 255));
        m_tooltip.SetDelayTime(150);
        m_tooltip.Activate(TRUE);
      }
      LOGFONT lf{};
      lf.lfHeight = 13;
      lf.lfPitchAndFamily = 32;
      lstrcpyn(lf.lfFaceName, "BM Block", LF_FACESIZE);
      if (m_font.CreateFontIndirect(&lf)) SetFont(&m_font, FALSE);
      return 0;
    }
    case WM_ERASEBKGND:
      // DrawItem covers its whole rectangle, so erasing first would just make the tab flicker.
      return TRUE;
    case WM_MOUSEMOVE: {
      CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      if (m_bSelected) {
        const BOOL hot = CloseBox().PtInRect(pt);
        // Repainting on a change of state alone avoids a redraw for every mouse movement.
        if (hot != m_bCloseHot) {
          m_bCloseHot = hot;
          Invalidate();
        }
      }
      // Windows ends the tracking once it has posted the hover or leave message, so it is
      // requested again on each move. The hover time is 1 ms, which makes the hover state follow
      // almost at once.
      TRACKMOUSEEVENT track{sizeof track, TME_HOVER | TME_LEAVE, m_hWnd, 1};
      ::TrackMouseEvent(&track);
      if (m_tooltip.m_hWnd) {
        MSG msg{m_hWnd, message, wParam, lParam};
        m_tooltip.RelayEvent(&msg);
        CString title;
        GetWindowText(title);
        m_tooltip.AddTool(this, title);
      }
      break;
    }
    case WM_MOUSEHOVER:
      if (!m_bHover) {
        m_bHover = TRUE;
        Invalidate();
      }
      return 0;
    case WM_MOUSELEAVE:
      if (m_bSelected && m_bCloseHot) {
        m_bCloseHot = FALSE;
        Invalidate();
      }
      if (m_bHover) {
        m_bHover = FALSE;
        Invalidate();
      }
      return 0;
    case WM_LBUTTONDBLCLK: {
      LRESULT r = CButton::WindowProc(message, wParam, lParam);
      // The tab closed is the stored menu button, which the first click of the pair set through
      // OnChildNotify.
      if (CTabBar* bar = Bar()) bar->CloseMenuTab();
      return r;
    }
    case WM_RBUTTONDOWN: {
      CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      ClientToScreen(&pt);
      ShowMenu(pt);
      return 0;
    }
    default:
      break;
  }
  return CButton::WindowProc(message, wParam, lParam);
}

// ---- the bar ------------------------------------------------------------------------------
CTabBar::~CTabBar() {
  // Buttons and records belong to the bar, frames do not. A button's window is destroyed before
  // its object, while the derived class can still handle its messages.
  for (TabRecord* r : m_tabs) {
    if (r->pButton) {
      if (r->pButton->m_hWnd) r->pButton->DestroyWindow();
      delete r->pButton;
    }
    delete r;
  }
  m_tabs.clear();
  if (m_imgBack) ::DeleteObject(m_imgBack);
}

int CTabBar::LoadSkin(const CString& file, const CString& section) {
  CString path = ReadSkinPath(file, section, "tabbar_background", ".\\res\\tabbar_background.png");
  if (m_imgBack) ::DeleteObject(m_imgBack);
  m_imgBack = LoadPngFile(path);
  // File and section are remembered because every later AddTab loads its button's pictures from
  // them. Tabs that already exist keep the pictures they have.
  m_strSkinFile = file;
  m_strSkinSection = section;
  return 1;
}

int CTabBar::AddTab(CWnd* frame, const CString& title) {
  // A frame has at most one tab; a second request for it, like a failed button creation, returns
  // 0.
  if (FindButton(frame)) return 0;
  auto* record = new TabRecord{nullptr, nullptr};
  auto* button = new CTabButton;
  button->LoadSkin(m_strSkinFile, m_strSkinSection);
  if (!button->Create(title, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, m_nTabWidth, m_nTabHeight), this,
                      TabButtonId)) {
    delete button;
    delete record;
    return 0;
  }
  button->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  button->SetFrame(frame);
  *record = {frame, button};
  m_tabs.push_back(record);
  // The new button was created at the top, and this layout moves it to its place below the others.
  // It is not selected here.
  SendMessage(WM_SIZE, 0, 0);
  return 1;
}

// With really FALSE the frame gets WM_CLOSE and may refuse, so the tab stays until the frame
// itself has it removed. With TRUE the frame is destroyed and the record dropped at once. The
// result is the tab's index, or -1 for an unknown button.
int CTabBar::RemoveTab(HWND button, BOOL really) {
  if (m_tabs.size() == 1) return -1;  // the last page stays
  int index = -1;
  for (size_t i = 0; i < m_tabs.size(); i++)
    if (m_tabs[i]->pButton && m_tabs[i]->pButton->m_hWnd == button) index = int(i);
  if (index < 0) return -1;
  TabRecord* record = m_tabs[size_t(index)];
  CWnd* frame = record->pFrame;
  // A record without a frame is one that an outer call is already removing, so a repeated request
  // leaves it alone.
  if (!frame) return index;
  if (!really) {
    frame->SendMessage(WM_CLOSE);
    return index;
  }
  // the record lets go of the frame first: the frame's own closing may ask
  // again while it is destroyed
  record->pFrame = nullptr;
  // The frame is destroyed before this send returns. A nested search for it finds no record any
  // more, since the record's frame pointer is already null.
  MdiSend(frame, WM_MDIDESTROY);
  // the frame's closing may have removed the tab meanwhile
  const int at = DropRecord(record);
  return at >= 0 ? at : index;
}

int CTabBar::DropRecord(TabRecord* record) {
  // The search compares pointers and does not look into the record, so it can be asked about one
  // that was deleted meanwhile; the answer is then -1.
  auto at = std::find(m_tabs.begin(), m_tabs.end(), record);
  if (at == m_tabs.end()) return -1;
  const int index = int(at - m_tabs.begin());
  // The menu button is cleared before the button is deleted, or the next menu command would use a
  // dead pointer.
  if (m_pMenuButton == record->pButton) m_pMenuButton = nullptr;
  if (record->pButton) {
    if (record->pButton->m_hWnd) record->pButton->DestroyWindow();
    delete record->pButton;
  }
  delete record;
  // The entry leaves the list before the layout below, which would otherwise walk into the deleted
  // record.
  m_tabs.erase(at);
  // Without a window there is nothing to lay out or select, so the list alone shrinks.
  if (!m_hWnd || !::IsWindow(m_hWnd)) return index;
  SendMessage(WM_SIZE, 0, 0);
  // The selection stays on the same page where it can. With tab 2 current, dropping tab 0 selects
  // index 1, which is that same page moved up; dropping tab 2 selects tab 0; dropping tab 3
  // changes nothing.
  if (m_tabs.empty()) m_nCurSel = 0;
  else if (index == m_nCurSel) SetCurSel(0);
  else if (index < m_nCurSel) SetCurSel(m_nCurSel - 1);
  return index;
}

int CTabBar::ForgetFrame(CWnd* frame) {
  if (!frame) return -1;
  for (TabRecord* r : m_tabs)
    if (r->pFrame == frame) {
      r->pFrame = nullptr;
      // The loop has to end here, because DropRecord erases from the list being walked.
      return DropRecord(r);
    }
  return -1;
}

int CTabBar::RemoveTabByFrame(CWnd* frame, BOOL really) {
  CTabButton* button = FindButton(frame);
  return button ? RemoveTab(button->m_hWnd, really) : -1;
}

CTabButton* CTabBar::FindButton(CWnd* frame) const {
  if (!frame) return nullptr;
  for (TabRecord* r : m_tabs)
    if (r->pFrame == frame) return r->pButton;
  return nullptr;
}

CWnd* CTabBar::FindFrame(CTabButton* button) const {
  for (TabRecord* r : m_tabs)
    if (r->pButton == button) return r->pFrame;
  return nullptr;
}

CWnd* CTabBar::GetTabFrame(int index) const {
  return index >= 0 && index < GetTabCount() ? m_tabs[size_t(index)]->pFrame : nullptr;
}

CTabButton* CTabBar::GetTabButton(int index) const {
  return index >= 0 && index < GetTabCount() ? m_tabs[size_t(index)]->pButton : nullptr;
}

int CTabBar::SelectButton(CTabButton* button) {
  int index = -1;
  for (size_t i = 0; i < m_tabs.size(); i++) {
    CTabButton* b = m_tabs[i]->pButton;
    if (!b) continue;
    // All the marks are set anew, so a button that is not in the bar leaves no tab marked and the
    // current index as it was.
    b->m_bSelected = b == button;
    if (b == button) index = int(i);
    b->Invalidate();
  }
  if (index >= 0) SetCurSel(index);
  return -1;
}

int CTabBar::SetCurSel(int index) {
  if (index < 0 || index >= GetTabCount()) return 0;  // only existing tabs
  int old = m_nCurSel;
  // After a removal the old index can lie past the end: with three tabs and the last one dropped,
  // 2 is cut to 1.
  if (old >= GetTabCount()) old = GetTabCount() - 1;
  CRect oldRect;
  if (old >= 0) {
    TabRecord* was = m_tabs[size_t(old)];
    if (was->pButton && old != index) {
      was->pButton->m_bSelected = FALSE;
      was->pButton->Invalidate();
    }
    if (was->pFrame && ::IsWindow(was->pFrame->m_hWnd)) was->pFrame->GetWindowRect(&oldRect);
  }
  bool maximised = false;
  // One maximised page is enough to treat the whole set as maximised, so the newly selected page
  // is maximised too.
  for (TabRecord* r : m_tabs) maximised = maximised || IsZoomedFrame(r->pFrame);
  TabRecord* now = m_tabs[size_t(index)];
  if (now->pButton) {
    now->pButton->m_bSelected = TRUE;
    now->pButton->Invalidate(TRUE);
  }
  CWnd* frame = now->pFrame && ::IsWindow(now->pFrame->m_hWnd) ? now->pFrame : nullptr;
  if (frame) {
    if (maximised) MdiSend(frame, WM_MDIMAXIMIZE);
    frame->Invalidate(TRUE);
    CRect newRect;
    frame->GetWindowRect(&newRect);
    // A rectangle unlike the previous page's shows that this page has not taken the same maximised
    // size. Showing it normal and maximising it again makes Windows size it afresh.
    if (maximised && newRect != oldRect) {
      frame->ShowWindow(SW_SHOWNORMAL);
      MdiSend(frame, WM_MDIMAXIMIZE);
    }
  }
  m_nCurSel = index;
  return 1;
}

int CTabBar::SetTabText(CWnd* frame, const CString& text) {
  CTabButton* button = FindButton(frame);
  if (!button) return 0;
  button->SetWindowText(text);
  button->Invalidate();
  return 1;
}

void CTabBar::CloseMenuTab() {
  // This asks the frame to close and so can be refused; RemoveTab also turns it down for the last
  // tab.
  if (m_pMenuButton) RemoveTab(m_pMenuButton->m_hWnd, FALSE);
}

void CTabBar::MaximizeMenuTab() {
  if (!m_pMenuButton) return;
  CTabButton* button = m_pMenuButton;
  SelectButton(button);
  MdiSend(FindFrame(button), WM_MDIMAXIMIZE);
}

BOOL CTabBar::IsMenuTabZoomed() const { return m_pMenuButton && IsZoomedFrame(FindFrame(m_pMenuButton)); }

void CTabBar::CloseOtherTabs() {
  if (!m_pMenuButton) return;
  CTabButton* keep = m_pMenuButton;
  // Going backwards, a removal shifts just the tabs already visited.
  for (int i = GetTabCount() - 1; i >= 0; i--) {
    // One close can take several tabs with it, so the index is checked against the count again.
    if (i >= GetTabCount()) continue;
    CTabButton* b = m_tabs[size_t(i)]->pButton;
    if (b && b != keep) RemoveTab(b->m_hWnd, FALSE);
  }
  // Messages handled during the closing can store another button or clear this one, so the kept
  // tab is put back before it is selected.
  m_pMenuButton = keep;
  SelectButton(keep);
}

void CTabBar::RestoreMenuTab() {
  if (!m_pMenuButton) return;
  CTabButton* button = m_pMenuButton;
  SelectButton(button);
  if (CWnd* frame = FindFrame(button)) frame->ShowWindow(SW_SHOWNORMAL);
}

void CTabBar::LayoutTabs() {
  CRect client;
  GetClientRect(&client);
  const int height = client.Height(), count = GetTabCount();
  for (int i = 0; i < count; i++) {
    CTabButton* b = m_tabs[size_t(i)]->pButton;
    if (!b || !b->m_hWnd) continue;
    CRect r;
    b->GetWindowRect(&r);
    int top, cy;
    // Tabs shrink when they no longer fit. Seven tabs need 630 pixels; in a height of 300 each
    // gets 300 / 7 = 42.86, so the tops are 0, 42, 85 and so on, and each is 42 high. Multiplying
    // the unrounded share keeps the rounding error from adding up.
    if (height < count * m_nTabHeight) {
      const double each = double(height) / count;
      top = int(i * each);
      cy = int(each);
    } else {
      top = i * m_nTabHeight;
      cy = m_nTabHeight;
    }
    // The moves do not redraw; the single Invalidate at the end repaints the bar once.
    b->SetWindowPos(nullptr, 0, top, r.Width(), cy, SWP_NOZORDER | SWP_NOREDRAW);
  }
  Invalidate(TRUE);
}

void CTabBar::Paint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  int cx = 0, cy = 0;
  if (m_imgBack && client.Height() > 0 && GetBitmapExtent(m_imgBack, cx, cy))
    DrawBitmapAlpha(dc.m_hDC, 0, 0, client.Width(), client.Height(), m_imgBack, 0, 0, cx, cy, 255);
}

LRESULT CTabBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      if (CDialogBarBase::WindowProc(message, wParam, lParam) == -1) return -1;
      SetWindowPos(nullptr, 0, 0, 20, 1600, SWP_NOMOVE | SWP_NOZORDER);
      return 0;
    }
    case WM_SIZE: {
      LRESULT r = CDialogBarBase::WindowProc(message, wParam, lParam);
      // The layout reads the client area itself, which is why AddTab and DropRecord can send
      // WM_SIZE with zero parameters.
      LayoutTabs();
      return r;
    }
    case WM_PAINT:
      Paint();
      return 0;
    case WM_TABBAR_SELECT: {
      auto* button = reinterpret_cast<CTabButton*>(lParam);
      // The button is marked before its frame is activated. SetCurSel does not send
      // WM_MDIACTIVATE, so activation is done here.
      SelectButton(button);
      if (CWnd* frame = FindFrame(button)) MdiSend(frame, WM_MDIACTIVATE);
      return 1;
    }
    case WM_TABBAR_CLOSE:
      CloseMenuTab();
      return 0;
    default:
      break;
  }
  return CDialogBarBase::WindowProc(message, wParam, lParam);
}
