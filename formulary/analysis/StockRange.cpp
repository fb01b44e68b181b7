// The stock range and period of a selection, in the profile and in the
// dialog "设置".
#include "formulary/analysis/StockRange.h"

#include <cstdlib>

#include "formulary/manager/DialogTemplates.h"
#include "formulary/manager/FormularyState.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/SystemPaths.h"

const char* const kSelectionSection = "选股-时间-股票范围-选项";
const char* const kSelectionNotStarted =
    "选股没有开始：选股范围内没有行情中的品种，或者另一项计算尚未结束。\n请用“设置”选择选股范围后再执行。";

namespace {

const char* const kTimeKey = "时间";
const char* const kRangeKey = "股票范围";
const char* const kOptionsKey = "选项";
const char* const kResultFolderKey = "选股结果路径";

// A missing file, section or key gives an empty string, which callers take as "not stored". The
// buffer limits a value to 4095 bytes plus the terminator, and a longer one is cut there.
CString ReadProfileText(const CString& file, const char* key) {
  char buffer[4096] = {};
  GetPrivateProfileString(kSelectionSection, key, "", buffer, sizeof buffer, file);
  return buffer;
}

// Splits the decimal digits: 20240315 gives 2024, 3 and 15. Zero, a negative number or a field
// outside its bounds becomes the current time, so a picker can be given an unset date.
CTime TimeOfDate(int32_t date) {
  if (date <= 0) return CTime::GetCurrentTime();
  int year = date / 10000, month = date / 100 % 100, day = date % 100;
  if (year < 1971 || year > 2037 || month < 1 || month > 12 || day < 1 || day > 31) return CTime::GetCurrentTime();
  return CTime(year, month, day, 0, 0, 0);
}

// The day number of a yyyymmdd date (days since a fixed origin).
long DayNumber(int32_t date) {
  // Counts years from March, so that a leap day is the last day of its year: January and February
  // become months 13 and 14 of the year before. 20240229 is then day 366 of 2023 and 20240301 day
  // 1 of 2024, and the two results differ by exactly 1. Only differences between results are used.
  long y = date / 10000, m = date / 100 % 100, d = date % 100;
  if (m <= 2) {
    y--;
    m += 12;
  }
  return 365 * y + y / 4 - y / 100 + y / 400 + (153 * (m - 3) + 2) / 5 + d;
}

}  // namespace

CString SelectionProfilePath() { return SettingFolder() + "Formulary.INI"; }

// 5 March 2024 becomes 20240305. The time of day is dropped.
int32_t DateNumber(const CTime& time) { return time.GetYear() * 10000 + time.GetMonth() * 100 + time.GetDay(); }

int32_t TodayNumber() { return DateNumber(CTime::GetCurrentTime()); }

void AddDefaultRanges(StockAreaList& ranges) {
  // Entries are appended, so the caller decides whether the list must be empty first.
  auto add = [&ranges](const char* name, int32_t kind) {
    auto area = std::make_unique<StockArea>();
    area->name = name;
    area->kind = kind;
    ranges.push_back(std::move(area));
  };
  add("上证Ａ股", 0x1101);
  add("深证Ａ股", 0x1201);
}

// Kinds are written in decimal, so 0x1101 is stored as 4353. Each entry ends in a semicolon, the
// last one too. Names must hold no comma or semicolon, because the parser splits at both.
CString FormatStockRanges(const StockAreaList& ranges) {
  CString text;
  for (const auto& area : ranges) {
    if (!area) continue;
    CString part;
    part.Format("%i,%s;", area->kind, area->name.GetString());
    text += part;
  }
  return text;
}

void ParseStockRanges(const CString& text, StockAreaList& ranges) {
  int start = 0;
  while (start < text.GetLength()) {
    int end = text.Find(';', start);
    // The last part may lack its semicolon.
    if (end < 0) end = text.GetLength();
    CString part = text.Mid(start, end - start);
    // Advanced before the checks below, so that skipping a malformed part still moves the loop on.
    start = end + 1;
    int comma = part.Find(',');
    if (comma < 0) continue;
    CString name = part.Mid(comma + 1);
    int next = name.Find(',');
    // Further fields are dropped: "4353,A,7" gives kind 4353 and name "A".
    if (next >= 0) name = name.Left(next);
    auto area = std::make_unique<StockArea>();
    area->kind = atoi(part.Left(comma));
    area->name = name;
    ranges.push_back(std::move(area));
  }
}

