#include "quotation/reports/ReportAnalysisGrid.h"

#include "quotation/foundation/config/RegisteredMessages.h"

IMPLEMENT_DYNCREATE(CGridReportAnalysisBase, CGridTableReport)

namespace {
constexpr int kNothingListed = 3;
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
  text.Format("%s: %d", GetStock().GetName().GetString(), GetRowStockCount());
  return text;
}

int CGridReportAnalysisBase::OpenReport(const DisplayRequest* record, int) {
  if (!record) return 0;
  SetStock(*record);
  ShowRows();
  return kNothingListed;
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
    }
    m_rows.RemoveAll();
    ShowRows();
    m_running = true;
    return reinterpret_cast<LRESULT>(&m_request);
  }
  switch (code) {
    case RangeCode:
      return reinterpret_cast<LRESULT>(&m_range);
    case indicators::CalcReportCode::Progress: {
      const auto* progress = reinterpret_cast<const indicators::CalcProgress*>(lParam);
      if (m_running && progress && progress->result && progress->current) m_rows.Add(progress->current);
      return 0;
    }
    case indicators::CalcReportCode::End:
      if (!m_running) return 0;
      m_running = false;
      ShowRows();
      return 0;
    default:
      return 0;
  }
}
