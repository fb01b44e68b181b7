/*
 * Fills three server-side list pages from static column tables and shows them as tabs of one
 * window. The window creates a page per kind as a child of its tab control and owns it. Each page
 * sees to its column file before the base class loads the columns. On a refresh it sets its own
 * request flags, queries on the calling thread, and turns the answer into rows of column key and
 * text, which are written to the list by key. A page's kind is also its index into the page table,
 * so the enum and that table must keep the same order.
 */
#include "client/panels/ServerDataDlg.h"

#include <cstring>

#include "client/business/VarietyTables.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/LanguageMgr.h"
#include "client/messages/MsgUserInfo.h"
#include "client/panels/HoldingParts.h"
#include "client/panels/PanelsResource.h"
#include "client/trade/TradeHandler.h"

namespace {
// The display kind of an amount rounded to two decimals.
constexpr int kRoundedAmountKind = 12;

// Which branch of Formatted a column's text goes through; kNone has no branch of its own and shows
// the server's text unchanged.
enum class Fmt { kNone, kNumber, kAmount, kVariety, kRounded };
// Ties a list column to a field of the answer table. The key names the cell in the list and the
// field names the value in the answer. The two can differ: "prod_code" is read from "td_prod_code"
// for positions but from "s_variety_id" for storage.
struct Column {
  const char* key;
  const char* field;
  Fmt format;
  const char* caption;  // the heading of a list without a column file
};

// The order of the entries is the order in which the keys go to the column file and the cells into
// a row.
const Column kPositionColumns[] = {
    {"prod_code", "td_prod_code", Fmt::kNone, "合约代码"},
    {"long_amt", "td_long_amt", Fmt::kNone, "多仓数量"},
    {"short_amt", "td_short_amt", Fmt::kNone, "空仓数量"},
    {"can_use_long", "td_can_use_long", Fmt::kNone, "可用多仓"},
    {"can_use_short", "td_can_use_short", Fmt::kNone, "可用空仓"},
    {"day_open_long", "td_day_open_long", Fmt::kNone, "今开多仓"},
    {"day_open_short", "td_day_open_short", Fmt::kNone, "今开空仓"},
    {"day_cov_long", "td_day_cov_long", Fmt::kNone, "今平多仓"},
    {"day_cov_short", "td_day_cov_short", Fmt::kNone, "今平空仓"},
    {"day_deli_long", "td_day_deli_long", Fmt::kNone, "今交收多仓"},
    {"day_deli_short", "td_day_deli_short", Fmt::kNone, "今交收空仓"},
    {"day_cov_long_froz", "td_day_cov_long_froz", Fmt::kNone, "平多冻结"},
    {"day_cov_short_froz", "td_day_cov_short_froz", Fmt::kNone, "平空冻结"},
    {"day_deli_long_forz", "td_day_deli_long_forz", Fmt::kNone, "交收多冻结"},
    {"day_deli_short_forz", "td_day_deli_short_forz", Fmt::kNone, "交收空冻结"},
    {"long_open_avg_price", "td_long_open_avg_price", Fmt::kNumber, "多仓开仓均价"},
    {"short_open_avg_price", "td_short_open_avg_price", Fmt::kNumber, "空仓开仓均价"},
    {"long_posi_avg_price", "td_long_posi_avg_price", Fmt::kNumber, "多仓持仓均价"},
    {"short_posi_avg_price", "td_short_posi_avg_price", Fmt::kNumber, "空仓持仓均价"},
    {"long_margin", "td_long_margin", Fmt::kNumber, "多仓保证金"},
    {"short_margin", "td_short_margin", Fmt::kNumber, "空仓保证金"},
    {"last_settle_price", "td_last_settle_price", Fmt::kNumber, "上日结算价"},
};

// The first column turns the server's variety code into a name, and the cost is an amount, so an
// empty cost is formatted as zero instead of staying blank like a price.
const Column kStorageColumns[] = {
    {"prod_code", "s_variety_id", Fmt::kVariety, "交割品种"},
    {"all_amt", "s_curr_amt", Fmt::kNone, "库存总量"},
    {"useful_amt", "s_can_use_amt", Fmt::kNone, "可用库存"},
    {"can_get_amt", "s_can_get_amt", Fmt::kNone, "可提库存"},
    {"today_in", "s_day_deposit", Fmt::kNone, "今日存入"},
    {"today_out", "s_day_draw", Fmt::kNone, "今日提出"},
    {"exch_freeze", "s_entr_sell_amt", Fmt::kNone, "交易冻结"},
    {"app_freeze_amt", "s_app_froz_amt", Fmt::kNone, "提货冻结"},
    {"unit_cost", "s_unit_cost", Fmt::kAmount, "库存成本"},
    {"s_offset_froz", "s_offset_froz", Fmt::kNone, "充抵冻结"},
};

// Turns a raw field into cell text. What happens to an empty value depends on the format: a number
// stays empty, an amount counts as "0", and the rest pass it on as it is.
std::string Formatted(Fmt format, const std::string& value) {
  switch (format) {
    case Fmt::kNumber:
      // A price the server leaves out stays empty, not a bare ".00".
      return value.empty() ? value : FormatNumberText(value, true, 2, 2);
    case Fmt::kAmount:
      return FormatAmountText(value.empty() ? "0" : value, 2);
    case Fmt::kVariety:
      return CVarietyMgr::GetVarietyName(value);
    // FormatFieldValue rewrites its argument in place, so it works on a copy of the const value.
    case Fmt::kRounded: {
      ColumnFormat kind;
      kind.kind = kRoundedAmountKind;
      std::string text = value;
      FormatFieldValue(kind, text);
      return text;
    }
    default:
      return value;
  }
}

// Builds one row with a cell for each column of the table, in table order, even where the text is
// empty. The array is taken by reference, so its length comes from the type and a new column needs
// no count changed.
template <size_t N>
std::vector<std::pair<std::string, std::string>> TableRow(const Column (&columns)[N], const HashtableMsg& table,
                                                          unsigned row) {
  std::vector<std::pair<std::string, std::string>> cells;
  for (const Column& column : columns)
    cells.emplace_back(column.key, Formatted(column.format, table.GetString(row, column.field)));
  return cells;
}

// What sets one page apart from the others. The refresh command is used twice, as the id of the
// menu item and as the id OnCommand waits for, so both read it from here.
struct PageSpec {
  UINT templateId;
  const char* listName;
  int listId;
  const char* titleKey;
  const char* title;
  UINT refreshCommand;
};
// Indexed by CServerDataPage::Kind: 0 positions, 1 storage, 2 funds. Moving an entry without the
// enum would give a page another page's template, list name and command.
const PageSpec kPages[] = {
    {IDD_SERVER_POSITIONS, "ServerPosi", 46, "TabTitlePosi", "持仓", 1062},
    {IDD_SERVER_STORAGE, "ServerStore", 47, "TabTitleStore", "库存", 1065},
    {IDD_SERVER_FUNDS, "ServerFund", 48, "TabTitleFund", "资金", 1066},
};

// The pairs hold pointers, not copies; they stay valid because the tables are made of string
// literals.
template <size_t N>
std::vector<std::pair<const char*, const char*>> Keys(const Column (&columns)[N]) {
  std::vector<std::pair<const char*, const char*>> keys;
  for (const Column& column : columns) keys.emplace_back(column.key, column.caption);
  return keys;
}

// The funds have no Column table because the answer carries them as members and not as a table.
// These keys therefore have to match the ones spelled out in Rows: a key added in one place only
// would give a heading without a value or a value without a heading.
const char* const kFundAmounts[] = {"r_surplus",       "f_curr_bal",    "f_can_use_bal", "f_can_get_bal",
                                    "f_exch_froz_bal", "f_posi_margin", "f_base_margin", "f_take_margin",
                                    "f_stor_margin",   "f_pt_reserve",  "f_ag_margin",   "f_exch_fare"};
// Kept apart from the amounts, as in Rows, where these four are formatted as kRounded.
const char* const kFundQuotas[] = {"f_offset_quota", "f_avaliable_offset_quota", "f_used_offset_quota",
                                   "f_offset_entr_margin"};
// The headings of the funds page, by field.
const std::pair<const char*, const char*> kFundCaptions[] = {
    {"r_surplus", "浮动盈亏"},
    {"f_curr_bal", "当前余额"},
    {"f_can_use_bal", "可用资金"},
    {"f_can_get_bal", "可提资金"},
    {"f_exch_froz_bal", "交易冻结"},
    {"f_posi_margin", "持仓保证金"},
    {"f_base_margin", "基础保证金"},
    {"f_take_margin", "提货保证金"},
    {"f_stor_margin", "仓储保证金"},
    {"f_pt_reserve", "溢短备付金"},
    {"f_ag_margin", "白银保证金"},
    {"f_exch_fare", "交易手续费"},
    {"f_offset_quota", "充抵额度"},
    {"f_avaliable_offset_quota", "可用充抵额度"},
    {"f_used_offset_quota", "已用充抵额度"},
    {"f_offset_entr_margin", "充抵委托保证金"},
};
// Finds the heading by comparing text; a field without an entry gets its own key as the heading.
const char* FundCaption(const char* key) {
  for (const auto& caption : kFundCaptions)
    if (std::strcmp(caption.first, key) == 0) return caption.second;
  return key;
}
}  // namespace