CString RangeNamesText(const StockAreaList& ranges) {
  CString text;
  for (const auto& area : ranges) {
    if (!area) continue;
    if (!text.IsEmpty()) text += ",";
    text += area->name;
  }
  // an empty range runs over every instrument of every market
  return text.IsEmpty() ? CString("所有品种") : text;
}

void CopyRanges(const StockAreaList& from, StockAreaList& into) {
  // Without this test a list copied onto itself would be emptied by `clear` before it was read.
  if (&from == &into) return;
  into.clear();
  for (const auto& area : from)
    if (area) into.push_back(std::make_unique<StockArea>(*area));
}

SelectionProfile ReadSelectionProfile(const CString& file) {
  SelectionProfile profile;
  CString time = ReadProfileText(file, kTimeKey);
  int separator = time.Find(';');
  // Without a semicolon both dates stay 0, which the dialog shows as today.
  if (separator >= 0) {
    profile.startDate = atoi(time.Left(separator));
    profile.endDate = atoi(time.Mid(separator + 1));
  }
  ParseStockRanges(ReadProfileText(file, kRangeKey), profile.ranges);
  // Tests the parsed list, not the text, so a stored value without one usable entry also gets the
  // defaults.
  if (profile.ranges.empty()) AddDefaultRanges(profile.ranges);
  profile.options = (int)GetPrivateProfileInt(kSelectionSection, kOptionsKey, kDefaultSelectionOptions, file);
  profile.resultFolder = ReadProfileText(file, kResultFolderKey);
  if (profile.resultFolder.IsEmpty()) profile.resultFolder = GetSystemPath(FolderKind::Block);
  // Callers can append a file name directly, since a folder ending in either kind of slash is left
  // alone and any other gets a backslash.
  if (profile.resultFolder.Right(1) != "\\" && profile.resultFolder.Right(1) != "/") profile.resultFolder += "\\";
  return profile;
}

// Dates and options come from the request, so it must be up to date before the call. A selection
// without a history period stores a start of 0, for example "0;20240315". The result folder is
// read from this section but not written here.
void WriteSelectionProfile(const CString& file, const ConditionCalcRequest& request, const StockAreaList& ranges) {
  CString time;
  time.Format("%i;%i", request.m_nStartDate, request.m_nEndDate);
  WritePrivateProfileString(kSelectionSection, kTimeKey, time, file);
  WritePrivateProfileString(kSelectionSection, kRangeKey, FormatStockRanges(ranges), file);
  CString options;
  options.Format("%d", (int)request.m_wFlags);
  WritePrivateProfileString(kSelectionSection, kOptionsKey, options, file);
}

// ---- the dialog

CDlgSetStockAndTime::CDlgSetStockAndTime(CWnd* parent, StockAreaList* ranges, ConditionCalcRequest* request)
    : CQelBaseDialog(IDD, parent), m_strProfile(SelectionProfilePath()), m_pRanges(ranges), m_pRequest(request) {}

INT_PTR CDlgSetStockAndTime::DoModal() {
  // MFC loads a resource by name while the name is set. Clearing it makes `CDialog::DoModal` use
  // the template in memory, and -1 reports that none was found.
  m_lpszTemplateName = nullptr;
  m_lpDialogTemplate = FindFormularyTemplate(IDD);
  return m_lpDialogTemplate ? CDialog::DoModal() : -1;
}

BOOL CDlgSetStockAndTime::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  m_start.SubclassDlgItem(IDC_START, this);
  m_end.SubclassDlgItem(IDC_END, this);
  const char* format = "yyyy年MM月dd日 dddd";
  m_start.SetFormat(format);
  m_end.SetFormat(format);
  CTime first(1978, 1, 1, 0, 0, 0), last(2038, 1, 1, 0, 0, 0);
  m_end.SetRange(&first, &last);
  // An end date of 0 leaves the picker at its own initial value, while a start of 0 is turned into
  // the current time by `TimeOfDate`.
  if (m_pRequest && m_pRequest->m_nEndDate) m_end.SetTime(TimeOfDate(m_pRequest->m_nEndDate));
  m_start.SetTime(TimeOfDate(m_pRequest ? m_pRequest->m_nStartDate : 0));
  const WORD flags = m_pRequest ? m_pRequest->m_wFlags : 0;
  CheckDlgButton(IDC_HISTORY, (flags & ConditionCalcRequest::kHistoryPeriod) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_MARK, (flags & ConditionCalcRequest::kMarkOnChart) ? BST_CHECKED : BST_UNCHECKED);
  // shown ticked; the bit follows the user's clicks only
  CheckDlgButton(IDC_EXACT, BST_CHECKED);
  EnablePickers();
  ShowRangeText();
  return TRUE;
}

