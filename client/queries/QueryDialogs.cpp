/*
 * Builds and runs the paged query windows from a static table, so one dialog class serves each
 * entry. The constructor creates the filter objects an entry describes, the base's start calls
 * RegisterFilters to give them windows, and OnInitDialog then fills them. A query reads the
 * filters back through GetConditions, and answer rows pass through FormatRow and FormatValue
 * before FillRow writes them into the list. The dialog keeps a reference to its entry and pointers
 * to the entry's filters, so the table must outlive the windows and stay unchanged. Two message
 * handlers keep dependent filters in step, and entries with a margin column also get a tooltip
 * over it.
 */
#include "client/queries/QueryDialogs.h"

#include "client/foundation/AmountText.h"
#include "client/business/CodeTableMgr.h"
#include "client/business/DateControls.h"
#include "client/controls/InputLimits.h"
#include "client/business/InstMgr.h"
#include "client/controls/Selectors.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ControlStyling.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/LanguageMgr.h"
#include "client/queries/QueryLayout.h"

namespace {
using K = FilterKind;
using R = CellRule;

constexpr const char* kMarginTip = "大边保证金模式下的预估保证金仅供参考，以实际扣款为准。";

// The code table field stays empty because only the code table combos read it. The last field is
// the request key that GetConditions pairs with the selected instrument's id.
QueryFilterDef Inst(UINT label, UINT control) {
  return {label, "Custom", "Inst", "合约代码", control, K::kInst, "", "prod_code"};
}
QueryFilterDef TradeType(UINT label, UINT control) {
  return {label, "Query", "TradeType", "交易类型", control, K::kTradeType, "", "exch_code"};
}
// The same string fills two roles here: first the code table the combo lists, then the request
// field its choice is sent in.
QueryFilterDef Offset(UINT label, UINT control) {
  return {label, "Query", "Open/Close", "开平标志", control, K::kOffset, "b_offset_flag", "b_offset_flag"};
}
// In a filter list this has to stand before End: CheckPageSize tells the two dates apart only by
// their order, taking the first date filter as the start.
QueryFilterDef Begin(UINT label, UINT control) {
  return {label, "Custom", "BeginDate", "开始日期", control, K::kDate, "", "start_date"};
}
QueryFilterDef End(UINT label, UINT control) {
  return {label, "Custom", "EndDate", "结束日期", control, K::kDate, "", "end_date"};
}

// The code table is null because FormatValue reads it for kCode rules only.
std::vector<ColumnRuleDef> Money(std::initializer_list<const char*> columns) {
  std::vector<ColumnRuleDef> out;
  for (const char* c : columns) out.push_back({c, R::kMoney, nullptr});
  return out;
}
// Rules of `b` land behind those of `a`. FormatValue stops at the first rule for a column, so for
// a column named in both lists the rule from `a` would win.
std::vector<ColumnRuleDef> Join(std::vector<ColumnRuleDef> a, const std::vector<ColumnRuleDef>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Pairs the menu command that opens a window with its description. The command is the lookup key
// and differs from the list id inside `def`: command 1041 has list id 25.
struct CommandDef {
  int command;
  PagedQueryDef def;
};

// Built on the first call, so it is ready even for a caller that runs while other globals are
// still being constructed. Entries are positional: after the rules come the instrument price
// column, the market kind, the notify and date check switches, then margin column, origin and
// overflow columns. Entry 1042 ends in 7, true, false, 11, 10, 15: all market kinds, instrument
// changes heard, no date check, margin tip on column 11 with origin x 10. A new member in the
// middle of PagedQueryDef shifts the values of every entry.
const std::vector<CommandDef>& Defs() {
  static const std::vector<CommandDef> defs = {
      {1041,
       {136,
        "TodOrders",
        "委托/申报查询",
        "AcctEntrFlow",
        25,
        {Inst(1189, 1180),
         TradeType(1187, 1178),
         Offset(1191, 1184),
         {2204, "Custom", "OrderType", "指令类型", 2201, K::kOrderCmd, "", "order_type"}},
        {{"exch_date", R::kDate, nullptr},
         {"market_id", R::kCode, "b_market_id"},
         {"exch_code", R::kCode, "exch_code"},
         {"offset_flag", R::kCode, "b_offset_flag"},
         {"entr_stat", R::kCode, "b_entr_stat"},
         {"e_term_type", R::kCode, "term_type"},
         {"c_term_type", R::kCode, "term_type"},
         {"e_exch_time", R::kTime, nullptr},
         {"c_exch_time", R::kTime, nullptr},
         {"order_type", R::kCode, "b_order_type"}},
        "entr_price",
        7,
        true,
        false,
        -1,
        10,
        0}},
      {1042,
       {137,
        "TodDeals",
        "成交查询",
        "AcctMatchFlow",
        26,
        {Inst(1198, 1197), TradeType(1199, 1194), Offset(1200, 1192)},
        Join({{"exch_date", R::kDate, nullptr},
              {"exch_time", R::kTime, nullptr},
              {"market_id", R::kCode, "b_market_id"},
              {"exch_code", R::kCode, "exch_code"},
              {"offset_flag", R::kCode, "b_offset_flag"},
              {"term_type", R::kCode, "term_type"}},
             Money({"exch_bal", "exch_fare", "margin"})),
        "match_price",
        7,
        true,
        false,
        11,
        10,
        15}},
      {1044,
       {138,
        "TodPosiDetails",
        "延期持仓明细查询",
        "AcctDeferPosiDetail",
        28,
        {Inst(1220, 1219),
         {1286, "Query", "PosiDirection", "持仓方向", 1283, K::kCodeTable, "b_longorshort", "long_short"}},
        {{"stor_date", R::kDate, nullptr}, {"stor_time", R::kTime, nullptr}, {"long_short", R::kCode, "b_longorshort"}},
        "stor_price",
        1,
        false,
        false,
        -1,
        10,
        0}},
      {1045,
       {139,
        "TodFundTransfer",
        "保证金转账明细查询",
        "AcctFundAutoInOutFlow",
        29,
        {{1248, "Query", "Deposit/Withdraw", "存取方向", 1242, K::kCodeTable, "access_way", "access_way"}},
        {{"exch_date", R::kDate, nullptr},
         {"bk_plat_date", R::kDate, nullptr},
         {"o_term_type", R::kCode, "term_type"},
         {"exch_bal", R::kMoney, nullptr},
         {"access_way", R::kCode, "access_way"},
         {"check_stat1", R::kCode, "check_stat"},
         {"check_stat2", R::kCode, "check_stat"},
         {"in_account_flag", R::kYesNo, nullptr}},
        nullptr,
        7,
        false,
        false,
        -1,
        10,
        0}},
      {1046,
       {140,
        "HisOrders",
        "委托/申报查询",
        "AcctEntrFlowHis",
        32,
        {Inst(1204, 1201), TradeType(1205, 1080), Offset(1206, 1185), Begin(1207, 1433), End(1208, 1203)},
        {{"exch_date", R::kDate, nullptr},
         {"accept_time", R::kTime, nullptr},
         {"e_exch_time", R::kTime, nullptr},
         {"c_exch_time", R::kTime, nullptr},
         {"market_id", R::kCode, "b_market_id"},
         {"exch_code", R::kCode, "exch_code"},
         {"offset_flag", R::kCode, "b_offset_flag"},
         {"deli_flag", R::kCode, "b_deli_flag"},
         {"bs", R::kCode, "b_buyorsell"},
         {"entr_stat", R::kCode, "b_entr_stat"},
         {"cancel_flag", R::kCode, "cancel_flag"},
         {"e_term_type", R::kCode, "term_type"},
         {"c_term_type", R::kCode, "term_type"}},
        "entr_price",
        7,
        true,
        true,
        -1,
        0,
        0}},
      {1047,
       {141,
        "HisDeals",
        "成交查询",
        "AcctMatchFlowHis",
        33,
        {Inst(1209, 1214), TradeType(1210, 1213), Offset(1211, 1212), Begin(1218, 1217), End(1216, 1215)},
        Join({{"exch_date", R::kDate, nullptr},
              {"exch_time", R::kTime, nullptr},
              {"market_id", R::kCode, "b_market_id"},
              {"exch_code", R::kCode, "exch_code"},
              {"bs", R::kCode, "b_buyorsell"},
              {"offset_flag", R::kCode, "b_offset_flag"},
              {"deli_flag", R::kCode, "b_deli_flag"},
              {"term_type", R::kCode, "term_type"}},
             Money({"exch_bal", "exch_fare", "margin"})),
        "match_price",
        7,
        true,
        true,
        14,
        0,
        17}},
      {1048,
       {142,
        "HisPosi",
        "延期持仓查询",
        "AcctDeferPosiHis",
        34,
        {Inst(1220, 1219), Begin(1221, 1434), End(1222, 1441)},
        Join({{"exch_date", R::kDate, nullptr}},
             Money({"long_open_avg_price", "short_open_avg_price", "long_posi_avg_price", "short_posi_avg_price",
                    "last_settle_price", "day_settle_price"})),
        nullptr,
        1,
        false,
        true,
        -1,
        0,
        0}},
      {1049,
       {143,
        "HisStore",
        "库存查询",
        "AcctStorageHis",
        35,
        {{1583, "Query", "DeliveryContract", "交割品种", 1584, K::kVariety, "", "variety_id"},
         Begin(1223, 1435),
         End(1224, 1442)},
        {{"exch_date", R::kDate, nullptr}, {"storage_cost", R::kMoney, nullptr}},
        nullptr,
        7,
        false,
        true,
        -1,
        0,
        0}},
      {1050,
       {144,
        "HisFundTransfer",
        "资金变动流水查询",
        "AcctFundFlow",
        38,
        {{1248, "Query", "Deposit/Withdraw", "存取方向", 1242, K::kCodeTable, "access_way", "access_way"},
         Begin(1250, 1436),
         End(1252, 1245)},
        {{"exch_date", R::kDate, nullptr},
         {"access_way", R::kCode, "access_way"},
         {"exch_bal", R::kAmount, nullptr},
         {"remark", R::kCode, "fund_change_type"},
         {"o_term_type", R::kCode, "term_type"}},
        nullptr,
        7,
        false,
        true,
        -1,
        0,
        0}},
      {1051,
       {145,
        "HisFund",
        "资金查询",
        "AcctFundHis",
        36,
        {Begin(1254, 1437), End(1256, 1443)},
        Join({{"exch_date", R::kDate, nullptr}}, Money({"last_bal",
                                                        "last_can_use",
                                                        "curr_bal",
                                                        "curr_can_use",
                                                        "curr_can_get",
                                                        "last_margin",
                                                        "last_reserve",
                                                        "out_bal",
                                                        "in_bal",
                                                        "real_buy",
                                                        "real_sell",
                                                        "real_reserve",
                                                        "real_margin",
                                                        "base_margin",
                                                        "last_base_margin",
                                                        "deli_prepare",
                                                        "last_deli_prepare",
                                                        "deli_margin",
                                                        "last_deli_margin",
                                                        "real_exch_fare",
                                                        "other_fare",
                                                        "pay_breach",
                                                        "take_breach",
                                                        "cov_surplus",
                                                        "mark_surplus",
                                                        "float_surplus",
                                                        "last_long_froz",
                                                        "day_long_froz",
                                                        "last_forward_froz",
                                                        "day_forward_froz",
                                                        "inte_integral",
                                                        "puni_integral",
                                                        "wait_incr_inte",
                                                        "wait_incr_inte_tax",
                                                        "day_incr_inte",
                                                        "day_incr_inte_tax",
                                                        "last_take_margin",
                                                        "day_take_margin",
                                                        "last_stor_fare_froz",
                                                        "day_stor_fare_froz",
                                                        "today_offset_quota",
                                                        "today_avaliable_offset_quota",
                                                        "today_used_offset_quota"})),
        nullptr,
        7,
        false,
        true,
        -1,
        0,
        0}},
      {1052,
       {146,
        "HisFareDetails",
        "费用明细信息查询",
        "AcctFareDetail",
        39,
        {{1260, "Query", "FeeCode", "费用代码", 1258, K::kFeeCode, "fee_code", "fee_code"},
         {1261, "Query", "SubFeeCode", "子费用代码", 1259, K::kSubFee, "", "sub_fee_code"},
         Begin(1262, 1445),
         End(1263, 1438)},
        {{"exch_date", R::kDate, nullptr},
         {"fee_code", R::kCode, "fee_code"},
         {"sub_fee_code", R::kCode, "sub_fee_code"},
         {"volume", R::kAmount, nullptr},
         {"fee_value", R::kAmount, nullptr},
         {"price", R::kPrice, nullptr}},
        nullptr,
        7,
        false,
        true,
        -1,
        0,
        0}},
  };
  return defs;
}
}  // namespace

// The result points into the static table, so the caller must not free it and may keep it while
// the program runs. A command without an entry, such as 1043, gives null.
const PagedQueryDef* FindPagedQueryDef(int commandId) {
  for (const CommandDef& entry : Defs())
    if (entry.command == commandId) return &entry.def;
  return nullptr;
}

// Messages not listed here go on to CPageQuery's map. The id 1258 is the fee code combo's control
// id in entry 1052, so the two must change together; no other entry uses that id, which leaves the
// handler idle in the other windows.
BEGIN_MESSAGE_MAP(CPagedQueryDlg, CPageQuery)
ON_MESSAGE(kMsgInstrumentKindChanged, OnInstChanged)
ON_CBN_SELCHANGE(1258, OnFeeCodeChanged)
END_MESSAGE_MAP()

CPagedQueryDlg::CPagedQueryDlg(const PagedQueryDef& def, CWnd* parent, bool hosted)
    : CPageQuery(def.templateId, parent, hosted, QueryText("Menu", def.titleKey, def.titleDefault)), m_def(def) {
  // The list name and id are set before the window exists, because the base finds the column file
  // by the name and recognises saved column settings by the id.
  m_listName = def.listName;
  m_listId = def.listId;
  m_list.SetSortable(false);
  // Only the C++ objects are made here; their windows follow in RegisterFilters. Each filter keeps
  // a pointer into `def.filters`, not a copy.
  for (const QueryFilterDef& f : def.filters) {
    Filter filter;
    filter.def = &f;
    filter.label.reset(new CStatic);
    // The class chosen here must agree with the static_casts in RegisterFilters, OnInitDialog,
    // ValueOf and the message handlers, which rely on the kind alone and check nothing at run
    // time. A new kind needs a case here, or its control stays null and RegisterFilters
    // dereferences it.
    switch (f.kind) {
      case K::kInst:
        filter.control.reset(new CCmbProcode);
        break;
      case K::kTradeType:
        filter.control.reset(new CCmbTradeType);
        break;
      // These three kinds differ only in the code table named by the entry. OnInstChanged counts
      // on entry 0 of the offset combo being the empty one.
      case K::kOffset:
      case K::kCodeTable:
      case K::kFeeCode: {
        auto* combo = new CCmbCodeTable;
        combo->SetCodeType(f.codeType, true);
        filter.control.reset(combo);
        break;
      }
      // Neither combo gets entries here: OnInitDialog fills the order instructions, and
      // OnFeeCodeChanged fills the sub-fee codes once a fee code is chosen.
      case K::kOrderCmd:
      case K::kSubFee:
        filter.control.reset(new CDataComb);
        break;
      case K::kVariety: {
        auto* combo = new CCmbVariety;
        combo->SetAddEmpty(true);
        filter.control.reset(combo);
        break;
      }
      case K::kDate:
        filter.control.reset(new CBaseDateTimeCtrl);
        break;
    }
    // Moved because a Filter owns its windows through unique_ptr and cannot be copied. The vector
    // does not change after this loop, so pointers given out by FindFilter stay valid for the
    // dialog's life.
    m_filters.push_back(std::move(filter));
  }
}

// Members are destroyed before the base class, so when CPageQuery's destructor runs, the labels
// and controls handed over through AddFilterItem no longer exist.
CPagedQueryDlg::~CPagedQueryDlg() = default;

// Gives the first filter of the kind, or null when the entry has none, so callers must test the
// result. For kDate it would find the start date only, which is why code that needs both dates
// loops over m_filters itself.
CPagedQueryDlg::Filter* CPagedQueryDlg::FindFilter(FilterKind kind) {
  for (Filter& f : m_filters)
    if (f.def->kind == kind) return &f;
  return nullptr;
}

// Compares control ids only, so a label's id finds nothing. The control still belongs to m_filters
// and must not be deleted by the caller.
CWnd* CPagedQueryDlg::FilterControl(UINT controlId) const {
  for (const Filter& f : m_filters)
    if (f.def->controlId == controlId) return f.control.get();
  return nullptr;
}

// Sets the title alone; the filter labels get their text in RegisterFilters.
void CPagedQueryDlg::LoadTexts() { SetWindowText(QueryText("Menu", m_def.titleKey, m_def.titleDefault).c_str()); }

// The window check skips date pickers whose window has not been created yet, so this may run
// before RegisterFilters has done its work.
void CPagedQueryDlg::ApplyColors() {
  CPageQuery::ApplyColors();
  for (Filter& f : m_filters)
    if (f.def->kind == K::kDate && f.control->GetSafeHwnd())
      ApplyDateTimeColors(static_cast<CDateTimeCtrl*>(f.control.get()));
}

BOOL CPagedQueryDlg::OnInitDialog() {
  // Has to come first: the base's start calls RegisterFilters, and the filling below needs the
  // combo and picker windows made there.
  CPageQuery::OnInitDialog();
  // Stays null in windows that have an instrument filter but no trade type filter, such as 1044
  // and 1048; the instrument combo is then given no trade type combo to work with.
  CCmbTradeType* tradeType = nullptr;
  if (Filter* f = FindFilter(K::kTradeType)) tradeType = static_cast<CCmbTradeType*>(f->control.get());
  if (Filter* f = FindFilter(K::kInst)) {
    auto* combo = static_cast<CCmbProcode*>(f->control.get());
    // The options go in before ReloadItems, so the combo is loaded with the entry's market kind: 1
    // for the position windows 1044 and 1048, 7 for all kinds elsewhere.
    combo->SetOptions(1, m_def.instMarketKind, true, 0, nullptr, tradeType, false, "");
    // Makes the combo's changes arrive at OnInstChanged. The entries that switch this on are
    // exactly those with an open/close filter, the only filter that handler adjusts.
    if (m_def.instNotify) combo->SetNotifyWnd(this);
    combo->ReloadItems(false);
  }
  if (Filter* f = FindFilter(K::kOrderCmd)) FillOrderCmdCombo(static_cast<CDataComb*>(f->control.get()), 3, true);
  for (Filter& f : m_filters)
    if (f.def->kind == K::kDate) SetDateCtrlToExchDate(static_cast<CDateTimeCtrl*>(f.control.get()));
  // Without a margin column m_tip stays null, and PreTranslateMessage takes that as the sign to
  // leave mouse moves alone. Only entries 1042 and 1047 get past this test.
  if (m_def.marginColumn >= 0) {
    m_tip.reset(new CToolTipCtrl);
    m_tip->Create(this);
    m_tip->Activate(TRUE);
    // The list is the tool, but only the mouse moves relayed over the margin
    // column reach the tip: it must not watch the list's messages itself.
    TOOLINFO tool;
    // With a tool id of 0, MFC identifies the tool by the list's window handle, so the relayed
    // mouse moves must be ones addressed to the list.
    m_tip->FillInToolInfo(tool, &m_list, 0);
    tool.lpszText = const_cast<LPSTR>(kMarginTip);
    m_tip->SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&tool));
    CRect rect;
    // Kept in the dialog's client coordinates, the same system PreTranslateMessage converts the
    // mouse point to, so that the two can be compared.
    m_list.GetWindowRect(&rect);
    ScreenToClient(&rect);
    m_listRect = rect;
  }
  return TRUE;
}

