/*
 * Keeps a tree of roots, groups and formulas as one flat vector in which each node names its
 * parent by index. Parents stand before their children, which lets subtrees and index changes be
 * worked out in a single forward pass; code that reorders nodes must keep this. Edits build an
 * order of old indexes and hand it to Rearrange, which returns the map from old to new indexes.
 * Loading and saving pass through an archive whose nodes carry no parent index, so their sequence
 * alone tells where each belongs. The nodes point to values of the formula map, and dropping a
 * node does not delete its value.
 */
#include "formulary/manager/FormulaTree.h"

#include <cstdio>

#include "formulary/engine/Expression.h"
#include "formulary/manager/FormulaBlob.h"
#include "formulary/manager/FormularyState.h"
#include "platform/paths.h"

const char* const kRecycleBinName = "回收站";

// The label must match exactly, including the full-width Ｋ in "五彩Ｋ线".
BYTE KindOfRootName(const CString& label) {
  static const struct {
    const char* name;
    BYTE kind;
  } kinds[] = {{"技术指标", 1}, {"条件选股", 2}, {"交易系统", 4}, {"五彩Ｋ线", 8}, {"回收站", 16}, {"组合条件", 17}};
  for (const auto& k : kinds)
    if (label == k.name) return k.kind;
  return 0;
}

CExpression* FormulaOfNode(const TreeNodeRecord& node) {
  if (node.type != TREE_NODE_FORMULA) return nullptr;
  CExpValue* value = AsFormulaValue(node.value);
  return value && value->IsStyle(VALUE_FORMULA) ? value->GetExpression() : nullptr;
}

void CFormulaKindTree::RemoveEmptyGroups() {
  // Each pass removes only groups that nothing names as parent, and removing one can empty the
  // group above it. With group B alone inside group A, the first pass drops B, the second drops A,
  // and the third finds nothing and ends the loop.
  for (bool removed = true; removed;) {
    removed = false;
    std::vector<bool> parents(m_nodes.size(), false);
    for (const TreeNodeRecord& node : m_nodes)
      if (node.parent >= 0 && node.parent < (int)m_nodes.size()) parents[(size_t)node.parent] = true;
    std::vector<int> index(m_nodes.size(), -1);
    std::vector<TreeNodeRecord> kept;
    for (size_t i = 0; i < m_nodes.size(); ++i) {
      if (m_nodes[i].type == TREE_NODE_GROUP && !parents[i]) {
        removed = true;
        continue;
      }
      index[i] = (int)kept.size();
      kept.push_back(m_nodes[i]);
      // The parent stands earlier, so its new index is already known here.
      int parent = kept.back().parent;
      kept.back().parent = parent >= 0 && parent < (int)i ? index[(size_t)parent] : -1;
    }
    m_nodes.swap(kept);
  }
}

DWORD CFormulaKindTree::GetKindRoots(int* current, int* unions) const {
  DWORD kinds = 0;
  if (current) *current = 0;
  if (unions) *unions = 0;
  for (const TreeNodeRecord& node : m_nodes) {
    if (node.parent >= 0) continue;
    BYTE kind = KindOfRootName(node.text);
    if (kind == 1 || kind == 2 || kind == 4 || kind == 8) kinds |= kind;
    if (kind == 17 && unions) *unions = 17;
    if (node.text == "当前<基本面/行情>选股" && current) *current = 18;
  }
  return kinds;
}

int CFormulaKindTree::FindRoot(const CString& label) const { return FindChild(-1, label, TREE_NODE_ROOT); }

int CFormulaKindTree::FindChild(int parent, const CString& label, BYTE type) const {
  for (size_t i = 0; i < m_nodes.size(); ++i)
    if (m_nodes[i].parent == parent && m_nodes[i].type == type && m_nodes[i].text == label) return (int)i;
  return -1;
}

