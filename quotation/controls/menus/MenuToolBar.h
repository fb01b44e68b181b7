#pragma once
// The main window's menu bar as a child window: one flat text button per
// top-level item of a menu resource, opening that item's popup under it.
// Hot tracking, switching popups by mouse or Left/Right, Alt with a letter
// and Alt for keyboard mode come from a thread keyboard hook that lives as
// long as the bar and a message-filter hook that lives while a popup is
// open. The popups are owned by the program's main window, which converts,
// paints and routes them.
#include <afxtempl.h>
#include <afxwin.h>

#include "quotation/controls/dialogs/SheetBases.h"

struct CTitleMenuItem {
  enum : int { Normal = 0, Hot = 1, Pressed = 2 };
  CRect m_rect;
  CString m_text;
  int m_position = 0;
  int m_state = Normal;
  void SetState(int state) { m_state = (m_state & ~0xFFFF) | (state & 0xFFFF); }
  bool IsState(int state) const { return (m_state & 0xFFFF) == state; }
};

class CMenuToolBar : public CWnd {
  DECLARE_DYNAMIC(CMenuToolBar)
 public:
  CMenuToolBar() = default;
  ~CMenuToolBar() override;
  // 0 when the menu resource does not load or has no items.
  BOOL Create(CWnd* parent, UINT id, UINT menuId);

  CTitleMenuItem* HitTest(CPoint point);
  void SetItemState(CTitleMenuItem* item, int state);
  void SetItemStateAt(int position, int state);
  void RequestPopup(int position);
  void TrackPopup();
  void ClosePopup();
  void ResetMenuMode();
  void FocusItem(int position);
  void SelectPrevItem();
  void SelectNextItem();
  void OpenHotItem();
  void OpenPrevPopup();
  void OpenNextPopup();
  CTitleMenuItem* LookupMnemonic(char c);

  int ItemCount() const { return m_nItems; }
  CTitleMenuItem* Item(int position) { return position >= 0 && position < m_nItems ? &m_pItems[position] : nullptr; }
  CTitleMenuItem* CurrentItem() const { return m_pCurrent; }
  BOOL InMenuMode() const { return m_bMenuMode; }
  CMenu& Menu() { return m_menu; }

  COLORREF m_clrBack = 0x333333;
  COLORREF m_clrText = 0xFFFFFF, m_clrTextPressed = 0x000000, m_clrTextHot = 0x000000;
  COLORREF m_clrFillPressed = 0xFCFCFC, m_clrFillHot = 0xFCDDC0;
  COLORREF m_clrFramePressed = 0x808080, m_clrFrameHot = 0xFF9933;
  BOOL m_bTrackingLeave = FALSE;
  BOOL m_bButtonHeld = FALSE;
  int m_nReleaseCount = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint();

  CMenu m_menu;
  CTitleMenuItem* m_pCurrent = nullptr;
  CMap<BYTE, BYTE, CTitleMenuItem*, CTitleMenuItem*> m_mnemonics;
  HFONT m_hFont = nullptr;
  CTitleMenuItem* m_pItems = nullptr;
  int m_nItems = 0;
  BOOL m_bMenuMode = FALSE;
};

// Program-wide state of the one menu bar.
extern CMenuToolBar* g_pMenuToolBar;
extern int g_nOpenMenuIndex;
extern bool g_bMenuOpenRequest;
extern bool g_bMenuOpenedByKey;
extern bool g_bMenuKeyMode;

void InstallMenuKeyboardHook();
void RemoveMenuKeyboardHook();
LRESULT CALLBACK MenuKeyboardHookProc(int code, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK MenuMsgFilterProc(int code, WPARAM wParam, LPARAM lParam);

// The tab buttons' context menu: plain strings, converted and painted by the
// window that tracks it.
class CPopupMenu : public CQelMenu {};
