/*
 * Turns a settlement answer into grids and tables and draws them as a statement, in one run or
 * page by page. SetReportData fills the sections, row counts and flags that decide what is shown;
 * it reads m_reportType, which has to be set before. DrawBody plans the pages outside screen mode,
 * draws, and leaves the height it reached in m_contentHeight. PreparePages derives the page count
 * from a content height and the plan, and the next DrawBody reads that count to choose between the
 * whole statement and one planned page. SectionHeight repeats the drawing code's sums, so the two
 * must change together.
 */
#include "client/queries/StatementReport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "client/business/CodeTableMgr.h"
#include "client/foundation/Formatting.h"

namespace {

// Selects the branch of ValueOf; kAsReceived has no case there and takes the default, which
// returns the text unchanged.
enum ValueForm { kAsReceived, kAmount, kByField, kDate, kAccessWay };

// The field is the lookup key into the answer's rows and, for kByField, also the name by which
// FormatFieldByName picks the format.
struct Column {
  const char* caption;
  const char* field;
  ValueForm form;
};

// Weights are either empty, which leaves the table's own column widths alone, or hold one number
// per column: 8 for the matches, 6 for the fund in/out table. A new column in those two needs a
// new weight.
struct TableDef {
  const char* caption;
  const char* unit;
  std::vector<Column> columns;
  std::vector<int> weights;
};

// The tables are built on the first call and live until the program ends, so the returned
// reference stays valid. A section without a case, a grid section included, gets the fund in/out
// definition; callers pass table sections.
const TableDef& DefOf(CRYJDReport::Section section) {
  static const TableDef storage{"库存信息",
                                "单位:克",
                                {{"交割品种", "variety_id", kByField},
                                 {"上期库存", "last_amt", kByField},
                                 {"可用库存", "curr_can_use", kByField},
                                 {"待提库存", "app_froz_amt", kByField},
                                 {"质押库存", "impawn_amt", kByField},
                                 {"冻结库存", "froz_amt", kByField},
                                 {"本期买入", "buy_amt", kByField},
                                 {"本期卖出", "sell_amt", kByField},
                                 {"本期存入", "in_amt", kByField},
                                 {"本期提出", "out_amt", kByField},
                                 {"库存总量", "curr_amt", kByField}},
                                {}};
  static const TableDef defer{"延期持仓信息",
                              "数量:手  金额:元",
                              {{"合约代码", "prod_code", kAsReceived},
                               {"持仓方向", "long_short", kAsReceived},
                               {"上期持仓", "last_amt", kAsReceived},
                               {"本期开仓", "open_amt", kAsReceived},
                               {"本期平仓", "cov_amt", kAsReceived},
                               {"本期交收", "deli_amt", kAsReceived},
                               {"中立仓建仓", "mid_deli_amt", kAsReceived},
                               {"本期持仓量", "curr_amt", kAsReceived},
                               {"开仓均价", "open_price", kAmount},
                               {"持仓均价", "hold_price", kAmount}},
                              {}};
  static const TableDef profit{"本期盈亏信息",
                               "单位:元",
                               {{"合约代码", "prod_code", kAsReceived},
                                {"本期结算价", "settle_price", kAmount},
                                {"本期盈亏", "market_surplus", kAmount}},
                               {}};
  static const TableDef match{"成交流水",
                              "数量:手  金额:元",
                              {{"成交编号", "match_no", kAsReceived},
                               {"报单号", "order_no", kAsReceived},
                               {"合约代码", "prod_code", kAsReceived},
                               {"交易方向", "exch_code", kAsReceived},
                               {"成交价格", "match_price", kAmount},
                               {"成交数量", "match_amt", kAsReceived},
                               {"成交金额", "match_bal", kAmount},
                               {"手续费", "exch_fare", kAmount}},
                              {170, 100, 100, 100, 100, 100, 100, 100}};
  static const TableDef fundFlow{"出入金流水",
                                 "",
                                 {{"交易日期", "exch_date", kDate},
                                  {"交易流水号", "serial_no", kAsReceived},
                                  {"存取方向", "access_way", kAccessWay},
                                  {"发生金额", "exch_bal", kAmount},
                                  {"银行日期", "bk_date", kDate},
                                  {"银行流水号", "bk_seq_no", kAsReceived}},
                                 {100, 100, 100, 100, 100, 200}};
  switch (section) {
    case CRYJDReport::kStorage:
      return storage;
    case CRYJDReport::kDefer:
      return defer;
    case CRYJDReport::kProfit:
      return profit;
    case CRYJDReport::kMatch:
      return match;
    default:
      return fundFlow;
  }
}

// Text that is empty or no number becomes 0 through atof and is formatted as a zero amount. A
// caller that wants a blank has to test for it first, as BuildCustomerInfo does.
std::string Amount(const std::string& text) { return FormatAmount(atof(text.c_str()), 2); }

std::string ValueOf(const Column& column, const std::string& text) {
  switch (column.form) {
    case kAmount:
      return Amount(text);
    case kByField:
      return FormatFieldByName(column.field, text);
    case kDate:
      return FormatDateText(text);
    case kAccessWay:
      return CCodeTableMgr::GetCodeName("access_way", text);
    default:
      return text;
  }
}

// The position in its list decides where a cell lands: entry i goes to column i % 3, row i / 3, so
// entry 4 is the middle cell of the second row.
struct GridCell {
  const char* label;
  const char* field;
};

// need_bal has to stay last, because BuildCustomerInfo formats the last entry as an amount and
// passes the others through as text.
const std::vector<GridCell> kCustomerCells = {{"交易编码", "acct_no"},   {"客户名称", "cust_abbr"},
                                              {"代理机构", "branch_id"}, {"银行账号", "account_no"},
                                              {"风险度", "risk_index"},  {"追缴资金", "need_bal"}};
// Seventeen entries at three to a row take six rows, the last with one cell free; m_fundRows has
// to cover that and the sixteen monthly entries too. The field strings are lookup keys, so their
// spelling has to match the answer.
const std::vector<GridCell> kDailyFundCells = {{"上期余额", "last_bal"},
                                               {"本期持仓保证金", "margin"},
                                               {"交割保证金", "deli_margin"},
                                               {"本期余额", "curr_bal"},
                                               {"溢短备付金", "reserve"},
                                               {"基础保证金", "base_margin"},
                                               {"本期可用", "curr_can_use"},
                                               {"交割准备金", "deli_prepare"},
                                               {"法律冻结", "long_froz"},
                                               {"提货保证金", "take_margin"},
                                               {"仓储保证金", "stor_fare_froz"},
                                               {"上期持仓保证金", "last_margin"},
                                               {"上期提货保证金", "last_take_margin"},
                                               {"上期仓储保证金", "last_stor_fare_froz"},
                                               {"上日充抵额度", "last_offset_quota"},
                                               {"当日充抵额度", "today_offset_quota"},
                                               {"当日剩余充抵额度", "today_avaliable_offset_quota"}};
// Order and captions differ from the daily list even where the field is the same: margin has
// another caption here. A change to one list does not carry over to the other.
const std::vector<GridCell> kMonthlyFundCells = {{"上期余额", "last_bal"},
                                                 {"本期余额", "curr_bal"},
                                                 {"本期可用", "curr_can_use"},
                                                 {"交易保证金", "margin"},
                                                 {"溢短备付金", "reserve"},
                                                 {"交割准备金", "deli_prepare"},
                                                 {"交割保证金", "deli_margin"},
                                                 {"基础保证金", "base_margin"},
                                                 {"法律冻结", "long_froz"},
                                                 {"上期持仓保证金", "last_margin"},
                                                 {"上期提货保证金", "last_take_margin"},
                                                 {"上期仓储保证金", "last_stor_fare_froz"},
                                                 {"提货保证金", "take_margin"},
                                                 {"仓储保证金", "stor_fare_froz"},
                                                 {"上期剩余充抵额度", "last_avaliable_offset_quota"},
                                                 {"本期剩余充抵额度", "today_avaliable_offset_quota"}};
// BuildFundDetail adds up these 24 fields for the net, so an entry added here changes the sum as
// well as the layout, and its arrays of 25 have no room for another.
const std::vector<GridCell> kFundDetailCells = {{"存入金额", "in_bal"},          {"转出金额", "out_bal"},
                                                {"买入金额", "buy_bal"},         {"卖出金额", "sell_bal"},
                                                {"本期盈亏", "surplus"},         {"交易手续费", "exch_fare"},
                                                {"交割手续费", "deli_fare"},     {"质押登记费", "impawn_fare"},
                                                {"租借登记费", "lend_fare"},     {"溢短金额", "diff_bal"},
                                                {"品种升贴水", "variety_agio"},  {"条块升贴水", "item_agio"},
                                                {"品牌升贴水", "brand_agio"},    {"白银滞纳金", "ag_late_fare"},
                                                {"白银罚款", "ag_amerce"},       {"仓储费", "storage_fee"},
                                                {"运保费", "trans_fee"},         {"超期费", "over_due_fee"},
                                                {"递延费", "defer_fee"},         {"违约金", "breach_fee"},
                                                {"入账利息", "incr_inte"},       {"询价登记费", "inquiryspotreg_fee"},
                                                {"拆借手续费", "interbank_fee"}, {"拆借利息", "interbank_interest"}};

// The grid's labels and values from row 0 of a list; values as amounts when
// `amounts`, else as received.
void FillGrid(CReportGrid& grid, const std::vector<GridCell>& cells, const HashtableMsg& list, bool amounts) {
  std::vector<CString> labels, values;
  for (const GridCell& cell : cells) {
    labels.emplace_back(cell.label);
    // BuildCustomerInfo also comes here with a list that has no row, so this read has to give
    // empty text in that case.
    const std::string text = list.GetString(0, cell.field);
    values.emplace_back((amounts ? Amount(text) : text).c_str());
  }
  grid.SetTexts(labels.data(), static_cast<int>(labels.size()), CReportGrid::kLabel);
  grid.SetTexts(values.data(), static_cast<int>(values.size()), CReportGrid::kValue);
}

// The page groups: the sections of each, in drawing order.
const std::vector<CRYJDReport::Section>& GroupSections(int group) {
  // The order within a group is the drawing order, and a group's start is a page break in
  // PlanPages. The index is not checked; callers stay within 0 to 2.
  static const std::vector<CRYJDReport::Section> groups[3] = {
      {CRYJDReport::kTitle, CRYJDReport::kCustomer, CRYJDReport::kFund, CRYJDReport::kFundDetail, CRYJDReport::kStorage,
       CRYJDReport::kDefer},
      {CRYJDReport::kProfit, CRYJDReport::kMatch},
      {CRYJDReport::kFundFlow}};
  return groups[group];
}

constexpr int kTitlePoints = 20;
// The scroll range of the screen view reaches this far past the content.
constexpr int kScrollSlack = 50;
}  // namespace

