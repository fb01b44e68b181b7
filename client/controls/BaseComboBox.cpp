/*
 * Draws a combo box's frame and drop button in the colour scheme over the native ones, fits the
 * width of the dropped list, and adds a variant that completes what is typed. Native handling runs
 * first and the drawing follows, so that it stays on top. In the completing variant a key press
 * decides whether the next edit may rebuild the list, the edit notification refills it with
 * candidates, and a later click loads the items again. One flag, set during changes made by
 * program, keeps them from being taken for typing.
 */
#include "client/controls/BaseComboBox.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "client/business/CodeTexts.h"
#include "client/controls/DrawHelpers.h"
#include "client/controls/SchemeLink.h"

namespace {
constexpr float kArrowScale = 0.4f;
constexpr int kDropWidthExtra = 10;

std::string Lower(std::string text) {
  // The cast matters because tolower is undefined for negative values, which a plain char above
  // 127 can have.
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// An odd width puts the tip of the arrow exactly in the middle. A button 17 wide gives 6, raised
// to 7, and a height of 4.
SIZE ComboArrowSize(int buttonWidth) {
  int b = int(float(buttonWidth) * kArrowScale);
  if (b % 2 == 0) ++b;
  return SIZE{b, (b + 1) / 2};
}

BEGIN_MESSAGE_MAP(CBaseComboBox, CComboBox)
ON_MESSAGE(kMsgColorSchemeChanged, OnColorSchemeChanged)
ON_WM_DESTROY()
ON_CONTROL_REFLECT_EX(CBN_SETFOCUS, OnSetFocusReflect)
ON_CONTROL_REFLECT_EX(CBN_DROPDOWN, OnDropDownReflect)
END_MESSAGE_MAP()

CBaseComboBox::CBaseComboBox()
    : m_arrowBrush(::CreateSolidBrush(kComboArrowDefault)), m_buttonBrush(::CreateSolidBrush(kComboButtonDefault)) {}

CBaseComboBox::~CBaseComboBox() {
  if (m_arrowBrush) ::DeleteObject(m_arrowBrush);
  if (m_buttonBrush) ::DeleteObject(m_buttonBrush);
}

// MFC calls this both for existing controls and for windows being created. An existing control
// answers GetComboBoxInfo and is attached here; one still being created does not yet, and is
// attached on WM_CREATE instead.
void CBaseComboBox::PreSubclassWindow() {
  CComboBox::PreSubclassWindow();
  COMBOBOXINFO info{sizeof(COMBOBOXINFO)};
  if (::GetComboBoxInfo(m_hWnd, &info)) Attach(m_hWnd);
}

void CBaseComboBox::Attach(HWND hwnd) {
  m_window = hwnd;
  JoinGroup(kGroupColorScheme, hwnd);
  LoadColors();
  FillItems();
}

LRESULT CBaseComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The native control paints first; drawn earlier, the frame and button would be painted over.
  // For WM_CREATE the order means that the control exists before items are filled in.
  const LRESULT result = CComboBox::WindowProc(message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      Attach(m_hWnd);
      break;
    case WM_PAINT:
    case WM_NCPAINT:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      DrawBorder();
      break;
    default:
      break;
  }
  return result;
}

void CBaseComboBox::LoadColors() {
  LoadEditBorderColors(*this);
  SetButtonColor(SchemeColor("BtnStartBk"));
  SetArrowColor(SchemeColor("BtnText"));
}

LRESULT CBaseComboBox::OnColorSchemeChanged(WPARAM, LPARAM) {
  LoadColors();
  return 1;
}

void CBaseComboBox::OnDestroy() {
  CComboBox::OnDestroy();
  LeaveGroup(kGroupColorScheme, m_hWnd);
}

BOOL CBaseComboBox::OnSetFocusReflect() {
  DrawBorder();
  // FALSE lets the notification go on to the parent, which would not see it after TRUE.
  return FALSE;
}

BOOL CBaseComboBox::OnDropDownReflect() {
  AdjustDroppedWidth();
  return FALSE;
}

void CBaseComboBox::DrawBorder() {
  if (!::IsWindow(m_hWnd)) return;
  // The frame covers the whole window, not just the client area, hence the window DC and a
  // rectangle moved to start at 0, 0.
  HDC dc = ::GetWindowDC(m_hWnd);
  RECT rect;
  ::GetWindowRect(m_hWnd, &rect);
  ::OffsetRect(&rect, -rect.left, -rect.top);
  COMBOBOXINFO info{sizeof(COMBOBOXINFO)};
  const bool haveInfo = ::GetComboBoxInfo(m_hWnd, &info) != FALSE;
  const DWORD kind = GetStyle() & 3;
  // The two lowest style bits hold the kind of combo box. The simple and dropdown kinds keep the
  // focus in their edit child, so its handle has to be compared as well as the combo's own.
  HWND edit = (kind == CBS_DROPDOWN || kind == CBS_SIMPLE) && haveInfo ? info.hwndItem : nullptr;
  DrawFrame(dc, rect, 2);
  HWND focus = ::GetFocus();
  if (focus && (focus == m_hWnd || focus == edit)) FrameFocus(dc, rect);
  if (haveInfo) {
    // Other states, such as the invisible button of a simple combo box, draw no button.
    if (info.stateButton == 0) DrawDropButton(dc, info.rcButton, false);
    else if (info.stateButton == STATE_SYSTEM_PRESSED) DrawDropButton(dc, info.rcButton, true);
  }
  ::ReleaseDC(m_hWnd, dc);
}

void CBaseComboBox::DrawDropButton(HDC dc, const RECT& button, bool pressed) {
  // The button rectangle is in client coordinates; the DC is the window's.
  RECT r = button;
  POINT origin{0, 0};
  ::ClientToScreen(m_hWnd, &origin);
  RECT window;
  ::GetWindowRect(m_hWnd, &window);
  ::OffsetRect(&r, origin.x - window.left, origin.y - window.top);
  ::FillRect(dc, &r, IsWindowEnabled() ? m_buttonBrush : m_disabledBrush);
  const int w = r.right - r.left, h = r.bottom - r.top;
  const SIZE arrow = ComboArrowSize(w);
  const int p = pressed ? 1 : 0;
  // In a button 17 by 21 the 7 by 4 arrow starts 5 pixels from the left and 8 from the top; a
  // pressed button moves it one pixel right and down.
  const int x = (w - arrow.cx) / 2 + r.left + p;
  const int y = (h - arrow.cy) / 2 + r.top + p;
  const POINT points[3] = {{x, y}, {x + arrow.cx, y}, {x + arrow.cx / 2, y + arrow.cy}};
  HRGN region = ::CreatePolygonRgn(points, 3, WINDING);
  if (region) {
    ::FillRgn(dc, region, m_arrowBrush);
    ::DeleteObject(region);
  }
}

// The data goes to the index passed in, not to the one returned, so it must be the position where
// the string lands.
int CBaseComboBox::InsertItemData(int index, const char* text, int data) {
  const int result = InsertString(index, text);
  SetItemData(index, DWORD_PTR(data));
  return result;
}

int CBaseComboBox::InsertCodeItem(int index, int code) {
  return InsertItemData(index, GetCompareOpText(code).c_str(), code);
}

// No selection gives 0, which a caller cannot tell from an item whose data is 0.
int CBaseComboBox::GetCurItemData() const {
  const int selected = GetCurSel();
  return selected < 0 ? 0 : int(GetItemData(selected));
}

void CBaseComboBox::SetArrowColor(COLORREF color) {
  // The object owns its brushes, so the former one is deleted before it is replaced.
  if (m_arrowBrush) ::DeleteObject(m_arrowBrush);
  m_arrowBrush = ::CreateSolidBrush(color);
}

void CBaseComboBox::SetButtonColor(COLORREF color) {
  if (m_buttonBrush) ::DeleteObject(m_buttonBrush);
  m_buttonBrush = ::CreateSolidBrush(color);
}

// An empty list, or one whose parts cannot be queried, drops as wide as the control itself.
void CBaseComboBox::AdjustDroppedWidth() {
  if (!::IsWindow(m_hWnd)) return;
  RECT window;
  ::GetWindowRect(m_hWnd, &window);
  const int windowWidth = window.right - window.left;
  const int count = GetCount();
  const int dropped = int(SendMessage(CB_GETDROPPEDWIDTH, 0, 0));
  COMBOBOXINFO info{sizeof(COMBOBOXINFO)};
  if (count <= 0 || !::GetComboBoxInfo(m_hWnd, &info)) {
    SetDroppedWidth(UINT(windowWidth));
    return;
  }
  HDC dc = ::GetDC(m_hWnd);
  // Texts are measured in the list's own font; a fresh DC would use the system font and give other
  // widths.
  HFONT font = reinterpret_cast<HFONT>(::SendMessage(info.hwndList, WM_GETFONT, 0, 0));
  HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
  int widest = 0;
  for (int i = 0; i < count; ++i) {
    CString text;
    GetLBText(i, text);
    SIZE extent{0, 0};
    ::GetTextExtentPoint32(dc, text.GetString(), text.GetLength(), &extent);
    widest = std::max<int>(widest, extent.cx);
  }
  if (old) ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  // A widest text of 120 and a scroll bar of 17 need 147. A list now 100 wide grows to that, while
  // one of 200 under a control of 150 shrinks only to 150.
  const int needed = widest + ::GetSystemMetrics(SM_CXVSCROLL) + kDropWidthExtra;
  if (dropped < needed) SetDroppedWidth(UINT(needed));
  else if (needed < dropped) SetDroppedWidth(UINT(needed < windowWidth ? windowWidth : needed));
}

BEGIN_MESSAGE_MAP(CAutoComplete, CBaseComboBox)
ON_CONTROL_REFLECT_EX(CBN_EDITUPDATE, OnEditUpdateReflect)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

BOOL CAutoComplete::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN) {
    m_armed = 1;
    // Deleting disarms the completion; otherwise the characters just removed would be filled in
    // again at once.
    if (msg->wParam == VK_DELETE || msg->wParam == VK_BACK) m_armed = 0;
    if (msg->wParam == VK_RETURN) {
      const std::string text = GetWindowString(m_hWnd);
      for (int i = 0; i < GetCount(); ++i) {
        CString entry;
        GetLBText(i, entry);
        // Enter picks the first entry that equals the text exactly, case included. SetCurSel
        // raises no notification, so CBN_SELCHANGE is sent by hand, with the flag set meanwhile.
        if (text == entry.GetString()) {
          m_rebuilding = true;
          SetCurSel(i);
          SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), CBN_SELCHANGE), reinterpret_cast<LPARAM>(m_hWnd));
          m_rebuilding = false;
          break;
        }
      }
    }
  }
  return CWnd::PreTranslateMessage(msg);
}

