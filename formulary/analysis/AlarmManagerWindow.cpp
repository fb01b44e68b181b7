// The alarm manager's window: its two lists, buttons and menus, the timer
// that shows the pass count, showing and hiding, and its end.
#include <commctrl.h>

#include <algorithm>

#include "formulary/analysis/AlarmAnalysisDlg.h"
#include "formulary/analysis/AlarmManager.h"
#include "formulary/analysis/AlarmParamDlg.h"
#include "formulary/analysis/AlarmResource.h"
#include "formulary/engine/LineRecords.h"
#include "formulary/engine/SelectionCondition.h"
#include "formulary/manager/DialogTemplates.h"
#include "formulary/manager/FormularyState.h"
#include "platform/winuser.h"
#include "quotation/foundation/config/RegisteredMessages.h"

namespace {
// The window timer of the pass count; the id is this window's own.
constexpr UINT_PTR kAlarmPassTimer = 0xA1A4;
// The title is refreshed at most twice a second, however fast the host's calculation runs.
constexpr UINT kAlarmPassTimerMs = 500;
constexpr int kAlarmImageSize = 16;
// White pixels of the bitmap become the transparent part of each image.
constexpr COLORREF kAlarmImageMask = RGB(255, 255, 255);
// The gap between the two lists.
constexpr int kAlarmListGap = 8;
// The values are positions of the popups inside the menu resource, handed to GetSubMenu by
// PopupMenu, so they must follow the order in the resource.
enum AlarmMenuPopup { kAlarmConditionMenu = 0, kAlarmRecordMenu = 1 };

// The position in this table is the column number FillConditionList writes to; moving a heading
// means changing the SetItemText calls as well.
const AlarmColumn kAlarmConditionColumns[] = {
    {"预警条件", 70}, {"预警类型", 70}, {"预警股票", 70}, {"预警次数", 70}, {"预警状态", 100}};
// AddRecordRow fills these columns by position, in the same way.
const AlarmColumn kAlarmRecordColumns[] = {
    {"预警代码", 70}, {"预警条件", 70}, {"预警时间(月-日 时:分)", 140}, {"现价/盈亏", 70}};

void AddAlarmColumns(CListCtrl& list, const AlarmColumn* columns, int count) {
  for (int i = 0; i < count; i++) list.InsertColumn(i, columns[i].heading, LVCFMT_CENTER, columns[i].width);
}

// Set by MakeAlarmManager and cleared in PostNcDestroy. It does not own the window object, which
// deletes itself there.
CDlgAlarmMan* g_alarmManager = nullptr;
}  // namespace

// ---- texts of a condition row

CString AlarmTypeText(const CAdvancedAlarmData& condition) {
  // A single condition without its m_pSingle falls through to the checks below instead of being
  // dereferenced.
  if (condition.m_nKind == kAlarmKindSingle && condition.m_pSingle) return condition.m_pSingle->m_strName;
  if (condition.m_pUnion) return "组合条件";
  return "不可知的类型";
}

// A block name wins over the stock count. Without one the number of stocks is shown, so three
// stocks read "3支股票".
CString AlarmStocksText(const CAdvancedAlarmData& condition) {
  if (!condition.m_strBlock.IsEmpty()) return condition.m_strBlock;
  CString text;
  text.Format("%d支股票", static_cast<int>(condition.m_stocks.size()));
  return text;
}

CString AlarmStateText(const CAdvancedAlarmData& condition) {
  // Both parts are needed: a condition may keep its monitoring flag while alarming is stopped, and
  // then it still reads as stopped.
  return (condition.m_wFlags & ALARM_MONITORING) && IsAlarmRunning() ? "预警中..." : "预警停止";
}

