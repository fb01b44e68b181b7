/*
 * Lets the user build an ordered list of instruments by moving rows between two list controls. The
 * controls themselves hold the state while the page is open: LoadValues fills them once, the add,
 * remove and move methods shift rows between or within them, and Save reads the right list from
 * top to bottom. Rows are identified by the text of their id column, so that column must be filled
 * in every row.
 */
#include "client/settings/OptionSelInstDlg.h"

#include <algorithm>

#include "client/controls/InputLimits.h"
#include "client/business/InstMgr.h"
#include "client/controls/SchemeLink.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/ControlStyling.h"
#include "client/controls/ListStyle.h"
#include "client/foundation/LanguageMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/settings/SettingsLists.h"
#include "client/settings/SettingsResource.h"

namespace {
const char kIdColumn[] = "instID";
const char kNameColumn[] = "instName";
const char kSeparator[] = "∧";
constexpr int kMarket = 1;
constexpr int kAllKinds = 7;
// Instruments of this kind are never offered.
constexpr int kLeftOutKind = 5;
constexpr int kGroupOwnList = 10;
constexpr UINT kMsgOwnListChanged = 3074;

// Yields an empty name for an id that CInstMgr does not know, so callers need no null check.
std::string NameOf(const std::string& id) {
  const InstInfo* info = CInstMgr::Instance().FindInst(InstKey(id, 1));
  return info ? info->prodName : std::string();
}
}  // namespace

BEGIN_MESSAGE_MAP(COptionSelInstDlg, COptionBaseDlg)
ON_BN_CLICKED(IDC_SELINST_ADD, OnAdd)
ON_BN_CLICKED(IDC_SELINST_REMOVE, OnRemove)
ON_BN_CLICKED(IDC_SELINST_UP, OnUp)
ON_BN_CLICKED(IDC_SELINST_DOWN, OnDown)
ON_NOTIFY(NM_DBLCLK, IDC_SELINST_ALL, OnAllDoubleClick)
ON_NOTIFY(NM_DBLCLK, IDC_SELINST_OWN, OnOwnDoubleClick)
END_MESSAGE_MAP()

COptionSelInstDlg::COptionSelInstDlg(CWnd* parent) : COptionBaseDlg(IDD_OPTION_SEL_INST, parent) {}

void COptionSelInstDlg::DoDataExchange(CDataExchange* exchange) {
  COptionBaseDlg::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_SELINST_ALL, m_all);
  DDX_Control(exchange, IDC_SELINST_OWN, m_own);
}

// Can run before data exchange has bound the lists, hence the window check for each of them.
void COptionSelInstDlg::ApplySkin() {
  COptionBaseDlg::ApplySkin();
  for (CMulLanListCtl* list : {&m_all, &m_own})
    if (list->GetSafeHwnd()) ApplyListStyle(list, kSettingsRowHeight);
  SetBkColor(SchemeColor("clrbk"));
  SetTextColor(SchemeColor("clrText"));
}

void COptionSelInstDlg::InsertRow(CMulLanListCtl& list, int row, const std::string& id, const std::string& name) {
  list.InsertItem(row, "");
  list.SetItemTextByKey(row, kIdColumn, id.c_str());
  list.SetItemTextByKey(row, kNameColumn, name.c_str());
}

int COptionSelInstDlg::FindRow(CMulLanListCtl& list, const std::string& id) {
  for (int row = 0; row < list.GetItemCount(); ++row)
    if (list.GetCellTextById(row, kIdColumn) == id.c_str()) return row;
  return -1;
}

// Clears every row first because the lists allow several selected rows. A row out of range, such
// as -1, therefore just leaves nothing selected.
void COptionSelInstDlg::SelectOnly(CMulLanListCtl& list, int row) {
  for (int each = 0; each < list.GetItemCount(); ++each) list.SetItemState(each, 0, LVIS_SELECTED | LVIS_FOCUSED);
  if (row < 0 || row >= list.GetItemCount()) return;
  list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  list.SetSelectionMark(row);
  list.EnsureVisible(row, FALSE);
}

// The columns have to exist before the rows, because InsertRow addresses its cells by column key.
// An instrument goes either to the right list, when the own list has it, or to the left one; a key
// that CInstMgr cannot find appears in neither.
void COptionSelInstDlg::LoadValues() {
  const std::vector<FallbackColumn> columns = {{kIdColumn, "合约代码", 100}, {kNameColumn, "合约名称", 100}};
  PrepareSettingsList(m_all, "instlist", columns);
  PrepareSettingsList(m_own, "selinstlist", columns);
  std::vector<InstKey> own, all;
  CInstListMgr::Instance().GetInstList(own, kMarket, kAllKinds);
  CInstMgr::Instance().FillInstList(all, kMarket, kAllKinds);
  RemoveInstsOfKind(kLeftOutKind, all);
  for (const InstKey& key : all) {
    if (std::find(own.begin(), own.end(), key) != own.end() || !CInstMgr::Instance().FindInst(key)) continue;
    InsertRow(m_all, m_all.GetItemCount(), key.instId, NameOf(key.instId));
  }
  for (const InstKey& key : own)
    if (CInstMgr::Instance().FindInst(key)) InsertRow(m_own, m_own.GetItemCount(), key.instId, NameOf(key.instId));
}

