// The alarm manager's state: start and stop, activation, the entries handed
// to the host, the conditions, the hits and the other requests, and the two
// files. The window's lists and commands are in AlarmManagerWindow.cpp.
#include "formulary/analysis/AlarmManager.h"

#include <mbstring.h>

#include <cstring>

#include "formulary/analysis/AlarmAnalysisDlg.h"
#include "formulary/analysis/AlarmResource.h"
#include "formulary/analysis/AlarmSetDlg.h"
#include "formulary/analysis/UnionConditions.h"
#include "formulary/engine/SelectionCondition.h"
#include "formulary/manager/FormularyState.h"
#include "platform/winuser.h"
#include "quotation/foundation/config/RegisteredMessages.h"

// Nonzero between StartAlarm and StopAlarm. A PauseHost leaves it set, which is how ResumeHost
// knows that the host has to be started again.
int AlarmRunning = 0;

bool IsAlarmRunning() { return AlarmRunning != 0; }

namespace {
constexpr int kAlarmStopCalculation = 0;
constexpr int kAlarmWindowClosed = 1;
constexpr int kAlarmStockFieldBytes = 56;  // the instrument record after its table pointer

// Two records at different addresses are the same stock when these fields agree, the previous
// close and five-day volume included. The assertion ties the field sizes to the 56 bytes: 16 + 16
// + 16 leaves 8 for CodeInfo, and a change in its size stops the build here.
bool SameAlarmStock(const StockUserInfo* a, const StockUserInfo* b) {
  static_assert(sizeof(CodeInfo) + 16 + 16 + 4 * sizeof(int) == kAlarmStockFieldBytes,
                "the instrument record's fields");
  if (a == b) return true;
  if (!a || !b) return false;
  return memcmp(&a->codeInfo, &b->codeInfo, sizeof a->codeInfo) == 0 && memcmp(a->name, b->name, sizeof a->name) == 0 &&
         memcmp(a->pyjc, b->pyjc, sizeof a->pyjc) == 0 && a->prevClose == b->prevClose && a->reserved == b->reserved &&
         a->fiveDayVolume == b->fiveDayVolume;
}

// A message box over the manager that says why a file failed.
void TellAlarmFileFailure(CWnd* window, const CString& file, CException* error) {
  char cause[256] = {};
  error->GetErrorMessage(cause, sizeof cause);
  CString text;
  text.Format("预警文件 %s 不能读写: %s", (LPCSTR)file, cause);
  ::MessageBox(window ? window->GetSafeHwnd() : nullptr, text, "提示...", MB_OK | MB_ICONINFORMATION);
}
}  // namespace

CDlgAlarmMan::CDlgAlarmMan(CWnd* parent) : CQelBaseDialog(IDD_ALARM_MAN, parent) {
  m_strConditionFile = SettingFolder() + kAlarmConditionFile;
  m_strRecordFile = SettingFolder() + kAlarmRecordFile;
  m_wOptions = kDefaultAlarmOptions;
}

CDlgAlarmMan::~CDlgAlarmMan() {
  // The entries are deleted while the conditions still exist, because their requests refer to
  // objects the conditions own. They are raw pointers, so nothing else would free them.
  DeleteCalcData(-1);
  for (auto& record : m_records) record->m_pSource = nullptr;
  m_records.clear();
  m_conditions.clear();
}

LRESULT CDlgAlarmMan::SendToHost(WPARAM code, LPARAM argument) const {
  HWND host = Library().hostWindow;
  if (!host || !::IsWindow(host)) return 0;
  return ::SendMessage(host, RegisteredMessage(MessageId::CompileData), code, argument);
}

// PauseHost and ResumeHost enclose changes to the entries or the stocks they watch, since the host
// is given the address of m_entries itself. Both do nothing while alarming is off.
void CDlgAlarmMan::PauseHost() {
  if (IsAlarmRunning()) SendToHost(AlarmHostCode::StopAlarms, kAlarmStopCalculation);
}

void CDlgAlarmMan::ResumeHost() {
  // With no entries left the host stays stopped although AlarmRunning remains set; adding a
  // condition later starts it again through this same call.
  if (IsAlarmRunning() && !m_entries.empty())
    SendToHost(AlarmHostCode::StartAlarms, reinterpret_cast<LPARAM>(&m_entries));
}

// Answers null for an index outside the list, -1 included, so a current index that no longer fits
// can be passed in and the result tested.
CAdvancedAlarmData* CDlgAlarmMan::ConditionAt(int index) const {
  return index >= 0 && index < static_cast<int>(m_conditions.size()) ? m_conditions[static_cast<size_t>(index)].get()
                                                                     : nullptr;
}

