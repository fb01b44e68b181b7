/*
 * Swaps analysis reports in and out of a single window. CreateGridTable does the main work: it
 * tears down the old grid, makes the one for the record's kind, publishes it in m_pGrid and then
 * updates the surrounding page. The other methods read that pointer, so it has to be either null
 * or a live grid. The page is reached through PageSite and may be absent, in which case the report
 * opens without touching an info bar, panes or caption.
 */
#include "quotation/reports/TableBaseWndReportAnalysis.h"

#include <string.h>

#include "quotation/controls/dialogs/MessageBoxes.h"
#include "quotation/reports/AnalysisReports.h"
#include "quotation/foundation/helpers/SystemPaths.h"

IMPLEMENT_DYNCREATE(CTableBaseWndReportAnalysis, CTableBaseWnd)

namespace {
constexpr int32_t kWndIndicatorRanking = 134, kWndStrengthReport = 135, kPhaseReport = 136, kConditionResult = 137,
                  kHotBlocks = 144;
constexpr DWORD kAnalysisButtons = 0xC1;  // 沪深, 板块, 自定
constexpr UINT kAnalysisFirstGridId = 1000;

// Relies on 134 to 136 being consecutive; 137 and 144 fall outside the range and so get no grid.
bool HasReportGrid(int32_t kind) { return kind >= kWndIndicatorRanking && kind <= kPhaseReport; }
}  // namespace

const char* const CTableBaseWndReportAnalysis::HistoryWarning =
    "为保证计算结果的正确，请确保历史数据的完整。\n如无完整历史数据，则先用数据下载功能下载历史数据!";

CTableBaseWndReportAnalysis::CTableBaseWndReportAnalysis() {
  m_nCategoryButtons = kAnalysisButtons;
  m_bShowTab = 0;
}

CString CTableBaseWndReportAnalysis::AnalysisTitle(const DisplayRequest& record) {
  switch (record.kind) {
    case kWndIndicatorRanking:
      return "指标排列分析";
    case kWndStrengthReport:
      return "强弱报表分析";
    case kPhaseReport:
      // The code type selects an interval title only when the record names no instrument. With an
      // empty code, 29925 gives the turnover title; the same type with a code set, or another type
      // such as 29928, falls through to the general title.
      if (record.code.GetCode().IsEmpty()) {
        switch (static_cast<uint16_t>(record.code.type)) {
          case 29924:
            return "区间分析-涨跌幅度";
          case 29925:
            return "区间分析-换手率排名";
          case 29926:
            return "区间分析-量比幅度";
          case 29927:
            return "区间分析-震荡幅度";
          default:
            break;
        }
      }
      return "阶段排序";
    case kConditionResult:
      return "条件选股结果";
    case kHotBlocks:
      return "热门板块分析";
    default:
      return CString();
  }
}

const char* CTableBaseWndReportAnalysis::WarningSection(int32_t kind) {
  switch (kind) {
    case kWndIndicatorRanking:
      return "指标排序报价分析";
    case kWndStrengthReport:
      return "强弱排序报价分析";
    case kPhaseReport:
      return "阶段排序报价分析";
    default:
      return nullptr;
  }
}

CString CTableBaseWndReportAnalysis::MakeTableTitle(const DisplayRequest& record, CString* categoryName) {
  if (categoryName) categoryName->Empty();
  return AnalysisTitle(record);
}

TabItemData* CTableBaseWndReportAnalysis::GetTabItemData(const CString& title, const DisplayRequest& record,
                                                         int* index) {
  DeleteAll(false);
  return CTableBaseWnd::GetTabItemData(title, record, index);
}

// A site set through SetPageSite wins over the parent. The cast gives null when the parent is
// missing or is no site, so callers must test the result.
AnalysisPageSite* CTableBaseWndReportAnalysis::PageSite() {
  return m_site ? m_site : dynamic_cast<AnalysisPageSite*>(GetParent());
}

