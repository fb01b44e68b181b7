/*
 * Lets the user choose the instruments of four index lists and stores them in the groups of an
 * IndexStripSet, by default the program's own. OnInitDialog fills codes_ from the groups, focus
 * notifications in OnCommand set focused_, and the add and delete buttons change the vector and
 * the list box of that list together. The groups stay untouched until OnOK, which rewrites them,
 * saves the set and tells the status window. standIns_ marks a list whose rows were borrowed from
 * the status strip, so that OK does not store them as picks. InstallIndexStripDialog makes the
 * dialog reachable by name through the market page services.
 */
#include "quotation/settings/IndexStripDialog.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/DisplayRequest.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/reports/IndexStrip.h"
#include "quotation/shell/FrameMarketCommands.h"
#include "quotation/shell/StatusTicker.h"
#include "quotation/tools/SelectStock.h"

// ---- the dialog

CDlgIndexUserDef::CDlgIndexUserDef(CWnd* parent, IndexStripSet* strips)
    : CQelBaseDialog(indexstrip::Template, parent), strips_(strips ? strips : &GetIndexStripSet()), codes_(4) {}

void CDlgIndexUserDef::DoDataExchange(CDataExchange* dx) {
  CQelBaseDialog::DoDataExchange(dx);
  DDX_Check(dx, indexstrip::ShowThird, m_nShowThird);
  DDX_Check(dx, indexstrip::ShowFourth, m_nShowFourth);
  // Exchanged straight with the caller's integer. Text that is no number makes DDX_Text fail the
  // exchange, so UpdateData returns FALSE and OnOK stops before it touches a group.
  if (m_pInterval) DDX_Text(dx, indexstrip::IntervalEdit, *m_pInterval);
}

std::vector<CodeInfo> CDlgIndexUserDef::ListCodes(int list) const {
  return list >= 0 && list < 4 ? codes_[static_cast<size_t>(list)] : std::vector<CodeInfo>();
}

namespace indexstrip_local {

CString RowText(const CodeInfo& code) {
  StockUserInfo* stock = FindStockInfo(&code, false);
  CString text = code.GetCode();
  if (stock && !stock->GetName().IsEmpty()) text += " " + stock->GetName();
  return text;
}

}  // namespace indexstrip_local

BOOL CDlgIndexUserDef::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  for (int list = 0; list < 4; ++list) {
    const uint16_t market = indexstrip::ListMarkets[list];
    IndexStripGroup* group = strips_->GetGroup(market);
    std::vector<CodeInfo>& codes = codes_[static_cast<size_t>(list)];
    // Skips empty slots, meaning a zero type or an empty code, and takes no more than RowsPerList.
    // The duplicate test compares whole records byte by byte.
    auto take = [&codes](const CodeInfo& code) {
      // a group stored with one instrument in several slots lists it once,
      // as "添加" takes it once
      if (!code.type || !code.code[0] || static_cast<int>(codes.size()) >= indexstrip::RowsPerList ||
          std::any_of(codes.begin(), codes.end(),
                      [&](const CodeInfo& held) { return memcmp(&held, &code, sizeof held) == 0; }))
        return;
      codes.push_back(code);
    };
    for (const StockUserInfo& stock : group->stocks) take(stock.codeInfo);
    if (codes.empty() && market == strips_->CurrentMarket() && strips_ == &GetIndexStripSet()) {
      // the group the strip shows holds none: the strip shows the first
      // listed instruments in their place, and so does the list, until the
      // user changes it
      for (const StockUserInfo& stock : qshell::StatusIndexSet()) take(stock.codeInfo);
      if (!codes.empty()) standIns_ = list;
    }
    // Rows are added in the order of the vector: DeleteRow uses the row number as the index into
    // codes, so the two must stay parallel.
    for (const CodeInfo& code : codes)
      SendDlgItemMessage(indexstrip::Lists[list], LB_ADDSTRING, 0,
                         reinterpret_cast<LPARAM>(static_cast<const char*>(indexstrip_local::RowText(code))));
  }
  UpdateData(FALSE);
  return TRUE;
}

