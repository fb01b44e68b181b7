#pragma once
// Owner-drawn menus in the program's flat dark style: a window opts in with
// SetMenuXPStyle and routes WM_INITMENUPOPUP, WM_MEASUREITEM, WM_DRAWITEM and
// WM_MENUCHAR here. Conversion keeps the texts (and the main toolbar's icons)
// that owner drawing would lose in program-wide caches and packs every
// item's sizes into its item data, so measuring needs no DC:
//   popup item:     bits 0-7 height, 8-15 widest shortcut, 16-31 widest label
//   popup separator: bits 0-7 its height
//   menu-bar item:  bits 0-7 zero, 16-31 the width of its text
#include <afxcmn.h>
#include <afxwin.h>

// The main toolbar, asked for the icons of commands (TB_GETBUTTONINFO,
// TB_GETIMAGELIST); set by the main frame when it makes the toolbar.
extern CWnd* g_pMainToolBar;

extern const char* const MenuXPProperty;  // "XPWndProp_MenuXP"

// Menu colours.
constexpr COLORREF kMenuBackground = 0x333333;
constexpr COLORREF kMenuIconStrip = 0x575757;
constexpr COLORREF kMenuSelectedFill = 0x939393;
constexpr COLORREF kMenuHotFrame = 0x9C9C9C;
constexpr COLORREF kMenuText = 0xFFFFFF;
constexpr COLORREF kMenuDisabledText = 0x8E8E8E;

void SetMenuXPStyle(CWnd* window, bool on);
bool HasMenuXPStyle(CWnd* window);
void UpdateMenuBarXP(CWnd* window);
void SetOwnerDrawMenu(CWnd* window, HMENU menu, bool enabled, bool menuBarMode);
void MeasureMenuItemXP(MEASUREITEMSTRUCT* measure);
bool DrawMenuItemXP(DRAWITEMSTRUCT* draw, HWND window);
bool IsMenuOwnerDraw(HMENU menu);
LRESULT OnMenuCharXP(HMENU menu, UINT character, UINT flags);

// One item as the menus see it: the system's item information, the text of
// the caches and the icon.
class CXPMenuItemInfo {
 public:
  CXPMenuItemInfo(HMENU menu, UINT item, bool byPosition);
  MENUITEMINFO m_info{};
  CString m_text;
  HIMAGELIST m_hImages = nullptr;
  int m_image = -1;

  CString GetLabel() const;
  CString GetShortcut() const;
  bool IsSeparator() const { return (m_info.fType & MFT_SEPARATOR) != 0; }
  bool IsRadio() const { return (m_info.fType & 0x200) != 0; }
  bool IsChecked() const { return (m_info.fState & MFS_CHECKED) != 0; }
  bool IsDefault() const { return (m_info.fState & MFS_DEFAULT) != 0; }
  bool IsDisabled() const { return (m_info.fState & 3) == 3; }
  int GetLabelWidth(CDC* dc) const;
  int GetShortcutWidth(CDC* dc) const;
};

// The cached text of a command or of a submenu ("" when none).
CString MenuXPCommandText(UINT command);
CString MenuXPSubmenuText(HMENU submenu);
