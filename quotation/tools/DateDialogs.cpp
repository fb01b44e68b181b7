/*
 * Lets the user pick report dates and areas, or a single day, through date picker controls.
 * CDlgSelDatetime works on its own copy of the areas, m_own, which messages from outside can read
 * or replace while the dialog is open; OnOK hands it back to the caller's list.
 * CDlgHisBuySellSetDate borrows the picker functions of CDlgSelDatetime and converts between their
 * yyyymmdd numbers and a time_t.
 */
#include "quotation/tools/DateDialogs.h"

#include <afxcmn.h>

#include <new>

#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/tools/ToolSupport.h"

namespace {

// Codes passed in wParam of the compile-data message: the first brings a new area list in lParam,
// the second asks the active frame for one, the third asks this dialog for its current list.
constexpr WPARAM NewRangeCode = 1, RangeRequest = 2, CurrentRangeCode = 3;

// Limits a picker to 1 January 1978 to 1 January 2038; the upper end lies before the last second a
// signed 32-bit time_t can hold, in that same month.
void SetPickerRange(CWnd* picker) {
  if (!picker) return;
  SYSTEMTIME range[2] = {};
  range[0].wYear = 1978;
  range[0].wMonth = 1;
  range[0].wDay = 1;
  range[1].wYear = 2038;
  range[1].wMonth = 1;
  range[1].wDay = 1;
  picker->SendMessage(DTM_SETRANGE, GDTR_MIN | GDTR_MAX, reinterpret_cast<LPARAM>(range));
}

}  // namespace

// Packs the date into one number whose order is the order of time: 5 March 2024 gives 20240305. A
// missing picker or one without a valid date gives 0.
int32_t CDlgSelDatetime::PickerDate(CWnd* picker) {
  SYSTEMTIME time{};
  if (!picker || picker->SendMessage(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time)) != GDT_VALID) return 0;
  return time.wYear * 10000 + time.wMonth * 100 + time.wDay;
}

void CDlgSelDatetime::SetPickerDate(CWnd* picker, int32_t date) {
  if (!picker || date <= 0) return;
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(date / 10000);
  // For 20240305, date / 100 is 202403 and the remainder by 100 is month 3.
  time.wMonth = static_cast<WORD>(date / 100 % 100);
  time.wDay = static_cast<WORD>(date % 100);
  picker->SendMessage(DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time));
}

CDlgSelDatetime::CDlgSelDatetime(CWnd* parent, ReportPeriodSettings* settings, AreaList* areas)
    : CQelBaseDialog(TemplateId, parent), m_pSettings(settings), m_pAreas(areas) {
  if (!areas) return;
  for (const auto& area : *areas) {
    if (!area) continue;
    // A deep copy, so that leaving the dialog without OK keeps the caller's areas as they were.
    auto copy = std::unique_ptr<StockArea>(new (std::nothrow) StockArea(*area));
    if (!copy) {
      WriteRunLogFailure("DlgSelDatetime", 34, "内存分配错误");
      break;
    }
    m_own.push_back(std::move(copy));
  }
}

void CDlgSelDatetime::ShowAreas() {
  CString names;
  for (const auto& area : m_own) {
    if (!names.IsEmpty()) names += ",";
    names += area->name;
  }
  SetDlgItemText(AreaLabel, names);
}

BOOL CDlgSelDatetime::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  CWnd* end = GetDlgItem(EndPicker);
  CWnd* start = GetDlgItem(StartPicker);
  SetPickerRange(end);
  SetPickerRange(start);
  if (m_pSettings && m_pSettings->endDate) SetPickerDate(end, m_pSettings->endDate);
  if (m_pSettings && m_pSettings->startDate) {
    SetPickerDate(start, m_pSettings->startDate);
  } else if (end) {
    // one date: "计算" and the end date where "从" stood
    CRect from, picker;
    GetDlgItem(FromLabel)->GetWindowRect(&from);
    end->GetWindowRect(&picker);
    // GetWindowRect answers in screen coordinates, while MoveWindow expects the parent's client
    // coordinates.
    ScreenToClient(&from);
    ScreenToClient(&picker);
    end->MoveWindow(from.left, from.top - 3, picker.Width(), picker.Height());
    for (UINT id : {FromLabel, ToLabel, StartPicker})
      if (CWnd* item = GetDlgItem(id)) item->ShowWindow(SW_HIDE);
  }
  ShowAreas();
  m_bExact = TRUE;
  CheckDlgButton(ExactCheck, m_bExact ? BST_CHECKED : BST_UNCHECKED);
  if (m_pSettings) {
    CheckDlgButton(AllCheck, (m_pSettings->flags & AllMatchesFlag) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(TogetherCheck, (m_pSettings->flags & TogetherFlag) ? BST_CHECKED : BST_UNCHECKED);
  }
  return TRUE;
}

