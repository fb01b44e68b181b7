// The manager's 输出, 引入 and 临时引入: formula files in and out of the
// library.
#include <afxdlgs.h>

#include "formulary/manager/FormulaBlob.h"
#include "formulary/manager/FormulaImport.h"
#include "formulary/manager/FormulaManager.h"
#include "formulary/manager/FormulaPortDlg.h"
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

}  // namespace

int CDlgFormulaMan::ReadFormulaImport(const CString& path, std::vector<ForeignRecord>& records) {
  NotifyHostFormulaChange(nullptr, 'd');
  std::string data;
  if (!ReadImportFile(path, data)) return -1;
  const int kind = RecogniseImportData(data, &records);
  if (kind == IMPORT_UNRECOGNISED) MessageBox("不可识别的文件格式", "提示", MB_ICONINFORMATION);
  return kind;
}

int CDlgFormulaMan::ImportFormulaFile(const CString& path) {
  std::vector<ForeignRecord> records;
  const int kind = ReadFormulaImport(path, records);
  if (kind != IMPORT_FOREIGN && kind != IMPORT_OWN_ARCHIVE) return kind;
  CFormulaImportSet set;
  if (kind == IMPORT_FOREIGN) {
    set.LoadForeign(records, m_wImportOptions);
  } else {
    // The tree reader takes the file as it is (blob or plain archive).
    std::string image;
    if (ReadFileBytes(path, image)) set.LoadArchive(image, m_wImportOptions);
  }
  set.Ticks().TickAll();
  set.MergeTicked(this, m_wImportOptions);
  return kind;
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