CRYJDReport::CRYJDReport() { Reset(); }

// Clears flags, counts and the plan but not the grids and tables. Old texts may remain in the fund
// grids; they stay out of sight because IsPresent goes by the flags. The last export path is kept.
void CRYJDReport::Reset() {
  m_scaleX = m_scaleY = 1.0;
  m_netText.Empty();
  m_customerPresent = m_fundPresent = m_fundDetailPresent = false;
  m_storageRows = m_deferRows = m_profitRows = m_matchRows = m_fundFlowRows = 0;
  m_plan.clear();
}

// Sections without a case, the grid sections included, fall through to the fund in/out table, so
// the section should be kStorage or later.
CReportTable& CRYJDReport::TableOf(Section section) {
  switch (section) {
    case kStorage:
      return m_storage;
    case kDefer:
      return m_defer;
    case kProfit:
      return m_profit;
    case kMatch:
      return m_match;
    default:
      return m_fundFlow;
  }
}

const CReportTable& CRYJDReport::Table(Section section) const {
  // Casting const away is harmless here: TableOf just picks a member, and the caller gets it back
  // as const.
  return const_cast<CRYJDReport*>(this)->TableOf(section);
}

// A section other than the two fund grids yields the customer grid.
const CReportGrid& CRYJDReport::Grid(Section section) const {
  return section == kFund ? m_fund : section == kFundDetail ? m_fundDetail : m_customer;
}