// On success images takes over the handle; on failure it is left untouched.
bool LoadAlarmImages(CImageList& images) {
  HIMAGELIST loaded =
      ImageList_LoadBitmap(FormularyModule(), MAKEINTRESOURCE(IDB_ALARM_IMAGES), kAlarmImageSize, 1, kAlarmImageMask);
  // The second attempt looks outside the library's own module. It is skipped when
  // FormularyModule() is null, as the first call has then already tried exactly that.
  if (!loaded && FormularyModule())
    loaded = ImageList_LoadBitmap(nullptr, MAKEINTRESOURCE(IDB_ALARM_IMAGES), kAlarmImageSize, 1, kAlarmImageMask);
  if (!loaded) return false;
  images.Attach(loaded);
  return true;
}

CDlgAlarmMan* GetAlarmManager() { return g_alarmManager; }

CDlgAlarmMan* MakeAlarmManager(CWnd* parent) {
  // An existing manager is returned as it is, and parent is then ignored.
  if (g_alarmManager) return g_alarmManager;
  auto* manager = new CDlgAlarmMan(parent);
  // Published before the window is created, so code that asks GetAlarmManager() while OnInitDialog
  // runs already finds it.
  g_alarmManager = manager;
  if (!manager->CreateManager(parent)) {
    g_alarmManager = nullptr;
    delete manager;
    return nullptr;
  }
  return manager;
}

// ---- the window

BOOL CDlgAlarmMan::CreateManager(CWnd* parent) {
  // Created hidden: the template has no WS_VISIBLE.
  return CreateFromTemplate(*this, IDD_ALARM_MAN, parent);
}

// The order matters: the fill methods do nothing until SetUpLists has attached the list controls,
// and they show what the two load calls have read.
BOOL CDlgAlarmMan::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  SendToHost(AlarmHostCode::ManagerWindow, reinterpret_cast<LPARAM>(GetSafeHwnd()));
  SetUpLists();
  LoadConditions();
  LoadAlarmRecords();
  FillConditionList();
  FillRecordList(false);
  m_timer = SetTimer(kAlarmPassTimer, kAlarmPassTimerMs, nullptr);
  SetAllButtonsOff();
  // Selecting by code does not enable the edit and delete buttons; they stay off until the list is
  // clicked or focused, or the window is shown. With no conditions this call does nothing.
  SelectConditionRow(0);
  return TRUE;
}

void CDlgAlarmMan::SetUpLists() {
  m_conditionList.SubclassDlgItem(IDC_ALARM_CONDITIONS, this);
  m_recordList.SubclassDlgItem(IDC_ALARM_RECORDS, this);
  for (CListCtrl* list : {&m_conditionList, &m_recordList})
    list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_FLATSB);
  // Without the bitmap the lists still work, with text only.
  if (LoadAlarmImages(m_images)) {
    m_conditionList.SetImageList(&m_images, LVSIL_SMALL);
    m_recordList.SetImageList(&m_images, LVSIL_SMALL);
  }
  AddAlarmColumns(m_conditionList, kAlarmConditionColumns, static_cast<int>(std::size(kAlarmConditionColumns)));
  AddAlarmColumns(m_recordList, kAlarmRecordColumns, static_cast<int>(std::size(kAlarmRecordColumns)));
}

// Row i stands for condition i, which is why m_nCurrentCondition can be used both as a row and as
// an index into m_conditions.
void CDlgAlarmMan::FillConditionList() {
  if (!m_conditionList.GetSafeHwnd()) return;
  m_conditionList.DeleteAllItems();
  for (size_t i = 0; i < m_conditions.size(); i++) {
    const CAdvancedAlarmData& condition = *m_conditions[i];
    const int row = static_cast<int>(i);
    // The image follows ALARM_ACTIVE, while the state text in the last column follows
    // ALARM_MONITORING, so the two can differ.
    const int image = (condition.m_wFlags & ALARM_ACTIVE) ? kAlarmImageActive : kAlarmImageInactive;
    m_conditionList.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, row, condition.m_strName, 0, 0, image,
                               static_cast<LPARAM>(i));
    m_conditionList.SetItemText(row, 1, AlarmTypeText(condition));
    m_conditionList.SetItemText(row, 2, AlarmStocksText(condition));
    CString count;
    count.Format("%d", condition.m_nAlarmCount);
    m_conditionList.SetItemText(row, 3, count);
    m_conditionList.SetItemText(row, 4, AlarmStateText(condition));
  }
}

