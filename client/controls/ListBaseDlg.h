#pragma once
// The base of the client's list pages (quotations, positions, orders,
// matches, pre-orders, bulletins, warnings and the like): a draggable panel
// whose multi-language list fills its client area. The base styles the list
// in the scheme's colours and the "OtherTable" font, builds its columns from
// the list's own column file in the List folder and lets the page fill the
// rows; a right-click menu offers the column settings (message 1054 to the
// main window with the page's list id), and message 3036 with the page's
// list id reloads columns and rows. CAutoAdjustScrollCtrlBaseDlg keeps a
// companion window (a page bar) under the list, or lets the list take it
// in beside its drawn horizontal bar. Everything runs on the user-interface
// thread.
#include <initializer_list>

#include <afxwin.h>

#include "client/controls/DragBaseDlg.h"
#include "client/controls/ListControl.h"
#include "client/controls/OptionPageMessage.h"

// The list's control id in the page.
constexpr UINT kListControlId = 1424;
// The list id of a page that sets none.
constexpr int kDefaultListId = 106;
// Reload the list whose id is wParam.
constexpr UINT kMsgReloadList = 3036;
// The right-click menu's column-settings command.
constexpr UINT kCommandColumnSettings = 1061;
// Window group of the list pages.
constexpr int kGroupListPages = 8;
// Row height of the list pages.
constexpr int kListPageRowHeight = 24;

class CListBaseDlg : public CDragBaseDlg {
 public:
  CListBaseDlg(UINT templateId, CWnd* parent, bool hosted);
  explicit CListBaseDlg(CWnd* parent);
  ~CListBaseDlg() override;

  // Style, font and columns again, then the rows (FillList).
  virtual void ReloadList();
  // The page's items of the right-click menu; the base adds the column
  // settings.
  virtual void AppendMenuItems(CMenu* menu);
  virtual void InitListStyle();
  // Every row and column go; the columns come back from the list's file.
  virtual void LoadListColumns();
  virtual void FillList() = 0;
  virtual CFont* GetListFont();
  // The list over the whole client area.
  virtual void RelayoutList();

  void ApplyColors() override;
  void ApplyFonts() override;
  BOOL OnInitDialog() override;

  CMulLanListCtl& GetList() { return m_list; }
  void SetListName(const CString& name) { m_listName = name; }
  const CString& GetListName() const { return m_listName; }
  void SetListId(int id) { m_listId = id; }
  int GetListId() const { return m_listId; }

 protected:
  // The template's list control 1424, or a list made over the client area
  // when the template has none.
  void AttachList();
  void PostNcDestroy() override;
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnListRClick(NMHDR* header, LRESULT* result);
  afx_msg void OnColumnSettings();
  afx_msg LRESULT OnReloadListRequest(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 protected:
  CMulLanListCtl m_list;
  CString m_listName;
  int m_listId = kDefaultListId;
  // Wraps the scheme's font handle without owning it.
  CFont m_schemeFont;
  HWND m_listPageHandle = nullptr;
};

class CAutoAdjustScrollCtrlBaseDlg : public CListBaseDlg {
 public:
  explicit CAutoAdjustScrollCtrlBaseDlg(CWnd* parent);

  // The companion under the list unless the list holds it beside its
  // horizontal bar; the list above it.
  virtual void AutoAdjust();
  void SetCompanionWnd(CWnd* companion) { m_companion = companion; }
  CWnd* GetCompanionWnd() const { return m_companion; }

 protected:
  // Of a list with a column of buttons at its right: the column's width and
  // what the list leaves free for it.
  static constexpr int kButtonColumnWidth = 50;
  static constexpr int kButtonColumnGap = 52;
  // The list over the whole height and, in the column at its right, the
  // buttons of `ids` one under the other in equal shares (the last one
  // takes what the division leaves); nothing while the list has no window.
  void PlaceListBesideButtons(std::initializer_list<UINT> ids);
  // The list above `bar` (at the bottom, unless the list holds it beside
  // its horizontal bar, while the bar has a window), both leaving the
  // button column free.
  void PlaceListAboveBar(CWnd& bar);
  // `bar` belongs under the list: the list shows no horizontal bar, or it
  // hosts `bar` but keeps it outside (too tall for the bar's strip).
  bool BarGoesUnderList(const CWnd& bar) const;

  afx_msg LRESULT OnListLayoutChanged(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 protected:
  CWnd* m_companion = nullptr;

 private:
  // Moving the list lays it out again, which asks for this once more.
  bool m_adjusting = false;
};