int CFormulaKindTree::AddNode(int parent, const TreeNodeRecord& record) {
  TreeNodeRecord node = record;
  // A parent outside the vector puts the node at the top level.
  node.parent = parent >= 0 && parent < (int)m_nodes.size() ? parent : -1;
  m_nodes.push_back(node);
  return (int)m_nodes.size() - 1;
}

int CFormulaKindTree::FindValue(const CValue* value) const {
  for (size_t i = 0; i < m_nodes.size(); ++i)
    if (value && m_nodes[i].value == value) return (int)i;
  return -1;
}

bool CFormulaKindTree::MoveFormulaToGroup(const CValue* value, const CString& group) {
  int node = FindValue(value);
  if (node < 0 || group.IsEmpty()) return false;
  int root = FindRoot(m_strName);
  int parent = FindChild(root, group, TREE_NODE_GROUP);
  if (parent == m_nodes[node].parent) return true;
  if (parent < 0) {
    TreeNodeRecord record;
    record.text = group;
    record.type = TREE_NODE_GROUP;
    parent = AddNode(root, record);
  }
  // Nodes stand after their parents: the formula moves to the end.
  TreeNodeRecord moved = m_nodes[node];
  // Erasing shifts every later index down by one, the target group's included. With root 0,
  // formula 1, group 2 and its formula 3, moving 1 into 2 leaves the group at 1, its formula at 2
  // with parent 1, and the moved one at 3. This relies on a formula having no children, as a
  // parent equal to node is not adjusted.
  m_nodes.erase(m_nodes.begin() + node);
  for (TreeNodeRecord& other : m_nodes)
    if (other.parent > node) --other.parent;
  if (parent > node) --parent;
  moved.parent = parent;
  m_nodes.push_back(moved);
  return true;
}

int CFormulaKindTree::ParentOf(int node) const {
  // The -1 for an index outside the tree is also what ends the upward walks of RootOf and
  // IsInRecycleBin.
  return node >= 0 && node < (int)m_nodes.size() ? m_nodes[(size_t)node].parent : -1;
}

int CFormulaKindTree::RootOf(int node) const {
  if (node < 0 || node >= (int)m_nodes.size()) return -1;
  while (ParentOf(node) >= 0) node = ParentOf(node);
  return node;
}

std::vector<int> CFormulaKindTree::Subtree(int node) const {
  std::vector<int> out;
  if (node < 0 || node >= (int)m_nodes.size()) return out;
  // One forward pass is enough, because a node's parent has been marked or passed over before the
  // node is reached.
  std::vector<bool> inside(m_nodes.size(), false);
  inside[(size_t)node] = true;
  out.push_back(node);
  // Children stand after their parents.
  for (size_t i = (size_t)node + 1; i < m_nodes.size(); ++i) {
    int parent = m_nodes[i].parent;
    if (parent >= 0 && inside[(size_t)parent]) {
      inside[i] = true;
      out.push_back((int)i);
    }
  }
  return out;
}

bool CFormulaKindTree::IsInRecycleBin(int node) const {
  // The walk starts at the parent, so the recycle bin root does not count as inside itself.
  for (int above = ParentOf(node); above >= 0; above = ParentOf(above))
    if (ParentOf(above) < 0 && m_nodes[(size_t)above].text == kRecycleBinName) return true;
  return false;
}

bool CFormulaKindTree::IsEditableNode(int node) const {
  if (node < 0 || node >= (int)m_nodes.size()) return false;
  BYTE type = m_nodes[(size_t)node].type;
  // Picks the node whose label decides. A root is judged by its own label, a group by its
  // parent's, and a formula by its parent's or, when that parent is itself below something, by the
  // one above. A formula in a group under "技术指标" is thus judged by kind 1 and is editable, while
  // one under "回收站" gets kind 16 and is not.
  int judged = node;
  if (type == TREE_NODE_FORMULA) {
    judged = ParentOf(node);
    if (judged >= 0 && ParentOf(judged) >= 0) judged = ParentOf(judged);
  } else if (type == TREE_NODE_GROUP) {
    judged = ParentOf(node);
  }
  if (judged < 0) return type == TREE_NODE_FORMULA || type == TREE_NODE_GROUP;
  BYTE kind = KindOfRootName(m_nodes[(size_t)judged].text);
  return kind == 1 || kind == 2 || kind == 4 || kind == 8;
}