// ---- the pages ----

CServerDataPage::CServerDataPage(Kind kind, CWnd* parent)
    : CListBaseDlg(kPages[kind].templateId, parent, false), m_kind(kind) {
  // The same name WriteColumnFile stores the columns under and KindOfList looks for, so all three
  // take it from kPages.
  SetListName(kPages[kind].listName);
  SetListId(kPages[kind].listId);
}

BOOL CServerDataPage::CreatePage(CWnd* parent) { return Create(kPages[m_kind].templateId, parent); }

UINT CServerDataPage::GetRefreshCommand() const { return kPages[m_kind].refreshCommand; }

CString CServerDataPage::GetTabTitle() const {
  return CustomText(kPages[m_kind].titleKey, kPages[m_kind].title).c_str();
}

// Sets only the page's own flags and leaves the others as the request was constructed, so a page
// doesn't ask for parts it won't list.
void CServerDataPage::SetFlags(ReqUserInfo& req) const {
  switch (m_kind) {
    case kPositions:
      req.qry_defer = "1";
      break;
    case kStorage:
      req.qry_storage = "1";
      break;
    case kFunds:
      // Two flags, since the page lists the r_surplus figure next to the f_ balances.
      req.qry_fund = "1";
      req.qry_surplus = "1";
      break;
  }
}

