#pragma once
// What the modal editors of a pledge cancellation and of a lend return
// share: the application's side and state combos, its detail lines (added,
// changed and removed through `DetailLines`), the account a new line starts
// with and the hint panel of what can still be cancelled or returned.
#include <memory>
#include <string>

#include "client/controls/BaseDialog.h"
#include "client/controls/CustomLists.h"
#include "client/controls/DataCombos.h"

class CTextDlg;
class DetailLines;

class CDetailEditorDlg : public CBaseDialog {
 public:
  // `flagTable` is the side's code table, `weightKey` and `editorKind` what
  // the detail lines edit.
  CDetailEditorDlg(UINT templateId, CWnd* parent, const char* flagTable, const char* weightKey, int editorKind);
  ~CDetailEditorDlg() override;

  CMulLanListCtl& DetailListCtl() { return m_detailList; }
  // The text of the hint window.
  std::string HintText() const;

  afx_msg void OnBnClickedChange();
  afx_msg void OnBnClickedRemove();

 protected:
  // The detail list in the list style.
  void ApplyColors() override;
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 protected:
  std::string Text(int id) const;
  DetailLines Lines();

  std::string m_acctNo;
  std::unique_ptr<CTextDlg> m_hint;
  CCmbCodeTable m_flag, m_stat;
  CMulLanListCtl m_detailList;

 private:
  const char* m_weightKey;
  int m_editorKind;
};