void CDlgAlarmMan::AddRecordRow(int index) {
  const AlarmDisplayData& record = *m_records[static_cast<size_t>(index)];
  const int row = m_recordList.GetItemCount();
  const int image = (record.m_wFlags & ALARMREC_NEW) ? kAlarmImageNew : kAlarmImageSeen;
  // The record's index travels as the item data; ShowRecordOfRow reads it back to find the record.
  m_recordList.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, row, record.CodeText(), 0, 0, image, index);
  m_recordList.SetItemText(row, 1, record.m_strCondition);
  m_recordList.SetItemText(row, 2, record.FormatTime());
  // The record holds no price: the column shows its time value.
  CString value;
  value.Format("%d", record.m_nTime);
  m_recordList.SetItemText(row, 3, value);
}

void CDlgAlarmMan::FillRecordList(bool append) {
  if (!m_recordList.GetSafeHwnd()) return;
  if (!append) m_recordList.DeleteAllItems();
  // Starts at the number of rows already shown: with 5 rows and 7 records, records 5 and 6 are
  // added. That is right only if records were appended at the end since the last fill; after a
  // removal the list must be refilled with append false.
  for (int i = m_recordList.GetItemCount(); i < static_cast<int>(m_records.size()); i++) AddRecordRow(i);
}

void CDlgAlarmMan::DeleteRecords(bool all) {
  if (m_records.empty()) return;
  if (all) {
    for (auto& record : m_records) record->m_pSource = nullptr;
    m_records.clear();
    if (m_recordList.GetSafeHwnd()) m_recordList.DeleteAllItems();
    return;
  }
  // The current record is -1 before the first click and after a click beside the rows. After the
  // last record was deleted the index equals the size, and a further call stops here.
  if (m_nCurrentRecord < 0 || m_nCurrentRecord >= static_cast<int>(m_records.size())) return;
  m_records[static_cast<size_t>(m_nCurrentRecord)]->m_pSource = nullptr;
  m_records.erase(m_records.begin() + m_nCurrentRecord);
  // The rows carry their record's index: the list is made again.
  FillRecordList(false);
}

void CDlgAlarmMan::ShowConditionList(bool show) {
  if (!GetSafeHwnd()) return;
  const int cmd = show ? SW_SHOW : SW_HIDE;
  m_conditionList.ShowWindow(cmd);
  for (UINT id : {IDC_ALARM_NEW_CONDITION, IDC_ALARM_EDIT_CONDITION, IDC_ALARM_DELETE_CONDITION})
    GetDlgItem(id)->ShowWindow(cmd);
  CRect conditions, records;
  // A hidden window keeps its rectangle, so the condition list's place is known in both
  // directions.
  m_conditionList.GetWindowRect(&conditions);
  ScreenToClient(&conditions);
  m_recordList.GetWindowRect(&records);
  ScreenToClient(&records);
  // The record list keeps its width; hidden it takes the condition list's
  // place as well, shown it starts the gap below it.
  const int growth = conditions.Height() + kAlarmListGap;
  // With conditions from 10 to 110 and records from 118 to 318, growth is 108. Hiding gives a
  // height of 308 from top 10, showing again gives 200 from top 118; the bottom stays at 318 both
  // times.
  const int height = records.Height() + (show ? -growth : growth);
  records.top = show ? conditions.bottom + kAlarmListGap : conditions.top;
  // The limit of 0 keeps the rectangle from turning over when the records have less height than
  // must be given up.
  records.bottom = records.top + std::max(0, height);
  // right is set before left because Width() still needs the old left edge; the other way round
  // the width would change with the move.
  records.right = conditions.left + records.Width();
  records.left = conditions.left;
  m_recordList.MoveWindow(&records);
}

