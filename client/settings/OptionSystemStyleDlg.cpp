/*
 * Ties the page to its template; CheckInput accepts it, having nothing to refuse.
 */
#include "client/settings/OptionSystemStyleDlg.h"

#include "client/settings/SettingsResource.h"

COptionSystemStyleDlg::COptionSystemStyleDlg(CWnd* parent) : COptionBaseDlg(IDD_OPTION_SYSTEM_STYLE, parent) {}

bool COptionSystemStyleDlg::CheckInput() {
  UpdateData(TRUE);
  return true;
}