// Gives 0 for the title and the grids. DrawGroup and PlanPages hand that 0 on as the row count,
// which DrawSection ignores for those sections.
int CRYJDReport::SectionRows(Section section) const {
  switch (section) {
    case kStorage:
      return m_storageRows;
    case kDefer:
      return m_deferRows;
    case kProfit:
      return m_profitRows;
    case kMatch:
      return m_matchRows;
    case kFundFlow:
      return m_fundFlowRows;
    default:
      return 0;
  }
}

// DrawGroup and PlanPages both ask here, so the continuous drawing and the page plan leave out the
// same sections.
bool CRYJDReport::IsPresent(Section section) const {
  switch (section) {
    case kTitle:
      return true;
    case kCustomer:
      return true;  // drawn with empty values when its list has no row
    case kFund:
      return m_fundPresent;
    case kFundDetail:
      return m_fundDetailPresent;
    default:
      return SectionRows(section) > 0;
  }
}

void CRYJDReport::SetReportData(const RspQueryReportData& data) {
  // Has to come first: BuildFundInfo and BuildFundDetail return early on an empty list and would
  // otherwise leave the previous statement's flags set.
  Reset();
  BuildCustomerInfo(data.AcctSettleRisk);
  BuildFundInfo(data.AcctSettleFund);
  BuildFundDetail(data.AcctSettleFundDetail);
  BuildTable(kStorage, data.AcctSettleStorage);
  BuildTable(kDefer, data.AcctSettleDefer);
  BuildTable(kProfit, data.AcctSettleSurplus);
  BuildTable(kMatch, data.AcctSettleMatchFlow);
  BuildTable(kFundFlow, data.AcctSettleFundInOutFlow);
}

