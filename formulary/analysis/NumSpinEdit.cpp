// The numeric spin edit and its formula-parameter form.
#include "formulary/analysis/NumSpinEdit.h"

#include <commctrl.h>

#include <cmath>
#include <cstdlib>

#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/ValueNodes.h"
#include "quotation/foundation/config/RegisteredMessages.h"

// Joins an edit and an up-down control in one container window and, in the derived class, ties the
// number to a formula parameter. The C++ child objects exist from construction but their windows
// only from WM_CREATE, so setters that touch a window test its handle. Typing, stepping and
// SetRange all change the edit's text, which leads to the virtual OnEditUpdate; there the derived
// class writes the parameter and tells its parent. The parameter is held by plain pointer and must
// outlive the binding.
IMPLEMENT_DYNAMIC(CQelNumSpinEdit, CWnd)
IMPLEMENT_DYNAMIC(CSpinEditEx, CQelNumSpinEdit)

namespace {

constexpr int kSpinWidth = 15;
constexpr int kNarrowestOnResize = 60;
constexpr int kNarrowestOnMove = 20;
constexpr int kPageSteps = 10;

}  // namespace

CQelNumSpinEdit::CQelNumSpinEdit()
    : m_pSpin(std::make_unique<CQelSpin>()),
      m_pEdit(std::make_unique<CQelNumRangeEdit>()),
      m_crText(::GetSysColor(COLOR_WINDOWTEXT)) {}

CQelNumSpinEdit::~CQelNumSpinEdit() {
  // The window must go while the child objects still live; members are destroyed only after this
  // body.
  if (m_hWnd) DestroyWindow();
}

int CQelNumSpinEdit::OnCreate() {
  CRect client;
  GetClientRect(&client);
  if (!m_pEdit->CreateEx(WS_EX_CLIENTEDGE, "EDIT", "",
                         WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | ES_RIGHT | ES_AUTOHSCROLL, client, this, kEditId))
    return -1;
  if (!m_pSpin->Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | UDS_ARROWKEYS | UDS_ALIGNRIGHT, client, this, kSpinId))
    return -1;
  // Without UDS_SETBUDDYINT the up-down does not write its position into the edit. UDS_ALIGNRIGHT
  // makes SetBuddy resize the edit, so the layout has to follow it.
  m_pSpin->SetBuddy(m_pEdit.get());
  LayoutChildren(client.Width(), client.Height(), kNarrowestOnResize);
  return 0;
}

void CQelNumSpinEdit::LayoutChildren(int width, int height, int narrowest) {
  if (!m_pEdit->GetSafeHwnd() || !m_pSpin->GetSafeHwnd()) return;
  // At width 100 the edit gets 85 and the up-down starts at 85. Below the limit the up-down gets
  // width 0 but remains a window, so StepBuddy can still ask it for its buddy.
  const bool withSpin = width >= narrowest;
  const int editWidth = withSpin ? width - kSpinWidth : width;
  m_pEdit->SetWindowPos(nullptr, 0, 0, std::max(0, editWidth), height, SWP_NOZORDER | SWP_NOACTIVATE);
  m_pSpin->SetWindowPos(nullptr, std::max(0, width - kSpinWidth), 0, withSpin ? kSpinWidth : 0, height,
                        SWP_NOZORDER | SWP_NOACTIVATE);
}

void CQelNumSpinEdit::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
  LayoutChildren(width, height, kNarrowestOnMove);
  CWnd::MoveWindow(x, y, width, height, repaint);
}

void CQelNumSpinEdit::SetDecimals() { m_pEdit->m_nDecimals = 3; }

void CQelNumSpinEdit::SetStep(double step) { m_pSpin->SetStep(step); }

void CQelNumSpinEdit::SetTextColor(int red, int blue, int green) {
  // The last two parameters change places here: (0, 255, 0) gives blue.
  m_crText = RGB(red, green, blue);
  if (m_pEdit->GetSafeHwnd()) m_pEdit->Invalidate();
}

