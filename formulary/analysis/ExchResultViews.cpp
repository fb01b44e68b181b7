// The evaluation's result file ".exh" and the lists of its runs, stocks and
// deals.
#include <algorithm>
#include <vector>

#include "formulary/analysis/ExchCalcMain.h"
#include "formulary/manager/FormularyState.h"
#include "quotation/controls/dialogs/Edits.h"

namespace {

constexpr char kResultFilter[] = "评测文件(*.exh)|*.exh|所有文件(*.*)|*.*||";
constexpr UINT kResultBuffer = 4096;

// The value is already a percentage and is not scaled here: 12.5 gives "12.50%".
CString Percent(double value) {
  CString text;
  text.Format("%.2f%%", value);
  return text;
}

// The five values of a stock row or a run row, from the second column on.
void SetValueColumns(CListCtrl* list, int row, const TCaclOneStockResult& r) {
  // The column order 1 to 5 is the one TCaclOneStockResult::GetValue numbers its kinds by, with
  // net profit rate as its default. Change both together.
  CString trades;
  trades.Format("%d次", r.m_nTrades);
  list->SetItemText(row, 1, Percent(r.m_dNetProfitRate));
  list->SetItemText(row, 2, Percent(r.m_dYearReturn));
  list->SetItemText(row, 3, Percent(r.m_dWinRate));
  list->SetItemText(row, 4, trades);
  list->SetItemText(row, 5, Percent(r.m_dSuccessRate));
}

// Deletes column 0 again and again, since the rest move down one place each time, until
// DeleteColumn fails on a list without columns. The Init methods call it so that a second call
// does not double the columns.
void DeleteColumns(CListCtrl* list) {
  while (list->DeleteColumn(0)) {
  }
}

}  // namespace

// ---- the result file

void CExchCalcMain::SerializeResultFile(CArchive& ar, CMapVariabile* formulas) {
  // The same calls serve both directions, so their order is the file format: header, model, buy,
  // sell, one run, optimisation. A step moved or added makes existing files unreadable.
  SerializeHeader(ar, formulas);
  m_Model.Serialize(ar);
  m_Buy.Serialize(ar);
  m_Sell.Serialize(ar);
  if (ar.IsStoring()) {
    // One run alone is stored: its totals, then a count and its flows. Without a run an empty one
    // is written, so the layout stays the same for the loading branch. Parameter values are not
    // written here.
    TExchCaclResult* run = GetResult(-1);
    TExchCaclResult empty;
    if (!run) run = &empty;
    run->m_Total.Serialize(ar);
    ar << (int)run->m_arFlows.GetSize();
    for (INT_PTR i = 0; i < run->m_arFlows.GetSize(); i++) run->m_arFlows[i]->Serialize(ar);
  } else {
    ClearData();
    auto* run = new TExchCaclResult;
    // The run is handed over before it is filled, so the reads below work on a run that already
    // belongs to the evaluation.
    AddRun(run);
    run->m_Total.Serialize(ar);
    int flows = 0;
    ar >> flows;
    // A negative count can only come from a damaged file; throwing stops the load before the later
    // fields are read from a wrong position.
    if (flows < 0) AfxThrowArchiveException(CArchiveException::badIndex);
    for (int i = 0; i < flows; i++) {
      auto* flow = new TDealFlowStock;
      // Added before it is read: if Serialize throws halfway, the run already owns the flow and
      // deletes it with the others.
      run->m_arFlows.Add(flow);
      flow->Serialize(ar);
    }
  }
  m_Optimize.Serialize(ar);
}

// Returns 0 only after the file is written; no run, a cancelled dialog and a file that cannot be
// opened all give 1, so the caller cannot tell them apart.
int CExchCalcMain::SaveResultFile(CWnd* pParent) {
  if (!GetResult(-1)) return 1;  // nothing to save
  CWnd* owner = pParent ? pParent : (m_Notify.m_hWnd ? CWnd::FromHandle(m_Notify.m_hWnd) : nullptr);
  CQelFileDialogBase dialog(FALSE, "exh", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kResultFilter, owner);
  if (dialog.DoModal() != IDOK) return 1;
  CFile file;
  if (!file.Open(dialog.GetPathName(), CFile::modeCreate | CFile::modeWrite)) return 1;
  CArchive ar(&file, CArchive::store, kResultBuffer);
  SerializeResultFile(ar, nullptr);
  // The archive closes first because that flushes its buffer into the file, which must still be
  // open.
  ar.Close();
  file.Close();
  return 0;
}

// ---- the stock result list

void CExchCalcMain::InitStockResultList(CListCtrl* list) {
  if (!list || !list->GetSafeHwnd()) return;
  DeleteColumns(list);
  list->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_FLATSB);
  list->SetImageList(&m_ImageList, LVSIL_SMALL);
  const char* const titles[] = {"股票代码", "利润率", "年回报", "胜率", "交易数", "成功率"};
  for (int i = 0; i < 6; i++) list->InsertColumn(i, titles[i], LVCFMT_LEFT, 80);
}