// Entry i belongs to condition i; the two lists must keep the same order and length. The cast
// holds because RebuildCalcData fills m_entries with AlarmCalcData objects only.
AlarmCalcData* CDlgAlarmMan::EntryAt(int index) const {
  return index >= 0 && index < static_cast<int>(m_entries.size())
             ? static_cast<AlarmCalcData*>(m_entries[static_cast<size_t>(index)])
             : nullptr;
}

// ---- start, stop and activation

void CDlgAlarmMan::StartAlarm() {
  if (GetSafeHwnd()) SetDlgItemText(IDC_ALARM_START, "关闭预警");
  if (!m_entries.empty()) {
    // The entries are switched on or off before the host receives them, so it starts with the
    // current activation of each condition.
    MarkMonitored();
    SendToHost(AlarmHostCode::StartAlarms, reinterpret_cast<LPARAM>(&m_entries));
  }
  AlarmRunning = 1;
  FillConditionList();
  if (GetSafeHwnd()) GetDlgItem(IDC_ALARM_SETTINGS)->EnableWindow(FALSE);
}

void CDlgAlarmMan::StopAlarm() {
  if (GetSafeHwnd()) SetDlgItemText(IDC_ALARM_START, "启动预警");
  SendToHost(AlarmHostCode::StopAlarms, kAlarmStopCalculation);
  SendToHost(AlarmHostCode::StopSound, 0);
  // Cleared before SetAlarmActive, whose ResumeHost would otherwise hand the entries back to the
  // host and start it again.
  AlarmRunning = 0;
  // Only the monitoring bit is dropped. ALARM_ACTIVE stays, so the next start watches the same
  // conditions.
  SetAlarmActive(false, -1, true);
  if (GetSafeHwnd()) GetDlgItem(IDC_ALARM_SETTINGS)->EnableWindow(TRUE);
}

// An index of -1 means all conditions; one outside the list changes nothing and gives 0. With
// keepActiveBit the user's choice in ALARM_ACTIVE is left alone and just ALARM_MONITORING follows
// `on`; without it both bits change together.
int CDlgAlarmMan::SetAlarmActive(bool on, int index, bool keepActiveBit) {
  const int count = static_cast<int>(m_conditions.size());
  if (index < -1 || index >= count) return 0;
  PauseHost();
  for (int i = 0; i < count; i++) {
    if (index != -1 && i != index) continue;
    CAdvancedAlarmData& condition = *m_conditions[static_cast<size_t>(i)];
    if (on) condition.m_wFlags |= (keepActiveBit ? 0 : ALARM_ACTIVE) | ALARM_MONITORING;
    else condition.m_wFlags &= static_cast<WORD>(~((keepActiveBit ? 0 : ALARM_ACTIVE) | ALARM_MONITORING));
    if (AlarmCalcData* entry = EntryAt(i)) entry->enabled.store(on ? 1 : 0);
  }
  ResumeHost();
  FillConditionList();
  return 1;
}

// Derives monitoring afresh from ALARM_ACTIVE, so a condition whose monitoring ended with a hit is
// watched again at the next start.
void CDlgAlarmMan::MarkMonitored() {
  for (size_t i = 0; i < m_conditions.size(); i++) {
    CAdvancedAlarmData& condition = *m_conditions[i];
    const bool active = (condition.m_wFlags & ALARM_ACTIVE) != 0;
    if (active) condition.m_wFlags |= ALARM_MONITORING;
    else condition.m_wFlags &= static_cast<WORD>(~ALARM_MONITORING);
    if (AlarmCalcData* entry = EntryAt(static_cast<int>(i))) entry->enabled.store(active ? 1 : 0);
  }
}

// ---- the entries

void CDlgAlarmMan::RebuildCalcData(int index) {
  // Only a full rebuild is done; another index leaves the entries as they are. New entries are
  // appended, so the list must have been emptied first, or the indexes would no longer match the
  // conditions.
  if (index != -1) return;
  for (auto& held : m_conditions) {
    CAdvancedAlarmData& condition = *held;
    auto* entry = new AlarmCalcData;
    entry->SetRequest(condition);
    m_entries.push_back(entry);
    if (condition.m_wFlags & ALARM_ACTIVE) {
      condition.m_wFlags |= ALARM_MONITORING;
      entry->enabled.store(1);
    } else {
      condition.m_wFlags &= static_cast<WORD>(~ALARM_MONITORING);
      entry->enabled.store(0);
    }
    // The entry keeps a stock list of its own, which is why OnAddStock has to extend both lists.
    entry->instruments = condition.m_stocks;
    entry->interval = AlarmCalcPeriod;
    entry->m_strSound = condition.m_strSound;
  }
}

