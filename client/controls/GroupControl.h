#pragma once
// A container window that owns a list of child controls, sizes them, lays
// them out in wrapping rows or in a column, colours them and passes their
// commands on to its parent through the registered message
// "CGroupControl::sm_uMsgGroupControl" (CGroupControl); and its concrete
// form, a row of radio buttons in a window class of its own, "GroupRadio",
// that dialog templates place as a custom control (CGroupRadio).
#include <list>

#include <afxwin.h>

// What the group passes with its notification (valid during the call only).
struct GroupControlNotify {
  static constexpr int kChildCommand = 1;
  int code;
  WPARAM command;  // the child's WM_COMMAND wParam
};

class CGroupControl : public CWnd {
 public:
  ~CGroupControl() override;

  virtual void MeasureChild(CWnd* child, SIZE* out);
  virtual void DestroyChild(CWnd* child) = 0;

  BOOL AddChild(CWnd* child);
  CWnd* GetItem(int id);
  std::list<CWnd*>& GetChildren() { return m_children; }
  CFont* GetGroupFont();
  CGroupControl* SetTextColor(COLORREF color);
  HBRUSH SetBkColor(COLORREF color);
  BOOL EnableWindow(BOOL enable = TRUE);
  void SetChildrenFont(CFont* font);
  void ResizeChildren();
  void LayoutChildren();
  LRESULT NotifyParent(GroupControlNotify* notify);
  static BOOL RegisterWndClass(const char* className);

  void SetColumnLayout(BOOL column) { m_columnLayout = column; }
  void SetSpacing(SIZE spacing) { m_spacing = spacing; }
  // The font given to the children; the group owns it.
  void SetGroupFont(HFONT font);

 protected:
  CGroupControl();
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind);
  DECLARE_MESSAGE_MAP()

 protected:
  std::list<CWnd*> m_children;
  BOOL m_columnLayout = FALSE;
  SIZE m_spacing{10, 6};
  COLORREF m_textColor = 0x00FF00;
  COLORREF m_backColor = 0xFFFFFF;
  HBRUSH m_backBrush;
  HFONT m_font = nullptr;
};

class CGroupRadio : public CGroupControl {
 public:
  CGroupRadio();
  void MeasureChild(CWnd* child, SIZE* out) override;
  void DestroyChild(CWnd* child) override;
  BOOL AddRadio(const char* text, UINT id);
  // -1 clears every button; an id checks that button and leaves the rest.
  void SetCheck(int id);
};
