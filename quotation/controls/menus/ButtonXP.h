#pragma once
// A flat owner-drawn push button in the look of the XP menus. The buttons of
// the indicator, period and market-kind commands open their menu under the
// button instead of clicking.
#include <afxwin.h>

#include "quotation/controls/bars/HoverTrack.h"

constexpr UINT ID_TREND_INDICATORS = 28775, ID_OSCILLATORS = 28776, ID_VOLUME_INDICATORS = 28777,
               ID_ANALYSIS_PERIOD = 28778, ID_MARKET_KINDS = 30060;
constexpr UINT PeriodMenuId = 26061;
constexpr UINT Period180Minutes = 29864;
constexpr WPARAM DragFormulaKind = 4098;

// What the button needs of the program's frame and formula table; the
// program installs its own at start. The stand-in knows no child frame.
class ButtonXPHost {
 public:
  virtual ~ButtonXPHost() = default;
  // The active page frame of the main window, or null.
  virtual CWnd* ActiveChildFrame() { return nullptr; }
  // The code type of the page frame's current instrument; false for none.
  virtual bool CurrentStockType(CWnd* child, short& type) { return false; }
  virtual void BuildIndicatorMenu(CMenu& menu, UINT command) {}
  virtual void BuildMarketKindMenu(CMenu& menu) {}
  // The indicator formula of that name (kind 1), or null.
  virtual void* FindIndicator(const CString& name) { return nullptr; }
  // Shows a popup and returns the chosen command (0 for none).
  virtual UINT TrackMenu(CMenu& menu, UINT flags, CPoint at, CWnd* owner);
};
ButtonXPHost& GetButtonXPHost();
void SetButtonXPHost(ButtonXPHost* host);

class CButtonXP : public CButton {
  DECLARE_DYNAMIC(CButtonXP)
 public:
  explicit CButtonXP(UINT command) : m_nCommand(command) {}
  void PreSubclassWindow() override;
  void DrawItem(LPDRAWITEMSTRUCT item) override;
  UINT Command() const { return m_nCommand; }
  CHoverTrack& Hover() { return m_hover; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // True when the button's command opens a menu (then no click follows).
  virtual bool OnLButtonDown();

  CHoverTrack m_hover;
  UINT m_nCommand;
};