// An index of -1 deletes all entries. Deleting a single one moves the later entries down by one
// place, so the condition at that index has to go too if the lists are to stay aligned. An index
// outside the list is ignored.
void CDlgAlarmMan::DeleteCalcData(int index) {
  // The records drop their reference first.
  auto forget = [this](const indicators::AlarmItem* entry) {
    for (auto& record : m_records)
      if (record->m_pSource == entry) record->m_pSource = nullptr;
  };
  if (index == -1) {
    for (indicators::AlarmItem* entry : m_entries) {
      forget(entry);
      delete static_cast<AlarmCalcData*>(entry);
    }
    m_entries.clear();
    return;
  }
  if (index < 0 || index >= static_cast<int>(m_entries.size())) return;
  forget(m_entries[static_cast<size_t>(index)]);
  delete static_cast<AlarmCalcData*>(m_entries[static_cast<size_t>(index)]);
  m_entries.erase(m_entries.begin() + index);
}

// Deletes before it builds, because RebuildCalcData appends. It does not pause the host itself:
// AppendCondition does so around the call, and EditCondition gets here only while alarming is off.
void CDlgAlarmMan::ReplaceEntries() {
  DeleteCalcData(-1);
  RebuildCalcData(-1);
}

// Carries the period and sounds into the existing entries instead of rebuilding them, so the
// records keep their references and the monitoring state is untouched.
void CDlgAlarmMan::ApplyParams(int index) {
  for (size_t i = 0; i < m_entries.size() && i < m_conditions.size(); i++) {
    if (index != -1 && static_cast<int>(i) != index) continue;
    AlarmCalcData* entry = EntryAt(static_cast<int>(i));
    entry->interval = AlarmCalcPeriod;
    entry->m_strSound = m_conditions[i]->m_strSound;
  }
}

// ---- conditions

int CDlgAlarmMan::FindCondition(LPCSTR name) const {
  if (!name) return -1;
  // Compared as multibyte text without regard to case, so a trailing byte of a Chinese character
  // is not mistaken for a letter. The first match wins, and -1 means none.
  for (size_t i = 0; i < m_conditions.size(); i++)
    if (_mbsicmp(reinterpret_cast<const unsigned char*>((LPCSTR)m_conditions[i]->m_strName),
                 reinterpret_cast<const unsigned char*>(name)) == 0)
      return static_cast<int>(i);
  return -1;
}

int CDlgAlarmMan::AddUniqueStock(AlarmStocks& stocks, StockUserInfo* stock) {
  for (const StockUserInfo* held : stocks)
    if (SameAlarmStock(held, stock)) return 0;
  stocks.push_back(stock);
  return 1;
}

bool CDlgAlarmMan::EditWith(CAdvancedAlarmData& condition, int mode, StockUserInfo* stock) {
  CDlgAlarmSet editor(this, &condition, stock, GetSafeHwnd());
  editor.SetMode(mode);
  return RunConditionEditor(editor) == IDOK;
}

INT_PTR CDlgAlarmMan::RunConditionEditor(CDlgAlarmSet& editor) { return editor.DoModal(); }

void CDlgAlarmMan::NewCondition(StockUserInfo* stock) {
  // The condition stays outside the list while it is edited, so cancelling simply frees it and
  // neither the entries nor the host are disturbed.
  auto condition = std::make_unique<CAdvancedAlarmData>();
  const bool saved = EditWith(*condition, kAlarmSetNew, stock);
  if (saved) {
    AppendCondition(std::move(condition));
    if (GetSafeHwnd() && IsWindowVisible()) {
      SetFocus();
      SelectConditionRow(static_cast<int>(m_conditions.size()) - 1);
    }
  } else if (GetSafeHwnd() && IsWindowVisible() && !m_conditions.empty()) {
    SetFocus();
    // After a cancel the selection returns to the current condition, or to the first row if that
    // index no longer fits.
    int row = m_nCurrentCondition;
    if (row < 0 || row >= static_cast<int>(m_conditions.size())) row = 0;
    SelectConditionRow(row);
  }
  SetConditionButtons(true);
}

void CDlgAlarmMan::AppendCondition(std::unique_ptr<CAdvancedAlarmData> condition) {
  PauseHost();
  m_conditions.push_back(std::move(condition));
  ReplaceEntries();
  FillConditionList();
  ResumeHost();
}

