/*
 * Collects dates, a sort type and a range of instruments, and sends them to the active page frame
 * as one PhaseSetupRecord. The range sits in g_ranges, a single list outside the dialog object:
 * opening seeds it when it is empty, ShowRange names its entries, and the frame can replace or
 * edit it through WindowProc. OnOK lends the list to the frame for one synchronous message and
 * then empties it, while OnCancel and the destructor free it. ChooseSort runs the indicator
 * chooser for the user-defined type and falls back to the former type without a pick.
 */
#include "quotation/tools/PhaseSort.h"

#include <string.h>

#include <utility>
#include <vector>

#include "formulary/engine/Expression.h"
#include "formulary/engine/LineRecords.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/datalink/LibraryBinders.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/reports/AnalysisReports.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/FrameServices.h"
#include "quotation/shell/InitialData.h"
#include "quotation/tools/ToolSupport.h"
#include "quotation/views/ViewCutPage.h"

// Indexed by sort type 0 to 5 in step with SortCommands, so both tables must keep one order: type
// 2 is button 1878 and command 29925.
const UINT CPhaseSortItem::SortButtons[6] = {1336, 1877, 1878, 1370, 1163, 1164};
const int32_t CPhaseSortItem::SortCommands[6] = {29924, 29927, 29925, 29926, 29924, 29928};

namespace {

constexpr int UserDefined = 5;
constexpr LONG DefaultRangeDays = 30;
constexpr WORD PickIndicatorRequest = 0x801;
// Owned here and null until Ranges() is first called; RangeLine reads null as an empty range.
StockAreaList* g_ranges = nullptr;

// The two markets a range without a page instrument holds, named as the
// selections name them where the server does not.
struct DefaultMarket {
  int32_t type;
  const char* name;
};
constexpr DefaultMarket DefaultMarkets[2] = {{0x1101, "上证Ａ股"}, {0x1201, "深证Ａ股"}};
// The exchanges' words a market's name starts with, Shanghai's first.
constexpr const char* ExchangeWords[][2] = {{"上证", "深证"}, {"上海", "深圳"}};

// Gives yyyymmdd, or 0 when the control is missing or holds no date: 5 March 2024 is 2024 * 10000
// + 3 * 100 + 5 = 20240305. Such numbers compare in date order, which OnOK relies on.
int32_t PhasePickerDate(CWnd* picker) {
  SYSTEMTIME time{};
  if (!picker || picker->SendMessage(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time)) != GDT_VALID) return 0;
  return time.wYear * 10000 + time.wMonth * 100 + time.wDay;
}

void PreparePhasePicker(CWnd* picker, int32_t date) {
  if (!picker) return;
  SYSTEMTIME range[2] = {};
  range[0].wYear = 1978, range[0].wMonth = 1, range[0].wDay = 1;
  range[1].wYear = 2038, range[1].wMonth = 1, range[1].wDay = 1;
  picker->SendMessage(DTM_SETRANGE, GDTR_MIN | GDTR_MAX, reinterpret_cast<LPARAM>(range));
  picker->SendMessage(DTM_SETFORMAT, 0, reinterpret_cast<LPARAM>("yyyy年MM月dd日"));
  if (date <= 0) return;
  SYSTEMTIME time{};
  // 20240305 splits into 2024, then 202403 % 100 = 3, then 5.
  time.wYear = static_cast<WORD>(date / 10000);
  time.wMonth = static_cast<WORD>(date / 100 % 100);
  time.wDay = static_cast<WORD>(date % 100);
  picker->SendMessage(DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time));
}

}  // namespace

CPhaseSortItem::CPhaseSortItem(CWnd* parent) : CQelBaseDialog(TemplateId, parent) {}

CPhaseSortItem::~CPhaseSortItem() { ReleaseRanges(); }

StockAreaList& CPhaseSortItem::Ranges() {
  if (!g_ranges) g_ranges = new StockAreaList;
  return *g_ranges;
}

// The pointer is set to null so that a second call does nothing, as when the destructor follows
// OnCancel, and the next Ranges() makes a new list. References taken from Ranges() before this are
// dead afterwards.
void CPhaseSortItem::ReleaseRanges() {
  delete g_ranges;
  g_ranges = nullptr;
}

