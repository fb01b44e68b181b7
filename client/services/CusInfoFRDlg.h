#pragma once
// The corporate customer's information (command 1116 for account type "2"):
// CCusInfoFRDlg shows the record of the corporate customer query in a
// two-column grid of label/value pairs built at run time, and its "修改"
// runs CCusInfoFRModifyDlg, which changes the changeable part (2021
// oper_flag 1) and hands it back after the server accepted it.
#include <memory>
#include <string>
#include <vector>

#include "client/controls/BaseDialog.h"
#include "client/controls/LayoutMgr.h"
#include "client/controls/ScrollDlg.h"
#include "client/messages/MsgCustomer.h"

// The corporate customer's record, as the corporate customer query (2012
// oper_flag 1) answers it; the gold pickers are rows of name, certificate
// number and certificate type.
#define RSP_CORP_CUST_INFO_FIELDS(FIELD) \
  FIELD(Text, acct_no)                   \
  FIELD(Text, acct_type)                 \
  FIELD(Text, cust_abbr)                 \
  FIELD(Text, cust_name)                 \
  FIELD(Text, cert_type_id)              \
  FIELD(Text, cert_num)                  \
  FIELD(Text, acct_stat)                 \
  FIELD(Text, area_code)                 \
  FIELD(Text, corp_prop_id)              \
  FIELD(Text, corp_code)                 \
  FIELD(Text, org_type)                  \
  FIELD(Text, contacter)                 \
  FIELD(Text, tel)                       \
  FIELD(Text, addr)                      \
  FIELD(Text, zipcode)                   \
  FIELD(Text, reg_capital)               \
  FIELD(Text, tax_no)                    \
  FIELD(Text, tax_addr)                  \
  FIELD(Text, tax_tel)                   \
  FIELD(Text, tax_bank_code)             \
  FIELD(Text, tax_bank_name)             \
  FIELD(Text, tax_acct_no)               \
  FIELD(Text, broker_id)                 \
  FIELD(Text, mobile_phone)              \
  FIELD(Text, open_date)                 \
  FIELD(Text, member_no)                 \
  FIELD(Text, member_id)                 \
  FIELD(Text, broker_region_code)        \
  FIELD(Text, cust_ename)                \
  FIELD(Text, cust_eabbr)                \
  FIELD(Text, credit_code)               \
  FIELD(Text, invoicereceiver)           \
  FIELD(Text, invoicereceiverphone)      \
  FIELD(Text, invoicereceiveraddress)    \
  FIELD(Text, taxpayer_identifier)       \
  FIELD(List, alm_takeman_info)          \
  FIELD(Text, is_legal_authorized)       \
  FIELD(Text, bank_cust_no)
WIRE_RESPONSE(RspCorpCustInfo, RSP_CORP_CUST_INFO_FIELDS);

// The changeable part of a corporate customer.
struct CorpCustChange {
  std::string corp_prop_id, org_type, corp_code, tel;
  ArrayListMsg pickers;  // rows: name, certificate number, certificate type
  std::string invoicereceiver, invoicereceiverphone, invoicereceiveraddress, is_legal_authorized;

  void LoadFrom(const RspCorpCustInfo& record);
  void CopyTo(RspCorpCustInfo& record) const;
  void StoreTo(ReqModifyCustInfo& request) const;
};

// One label/value pair before it is made; kind as CCtrlGridLayout's items.
struct InfoPairItem {
  int labelId;
  int valueId;
  std::string label;
  std::string value;
  int kind;
};

// Asks the server for the corporate customer's record ("法人客户信息查询");
// the record stays empty when it fails.
int QueryCorpCustInfo(RspCorpCustInfo& record);

class CCusInfoFRDlg : public CScrollDlgEx {
 public:
  static constexpr int kModifyButton = 1001;
  static constexpr int kMaxHeight = 500;
  CCusInfoFRDlg(CWnd* parent, bool hosted);
  BOOL Create(CWnd* parent);
  const RspCorpCustInfo& Record() const { return m_record; }
  int CreatedCount() const { return int(m_created.size()); }

  afx_msg void OnBnClickedModify();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  afx_msg void OnDestroy();
  void BuildInfoGrid();
  void AddInfoPair(const InfoPairItem& item, CCtrlGridLayout& layout);
  void ShowChange();
  DECLARE_MESSAGE_MAP()

 private:
  RspCorpCustInfo m_record;
  std::vector<HWND> m_created;
};

class CCusInfoFRModifyDlg : public CBaseDialog {
 public:
  static constexpr int kOkButton = 1001;
  CCusInfoFRModifyDlg();
  ~CCusInfoFRModifyDlg() override;

  CorpCustChange& Change() { return m_change; }
  bool CollectInput();
  void ApplyCertTypeLimit(int comboId, int editId, bool clear);

  afx_msg void OnBnClickedOk();
  afx_msg void OnCertType1Changed() { ApplyCertTypeLimit(1019, 1021, true); }
  afx_msg void OnCertType2Changed() { ApplyCertTypeLimit(1025, 1027, true); }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  afx_msg void OnDestroy();
  void BuildEditGrid();
  void AddEditPair(const InfoPairItem& item, CCtrlGridLayout& layout);
  DECLARE_MESSAGE_MAP()

 private:
  CorpCustChange m_change;
  ArrayListMsg m_hiddenPickers;  // the rows after the two the dialog shows
  std::vector<std::unique_ptr<CWnd>> m_created;
};

// The window of command 1116 for corporate customers.
CWnd* MakeCorpCusInfoWindow(CWnd* mainWindow);
