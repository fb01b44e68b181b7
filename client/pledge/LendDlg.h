#pragma once
// The gold lending window (command 1077): the customer's lending
// applications listed by query (5036), the detail lines of the selected one,
// and the form with which an application is entered, changed, deleted,
// applied for at the exchange or withdrawn (5037).
#include <string>

#include "client/controls/LimitInputEdit.h"
#include "client/messages/MsgLend.h"
#include "client/pledge/ApplicationFlowDlg.h"

class CLendDlg : public CApplicationFlowDlg {
 public:
  CLendDlg(CWnd* parent, bool hosted);

  LendForm ReadForm();

 protected:
  void DoDataExchange(CDataExchange* exchange) override;

  std::string Caption() const override;
  void InitControls() override;
  bool QueryFlows(const std::string& begin, const std::string& end, HashtableMsg& table) override;
  bool QueryDetailLines(const std::string& localNo, HashtableMsg& table) override;
  void FillFormRest(int row) override;
  void Save() override;
  void Delete(int row) override;
  int SendAction(int kind, int row, const DetailList& details, const char* title) override;

  DECLARE_MESSAGE_MAP()

 private:
  void FillRequestFromForm(ReqQueryLendTransferDetail& req);

  CLimitInputEdit m_qLocalNo, m_qNo, m_qOutCust, m_qInCust;
  CLimitInputEdit m_no, m_contactNo, m_principal, m_days, m_rate, m_outSeat, m_outCustId, m_outAcct, m_outName,
      m_inSeat, m_inCustId, m_inAcct, m_inName;
};

constexpr const char* kLendFlowList = "LendFlow";
constexpr const char* kLendDetailList = "LendDetail";
