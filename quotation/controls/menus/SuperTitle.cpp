/*
 * Runs a title strip as a child dialog that shows a caption and a few controls above a view.
 * Colours, fonts, stock lookup and data tips come from a replaceable host, so the dialog asks
 * GetViewTitleHost each time instead of keeping a copy. One global pointer records the active
 * title, and MakeActive hides the previous one when another takes over. Key messages go to the
 * page view and commands are offered to the parent window first.
 */
#include "quotation/controls/menus/SuperTitle.h"

#include "quotation/controls/dialogs/DataTip.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/foundation/stocks/StockManager.h"

namespace {
ViewTitleHost* g_titleHost = nullptr;
CSuperTitle* g_pActiveTitle = nullptr;
const UINT kTipControls[] = {10221, 10225, 10223};
}  // namespace

StockUserInfo* ViewTitleHost::FindStock(const CodeInfo* code) { return GetStockByCodeInfo(code, 1); }

void ViewTitleHost::ShowDataTip(CPoint screen, const CString& title, CWnd* owner) {
  PopupDataTip(screen.x, screen.y, title, "", 0, owner, FALSE);
}

// Falls back to a default host when none is set, so callers need no null check.
ViewTitleHost& GetViewTitleHost() {
  static ViewTitleHost standIn;
  return g_titleHost ? *g_titleHost : standIn;
}
// The pointer is not owned: the host has to outlive its use here or be replaced with null first.
void SetViewTitleHost(ViewTitleHost* host) { g_titleHost = host; }

CSuperTitle* ActiveTitle() { return g_pActiveTitle; }

IMPLEMENT_DYNAMIC(CSuperTitle, CQelBaseDialog)

CSuperTitle::CSuperTitle(CWnd* parentView, UINT templateId, WORD flags)
    : CQelBaseDialog(templateId, parentView), m_flags(flags), m_pParentView(parentView) {
  // Creating the window runs OnInitDialog inside this constructor, so an override in a derived
  // class is not reached yet.
  Create(templateId, parentView);
  if (m_hWnd) ShowWindow(SW_SHOW);
}

CSuperTitle::~CSuperTitle() {
  // Cleared first, so that MakeActive and ActiveTitle cannot meet a deleted title.
  if (g_pActiveTitle == this) g_pActiveTitle = nullptr;
  // Destroyed here, while the members still exist, because WM_DESTROY empties m_tips.
  if (m_hWnd) DestroyWindow();
}

// Shows the title without activating it, so the focus stays where it is. Its own WS_VISIBLE flag
// is tested because IsWindowVisible is also false when just a parent is hidden.
void CSuperTitle::MakeActive() {
  if (g_pActiveTitle && g_pActiveTitle != this && g_pActiveTitle->IsValid() && g_pActiveTitle->IsWindowVisible())
    g_pActiveTitle->ShowWindow(SW_HIDE);
  // a title hidden by another one's activation shows again when its view
  // is activated again
  if (IsValid() && !(GetStyle() & WS_VISIBLE)) ShowWindow(SW_SHOWNA);
  g_pActiveTitle = this;
}

BOOL CSuperTitle::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  CClientDC dc(this);
  HGDIOBJ old = ::SelectObject(dc.m_hDC, GetViewTitleHost().CaptionFont());
  const int letter = dc.GetTextExtent("A").cy;
  ::SelectObject(dc.m_hDC, old);
  CRect r;
  GetWindowRect(&r);
  // MoveWindow takes parent client coordinates for a child window, while GetWindowRect gives
  // screen ones.
  if (CWnd* parent = GetParent()) parent->ScreenToClient(&r);
  // The strip is two text lines high: a caption font 16 pixels high gives 32.
  MoveWindow(r.left, r.top, r.Width(), 2 * letter);
  m_tips.RemoveAll();
  for (UINT id : kTipControls) m_tips.Add(id);
  return TRUE;
}

int CSuperTitle::GetTitleRect(CRect& out, CRect* below) {
  GetClientRect(&out);
  // Moves the top of the caller's area down by the title's height, leaving its bottom alone.
  if (below) below->top += out.Height();
  return 0;
}

void CSuperTitle::SetItemText(UINT id, LPCSTR text) {
  if (CWnd* item = GetDlgItem(id)) item->SetWindowText(text);
}

// Returns whether the control was visible before; a missing control also gives FALSE.
BOOL CSuperTitle::ShowItem(UINT id, int show) {
  CWnd* item = GetDlgItem(id);
  if (!item) return FALSE;
  const BOOL was = item->IsWindowVisible();
  item->ShowWindow(show);
  return was;
}