void CRYJDReport::BuildCustomerInfo(const HashtableMsg& list) {
  m_customer.SetSize(3, m_customerRows);
  m_customer.SetLabelShare(0.3);
  FillGrid(m_customer, kCustomerCells, list, false);
  // The sum to pay in is an amount; without a row it stays empty.
  const int need = static_cast<int>(kCustomerCells.size()) - 1;
  // One element for each entry of kCustomerCells. FillGrid has just stored the values as received;
  // they are read back so that the last can be replaced and the set written again.
  CString values[6];
  for (int i = 0; i < need; ++i) values[i] = m_customer.GetCellText(i % 3, i / 3, CReportGrid::kValue);
  // Amount would turn a missing sum into a zero amount, so without a row the element is left as
  // the empty CString it starts as.
  if (list.size() > 0) values[need] = Amount(list.GetString(0, kCustomerCells[need].field)).c_str();
  m_customer.SetTexts(values, need + 1, CReportGrid::kValue);
  // With six entries need is 5, which is column 2, row 1: the last cell of the second row.
  m_customer.SetAlignment(need % 3, need / 3, CReportGrid::kValue, kGridAlignRight);
  m_customerPresent = list.size() > 0;
}

// An empty list leaves the flag false from Reset, and the section is dropped from the drawing and
// the plan.
void CRYJDReport::BuildFundInfo(const HashtableMsg& list) {
  if (list.size() == 0) return;
  m_fund.SetSize(3, m_fundRows);
  m_fund.SetLabelShare(0.5);
  FillGrid(m_fund, m_reportType == kReportMonthly ? kMonthlyFundCells : kDailyFundCells, list, true);
  m_fund.SetAllAlignments(CReportGrid::kValue, kGridAlignRight);
  m_fundPresent = true;
}