int CFormulaKindTree::CheckGroupName(const CString& name) const {
  for (size_t i = 0; i < m_nodes.size(); ++i) {
    const TreeNodeRecord& node = m_nodes[i];
    // Root labels count as taken names too, so a group cannot pass this check with the name of a
    // kind root.
    bool root = node.parent < 0 && node.text != kRecycleBinName;
    bool group = node.type == TREE_NODE_GROUP && !IsInRecycleBin((int)i);
    if ((root || group) && node.text.CompareNoCase(name) == 0) return (int)i;
  }
  return -1;
}

std::vector<int> CFormulaKindTree::Rearrange(const std::vector<int>& order, int moved, int movedParent) {
  // Maps old indexes to new ones, and is filled before any node is copied so that parents can be
  // translated. Keeping {0, 2} of three nodes gives {0, -1, 1}. Callers use it to correct the node
  // indexes they hold.
  std::vector<int> index(m_nodes.size(), -1);
  for (size_t i = 0; i < order.size(); ++i) index[(size_t)order[i]] = (int)i;
  std::vector<TreeNodeRecord> kept;
  kept.reserve(order.size());
  for (int old : order) {
    kept.push_back(m_nodes[(size_t)old]);
    int parent = old == moved ? movedParent : kept.back().parent;
    // A kept node whose parent was dropped lands at the top level.
    kept.back().parent = parent >= 0 ? index[(size_t)parent] : -1;
  }
  m_nodes.swap(kept);
  return index;
}

std::vector<int> CFormulaKindTree::InsertSorted(int parent, const TreeNodeRecord& record, int* added) {
  // Appended first and then sorted into place, so that Rearrange can treat it like an old node.
  // With root 0 and children "A" 1 and "C" 2, a new "B" gets index 3 and goes before 2; the order
  // is {0, 1, 3, 2} and *added becomes 2.
  int last = AddNode(parent, record);
  // Read back because AddNode may have turned an invalid parent into -1.
  parent = m_nodes[(size_t)last].parent;
  // Before the first sibling whose text sorts after the new one, else last.
  int before = -1;
  for (int i = 0; i < last && before < 0; ++i)
    if (m_nodes[(size_t)i].parent == parent && record.text.CompareNoCase(m_nodes[(size_t)i].text) < 0) before = i;
  std::vector<int> order;
  for (int i = 0; i < last; ++i) {
    if (i == before) order.push_back(last);
    order.push_back(i);
  }
  if (before < 0) order.push_back(last);
  std::vector<int> index = Rearrange(order, -1, -1);
  if (added) *added = index[(size_t)last];
  // The last entry belongs to the new node, which had no index before the call.
  index.pop_back();
  return index;
}

std::vector<int> CFormulaKindTree::MoveToEnd(int node, int parent) { return Move(node, parent, false); }

std::vector<int> CFormulaKindTree::MoveSorted(int node, int parent) { return Move(node, parent, true); }

std::vector<int> CFormulaKindTree::Move(int node, int parent, bool sorted) {
  // The subtree travels as one block, which keeps its parents before their children. With root 0,
  // group 1, its formula 2 and group 3, moving 1 to the end under 0 gives the order {0, 3, 1, 2}
  // and returns {0, 2, 3, 1}. The node must be a valid index, as its text is read without a check.
  std::vector<int> moved = Subtree(node);
  std::vector<bool> inside(m_nodes.size(), false);
  for (int i : moved) inside[(size_t)i] = true;
  const CString& text = m_nodes[(size_t)node].text;
  std::vector<int> order;
  bool placed = false;
  for (size_t i = 0; i < m_nodes.size(); ++i) {
    if (inside[i]) continue;
    // Before the first sibling that sorts after it.
    if (sorted && !placed && m_nodes[i].parent == parent && text.CompareNoCase(m_nodes[i].text) < 0) {
      order.insert(order.end(), moved.begin(), moved.end());
      placed = true;
    }
    order.push_back((int)i);
  }
  if (!placed) order.insert(order.end(), moved.begin(), moved.end());
  return Rearrange(order, node, parent);
}

