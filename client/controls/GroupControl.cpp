/*
 * Keeps a list of child controls, sizes and places them, and answers their colour requests with
 * one text colour and one background brush. AddChild sizes a child and appends it; its place comes
 * later from LayoutChildren, which also runs on each WM_SIZE. A child's WM_COMMAND is reported to
 * the group's parent before the usual MFC handling. Children are released in OnDestroy through
 * DestroyChild, which the radio form implements by deleting the buttons it created.
 */
#include "client/controls/GroupControl.h"

#include "client/controls/SchemeLink.h"
#include "client/foundation/RegisteredMsgs.h"

namespace {
constexpr DWORD kRadioStyle = 0x50010009;  // child, visible, tab stop, auto radio
constexpr int kRadioExtra = 8;
constexpr int kRadioHeightExtra = 6;
}  // namespace

BEGIN_MESSAGE_MAP(CGroupControl, CWnd)
ON_WM_SIZE()
ON_WM_DESTROY()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CGroupControl::CGroupControl() : m_backBrush(::CreateSolidBrush(0xFFFFFF)) {}

// Only the GDI objects are released here. DestroyChild is pure virtual in this class and the
// derived part is already gone, so the children have to be let go earlier, in OnDestroy.
CGroupControl::~CGroupControl() {
  if (m_backBrush) ::DeleteObject(m_backBrush);
  if (m_font) ::DeleteObject(m_font);
  m_children.clear();
}

void CGroupControl::MeasureChild(CWnd* child, SIZE* out) {
  // The size is left untouched for a child without a window, so callers zero it first.
  if (!child || !::IsWindow(child->GetSafeHwnd())) return;
  RECT r;
  child->GetWindowRect(&r);
  out->cx = r.right - r.left;
  out->cy = r.bottom - r.top;
}

BOOL CGroupControl::AddChild(CWnd* child) {
  if (!child || !::IsWindow(child->GetSafeHwnd())) return FALSE;
  child->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font), TRUE);
  SIZE size{0, 0};
  MeasureChild(child, &size);
  child->MoveWindow(0, 0, size.cx, size.cy);
  m_children.push_back(child);
  return TRUE;
}

CWnd* CGroupControl::GetItem(int id) {
  for (CWnd* child : m_children)
    if (::IsWindow(child->GetSafeHwnd()) && child->GetDlgCtrlID() == id) return child;
  return nullptr;
}

CFont* CGroupControl::GetGroupFont() { return m_font ? CFont::FromHandle(m_font) : nullptr; }

void CGroupControl::SetGroupFont(HFONT font) {
  // The group owns the font, so the old one is deleted, except when the same handle is passed
  // again and must survive.
  if (m_font && m_font != font) ::DeleteObject(m_font);
  m_font = font;
}

CGroupControl* CGroupControl::SetTextColor(COLORREF color) {
  m_textColor = color;
  return this;
}

HBRUSH CGroupControl::SetBkColor(COLORREF color) {
  m_backColor = color;
  if (m_backBrush) ::DeleteObject(m_backBrush);
  m_backBrush = ::CreateSolidBrush(color);
  return m_backBrush;
}

BOOL CGroupControl::EnableWindow(BOOL enable) {
  if (!::IsWindow(m_hWnd)) return FALSE;
  for (CWnd* child : m_children)
    if (::IsWindow(child->GetSafeHwnd())) child->EnableWindow(enable);
  return CWnd::EnableWindow(enable);
}

void CGroupControl::SetChildrenFont(CFont* font) {
  if (!::IsWindow(m_hWnd)) return;
  for (CWnd* child : m_children)
    if (::IsWindow(child->GetSafeHwnd())) child->SetFont(font, TRUE);
}

void CGroupControl::ResizeChildren() {
  for (CWnd* child : m_children) {
    if (!::IsWindow(child->GetSafeHwnd())) continue;
    SIZE size{0, 0};
    // The virtual call decides the effect: the plain group gets the present size back, the radio
    // form a size fitted to the text.
    MeasureChild(child, &size);
    child->SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
  }
}

