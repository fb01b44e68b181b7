#pragma once
// The intelligent selection "智能选股" (template 7082,
// `CDlgIntelligentSelStock`): the market program runs every strategy of
// IntelligentGroup.ini (condition formulas, one tab per section) in one
// batch ("Compile Data" 48) and writes the instruments each selected into
// IntelligentSelect.ini; the dialog stays hidden until the batch is done
// (code 4 without a record, or the run's end, code 5) and then lists the
// strategies of a tab; picking one shows its instruments in the program.
// When the program does not start the batch the dialog shows at once with
// what the file holds.
#include <afxcmn.h>
#include <afxwin.h>

#include <vector>

#include "formulary/engine/SelectionCondition.h"
#include "quotation/controls/dialogs/BaseDialog.h"
#include "quotation/controls/dialogs/Edits.h"

class StockUserInfo;

// The section names of a private profile file, or the key names of one of
// its sections, read in one buffer a byte longer than the file.
std::vector<CString> ProfileNames(const CString& file, const char* section);

class CDlgIntelligentSelStock : public CQelBaseDialog {
 public:
  enum : UINT {
    IDD = 7082,
    IDC_TABS = 1080,
    IDC_NOTES = 1200,
    IDC_LIST = 7040,
    IDC_COUNT = 7074,
    IDC_TEXT = 10078,
    IDC_ADD_TO_BLOCK = 10079,
    IDC_NOTES_BUTTON = 10080,
  };
  explicit CDlgIntelligentSelStock(CWnd* parent);
  ~CDlgIntelligentSelStock() override;
  INT_PTR DoModal() override;

  // The files (the library's Setting folder by default).
  CString m_strGroupFile;
  CString m_strSelectFile;
  const std::vector<CString>& Groups() const { return m_groups; }
  UnionSelCondition& Batch() { return m_batch; }
  const ConditionCalcRequest& Request() const { return m_request; }
  // The instruments of the last picked strategy.
  const std::vector<StockUserInfo*>& Shown() const { return m_shown; }
  void ShowStrategy(const CString& name);

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnOK() override;
  void OnCancel() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT Send(WPARAM code, LPARAM lParam);
  void StartBatch();
  void BatchDone();
  void FillList(int tab);
  void FreeItems();

  std::vector<CString> m_groups;
  UnionSelCondition m_batch;
  ConditionCalcRequest m_request;
  std::vector<StockUserInfo*> m_shown;
  bool m_bWaiting = false;
  CQelTabCtrl m_tabs;
  CListCtrl m_list;
};