bool COptionSelInstDlg::CheckInput() {
  UpdateData(TRUE);
  return true;
}

// Moves the selected rows in display order to the end of the own list. An id already there is not
// added twice and its row stays on the left.
void COptionSelInstDlg::AddSelected() {
  int row = m_all.GetNextItem(-1, LVNI_SELECTED);
  while (row >= 0) {
    const std::string id = m_all.GetCellTextById(row, kIdColumn).GetString();
    if (FindRow(m_own, id) >= 0) {
      // Already chosen: it stays, and the walk goes on after it.
      row = m_all.GetNextItem(row, LVNI_SELECTED);
      continue;
    }
    InsertRow(m_own, m_own.GetItemCount(), id, m_all.GetCellTextById(row, kNameColumn).GetString());
    SetModified();
    m_all.DeleteItem(row);
    // The search restarts at the top because deleting shifts the rows. With rows 2 and 3 selected,
    // deleting 2 turns the old 3 into row 2, and a search after row 2 would miss it.
    row = m_all.GetNextItem(-1, LVNI_SELECTED);
  }
  if (m_all.GetItemCount() > 0) SelectOnly(m_all, 0);
  m_all.SetFocus();
}

void COptionSelInstDlg::RemoveSelected() {
  bool removed = false;
  // Searches from the top on each pass, since the row just deleted can no longer serve as a
  // starting point.
  for (int row = m_own.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_own.GetNextItem(-1, LVNI_SELECTED)) {
    const std::string id = m_own.GetCellTextById(row, kIdColumn).GetString();
    const std::string name = m_own.GetCellTextById(row, kNameColumn).GetString();
    m_own.DeleteItem(row);
    removed = true;
    // Going in at row 0 keeps the removed instruments in view but reverses them: removing A and
    // then B leaves B above A. The lookup prevents a second row for an id still present on the
    // left.
    if (FindRow(m_all, id) < 0) InsertRow(m_all, 0, id, name);
  }
  if (m_own.GetItemCount() > 0) SelectOnly(m_own, 0);
  if (removed) SetModified();
  else CAppContext::Instance().ShowMessage("请选择需要删除的品种", this);
}

// Moves the first selected row by one place; step is -1 for up and 1 for down. At either end of
// the list nothing happens and the page is not marked changed.
void COptionSelInstDlg::MoveSelected(int step) {
  const int row = m_own.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0) {
    CAppContext::Instance().ShowMessage(CLanguageMgr::Instance().GetTipsText("SelNull", "当前没有选中项！"), this);
    return;
  }
  const int target = row + step;
  if (target < 0 || target >= m_own.GetItemCount()) return;
  const std::string id = m_own.GetCellTextById(row, kIdColumn).GetString();
  const std::string name = m_own.GetCellTextById(row, kNameColumn).GetString();
  // Target needs no correction after the delete. In A B C D, moving B down deletes row 1, leaving
  // A C D, and inserting at 2 gives A C B D.
  m_own.DeleteItem(row);
  InsertRow(m_own, target, id, name);
  SetModified();
  // Selecting the moved row again lets repeated clicks carry the same instrument further.
  SelectOnly(m_own, target);
}

void COptionSelInstDlg::OnAllDoubleClick(NMHDR* header, LRESULT* result) {
  // The index is -1 when the double click hits the empty area below the rows.
  if (reinterpret_cast<const NMITEMACTIVATE*>(header)->iItem >= 0) AddSelected();
  *result = 0;
}

void COptionSelInstDlg::OnOwnDoubleClick(NMHDR* header, LRESULT* result) {
  if (reinterpret_cast<const NMITEMACTIVATE*>(header)->iItem >= 0) RemoveSelected();
  *result = 0;
}

// Each entry ends with the separator, the last one too: rows A and B give "A∧B∧" and "0∧1∧". An
// empty list writes three empty values.
void COptionSelInstDlg::Save() {
  std::string ids, positions;
  for (int row = 0; row < m_own.GetItemCount(); ++row) {
    ids += std::string(m_own.GetCellTextById(row, kIdColumn).GetString()) + kSeparator;
    positions += std::to_string(row) + kSeparator;
  }
  const std::string file = CConfigMgr::Instance().GetSettingIniPath("SGEOptional");
  WriteSettingChecked("Info", "AllColumnIDs", file, ids);
  WriteSettingChecked("Info", "DefaultColumnIndexs", file, positions);
  WriteSettingChecked("Info", "UserColumnIndexs", file, positions);
  // The page's own message serves only as a switch here; what is sent is kMsgOwnListChanged.
  // Reload has to come after the writes and before the notice, so that receivers find the new list
  // in memory.
  if (GetNotifyMsg() != 0) {
    CInstListMgr::Instance().Reload();
    CMsgNotifyMgr::Instance().Notify(kGroupOwnList, kMsgOwnListChanged, 0, 0);
  }
}
