#pragma once
// The formula manager window ("公式管理", template 139): one per library, the
// four kind trees on the tabs "技术指标", "交易系统", "条件选股", "五彩Ｋ线",
// the buttons that open the editor and the notes, the trees it makes inside
// host windows, and the dispatcher of the host's formula requests. It owns
// the library's formula windows and releases them when its window ends.
//
// The keyboard wizard (requests 0x500 and 0x600) and the analysis tools
// come from the higher folder, which installs their factories at start
// (KeyboardWizard.h, AnalysisTools.h); without them their requests answer 0.
#include <afxcmn.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "formulary/manager/FormulaTree.h"
#include "formulary/manager/FormulaTreeView.h"
#include "quotation/controls/dialogs/BaseDialog.h"

class CDlgFormulaEdit;
class CDlgFormulaFind;
struct ForeignRecord;
class CDlgNotesAndEidolon;
struct ExpressRequest;

// Private messages of the formula windows.
constexpr UINT kMsgCompileErrors = WM_USER + 101;   // 1125
constexpr UINT kMsgInsertText = WM_USER + 103;      // 1127
constexpr UINT kMsgEditFormula = WM_USER + 104;     // 1128
constexpr UINT kMsgFormulaLeaving = WM_USER + 105;  // 1129
// "Compile Drag Data" codes between the library and the host.
constexpr WPARAM kDragShowFormula = 0x1002;
constexpr WPARAM kDragApplyFormula = 0x1003;
constexpr WPARAM kDragRefreshItem = 0x100A;
constexpr WPARAM kDragPickFormula = 0x100B;
// "Compile Data" code: the manager introduces itself to the host.
constexpr WPARAM kCompileDataManager = 38;

constexpr int kKindTabCount = 4;
// The tab of a kind (1 → 0, 4 → 1, 2 → 2, 8 → 3), -1 for a kind without one.
int KindTab(int kind);
// The kind of a tab, 0 outside.
BYTE TabKind(int tab);
// The name of a kind (1, 2, 4 or 8) as its tab shows it, "" for any other.
const char* KindLabel(int kind);

class CDlgFormulaMan : public CQelBaseDialog {
 public:
  // The fill styles and kinds of a tree made for the host.
  struct ExternParam {
    DWORD style = 0;
    DWORD param = 0;
    DWORD kinds = 0;
  };

  CDlgFormulaMan();
  ~CDlgFormulaMan() override;

  // Creates the window from its template under parent with exactly style.
  BOOL CreateManager(HWND parent, DWORD style);

  // ---- trees
  CFormulaKindTree* GetKindPage(int kind);
  CFormulaKindTree* GetTab(int tab) { return tab >= 0 && tab < kKindTabCount ? m_trees[tab].get() : nullptr; }
  // The kind tree at a tab; -1 is the selected tab.
  CFormulaKindTree* GetTreeAt(int tab) { return GetTab(tab < 0 ? m_nCurrentTab : tab); }
  CFormulaTreeView* GetTreeView(int tab) { return tab >= 0 && tab < kKindTabCount ? &m_views[tab] : nullptr; }
  CFormulaKindTree* FindTreeByName(const CString& name);
  void LoadKindTrees();
  // Writes every kind tree to its tree file.
  void SaveKindTrees();
  // Shows the window of every kind tree again from its data.
  void RefreshTreeViews();
  // Drops the nodes of a value (with its formula) that the formula map no
  // longer holds from every kind tree but the one of `except`, which
  // removes its own. Neither pointer is followed.
  void ForgetValue(const CValue* value, const CExpression* formula, const CFormulaTreeView* except);
  // Selects the tab of a tree and shows that tree alone.
  void ShowTree(int tab, bool show = true);
  // Selects a formula's item and shows its tree; false when it is in none.
  bool ShowFormula(CExpression* formula);
  int GetCurrentTab() const { return m_nCurrentTab; }
  void RecalcLayout();
  // With Ctrl held, Left and Right step through the tabs round; 0 without.
  int SwitchTabByKey(UINT key);
  // Fills into with the nodes of the four kind trees (not their recycle
  // bins).
  void CopyTreesInto(CFormulaKindTree& into, DWORD style);

