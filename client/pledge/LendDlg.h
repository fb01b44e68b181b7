#pragma once
// The gold lending window (command 1077): the customer's lending
// applications listed by query (5036), the detail lines of the selected one,
// and the form with which an application is entered, changed, deleted,
// applied for at the exchange or withdrawn (5037). Hosted by the main
// window; every request runs on the UI thread and blocks until its answer.
#include <string>
#include <vector>

#include "client/controls/BaseDialog.h"
#include "client/controls/CustomLists.h"
#include "client/controls/DataCombos.h"
#include "client/controls/LimitInputEdit.h"
#include "client/messages/MsgLend.h"
#include "client/pledge/PledgeRules.h"

class CLendDlg : public CBaseDialog {
 public:
  enum Mode : short { kConstructed = 0, kBrowsing, kNew, kModify, kDeleting, kRowSelected };

  CLendDlg(CWnd* parent, bool hosted);
  BOOL Create(CWnd* parent);

  short GetMode() const { return m_mode; }
  const std::string& GetStateCode() const { return m_stateCode; }
  CMulLanListCtl& FlowListCtl() { return m_flowList; }
  CMulLanListCtl& DetailListCtl() { return m_detailList; }

  void SetButtonState(int mode);
  void ClearForm();
  LendForm ReadForm();
  std::vector<DetailRow> ReadDetailRows();

  afx_msg void OnBnClickedQuery();
  afx_msg void OnBnClickedNew();
  afx_msg void OnBnClickedModify();
  afx_msg void OnBnClickedCancel();
  afx_msg void OnBnClickedClose();
  afx_msg void OnBnClickedAddDetail();
  afx_msg void OnBnClickedEditDetail();
  afx_msg void OnBnClickedRemoveDetail();
  afx_msg void OnBnClickedOk();
  afx_msg void OnBnClickedDelete();
  afx_msg void OnBnClickedApply();
  afx_msg void OnBnClickedRevoke();
  afx_msg void OnCbnSelchangeLendFlag();

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  void ApplyColors() override;
  void InitLayoutRules() override;
  void LoadTexts() override;
  void OnOK() override {}
  afx_msg void OnLvnItemchangedList(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  void EnableInputs(bool on);
  void Enable(int id, bool on);
  std::string Text(int id) const;
  void SetText(int id, const std::string& text);
  int SelectedRow();
  void SelectRow(int row);
  void FillFormFromRow(int row);
  void QueryDetails(int row);
  void FillRequestFromForm(ReqQueryLendTransferDetail& req);
  std::string Cell(int row, const char* key) const;
  void SendAction(int kind);
  void SetDetailRow(int row, const ImpawnLendDetailInfo& detail);
  bool Ask(const std::string& question);

  short m_mode = kConstructed;
  CMulLanListCtl m_flowList;
  CMulLanListCtl m_detailList;
  CCmbCodeTable m_stat;
  CCmbCodeTable m_checkStat;
  CCmbCodeTable m_flag;
  std::string m_stateCode;
  CLimitInputEdit m_qLocalNo, m_qNo, m_qOutCust, m_qInCust;
  CLimitInputEdit m_no, m_contactNo, m_principal, m_days, m_rate, m_outSeat, m_outCustId, m_outAcct, m_outName,
      m_inSeat, m_inCustId, m_inAcct, m_inName;
};

constexpr const char* kLendFlowList = "LendFlow";
constexpr const char* kLendDetailList = "LendDetail";
