#include "quotation/reports/ReportAnalysisGrid.h"

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>

#include "platform/winstr.h"

#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/reports/RangeDialog.h"
#include "quotation/reports/TableBaseWndReportAnalysis.h"

IMPLEMENT_DYNCREATE(CGridReportAnalysisBase, CGridTableReport)

namespace {
constexpr int kAnalysisNothingListed = 3;
constexpr UINT kIndicatorRanking = 29881, kStrengthReport = 29908, kPhaseSort = 29928;
constexpr int32_t kRankingKind = 134, kStrengthKind = 135;
constexpr UINT kFirstInterval = 29924, kLastInterval = 29927;
}  // namespace

UINT CGridReportAnalysisBase::ReportCommand() const {
  switch (GetStock().kind) {
    case kRankingKind:
      return kIndicatorRanking;
    case kStrengthKind:
      return kStrengthReport;
    default: {
      const UINT variant = static_cast<UINT>(static_cast<uint16_t>(m_variant));
      return variant >= kFirstInterval && variant <= kLastInterval ? variant : kPhaseSort;
    }
  }
}

CString CGridReportAnalysisBase::GetDescription() const {
  CString text;
  for (const auto& area : m_range) {
    if (!area) continue;
    if (!text.IsEmpty()) text += ",";
    text += area->name;
  }
  return text;
}

void CGridReportAnalysisBase::ShowAreas() {
  auto* window = dynamic_cast<CTableBaseWndReportAnalysis*>(GetParent());
  AnalysisPageSite* site = window ? window->PageSite() : nullptr;
  if (site && site->HasInfoBar()) site->SetInfoField(10221, GetDescription());
}

void CGridReportAnalysisBase::RestartCalculation() {
  if (!m_running) {
    m_rows.RemoveAll();
    ShowRows();
  }
  // the page frame takes the start code to the channel, as a child frame
  if (CFrameWnd* page = GetParentFrame())
    page->PostMessage(RegisteredMessage(MessageId::CompileData), ReportCommand(), 0);
}

void CGridReportAnalysisBase::TraceRows() {
  if (!getenv("QUOTATION_TRACE")) return;
  std::string codes;
  for (INT_PTR i = 0; i < m_rows.GetSize(); i++)
    if (m_rows[i]) codes += std::string(codes.empty() ? "" : " ") + m_rows[i]->GetCode().GetString();
  printf("Quotation: the report \"%s\" over \"%s\" ended with %d rows: %s\n",
         platform::GbkToUtf8(static_cast<const char*>(GetTitle())).c_str(),
         platform::GbkToUtf8(static_cast<const char*>(GetDescription())).c_str(), static_cast<int>(m_rows.GetSize()),
         codes.c_str());
  fflush(stdout);
}

void CGridReportAnalysisBase::OnRangeCommand() {
  CDlgIncluedStock dialog(this);
  if (dialog.DoModal() != IDOK) return;
  ShowAreas();
  RestartCalculation();
}

int CGridReportAnalysisBase::OpenReport(const DisplayRequest* record, int) {
  if (!record) return 0;
  SetStock(*record);
  ShowRows();
  return kAnalysisNothingListed;
}

void CGridReportAnalysisBase::ShowRows() {
  if (m_rows.IsEmpty()) TruncateRowStocks();
  else SetRowStocks(m_rows);
  GridTableInit fill;
  fill.options = TableInit::RowList;
  InitTable(fill);
  if (GetPendingRows() > 0) SetDataRows(GetPendingRows(), 0);
  if (GetSafeHwnd()) Invalidate(FALSE);
}

LRESULT CGridReportAnalysisBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisteredMessage(MessageId::CompileData)) return OnCompileData(wParam, lParam);
  if (message == BarCommandMessage) {
    m_barCommands.push_back(static_cast<UINT>(wParam));
    if (wParam == RangeCommand) OnRangeCommand();
    return 1;
  }
  return CGridTableReport::WindowProc(message, wParam, lParam);
}

LRESULT CGridReportAnalysisBase::OnCompileData(WPARAM code, LPARAM lParam) {
  if (compiledata::IsAnalysisReportCode(static_cast<uint32_t>(code))) {
    // a run already under way keeps its request
    if (m_running) return 0;
    m_request = indicators::FormulaCalcRequest();
    m_request.range = &m_range;
    if (m_condition) {
      m_request.flags = indicators::CalcFlag::Single;
      m_request.single = m_condition;
    } else {
      // every instrument of the range is reported, with the report's
      // columns (none of their own yet)
      m_request.flags = indicators::CalcFlag::TechSort;
      m_request.columns = &m_columns;
    }
    m_rows.RemoveAll();
    ShowRows();
    m_running = true;
    return reinterpret_cast<LRESULT>(&m_request);
  }
  switch (code) {
    case RangeCode:
      return reinterpret_cast<LRESULT>(&m_range);
    case NewRangeCode: {
      const auto* areas = reinterpret_cast<const std::vector<std::unique_ptr<StockArea>>*>(lParam);
      if (!areas) return 0;
      m_range.clear();
      for (const auto& area : *areas)
        if (area) m_range.push_back(std::make_unique<StockArea>(*area));
      return 1;
    }
    case indicators::CalcReportCode::Progress: {
      const auto* progress = reinterpret_cast<const indicators::CalcProgress*>(lParam);
      if (m_running && progress && progress->result && progress->current) m_rows.Add(progress->current);
      return 0;
    }
    case indicators::CalcReportCode::End:
      if (!m_running) return 0;
      m_running = false;
      ShowRows();
      TraceRows();
      return 0;
    default:
      return 0;
  }
}

void CGridReportAnalysisBase::NoteListedStocks(const ListedStocks& listed) {
  CGridTableReport::NoteListedStocks(listed);
  m_notedRows.Note(m_rows, listed);
}

void CGridReportAnalysisBase::RefindListedStocks() {
  CGridTableReport::RefindListedStocks();
  m_notedRows.Refind(m_rows);
}
