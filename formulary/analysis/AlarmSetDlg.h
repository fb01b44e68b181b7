#pragma once
// The condition editor "预警条件设定" (template 290), modal: the name of an
// alarm condition, the formula condition it watches (a condition formula or
// a trade system from the formula manager's trees, or a combined condition
// of the Setting folder's "Union.exp"), the stocks or the block it watches
// and its options. It works on copies; OK writes them into the condition,
// cancel leaves the condition as it was.
//
// Stocks come from the host's keyboard wizard ("Compile Data" 23; the
// chosen stock arrives as "Compile Drag Data") and are looked up with 19;
// the blocks are listed with 24 and loaded with 31 and 30. In new mode OK
// asks the manager's window (request 4) whether the name is taken.
//
// The condition view is a read-only multi-line edit over the static 1093:
// it shows the formula's description or its parameter prompt, or the
// combined condition's text.
#include <afxcmn.h>
#include <afxwin.h>

#include <memory>
#include <vector>

#include "formulary/analysis/AlarmRecords.h"
#include "formulary/manager/ManagerLists.h"
#include "quotation/controls/dialogs/BaseDialog.h"

class CExpression;
struct CompileDragData;

constexpr int kAlarmSetNew = 0;
constexpr int kAlarmSetEdit = 1;
// What the kind tabs' tree reports to the editor (WM_USER + 104, the tree's
// selection notice).
constexpr UINT kAlarmTreePick = WM_USER + 104;
constexpr WPARAM kAlarmPickFormula = kTreePickFormula;
constexpr WPARAM kAlarmPickUnion = kTreePickUnion;
constexpr WPARAM kAlarmPickGroup = kTreePickOther;
// The host's services the editor asks for.
namespace AlarmEditorHost {
constexpr WPARAM StockOfCode = 19;
constexpr WPARAM KeyboardWizard = 23;
constexpr WPARAM ListBlocks = 24;
constexpr WPARAM CopyBlockStocks = 30;
constexpr WPARAM CountBlockStocks = 31;
}  // namespace AlarmEditorHost
// The request of code 30: the block's name and the array, sized
// beforehand, that the host fills with its stocks.
struct AlarmBlockRequest {
  const char* name;
  std::vector<StockUserInfo*>* stocks;
};
// The combined conditions of "Union.exp" (a file that is missing, cannot
// be read or has another version gives none).
class CAlarmUnionList : public ICombinedConditions {
 public:
  void Load(const CString& path);
  int ConditionCount() const override { return static_cast<int>(m_conditions.size()); }
  CString ConditionName(int index) const override;
  void* ConditionAt(int index) const override;
  void DeleteCondition(int) override {}
  void ApplyCondition(int) override {}

 private:
  std::vector<std::unique_ptr<UnionSelCondition>> m_conditions;
};

class CDlgAlarmSet : public CQelBaseDialog {
 public:
  CDlgAlarmSet(CWnd* parent, CAdvancedAlarmData* condition, StockUserInfo* firstStock, HWND manager);
  ~CDlgAlarmSet() override;
  INT_PTR DoModal() override;
  void SetMode(int mode) { m_nMode = mode; }
  int GetMode() const { return m_nMode; }

  // The editor's working state, for the manager's tests.
  int WorkingKind() const { return m_nKind; }
  const AlarmStocks& WorkingStocks() const { return m_stocks; }
  const CString& WorkingBlock() const { return m_strBlock; }
  SingleSelCondition* WorkingSingle() const { return m_pSingle.get(); }
  UnionSelCondition* WorkingUnion() const { return m_pUnion.get(); }

  // The operations behind the controls.
  void ChooseFormula(const CExpression* formula);
  void ChooseUnion(const UnionSelCondition* condition);
  // 0 when added or already listed (then told), -1 for an unknown stock.
  int AddStock(StockUserInfo* stock);
  void DeleteStock();
  void SetBlockMode(bool block);
  bool LoadBlockStocks(const CString& block);
  // The check boxes' bits.
  WORD GetFlags() const;
  // The numbered text of a combined condition.
  static CString GetUnionText(const UnionSelCondition* condition);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT SendToHost(WPARAM code, LPARAM argument) const;
  bool OfferKey(const MSG& message);
  LRESULT OnStockDropped(const CompileDragData* drag);
  LRESULT OnTreePick(WPARAM code, LPARAM argument);
  void SetUpTree();
  void FillStockList();
  void UpdateButtons();
  void UpdateOk();
  void OnBlockCheck();
  void OnBlockSelected();
  void OnBlockComboFocus();
  void FillBlockCombo();
  void ShowNotes();
  void OnAdvanced();
  void SetView(const CString& text);

  CAdvancedAlarmData* m_pCondition;
  int m_nMode = kAlarmSetNew;
  HWND m_hManager;
  StockUserInfo* m_pFirstStock;
  int m_nHighlight = -1;
  int m_nKind;
  std::unique_ptr<SingleSelCondition> m_pSingle;
  std::unique_ptr<UnionSelCondition> m_pUnion;
  AlarmStocks m_stocks;
  CString m_strBlock;
  CString m_strCombo;
  CExpTabCtrl m_tabs;
  CListCtrl m_stockList;
  CImageList m_images;
  CEdit m_view;
  CAlarmUnionList m_unions;
  bool m_bBlocksListed = false;
};
