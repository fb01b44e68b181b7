#pragma once
// The dialogs around the block manager:
// - CBlockIncludeDlg (template 10069, modeless, one for the program): the
//   blocks whose file holds an instrument, with the number of their known
//   instruments; a double-click opens a block's quote table, 刷新 takes the
//   active page's instrument, 关闭 hides it;
// - CBlockBatch ("批量操作", template 10081, modal): the rows of the active
//   page's table, marked with Space, Ctrl+A, Shift+A, 全选中 and 全不选; the
//   marked ones go into the block the block manager picks;
// - CBlockCalDlg ("板块组合计算", template 30843, modal): the union,
//   difference or intersection of two blocks, trimmed and added to a block.
// Main thread only.
#include <afxcmn.h>
#include <afxwin.h>

#include <vector>

#include "quotation/controls/dialogs/BaseDialog.h"
#include "quotation/controls/dialogs/ListBase.h"
#include "quotation/shell/ShellGlobals.h"

class StockUserInfo;

class CBlockIncludeDlg : public CQelBaseDialog, public qshell::BlockIncludeDialog {
 public:
  static constexpr UINT TemplateId = 10069, ListId = 7062, RefreshButton = 3;

  // Creates the window (shown) with `parent` and keeps the instrument.
  CBlockIncludeDlg(StockUserInfo* stock, CWnd* parent);
  ~CBlockIncludeDlg() override;

  // A null instrument is refused (0) and the previous one stays.
  int SetStock(StockUserInfo* stock);
  // Caption and list again; 0 without an instrument.
  int RefreshList();
  CListCtrl& List() { return m_list; }

  // The shell's single-instance interface (the value is the instrument).
  void SetValue(LPARAM value) override { SetStock(reinterpret_cast<StockUserInfo*>(value)); }
  void Refresh() override { RefreshList(); }
  void Show() override;

  BOOL OnInitDialog() override;
  void OnCancel() override;
  void OnOK() override {}

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void PostNcDestroy() override {}

 private:
  StockUserInfo* m_stock;
  CWnd* m_parent;
  CListCtrl m_list;
};

class CBlockBatch : public CQelBaseDialog {
 public:
  static constexpr UINT TemplateId = 10081, ListId = 10192, AddButton = 10191, MarkAll = 5, MarkNone = 4;

  explicit CBlockBatch(CWnd* parent);
  CQelListCtrlBase& List() { return m_list; }

  BOOL OnInitDialog() override;
  // Enables 加入到板块 while a row is marked.
  void OnCheckChanged();

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void FillList();
  void MarkRows(int image);
  LRESULT OnCompileData(WPARAM code, LPARAM data);

  CQelListCtrlBase m_list;
  CImageList m_images;
};

// The set operations of block calculation.
enum BlockCalcOperation { BlockUnion = 0, BlockDifference = 1, BlockIntersection = 2 };

class CBlockCalDlg : public CQelBaseDialog {
 public:
  static constexpr UINT TemplateId = 30843, ResultList = 10193, Operation = 10196;
  static constexpr UINT ChooseFirst = 10194, ChooseSecond = 10195, Calculate = 10197, RemoveResult = 10199,
                        AddToBlock = 10198;
  static constexpr UINT FirstLabel = 10200, SecondLabel = 10201, ResultLabel = 10202;

  explicit CBlockCalDlg(CWnd* parent);
  CListCtrl& Results() { return m_results; }

  BOOL OnInitDialog() override;
  void OnChooseGroup(int group);
  void OnCalculate();
  void OnRemoveResult();
  void OnAddToBlock();
  // The result of an operation on two blocks' known instruments, as the
  // dialog lists it.
  static std::vector<StockUserInfo*> Combine(const CString& first, const CString& second, int operation);

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT OnCompileData(WPARAM code, LPARAM data);
  void Enable(UINT id, bool on);

  int m_operation = BlockUnion;
  int m_pending = 0;
  bool m_firstChosen = false, m_secondChosen = false;
  CListCtrl m_results;
};
