#pragma once
// The tab control of the client's panels and tab dialogs. It keeps a strip
// of tabs (each tab a page window with its title) above or below a page
// area in which the selected page is shown; it takes its colours and fonts
// from the schemes and follows their changes, pads tab titles with two
// blanks on each side, and carries the drag and drop of tabs between
// panels:
//  - a press on the strip (when tabs are draggable) starts a drag of the
//    selected page, or of the whole tab group when the press is beside the
//    tabs;
//  - other tab controls show where a drop would land (the drop zones of the
//    layout manager) through the host panel's outline;
//  - the drop is carried out by the layout manager.
// A double-click on a tab floats its page. The drag carries the control's
// drag group in a format of the toolkit's own, and is handled only while the
// toolkit's own drag runs.
#include <string>
#include <vector>

#include <afxwin.h>

#include "client/controls/DragBaseDlg.h"

// Marks a tab (wParam the page's window handle, lParam 1 to mark, else
// clear); the pages that show active orders send it to their tab control.
constexpr UINT kMsgMarkTab = 3135;
// The height of the tab strip of the tab dialogs.
constexpr int kTabStripHeight = 21;
// Positions of the tab strip.
constexpr int kStripTop = 0;
constexpr int kStripBottom = 1;

// Colour slots of the tab control, in the order the schemes fill them.
enum TabColorSlot {
  kTabBackground,
  kTabSelected,
  kTabSelectedBorder,
  kTabUnselected,
  kTabText,
  kTabUnselectedBorder,
  kTabUnselectedBorder2,
  kTabColorSlots,
};

class CMyTabCtrl : public CWnd {
  DECLARE_DYNAMIC(CMyTabCtrl)
 public:
  CMyTabCtrl();
  ~CMyTabCtrl() override;

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // Stores the drag group and registers the control as a drop target.
  virtual void RegisterDragGroup(int group);
  int GetDragGroup() const { return m_dragGroup; }

  // Inserts a tab "  text  " for the window at the index (clamped), and
  // sets the window's own text to `text`. Returns 1.
  int InsertTab(int index, const CString& text, CWnd* window);
  // Appends a tab with the title as it stands (no padding).
  int AddTab(HWND window, const CString& title, int position = -1);
  int SetPageText(int index, const CString& text);
  int SetTabText(int index, const CString& text);
  CString GetTabText(int index) const;
  void Relayout();
  void ActivateTab(CWnd* window);
  void SelectTab(int index);
  bool RemoveTabAt(int index);
  void RemoveTabOfWindow(CWnd* window);
  void RemoveTab(CWnd* window) { RemoveTabOfWindow(window); }
  int RemoveAllTabs();
  // Moves the tab at `from` to the index `to` (clamped).
  void MoveTab(int from, int to);
  // Puts the window into the tab at the index, keeping the tab's place and
  // taking the window's own text as title.
  void SetTabWindow(int index, CWnd* window);
  int GetTabCount() const { return int(m_tabs.size()); }
  int GetSelectedIndex() const { return m_selected; }
  int IndexOfWindow(CWnd* window) const;
  CWnd* PageAt(int index) const;
  int TabIndexAtPoint(int x, int y) const;
  CWnd* PageAtPoint(int x, int y) const;
  CPoint CursorInClient() const;
  bool IsCursorOverTab() const;
  bool IsPointInTabButtons(CPoint point) const;
  CWnd* GetSelectedPage() const { return PageAt(m_selected); }
  int GetDropZone() const { return m_dropZone; }
  // Computes the drop zone of a screen point and the outline rectangle
  // (screen coordinates).
  int HitTest(CPoint screenPoint, RECT& outline) const;
  // Takes the window out of its tab and shows it as a top-most window.
  void FloatPageOut(CWnd* window);
  void LoadColors();
  void LoadFonts();

  void SetStripHeight(int height);
  int GetStripHeight() const { return m_stripHeight; }
  void SetStripPosition(int position);
  int GetStripPosition() const { return m_stripPosition; }
  COLORREF GetColor(int slot) const { return m_colors[slot]; }
  bool IsTabMarked(int index) const;
  CRect GetStripRect() const { return m_stripRect; }
  CRect GetPageRect() const { return m_pageRect; }
  CRect GetTabRect(int index) const;

  void SetTabsDraggable(bool draggable) { m_tabsDraggable = draggable ? 1 : 0; }
  void SetFloatOnDoubleClick(bool floatPage) { m_floatOnDoubleClick = floatPage ? 1 : 0; }
  // Whether a tab pressed and carried along the strip changes its place
  // (while tabs do not drag between panels).
  void SetReorderTabs(bool reorder) { m_reorderTabs = reorder; }

  // The clipboard format of the toolkit's tab drags.
  static CLIPFORMAT DragFormat();
  // The rule of thirds: 0 outside, 1 to 3 the third of the length the
  // offset lies in.
  static int ThirdOf(int length, int offset);

 protected:
  void PreSubclassWindow() override;
  afx_msg int OnCreate(LPCREATESTRUCT create);
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg LRESULT OnDragOver(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDropEx(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMarkTab(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnColorSchemeChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFontsChanged(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  struct Tab {
    HWND window = nullptr;
    CString text;
    int image = -1;
    bool marked = false;
  };

  void StartDrag();
  // True when the drag is the toolkit's own and carries this control's
  // group; otherwise forwards the message to the source control.
  bool AcceptsDrag(UINT message, WPARAM wParam, LRESULT& forwarded);
  void ShowDropOutline(CPoint screenPoint);
  void SendOutline(const RECT& rect);
  void DoDrop();
  void LayoutTabs();
  void JoinSchemeGroups();

  std::vector<Tab> m_tabs;
  std::vector<CRect> m_tabRects;
  int m_selected = -1;
  int m_stripHeight = kTabStripHeight;
  int m_stripPosition = kStripTop;
  CRect m_stripRect;
  // How far the tabs are scrolled left, when they are wider than the strip.
  int m_stripScroll = 0;
  CRect m_buttonsRect;
  CRect m_pageRect;
  COLORREF m_colors[kTabColorSlots];
  COLORREF m_markColor;
  HFONT m_tabFont = nullptr;
  HFONT m_selectedFont = nullptr;
  bool m_inGroups = false;

  int m_floatOnDoubleClick = 1;
  int m_tabsDraggable = 0;
  COleDropTargetEx m_dropTarget;
  int m_dropZone = 0;
  int m_dragGroup = 0;
  bool m_reorderTabs = false;
  // The tab being carried along the strip, -1 when none.
  int m_reorderIndex = -1;
};