void CPagedQueryDlg::RegisterFilters() {
  // Called by the base's start, once the window exists: the filters' windows
  // are made here, in the order of the filter bar.
  for (Filter& f : m_filters) {
    MakeLabel(*f.label, f.def->labelId, QueryText(f.def->labelSection, f.def->labelKey, f.def->labelDefault));
    switch (f.def->kind) {
      case K::kInst:
        // Market kind 1 gives a pure drop-down list, as in 1044 and 1048; any other kind, such as
        // 7, gives a combo whose text can also be typed.
        MakeCombo(static_cast<CComboBox&>(*f.control), f.def->controlId,
                  m_def.instMarketKind == 1 ? CBS_DROPDOWNLIST : CBS_DROPDOWN);
        break;
      case K::kDate:
        MakeDatePicker(*f.control, f.def->controlId);
        break;
      // Every kind left over holds a combo class, which the cast depends on. A new kind with
      // another sort of control needs its own case.
      default:
        MakeCombo(static_cast<CComboBox&>(*f.control), f.def->controlId, CBS_DROPDOWNLIST);
        break;
    }
    // False registers label and control as a pair rather than as single items. The base gets plain
    // pointers; ownership stays with m_filters.
    AddFilterItem(f.label.get(), f.control.get(), false);
  }
}