// Positions and storage give one row per record, and none for an empty table. Funds always give
// exactly one row, so an answer with blank fields still shows a line of zero amounts.
std::vector<std::vector<std::pair<std::string, std::string>>> CServerDataPage::Rows(const RspUserInfo& rsp) const {
  std::vector<std::vector<std::pair<std::string, std::string>>> rows;
  if (m_kind == kPositions) {
    for (unsigned i = 0; i < rsp.htm_td_info.size(); ++i)
      rows.push_back(TableRow(kPositionColumns, rsp.htm_td_info, i));
  } else if (m_kind == kStorage) {
    for (unsigned i = 0; i < rsp.hlm_stor_info.size(); ++i)
      rows.push_back(TableRow(kStorageColumns, rsp.hlm_stor_info, i));
  } else {
    std::vector<std::pair<std::string, std::string>> cells;
    const RspUserInfo& r = rsp;
    // Points at the members instead of copying them; the pointers are used only within this call,
    // while the answer is alive.
    const std::pair<const char*, const std::string*> amounts[] = {{"r_surplus", &r.r_surplus},
                                                                  {"f_curr_bal", &r.f_curr_bal},
                                                                  {"f_can_use_bal", &r.f_can_use_bal},
                                                                  {"f_can_get_bal", &r.f_can_get_bal},
                                                                  {"f_exch_froz_bal", &r.f_exch_froz_bal},
                                                                  {"f_posi_margin", &r.f_posi_margin},
                                                                  {"f_base_margin", &r.f_base_margin},
                                                                  {"f_take_margin", &r.f_take_margin},
                                                                  {"f_stor_margin", &r.f_stor_margin},
                                                                  {"f_pt_reserve", &r.f_pt_reserve},
                                                                  {"f_ag_margin", &r.f_ag_margin},
                                                                  {"f_exch_fare", &r.f_exch_fare}};
    for (const auto& amount : amounts) cells.emplace_back(amount.first, Formatted(Fmt::kAmount, *amount.second));
    const std::pair<const char*, const std::string*> quotas[] = {
        {"f_offset_quota", &r.f_offset_quota},
        {"f_avaliable_offset_quota", &r.f_avaliable_offset_quota},
        {"f_used_offset_quota", &r.f_used_offset_quota},
        {"f_offset_entr_margin", &r.f_offset_entr_margin}};
    for (const auto& quota : quotas) cells.emplace_back(quota.first, Formatted(Fmt::kRounded, *quota.second));
    rows.push_back(cells);
  }
  return rows;
}

