#pragma once
// The list on which most list panels stand, in one of two modes.
//
// In list mode (the default) CTreeListCtrl is a configured list: its row
// operations go to the list view. In tree mode every top-level row has a
// node that keeps the row's cell texts by column key, its item data and its
// child rows (one level); a click in the first column of a top-level row
// expands or collapses it, inserting or removing the child rows below it.
// Tree rows are drawn with a box with plus or minus and dotted connector
// lines in the first column, and header clicks do not sort. Nodes are kept
// in tree mode only. Everything runs on the user-interface thread.
#include <list>
#include <map>

#include "client/controls/ScrollList.h"

// One row of the tree.
struct RowNode {
  RowNode() = default;
  ~RowNode();
  RowNode(const RowNode&) = delete;
  RowNode& operator=(const RowNode&) = delete;

  RowNode* parent = nullptr;
  std::list<RowNode*> children;  // owned, in insertion order
  int expanded = 0;
  std::map<CString, CString> texts;
  DWORD_PTR itemData = 0;
};

class CTreeListCtrl : public CListCtlEx {
 public:
  ~CTreeListCtrl() override;

  // Switching tree mode on also stops header clicks from sorting.
  void SetTreeMode(bool on);
  bool IsTreeMode() const { return m_treeMode; }

  // A row with the text (a top-level row), or a child of the parent (a row
  // only while the parent is expanded); the new node becomes the current
  // node. Returns `row`.
  int InsertItem(int row, const char* text, RowNode* parent = nullptr);
  // List mode: the keyed cell. Tree mode: stores the text on the current
  // node and shows it in the row when the node's row is shown.
  BOOL SetItemText(int row, const CString& key, const char* text);
  using CListCtrl::SetItemText;
  // Tree mode: the data of the row's node, which becomes the current one.
  DWORD_PTR GetItemData(int row);
  // Tree mode: stores the data on the current node (the row is not used).
  BOOL SetItemData(int row, DWORD_PTR data);
  // Tree mode: a top-level row goes with its visible child rows and its
  // node.
  BOOL DeleteItem(int row);
  // The node shown in the row, or null.
  RowNode* FindNode(int row) const;
  // Refreshes the node's row and shows or removes its child rows after its
  // expanded flag changed.
  void ToggleNode(RowNode* node, int row);
  void FreeNodes();
  // Rows, columns and nodes.
  void ResetList();

  RowNode* GetCurrentNode() const { return m_current; }
  const std::list<RowNode*>& GetNodes() const { return m_nodes; }
  void DrawItem(LPDRAWITEMSTRUCT draw) override;

 protected:
  afx_msg BOOL OnClick(NMHDR* header, LRESULT* result);
  afx_msg void OnColumnClick(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  void DrawTreeRow(LPDRAWITEMSTRUCT draw);
  void DrawGlyph(CDC& dc, const CRect& box, const CRect& text, const RowNode& node) const;
  void SetNodeTexts(int row, const RowNode& node);

  std::list<RowNode*> m_nodes;
  RowNode* m_current = nullptr;
  bool m_treeMode = false;
};