// For windows with a date range this replaces the base's check instead of adding to it.
bool CPagedQueryDlg::CheckPageSize() {
  if (!m_def.dateCheck) return CPageQuery::CheckPageSize();
  std::string first, last;
  for (const Filter& f : m_filters) {
    if (f.def->kind != K::kDate) continue;
    (first.empty() ? first : last) = GetDlgDateText(this, static_cast<int>(f.def->controlId));
  }
  // The dates are YYYYMMDD texts, so comparing them as strings follows the calendar: "20240131" is
  // less than "20240201". Equal dates pass, which allows a query for a single day.
  if (first > last) {
    ShowDateOrderMessage();
    return false;
  }
  return true;
}

// Gives the text sent for a filter. The default branch treats the control as a CDataComb, so a new
// kind whose control is something else needs its own case. The const_cast is there because
// GetDlgDateText takes a non-const window while this method is const.
std::string CPagedQueryDlg::ValueOf(const Filter& f) const {
  switch (f.def->kind) {
    case K::kInst:
      return static_cast<CCmbProcode*>(f.control.get())->GetSelInst().instId;
    case K::kDate:
      return GetDlgDateText(const_cast<CPagedQueryDlg*>(this), static_cast<int>(f.def->controlId));
    default:
      return static_cast<CDataComb*>(f.control.get())->GetCurData();
  }
}

