#pragma once
// The skin manager of dialogs, property pages and sheets: when its window is
// initialised it replaces every plain push button among the direct children
// by an owner-drawn flat CQelShadeButton (black frame, the window colour
// under the mouse, the info-tip colour while focused), and undoes that when
// the window is destroyed. DDX_QelControl is the data exchange step that
// subclasses a control into a member object, owner-drawn for shade buttons.
#include <afxwin.h>

#include <map>

class CQelShadeButton : public CButton {
  DECLARE_DYNAMIC(CQelShadeButton)
 public:
  CQelShadeButton();
  BOOL SubclassOwnerDraw(HWND window);
  HWND Unsubclass() { return UnsubclassWindow(); }
  void SetState(BOOL pushed) { SendMessage(BM_SETSTATE, pushed); }
  void SetTip(const CString& tip) { m_strTip = tip; }
  BOOL IsHover() const { return m_bHover; }
  BOOL IsPressed() const { return m_bPressed; }

  void DrawItem(LPDRAWITEMSTRUCT item) override;
  // 0 without a DC; fills for state 0 (face), 1 (window, hover), 2 (info
  // background, focus; left out while pressed), then frames in black.
  virtual int DrawBackground(HDC hdc, const RECT& rect, int state);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  BOOL m_bHover = FALSE;
  BOOL m_bPressed = FALSE;
  CString m_strTip;
  COLORREF m_crText;
};

class CQelCtrlManager {
 public:
  CQelCtrlManager() = default;
  // Frees what UnskinAll did not reach (a button moved to another parent).
  virtual ~CQelCtrlManager();
  CQelCtrlManager(const CQelCtrlManager&) = delete;
  CQelCtrlManager& operator=(const CQelCtrlManager&) = delete;

  void SkinAll(CWnd* parent);
  int SkinControl(CWnd* window, LPCSTR className);
  int UnskinControl(CWnd* window);
  void UnskinAll(CWnd* parent);
  size_t Count() const { return m_map.size(); }
  CQelShadeButton* Find(HWND window) const;

  // The test of SkinControl: a plain push button, default push button or
  // user button without BS_FLAT.
  static bool IsPlainPushButton(DWORD style);

 private:
  std::map<HWND, CQelShadeButton*> m_map;
};

void AFXAPI DDX_QelControl(CDataExchange* dx, int id, CWnd& control);