void CSuperTitle::SetItemWidth(UINT id, int width) {
  CWnd* item = GetDlgItem(id);
  if (!item) return;
  CRect r;
  item->GetWindowRect(&r);
  ScreenToClient(&r);
  item->MoveWindow(r.left, r.top, width, r.Height());
}

// The plain text stands unless the stock is found. Name "Alpha", code "0700 " and text "Daily"
// give "Alpha[0700]-Daily"; an empty or null text gives "Alpha[0700]".
void CSuperTitle::SetTitle(LPCSTR text, const CodeInfo* code) {
  m_title = text;
  if (code) {
    if (StockUserInfo* stock = GetViewTitleHost().FindStock(code)) {
      CString number = stock->GetCode();
      number.TrimRight();
      // a table without a title of its own (the tick detail) shows the
      // instrument alone, without a dash that leads to nothing
      if (text && *text) m_title.Format("%s[%s]-%s", (LPCSTR)stock->GetName(), (LPCSTR)number, text);
      else m_title.Format("%s[%s]", (LPCSTR)stock->GetName(), (LPCSTR)number);
    }
  }
  if (m_hWnd) InvalidateRect(nullptr, TRUE);
}

BOOL CSuperTitle::PreTranslateMessage(MSG* msg) {
  // The range covers key and character messages. Returning TRUE keeps the dialog from also acting
  // on a key the view has received.
  if (msg->message >= WM_KEYDOWN && msg->message <= 0x109) {
    CWnd* view = GetViewTitleHost().ActivatePageView();
    if (view && view->GetSafeHwnd()) {
      view->SetFocus();
      view->SendMessage(msg->message, msg->wParam, msg->lParam);
      return TRUE;
    }
  }
  return CQelBaseDialog::PreTranslateMessage(msg);
}

BOOL CSuperTitle::OnCmdMsg(UINT id, int code, void* extra, void* info) {
  CWnd* parent = GetParent();
  // A non-zero answer from the parent ends the routing; otherwise the dialog handles the command
  // itself.
  if (parent && parent->GetSafeHwnd() && parent->SendMessage(WM_TITLE_COMMAND, id, 0)) return TRUE;
  return CQelBaseDialog::OnCmdMsg(id, code, extra, info);
}

void CSuperTitle::OnMouseMove(UINT, CPoint point) {
  for (INT_PTR i = 0; i < m_tips.GetSize(); i++) {
    CWnd* item = GetDlgItem(m_tips[i]);
    if (!item) continue;
    CRect r;
    item->GetWindowRect(&r);
    ScreenToClient(&r);
    if (!r.PtInRect(point)) continue;
    CString text;
    item->GetWindowText(text);
    CPoint screen = point;
    ClientToScreen(&screen);
    GetViewTitleHost().ShowDataTip(screen, text, this);
    // The first control under the mouse wins, so at most one tip is shown per move.
    break;
  }
}

void CSuperTitle::OnPaint() {
  PAINTSTRUCT ps;
  CDC* dc = BeginPaint(&ps);
  ViewTitleHost& host = GetViewTitleHost();
  CRect client;
  GetClientRect(&client);
  // Has to cover the whole client area, because WM_ERASEBKGND is answered without erasing
  // anything.
  dc->FillSolidRect(&client, host.TitleBackground());
  if (!m_title.IsEmpty()) {
    HGDIOBJ old = ::SelectObject(dc->m_hDC, host.CaptionFont());
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(host.TitleText());
    dc->DrawText(m_title, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ::SelectObject(dc->m_hDC, old);
  }
  EndPaint(&ps);
}

HBRUSH CSuperTitle::OnCtlColor(CDC* dc, CWnd* control, UINT kind) {
  if (kind == CTLCOLOR_STATIC) {
    ViewTitleHost& host = GetViewTitleHost();
    dc->SetTextColor(host.TitleText());
    dc->SetBkColor(host.TitleBackground());
    // Without a brush the null result sends the message on to the base class.
    if (HBRUSH brush = host.TitleBrush()) return brush;
  }
  return nullptr;
}

LRESULT CSuperTitle::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE: {
      // The casts to short keep negative coordinates negative.
      OnMouseMove(UINT(wParam), CPoint(short(LOWORD(lParam)), short(HIWORD(lParam))));
      LRESULT r = CQelBaseDialog::WindowProc(message, wParam, lParam);
      ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
      return r;
    }
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_CTLCOLORSTATIC:
      if (HBRUSH brush = OnCtlColor(CDC::FromHandle(HDC(wParam)), CWnd::FromHandle(HWND(lParam)), CTLCOLOR_STATIC))
        return LRESULT(brush);
      break;
    case WM_DESTROY:
      m_tips.RemoveAll();
      break;
  }
  return CQelBaseDialog::WindowProc(message, wParam, lParam);
}