std::vector<int> CFormulaKindTree::Remove(const std::vector<int>& drop) {
  // Flags absorb overlaps, so drop may name a node together with one below it, or the same node
  // twice.
  std::vector<bool> gone(m_nodes.size(), false);
  for (int node : drop)
    for (int i : Subtree(node)) gone[(size_t)i] = true;
  std::vector<int> order;
  for (size_t i = 0; i < m_nodes.size(); ++i)
    if (!gone[i]) order.push_back((int)i);
  return Rearrange(order, -1, -1);
}

bool CFormulaKindTree::IsShownBeforeRecycleBin(int node) const {
  if (node < 0 || node >= (int)m_nodes.size()) return false;
  const CExpression* formula = FormulaOfNode(m_nodes[(size_t)node]);
  if (!formula) return false;
  int bin = FindRoot(kRecycleBinName);
  for (size_t i = 0; i < m_nodes.size(); ++i) {
    // Compared by formula object, so a second node showing the same formula counts. Root indexes
    // follow tree order, so a smaller one than bin means an earlier root.
    if (FormulaOfNode(m_nodes[i]) != formula) continue;
    if (bin < 0 || RootOf((int)i) < bin) return true;
  }
  return false;
}

void CFormulaKindTree::AddKindFormulas(CMapVariabile* formulas) {
  if (!formulas) return;
  int root = FindRoot(m_strName);
  if (root < 0) {
    TreeNodeRecord record;
    record.text = m_strName;
    record.type = TREE_NODE_ROOT;
    record.kind = m_cKind;
    root = AddNode(-1, record);
  }
  for (int i = 0; i < formulas->GetOrderCount(); ++i) {
    CExpValue* value = AsFormulaValue(formulas->GetOrderAt(i));
    CExpression* formula = value && value->IsStyle(VALUE_FORMULA) ? value->GetExpression() : nullptr;
    // Values that already have a node are passed over, so a repeated call adds only what is new.
    if (!formula || formula->m_cKind != m_cKind || FindValue(value) >= 0) continue;
    TreeNodeRecord record;
    record.value = value;
    record.text = formula->GetName();
    record.type = TREE_NODE_FORMULA;
    record.kind = m_cKind;
    record.image = record.selectedImage = formula->GetFavouriteImage();
    AddNode(root, record);
  }
}

void CFormulaKindTree::LoadTree(CMapVariabile* formulas, const CString& folder) {
  if (!formulas) return;
  Clear();
  // Takes whatever tree name the file's header holds.
  TreeResolver self = [this](const CString&) { return this; };
  // The map fills the tree only when reading failed and left no nodes. A file that breaks off
  // midway keeps what it gave, and a readable file with no nodes is not refilled.
  if (!ReadTreeFile(FilePath(folder), self, formulas, 0) && m_nodes.empty()) AddKindFormulas(formulas);
  for (const char* label : {m_strName.GetString(), kRecycleBinName}) {
    if (FindRoot(label) >= 0) continue;
    TreeNodeRecord record;
    record.text = label;
    record.type = TREE_NODE_ROOT;
    record.kind = KindOfRootName(label);
    AddNode(-1, record);
  }
}

void CFormulaKindTree::StoreChildren(CArchive& ar, int parent, BYTE rootKind, int* count) const {
  // The reader puts a formula under the group read last: the formulas of a
  // parent go before its groups, or one at the root after a group would come
  // back inside it.
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < m_nodes.size(); ++i)
      if (m_nodes[i].parent == parent && (m_nodes[i].type == TREE_NODE_GROUP) == (pass == 1))
        StoreNode(ar, i, rootKind, count);
}

