/*
 * Shows the manager's alarm records in a list that can be narrowed by condition name, stock code
 * and dates, and writes the shown ones to a text file. FillList does all the filtering and leaves
 * the indexes of the passing records in m_shown, which Export reads, so an export follows the last
 * fill. The combo boxes change the two text filters, while the date pickers go through
 * TakePickedRange, which either accepts the new bounds or restores the former dates. The record
 * vector is borrowed and has to outlive the dialog.
 */
#include "formulary/analysis/AlarmAnalysisDlg.h"

#include <commctrl.h>
#include <time.h>

#include <cstdio>

#include "formulary/analysis/AlarmManager.h"
#include "formulary/analysis/AlarmResource.h"
#include "formulary/manager/DialogTemplates.h"
#include "platform/winuser.h"
#include "quotation/controls/dialogs/Edits.h"

const char* const kAllAlarmConditions = "所有条件";
const char* const kAllAlarmStocks = "所有股票";

namespace {
const AlarmColumn kAnalysisColumns[] = {{"股票代码", 70}, {"预警名称", 70}, {"预警时间(月-日 时:分)", 140},
                                        {"五日平均", 70}, {"十日平均", 70}, {"二十日平均", 70},
                                        {"预警描述", 280}};
constexpr int kAlarmAverageColumn = 3;
constexpr int kAlarmDescriptionColumn = 6;
// As many averages as there are columns between kAlarmAverageColumn and kAlarmDescriptionColumn
// (3, 4 and 5); a larger value would write over the description.
constexpr int kAlarmMostAverages = 3;
constexpr int kAlarmEndOfDay = 2359;
constexpr const char* kAlarmPickerFormat = "yyyy年MM月dd日 dddd";

int AlarmTodayUpperBound() {
  const time_t now = time(nullptr);
  struct tm local = {};
  localtime_r(&now, &local);
  // tm_mon counts from 0, hence the 1 added. The end of the day is included, so that records from
  // later today still lie within the bound.
  return (local.tm_mon + 1) * kAlarmTimeMonth + local.tm_mday * kAlarmTimeDay + kAlarmEndOfDay;
}

// Line feeds as ";" and carriage returns as blanks.
CString AlarmOneLine(CString text) {
  // Keeps a description on a single list row. "a\r\nb" becomes "a ;b".
  text.Replace('\n', ';');
  text.Replace('\r', ' ');
  return text;
}
}  // namespace

// An empty condition name means no filter, the same as kAllAlarmConditions. `today` is a pointer
// so that the date limit can be replaced after construction.
CDlgAlarmAnalysis::CDlgAlarmAnalysis(const Records* records, CWnd* parent, const CString& condition)
    : CQelBaseDialog(IDD_ALARM_ANALYSIS, parent),
      m_pRecords(records),
      m_strCondition(condition.IsEmpty() ? CString(kAllAlarmConditions) : condition),
      m_strStock(kAllAlarmStocks) {
  today = &AlarmTodayUpperBound;
}

INT_PTR CDlgAlarmAnalysis::DoModal() {
  m_lpszTemplateName = nullptr;
  m_lpDialogTemplate = FindFormularyTemplate(IDD_ALARM_ANALYSIS);
  return m_lpDialogTemplate ? CDialog::DoModal() : -1;
}

BOOL CDlgAlarmAnalysis::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  // The pickers accept dates from 1 January 1978 to 1 January 2038; both limits take effect
  // because GDTR_MIN and GDTR_MAX are passed together.
  SYSTEMTIME range[2] = {};
  range[0].wYear = 1978;
  range[0].wMonth = range[0].wDay = 1;
  range[1].wYear = 2038;
  range[1].wMonth = range[1].wDay = 1;
  for (UINT id : {IDC_ANALYSIS_START, IDC_ANALYSIS_END}) {
    ::SendDlgItemMessage(GetSafeHwnd(), id, DTM_SETFORMATA, 0, reinterpret_cast<LPARAM>(kAlarmPickerFormat));
    ::SendDlgItemMessage(GetSafeHwnd(), id, DTM_SETRANGE, GDTR_MIN | GDTR_MAX, reinterpret_cast<LPARAM>(range));
  }
  m_list.SubclassDlgItem(IDC_ANALYSIS_LIST, this);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  for (int i = 0; i < static_cast<int>(std::size(kAnalysisColumns)); i++)
    m_list.InsertColumn(i, kAnalysisColumns[i].heading, LVCFMT_CENTER, kAnalysisColumns[i].width);
  // The first fill has no date bounds. The pickers' dates are only noted afterwards, so that a
  // refused choice has a range to go back to.
  FillList(-1, -1);
  FillCombos();
  m_nLower = PickerCode(IDC_ANALYSIS_START, false);
  m_nUpper = PickerCode(IDC_ANALYSIS_END, true);
  return TRUE;
}