BOOL CAutoComplete::OnEditUpdateReflect() {
  if (!m_armed || m_rebuilding) return FALSE;
  m_rebuilding = true;
  const std::string typed = GetWindowString(m_hWnd);
  // The selection as the user left it; rebuilding the list moves it.
  const LRESULT selection = SendMessage(CB_GETEDITSEL, 0, 0);
  // Items go one at a time because ResetContent would clear the edit text as well.
  for (int n = GetCount(); n > 0; --n) DeleteString(0);
  std::vector<ComboCandidate> candidates;
  CollectCandidates(candidates, typed);
  const std::string typedLower = Lower(typed);
  bool prefixMatch = false;
  for (const ComboCandidate& candidate : candidates) {
    const int index = AddString(candidate.first.c_str());
    SetItemData(index, DWORD_PTR(candidate.second));
    // Case is ignored, so "ab" matches "ABC"; a candidate shorter than the typed text does not
    // match.
    if (Lower(candidate.first).compare(0, typedLower.size(), typedLower) == 0) prefixMatch = true;
  }
  // Closing and opening again raises CBN_DROPDOWN, which fits the width to the new items. Without
  // candidates the list stays closed.
  ShowDropDown(FALSE);
  if (!candidates.empty()) {
    SetCurSel(prefixMatch ? 0 : -1);
    ShowDropDown(TRUE);
  }
  m_listRebuilt = 1;
  const bool selectionRead = selection != CB_ERR;
  const int selStart = LOWORD(selection), selEnd = HIWORD(selection);
  // SelectString puts the entry it finds into the edit. If none begins with the typed text, that
  // text and its selection are put back.
  if (SelectString(-1, typed.c_str()) == CB_ERR) {
    SetWindowText(typed.c_str());
    if (selectionRead) SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(selStart, selEnd));
  }
  const int typedLength = int(typed.size());
  // With the caret at the end, the completed part is selected so that the next key replaces it:
  // "Au" completed to "Au99" selects "99". A caret further left means an edit inside the text, and
  // the old selection returns.
  if (!selectionRead || selEnd >= typedLength) SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(typedLength, -1));
  else SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(selStart, selEnd));
  ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
  m_rebuilding = false;
  return FALSE;
}

void CAutoComplete::OnLButtonDown(UINT, CPoint) {
  // Typing has left just candidates in the list, so the items are reloaded before Default handles
  // the click that may open it.
  if (m_listRebuilt) {
    // The list and text change by program here, not by typing.
    m_rebuilding = true;
    ReloadItems(true);
    m_rebuilding = false;
    m_listRebuilt = 0;
  }
  Default();
}