void CDlgIndexUserDef::AddToFocusedList(const CodeInfo& code) {
  if (focused_ < 0) return;
  std::vector<CodeInfo>& codes = codes_[static_cast<size_t>(focused_)];
  if (focused_ == standIns_) {
    // the strip shows a pick alone, without the instruments standing in
    // for none: the user's first pick takes their place
    standIns_ = -1;
    codes.clear();
    SendDlgItemMessage(indexstrip::Lists[focused_], LB_RESETCONTENT, 0, 0);
  }
  // A duplicate is dropped silently, even when the list is full, because this test precedes the
  // limit.
  for (const CodeInfo& held : codes)
    if (memcmp(&held, &code, sizeof code) == 0) return;
  if (static_cast<int>(codes.size()) >= indexstrip::RowsPerList) {
    ::MessageBox(GetSafeHwnd(), "每个指数列表最多三个指数。", "提示", MB_OK);
    return;
  }
  codes.push_back(code);
  SendDlgItemMessage(indexstrip::Lists[focused_], LB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(static_cast<const char*>(indexstrip_local::RowText(code))));
}

void CDlgIndexUserDef::PickInstrument() {
  if (focused_ < 0) return;
  DisplayRequest result{};
  CDlgSelStock picker(this);
  picker.m_wMode = CDlgSelStock::WriteCodeMode;
  picker.m_pRecord = &result;
  // The result starts zeroed, so a type still 0 after IDOK means that no instrument was written.
  if (picker.DoModal() != IDOK || !result.code.type) return;
  AddToFocusedList(result.code);
}

void CDlgIndexUserDef::DeleteRow() {
  if (focused_ < 0) return;
  const int row = static_cast<int>(SendDlgItemMessage(indexstrip::Lists[focused_], LB_GETCURSEL, 0, 0));
  std::vector<CodeInfo>& codes = codes_[static_cast<size_t>(focused_)];
  if (row < 0 || row >= static_cast<int>(codes.size())) return;
  SendDlgItemMessage(indexstrip::Lists[focused_], LB_DELETESTRING, row, 0);
  codes.erase(codes.begin() + row);
  // the rows left are the user's picks now
  if (focused_ == standIns_) standIns_ = -1;
}

BOOL CDlgIndexUserDef::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  for (int list = 0; list < 4; ++list)
    if (id == indexstrip::Lists[list] && code == LBN_SETFOCUS) focused_ = list;
  // Clicking a button raises neither notification, so focused_ keeps naming the list used before
  // the click. The interval edit resets it to -1, and both buttons then do nothing.
  if (id == indexstrip::IntervalEdit && code == EN_SETFOCUS) focused_ = -1;
  if (code == BN_CLICKED && id == indexstrip::AddButton) {
    PickInstrument();
    return TRUE;
  }
  if (code == BN_CLICKED && id == indexstrip::DeleteButton) {
    DeleteRow();
    return TRUE;
  }
  return CQelBaseDialog::OnCommand(wParam, lParam);
}

void CDlgIndexUserDef::OnOK() {
  if (!UpdateData(TRUE)) return;
  for (int list = 0; list < 4; ++list) {
    // the instruments standing in for no pick, untouched, are no picks
    if (list == standIns_) continue;
    IndexStripGroup* group = strips_->GetGroup(indexstrip::ListMarkets[list]);
    const std::vector<CodeInfo>& codes = codes_[static_cast<size_t>(list)];
    group->fromDefaults = false;  // the user's choice, also of fewer than three
    for (int slot = 0; slot < IndexStripGroup::Count; ++slot) {
      StockUserInfo& entry = group->stocks[slot];
      if (slot < static_cast<int>(codes.size())) {
        if (StockUserInfo* listed = FindStockInfo(&codes[static_cast<size_t>(slot)], false)) entry.Copy(listed);
        entry.codeInfo = codes[static_cast<size_t>(slot)];
      } else {
        // With two codes held, slots 0 and 1 are filled and slot 2 is reset here, so a deleted
        // pick does not survive in the group.
        entry = StockUserInfo();
      }
    }
  }
  strips_->Save();
  // the status window's strip shows the new picks now, not at the next push
  if (strips_ == &GetIndexStripSet()) qshell::NoteStatusIndexPicksChanged();
  CQelBaseDialog::OnOK();
}

void InstallIndexStripDialog() {
  qshell::MarketPageServices services = qshell::GetMarketPageServices();
  // The previous handler is captured by value, so other dialog names still reach it after the new
  // handler takes its place in the services.
  auto before = services.runToolDialog;
  services.runToolDialog = [before](const char* name, CWnd* parent, int argument) {
    if (name && strcmp(name, "CDlgIndexUserDef") == 0) {
      CDlgIndexUserDef dialog(AfxGetMainWnd());
      dialog.DoModal();
      return;
    }
    if (before) before(name, parent, argument);
    else WriteRunLog(CString("the tool dialog ") + (name ? name : "") + " is not in this program");
  };
  qshell::SetMarketPageServices(services);
}
