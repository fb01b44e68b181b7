/*
 * Edits the common stop-order settings and the ticks of single instruments, with the list control
 * as the working copy of the latter. LoadValues copies the stop manager's state into the controls;
 * adding, modifying and deleting then change only list rows and mark the page changed. Save parses
 * the rows back into records, hands everything to CStopPLMgr and has it load the settings again.
 * Pending edits exist only as cell text, so whatever a later step needs must be readable from the
 * row.
 */
#include "client/settings/OptionStopPLSettingDlg.h"

#include <cstdlib>

#include "client/controls/SchemeLink.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/ControlStyling.h"
#include "client/controls/ListStyle.h"
#include "client/foundation/LanguageMgr.h"
#include "client/settings/ModifyInstStopPLDlg.h"
#include "client/settings/SettingsLists.h"
#include "client/settings/SettingsResource.h"

namespace {
constexpr int kCommonTicksMax = 999;
// These ids, not column positions, address the cells in ShowRow, ModifySelected and Save.
const char kInstColumn[] = "instID";
const char kLossColumn[] = "Loss";
const char kProfitColumn[] = "surplus";
const char kTrailingColumn[] = "FollowLoss";
}  // namespace

BEGIN_MESSAGE_MAP(COptionStopPLSettingDlg, COptionBaseDlg)
ON_BN_CLICKED(IDC_STOPPL_ADD, OnAdd)
ON_BN_CLICKED(IDC_STOPPL_MODIFY, OnModify)
ON_BN_CLICKED(IDC_STOPPL_DELETE, OnDelete)
ON_BN_CLICKED(IDC_STOPPL_SERVER, OnServerClicked)
ON_MESSAGE(WM_CUT, OnEditChanged)
END_MESSAGE_MAP()

COptionStopPLSettingDlg::COptionStopPLSettingDlg(CWnd* parent) : COptionBaseDlg(IDD_OPTION_STOP_PL, parent) {}

void COptionStopPLSettingDlg::DoDataExchange(CDataExchange* exchange) {
  // Only the controls are bound here; no values pass through, so LoadValues and Save move them by
  // hand.
  COptionBaseDlg::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_STOPPL_BASIS, m_basis);
  DDX_Control(exchange, IDC_STOPPL_PRICE_KIND, m_priceKind);
  DDX_Control(exchange, IDC_STOPPL_TICKS, m_ticks);
  DDX_Control(exchange, IDC_STOPPL_LIST, m_list);
}

void COptionStopPLSettingDlg::ApplySkin() {
  COptionBaseDlg::ApplySkin();
  if (m_list.GetSafeHwnd()) ApplyListStyle(&m_list, kSettingsRowHeight);
  if (m_ticks.GetSafeHwnd()) {
    m_ticks.SetTextColor(SchemeColor("clrText"));
    m_ticks.SetBkColor(SchemeColor("clrbk"));
  }
  SetBkColor(SchemeColor("clrbk"));
  SetTextColor(SchemeColor("clrText"));
}

// Meant to run once per window: the combos are not emptied first, so a second call would double
// their entries.
void COptionStopPLSettingDlg::LoadValues() {
  CStopPLMgr& stops = CStopPLMgr::Instance();
  m_ticks.SetNumberFormat(kRangeBoth, 0, 1, 0, kCommonTicksMax, false);
  m_basis.SetItemData(m_basis.AddString("每笔开仓成交价"), 0);
  m_priceKind.SetItemData(m_priceKind.AddString("最新价"), 0);
  m_priceKind.SetItemData(m_priceKind.AddString("买卖价"), 1);
  PrepareSettingsList(m_list, "StopPL",
                      {{kInstColumn, "合约", 80},
                       {kLossColumn, "止损", 60},
                       {kProfitColumn, "止盈", 60},
                       {kTrailingColumn, "追踪止损", 70}});
  // A stored average-price basis has no entry: nothing is selected.
  m_basis.SetCurSel(stops.GetBaseKind() != 0 ? 1 : 0);
  // The position equals the kind only because the entries were added in the order 0, 1; Save goes
  // by the item data instead.
  m_priceKind.SetCurSel(stops.GetOrderPriceKind() != 0 ? 1 : 0);
  CString text;
  text.Format("%d", stops.GetAdjustTicks());
  m_ticks.SetText(text, true);
  // Read back from the edit after the text is set, so that OnEditChanged compares with the text as
  // the edit itself gives it.
  m_openedTicks = m_ticks.GetText();
  // Hiding the box makes Save keep the stored server mode, since Save asks the box only while it
  // is visible.
  GetDlgItem(IDC_STOPPL_SERVER)->ShowWindow(SW_HIDE);
  int row = 0;
  for (const auto& entry : stops.CopyInstSettings()) {
    m_list.InsertItem(row, "");
    ShowRow(row++, entry.second);
  }
}

void COptionStopPLSettingDlg::ShowRow(int row, const StopPLInstSetting& record) {
  CString number;
  m_list.SetItemTextByKey(row, kInstColumn, record.key.instId.c_str());
  number.Format("%d", record.stopLossTicks);
  m_list.SetItemTextByKey(row, kLossColumn, number);
  number.Format("%d", record.stopProfitTicks);
  m_list.SetItemTextByKey(row, kProfitColumn, number);
  number.Format("%d", record.dynamicTicks);
  m_list.SetItemTextByKey(row, kTrailingColumn, number);
}

bool COptionStopPLSettingDlg::CheckInput() {
  UpdateData(TRUE);
  return true;
}

// Gives the first selected row, or -1 without a selection; further selected rows are ignored.
int COptionStopPLSettingDlg::SelectedRow() const { return m_list.GetNextItem(-1, LVNI_SELECTED); }