// Fills the movements, then adds one more row below them with their net. An empty list leaves the
// section out and the net text empty.
void CRYJDReport::BuildFundDetail(const HashtableMsg& list) {
  if (list.size() == 0) return;
  m_fundDetail.SetSize(3, m_fundDetailRows + 1);
  m_fundDetail.SetLabelShare(0.5);
  // Rows count from 0, so index m_fundDetailRows is the extra row set up above, which takes a
  // single label and value.
  m_fundDetail.MergeLeft(m_fundDetailRows, 0, 2);
  m_fundDetail.SetAllAlignments(CReportGrid::kValue, kGridAlignRight);
  FillGrid(m_fundDetail, kFundDetailCells, list, true);
  double sum = 0;
  // The sum uses the fields as received, signs and further decimals included, not the formatted
  // texts. Three fields of 0.004 add up to 0.012 and show as 0.01, though each rounds to 0.00.
  for (const GridCell& cell : kFundDetailCells) sum += atof(list.GetString(0, cell.field).c_str());
  char plain[64];
  // The sum goes through plain text so that Amount gives the net the same format as the cells
  // above it.
  snprintf(plain, sizeof plain, "%.2f", sum);
  m_netText = Amount(plain).c_str();
  // The first cell of the extra row: with 8 rows of 3 the movements fill 0 to 23 and the net is
  // 24. The arrays below hold 25 texts, so m_fundDetailRows must not exceed 8.
  const int net = m_fundDetailRows * 3;
  CString labels[25], values[25];
  // SetTexts takes the texts from the first cell on, so the 24 before the net are read back and
  // written again with it.
  for (int i = 0; i < net; ++i) {
    labels[i] = m_fundDetail.GetCellText(i % 3, i / 3, CReportGrid::kLabel);
    values[i] = m_fundDetail.GetCellText(i % 3, i / 3, CReportGrid::kValue);
  }
  labels[net] = "轧差";
  values[net] = m_netText;
  m_fundDetail.SetTexts(labels, net + 1, CReportGrid::kLabel);
  m_fundDetail.SetTexts(values, net + 1, CReportGrid::kValue);
  m_fundDetailPresent = true;
}

// Sizes the table to the list, fills in captions and formatted values, and records the row count.
// An empty list gives a table of zero rows, which IsPresent then hides.
void CRYJDReport::BuildTable(Section section, const HashtableMsg& list) {
  const TableDef& def = DefOf(section);
  const int rows = static_cast<int>(list.size());
  const int columns = static_cast<int>(def.columns.size());
  CReportTable& table = TableOf(section);
  table.SetSize(columns, rows);
  std::vector<CString> captions;
  for (const Column& column : def.columns) captions.emplace_back(column.caption);
  // Index 1 is the settlement price column of the profit table; moving that column in DefOf means
  // changing the index here.
  if (section == kProfit && m_reportType == kReportMonthly) captions[1] = "期末结算价";
  table.SetHeaderTexts(captions.data(), columns);
  if (!def.weights.empty()) table.SetWeights(def.weights.data(), static_cast<int>(def.weights.size()));
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      const Column& c = def.columns[column];
      table.SetCellText(column, row, ValueOf(c, list.GetString(row, c.field)).c_str());
    }
  // These counts are what SectionRows and IsPresent go by; a table whose count is not stored here
  // would be filled but not drawn.
  switch (section) {
    case kStorage:
      m_storageRows = rows;
      break;
    case kDefer:
      m_deferRows = rows;
      break;
    case kProfit:
      m_profitRows = rows;
      break;
    case kMatch:
      m_matchRows = rows;
      break;
    default:
      m_fundFlowRows = rows;
      break;
  }
}

// ---- drawing ----