CQVGridTable* CTableBaseWndReportAnalysis::CreateGridTable(const CString& title, const DisplayRequest& record,
                                                           TabItemData* item, int id, const CString& categoryName) {
  GridTableInit setup;
  if (CQVGridTable* old = m_pGrid) {
    // a grid with a window deletes itself when the window goes
    if (!old->GetSafeHwnd()) {
      delete old;
    } else if (!old->DestroyWindow() && GetReportGrid()) {
      // The old grid refused to close, as a report does while its run cannot be stopped. It stays
      // in m_pGrid and keeps its window, and the new report is not made.
      CString line;
      line.Format("模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s", "Tessel", ".\\TableBaseWndReportAnalysis", 147,
                  "关闭报表错误");
      WriteRunLog(line);
      return nullptr;
    }
    // Both pointers are cleared before the kind is checked, because a kind without a grid returns
    // next and would otherwise leave them pointing at the destroyed one.
    m_pGrid = nullptr;
    m_defaultItem.grid = nullptr;
  }
  if (!HasReportGrid(record.kind)) return nullptr;
  CGridReportAnalysisBase* grid = nullptr;
  if (record.kind == kWndIndicatorRanking) grid = new CGridTechSortResult(record.code.type);
  else if (record.kind == kWndStrengthReport) grid = new CGridIntensityReport(record.code.type);
  else grid = new CGridPhaseReport(record.code.type);
  const UINT gridId = id < 0 ? kAnalysisFirstGridId : static_cast<UINT>(id);
  if (!grid->Create(CRect(0, 0, 0, 0), this, gridId, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP)) {
    delete grid;
    return nullptr;
  }
  grid->SetStock(record);
  grid->SetTitle(title);
  const CString style = grid->LoadHeaderStyle("缺省");
  if (item) {
    item->styleName = style;
    item->record = record;
  }
  grid->InitTable(setup);
  // Must come before ResetTable, which finds the grid through m_pGrid and passes its stock to
  // OnTableOpened; that is also why SetStock runs earlier.
  m_pGrid = grid;
  AnalysisPageSite* site = PageSite();
  if (site && site->HasInfoBar()) {
    // Emptied so that texts of the previous report do not stay in the bar.
    site->SetInfoField(10223, CString());
    site->SetInfoField(10225, CString());
    site->SetInfoField(10058, categoryName);
    site->SetInfoField(10221, grid->GetDescription());
    grid->ShowTimeText();
  }
  ResetTable(0, 0);
  if (site) site->RelayoutPanes();
  if (const char* section = WarningSection(record.kind))
    TimedMessageBox(GetSafeHwnd(), HistoryWarning, "提示", MB_OK | MB_ICONEXCLAMATION | QelMbShowAgain, 0, 0, section);
  // to the grid itself: a report opened before the command arrives must
  // not get this one's command
  if (record.kind == kWndIndicatorRanking)
    grid->PostMessage(CGridReportAnalysisBase::BarCommandMessage, grid->ReportCommand(), 0);
  if (site) site->UpdateFrameCaption(CString());
  return grid;
}

// OnTableOpened runs first, so the category buttons are already cleared when the base resets the
// table.
int CTableBaseWndReportAnalysis::ResetTable(int a, int b) {
  if (auto* grid = GetReportGrid()) OnTableOpened(grid->GetStock(), 0);
  return CTableBaseWnd::ResetTable(a, b);
}

// Covers 134 to 137 and 144, wider than HasReportGrid; for other kinds the buttons set in the
// constructor remain.
void CTableBaseWndReportAnalysis::OnTableOpened(const DisplayRequest& record, int) {
  if ((record.kind >= kWndIndicatorRanking && record.kind <= kConditionResult) || record.kind == kHotBlocks)
    m_nCategoryButtons = 0;
}

LRESULT CTableBaseWndReportAnalysis::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == CGridReportAnalysisBase::BarCommandMessage)
    return IsTableValid() ? m_pGrid->SendMessage(message, wParam, lParam) : 0;
  return CTableBaseWnd::WindowProc(message, wParam, lParam);
}