void CFormulaKindTree::StoreNode(CArchive& ar, size_t i, BYTE rootKind, int* count) const {
  const TreeNodeRecord& node = m_nodes[i];
  // A root sets the kind by its label and hands it down, so everything below is written with the
  // root's kind instead of its own.
  BYTE kind = node.type == TREE_NODE_ROOT ? KindOfRootName(node.text) : rootKind;
  if (CExpValue* value = AsFormulaValue(node.value)) {
    value->Serialize(ar);  // writes 0 for a missing or temporary formula
  } else {
    ar << (BYTE)EXPVALUE_NONE;
  }
  // A formula is stored under its name, whatever its label shows.
  const CExpression* formula = FormulaOfNode(node);
  // The sequence of value, kind, text, type and two images must match what ReadTreeImage extracts,
  // or every later node is misread.
  ar << kind << (formula ? formula->GetName() : node.text) << node.type;
  // Each item keeps its own images.
  ar << (int)node.image << (int)node.selectedImage;
  ++*count;
  StoreChildren(ar, (int)i, kind, count);
}

std::string CFormulaKindTree::StoreArchive() const {
  CMemFile file;
  int count = 0;
  {
    CArchive ar(&file, CArchive::store);
    FormulaArchiveHeader header;
    // The number of nodes is known only after the walk, so 0 holds the place and the first four
    // bytes are overwritten at the end, lowest byte first. A count of 300 becomes 2C 01 00 00.
    header.m_nCount = 0;
    header.m_strMarker = m_strName;
    header.Serialize(ar);
    StoreChildren(ar, -1, 0, &count);
    // Closing flushes the archive's buffer into the memory file, which has to happen before its
    // length is taken.
    ar.Close();
  }
  ULONGLONG length = file.GetLength();
  // Detach hands the buffer to the caller, who must free it.
  BYTE* data = file.Detach();
  std::string bytes(reinterpret_cast<const char*>(data), (size_t)length);
  free(data);
  // The real count over the first word.
  for (int i = 0; i < 4 && bytes.size() >= 4; ++i) bytes[i] = (char)((count >> (8 * i)) & 0xFF);
  return bytes;
}

int CFormulaKindTree::SaveTree(const CString& folder) const {
  if (m_nodes.empty()) return 0;
  std::string archive;
  try {
    // The whole archive is built before any file is opened, so an exception here leaves the stored
    // tree file as it was.
    archive = StoreArchive();
  } catch (CException* e) {
    e->Delete();
    return 0;
  }
  return WriteFileBytes(FilePath(folder), FormulaFileImage(archive)) ? 1 : 0;
}

namespace {

// Puts a value read from a file into the map; a formula the map already has
// keeps the map's value, which takes the file's content.
CValue* JoinMap(CExpValue* read, CMapVariabile* formulas) {
  // Takes over read: it ends up in the map, is deleted, or comes back as it is when there is no
  // map. Callers must go on with the returned value, which is null when the formula has no key.
  if (!read || !formulas) return read;
  CString key = read->GetMapKey();
  if (key.IsEmpty()) {
    delete read;
    return nullptr;
  }
  CValue* existing = nullptr;
  if (formulas->Lookup(key, existing)) {
    CExpValue* held = AsFormulaValue(existing);
    // The held value is filled instead of replaced, so nodes that point at it show the new
    // content.
    if (held && !read->IsConditionMode() && read->GetExpression()) held->CopyFrom(read->GetExpression());
    delete read;
    return existing;
  }
  formulas->AddValue(key, read);
  return read;
}

}  // namespace