void CRYJDReport::DrawTitle(int& y, CDC* dc) {
  CFont font;
  CreateReportFont(font, kTitlePoints, dc);
  CFont* previous = dc->SelectObject(&font);
  CRect rect(0, 0, m_pageWidth, ScaleY(m_titleHeight));
  dc->DrawText(m_title, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  dc->MoveTo(m_sideMargin, ScaleY(m_titleHeight));
  dc->LineTo(m_pageWidth - m_sideMargin, ScaleY(m_titleHeight));
  y += ScaleY(m_titleHeight) + ScaleY(m_rowHeight);
  // The old font goes back before the local one is destroyed, since GDI must not delete a font
  // still selected in a device context.
  dc->SelectObject(previous);
}

// firstRow and rows matter for tables alone; a grid is drawn whole. Each branch moves y past what
// it drew.
void CRYJDReport::DrawSection(int& y, CDC* dc, Section section, int firstRow, int rows) {
  switch (section) {
    case kTitle:
      DrawTitle(y, dc);
      return;
    case kCustomer:
      DrawSectionCaption(y, dc, "客户信息", "金额:元");
      // The 3 is the number of row heights and matches the 3 in SectionHeight; a change to one
      // needs the other.
      DrawGridSection(y, m_customer, dc, 3);
      return;
    case kFund:
      DrawSectionCaption(y, dc, "资金信息", "单位:元");
      DrawGridSection(y, m_fund, dc, m_fundRows);
      return;
    case kFundDetail:
      DrawSectionCaption(y, dc, "资金发生明细", "单位:元");
      DrawGridSection(y, m_fundDetail, dc, m_fundDetailRows + 1);
      return;
    default: {
      const TableDef& def = DefOf(section);
      // Runs for each piece, so a table that continues on another page gets its caption again.
      DrawSectionCaption(y, dc, def.caption, def.unit);
      DrawTablePart(y, TableOf(section), dc, firstRow, rows);
    }
  }
}

// Draws the group without regard to page bottoms, tables with their full row count. The end of the
// first group is kept as the bottom of page one.
void CRYJDReport::DrawGroup(int& y, CDC* dc, int group) {
  for (Section section : GroupSections(group))
    if (IsPresent(section)) DrawSection(y, dc, section, 0, SectionRows(section));
  if (group == 0) m_page1Bottom = y;
}

// The height a section takes when drawn: caption line, rows and the gap after it. The parts are
// scaled one by one, as in DrawTitle, because scaling a sum could round differently.
int CRYJDReport::SectionHeight(CDC* dc, Section section, int firstRow, int rows) {
  switch (section) {
    case kTitle:
      return ScaleY(m_titleHeight) + ScaleY(m_rowHeight);
    case kCustomer:
      return ScaleY(m_rowHeight) + 3 * ScaleY(m_rowHeight) + ScaleY(m_sectionGap);
    case kFund:
      return ScaleY(m_rowHeight) + m_fundRows * ScaleY(m_rowHeight) + ScaleY(m_sectionGap);
    case kFundDetail:
      return ScaleY(m_rowHeight) + (m_fundDetailRows + 1) * ScaleY(m_rowHeight) + ScaleY(m_sectionGap);
    default: {
      CReportTable& table = TableOf(section);
      // The table is placed before its rows are measured, so measuring changes the table even
      // though nothing is drawn.
      PlaceTable(0, table);
      return ScaleY(m_rowHeight) + table.RowsHeight(dc, firstRow, rows) + ScaleY(m_sectionGap);
    }
  }
}

// Each page group starts a page; a section that does not fit the rest of a
// page starts the next one, and a table goes on there with the rows that
// did not fit. The footer's lines stay clear.
void CRYJDReport::PlanPages(CDC* dc) {
  m_plan.clear();
  const int lineHeight = dc->GetTextExtent("第").cy;
  // Keeps three text lines free, measured in the font selected at this moment. A page of 1000 with
  // lines of 20 leaves 940; the minimum of 1 covers a page too low for even that.
  const int usable = std::max(m_pageHeight - 3 * lineHeight, 1);
  // The fund in/out table is alone in the last group, so without its rows the group is skipped and
  // adds no page.
  const int groups = m_fundFlowRows > 0 ? 3 : 2;
  for (int group = 0; group < groups; ++group) {
    m_plan.emplace_back();
    int y = 0;
    for (Section section : GroupSections(group)) {
      if (!IsPresent(section)) continue;
      const int rows = SectionRows(section);
      // Relies on the order of the Section enum: the title and grids come before kStorage, the
      // tables from there on.
      const bool table = section >= kStorage;
      if (!table || rows == 0) {
        const int height = SectionHeight(dc, section, 0, rows);
        // With 940 usable, y at 700 and a height of 300, the section moves to a new page. At y 0
        // it is placed even when too high, since a fresh page would give no more room.
        if (y > 0 && y + height > usable) {
          m_plan.emplace_back();
          y = 0;
        }
        m_plan.back().push_back({section, 0, rows});
        y += height;
        continue;
      }
      int first = 0;
      while (first < rows) {
        // Counts how many rows fit, caption and gap included. With 940 usable, y at 500, 100 for
        // caption and gap and 40 a row, 8 rows reach 920 and a ninth would reach 960, so count
        // ends at 8.
        int count = 0;
        while (first + count < rows && y + SectionHeight(dc, section, first, count + 1) <= usable) ++count;
        // Not even one row fits under the sections above, so the same rows are tried on a new
        // page. y is 0 then, so this branch cannot repeat without end.
        if (count == 0 && y > 0) {
          m_plan.emplace_back();
          y = 0;
          continue;
        }
        count = std::max(count, 1);  // a row taller than a page still gets a page
        m_plan.back().push_back({section, first, count});
        y += SectionHeight(dc, section, first, count);
        // Count is at least 1 here, so first grows and the loop ends.
        first += count;
        // A new page is opened just for rows left over; after the last row the next section may
        // follow on the same page.
        if (first < rows) {
          m_plan.emplace_back();
          y = 0;
        }
      }
    }
  }
}

// Draws everything or the one planned page that info asks for, and may switch the print mode at
// the end.
void CRYJDReport::DrawBody(CDC* dc, CPrintInfo* info) {
  int y = 0;
  // The plan depends on the device's measures, so it is made anew for each drawing outside screen
  // mode.
  if (m_printMode != kPrintScreen) PlanPages(dc);
  // A page count of 1 means one continuous run. While printing from the preview, a marker of 1
  // forces the same, whatever the count.
  const bool whole = m_printMode == kPrintFromPreview ? (m_pageCount == 1 || m_printMarker == 1) : m_pageCount == 1;
  if (whole || m_plan.empty()) {
    for (int group = 0; group < 3; ++group) DrawGroup(y, dc, group);
  } else {
    const UINT page = info ? info->m_nCurPage : 1;
    // Pages count from 1 and the plan from 0. Page 0 is taken as the first, and page 5 of a plan
    // of three gives index 2, the last one.
    const std::size_t index = std::min<std::size_t>(page == 0 ? 0 : page - 1, m_plan.size() - 1);
    bool fundFlow = false;
    for (const Piece& piece : m_plan[index]) {
      DrawSection(y, dc, piece.section, piece.firstRow, piece.rows);
      fundFlow = fundFlow || piece.section == kFundFlow;
    }
    if (index == 0) m_page1Bottom = y;
    // A print from the preview hands the report back to the preview after
    // the page of the fund in/out table.
    if (m_printMode == kPrintFromPreview && index + 1 == m_plan.size() && fundFlow) {
      m_printMarker = 1;
      m_printMode = kPrintPreview;
    }
  }
  // The height of this run: the whole statement when drawn in one go, otherwise just the planned
  // page.
  m_contentHeight = y;
}

// Sets the page count that the next DrawBody goes by. contentHeight is read first and then
// enlarged for the caller.
void CRYJDReport::PreparePages(CPrintInfo* info, int& contentHeight) {
  short pages = 1;
  // Just the two preview modes split into pages, and just when the content is higher than a page:
  // 1500 on a page of 1000 with three planned pages gives 3. Otherwise the count stays 1.
  if ((m_printMode == kPrintPreview || m_printMode == kPrintFromPreview) && contentHeight > m_pageHeight)
    pages = static_cast<short>(std::max<std::size_t>(m_plan.size(), 1));
  if (info) info->SetMaxPage(pages);
  m_pageCount = pages;
  // A marker above 1 keeps DrawBody on the page-by-page path until it sets the marker back to 1.
  if (pages > 1 && m_printMode == kPrintFromPreview) m_printMarker = pages;
  // Added after the comparison, so the slack cannot cause an extra page. It is added on each call,
  // so the caller should pass a fresh height.
  contentHeight += kScrollSlack;
}