void CDlgAlarmMan::ClearNewFlags() {
  // The rows are not redrawn here; the images change at the next full fill, which OnShowWindow
  // does when the window appears again.
  for (auto& record : m_records) record->m_wFlags &= static_cast<WORD>(~ALARMREC_NEW);
}

void CDlgAlarmMan::CloseManager() {
  SaveConditions();
  // With 1 this is only a notice: alarming goes on behind the hidden window and the entries stay.
  SendToHost(AlarmHostCode::StopAlarms, 1);
  if (HWND host = Library().hostWindow; host && ::IsWindow(host)) ::SetFocus(host);
  // Hiding raises WM_SHOWWINDOW, through which OnShowWindow clears the new marks of the records.
  ShowWindow(SW_HIDE);
}

void CDlgAlarmMan::OnOK() {}  // Enter closes nothing

// Escape and the title bar's close button arrive here. The base class is not called, so the window
// is hidden and not ended.
void CDlgAlarmMan::OnCancel() { CloseManager(); }

// ---- buttons

void CDlgAlarmMan::SetConditionButtons(bool on) {
  if (!GetSafeHwnd()) return;
  // on is only a wish: while alarming runs, or with no row selected, the buttons stay disabled, so
  // the conditions are not edited from here under the host's calculation.
  const bool enable = on && !IsAlarmRunning() && SelectedRow(m_conditionList) >= 0;
  GetDlgItem(IDC_ALARM_EDIT_CONDITION)->EnableWindow(enable);
  GetDlgItem(IDC_ALARM_DELETE_CONDITION)->EnableWindow(enable);
}

void CDlgAlarmMan::SetRecordButton(bool on) {
  if (!GetSafeHwnd()) return;
  // Unlike the condition buttons this one does not depend on alarming; records can be deleted
  // while it runs.
  GetDlgItem(IDC_ALARM_DELETE_RECORD)->EnableWindow(on && SelectedRow(m_recordList) >= 0);
}

void CDlgAlarmMan::SetAllButtonsOff() {
  SetConditionButtons(false);
  SetRecordButton(false);
}

int CDlgAlarmMan::SelectedRow(CListCtrl& list) const {
  if (!list.GetSafeHwnd()) return -1;
  return list.GetNextItem(-1, LVNI_SELECTED);
}

void CDlgAlarmMan::SelectConditionRow(int row) {
  // A row out of range leaves both the selection and m_nCurrentCondition as they were.
  if (!m_conditionList.GetSafeHwnd() || row < 0 || row >= m_conditionList.GetItemCount()) return;
  m_conditionList.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_conditionList.EnsureVisible(row, FALSE);
  m_nCurrentCondition = row;
}

void CDlgAlarmMan::OnStartButton() {
  CString text;
  GetDlgItemText(IDC_ALARM_START, text);
  // The button's caption decides, not IsAlarmRunning(); any other text than this one stops
  // alarming. A changed caption has to be changed here too.
  if (text == "启动预警") StartAlarm();
  else StopAlarm();
  SetAllButtonsOff();
}

void CDlgAlarmMan::OnHideConditions() {
  CString text;
  GetDlgItemText(IDC_ALARM_HIDE_CONDITIONS, text);
  // The caption names what the next click does. Any text but "显示条件" counts as a visible list, so
  // the first click hides it.
  const bool hide = text.CompareNoCase("显示条件") != 0;
  SetDlgItemText(IDC_ALARM_HIDE_CONDITIONS, hide ? "显示条件" : "隐藏条件");
  ShowConditionList(!hide);
}