// Lists one pair per filter in table order, including filters that are disabled or have nothing
// chosen. A control's state alone therefore keeps no value out of the list, which is why
// OnInstChanged also resets the combo it disables.
QueryConditions CPagedQueryDlg::GetConditions() {
  QueryConditions out;
  for (const Filter& f : m_filters) out.emplace_back(f.def->requestKey, ValueOf(f));
  return out;
}

// Rewrites the value in place by the first rule for its column and then stops. A column without a
// rule keeps the text it came with.
void CPagedQueryDlg::FormatValue(std::string& value, const std::string& columnId) {
  for (const ColumnRuleDef& rule : m_def.rules) {
    if (columnId != rule.column) continue;
    switch (rule.rule) {
      case R::kDate:
        value = FormatDateText(value);
        break;
      case R::kTime:
        value = FormatTimeText(value);
        break;
      case R::kMoney:
        value = FormatMoneyText(value);
        break;
      case R::kAmount:
        value = FormatAmountText(value, 2);
        break;
      case R::kPrice:
        // This helper edits its argument directly, whereas the other cases assign a returned text.
        NormalizeAmountText(value);
        break;
      case R::kYesNo:
        value = YesNoText(value);
        break;
      case R::kCode:
        // The rule names the code table because it can differ from the column: in entry 1050 the
        // column "remark" is looked up in "fund_change_type".
        value = CCodeTableMgr::GetCodeName(rule.codeTable, value);
        break;
    }
    return;
  }
}