void CQelNumSpinEdit::SetRange(double minimum, double maximum, double value, BOOL wrap) {
  CString text;
  text.Format("%.3f", value);
  text = FormatTrimZeros(text);
  // Bounds and wrap come before the text, because setting the text calls OnEditUpdate, which reads
  // the value clamped to the range then in force.
  m_pEdit->SetRange(minimum, maximum);
  m_pEdit->SetWrap(wrap);
  if (m_pSpin->GetSafeHwnd()) m_pSpin->SetRange32((int)minimum - 1, (int)maximum + 1);
  if (m_pEdit->GetSafeHwnd()) m_pEdit->SetWindowText(text);
}

void CQelNumSpinEdit::SetFont(CFont* font, BOOL redraw) {
  if (m_pEdit->GetSafeHwnd()) m_pEdit->SetFont(font, redraw);
}

BOOL CQelNumSpinEdit::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_PRIOR || msg->wParam == VK_NEXT)) {
    // With a step of 0.5 a page key moves the value by 5. TRUE keeps the key from reaching the
    // edit.
    m_pSpin->StepBuddy(msg->wParam == VK_PRIOR ? kPageSteps : -kPageSteps);
    return TRUE;
  }
  return FALSE;
}

LRESULT CQelNumSpinEdit::OnEditUpdate(WPARAM, LPARAM) { return 0; }

LRESULT CQelNumSpinEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisteredMessage(MessageId::NumEditUpdate)) return OnEditUpdate(wParam, lParam);
  switch (message) {
    case WM_CREATE:
      if (CWnd::WindowProc(message, wParam, lParam) == -1) return -1;
      return OnCreate();
    case WM_SIZE: {
      LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      LayoutChildren(LOWORD(lParam), HIWORD(lParam), kNarrowestOnResize);
      return result;
    }
    case WM_SETFOCUS:
      if (m_pEdit->GetSafeHwnd()) m_pEdit->SetFocus();
      return 0;
    case WM_CTLCOLOREDIT: {
      // The base handler runs first, so that a text colour it sets does not replace this one.
      LRESULT brush = CWnd::WindowProc(message, wParam, lParam);
      ::SetTextColor((HDC)wParam, m_crText);
      return brush;
    }
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

// ---- bound to a formula parameter

BOOL CSpinEditEx::Create(CWnd* parent, const RECT& rect, UINT id) {
  const BOOL created =
      CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP, rect, parent, id);
  SetDecimals();
  SetRange(0, 100, 0, TRUE);
  SetStep(1.0);
  SetTextColor(255, 0, 0);
  return created;
}

void CSpinEditEx::SetValueObject(CNumericValue* value) {
  if (value && value->IsStyle(VALUE_NUMERIC)) {
    // Bound before SetRange, because the text set there comes back through OnEditUpdate and would
    // otherwise be written into the parameter bound before.
    m_pValue = value;
    SetRange(value->GetMin(), value->GetMax(), value->GetValue(nullptr), TRUE);
  } else {
    m_pValue = nullptr;
  }
}

void CSpinEditEx::MoveTo(int x, int y) {
  CRect rect;
  GetWindowRect(&rect);
  MoveWindow(x, y, rect.Width(), rect.Height(), TRUE);
  if (!(GetStyle() & WS_VISIBLE)) ShowWindow(SW_SHOW);
}

LRESULT CSpinEditEx::OnEditUpdate(WPARAM, LPARAM) {
  if (!m_pValue) return 0;
  CString text;
  // GetValue clamps, so "150" in a range of 0 to 100 writes 100. The trip through text rounds:
  // 1.23456 becomes 1.235.
  text.Format("%.3f", m_pEdit->GetValue());
  m_pValue->SetValue(atof(text));
  if (CWnd* parent = GetParent()) parent->SendMessage(RegisteredMessage(MessageId::CompileUpdateData), 0, 0);
  return 0;
}
