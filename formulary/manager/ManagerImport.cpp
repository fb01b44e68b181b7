// The manager's 输出, 引入 and 临时引入: formula files in and out of the
// library.
#include <afxdlgs.h>

#include "formulary/manager/FormulaBlob.h"
#include "formulary/manager/FormulaImport.h"
#include "formulary/manager/FormulaManager.h"
#include "formulary/manager/FormularyState.h"

namespace {

constexpr char kFileFilter[] =
    "公式类型1 (*.EXP)|*.EXP|公式类型2 (*.FNC)|*.FNC|公式类型3 (*.DTA)|*.DTA|所有文件 (*.*)|*.*||";

bool PromptWithFileDialog(CWnd* owner, bool open, CString& path) {
  CFileDialog dialog(open ? TRUE : FALSE, "EXP", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kFileFilter, owner);
  dialog.m_ofn.lpstrTitle = open ? "引入公式" : "输出公式";
  if (dialog.DoModal() != IDOK) return false;
  path = dialog.GetPathName().Left(MAX_PATH);
  return true;
}

// The group of a formula node: its parent group's label, else "其它".
CString GroupOfNode(const CFormulaKindTree& tree, const TreeNodeRecord& node) {
  if (node.parent >= 0) {
    const TreeNodeRecord& parent = tree.Nodes()[static_cast<size_t>(node.parent)];
    if (parent.type == TREE_NODE_GROUP) return parent.text;
  }
  return "其它";
}

}  // namespace

int CDlgFormulaMan::ImportFormulaFile(const CString& path) {
  NotifyHostFormulaChange(nullptr, 'd');
  std::string data;
  if (!ReadImportFile(path, data)) return -1;
  std::vector<ForeignRecord> records;
  const int kind = RecogniseImportData(data, &records);
  if (kind == IMPORT_UNRECOGNISED) {
    MessageBox("不可识别的文件格式", "提示", MB_ICONINFORMATION);
    return kind;
  }
  const WORD options = m_wImportOptions;
  const int replace = (options & ImportOption::Overwrite) ? 1 : 0;
  CMapVariabile imported;
  if (kind == IMPORT_FOREIGN) {
    for (ForeignRecord& record : records) {
      ImportedPlace place;
      CExpValue* value = AddImportedFormula(&imported, options, record, &place);
      if (value && !place.reused) AddFormulaToManager(value, place.group, place.kind, replace);
    }
  } else {
    // The tree reader takes the file as it is (blob or plain archive).
    std::string image;
    CFormulaKindTree read("", 0);
    const DWORD flags = (options & ImportOption::Temporary) ? kTreeReadTemporary : 0;
    if (ReadFileBytes(path, image))
      ReadTreeImage(
          image, [&read](const CString&) { return &read; }, &imported, flags);
    for (const TreeNodeRecord& node : read.Nodes())
      if (node.type == TREE_NODE_FORMULA && AsFormulaValue(node.value))
        AddFormulaToManager(node.value, GroupOfNode(read, node), 0, replace);
  }
  ClearMap(&imported, FALSE);
  RefreshTreeViews();
  RefreshExternalTrees();
  return kind;
}

void CDlgFormulaMan::OnImport(bool temporary) {
  if (temporary) m_wImportOptions |= ImportOption::Temporary;
  CString path;
  const bool chosen = promptFormulaFile ? promptFormulaFile(true, path) : PromptWithFileDialog(this, true, path);
  if (chosen) ImportFormulaFile(path);
  // One temporary import marks only its own formulas.
  m_wImportOptions &= static_cast<WORD>(~ImportOption::Temporary);
}

bool CDlgFormulaMan::ExportFormulaFile(const CString& path) {
  CFormulaKindTree all("", 0);
  CopyTreesInto(all, 0x10000);
  if (all.Nodes().empty()) return false;
  return WriteFileBytes(path, FormulaFileImage(all.StoreArchive()));
}

void CDlgFormulaMan::OnExport() {
  CString path;
  const bool chosen = promptFormulaFile ? promptFormulaFile(false, path) : PromptWithFileDialog(this, false, path);
  if (chosen) ExportFormulaFile(path);
}
