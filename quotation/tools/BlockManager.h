#pragma once
// The block manager "加入到板块" (template 1098): the categories (the user
// blocks' "自定义板块" first, then the sections of block.def), the blocks of
// the current category and the instruments of the current block. The mode
// it is opened with makes it a picker that hands the chosen block to its
// notify window ("Compile Data" 2 with the name, valid during the call; the
// answer 1 says the receiver did the work), the viewer of the system blocks
// (4) or the maintenance of the user blocks (8): a new block (新建板块), a
// block renamed in place, blocks emptied and deleted, instruments removed
// or typed in (the keyboard wizard's record), a category deleted, blocks
// dragged onto another category. Every stored change goes through the
// chart settings' block and ini operations; changes other windows must see
// are announced to the active page frame ("DOWNLOAD_QV_MESSAGE" 2).
// Main thread only.
#include <afxwin.h>

#include <functional>
#include <vector>

#include "quotation/controls/dialogs/BaseDialog.h"
#include "quotation/controls/dialogs/ListBase.h"

class StockUserInfo;

enum BlockManagerMode {
  BlockAddMode = 2,      // "添加到板块..."
  BlockSystemView = 4,   // "查看系统板块"
  BlockUserMode = 8,     // "自定义板块"
  BlockSaveMode = 16,    // "保存到板块..."
  BlockChooseMode = 32,  // "选择板块..."
  BlockPickMode = 64,    // "选入板块"
};

class CDlgBlockManager : public CQelBaseDialog {
 public:
  static constexpr UINT TemplateId = 1098;
  static constexpr UINT CategoryList = 10129, BlockList = 1038, CodeList = 1037, StatusText = 1309, Hint = 10316;
  static constexpr UINT NewBlockButton = 1520, ClearButton = 1291, DeleteCodeButton = 1010, WizardButton = 1012;

  CDlgBlockManager(int mode, CWnd* notify);

  int Mode() const { return m_nMode; }
  CQelListCtrlBase& Categories() { return m_categories; }
  CQelListCtrlBase& Blocks() { return m_blocks; }
  CQelListCtrlBase& Codes() { return m_codes; }

  // The first row whose text equals `name` (ignoring case), -1 if none.
  static int FindListItem(CListCtrl& list, const char* name);
  CString GetCurrentCategory();
  bool IsSystemCategory(const CString& name) const;
  void FillCategoryList();
  void FillBlockList(const CString& category);
  void FillCodeList(const CString& block);
  void UpdateControls();

  // The operations (also what the keys and buttons run).
  void OnBnClickedNewBlock();
  void OnBnClickedClearBlock();
  void OnBnClickedDeleteBlock();
  void OnBnClickedDeleteCode();
  void OnBnClickedDeleteCategory();
  // In-place rename of a block row: the old name is refused when it is
  // "自选板块"; the new name (trimmed) is checked and applied. True when the
  // row takes the new text.
  bool BeginRename(int row);
  bool EndRename(int row, const CString& text);

  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* msg) override;

  // Runs once each dialog has opened, from its own modal loop (the
  // program's demonstration drives the dialog with it); empty: nothing.
  static void SetOpenedHook(std::function<void(CDlgBlockManager&)> hook);

  // The block wizard the program installs: runs modally over `parent` with
  // the block and category preset; true on OK, the maintained block then in
  // `block`. The button "板块向导" (hidden on the template) shows while one is
  // installed; after OK the lists are filled again with that block chosen.
  using BlockWizard = std::function<bool(CWnd* parent, CString& block, CString& category)>;
  static void SetBlockWizard(BlockWizard wizard);
  void OnBnClickedWizard();

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT OnListNotify(WPARAM code, LPARAM data);
  LRESULT OnDragData(WPARAM code, LPARAM data);
  void LoadSystemCategories();
  void SetCaptionByMode();
  void EnsureFavouritesFile();
  void SetStatus(const CString& block, int count);
  void SelectRow(CListCtrl& list, int row);
  void AddCodeRow(StockUserInfo* stock);
  CString SelectedBlock();
  std::vector<int> SelectedRows(CListCtrl& list);
  // Whether `name` may become the block at `row` (-1: a new block); else
  // the reason.
  bool CheckBlockName(const CString& name, int row, CString& why);
  // Mode 2 without a receiver: the instruments of the active page (its
  // table's selected rows, else its current instrument) into the block.
  void AddActiveViewStocks(const CString& block);

  int m_nMode;
  CWnd* m_pNotify;
  CQelListCtrlBase m_categories, m_blocks, m_codes;
  CStringArray m_systemCategories;
  CString m_oldName;
  CString m_currentCategory;
  CString m_status;
  CString m_chosen;        // the name handed out by OK, valid during the call
  bool m_filling = false;  // the lists are being filled: no selection notices
};