void CDlgAlarmMan::OnParameters() {
  // Kept in a local, since messages still reach the window while the dialog is open and may change
  // the member; the same condition is selected again at the end.
  const int current = m_nCurrentCondition;
  if (!ConditionAt(current) || SelectedRow(m_conditionList) < 0) {
    ::MessageBox(GetSafeHwnd(), "请先选择一个预警条件!", "提示...", MB_OK | MB_ICONINFORMATION);
    return;
  }
  CDlgAlarmParamSet dialog(&m_conditions, current, m_wOptions, this);
  if (dialog.DoModal() == IDOK) {
    if (dialog.ShareSound()) m_wOptions |= ALARMOPT_SHARE_SOUND;
    else m_wOptions &= static_cast<WORD>(~ALARMOPT_SHARE_SOUND);
    // The option is updated just above, because it decides here: a shared sound goes to every
    // entry, otherwise only the chosen condition's entry is changed.
    ApplyParams((m_wOptions & ALARMOPT_SHARE_SOUND) ? -1 : current);
    if (dialog.SaveRecords()) m_wOptions |= ALARMOPT_SAVE_RECORDS;
    else m_wOptions &= static_cast<WORD>(~ALARMOPT_SAVE_RECORDS);
  }
  // Taking the focus raises NM_SETFOCUS, and that turns the condition buttons on again.
  m_conditionList.SetFocus();
  SelectConditionRow(current);
}

void CDlgAlarmMan::OpenAnalysis(const CString& condition) {
  HWND host = Library().hostWindow;
  // The analysis works on the manager's own records through the pointer, so m_records must outlive
  // the modal run. The host window is the parent while it exists, otherwise the manager.
  CDlgAlarmAnalysis analysis(&m_records, host && ::IsWindow(host) ? CWnd::FromHandle(host) : this, condition);
  analysis.DoModal();
}

BOOL CDlgAlarmMan::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Only a button's click acts: its drawn press and double click are no command.
  if (lParam && HIWORD(wParam) != BN_CLICKED) return CQelBaseDialog::OnCommand(wParam, lParam);
  // Menu commands come with lParam 0 and pass the check above, so buttons and menu items share
  // this switch.
  switch (LOWORD(wParam)) {
    case IDC_ALARM_NEW_CONDITION:
    case ID_ALARM_NEW:
      SetAllButtonsOff();
      NewCondition(nullptr);
      return TRUE;
    case IDC_ALARM_EDIT_CONDITION:
    case ID_ALARM_EDIT:
      EditCondition();
      return TRUE;
    case IDC_ALARM_DELETE_CONDITION:
      DeleteCondition();
      // Switched off after the deletion, which needs the current condition first.
      SetAllButtonsOff();
      return TRUE;
    case ID_ALARM_DELETE:
      DeleteCondition();
      return TRUE;
    case IDC_ALARM_ANALYSE:
      SetAllButtonsOff();
      OpenAnalysis("所有条件");
      return TRUE;
    case IDC_ALARM_SETTINGS:
      OnParameters();
      return TRUE;
    case IDC_ALARM_START:
      OnStartButton();
      return TRUE;
    case ID_ALARM_START:
      // The menu item first activates the condition it was opened on and then starts; the start
      // button leaves the active flags alone.
      SetAlarmActive(true, m_nCurrentCondition, false);
      StartAlarm();
      return TRUE;
    case ID_ALARM_STOP:
      StopAlarm();
      return TRUE;
    case ID_ALARM_ALL_ON:
    case ID_ALARM_ALL_OFF:
      // One comparison serves both items: it is true for "on" and false for "off", and -1 reaches
      // every condition.
      SetAlarmActive(LOWORD(wParam) == ID_ALARM_ALL_ON, -1, false);
      return TRUE;
    case ID_ALARM_CURRENT_ON:
    case ID_ALARM_CURRENT_OFF:
      SetAlarmActive(LOWORD(wParam) == ID_ALARM_CURRENT_ON, m_nCurrentCondition, false);
      return TRUE;
    case IDC_ALARM_DELETE_RECORD:
      SetAllButtonsOff();
      DeleteRecords(false);
      return TRUE;
    case ID_ALARM_RECORD_DELETE:
      DeleteRecords(false);
      return TRUE;
    case ID_ALARM_RECORD_DELETE_ALL:
      DeleteRecords(true);
      return TRUE;
    case IDC_ALARM_HIDE_CONDITIONS:
      OnHideConditions();
      return TRUE;
    case ID_ALARM_CLOSE:
    case ID_ALARM_RECORD_CLOSE:
      CloseManager();
      return TRUE;
    default:
      return CQelBaseDialog::OnCommand(wParam, lParam);
  }
}

