#pragma once
// The pledge application window (command 1076): the customer's pledge
// registrations listed by query, the detail lines of the selected one, and
// the form with which a registration is entered, modified, deleted, sent
// to the exchange or revoked through transaction 5035. Hosted by the main
// window; every request runs on the UI thread and blocks until its answer.
#include <string>
#include <vector>

#include "client/controls/BaseDialog.h"
#include "client/controls/CustomLists.h"
#include "client/controls/DataCombos.h"
#include "client/controls/LimitInputEdit.h"
#include "client/messages/MsgImpawn.h"
#include "client/pledge/PledgeRules.h"

class CImpawnDlg : public CBaseDialog {
 public:
  // Modes of the window.
  enum Mode : short { kConstructed = 0, kBrowsing, kNew, kModify, kDeleting, kRowSelected };

  CImpawnDlg(CWnd* parent, bool hosted);
  BOOL Create(CWnd* parent);

  short GetMode() const { return m_mode; }
  const std::string& GetStateCode() const { return m_stateCode; }
  CMulLanListCtl& FlowListCtl() { return m_flowList; }
  CMulLanListCtl& DetailListCtl() { return m_detailList; }

  void SetButtonState(int state);
  void ClearForm();
  // The form as its checks read it, and the detail lines as shown.
  ImpawnForm ReadForm();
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
  afx_msg void OnBnClickedImpawnApply();
  afx_msg void OnBnClickedImpawnCancel();
  afx_msg void OnCbnSelchangeImpawnFlag();

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  void ApplyColors() override;
  void InitLayoutRules() override;
  void LoadTexts() override;
  void OnOK() override {}
  void OnCancel() override;
  afx_msg void OnLvnItemchangedList(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  void InitControls();
  void EnableInputs(bool on);
  void Enable(int id, bool on);
  std::string Text(int id) const;
  void SetText(int id, const std::string& text);
  bool CheckQueryInput();
  bool CheckInput();
  void SelectRow(int row);
  void FillFormFromRow(int row);
  void QueryDetails(int row);
  void FillRequestFromForm(ReqQueryImpawnDetail& req);
  std::string Cell(int row, const char* key) const;
  void SendAction(int kind);
  void AppendDetailRow(int row, const ImpawnLendDetailInfo& detail);
  bool Ask(const std::string& question);

  short m_mode = kConstructed;
  CMulLanListCtl m_flowList;
  CMulLanListCtl m_detailList;
  CCmbCodeTable m_stat;
  CCmbCodeTable m_checkStat;
  std::string m_stateCode;
  CLimitInputEdit m_qLocalNo, m_qNo, m_qOutCust, m_qInCust;
  CCmbCodeTable m_flag;
  CLimitInputEdit m_no, m_contactNo, m_loanNo, m_loanBal, m_days, m_inAcct, m_outAcct, m_inName, m_outName, m_outSeat,
      m_inSeat, m_outCustId, m_inCustId;
};

// The list names of the window's two lists and the columns written for
// them when their column files are missing.
constexpr const char* kImpawnFlowList = "ImpawnFlow";
constexpr const char* kImpawnDetailList = "ImpawnDetail";