void CGroupControl::LayoutChildren() {
  if (!::IsWindow(m_hWnd)) return;
  RECT client;
  GetClientRect(&client);
  int x = m_spacing.cx / 2, y = m_spacing.cy / 2;
  if (m_columnLayout) {
    if (m_children.empty()) return;
    RECT first;
    m_children.front()->GetWindowRect(&first);
    // The first child's height sets the step for the whole column. With the default spacing of 10
    // by 6 and a height of 20, the tops fall at 3, 29 and 55.
    const int height = first.bottom - first.top;
    if (height < 1) return;
    for (CWnd* child : m_children) {
      child->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      y += height + m_spacing.cy;
    }
    return;
  }
  for (CWnd* child : m_children) {
    if (!::IsWindow(child->GetSafeHwnd())) continue;
    RECT r;
    child->GetWindowRect(&r);
    child->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    x += (r.right - r.left) + m_spacing.cx;
    // The test is on where the next child would start. With children 60 wide, spacing 10 and a
    // client width of 210, they start at 5, 75 and 145; the next would start at 215, so it opens a
    // new row at 5.
    if (x > client.right) {
      x = m_spacing.cx / 2;
      y += (r.bottom - r.top) + m_spacing.cy;
    }
  }
}

LRESULT CGroupControl::NotifyParent(GroupControlNotify* notify) {
  HWND parent = ::GetParent(m_hWnd);
  if (!::IsWindow(parent)) return 0;
  // SendMessage returns only after the parent has handled the message, so the record may live on
  // the caller's stack.
  return ::SendMessage(parent, RegisteredMsgs::GroupControl(), reinterpret_cast<WPARAM>(m_hWnd),
                       reinterpret_cast<LPARAM>(notify));
}

BOOL CGroupControl::RegisterWndClass(const char* className) { return RegisterControlClass(className); }

LRESULT CGroupControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    GroupControlNotify notify{GroupControlNotify::kChildCommand, wParam};
    NotifyParent(&notify);
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CGroupControl::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  LayoutChildren();
}

void CGroupControl::OnDestroy() {
  CWnd::OnDestroy();
  // WM_DESTROY reaches a window before its children are destroyed, so the child windows still
  // exist here.
  for (CWnd* child : m_children) DestroyChild(child);
  m_children.clear();
}

HBRUSH CGroupControl::OnCtlColor(CDC* dc, CWnd*, UINT) {
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(m_textColor);
  dc->SetBkColor(m_backColor);
  return m_backBrush;
}

CGroupRadio::CGroupRadio() {
  if (!RegisterWndClass("GroupRadio")) AfxThrowResourceException();
}

void CGroupRadio::MeasureChild(CWnd* child, SIZE* out) {
  if (!child || !::IsWindow(child->GetSafeHwnd())) return;
  CString text;
  child->GetWindowText(text);
  HDC dc = ::GetDC(m_hWnd);
  HGDIOBJ old = m_font ? ::SelectObject(dc, m_font) : nullptr;
  SIZE extent{0, 0};
  ::GetTextExtentPoint32(dc, text.GetString(), text.GetLength(), &extent);
  if (old) ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  // The text height also serves as the width allowed for the round mark. A text of 40 by 16 gives
  // 40 + 16 + 8 = 64 wide and 16 + 6 = 22 high.
  out->cx = extent.cx + extent.cy + kRadioExtra;
  out->cy = extent.cy + kRadioHeightExtra;
}

void CGroupRadio::DestroyChild(CWnd* child) {
  if (::IsWindow(child->GetSafeHwnd())) child->DestroyWindow();
  delete child;
}

BOOL CGroupRadio::AddRadio(const char* text, UINT id) {
  auto* button = new CButton;
  if (!button->Create(text ? text : "", kRadioStyle, CRect(0, 0, 0, 0), this, id)) {
    delete button;
    return FALSE;
  }
  button->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font), TRUE);
  return AddChild(button);
}

void CGroupRadio::SetCheck(int id) {
  if (id == -1) {
    for (CWnd* child : m_children)
      if (::IsWindow(child->GetSafeHwnd())) child->SendMessage(BM_SETCHECK, BST_UNCHECKED);
  } else if (id >= 0) {
    HWND button = ::GetDlgItem(m_hWnd, id);
    // This message does not clear the other radio buttons as a user's click does; to move the
    // mark, pass -1 first.
    if (button) ::SendMessage(button, BM_SETCHECK, BST_CHECKED, 0);
  }
}