// ---- the lists

BOOL CDlgAlarmMan::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == IDC_ALARM_CONDITIONS) OnConditionListNotify(*header);
  else if (header && header->idFrom == IDC_ALARM_RECORDS) OnRecordListNotify(*header);
  // The base class sees every notification as well and decides the result.
  return CQelBaseDialog::OnNotify(wParam, lParam, result);
}

void CDlgAlarmMan::OnConditionListNotify(const NMHDR& header) {
  // The cast holds only for the mouse notifications. NM_SETFOCUS brings a bare NMHDR, so item must
  // not be read in that case.
  const auto& item = reinterpret_cast<const NMITEMACTIVATE&>(header);
  switch (header.code) {
    case NM_CLICK:
      m_nCurrentCondition = item.iItem;
      // The buttons of one list go on as those of the other go off, so deleting refers to the list
      // last used.
      SetConditionButtons(true);
      SetRecordButton(false);
      break;
    case NM_SETFOCUS:
      SetConditionButtons(true);
      SetRecordButton(false);
      break;
    case NM_DBLCLK:
      m_nCurrentCondition = item.iItem;
      EditCondition();
      break;
    case NM_RCLICK:
      m_nCurrentCondition = item.iItem;
      // A right click beside the rows gives iItem -1. No menu is opened then, as SetAlarmActive
      // would take -1 for every condition.
      if (item.iItem >= 0) PopupMenu(kAlarmConditionMenu, true);
      break;
    default:
      break;
  }
}

void CDlgAlarmMan::OnRecordListNotify(const NMHDR& header) {
  const auto& item = reinterpret_cast<const NMITEMACTIVATE&>(header);
  switch (header.code) {
    case NM_CLICK:
      m_nCurrentRecord = item.iItem;
      SetRecordButton(true);
      SetConditionButtons(false);
      break;
    case NM_SETFOCUS:
      SetRecordButton(true);
      SetConditionButtons(false);
      break;
    case NM_DBLCLK:
      m_nCurrentRecord = item.iItem;
      if (item.iItem >= 0) {
        SetConditionButtons(false);
        SetRecordButton(true);
        ShowRecordOfRow(item.iItem);
      }
      break;
    case NM_RCLICK:
      m_nCurrentRecord = item.iItem;
      if (item.iItem >= 0) PopupMenu(kAlarmRecordMenu, false);
      break;
    default:
      break;
  }
}

void CDlgAlarmMan::ShowRecordOfRow(int row) {
  const int index = static_cast<int>(m_recordList.GetItemData(row));
  // The item data is checked again because the records can change while the old rows are still
  // shown.
  if (index < 0 || index >= static_cast<int>(m_records.size())) return;
  HWND host = Library().hostWindow;
  if (!host || !::IsWindow(host)) return;
  CompileDragData drag;
  drag.Reset();
  // Copies the raw bytes of the stock code, so m_nValues must be at least as large as CodeInfo.
  memcpy(drag.m_nValues, &m_records[static_cast<size_t>(index)]->m_code, sizeof(CodeInfo));
  // The registered number is used twice, as the message and as its wParam. SendMessage returns
  // only after the host has handled it, so the local drag data lives long enough.
  const UINT message = RegisteredMessage(MessageId::CompileDragData);
  ::SendMessage(host, message, message, reinterpret_cast<LPARAM>(&drag));
}