void CDlgAlarmAnalysis::FillCombos() {
  CComboBox* conditions = static_cast<CComboBox*>(GetDlgItem(IDC_ANALYSIS_CONDITIONS));
  CComboBox* stocks = static_cast<CComboBox*>(GetDlgItem(IDC_ANALYSIS_STOCKS));
  conditions->AddString(kAllAlarmConditions);
  stocks->AddString(kAllAlarmStocks);
  for (const auto& record : *m_pRecords) {
    if (conditions->FindString(-1, record->m_strCondition) == CB_ERR) conditions->AddString(record->m_strCondition);
    if (stocks->FindString(-1, record->CodeText()) == CB_ERR) stocks->AddString(record->CodeText());
  }
  // Found by its text rather than taken as item 0, so the selection holds wherever the combo box
  // has placed the entry.
  conditions->SetCurSel(conditions->FindStringExact(-1, kAllAlarmConditions));
  stocks->SetCurSel(stocks->FindStringExact(-1, kAllAlarmStocks));
}

// Both bounds are inclusive, and -1 switches a bound off. The two filters ignore case, and m_shown
// keeps the records in their stored order, so entry n of m_shown is list row n.
void CDlgAlarmAnalysis::FillList(int lowerBound, int upperBound) {
  m_shown.clear();
  if (m_list.GetSafeHwnd()) m_list.DeleteAllItems();
  for (size_t i = 0; i < m_pRecords->size(); i++) {
    const AlarmDisplayData& record = *(*m_pRecords)[i];
    if (m_strCondition != kAllAlarmConditions && m_strCondition.CompareNoCase(record.m_strCondition) != 0) continue;
    if (m_strStock != kAllAlarmStocks && m_strStock.CompareNoCase(record.CodeText()) != 0) continue;
    if (lowerBound != -1 && lowerBound > record.m_nTime) continue;
    if (upperBound != -1 && upperBound < record.m_nTime) continue;
    m_shown.push_back(static_cast<int>(i));
    // Without a list window the indexes are still collected, so filtering and Export work before
    // the dialog is shown.
    if (!m_list.GetSafeHwnd()) continue;
    const int row = m_list.GetItemCount();
    m_list.InsertItem(row, record.CodeText());
    m_list.SetItemText(row, 1, record.m_strCondition);
    m_list.SetItemText(row, 2, record.FormatTime());
    // A record with fewer averages leaves the remaining columns blank.
    for (size_t a = 0; a < record.m_averages.size() && a < kAlarmMostAverages; a++) {
      CString value;
      value.Format("%.2f", record.m_averages[a]);
      m_list.SetItemText(row, kAlarmAverageColumn + static_cast<int>(a), value);
    }
    m_list.SetItemText(row, kAlarmDescriptionColumn, AlarmOneLine(record.m_strDescription));
  }
}

// The year is dropped, so dates of different years compare by month and day alone. For 5 March
// with endOfDay the result is 3 * kAlarmTimeMonth + 5 * kAlarmTimeDay + 2359.
int CDlgAlarmAnalysis::PickerCode(UINT id, bool endOfDay) const {
  SYSTEMTIME date = {};
  ::SendDlgItemMessage(GetSafeHwnd(), id, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&date));
  return date.wMonth * kAlarmTimeMonth + date.wDay * kAlarmTimeDay + (endOfDay ? kAlarmEndOfDay : 0);
}

// The codes hold no year, so the current one is used. Dividing by kAlarmTimeDay leaves month and
// day together, and the remainder by 100 is the day. A negative code means no bound, and its
// picker is left alone.
void CDlgAlarmAnalysis::SetPickers(int lower, int upper) {
  const time_t now = time(nullptr);
  struct tm local = {};
  localtime_r(&now, &local);
  const int codes[2] = {lower, upper};
  const UINT ids[2] = {IDC_ANALYSIS_START, IDC_ANALYSIS_END};
  for (int i = 0; i < 2; i++) {
    if (codes[i] < 0) continue;
    SYSTEMTIME date = {};
    date.wYear = static_cast<WORD>(local.tm_year + 1900);
    date.wMonth = static_cast<WORD>(codes[i] / kAlarmTimeMonth);
    date.wDay = static_cast<WORD>(codes[i] / kAlarmTimeDay % 100);
    ::SendDlgItemMessage(GetSafeHwnd(), ids[i], DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&date));
  }
}

