#pragma once
// The pledge application window (command 1076): the customer's pledge
// registrations listed by query (5034), the detail lines of the selected
// one, and the form with which a registration is entered, modified,
// deleted, sent to the exchange or revoked through transaction 5035.
#include <string>

#include "client/controls/LimitInputEdit.h"
#include "client/messages/MsgImpawn.h"
#include "client/pledge/ApplicationFlowDlg.h"

class CImpawnDlg : public CApplicationFlowDlg {
 public:
  CImpawnDlg(CWnd* parent, bool hosted);

  // The form as its checks read it.
  ImpawnForm ReadForm();

 protected:
  void DoDataExchange(CDataExchange* exchange) override;

  std::string Caption() const override;
  void InitControls() override;
  bool CheckQueryInput() override;
  bool QueryFlows(const std::string& begin, const std::string& end, HashtableMsg& table) override;
  bool QueryDetailLines(const std::string& localNo, HashtableMsg& table) override;
  void FillFormRest(int row) override;
  void Save() override;
  void Delete(int row) override;
  int SendAction(int kind, int row, const DetailList& details, const char* title) override;

  DECLARE_MESSAGE_MAP()

 private:
  void FillRequestFromForm(ReqQueryImpawnDetail& req);

  CLimitInputEdit m_qLocalNo, m_qNo, m_qOutCust, m_qInCust;
  CLimitInputEdit m_no, m_contactNo, m_loanNo, m_loanBal, m_days, m_inAcct, m_outAcct, m_inName, m_outName, m_outSeat,
      m_inSeat, m_outCustId, m_inCustId;
};

// The list names of the window's two lists and the columns written for
// them when their column files are missing.
constexpr const char* kImpawnFlowList = "ImpawnFlow";
constexpr const char* kImpawnDetailList = "ImpawnDetail";