// Turns an answer row into display texts in the order of the view columns; cell i always belongs
// to view column i, and FillRow relies on that.
std::vector<std::string> CPagedQueryDlg::FormatRow(const ArrayListMsg& row) {
  std::vector<std::string> cells;
  // The instrument decides the decimals of the price column. When the user's columns leave out
  // "prod_code" this stays empty, and InstPriceText falls back to its two decimals for an unknown
  // instrument.
  const std::string inst = m_def.instPriceColumn ? GetValueByKey(row, "prod_code") : std::string();
  const auto& view = GetViewColumns();
  // Stops at the shorter of the two: with 12 view columns and a row of 10 values, 10 cells come
  // out and nothing is read past the row's end.
  for (unsigned i = 0; i < view.size() && i < row.size(); ++i) {
    std::string value = row.GetStringEx(i);
    // The tick's decimals are applied before the column rules. No entry has a rule for its own
    // price column, so FormatValue leaves this text as it is; adding one would format the price a
    // second time.
    if (m_def.instPriceColumn && view[i] == m_def.instPriceColumn) value = InstPriceText(value, inst);
    FormatValue(value, view[i]);
    cells.push_back(value);
  }
  return cells;
}

void CPagedQueryDlg::FillRow(const ArrayListMsg& row, int index) {
  // By column id: a user column "num" (or any order of columns) keeps every
  // value under its own caption.
  const std::vector<std::string> cells = FormatRow(row);
  // There are never more cells than view columns, so indexing `view` by the cell's position stays
  // in range.
  const auto& view = GetViewColumns();
  for (size_t i = 0; i < cells.size(); ++i) m_list.SetItemText(index, view[i].c_str(), cells[i].c_str());
}

