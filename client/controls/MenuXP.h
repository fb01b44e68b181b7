#pragma once
// The main window's menu, drawn by the client itself, and the bar that
// shows its top level.
//
// CMenuXP owns the data of its owner-drawn items (CMenuXPItem) and its
// CMenuXP submenus. An item is drawn flat: its background (the selected
// colour under the highlight), an icon or check-mark square at the left,
// the text with a right-aligned shortcut text after a tab, etched
// separators, and an optional side bar with a colour gradient and rotated
// text. Item data is recognised by its signature and by being a live item.
//
// CMenuBarXP shows the top-level items of such a menu as the buttons of a
// flat toolbar and opens their popups itself; while one is open, Left and
// Right (wrapping at the ends) and moving the mouse over another button
// switch menus, and a click on the open menu's button closes it. Commands
// chosen from the popups reach the bar's owner.
#include <string>

#include <afxwin.h>
#include <commctrl.h>

#include "client/controls/ToolBarXP.h"

class CMenuXPItem {
 public:
  static constexpr DWORD kSignature = 0x0505A0A0;
  static constexpr int kDefaultSize = 16;

  CMenuXPItem();
  virtual ~CMenuXPItem();
  CMenuXPItem(const CMenuXPItem&) = delete;
  CMenuXPItem& operator=(const CMenuXPItem&) = delete;

  // The item of the data of a menu item, or null when it is none of ours.
  static CMenuXPItem* FromData(ULONG_PTR data);

  DWORD m_signature = kSignature;
  int m_id = 0;
  bool m_separator = false;
  bool m_sideBar = false;
  bool m_buttonOnly = false;
  std::string m_text;
  HICON m_icon = nullptr;  // destroyed with the item
  int m_size = kDefaultSize;
};

class CMenuXPText : public CMenuXPItem {
 public:
  CMenuXPText(int id, const char* text, HICON icon = nullptr);
};

class CMenuXP : public CMenu {
 public:
  static constexpr COLORREF kSideBarStart = RGB(0, 0, 0xC0);
  static constexpr COLORREF kSideBarEnd = RGB(0, 0, 0);

  CMenuXP(COLORREF background, COLORREF textColor, COLORREF selectedBackground);
  ~CMenuXP() override;

  // Appends the submenu (owned from now on) as a popup item with the data.
  BOOL AppendPopup(UINT flags, CMenuXP* submenu, CMenuXPItem* item);
  // Appends the item (owned); a shortcut key's name follows its text after
  // a tab.
  BOOL AppendItem(UINT flags, CMenuXPItem* item, const ACCEL* shortcut = nullptr);

  void MeasureItem(LPMEASUREITEMSTRUCT measure) override;
  void DrawItem(LPDRAWITEMSTRUCT draw) override;

  virtual void DrawBackground(HDC dc, RECT rect, bool selected, bool disabled);
  virtual void DrawIconFrame(HDC dc, RECT rect, bool selected, bool disabled, bool checked);
  virtual void DrawIcon(HDC dc, RECT rect, HICON icon, bool disabled);
  virtual void DrawSideBar(HDC dc, RECT rect, HICON icon, const std::string& text);
  virtual void DrawItemText(HDC dc, RECT rect, const std::string& text, bool selected, bool disabled);
  virtual void DrawCheckMark(HDC dc, RECT rect, bool selected);
  virtual void DrawTextPart(HDC dc, RECT rect, const std::string& text);
  virtual void DrawIconBackground(HDC dc, RECT rect, bool selected, bool disabled) {}

  // The answer to WM_MENUCHAR for a typed character in the popup.
  static LRESULT OnMenuChar(UINT character, CMenu* menu);
  // A bitmap of a gradient from one colour to another: direction 0
  // vertical, 2 horizontal, 1 and 3 diagonal; at most 256 steps.
  static HBITMAP CreateGradientBitmap(HDC dc, COLORREF from, COLORREF to, int width, int height, int direction,
                                      int steps);
  // The display name of a shortcut ("Ctrl+Shift+F5").
  static std::string ShortcutText(const ACCEL& shortcut);

  void SetBackground(COLORREF color) {
    m_background = color;
    m_iconBackground = color;
  }
  void SetSelectedBackground(COLORREF color) { m_selectedBackground = color; }
  void SetTextColour(COLORREF color) { m_textColor = color; }
  void SetSelectedTextColour(COLORREF color) { m_selectedTextColor = color; }
  void SetMenuFont(HFONT font) { m_font = font; }
  COLORREF GetBackground() const { return m_background; }
  COLORREF GetSelectedBackground() const { return m_selectedBackground; }
  COLORREF GetTextColour() const { return m_textColor; }
  HFONT GetMenuFont() const { return m_font; }

 private:
  COLORREF m_background;
  COLORREF m_selectedBackground;
  COLORREF m_textColor;
  COLORREF m_selectedTextColor;
  COLORREF m_disabledTextColor;
  COLORREF m_sideBarStart = kSideBarStart;
  COLORREF m_sideBarEnd = kSideBarEnd;
  COLORREF m_iconBackground;
  HFONT m_font;
};

class CMenuBarXP : public CToolBarXP {
 public:
  // Opens the menu at `current` (posted, so that it opens after the menu
  // that was open has closed).
  static constexpr UINT kMsgOpenMenu = 2125;
  static constexpr int kMaxItemText = 80;

  CMenuBarXP() = default;
  ~CMenuBarXP() override;

  // Takes the menu (owned; a previous one is deleted) and makes one button
  // per top-level item; false without a window or menu, or when a button
  // cannot be added.
  bool SetMenu(CMenu* menu);
  CMenu* GetMenu() const { return m_menu; }
  void OpenMenu(int index);
  int GetCurrent() const { return m_current; }
  bool IsMenuOpen() const { return m_menuOpen; }
  bool GetButtonText(int index, std::string& text, int& commandId) override;

 protected:
  void RunMenu();
  bool FilterMessage(MSG* message);
  HWND OwnerWindow() const;
  int HitTestPoint(POINT screen) const;
  static LRESULT CALLBACK MenuFilterHook(int code, WPARAM wParam, LPARAM lParam);

  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg LRESULT OnOpenMenu(WPARAM, LPARAM);
  afx_msg void OnMeasureItem(int id, LPMEASUREITEMSTRUCT measure);
  afx_msg LRESULT OnMenuCharMessage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnInitMenuPopupMessage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnEnterMenuLoopMessage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnExitMenuLoopMessage(WPARAM wParam, LPARAM lParam);
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 protected:
  CMenu* m_menu = nullptr;
  int m_itemCount = 0;
  int m_current = 0;
  int m_lastMouseX = -1;
  int m_lastMouseY = -1;
  bool m_menuOpen = false;
  HIMAGELIST m_images = nullptr;
};