BOOL CPhaseSortItem::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  StockAreaList& ranges = Ranges();
  for (int type = 0; type < 6; ++type)
    CheckDlgButton(SortButtons[type], type == m_sortType ? BST_CHECKED : BST_UNCHECKED);
  if (CWnd* indicator = GetDlgItem(IndicatorText)) indicator->EnableWindow(m_sortType == UserDefined);
  // without a preset start the range is the 30 days up to the end, as the
  // report command presets it, so that OK at once ranks over bars stored
  int32_t start = m_startDate;
  if (start <= 0) {
    CTime end = CTime::GetCurrentTime();
    // Noon leaves room for a clock change within the 30 days: an hour either way stays on the same
    // calendar day. An end of 20240331 gives a start of 20240301.
    if (m_endDate > 0) end = CTime(m_endDate / 10000, m_endDate / 100 % 100, m_endDate % 100, 12, 0, 0);
    const CTime before = end - CTimeSpan(DefaultRangeDays, 0, 0, 0);
    start = before.GetYear() * 10000 + before.GetMonth() * 100 + before.GetDay();
  }
  PreparePhasePicker(GetDlgItem(StartPicker), start);
  PreparePhasePicker(GetDlgItem(EndPicker), m_endDate);
  // Only an empty list is seeded, so a range prepared before the dialog opened is kept. An area
  // made from the page's instrument gets just its kind here; ShowRange below supplies the name.
  if (ranges.empty()) {
    CViewCutPage* page = tools::ActivePage();
    if (StockUserInfo* stock = page ? page->GetCurrentStock() : nullptr) {
      auto area = std::make_unique<StockArea>();
      area->kind = stock->codeInfo.type;
      ranges.push_back(std::move(area));
    } else if (page) {
      // named as the selections name them, so that a server that lists
      // neither market still shows what the range holds
      for (const DefaultMarket& market : DefaultMarkets) {
        auto area = std::make_unique<StockArea>();
        area->kind = market.type;
        area->name = market.name;
        ranges.push_back(std::move(area));
      }
    }
  }
  CheckDlgButton(ExactBox, BST_CHECKED);
  ShowRange();
  return TRUE;
}

CString CPhaseSortItem::RangeLine() const {
  if (!g_ranges || g_ranges->empty()) return "目前空，请选择";
  CString line;
  for (const auto& area : *g_ranges) {
    if (!area) continue;
    if (!line.IsEmpty()) line += ",";
    line += area->name;
  }
  return line;
}

CString CPhaseSortItem::UnservedMarketName(int32_t type, const CString& servedOther) {
  for (int i = 0; i < 2; ++i) {
    // For 0x1201 i is 1, so words[0] is looked for at the very start of the served name: "上海A股"
    // fails the first pair, matches the second and gives "深圳A股". Mid skips the word by its length
    // in bytes, as strlen counts it.
    if (DefaultMarkets[i].type != type) continue;
    // the other market's word is the one this market's name replaces
    for (const auto& words : ExchangeWords)
      if (servedOther.Find(words[1 - i]) == 0)
        return CString(words[i]) + servedOther.Mid(static_cast<int>(strlen(words[1 - i])));
    return DefaultMarkets[i].name;
  }
  return CString();
}

void CPhaseSortItem::ShowRange() {
  // markets and kinds are named after their kind as the server names it
  std::vector<std::pair<StockArea*, CString>> served;
  // Kinds -1 and -2 are not looked up and keep the name they came with. All names are fetched
  // before one is assigned, so a default market can follow the other whichever comes first in the
  // range.
  for (const auto& area : Ranges())
    if (area && area->kind != -1 && area->kind != -2) {
      const short type = static_cast<short>(area->kind);
      served.emplace_back(area.get(), GetPublicData()->GetKindName(type, GetCodeKind(type), 0));
    }
  auto servedName = [&](int32_t type) {
    for (const auto& [area, name] : served)
      if (area->kind == type && !name.IsEmpty()) return name;
    return CString();
  };
  for (const auto& [area, name] : served) {
    if (!name.IsEmpty()) {
      area->name = name;
      continue;
    }
    // a default market the server does not list reads as the other one
    const int32_t other = area->kind == DefaultMarkets[0].type   ? DefaultMarkets[1].type
                          : area->kind == DefaultMarkets[1].type ? DefaultMarkets[0].type
                                                                 : 0;
    // When the other market is absent from the range or unnamed too, the empty name passed here
    // leads to the built-in one. Areas of other kinds keep the name they had.
    if (other) area->name = UnservedMarketName(area->kind, servedName(other));
  }
  SetDlgItemText(RangeText, RangeLine());
}