void CDlgSelDatetime::OnOK() {
  const int32_t end = PickerDate(GetDlgItem(EndPicker)), start = PickerDate(GetDlgItem(StartPicker));
  if (!m_pSettings) {
    EndDialog(IDCANCEL);
    return;
  }
  // Checked for reports with a start date only; in the single-date form the start picker is hidden
  // and its value means nothing. Equal dates are refused too.
  if (m_pSettings->startDate && start >= end) {
    MessageBox("起始时间设置错误。", "提示", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (end != m_pSettings->endDate) {
    m_pSettings->endDate = end;
    m_changed = true;
  }
  if (m_pSettings->startDate && start != m_pSettings->startDate) {
    m_pSettings->startDate = start;
    m_changed = true;
  }
  m_bExact = IsDlgButtonChecked(ExactCheck) ? TRUE : FALSE;
  const uint16_t flags = static_cast<uint16_t>(m_bExact ? (m_pSettings->flags | ExactExRightsFlag)
                                                        : (m_pSettings->flags & ~ExactExRightsFlag));
  if (flags != m_pSettings->flags) {
    m_pSettings->flags = flags;
    m_changed = true;
  }
  if (m_pAreas) {
    // Lists of equal size are compared by name, whatever their order: A, B against B, A is no
    // difference. This has to happen before the caller's list is cleared.
    bool differ = m_pAreas->size() != m_own.size();
    for (size_t i = 0; !differ && !m_changed && i < m_pAreas->size(); ++i) {
      const StockArea* theirs = (*m_pAreas)[i].get();
      bool found = false;
      for (const auto& mine : m_own) found = found || (theirs && mine->name == theirs->name);
      differ = !found;
    }
    if (differ) m_changed = true;
    m_pAreas->clear();
    // Ownership moves to the caller's list even when nothing differs, so pointers taken earlier to
    // its old areas are no longer valid. The clear below removes the emptied entries.
    for (auto& area : m_own) m_pAreas->push_back(std::move(area));
    m_own.clear();
  }
  EndDialog(m_changed ? IDOK : IDCANCEL);
}

BOOL CDlgSelDatetime::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED && m_pSettings) {
    switch (LOWORD(wParam)) {
      case ChooseButton:
        if (CWnd* frame = reinterpret_cast<CWnd*>(tools::ActiveFrame()))
          frame->SendMessage(tools::CompileDataMessage(), RangeRequest, reinterpret_cast<LPARAM>(this));
        return TRUE;
      case AllCheck:
        // This bit and the next go into the record at the click, unlike the exact bit, which waits
        // for OnOK.
        m_pSettings->flags =
            static_cast<uint16_t>(IsDlgButtonChecked(AllCheck) ? (m_pSettings->flags | AllMatchesFlag)
                                                               : (m_pSettings->flags & ~AllMatchesFlag));
        return TRUE;
      case TogetherCheck:
        m_pSettings->flags =
            static_cast<uint16_t>(IsDlgButtonChecked(TogetherCheck) ? (m_pSettings->flags | TogetherFlag)
                                                                    : (m_pSettings->flags & ~TogetherFlag));
        return TRUE;
      default:
        break;
    }
  }
  return CQelBaseDialog::OnCommand(wParam, lParam);
}

LRESULT CDlgSelDatetime::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The message number comes from a function call, so it cannot be a case label.
  if (message == tools::CompileDataMessage()) {
    if (!m_pAreas) return 0;
    if (wParam == NewRangeCode && lParam) {
      // The list passed in must not be m_own itself, whose address CurrentRangeCode gives out,
      // because it is emptied before the copying. The sender keeps its own list.
      m_own.clear();
      for (const auto& area : *reinterpret_cast<const AreaList*>(lParam))
        if (area) m_own.push_back(std::make_unique<StockArea>(*area));
      ShowAreas();
      return 0;
    }
    // The answer points to the live member: it is borrowed, and its content changes with a new
    // range or OnOK.
    if (wParam == CurrentRangeCode) return reinterpret_cast<LRESULT>(&m_own);
    return 0;
  }
  return CQelBaseDialog::WindowProc(message, wParam, lParam);
}

CDlgHisBuySellSetDate::CDlgHisBuySellSetDate(CWnd* parent) : CQelBaseDialog(TemplateId, parent) {}

BOOL CDlgHisBuySellSetDate::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  CWnd* picker = GetDlgItem(Picker);
  SetPickerRange(picker);
  if (picker) picker->SendMessage(DTM_SETFORMAT, 0, reinterpret_cast<LPARAM>("yyyy-MM-dd dddd"));
  // A time of 0 means no day was given, and the picker keeps the date it shows by default.
  if (m_time > 0 && picker) {
    struct tm local {};
    localtime_r(&m_time, &local);
    CDlgSelDatetime::SetPickerDate(picker, (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday);
  }
  return TRUE;
}

void CDlgHisBuySellSetDate::OnOK() {
  const int32_t date = CDlgSelDatetime::PickerDate(GetDlgItem(Picker));
  if (date > 0) {
    struct tm local {};
    // struct tm counts years from 1900 and months from 0, so 20240305 becomes 124, 2 and 5. The
    // hours stay 0, which makes the result local midnight.
    local.tm_year = date / 10000 - 1900;
    local.tm_mon = date / 100 % 100 - 1;
    local.tm_mday = date % 100;
    // -1 lets mktime work out whether daylight saving applies on that day; a fixed 0 could shift
    // the result by an hour.
    local.tm_isdst = -1;
    m_time = mktime(&local);
  }
  EndDialog(IDOK);
}
