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
