#pragma once
// The drawn caption of the main window, a child along its top edge. From
// left to right: the application icon in a square as high as the bar, the
// main menu as a flat menu bar, the title centred in the space that remains
// (hidden when there is none), and minimise, maximise/restore and close
// buttons whose bitmaps change under the mouse. Pressing and dragging the
// caption moves the main window, a double-click maximises or restores it,
// and the buttons send the system commands to the parent. Colours and fonts
// come from the schemes and follow their changes (groups 58 and 59); group
// 51 asks it to open a menu of a page kind.
#include <map>
#include <string>

#include <afxwin.h>

#include "client/controls/MenuXP.h"

class CTitleBar : public CWnd {
 public:
  enum Button { kCloseButton = 0, kMaxButton = 1, kMinButton = 2 };
  static constexpr UINT kCloseId = 1398;
  static constexpr UINT kMaxId = 1399;
  static constexpr UINT kMinId = 1400;
  static constexpr UINT kMenuBarId = 2020;
  static constexpr int kButtonSize = 19;
  static constexpr int kButtonGap = 3;
  static constexpr int kCaptionDepth = 30;
  static constexpr int kBarHeight = 22;
  // Bitmaps of the buttons.
  static constexpr UINT kMinNormal = 2006, kMinHover = 2011;
  static constexpr UINT kMaxNormal = 2010, kMaxHover = 2009;
  static constexpr UINT kRestoreNormal = 2013, kRestoreHover = 2012;
  static constexpr UINT kCloseNormal = 2008, kCloseHover = 2007;
  // Private messages it answers.
  static constexpr UINT kMsgActivatePage = 3136;
  static constexpr int kGroupPages = 51;

  CTitleBar() = default;
  ~CTitleBar() override;

  // The main menu (owned by the menu bar once created); before Create.
  void SetMenu(CMenu* menu) { m_menu = menu; }
  void SetShowButtons(bool shown) { m_buttonsShown = shown; }
  BOOL CreateBar(CWnd* parent, const RECT& rect, UINT id);

  virtual int GetMenuBarWidth();
  void SetColors(COLORREF background, COLORREF text, COLORREF menuSelection);
  void ApplyMenuBarColors();
  static void ApplyMenuColors(CMenu* menu);
  static void ApplyMenuFont(CMenu* menu);
  void LayoutButtons();
  void DrawCaption();
  bool IsOnCaption(POINT client) const;
  void EnableButton(int button, bool enabled);
  // Where the title goes: its x, or -1 when there is no room for it.
  int TitleLeft();
  void SetTitle(const std::string& title) { m_title = title; }
  const std::string& GetTitle() const { return m_title; }

  CMenuBarXP& GetMenuBar() { return m_menuBar; }
  RECT GetButtonRect(int button) const;
  // The bitmap a button shows now (its resource number), 0 for none.
  UINT GetButtonBitmap(int button) const;

 protected:
  void SetButtonBitmap(int button, UINT bitmapId);
  bool ParentMaximised() const;
  CStatic& ButtonStatic(int button);
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  afx_msg int OnCreate(LPCREATESTRUCT create);
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind);
  afx_msg LRESULT OnActivatePage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnColorSchemeChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFontsChanged(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 protected:
  CMenu* m_menu = nullptr;
  CStatic m_closeButton, m_maxButton, m_minButton;
  CMenuBarXP m_menuBar;
  std::string m_title;
  RECT m_iconRect = {}, m_closeRect = {}, m_minRect = {}, m_maxRect = {};
  bool m_closeEnabled = true, m_maxEnabled = true, m_minEnabled = true;
  bool m_closeHover = false, m_maxHover = false, m_minHover = false;
  COLORREF m_backgroundColor = 0;
  COLORREF m_textColor = 0;
  COLORREF m_menuSelColor = 0;
  HBRUSH m_backgroundBrush = nullptr;
  bool m_buttonsShown = true;
  const RECT* m_pressed = nullptr;
  // The bitmap each button shows, kept alive while it is shown.
  std::map<int, std::pair<UINT, HBITMAP>> m_bitmaps;
};
