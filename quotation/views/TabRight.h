#pragma once
// CTabRight, the tabs of the right-hand view's strip: one tab per detail
// panel, its item being the panel id (40000 to 40040) and its text the
// panel's one-character name. The strip offers only the panels that make
// sense for the instrument the page shows: it is rebuilt when the page's
// panel type or the instrument's market changes (`RebuildTabs`). The
// right-hand view paints and hit-tests it (CViewRight). Main thread only.
#include <afxwin.h>

#include <vector>

struct RightTabItem {
  CString text;
  int panelId = 0;
};

class CTabRight {
 public:
  // The full name of a panel id, or its tab name; empty for an id without
  // a panel.
  static CString GetPanelName(UINT panelId, BOOL shortName);

  // Inserts a tab at `index` (-1 or past the end: at the end) unless the
  // panel already has one; TRUE either way.
  BOOL AddTab(const CString& text, int panelId, int index);
  // Adds the tab of a panel (-1: 40000) under its tab name.
  void AddPanelTab(int panelId, int index);
  int FindTabByPanel(int panelId) const;
  void ClearTabs();
  // The owner's tabs: one per id of the list in its order, or, without a
  // list, the default set (笔 指 值 配, 成 unless the chart settings hide
  // the cost distribution or the owner's page kind is 0, 3, 6, 7 or 15,
  // then 财). The number of tabs added.
  int SetOwnerView(const std::vector<int>* panelIds, int ownerPageKind);
  // Rebuilds the tabs for an instrument (an index or not, its code type)
  // shown in a page of the panel type; nothing when neither the type, the
  // market (code type & 0xF000) nor the index flag changed. 1 when the set stops after
  // its first tabs (market 0x8000), else 0.
  int RebuildTabs(BOOL isIndex, int panelType, short codeType);

  const std::vector<RightTabItem>& Tabs() const { return m_tabs; }
  std::vector<int> PanelIds() const;
  int GetCurSel() const { return m_nCurSel; }
  // The index chosen; -1 for none or an index out of range.
  void SetCurSel(int index);
  int CurrentPanel() const;

 private:
  std::vector<RightTabItem> m_tabs;
  int m_nCurSel = -1;
  int m_nLastKind = -1;
  short m_nLastCodeType = 0;
  bool m_bLastIndex = false;
};
