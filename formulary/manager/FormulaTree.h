#pragma once
// A kind tree of the formula manager as data: roots, groups and formulas in
// tree order, filled from the formula map or read from its tree file
// ("Setting\<tree name>.exp", a compressed formula blob around the archive).
#include <afx.h>

#include <functional>
#include <string>
#include <vector>

#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/ValueNodes.h"

enum TreeNodeType : BYTE {
  TREE_NODE_ROOT = 1,
  TREE_NODE_GROUP = 2,
  TREE_NODE_FORMULA = 4,
};

// The image of a formula group in the kind trees; a formula shows its
// favourite image (CExpression::GetFavouriteImage), a root its own.
constexpr int kTreeGroupImage = 2;

// Option of ReadTreeImage: every formula read becomes temporary.
constexpr DWORD kTreeReadTemporary = 0x8000;

extern const char* const kRecycleBinName;  // "回收站"

// The kind of a root label ("技术指标" 1 … "回收站" 16, "组合条件" 17), 0 for
// any other label.
BYTE KindOfRootName(const CString& label);

struct TreeNodeRecord {
  CValue* value = nullptr;  // a formula (or union-condition) value of the map
  CString text;
  BYTE type = 0;
  int image = 0;
  int selectedImage = 0;
  BYTE kind = 0;
  DWORD state = 16;  // bold
  DWORD stateMask = 0;
  int parent = -1;  // index of the parent node, -1 at the top level
};

// The formula of a node (a formula node whose value holds one), or null.
CExpression* FormulaOfNode(const TreeNodeRecord& node);

class CFormulaKindTree {
 public:
  CFormulaKindTree(LPCSTR name, BYTE kind) : m_strName(name), m_cKind(kind) {}
  CFormulaKindTree(const CFormulaKindTree&) = delete;
  CFormulaKindTree& operator=(const CFormulaKindTree&) = delete;

  const CString& GetName() const { return m_strName; }
  BYTE GetKind() const { return m_cKind; }
  const std::vector<TreeNodeRecord>& Nodes() const { return m_nodes; }
  void Clear() { m_nodes.clear(); }

  int FindRoot(const CString& label) const;
  // Removes the groups that hold nothing (a group left empty by its removed
  // groups goes too).
  void RemoveEmptyGroups();
  // Bits 1, 2, 4, 8 for each kind root present; current = 18 when a
  // "当前<基本面/行情>选股" root exists, unions = 17 when a "组合条件" root
  // does (each 0 otherwise).
  DWORD GetKindRoots(int* current, int* unions) const;
  int FindChild(int parent, const CString& label, BYTE type) const;
  int AddNode(int parent, const TreeNodeRecord& record);
  // The node of a formula value, or -1.
  int FindValue(const CValue* value) const;
  // Puts the node of value into the group of that name below the tree's
  // root (made when missing); false when value has no node or the name is
  // empty.
  bool MoveFormulaToGroup(const CValue* value, const CString& group);
  // ---- the user's edits (node indexes change: each returns the new index
  // of every old node, -1 for a node that went)
  // The parent of a node, -1 at the top level or outside.
  int ParentOf(int node) const;
  // The top-level node above a node (the node itself at the top level).
  int RootOf(int node) const;
  // The node and all nodes below it, in tree order.
  std::vector<int> Subtree(int node) const;
  // True when the node lies below the "回收站" root.
  bool IsInRecycleBin(int node) const;
  // True when a node stands under an editable kind root (kind 1, 2, 4 or 8
  // of its root label), or is a group or formula at the top level.
  bool IsEditableNode(int node) const;
  // Gives a node a new label.
  void SetNodeText(int node, const CString& text) {
    if (node >= 0 && node < (int)m_nodes.size()) m_nodes[(size_t)node].text = text;
  }
  // Gives a node new images (normal and selected alike).
  void SetNodeImage(int node, int image) {
    if (node >= 0 && node < (int)m_nodes.size())
      m_nodes[(size_t)node].image = m_nodes[(size_t)node].selectedImage = image;
  }
  // The first root (other than "回收站") or group outside the recycle bin
  // named name, without regard to case; -1 when none.
  int CheckGroupName(const CString& name) const;
  // Adds record under parent among its siblings sorted by text (without
  // regard to case); the index of the new node is *added.
  std::vector<int> InsertSorted(int parent, const TreeNodeRecord& record, int* added);
  // Moves node with its subtree to the end of the children of parent (the
  // top level for -1); parent must not lie in that subtree.
  std::vector<int> MoveToEnd(int node, int parent);
  // The same, among the children of parent sorted by text.
  std::vector<int> MoveSorted(int node, int parent);
  // Drops the nodes of `drop` (each with everything below it).
  std::vector<int> Remove(const std::vector<int>& drop);
  // True when the formula of node is also shown by a node under a root that
  // comes before the "回收站" root (every root when there is none).
  bool IsShownBeforeRecycleBin(int node) const;

  // Roots with their formulas of the tree's kind from the map.
  void AddKindFormulas(CMapVariabile* formulas);
  // Fills the tree from its file in folder, else from the map; then makes
  // sure the kind root and the recycle bin exist.
  void LoadTree(CMapVariabile* formulas, const CString& folder);

  // The archive of the tree (header, then the nodes in tree order).
  std::string StoreArchive() const;
  // The tree file path in folder (which ends in a separator).
  CString FilePath(const CString& folder) const { return folder + m_strName + ".exp"; }
  // Writes the tree file; an empty tree writes nothing. 1 on success.
  int SaveTree(const CString& folder) const;

 private:
  void StoreChildren(CArchive& ar, int parent, BYTE rootKind, int* count) const;
  void StoreNode(CArchive& ar, size_t index, BYTE rootKind, int* count) const;
  // Keeps the old nodes of order (parents before children) in that order;
  // moved, when not -1, gets the old node movedParent as its parent.
  std::vector<int> Rearrange(const std::vector<int>& order, int moved, int movedParent);
  std::vector<int> Move(int node, int parent, bool sorted);
  CString m_strName;
  BYTE m_cKind;
  std::vector<TreeNodeRecord> m_nodes;
};

// Which tree a file goes to, by the tree name in its header; null refuses it.
using TreeResolver = std::function<CFormulaKindTree*(const CString& treeName)>;

// Reads a tree file image (blob or plain archive) into the tree the resolver
// names. Formulas join the map (a formula the map has already keeps the map's
// value, which takes the file's content). An archive that ends early keeps
// the nodes read before. 1 on success, 0 otherwise.
int ReadTreeImage(const std::string& image, const TreeResolver& resolve, CMapVariabile* formulas, DWORD flags);
// The same from a file.
int ReadTreeFile(const CString& path, const TreeResolver& resolve, CMapVariabile* formulas, DWORD flags);

// Whole-file helpers (false when the file cannot be read or written).
bool ReadFileBytes(const CString& path, std::string& bytes);
bool WriteFileBytes(const CString& path, const std::string& bytes);