// Passes the ids already listed to the editor and appends its record as the last row, whose index
// is the old item count. Leaving the editor without OK changes nothing.
void COptionStopPLSettingDlg::AddInstrument() {
  std::vector<std::string> listed;
  for (int row = 0; row < m_list.GetItemCount(); ++row)
    listed.push_back(m_list.GetCellTextById(row, kInstColumn).GetString());
  CModifyInstStopPLDlg editor(this);
  editor.SetAddMode(listed);
  if (editor.DoModal() != IDOK) return;
  const int row = m_list.GetItemCount();
  m_list.InsertItem(row, "");
  ShowRow(row, editor.GetRecord());
  SetModified();
}

void COptionStopPLSettingDlg::ModifySelected() {
  const int row = SelectedRow();
  if (row < 0) {
    CAppContext::Instance().ShowMessage(CLanguageMgr::Instance().GetTipsText("SelNull", "当前没有选中项！"), this);
    return;
  }
  // Rebuilt from the row's own text, so the editor opens with edits that are not saved yet.
  StopPLInstSetting record;
  // The list shows no second key part, so 1 is used here and in Save alike.
  record.key = InstKey(m_list.GetCellTextById(row, kInstColumn).GetString(), 1);
  record.stopProfitTicks = atoi(m_list.GetCellTextById(row, kProfitColumn).GetString());
  record.stopLossTicks = atoi(m_list.GetCellTextById(row, kLossColumn).GetString());
  record.dynamicTicks = atoi(m_list.GetCellTextById(row, kTrailingColumn).GetString());
  CModifyInstStopPLDlg editor(this);
  editor.SetModifyMode(record);
  if (editor.DoModal() != IDOK) return;
  ShowRow(row, editor.GetRecord());
  SetModified();
}

void COptionStopPLSettingDlg::DeleteSelected() {
  CLanguageMgr& language = CLanguageMgr::Instance();
  const int row = SelectedRow();
  if (row < 0) {
    CAppContext::Instance().ShowMessage(language.GetTipsText("SelNull", "当前没有选中项！"), this);
    return;
  }
  if (CAppContext::Instance().ShowMessageBox(language.GetTipsText("IsDel", "确定删除？"),
                                             language.GetTipsText("Tips", "提示"), this,
                                             MB_YESNO | MB_ICONINFORMATION) != IDYES)
    return;
  m_list.DeleteItem(row);
  SetModified();
}

void COptionStopPLSettingDlg::OnServerClicked() {
  CLanguageMgr& language = CLanguageMgr::Instance();
  const std::string tip =
      IsChecked(IDC_STOPPL_SERVER)
          ? language.GetTipsText("ServerTiger",
                                 "注意：止盈止损单将发往服务器，由服务器触发！\r\n 【追踪止损调整价位】字段将无效！")
          : language.GetTipsText("LocalTiger", "注意：止盈止损单将保存在本机，由本机触发！");
  CAppContext::Instance().ShowMessage(tip, this);
  SetModified();
}

LRESULT COptionStopPLSettingDlg::OnEditChanged(WPARAM, LPARAM) {
  if (m_ticks.GetText() != m_openedTicks) SetModified();
  return 1;
}

void COptionStopPLSettingDlg::Save() {
  // Comes before the test for changes, so the refusal is shown even when nothing was edited.
  if (!CConfigMgr::Instance().CanSaveSettings()) {
    CAppContext::Instance().ShowMessage(
        CLanguageMgr::Instance().GetTipsText("SaveFailed", "当前系统登录用户不是管理员，没有权限修改配置，无法保存！"),
        this);
    return;
  }
  if (!IsModified()) return;
  CStopPLMgr& stops = CStopPLMgr::Instance();
  // What the page does not offer keeps its stored value.
  const int basisSelection = m_basis.GetCurSel();
  // A stored average-price basis leaves the selection at -1 and the manager's value is written
  // back; with the single entry selected the item data gives 0.
  const int basis = basisSelection >= 0 ? int(m_basis.GetItemData(basisSelection)) : stops.GetBaseKind();
  const int priceSelection = m_priceKind.GetCurSel();
  const int priceKind = priceSelection >= 0 ? int(m_priceKind.GetItemData(priceSelection)) : stops.GetOrderPriceKind();
  // IsWindowVisible is also false while the page itself is hidden; the stored mode is used then
  // too.
  const bool server = ::IsWindowVisible(GetDlgItem(IDC_STOPPL_SERVER)->GetSafeHwnd()) ? IsChecked(IDC_STOPPL_SERVER)
                                                                                      : stops.IsServerMode();
  stops.SaveStopPLSetting(basis, priceKind, atoi(m_ticks.GetText().c_str()), server);
  std::map<InstKey, StopPLInstSetting> settings;
  for (int row = 0; row < m_list.GetItemCount(); ++row) {
    StopPLInstSetting record;
    record.key = InstKey(m_list.GetCellTextById(row, kInstColumn).GetString(), 1);
    record.stopLossTicks = atoi(m_list.GetCellTextById(row, kLossColumn).GetString());
    record.stopProfitTicks = atoi(m_list.GetCellTextById(row, kProfitColumn).GetString());
    record.dynamicTicks = atoi(m_list.GetCellTextById(row, kTrailingColumn).GetString());
    // Rows with the same instId share a key, so the last one wins. A cell that atoi cannot read
    // counts as 0 ticks.
    settings[record.key] = record;
  }
  stops.WriteInstSetting(settings);
  // Comes last, so that the manager loads both parts just written.
  stops.LoadSettings();
}
