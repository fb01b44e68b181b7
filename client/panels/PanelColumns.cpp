/*
 * Routes a list name to the class that writes its columns, leaving names other than the two
 * compared here to CServerDataPage::KindOfList, which also supplies the kind.
 */
#include "client/panels/PanelColumns.h"

#include "client/panels/ContractDetailsDlg.h"
#include "client/panels/DeliveryQtDlg.h"
#include "client/panels/ServerDataDlg.h"

bool WritePanelColumnFile(const std::string& listName) {
  CServerDataPage::Kind kind;
  if (listName == "ContractDetails") CContractDetailsDlg::WriteColumnFile();
  else if (listName == "DeliveryQt") CDeliveryQtDlg::WriteColumnFile();
  else if (CServerDataPage::KindOfList(listName, &kind)) CServerDataPage::WriteColumnFile(kind);
  else return false;
  return true;
}
