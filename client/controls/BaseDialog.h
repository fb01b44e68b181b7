#pragma once
// The base of every dialog, page and panel of the client. It gives a dialog
// the skinned look of the current schemes (background, text colour, frame),
// turns the plain child controls of its template into the toolkit's skinned
// controls by window class, follows scheme changes (messages 3146, 3148,
// 3144 through notification groups 58 and 59), lays controls out when asked
// to, and behaves right when the main window hosts it instead of it being a
// free modal or modeless dialog. Derived dialogs customise it through six
// hooks, called in this order of declaration.
#include <vector>

#include <afxwin.h>

#include "client/controls/CustomBorder.h"
#include "client/controls/DateTimeCtrls.h"

class CControlAutoLayoutMgr;
class CMateLayoutMgr;

// The empty child-dialog template of the toolkit's resources.
constexpr UINT kEmptyChildDialogTemplate = 104;

class CBaseDialog : public CDialog, public CCustomBorder {
 public:
  CBaseDialog(UINT templateId, CWnd* parent, bool hosted);
  explicit CBaseDialog(CWnd* parent);
  ~CBaseDialog() override;

  virtual void ApplyColors() {}
  virtual void ReleaseSkin() {}
  virtual void ApplyFonts() {}
  virtual void InitLayoutRules() {}
  virtual void LoadTexts() {}
  virtual void ApplySkin();

  void SetBkColor(COLORREF color);
  void SetTextColor(COLORREF color);
  COLORREF GetBkColor() const { return m_backColor; }
  COLORREF GetTextColor() const { return m_textColor; }
  void SkinChildControls();
  void InitAutoLayout();
  void AddAutoLayoutPair(int firstId, int secondId);
  void AddMateCtrl(int labelId, int controlId);
  void SetMateTopCtrl(int controlId);
  void PostClientSize();
  void DeleteSkinnedControls();

  void SetOkAllowed(bool allowed) { m_okAllowed = allowed ? 1 : 0; }
  void SetCancelAllowed(bool allowed) { m_cancelAllowed = allowed ? 1 : 0; }
  // The message sent to the main window on OK of a hosted dialog instead
  // of closing; 0 for none.
  void SetCloseMessage(int message) { m_closeMessage = message; }
  bool IsHosted() const { return m_hosted; }
  const std::vector<CWnd*>& GetSkinnedControls() const { return m_skinned; }
  const CGroupBoxList& GetGroupBoxes() const { return m_groupBoxes; }
  CControlAutoLayoutMgr* GetAutoLayout() const { return m_autoLayout; }
  CMateLayoutMgr* GetMateLayout() const { return m_mateLayout; }
  // The bottom edge of the label-control pairs as last laid out, in client
  // coordinates; 0 before they are, or without pairs.
  int GetMateBottom() const { return m_mateBottom; }

  // Makes a window that cannot be sized and is larger than `area` (screen
  // coordinates) fit it: the window shrinks to the area and scrolls its
  // whole content, which keeps its full size. Does nothing to a window that
  // fits. True when the window scrolls. A window of its own is fitted to the
  // work area as it is first shown, wherever it is opened from; shown again,
  // it stays where the user left it unless its caption is out of reach.
  bool FitToArea(const RECT& area);
  // Makes the window scroll over content of `extent` (an axis of 0 or no
  // larger than the client area does not scroll); {0, 0} ends the
  // scrolling, back at the content's top left corner.
  void SetScrollExtent(SIZE extent);
  bool IsScrolling() const { return m_extent.cx > 0 || m_extent.cy > 0; }
  // The rectangle the content is laid out in, in client coordinates: the
  // client area, or the full content moved by the scroll position while
  // the window scrolls.
  CRect GetLayoutRect() const;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 protected:
  static BOOL CALLBACK SkinChildControl(HWND child, LPARAM dialog);
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind);
  afx_msg LRESULT OnHelpInfo(WPARAM, LPARAM) { return TRUE; }
  afx_msg LRESULT OnColorSchemeChanged(WPARAM, LPARAM);
  afx_msg LRESULT OnFontsChanged(WPARAM, LPARAM);
  afx_msg LRESULT OnReskin(WPARAM, LPARAM);
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint at);
  afx_msg void OnShowWindow(BOOL show, UINT status);
  // Called after the content has scrolled (its children moved with it);
  // a window that paints or places parts of its own moves them here.
  virtual void OnContentScrolled() {}
  DECLARE_MESSAGE_MAP()

 protected:
  CBrush m_backBrush;
  COLORREF m_backColor = 0;
  COLORREF m_textColor = 0;
  int m_okAllowed;
  int m_cancelAllowed;
  int m_closeMessage = 0;
  bool m_hosted;
  CGroupBoxList m_groupBoxes;
  std::vector<CWnd*> m_skinned;
  CControlAutoLayoutMgr* m_autoLayout = nullptr;
  CMateLayoutMgr* m_mateLayout = nullptr;
  int m_mateBottom = 0;

 private:
  void ScrollTo(int bar, int pos);
  void UpdateScrollBars();
  SIZE m_extent{0, 0};
  POINT m_scrolled{0, 0};
  bool m_updatingBars = false;
  bool m_shownBefore = false;
};
