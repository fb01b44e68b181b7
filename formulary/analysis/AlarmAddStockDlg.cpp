/*
 * Puts the first stock of the host's selection into one of the manager's alarm conditions. While
 * OnInitDialog runs it asks the host for its selection, and the answer comes back through
 * WindowProc, which fills m_stocks. A click on a list row is translated through m_rows into a
 * condition index and made the manager's current condition; the add and start requests then act on
 * that current condition, so the click has to come before them. Choosing a new condition only
 * remembers the stock, and DoModal passes it on after the modal loop has ended.
 */
#include "formulary/analysis/AlarmAddStockDlg.h"

#include <commctrl.h>

#include "formulary/analysis/AlarmManager.h"
#include "formulary/analysis/AlarmResource.h"
#include "formulary/manager/DialogTemplates.h"
#include "formulary/manager/FormularyState.h"
#include "platform/winuser.h"
#include "quotation/foundation/config/RegisteredMessages.h"

namespace {
const AlarmColumn kAddStockColumns[] = {{"预警条件", 70}, {"预警类型", 70}, {"预警股票", 70}, {"预警状态", 80}};

void TellAdding(HWND window, const CString& text) { ::MessageBox(window, text, "提示...", MB_OK | MB_ICONINFORMATION); }
}  // namespace

CDlgAddStockToAlarm::CDlgAddStockToAlarm(CDlgAlarmMan* manager, CWnd* parent)
    : CQelBaseDialog(IDD_ALARM_ADD_STOCK, parent), m_pManager(manager) {}

// Answers -1 when the template is not found, the same value CDialog::DoModal uses for a dialog
// that could not be made. m_pNewWith is cleared on each run, so a stock left from an earlier
// showing cannot open the editor again.
INT_PTR CDlgAddStockToAlarm::DoModal() {
  m_lpszTemplateName = nullptr;
  m_lpDialogTemplate = FindFormularyTemplate(IDD_ALARM_ADD_STOCK);
  if (!m_lpDialogTemplate) return -1;
  m_pNewWith = nullptr;
  const INT_PTR result = CDialog::DoModal();
  // 新建: the manager's editor opens once this dialog has gone.
  if (m_pNewWith) SendToManager(AlarmRequest::NewWithStock, reinterpret_cast<LPARAM>(m_pNewWith));
  return result;
}

// Answers 0 when there is no live host window. OnInitDialog and AddToSelected both take that 0 as
// a failure.
LRESULT CDlgAddStockToAlarm::SendToHost(WPARAM code, LPARAM argument) const {
  HWND host = Library().hostWindow;
  if (!host || !::IsWindow(host)) return 0;
  return ::SendMessage(host, RegisteredMessage(MessageId::CompileData), code, argument);
}

LRESULT CDlgAddStockToAlarm::SendToManager(WPARAM code, LPARAM argument) const {
  if (!m_pManager || !m_pManager->GetSafeHwnd()) return 0;
  return m_pManager->SendMessage(RegisteredMessage(MessageId::CompileData), code, argument);
}

int CDlgAddStockToAlarm::ConditionOfRow(int row) const {
  auto found = m_rows.find(row);
  return found == m_rows.end() ? -1 : found->second;
}

BOOL CDlgAddStockToAlarm::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  m_list.SubclassDlgItem(IDC_ALARM_ADD_LIST, this);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_FLATSB | LVS_EX_CHECKBOXES);
  if (LoadAlarmImages(m_images)) m_list.SetImageList(&m_images, LVSIL_SMALL);
  for (int i = 0; i < static_cast<int>(std::size(kAddStockColumns)); i++)
    m_list.InsertColumn(i, kAddStockColumns[i].heading, LVCFMT_CENTER, kAddStockColumns[i].width);
  if (m_pManager) {
    const auto& conditions = m_pManager->Conditions();
    for (size_t i = 0; i < conditions.size(); i++) {
      const CAdvancedAlarmData& condition = *conditions[i];
      // Skipped conditions make row numbers and condition indexes differ. With conditions 0, 1 and
      // 2, where 1 watches a block, rows 0 and 1 stand for conditions 0 and 2, and m_rows holds
      // 0→0 and 1→2.
      if (!condition.m_strBlock.IsEmpty()) continue;
      const int row = m_list.GetItemCount();
      const int image = (condition.m_wFlags & ALARM_ACTIVE) ? kAlarmImageActive : kAlarmImageInactive;
      m_list.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, row, condition.m_strName, 0, 0, image,
                        static_cast<LPARAM>(i));
      m_list.SetItemText(row, 1, AlarmTypeText(condition));
      m_list.SetItemText(row, 2, AlarmStocksText(condition));
      m_list.SetItemText(row, 3, AlarmStateText(condition));
      m_rows[row] = static_cast<int>(i);
    }
  }
  // The host answers by sending its stocks to this window during the call, so m_stocks can be
  // tested as soon as it returns. Without a positive result and at least one stock there is
  // nothing to add, and the dialog closes at once.
  if (SendToHost(AlarmHostCode::PageStocks, reinterpret_cast<LPARAM>(GetSafeHwnd())) <= 0 || m_stocks.empty()) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  const StockUserInfo* first = m_stocks.front();
  CString caption;
  caption.Format("将股票%s(%s)加入预警", (LPCSTR)first->GetName(), (LPCSTR)FirstCode());
  SetWindowText(caption);
  // Both adding buttons wait for a chosen row, because the requests work on the manager's current
  // condition and no click has set it yet.
  GetDlgItem(IDOK)->EnableWindow(FALSE);
  GetDlgItem(IDC_ALARM_ADD_START_BUTTON)->EnableWindow(FALSE);
  return TRUE;
}

