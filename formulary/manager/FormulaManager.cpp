#include "formulary/manager/FormulaManager.h"

#include "formulary/engine/Expression.h"
#include "formulary/manager/FormularyState.h"
#include "quotation/foundation/config/RegisteredMessages.h"

namespace {
const struct {
  const char* name;
  BYTE kind;
} kTabs[kKindTabCount] = {{"技术指标", 1}, {"交易系统", 4}, {"条件选股", 2}, {"五彩Ｋ线", 8}};
}  // namespace

int KindTab(int kind) {
  for (int i = 0; i < kKindTabCount; ++i)
    if (kTabs[i].kind == kind) return i;
  return -1;
}

CDlgFormulaMan::CDlgFormulaMan() {
  for (int i = 0; i < kKindTabCount; ++i) m_trees[i] = std::make_unique<CFormulaKindTree>(kTabs[i].name, kTabs[i].kind);
}

CDlgFormulaMan::~CDlgFormulaMan() {
  if (Library().manager == this) Library().manager = nullptr;
}

BOOL CDlgFormulaMan::CreateManager(HWND parent, DWORD style) {
  Library().manager = this;
  LPCSTR windowClass = AfxRegisterWndClass(0);
  if (!CreateEx(0, windowClass, "公式管理器", style & ~WS_VISIBLE, 0, 0, 640, 480, parent, nullptr)) {
    Library().manager = nullptr;
    return FALSE;
  }
  BindHostObjects(parent);
  LoadKindTrees();
  return TRUE;
}

CFormulaKindTree* CDlgFormulaMan::GetKindPage(int kind) { return GetTab(KindTab(kind)); }

CFormulaKindTree* CDlgFormulaMan::FindTreeByName(const CString& name) {
  for (auto& tree : m_trees)
    if (tree->GetName() == name) return tree.get();
  return nullptr;
}

void CDlgFormulaMan::LoadKindTrees() {
  CMapVariabile* formulas = Library().formulas;
  CString folder = SettingFolder();
  for (auto& tree : m_trees) {
    tree->Clear();
    // A file goes to the tree its header names, whichever tree reads it.
    TreeResolver byName = [this](const CString& name) { return FindTreeByName(name); };
    bool read = ReadTreeFile(tree->FilePath(folder), byName, formulas, 0) != 0;
    if (!read && tree->Nodes().empty()) tree->AddKindFormulas(formulas);
  }
  for (auto& tree : m_trees) {
    for (const char* label : {tree->GetName().GetString(), kRecycleBinName}) {
      if (tree->FindRoot(label) >= 0) continue;
      TreeNodeRecord record;
      record.text = label;
      record.type = TREE_NODE_ROOT;
      record.kind = KindOfRootName(label);
      tree->AddNode(-1, record);
    }
  }
}

void CDlgFormulaMan::SaveKindTrees() {
  CString folder = SettingFolder();
  for (auto& tree : m_trees) tree->SaveTree(folder);
}

bool CDlgFormulaMan::ShowFormula(CExpression* formula) {
  if (!formula) return false;
  int tab = KindTab(formula->m_cKind & 0xF);
  if (tab < 0) return false;
  m_nCurrentTab = tab;
  return true;
}

LRESULT CDlgFormulaMan::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgEditFormula) {
    if (wParam == 2) m_pEditRequest = reinterpret_cast<CExpression*>(lParam);
    return 0;
  }
  if (message == RegisteredMessage(MessageId::CompileDragData) && wParam == kDragRefreshItem) {
    ++m_nRefreshed;
    return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CDlgFormulaMan::PostNcDestroy() { delete this; }