int ReadTreeImage(const std::string& image, const TreeResolver& resolve, CMapVariabile* formulas, DWORD flags) {
  if (image.size() < sizeof(CompressedFormulaBlob)) return 0;
  std::string plain;
  if (!ReadFormulaFileImage(image, plain)) return 0;
  // The memory file works directly on the buffer of plain, which must therefore outlive it.
  CMemFile file(reinterpret_cast<BYTE*>(plain.data()), (UINT)plain.size());
  CFormulaKindTree* tree = nullptr;
  int result = 0;
  try {
    CArchive ar(&file, CArchive::load);
    FormulaArchiveHeader header;
    header.Serialize(ar);
    if (!header.IsCurrentVersion() || header.m_nCount < 0) return 0;
    tree = resolve ? resolve(header.m_strMarker) : nullptr;
    if (!tree) return 0;
    int root = -1, parent = -1;
    for (int i = 0; i < header.m_nCount; ++i) {
      TreeNodeRecord node;
      CExpValue* value = CExpValue::LoadFromArchive(ar);
      int image = 0, selected = 0;
      try {
        ar >> node.kind >> node.text >> node.type >> image >> selected;
      } catch (...) {
        // Until JoinMap takes it, nothing else owns the value, so a failed read of the other
        // fields must delete it here.
        delete value;
        throw;
      }
      node.image = image;
      node.selectedImage = selected;
      // Groups and formulas show the images every tree gives them, whatever
      // images the file's writer gave them (one that wrote each child with
      // its parent's images would turn them all into roots).
      if (node.type == TREE_NODE_GROUP) node.image = node.selectedImage = kTreeGroupImage;
      // Marked before the join, which may delete value.
      if (value && (flags & kTreeReadTemporary) && value->GetExpression())
        value->GetExpression()->AddStyle(STYLE_TEMPORARY);
      node.value = JoinMap(value, formulas);
      // A frequently used formula read into the library's map joins the
      // host's common indicators, with the value the map keeps.
      if (CExpression* formula = FormulaOfNode(node)) {
        node.image = node.selectedImage = formula->GetFavouriteImage();
        if (formulas && formulas == Library().formulas && formula->IsStyle(STYLE_FAVOURITE))
          NotifyHostFormulaChange(formula, '+');
      }
      // Position gives the parent: a root becomes the parent of what follows, and a group goes
      // under the latest root and takes over from it. Roots and groups already in the tree are
      // reused, so reading a second file into it merges the two.
      if (node.type == TREE_NODE_ROOT) {
        int existing = tree->FindRoot(node.text);
        root = parent = existing >= 0 ? existing : tree->AddNode(-1, node);
      } else if (node.type == TREE_NODE_GROUP) {
        int existing = tree->FindChild(root, node.text, TREE_NODE_GROUP);
        parent = existing >= 0 ? existing : tree->AddNode(root, node);
      } else if (!node.value || tree->FindValue(node.value) < 0) {
        if (node.value || node.type != TREE_NODE_FORMULA) tree->AddNode(parent, node);
        // A formula node without its formula (a temporary one) is dropped.
      }
    }
    // Reached only when all counted nodes were read; an exception skips it, leaving 0 while the
    // nodes added so far remain.
    result = 1;
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  return result;
}

int ReadTreeFile(const CString& path, const TreeResolver& resolve, CMapVariabile* formulas, DWORD flags) {
  std::string image;
  if (!ReadFileBytes(path, image)) return 0;
  return ReadTreeImage(image, resolve, formulas, flags);
}

bool ReadFileBytes(const CString& path, std::string& bytes) {
  FILE* f = fopen(platform::NativePath(path).c_str(), "rb");
  if (!f) return false;
  // Cleared only once the file is open, so a missing file leaves the caller's bytes alone.
  bytes.clear();
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  // A short read also occurs at the end of the file, so ferror tells a real failure apart.
  bool ok = !ferror(f);
  fclose(f);
  return ok;
}

bool WriteFileBytes(const CString& path, const std::string& bytes) {
  // Written beside the target and moved over it, so a failed write leaves
  // the old file as it was.
  std::string target = platform::NativePath(path);
  std::string temporary = target + ".part";
  FILE* f = fopen(temporary.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Buffered data may fail to reach the disk only at the close, so its result counts too. It
  // stands first in the expression so that the file is closed even after a failed write.
  ok = (fclose(f) == 0) && ok;
  if (ok) ok = rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) remove(temporary.c_str());
  return ok;
}