// Enables the open/close filter only for instruments of market kind 1. In windows lacking either
// filter, or when the selected instrument is not found, everything stays as it was.
LRESULT CPagedQueryDlg::OnInstChanged(WPARAM, LPARAM) {
  Filter* inst = FindFilter(K::kInst);
  Filter* offset = FindFilter(K::kOffset);
  if (!inst || !offset) return 1;
  const InstInfo* info = CInstMgr::Instance().FindInst(static_cast<CCmbProcode*>(inst->control.get())->GetSelInst());
  if (!info) return 1;
  auto* combo = static_cast<CCmbCodeTable*>(offset->control.get());
  // Returning to a kind 1 instrument only enables the combo again. A choice dropped by the other
  // branch is not restored, so the filter stays on the empty entry until the user picks one.
  if (info->marketKind == 1) {
    combo->EnableWindow(TRUE);
  } else {
    // A disabled filter must not narrow the result: back to the empty entry.
    combo->SetCurSel(0);
    combo->EnableWindow(FALSE);
  }
  return 1;
}

// Rebuilds the sub-fee list for the chosen fee code. The old entries are cleared before the check
// on the fee combo, so sub-fees of the former code do not survive an early return.
void CPagedQueryDlg::OnFeeCodeChanged() {
  Filter* fee = FindFilter(K::kFeeCode);
  Filter* sub = FindFilter(K::kSubFee);
  if (!fee || !sub) return;
  auto* subCombo = static_cast<CDataComb*>(sub->control.get());
  subCombo->ClearItems();
  auto* feeCombo = static_cast<CCmbCodeTable*>(fee->control.get());
  if (feeCombo->GetCount() == 0) return;
  const std::string code = feeCombo->GetCurCode();
  int position = 0;
  // The empty entry takes position 0 so that the sub-fee can be left open, and the codes follow
  // from 1: three sub-fee codes fill positions 0 to 3.
  subCombo->InsertItem(position++, "", "");
  for (const CodeItem& item : CCodeTableMgr::GetSubFeeCodes(code))
    subCombo->InsertItem(position++, item.codeDesc.c_str(), item.codeId.c_str());
}