void CDlgAlarmMan::PrepareConditionMenu(HMENU popup) {
  const bool running = IsAlarmRunning();
  for (UINT id : {ID_ALARM_START, ID_ALARM_EDIT, ID_ALARM_NEW, ID_ALARM_DELETE})
    ::EnableMenuItem(popup, id, MF_BYCOMMAND | (running ? MF_GRAYED : MF_ENABLED));
  ::EnableMenuItem(popup, ID_ALARM_STOP, MF_BYCOMMAND | (running ? MF_ENABLED : MF_GRAYED));
}

void CDlgAlarmMan::PopupMenu(int popup, bool conditionMenu) {
  HMENU menu = LoadFormularyMenu(IDR_ALARM_MENU);
  if (!menu) return;
  HMENU sub = ::GetSubMenu(menu, popup);
  if (sub && conditionMenu) PrepareConditionMenu(sub);
  POINT cursor = {0, 0};
  ::GetCursorPos(&cursor);
  // The choice comes back to this window as WM_COMMAND and is handled in OnCommand. Destroying the
  // menu afterwards frees its popups too.
  if (sub) ::TrackPopupMenu(sub, TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, GetSafeHwnd(), nullptr);
  ::DestroyMenu(menu);
}

// ---- messages

LRESULT CDlgAlarmMan::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A registered message gets its number at run time and cannot be a case label. The handler's
  // result goes straight back to the sender.
  if (message == RegisteredMessage(MessageId::CompileData)) return OnCompileData(wParam, lParam);
  switch (message) {
    case WM_TIMER:
      if (wParam == kAlarmPassTimer) {
        OnTimer();
        return 0;
      }
      break;
    case WM_SHOWWINDOW:
      OnShowWindow(wParam != 0);
      break;
    // Handled before the base class, while the window handle is still valid for the timer and the
    // host.
    case WM_DESTROY:
      OnDestroyManager();
      break;
    default:
      break;
  }
  return CQelBaseDialog::WindowProc(message, wParam, lParam);
}

void CDlgAlarmMan::OnTimer() {
  if (m_entries.empty() || !IsWindowVisible()) return;
  CString title;
  // The first entry's count stands for the whole pass. It is read with load() because the host's
  // thread works on the entries at the same time.
  title.Format("预警管理 - 共进行%d次计算", m_entries.front()->cycles.load());
  SetWindowText(title);
}

void CDlgAlarmMan::OnShowWindow(bool show) {
  if (!show) {
    ClearNewFlags();
    return;
  }
  // Both lists are rebuilt on each showing, which also brings in what changed while the window was
  // hidden.
  FillConditionList();
  FillRecordList(false);
  if (m_conditionList.GetItemCount() > 0) {
    SetFocus();
    SelectConditionRow(0);
    // Must follow the selection, since the buttons are enabled only with a selected row.
    SetConditionButtons(true);
  }
}

void CDlgAlarmMan::OnDestroyManager() {
  // Lets the end run once: a second pass would save the records again after the entries are gone.
  if (m_bDestroyed) return;
  m_bDestroyed = true;
  if (m_timer) KillTimer(m_timer);
  m_timer = 0;
  // The host's thread reads the entries: it stops before they go.
  if (IsAlarmRunning()) {
    SendToHost(AlarmHostCode::StopAlarms, 0);
    SendToHost(AlarmHostCode::StopSound, 0);
    // Cleared only after the host has answered the stop.
    AlarmRunning = 0;
  }
  SaveAlarmRecords();
  DeleteCalcData(-1);
}

void CDlgAlarmMan::PostNcDestroy() {
  // Lets a later MakeAlarmManager build a new manager instead of returning a dead pointer.
  if (g_alarmManager == this) g_alarmManager = nullptr;
  // The object must come from new, as in MakeAlarmManager, and no member may be touched after this
  // line.
  delete this;
}
