#pragma once
// The list window of the gold market's quote page: a report window whose
// tab strip is shown and whose tabs are the user's configured tabs of
// "黄金市场" (ReportTabUsr.ini). Each tab carries a table record; choosing
// a tab loads it into the one quote grid and asks for its rows' data. A
// quote table (kind 130) that matches no configured tab is shown as the
// default table of the Shanghai Gold Exchange contracts ("上海黄金", code
// type 0x6100) under a tab of its own. Without any configured tab the
// window stays empty and a click on it opens the tab-set dialog. Main
// thread only.
#include "quotation/reports/ReportTabConfig.h"
#include "quotation/reports/TableBaseWnd.h"

class CTableBaseWndList : public CTableBaseWnd {
  DECLARE_DYNCREATE(CTableBaseWndList)

 public:
  CTableBaseWndList();

  bool IsListWindow() override { return true; }

  // A tab per user entry of the section (all entries for an empty one):
  // -1 when the section gave none, -2 when one was a duplicate, else 0.
  int AddTabsOfSection(const CString& section);
  // False when a tab record already has the title (trimmed, without case).
  bool AddTab(const ReportTabEntry& entry);
  // The tabs of the profile's "页面Section" of "页面", then a quote table
  // (kind 130) becomes the default gold table: 0; other kinds 1.
  int ApplyDefaultMarket(DisplayRequest* record, CString* title);

  int OpenTable(DisplayRequest* record, int mode, int rebuild) override;
  TabItemData* GetTabItemData(const CString& title, const DisplayRequest& record, int* index) override;
  int GetTabItem(void* description, int index) override;
  int ResetTable(int a, int b) override;
  // "BCGM_ONCHANGE_ACTIVE_TAB": a chosen tab's record into the grid.
  LRESULT OnTabChange(WPARAM wParam, LPARAM lParam) override;
  virtual LRESULT OnTabRightClick(WPARAM, LPARAM) { return 0; }
  // Creates the strip again as a child, with the fixed category buttons.
  virtual void RecreateTabStrip();
  virtual BOOL CreateList(const RECT& rect, CWnd* parent, UINT id) { return Create(parent, rect, id); }

  // The default table's record.
  static DisplayRequest DefaultGoldRecord();
  static const char* const DefaultTitle;  // "上海黄金"

 protected:
  // Whether an active page frame is there to take the tab's table (tests
  // replace it).
  virtual bool HasActiveChildFrame();
  // Runs the tab-set dialog with the window's tab-set lines; true on OK
  // (tests replace it).
  virtual bool RunTabSetDialogOfList();

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnListLButtonDown(UINT flags, CPoint point);

 private:
  // Deletes the tab records and the tabs, then adds those of "黄金市场":
  // false when the section gave none.
  bool RebuildTabs();
  int TabIndexOfTitle(const CString& title) const;
};