void CPhaseSortItem::ChooseSort(int type) {
  // Kept so that leaving the chooser without a pick can restore the former type.
  m_previousType = m_sortType;
  m_sortType = type;
  if (CWnd* indicator = GetDlgItem(IndicatorText)) indicator->EnableWindow(type == UserDefined);
  if (type != UserDefined) return;
  // the formula library's indicator chooser hands the pick back in the request
  ExpressRequest request;
  request.m_wCode = PickIndicatorRequest;
  binders::CApiCompile* library = qshell::GetFormulary();
  // The request travels as an integer holding its address, and its m_pSecond is read right after
  // the call. If the library cannot be loaded, the call is skipped and the same test on m_pSecond
  // decides.
  if (library && library->Load()) library->OpenExpress(0, reinterpret_cast<intptr_t>(&request));
  auto* picked = static_cast<CExpression*>(request.m_pSecond);
  if (!picked) {
    m_sortType = m_previousType;
    for (int type = 0; type < 6; ++type)
      CheckDlgButton(SortButtons[type], type == m_sortType ? BST_CHECKED : BST_UNCHECKED);
    if (CWnd* indicator = GetDlgItem(IndicatorText)) indicator->EnableWindow(m_sortType == UserDefined);
    return;
  }
  m_indicator = std::make_unique<SingleSelCondition>();
  m_indicator->m_strName = picked->GetName();
  const CString key = picked->GetKey();
  // The key's first character is a digit taken as a number, '2' giving 2; an empty key leaves the
  // kind at its default.
  if (!key.IsEmpty()) m_indicator->m_nKind = key[0] - '0';
  SetDlgItemText(IndicatorText, picked->GetName() + "-" + picked->GetDescription());
}

BOOL CPhaseSortItem::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    const UINT id = LOWORD(wParam);
    for (int type = 0; type < 6; ++type)
      if (id == SortButtons[type]) {
        ChooseSort(type);
        return TRUE;
      }
    if (id == RangeButton) {
      // The frame gets this window's handle, to which it can send a list back as message 1.
      if (CQVChildFrame* frame = tools::ActiveFrame())
        frame->SendMessage(tools::CompileDataMessage(), 2, reinterpret_cast<LPARAM>(m_hWnd));
      return TRUE;
    }
  }
  return CQelBaseDialog::OnCommand(wParam, lParam);
}

void CPhaseSortItem::OnOK() {
  const int32_t start = PhasePickerDate(GetDlgItem(StartPicker)), end = PhasePickerDate(GetDlgItem(EndPicker));
  // Equal dates pass and make a range of one day.
  if (end < start) {
    MessageBox("起始时间设置错误", "提示", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  CQVChildFrame* frame = tools::ActiveFrame();
  if (!frame) return;
  PhaseSetupRecord record{};
  record.endDate = end;
  record.beginDate = start;
  record.kind = SortCommands[m_sortType];
  record.exact = IsDlgButtonChecked(ExactBox) == BST_CHECKED ? 1 : 0;
  // The record borrows the list and the indicator. SendMessage returns only when the frame is
  // done, and the list is cleared right after, so the frame must copy whatever it keeps.
  record.areas = &Ranges();
  record.indicator = m_sortType == UserDefined ? m_indicator.get() : nullptr;
  frame->SendMessage(tools::CompileDataMessage(), 70, reinterpret_cast<LPARAM>(&record));
  Ranges().clear();
  EndDialog(IDOK);
}

void CPhaseSortItem::OnCancel() {
  ReleaseRanges();
  EndDialog(IDCANCEL);
}

LRESULT CPhaseSortItem::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == tools::CompileDataMessage()) {
    if (wParam == 1) {
      const auto* given = reinterpret_cast<const StockAreaList*>(lParam);
      // Null, or the shared list itself after a caller edited it in place, only redraws the text.
      // Another list is copied aside first, so the old range stays whole until the copy is
      // complete.
      if (given && given != g_ranges) {
        StockAreaList copies;
        for (const auto& area : *given)
          if (area) copies.push_back(std::make_unique<StockArea>(*area));
        Ranges() = std::move(copies);
      }
      ShowRange();
      return 1;
    }
    // The caller may change the list through this pointer and then send 1 to refresh the text; the
    // pointer lives only until ReleaseRanges.
    if (wParam == 3) return reinterpret_cast<LRESULT>(&Ranges());
    return 0;
  }
  return CQelBaseDialog::WindowProc(message, wParam, lParam);
}