// Gathers the list's present geometry for MarginTipRect. It is worked out anew on each call
// because the user can drag column widths and scroll sideways between two mouse moves.
RECT CPagedQueryDlg::MarginRect() {
  MarginTipIn in;
  in.list = m_listRect;
  for (int i = 0; i < m_list.GetColumnCount(); ++i) in.widths.push_back(m_list.GetColumnWidth(i));
  // An origin of 0 stands for the list's left edge, any other value is the x itself. Entry 1042
  // starts at x 10 with needOverflow false; entry 1047 has 0, so it starts at m_listRect.left with
  // needOverflow true.
  in.origin = m_def.marginOrigin ? m_def.marginOrigin : m_listRect.left;
  in.column = m_def.marginColumn;
  in.overflowColumns = m_def.marginOverflowColumns;
  in.needOverflow = m_def.marginOrigin == 0;
  SCROLLINFO info = {sizeof info, SIF_ALL};
  // If the list has no window or gives no scroll information, the scroll fields keep the values
  // MarginTipIn starts with.
  if (m_list.GetSafeHwnd() && m_list.GetScrollInfo(SB_HORZ, &info)) {
    in.scrollRange = info.nMax - info.nMin;
    in.scrollPage = static_cast<int>(info.nPage);
    in.scrollPos = info.nPos;
  }
  return MarginTipRect(in);
}

// Mouse moves over the list are addressed to the list, not to the dialog; this hook sees them
// before they are dispatched, which lets the dialog pass them to the tip.
BOOL CPagedQueryDlg::PreTranslateMessage(MSG* msg) {
  if (m_tip && msg->message == WM_MOUSEMOVE) {
    // `pt` holds screen coordinates whichever child the message is meant for, while the position
    // in lParam would be relative to that child.
    POINT point = msg->pt;
    ScreenToClient(&point);
    const RECT rect = MarginRect();
    if (::PtInRect(&rect, point)) m_tip->RelayEvent(msg);
  }
  // The message goes on to the base whether or not it was relayed, so the list still gets its
  // mouse moves.
  return CPageQuery::PreTranslateMessage(msg);
}
