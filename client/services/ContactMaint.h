#pragma once
// The take-delivery contact maintenance page (command 1155, corporate
// customers): the contacts of G202 and a change of one contact's mobile
// phone, sent with the whole list. The contact being changed is remembered
// by name and certificate number, and forgotten whenever the list is
// loaded again, so that a reloaded list never gets one contact's phone as
// another's.
#include <string>

#include "client/controls/BaseDialog.h"
#include "client/controls/BaseEdit.h"
#include "client/controls/CustomLists.h"
#include "client/controls/DataCombos.h"

constexpr int kContactMaintCommand = 1155;
constexpr const char* kContactMaintList = "ContactMaint";

class CContactMaint : public CBaseDialog {
 public:
  CContactMaint(CWnd* parent, bool hosted);
  BOOL Create(CWnd* parent);

  CMulLanListCtl& ContactListCtl() { return m_list; }
  // The certificate name of a code and back ("s", "j", "h"); other texts
  // pass unchanged.
  static std::string MapCertType(const std::string& text, bool toName);

  afx_msg void QueryContacts();
  afx_msg void OnModify();
  void OnContactClick(int row);
  bool CheckInput();

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  void OnOK() override { OnModify(); }
  afx_msg void OnListClick(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  void PrepareColumns();
  std::string Text(int id) const;
  std::string Cell(int row, const char* key) const;
  int RememberedRow() const;

  // The contact last clicked; empty when none is.
  std::string m_chosenName, m_chosenCertNum;
  CMulLanListCtl m_list;
  CMyFilterEdit m_acctNo, m_name, m_certNum, m_mobile;
  CDataComb m_certType;
};
