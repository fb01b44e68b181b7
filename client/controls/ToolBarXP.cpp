/*
 * Paints the toolbar's buttons as flat rectangles with text. OnPaint reads each button's state
 * from the common control, reduces it to one of four and passes it to DrawButton, which asks the
 * virtual GetButtonText for the label. Everything is drawn in memory and copied to the window in
 * one step, which avoids flicker.
 */
#include "client/controls/ToolBarXP.h"

#include "client/controls/DrawHelpers.h"

namespace {
constexpr UINT kButtonTextFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
}  // namespace

BEGIN_MESSAGE_MAP(CToolBarXP, CToolBarCtrl)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
END_MESSAGE_MAP()

void CToolBarXP::OnPaint() {
  PAINTSTRUCT ps;
  HDC paint = ::BeginPaint(m_hWnd, &ps);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  {
    CMDC memory(m_hWnd, 0, 0);
    HDC dc = memory.GetSafeHdc();
    memory.FillSolid(m_normalBack);
    POINT cursor;
    ::GetCursorPos(&cursor);
    ::ScreenToClient(m_hWnd, &cursor);
    const int count = GetButtonCount();
    for (int index = 0; index < count; ++index) {
      TBBUTTON button = {};
      if (!GetButton(index, &button) || (button.fsState & TBSTATE_HIDDEN)) continue;
      RECT rect;
      if (!GetItemRect(index, &rect)) continue;
      // Disabled outranks pressed, and pressed outranks hot, so exactly one flag reaches
      // DrawButton as true.
      const bool disabled = !(button.fsState & TBSTATE_ENABLED);
      const bool pressed = !disabled && (button.fsState & TBSTATE_PRESSED);
      const bool hot = !disabled && !pressed && ::PtInRect(&rect, cursor);
      DrawButton(dc, rect, index, !disabled && !pressed && !hot, disabled, hot, pressed);
    }
    memory.BitBltTo(paint, client);
  }
  ::EndPaint(m_hWnd, &ps);
}

void CToolBarXP::DrawButton(HDC dc, const RECT& rect, int index, bool normal, bool disabled, bool hot, bool pressed) {
  std::string text;
  int commandId = 0;
  // The result is ignored: a button without text still gets its coloured rectangle.
  GetButtonText(index, text, commandId);
  const int oldMode = ::SetBkMode(dc, TRANSPARENT);
  // The font last given by WM_SETFONT; if there is none, the DC's own stays selected.
  HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT, 0, 0));
  HGDIOBJ oldFont = font ? ::SelectObject(dc, font) : nullptr;
  COLORREF back = m_normalBack, fore = m_normalText;
  if (!normal) {
    if (disabled) {
      back = m_disabledBack;
      fore = m_disabledText;
    } else if (pressed) {
      back = m_pressedBack;
      fore = m_pressedText;
    } else if (hot) {
      back = m_hotBack;
      fore = m_hotText;
    }
  }
  FillRectColor(dc, rect, back);
  ::SetTextColor(dc, fore);
  RECT area = rect;
  ::DrawText(dc, text.c_str(), -1, &area, kButtonTextFormat);
  ::SetTextColor(dc, RGB(0, 0, 0));
  if (oldFont) ::SelectObject(dc, oldFont);
  ::SetBkMode(dc, oldMode);
}

// Clears both outputs so that callers which ignore the result see no stale values.
bool CToolBarXP::GetButtonText(int, std::string& text, int& commandId) {
  text.clear();
  commandId = 0;
  return false;
}