void CDlgAlarmMan::EditCondition() {
  CAdvancedAlarmData* condition = ConditionAt(m_nCurrentCondition);
  // Editing is refused while alarming runs, as the host's entries refer to the condition's
  // objects.
  if (!condition || IsAlarmRunning()) return;
  if (EditWith(*condition, kAlarmSetEdit, nullptr)) {
    ReplaceEntries();
    FillConditionList();
  }
  if (GetSafeHwnd()) {
    SetFocus();
    SelectConditionRow(m_nCurrentCondition);
  }
}

void CDlgAlarmMan::DeleteCondition() {
  if (!ConditionAt(m_nCurrentCondition)) return;
  PauseHost();
  // The entries go before the condition whose objects their requests name.
  DeleteCalcData(-1);
  m_conditions.erase(m_conditions.begin() + m_nCurrentCondition);
  RebuildCalcData(-1);
  FillConditionList();
  ResumeHost();
  // The index is kept, so the next condition moves into the gap. Of three conditions, deleting
  // number 1 leaves former number 2 current, while deleting number 2 goes back to 0.
  if (m_nCurrentCondition >= static_cast<int>(m_conditions.size())) m_nCurrentCondition = 0;
  if (!m_conditions.empty() && GetSafeHwnd()) {
    m_conditionList.SetFocus();
    SelectConditionRow(m_nCurrentCondition);
  }
}

CString CDlgAlarmMan::GetUnionText(const UnionSelCondition* condition) {
  // the selections' text, with a field condition's line as stored
  return DescribeUnionCondition(condition, FieldLine::StoredId);
}

// ---- requests

LRESULT CDlgAlarmMan::OnCompileData(WPARAM code, LPARAM argument) {
  // The argument's type depends on the code: a pointer for most requests, a plain number for
  // SetCurrent and ShowNormal. Pointers are used only during the call, except for a stock, which a
  // condition may go on holding.
  switch (code) {
    case AlarmRequest::Hit:
      return OnHit(reinterpret_cast<const indicators::AlarmHit*>(argument));
    case AlarmRequest::AddStock:
      return OnAddStock(reinterpret_cast<StockUserInfo*>(argument));
    case AlarmRequest::NewWithStock:
      if (!argument) return -1;
      NewCondition(reinterpret_cast<StockUserInfo*>(argument));
      return 1;
    case AlarmRequest::SetCurrent:
      m_nCurrentCondition = static_cast<int>(argument);
      return 1;
    case AlarmRequest::FindName: {
      const CString* name = reinterpret_cast<const CString*>(argument);
      if (!name || name->IsEmpty()) return -1;
      return FindCondition(*name) >= 0 ? 1 : 0;
    }
    case AlarmRequest::ShowNormal:
      if (argument == 0 && GetSafeHwnd()) ShowWindow(SW_SHOWNORMAL);
      return 1;
    case AlarmRequest::ActivateAndStart:
      // Activation comes first, because MarkMonitored in StartAlarm watches just the conditions
      // that have ALARM_ACTIVE.
      SetAlarmActive(true, m_nCurrentCondition, false);
      StartAlarm();
      return 1;
    case AlarmRequest::Analyse: {
      const CString* name = reinterpret_cast<const CString*>(argument);
      if (!name) return 0;
      OpenAnalysis(*name);
      return 1;
    }
    case AlarmRequest::ActivateName:
    case AlarmRequest::DeactivateName: {
      const CString* name = reinterpret_cast<const CString*>(argument);
      return name ? SetActiveByName(*name, code == AlarmRequest::ActivateName) : 0;
    }
    default:
      return 1;
  }
}

int CDlgAlarmMan::SetActiveByName(LPCSTR name, bool on) {
  const int index = FindCondition(name);
  // An unknown name must stop here: passed on, its -1 would switch all conditions.
  return index < 0 ? 0 : SetAlarmActive(on, index, false);
}

LRESULT CDlgAlarmMan::OnHit(const indicators::AlarmHit* hit) {
  if (!hit) return -1;
  CAdvancedAlarmData* condition = ConditionAt(hit->alarmIndex);
  if (!condition) return -1;
  // A hit the host queued before the entries were rebuilt names an entry
  // that is gone (and perhaps another condition now at its index).
  if (hit->item && hit->item != EntryAt(hit->alarmIndex)) return -1;
  // The name is written into the sender's own hit, before the record is built from it, so the hit
  // must be writable memory despite the const parameter.
  const_cast<indicators::AlarmHit*>(hit)->secondText = condition->m_strName;
  auto record = std::make_unique<AlarmDisplayData>(*hit);
  // A hit without text of its own is described by the text of its condition's selections.
  if (hit->text.IsEmpty()) record->m_strDescription = GetUnionText(condition->m_pUnion);
  m_records.push_back(std::move(record));
  FillRecordList(true);
  condition->m_nAlarmCount++;
  // Without ALARM_KEEP a single hit ends the monitoring, though the condition stays active. The
  // flags returned below tell the sender which of the two applies.
  if (!(condition->m_wFlags & ALARM_KEEP)) condition->m_wFlags &= static_cast<WORD>(~ALARM_MONITORING);
  FillConditionList();
  return static_cast<LRESULT>(condition->m_wFlags);
}