// Greys both pickers without a history period, yet `Confirm` still reads the end date from its
// disabled picker.
void CDlgSetStockAndTime::EnablePickers() {
  BOOL history = IsDlgButtonChecked(IDC_HISTORY) == BST_CHECKED;
  if (m_start.GetSafeHwnd()) m_start.EnableWindow(history);
  if (m_end.GetSafeHwnd()) m_end.EnableWindow(history);
}

void CDlgSetStockAndTime::ShowRangeText() {
  static const StockAreaList none;
  SetDlgItemText(IDC_RANGE_TEXT, RangeNamesText(m_pRanges ? *m_pRanges : none));
}

BOOL CDlgSetStockAndTime::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Only a button's click acts: its drawn press and double click are no command.
  if (lParam && HIWORD(wParam) != BN_CLICKED) return CQelBaseDialog::OnCommand(wParam, lParam);
  const UINT id = LOWORD(wParam);
  // Writes the box's state into the caller's request at the click, not at confirmation, so
  // `Confirm` can rely on the bits being current.
  auto setBit = [this](UINT box, uint16_t bit) {
    if (!m_pRequest) return;
    if (IsDlgButtonChecked(box) == BST_CHECKED) m_pRequest->m_wFlags |= bit;
    else m_pRequest->m_wFlags &= (uint16_t)~bit;
  };
  switch (id) {
    case IDC_HISTORY:
      setBit(IDC_HISTORY, ConditionCalcRequest::kHistoryPeriod);
      EnablePickers();
      return TRUE;
    case IDC_MARK:
      setBit(IDC_MARK, ConditionCalcRequest::kMarkOnChart);
      return TRUE;
    case IDC_EXACT:
      setBit(IDC_EXACT, ConditionCalcRequest::kExactExRights);
      return TRUE;
    case IDC_CHANGE_RANGE:
      // `SendMessage` returns only once the host has handled the request, so the range messages
      // that `WindowProc` answers can arrive while this handler is still waiting.
      if (Library().hostWindow)
        ::SendMessage(Library().hostWindow, RegisteredMessage(MessageId::CompileData), SelectionCode::kRangeDialog,
                      (LPARAM)GetSafeHwnd());
      return TRUE;
    default:
      return CQelBaseDialog::OnCommand(wParam, lParam);
  }
}

LRESULT CDlgSetStockAndTime::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != RegisteredMessage(MessageId::CompileData)) return CQelBaseDialog::WindowProc(message, wParam, lParam);
  // Hands out the caller's live list, not a copy, so the receiver must not free it.
  if (wParam == SelectionCode::kCurrentRange) return (LRESULT)m_pRanges;
  if (wParam == SelectionCode::kNewRange && lParam && m_pRanges) {
    const auto* given = reinterpret_cast<const StockAreaList*>(lParam);
    StockAreaList copy;
    CopyRanges(*given, copy);  // the given list may be ours
    // After the swap `copy` holds the old entries and frees them at the end of this block. The
    // list object keeps its address, so pointers to the list stay good but pointers to its entries
    // do not.
    m_pRanges->swap(copy);
    ShowRangeText();
  }
  return 0;
}

// "确认&Q" is the cancel command; Escape and the close box confirm too.
void CDlgSetStockAndTime::OnOK() { Confirm(); }
void CDlgSetStockAndTime::OnCancel() { Confirm(); }

void CDlgSetStockAndTime::Confirm() {
  if (!m_pRequest) {
    EndDialog(IDOK);
    return;
  }
  CTime end, start;
  // A picker that yields no valid date counts as today for the end, and as the end date for the
  // start.
  int32_t endDate = m_end.GetTime(end) == GDT_VALID ? DateNumber(end) : TodayNumber();
  int32_t startDate = 0;
  if (m_pRequest->m_wFlags & ConditionCalcRequest::kHistoryPeriod) {
    startDate = m_start.GetTime(start) == GDT_VALID ? DateNumber(start) : endDate;
    // whole days by the calendar: a start later on the end's day is fine
    if (DayNumber(endDate) - DayNumber(startDate) <= -1) {
      MessageBox("起始时间设置错误。", "提示", MB_ICONEXCLAMATION);
      m_start.SetFocus();
      return;
    }
  }
  // Stored only after the check, and before the profile is written from this same request.
  m_pRequest->m_nEndDate = endDate;
  m_pRequest->m_nStartDate = startDate;
  static const StockAreaList none;
  WriteSelectionProfile(m_strProfile, *m_pRequest, m_pRanges ? *m_pRanges : none);
  EndDialog(IDOK);
}