void CExchCalcMain::FillStockResults(CListCtrl* list) {
  if (!list || !list->GetSafeHwnd()) return;
  list->DeleteAllItems();
  TCaclOneStockResult* total = GetTotal(-1);
  if (total) {
    // Row 0 is the totals and the stocks follow, so stock i of m_arStocks stands in row i + 1.
    std::vector<const TCaclOneStockResult*> rows{total};
    for (INT_PTR i = 0; i < total->m_arStocks.GetSize(); i++) rows.push_back(total->m_arStocks[i]);
    for (size_t i = 0; i < rows.size(); i++) {
      const TCaclOneStockResult& r = *rows[i];
      // The length is bounded because a code that fills all kExchCodeChars characters need not
      // have a terminating zero.
      CString text = i == 0 ? CString("全市场") : CString(r.m_Code.code, (int)strnlen(r.m_Code.code, kExchCodeChars));
      // Image 1 is for a profit and 0 for a loss; a net profit of exactly 0 counts as a profit
      // here, while ComputeStockResult counts a deal of 0 as a loss.
      const int row = list->InsertItem((int)i, text, r.m_dNetProfit >= 0 ? 1 : 0);
      SetValueColumns(list, row, r);
    }
  }
  list->SetFocus();
  list->SetSelectionMark(0);
}

// ---- the deal list

void CExchCalcMain::InitDealList(CListCtrl* list) {
  if (!list || !list->GetSafeHwnd()) return;
  DeleteColumns(list);
  list->SetExtendedStyle(LVS_EX_FULLROWSELECT);
  list->SetImageList(&m_ImageList, LVSIL_SMALL);
  const struct {
    const char* title;
    int width;
  } columns[] = {{"成交日期", 80}, {"股票代码", 80}, {"交易类型", 70},
                 {"成交价", 70},   {"成交量", 70},   {"收益(元)", 80}};
  for (int i = 0; i < 6; i++) list->InsertColumn(i, columns[i].title, LVCFMT_LEFT, columns[i].width);
}

void CExchCalcMain::FillDeals(CListCtrl* list, int nStock) {
  if (!list || !list->GetSafeHwnd()) return;
  list->DeleteAllItems();
  CArray<TDealFlowStock*, TDealFlowStock*>* flows = GetFlows(-1);
  if (!flows) return;
  struct Row {
    const TDealFlowStock* stock;
    const TDealFlowItem* item;
  };
  std::vector<Row> rows;
  // An index outside the flows, such as -1, lists the deals of all stocks; a valid one lists that
  // stock alone.
  const bool all = nStock < 0 || nStock >= flows->GetSize();
  for (INT_PTR s = 0; s < flows->GetSize(); s++) {
    if (!all && s != nStock) continue;
    const TDealFlowStock* stock = flows->GetAt(s);
    for (INT_PTR i = 0; stock && i < stock->m_arFlow.GetSize(); i++) rows.push_back({stock, stock->m_arFlow[i]});
  }
  // Merges the stocks into one time line. The sort must be stable: deals of one date keep the
  // stock order and, within a stock, their order in the flow, so a buy stays before a sale that
  // follows it that day. A single stock keeps its flow order unsorted.
  if (all)
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.item->m_nDate < b.item->m_nDate; });
  for (size_t i = 0; i < rows.size(); i++) {
    const TDealFlowItem& item = *rows[i].item;
    CString text;
    text.Format("%d", item.m_nDate);
    // The date is kept as item data too, so it can be read from a row without parsing the text.
    const int row = list->InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, (int)i, text, 0, 0,
                                     item.m_nKind == DEAL_BUY ? 1 : 0, item.m_nDate);
    list->SetItemText(row, 1, rows[i].stock->m_strName);
    list->SetItemText(row, 2, DealKindText(item.m_nKind));
    text.Format("%.2f", item.m_dPrice);
    list->SetItemText(row, 3, text);
    text.Format("%d", item.m_nVolume);
    list->SetItemText(row, 4, text);
    // A buy has no result yet, so its cell stays blank rather than showing 0.00.
    if (item.m_nKind == DEAL_BUY) text.Empty();
    else text.Format("%.2f", item.m_dProfit);
    list->SetItemText(row, 5, text);
  }
  list->SetSelectionMark(0);
}

// ---- the run list

void CExchCalcMain::InitRunList(CListCtrl* list) {
  if (!list || !list->GetSafeHwnd()) return;
  DeleteColumns(list);
  list->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_FLATSB);
  list->SetImageList(&m_ImageList, LVSIL_SMALL);
  list->InsertColumn(0, "参数", LVCFMT_LEFT, 100);
  const char* const titles[] = {"利润率", "年回报", "胜率", "交易数", "成功率"};
  for (int i = 0; i < 5; i++) list->InsertColumn(i + 1, titles[i], LVCFMT_LEFT, 60);
}

// Gives 1 once the list is filled, and 0 with the list untouched when the run state check fails or
// there is no window.
int CExchCalcMain::FillRuns(CListCtrl* list) {
  if (!g_RunState.Is(-1)) return 0;
  if (!list || !list->GetSafeHwnd()) return 0;
  list->DeleteAllItems();
  for (INT_PTR i = 0; i < m_arResults.GetSize(); i++) {
    const TExchCaclResult* run = m_arResults[i];
    if (!run) continue;
    // The item data is the run's m_nIndex, not its place in m_arResults. The row comes from
    // InsertItem because a skipped null run makes i run ahead of the rows.
    const int row = list->InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, (int)i, run->GetParamText(), 0, 0,
                                     run->m_Total.m_dNetProfit >= 0 ? 1 : 0, run->m_nIndex);
    SetValueColumns(list, row, run->m_Total);
  }
  return 1;
}
