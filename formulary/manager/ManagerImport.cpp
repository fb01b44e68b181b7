// The manager's 输出, 引入 and 临时引入: formula files in and out of the
// library.
#include <afxdlgs.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include <platform/paths.h>
#include <platform/winstr.h>

#include "formulary/manager/FormulaBlob.h"
#include "formulary/manager/FormulaImport.h"
#include "formulary/manager/FormulaManager.h"
#include "formulary/manager/FormulaPortDlg.h"
#include "formulary/manager/FormularyState.h"

namespace {

constexpr char kFileFilter[] =
    "公式类型1 (*.EXP)|*.EXP|公式类型2 (*.FNC)|*.FNC|公式类型3 (*.DTA)|*.DTA|所有文件 (*.*)|*.*||";

// The file dialog of the formula files: its 查找范围 names the folder as
// this system writes it (as the export dialog's caption names the file),
// not the Windows way the window layer hands paths to the program.
class FormulaFileDialog : public CFileDialog {
 public:
  using CFileDialog::CFileDialog;

 protected:
  void OnFolderChange() override {
    const std::string folder = platform::NativePath(GetCurrentFolder());
    bool converted = false;
    const std::string shown = platform::Utf8ToGbk(folder, &converted);
    SetDlgItemText(cmb2, converted ? shown.c_str() : folder.c_str());
  }
};

bool PromptWithFileDialog(CWnd* owner, bool open, CString& path) {
  FormulaFileDialog dialog(open ? TRUE : FALSE, "EXP", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kFileFilter,
                           owner);
  dialog.m_ofn.lpstrTitle = open ? "引入公式" : "输出公式";
  if (dialog.DoModal() != IDOK) return false;
  path = dialog.GetPathName().Left(MAX_PATH);
  return true;
}

// Whether a temporary import may put its formula in place of the library's
// same-named one: a temporary formula (an earlier import of the kind) gives
// way, a formula of the user's own never does, as the temporary one is not
// saved and the user's would be gone after the next start.
bool GivesWay(const CExpression* same, WORD options) {
  return !same || !(options & ImportOption::Temporary) || !(options & ImportOption::Overwrite) ||
         same->IsStyle(STYLE_TEMPORARY);
}

// Every formula of a recognised file into the library (with `keepOwn`,
// those that give way only); the number merged.
int MergeWholeFile(CDlgFormulaMan* manager, const CString& path, int kind, std::vector<ForeignRecord>& records,
                   WORD options, bool keepOwn) {
  CFormulaImportSet set;
  if (kind == IMPORT_FOREIGN) {
    set.LoadForeign(records, options);
  } else {
    // The tree reader takes the file as it is (blob or plain archive).
    std::string image;
    if (ReadFileBytes(path, image)) set.LoadArchive(image, options);
  }
  CFormulaTickTree& ticks = set.Ticks();
  ticks.TickAll();
  for (int node : keepOwn ? ticks.TickedFormulas() : std::vector<int>()) {
    const CExpression* formula = FormulaOfNode(ticks.tree.Nodes()[static_cast<size_t>(node)]);
    if (!GivesWay(LibrarySameNamed(Library().formulas, formula), options)) ticks.Toggle(node);
  }
  return set.MergeTicked(manager, options);
}

// The name a formula text file gives its formula: the file's name without
// its folder and extension.
CString FormulaNameOfFile(const CString& path) {
  CString name = path.Mid(std::max(path.ReverseFind('\\'), path.ReverseFind('/')) + 1);
  const int dot = name.ReverseFind('.');
  if (dot > 0) name = name.Left(dot);
  return name;
}

}  // namespace

int CDlgFormulaMan::ReadFormulaImport(const CString& path, std::vector<ForeignRecord>& records) {
  NotifyHostFormulaChange(nullptr, 'd');
  std::string data;
  if (!ReadImportFile(path, data)) {
    // A missing, empty or damaged file imports nothing; the user learns why.
    CString message;
    message.Format("公式文件 \"%s\" 无法读取或已损坏，没有引入任何公式", path.GetString());
    MessageBox(message, "提示", MB_ICONINFORMATION);
    return -1;
  }
  const int kind = RecogniseImportData(data, &records);
  if (kind == IMPORT_UNRECOGNISED) MessageBox("不可识别的文件格式", "提示", MB_ICONINFORMATION);
  return kind;
}

int CDlgFormulaMan::ImportFormulaFile(const CString& path) {
  std::vector<ForeignRecord> records;
  const int kind = ReadFormulaImport(path, records);
  if (kind != IMPORT_FOREIGN && kind != IMPORT_OWN_ARCHIVE) return kind;
  MergeWholeFile(this, path, kind, records, m_wImportOptions, false);
  return kind;
}

int CDlgFormulaMan::ImportReceivedFile(const CString& path, WORD options) {
  NotifyHostFormulaChange(nullptr, 'd');
  std::string data;
  if (!ReadImportFile(path, data)) return -1;
  std::vector<ForeignRecord> records;
  const int kind = RecogniseImportData(data, &records);
  int joined = 0;
  CString names;
  if (kind == IMPORT_FOREIGN || kind == IMPORT_OWN_ARCHIVE) {
    joined = MergeWholeFile(this, path, kind, records, options, true);
  } else {
    // formula text: one indicator, kept only when it compiles (a damaged or
    // binary file adds nothing)
    const CString name = FormulaNameOfFile(path);
    auto* formula = new CExpression;
    const bool text = !name.IsEmpty() && data.find('\0') == std::string::npos;
    bool compiled = text && formula->SetText(data.c_str()) == 0;
    if (compiled) {
      formula->SetName(name);
      formula->m_cKind = KIND_TECHNICAL;
      compiled = GivesWay(LibrarySameNamed(Library().formulas, formula), options);
    }
    if (compiled) {
      if (options & ImportOption::Temporary) formula->AddStyle(STYLE_TEMPORARY);
      CExpValue entry(formula);
      AddFormulaToManager(&entry, "", KIND_TECHNICAL, (options & ImportOption::Overwrite) ? 1 : 0);
      RefreshTreeViews();
      RefreshExternalTrees();
      joined = 1;
      CValue* found = nullptr;
      if (LookupExpression(Library().formulas, name, KIND_TECHNICAL, found)) names = ", the library finds " + name;
    } else {
      delete formula;
    }
  }
  if (getenv("FORMULARY_TRACE"))
    printf("Formulary: the received formula file %s gave %d formulas%s\n", FormulaNameOfFile(path).GetString(), joined,
           names.GetString());
  return joined;
}

int CDlgFormulaMan::RunImportDialog(const CString& path) {
  std::vector<ForeignRecord> records;
  const int kind = ReadFormulaImport(path, records);
  if (kind != IMPORT_FOREIGN && kind != IMPORT_OWN_ARCHIVE) return kind;
  CDlgFormulaImportExport dialog(this, CDlgFormulaImportExport::IMPORT, m_wImportOptions, path,
                                 kind == IMPORT_FOREIGN ? &records : nullptr);
  if (dialog.DoModal() == IDOK) RefreshExternalTrees();
  return kind;
}

void CDlgFormulaMan::OnImport(bool temporary) {
  if (temporary) m_wImportOptions |= ImportOption::Temporary;
  CString path;
  const bool chosen = promptFormulaFile ? promptFormulaFile(true, path) : PromptWithFileDialog(this, true, path);
  if (chosen) RunImportDialog(path);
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
  if (!chosen) return;
  CDlgFormulaImportExport dialog(this, CDlgFormulaImportExport::EXPORT, m_wImportOptions, path);
  dialog.DoModal();
}