void CDlgAlarmAnalysis::TakePickedRange(bool startPicker) {
  const int lower = PickerCode(IDC_ANALYSIS_START, false);
  const int upper = PickerCode(IDC_ANALYSIS_END, true);
  if (m_nLower == -1 || m_nUpper == -1) {
    m_nLower = lower;
    m_nUpper = upper;
  }
  // A single day is a valid range, because its upper code is 2359 above its lower one. Closing the
  // end picker on today gives exactly today() and passes, while tomorrow is refused. A start of 10
  // March with an end of 5 March is refused from either picker.
  const bool refused = startPicker ? upper < lower : (lower >= upper || upper > today());
  if (refused) {
    SetPickers(m_nLower, m_nUpper);
  } else {
    m_nLower = lower;
    m_nUpper = upper;
  }
  FillList(m_nLower, m_nUpper);
}

// Opened in binary mode so that the written \r\n reaches the file unchanged. The rows are those of
// the last FillList, in the same order.
bool CDlgAlarmAnalysis::Export(const CString& path) {
  FILE* out = fopen(path, "wb");
  if (!out) return false;
  fprintf(out, "%s\t%s\t%s\t%s\t%s\t%s\t%s\r\n", kAnalysisColumns[0].heading, kAnalysisColumns[1].heading,
          kAnalysisColumns[2].heading, kAnalysisColumns[3].heading, kAnalysisColumns[4].heading,
          kAnalysisColumns[5].heading, kAnalysisColumns[6].heading);
  for (int index : m_shown) {
    const AlarmDisplayData& record = *(*m_pRecords)[static_cast<size_t>(index)];
    const CString code = record.CodeText(), time = record.FormatTime();
    const std::vector<double>& a = record.m_averages;
    const char* name = record.m_strCondition;
    const char* text = record.m_strDescription;
    // The forms for none to three averages all put eight tabs between the time and the
    // description, so the description stays in the same tab position. With one average, two tabs
    // stand before it and six after it.
    switch (a.size()) {
      case 1:
        fprintf(out, "%s\t\t%s\t%s\t\t%.2f\t\t\t\t\t\t%s\r\n", (LPCSTR)code, name, (LPCSTR)time, a[0], text);
        break;
      case 2:
        fprintf(out, "%s\t\t%s\t%s\t\t%.2f\t\t%.2f\t\t\t\t%s\r\n", (LPCSTR)code, name, (LPCSTR)time, a[0], a[1], text);
        break;
      case 3:
        fprintf(out, "%s\t\t%s\t%s\t\t%.2f\t\t%.2f\t\t%.2f\t\t%s\r\n", (LPCSTR)code, name, (LPCSTR)time, a[0], a[1],
                a[2], text);
        break;
      default:
        fprintf(out, "%s\t\t%s\t%s\t\t\t\t\t\t\t\t%s\r\n", (LPCSTR)code, name, (LPCSTR)time, text);
        break;
    }
  }
  // Closing flushes what is still buffered, so a failure of that last write also makes the answer
  // false.
  return fclose(out) == 0;
}

void CDlgAlarmAnalysis::OnExport() {
  CQelFileDialogBase dialog(FALSE, "txt", "alarmamalyse.txt", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                            "文本文件(*.txt)|*.txt|所有文件|*.*||", this);
  if (dialog.DoModal() != IDOK) return;
  const CString path = dialog.GetPathName();
  if (!Export(path)) ::MessageBox(GetSafeHwnd(), "不能写入文件 " + path, "提示...", MB_OK | MB_ICONINFORMATION);
}

BOOL CDlgAlarmAnalysis::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == IDC_ANALYSIS_EXPORT && code == BN_CLICKED) {
    OnExport();
    return TRUE;
  }
  if ((id == IDC_ANALYSIS_CONDITIONS || id == IDC_ANALYSIS_STOCKS) && code == CBN_SELCHANGE) {
    CComboBox* combo = static_cast<CComboBox*>(GetDlgItem(id));
    const int selected = combo->GetCurSel();
    if (selected != CB_ERR) {
      CString text;
      combo->GetLBText(selected, text);
      if (id == IDC_ANALYSIS_CONDITIONS) m_strCondition = text;
      else m_strStock = text;
    }
    // A new condition or stock is listed over all dates. The noted bounds stay as they are and
    // apply again when a picker next closes.
    FillList(-1, -1);
    return TRUE;
  }
  return CQelBaseDialog::OnCommand(wParam, lParam);
}

BOOL CDlgAlarmAnalysis::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
  // The notice comes when a picker's drop-down calendar closes, so the range is checked once per
  // choice and not at each change of month.
  if (header && header->code == DTN_CLOSEUP &&
      (header->idFrom == IDC_ANALYSIS_START || header->idFrom == IDC_ANALYSIS_END))
    TakePickedRange(header->idFrom == IDC_ANALYSIS_START);
  return CQelBaseDialog::OnNotify(wParam, lParam, result);
}
