/*
 * Maps two check boxes to two config flags and leaves the comparing and writing to SaveCheckFlag,
 * so an untouched box causes no write.
 */
#include "client/settings/OptionQuotationDlg.h"

#include "client/foundation/ConfigMgr.h"
#include "client/settings/SettingsResource.h"

COptionQuotationDlg::COptionQuotationDlg(CWnd* parent) : COptionBaseDlg(IDD_OPTION_QUOTATION, parent) {}

void COptionQuotationDlg::LoadValues() {
  CConfigMgr& config = CConfigMgr::Instance();
  Check(IDC_QUOTE_CLICK_UPDATE, config.m_ClickUpdateTrade);
  Check(IDC_QUOTE_DCLICK_UPDATE, config.m_DbClickUpdateTrade);
}

bool COptionQuotationDlg::CheckInput() {
  UpdateData(TRUE);
  return true;
}

void COptionQuotationDlg::Save() {
  CConfigMgr& config = CConfigMgr::Instance();
  SaveCheckFlag(IDC_QUOTE_CLICK_UPDATE, config.m_ClickUpdateTrade, "ClickUpdateTrade");
  SaveCheckFlag(IDC_QUOTE_DCLICK_UPDATE, config.m_DbClickUpdateTrade, "DbClickUpdateTrade");
}

BOOL COptionQuotationDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Menu commands also carry 0, the value of BN_CLICKED, in the high word; only a control passes
  // its window handle in lParam. A click on any button of the page counts, so a new check box
  // needs no map entry.
  if (HIWORD(wParam) == BN_CLICKED && lParam != 0) SetModified();
  return COptionBaseDlg::OnCommand(wParam, lParam);
}