// The answers 0 and 1 match kAlarmStockAdded and kAlarmStockThere in the adding dialog. A stock
// already held is found before the host is paused, so a repeated request does not interrupt the
// calculation.
LRESULT CDlgAlarmMan::OnAddStock(StockUserInfo* stock) {
  if (!stock) return -1;
  CAdvancedAlarmData* condition = ConditionAt(m_nCurrentCondition);
  if (!condition) return -1;
  for (const StockUserInfo* held : condition->m_stocks)
    if (SameAlarmStock(held, stock)) return 1;
  PauseHost();
  AddUniqueStock(condition->m_stocks, stock);
  if (AlarmCalcData* entry = EntryAt(m_nCurrentCondition)) entry->instruments.push_back(stock);
  ResumeHost();
  FillConditionList();
  return 0;
}

// ---- files

void CDlgAlarmMan::SaveConditions() {
  try {
    CFile file(m_strConditionFile, CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&file, CArchive::store, kAlarmArchiveBuffer);
    // The count goes first, since LoadConditions reads that many conditions. The archive is closed
    // before the file because closing it writes out its buffer, and a failure there is still
    // caught and reported.
    ar << static_cast<int>(m_conditions.size());
    for (auto& condition : m_conditions) condition->Serialize(ar);
    ar.Close();
    file.Close();
  } catch (CException* error) {
    TellAlarmFileFailure(this, m_strConditionFile, error);
    error->Delete();
  }
}

void CDlgAlarmMan::LoadConditions() {
  // A file that does not exist yet is not reported as a failure.
  if (GetFileAttributes(m_strConditionFile) == INVALID_FILE_ATTRIBUTES) return;
  try {
    CFile file(m_strConditionFile, CFile::modeRead);
    CArchive ar(&file, CArchive::load, kAlarmArchiveBuffer);
    int count = 0;
    ar >> count;
    for (int i = 0; i < count; i++) {
      auto condition = std::make_unique<CAdvancedAlarmData>();
      condition->Serialize(ar);
      m_conditions.push_back(std::move(condition));
    }
  } catch (CException* error) {
    // The conditions read whole stay; the one that broke off goes.
    TellAlarmFileFailure(this, m_strConditionFile, error);
    error->Delete();
  }
  // Runs after a failed read too, so that the conditions that were read whole have their entries.
  ReplaceEntries();
}

void CDlgAlarmMan::SaveAlarmRecords() {
  try {
    CFile file(m_strRecordFile, CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&file, CArchive::store, kAlarmArchiveBuffer);
    ar << m_wOptions;
    // The options are always written, the count and records only when this option is set.
    // LoadAlarmRecords must keep the same order and test.
    if (m_wOptions & ALARMOPT_SAVE_RECORDS) {
      ar << static_cast<int>(m_records.size());
      for (auto& record : m_records) record->Serialize(ar);
    }
    ar.Close();
    file.Close();
  } catch (CException* error) {
    TellAlarmFileFailure(this, m_strRecordFile, error);
    error->Delete();
  }
}

void CDlgAlarmMan::LoadAlarmRecords() {
  if (GetFileAttributes(m_strRecordFile) == INVALID_FILE_ATTRIBUTES) return;
  for (auto& record : m_records) record->m_pSource = nullptr;
  m_records.clear();
  try {
    CFile file(m_strRecordFile, CFile::modeRead);
    CArchive ar(&file, CArchive::load, kAlarmArchiveBuffer);
    // Replaces the options in use before they are tested, so it is the file's own setting that
    // decides whether records follow.
    ar >> m_wOptions;
    if (m_wOptions & ALARMOPT_SAVE_RECORDS) {
      int count = 0;
      ar >> count;
      for (int i = 0; i < count; i++) {
        auto record = std::make_unique<AlarmDisplayData>();
        record->Serialize(ar);
        m_records.push_back(std::move(record));
      }
    }
  } catch (CException* error) {
    TellAlarmFileFailure(this, m_strRecordFile, error);
    error->Delete();
  }
  FillRecordList(false);
}