CString CDlgAddStockToAlarm::FirstCode() const {
  return m_stocks.empty() ? CString() : AlarmCodeText(m_stocks.front()->codeInfo);
}

// A true `on` is not enough by itself: a row must be selected as well, so a focus notice may pass
// true without looking at the list first.
void CDlgAddStockToAlarm::SetButtons(bool on) {
  const bool selected = m_list.GetNextItem(-1, LVNI_SELECTED) >= 0;
  GetDlgItem(IDOK)->EnableWindow(on && selected);
  // While alarming runs "加入并启动" stays as it is.
  if (!selected) GetDlgItem(IDC_ALARM_ADD_START_BUTTON)->EnableWindow(FALSE);
  else if (!IsAlarmRunning()) GetDlgItem(IDC_ALARM_ADD_START_BUTTON)->EnableWindow(on);
}

void CDlgAddStockToAlarm::OnRowClick(int row) {
  const int condition = ConditionOfRow(row);
  if (condition < 0) {
    SetButtons(false);
    return;
  }
  SetButtons(true);
  SendToManager(AlarmRequest::SetCurrent, condition);
}

// The host is asked for its record of the code first, and that record's pointer, not the code,
// goes to the manager. The manager's refusal of -1 (no current condition) is folded into
// kAlarmStockFailed, so callers see just the three results.
int CDlgAddStockToAlarm::AddToSelected() {
  if (m_stocks.empty()) return kAlarmStockFailed;
  CodeInfo code = m_stocks.front()->codeInfo;
  auto* stock =
      reinterpret_cast<StockUserInfo*>(SendToHost(AlarmHostCode::StockOfCode, reinterpret_cast<LPARAM>(&code)));
  if (!stock) return kAlarmStockFailed;
  const LRESULT result = SendToManager(AlarmRequest::AddStock, reinterpret_cast<LPARAM>(stock));
  if (result == kAlarmStockAdded || result == kAlarmStockThere) return static_cast<int>(result);
  return kAlarmStockFailed;
}

// A stock the condition already holds leaves the dialog open, so that another row can be chosen.
// The other results end the dialog first, and their message box then has no owner, as this window
// is about to go.
void CDlgAddStockToAlarm::AddAndTell() {
  const int result = AddToSelected();
  if (result == kAlarmStockThere) {
    TellAdding(GetSafeHwnd(), "所选择的预警已包含股票" + FirstCode() + ",请重新选择预警!");
    return;
  }
  EndDialog(IDOK);
  if (result != kAlarmStockAdded) ::MessageBox(nullptr, "加入不成功！", "", MB_OK);
  else TellAdding(nullptr, "已成功加入!");
}

void CDlgAddStockToAlarm::AddAndStart() {
  const int result = AddToSelected();
  if (result == kAlarmStockThere) {
    TellAdding(GetSafeHwnd(), "所选择的预警已包含股票" + FirstCode() + ",请重新选择预警（没有改变预警状态）！");
    return;
  }
  EndDialog(IDOK);
  if (result != kAlarmStockAdded) {
    TellAdding(nullptr, "加入不成功（没有改变预警状态）！");
    return;
  }
  // Sent only after a successful add. It activates the manager's current condition, which is the
  // one that has just received the stock.
  SendToManager(AlarmRequest::ActivateAndStart, 0);
  TellAdding(nullptr, "成功加入，并且启动了预警系统!");
}

void CDlgAddStockToAlarm::OnNew() {
  if (!m_stocks.empty()) m_pNewWith = m_stocks.front();
  EndDialog(IDOK);
}

// The base OnOK is not called, since it would close the dialog even when the stock is already
// there. AddAndStart and AddAndTell end the dialog themselves.
void CDlgAddStockToAlarm::OnOK() {
  if (IsDlgButtonChecked(IDC_ALARM_ADD_AND_START) == BST_CHECKED) AddAndStart();
  else AddAndTell();
}

BOOL CDlgAddStockToAlarm::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case IDC_ALARM_ADD_START_BUTTON:
        AddAndStart();
        return TRUE;
      case IDC_ALARM_ADD_NEW:
        OnNew();
        return TRUE;
      case IDC_ALARM_ADD_VIEW:
        return TRUE;
      default:
        break;
    }
  }
  return CQelBaseDialog::OnCommand(wParam, lParam);
}

BOOL CDlgAddStockToAlarm::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == IDC_ALARM_ADD_LIST) {
    // only the clicks carry a row (a focus notice is a bare header)
    const bool click = header->code == NM_CLICK || header->code == NM_DBLCLK;
    // A click beside the rows carries iItem -1, for which ConditionOfRow also finds nothing, so
    // the buttons go off.
    const int row = click ? reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem : -1;
    if (header->code == NM_CLICK) {
      OnRowClick(row);
    } else if (header->code == NM_SETFOCUS) {
      SetButtons(true);
    } else if (header->code == NM_DBLCLK) {
      if (ConditionOfRow(row) < 0) {
        SetButtons(false);
      } else {
        // The double-clicked row is made the manager's current condition before adding; otherwise
        // the stock would go to the condition chosen earlier.
        OnRowClick(row);
        AddAndTell();
      }
    }
  }
  return CQelBaseDialog::OnNotify(wParam, lParam, result);
}

LRESULT CDlgAddStockToAlarm::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisteredMessage(MessageId::CompileData)) {
    if (wParam != 0) return 0;
    const auto* stocks = reinterpret_cast<const std::vector<StockUserInfo*>*>(lParam);
    if (!stocks) return -1;
    // The array is copied, but its elements remain pointers to the host's records, which this
    // dialog does not own.
    m_stocks = *stocks;
    return 0;
  }
  return CQelBaseDialog::WindowProc(message, wParam, lParam);
}