  // ---- the editor and the notes
  void EnableControls(bool enable, const ExpressRequest* request = nullptr);
  CDlgFormulaEdit* GetFormulaEditor(CExpression* formula);
  CDlgFormulaEdit* GetEditor() const { return m_pEditor; }
  CDlgNotesAndEidolon* GetNotesAndEidolonDlg();
  CDlgNotesAndEidolon* GetParamDialog();
  // A formula object freed or about to be (only compared, never read;
  // replacement: the object that takes its place under its key, or null when
  // it leaves the library): the notes and parameter windows on it turn to
  // the replacement, or close.
  void FormulaObjectGoing(const CExpression* going, CExpression* replacement);
  // Fills the editor's group combo box with the groups of the formula's tree.
  void FillGroupCombo(CDlgFormulaEdit* editor, CExpression* formula);
  // Adds a dropped or pasted formula value (replace bit 0: reuse the map's).
  void AddFormulaToManager(CValue* entry, const CString& group, BYTE kind, int replace);
  // ---- import and export (输出, 引入, 临时引入)
  // The import options word: bit 1 overwrite same-named formulas, bit 2
  // rename them, 0x8000 mark imported formulas temporary.
  WORD GetImportOptions() const { return m_wImportOptions; }
  void SetImportOptions(WORD options) { m_wImportOptions = options; }
  // Reads an import file (the library's own archive or a foreign formula
  // file; its records into `records`): the kind (ImportFileKind), -1 when
  // the file cannot be read. An unrecognised file shows "不可识别的文件格式".
  int ReadFormulaImport(const CString& path, std::vector<ForeignRecord>& records);
  // Imports every formula of a file under the options, without asking.
  int ImportFormulaFile(const CString& path);
  // A formula file the program received (request 0x910): every formula of
  // it joins the library under `options`, as ImportFormulaFile merges them,
  // with no dialog and no box. A file of neither layout whose text compiles
  // is one technical indicator named after the file. The number of formulas
  // that joined; -1 when the file cannot be read, 0 when it holds none.
  int ImportReceivedFile(const CString& path, WORD options);
  // The import dialog on a file: the user ticks what joins the library.
  int RunImportDialog(const CString& path);
  // 引入 and 临时引入: asks for the file and runs the import dialog on it;
  // the temporary mark holds for this import only.
  void OnImport(bool temporary);
  // Writes every formula of the kind trees into an archive file; false
  // when it cannot be written.
  bool ExportFormulaFile(const CString& path);
  // 输出: asks for the file and runs the export dialog for it.
  void OnExport();
  // The file prompt (open or save); false when cancelled. Tests replace it.
  std::function<bool(bool open, CString& path)> promptFormulaFile;

  // The last formula handed to the editor by message 1128.
  CExpression* GetEditRequest() const { return m_pEditRequest; }
  int GetRefreshCount() const { return m_nRefreshed; }

  // ---- requests of the host
  // A new search window limited to the kinds of option under parent (the
  // host window when null).
  CDlgFormulaFind* OpenFind(DWORD option, CWnd* parent);
  int ShowFormulaNotes(CExpression* formula);
  int ShowFormulaParams(CExpression* formula);
  CFormulaTreeView* CreateExternalTree(const ExpressRequest& request);
  void RefreshExternalTrees();
  CDlgFormulaEdit* NewFormulaOfKind(BYTE kind, int value);
  // The fill records of the trees made for the host.
  std::map<CFormulaTreeView*, ExternParam> ExternalTrees() const;
  LRESULT NotifyHostManager();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  struct ExternTree {
    ExternParam param;
    std::unique_ptr<CFormulaKindTree> data;
    std::unique_ptr<CFormulaTreeView> view;
  };
  void OnTabChange();
  void OnNewFormula();
  void OnModifyFormula();
  LRESULT OnEditRequest(WPARAM wParam, LPARAM lParam);
  LRESULT OnCompileDragData(WPARAM wParam, LPARAM lParam);
  LRESULT RunApplicationLoop();
  void FillExternalTree(ExternTree& tree);
  void ActivateHostOrManager();
  void RefreshVisibleNotes();
  void ReleaseAll();
  // With FORMULARY_TRACE set: the window, its maps and its trees.
  void TraceManager();

  CTabCtrl m_tabs;
  std::unique_ptr<CFormulaKindTree> m_trees[kKindTabCount];
  CFormulaTreeView m_views[kKindTabCount];
  bool m_filled[kKindTabCount] = {};
  std::map<CFormulaTreeView*, ExternTree> m_externals;
  int m_nCurrentTab = 0;
  CExpression* m_pEditRequest = nullptr;
  int m_nRefreshed = 0;
  WORD m_wImportOptions = 0;
  CDlgFormulaEdit* m_pEditor = nullptr;
  CDlgNotesAndEidolon* m_pNotes = nullptr;
  CDlgNotesAndEidolon* m_pParams = nullptr;
};