// Static, so the columns of a page can be written without creating it; KindOfList gives the kind
// for a list name.
void CServerDataPage::WriteColumnFile(Kind kind) {
  std::vector<std::pair<const char*, const char*>> keys;
  if (kind == kPositions) keys = Keys(kPositionColumns);
  if (kind == kStorage) keys = Keys(kStorageColumns);
  if (kind == kFunds) {
    for (const char* key : kFundAmounts) keys.emplace_back(key, FundCaption(key));
    for (const char* key : kFundQuotas) keys.emplace_back(key, FundCaption(key));
  }
  HoldingColumnFile(kPages[kind].listName, keys);
}

// On false the caller's kind is left untouched.
bool CServerDataPage::KindOfList(const std::string& listName, Kind* kind) {
  for (int page = 0; page < 3; ++page)
    if (listName == kPages[page].listName) {
      *kind = static_cast<Kind>(page);
      return true;
    }
  return false;
}

// The column file must exist before the base class loads the columns, otherwise a list opened for
// the first time would have none of its own.
void CServerDataPage::LoadListColumns() {
  WriteColumnFile(m_kind);
  CListBaseDlg::LoadListColumns();
}

// Blocks the calling thread until the query returns. The list is emptied first, so rows of an
// earlier answer can't stay behind when the query fails.
void CServerDataPage::FillList() {
  m_list.DeleteAllItems();
  ReqUserInfo req;
  SetFlags(req);
  RspUserInfo rsp;
  CTradeHandler::Instance().QueryUserInfo(rsp, req, 2);
  int index = 0;
  for (const auto& cells : Rows(rsp)) {
    // The row is inserted blank and then filled by column key, so the cells don't depend on the
    // position of the columns.
    m_list.InsertItem(index, "");
    for (const auto& cell : cells) SetCellByKey(m_list, index, cell.first.c_str(), cell.second);
    ++index;
  }
}

void CServerDataPage::AppendMenuItems(CMenu* menu) {
  menu->AppendMenu(MF_STRING, GetRefreshCommand(), CustomText("Refresh", "刷新").c_str());
  CListBaseDlg::AppendMenuItems(menu);
}

BOOL CServerDataPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  // A zero lParam means the command came from a menu or an accelerator; a control would pass its
  // window handle, and its message goes on to the base class.
  if (LOWORD(wParam) == GetRefreshCommand() && lParam == 0) {
    FillList();
    return TRUE;
  }
  return CListBaseDlg::OnCommand(wParam, lParam);
}

// ---- the window ----

CCurCustomDataDlg::CCurCustomDataDlg(CWnd* parent, bool hosted) : CTabDlg(kTemplateId, parent, hosted) {}

void CCurCustomDataDlg::LoadTexts() {
  std::string title = CLanguageMgr::Instance().GetMenuText("CustomInfo");
  if (title.empty()) title = "即时资金库存及持仓";
  SetWindowText(title.c_str());
}

// m_pages owns the pages, while the list given to SetPages holds plain pointers to them.
void CCurCustomDataDlg::LoadPages(bool) {
  TabPageList pages;
  for (int kind = 0; kind < 3; ++kind) {
    m_pages[kind].reset(new CServerDataPage(static_cast<CServerDataPage::Kind>(kind), &m_tabCtrl));
    // A page whose window can't be created gets no tab, but its object stays in m_pages and Page
    // still returns it.
    if (!m_pages[kind]->CreatePage(&m_tabCtrl)) continue;
    m_pages[kind]->ShowWindow(SW_SHOW);
    pages.emplace_back(m_pages[kind].get(), m_pages[kind]->GetTabTitle());
  }
  SetPages(pages);
}

BOOL CCurCustomDataDlg::OnInitDialog() {
  CTabDlg::OnInitDialog();
  m_tabCtrl.Relayout();
  CRect client;
  GetClientRect(&client);
  // Runs the size handling once with the present client size, now that the pages exist. Width goes
  // into the low word and height into the high word, as WM_SIZE expects.
  SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
  return TRUE;
}
