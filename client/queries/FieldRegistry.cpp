/*
 * Turns the name of an answer field into the display kind by which its text is formatted. Three
 * constant tables (kinds by field, exceptions of single lists, aliases of single lists) become
 * sorted maps at the first lookup, and the lookup functions search these maps. A list's column
 * passes first through ApplyFieldAlias and then, under its new name, through GetFieldFormatKind,
 * which tries the list's exception before the common registry. During static initialization the
 * file also hands a lookup without a list name to the formatting code.
 */
#include "client/queries/FieldRegistry.h"

#include <strings.h>

#include <utility>

#include "client/foundation/Formatting.h"

namespace {

// Groups fields under one kind, so that a new field is added by putting its name in the right row.
// A name entered under two kinds takes the kind of the earlier row.
struct KindRow {
  int kind;
  // A vector is filled at run time, so the table is ready only after this file's static
  // initialization. FieldRegistry must not be called from a static initializer of another file
  // that may run earlier: it would build its map from an empty table and keep it.
  std::vector<const char*> fields;
};

// The registry by kind; kinds 0 and 16 have no rows.
const KindRow kRegistry[] = {
    {kFmtCode, {"impawn_flag",      "apply_stat",        "b_impawn_stat",
                "b_c_impawn_stat",  "c_impawn_stat",     "impawn_stat",
                "check_stat",       "term_type",         "c_term_type",
                "o_term_type",      "e_term_type",       "b_c_lend_stat",
                "c_lend_stat",      "b_lend_stat",       "lend_stat",
                "send_stat",        "b_send_stat",       "b_sheet_stat",
                "lend_type",        "lend_flag",         "b_pickup_type",
                "cert_type",        "cert_type_id",      "trade_state",
                "etf_bind_flag",    "draw_type",         "state",
                "offset_exch_type", "exch_code",         "auto_send_comp",
                "b_etf_trade_type", "trans_type",        "fee_code",
                "sub_fee_code",     "order_type",        "fc_order_state",
                "b_etf_bind_flag",  "b_etf_trade_state", "offset_stat",
                "charge_stat",      "offset_prod_type",  "b_variety_type",
                "yes_no",           "offset_prod_stat",  "forex_type",
                "currency_id",      "pledge_state",      "delegate_type",
                "entr_price_type",  "trigger_condition", "trigger_value_type",
                "trigger_status",   "send_status"}},
    {kFmtMoney, {"lend_bal",         "trade_draw",
                 "self_draw",        "take_margin",
                 "app_amount",       "weight1",
                 "weight2",          "weight3",
                 "weight4",          "weight5",
                 "total_weight",     "total_volume",
                 "volume",           "lend_rate",
                 "quantity",         "effectivequantity",
                 "deliveryquantity", "breachdealquantity",
                 "duequantity",      "tradefeerate",
                 "tradefee",         "gujiaamount",
                 "zhehouamount",     "auto_send_price",
                 "entr_price",       "price",
                 "entr_amt",         "remain_amount",
                 "exch_fare",        "case_bal",
                 "froz_trans_fee",   "froz_diff_fee",
                 "real_case_bal",    "etf_exch_fare",
                 "froz_case_bal",    "std_amount",
                 "real_amount",      "warehourse_bal",
                 "fee_value",        "exch_price",
                 "pledge_fee",       "trigger_value"}},
    {kFmtFrozenAmount, {"froz_amt", "offset_froz"}},
    {kFmtDate, {"due_date",     "o_date",      "c_date",         "start_date", "exch_date",     "app_date",
                "app_end_date", "cancel_date", "appdate",        "duedate",    "actualduedate", "submitdate",
                "transdate",    "create_date", "terminate_date", "send_date",  "entr_date",     "match_date",
                "effect_date",  "trans_date",  "fee_date",       "liqu_date"}},
    {kFmtTime,
     {"app_time", "cancel_time", "apptime", "e_exch_time", "c_exch_time", "send_time", "entr_time", "match_time",
      "trans_time"}},
    {kFmtVariety, {"variety_id", "prod_code"}},
    {kFmtStore, {"stor_id"}},
    {kFmtCity, {"city_code"}},
    {kFmtEtf, {"etf_id"}},
    {kFmtProdCode, {"prod_code1", "prod_code2", "prod_code3", "prod_code4", "prod_code5"}},
    {kFmtAmount,
     {"order_price", "match_avg_price", "then_avail_bal", "then_profit_loss", "then_total_margin", "then_inst_price",
      "loan_bal", "apply_bal", "offset_bal", "today_offset_quota", "breach_bal", "breach_exchange", "discount_rate",
      "exch_bal", "deal_bal"}},
    {kFmtAmountRounded, {"f_offset_quota", "f_avaliable_offset_quota", "f_used_offset_quota", "f_offset_entr_margin"}},
    {kFmtPercent, {"then_risk"}},
    {kFmtOffsetVariety, {"offset_id"}},
    {kFmtTimeTrim, {"trigger_time"}},
};

// One exception: the kind that a field has in a single list, whatever the registry says of it
// elsewhere.
struct OverrideRow {
  const char* list;
  const char* field;
  int kind;
};

// Two rows change a kind that the registry also gives: "o_date" is a date (4) in general but a
// time (5) in ConditionOrderTradeHis, and "volume" is money (2) in general but text (16) in
// FpCustBreach. The other fields have no registry entry and would fall to kind 0 without their
// row.
const OverrideRow kOverrides[] = {
    {"ConditionOrderTradeHis", "o_date", kFmtTime}, {"ImpawnDetail", "impawn_std_amt", kFmtText},
    {"LendDetail", "lend_std_amt", kFmtText},       {"ImpawnCancelDetail", "impawn_std_amt", kFmtText},
    {"LendReturnDetail", "c_lend_amt", kFmtText},   {"FpCustBreach", "volume", kFmtText},
};

// The pairs hold the list's own column name first and the registry field that it borrows second.
struct AliasRow {
  const char* list;
  std::vector<std::pair<const char*, const char*>> fields;
};

// An alias decides more than the kind: BuildColumnFormat also takes the code table from the new
// name. In ImpawnFlow "impawn_stat" has kind 1 with or without its alias, but the alias makes it
// read the table "apply_stat". For "d_date", which the registry does not hold, the alias "c_date"
// is what turns kind 0 into date (4).
const AliasRow kAliases[] = {
    {"ImpawnFlow", {{"impawn_stat", "apply_stat"}}},
    {"ImpawnCancelFlow", {{"c_impawn_stat", "apply_stat"}, {"o_term_type", "term_type"}, {"c_term_type", "term_type"}}},
    {"ImpawnCanCancelFlow",
     {{"impawn_stat", "apply_stat"}, {"o_term_type", "term_type"}, {"c_term_type", "term_type"}}},
    {"LendFlow", {{"lend_stat", "apply_stat"}}},
    {"LendReturnFlow", {{"o_term_type", "term_type"}, {"c_term_type", "term_type"}, {"c_lend_stat", "apply_stat"}}},
    {"LendCanReturnFlow", {{"c_term_type", "term_type"}, {"o_term_type", "term_type"}, {"lend_stat", "apply_stat"}}},
    {"LendTakeCanFlow", {{"lend_stat", "apply_stat"}, {"o_term_type", "term_type"}, {"c_term_type", "term_type"}}},
    {"LendTakeInFlow", {{"stat", "b_sheet_stat"}, {"cert_type_id", "cert_type"}, {"draw_type", "b_pickup_type"}}},
    {"ETFBind", {{"etf_bind_flag", "b_etf_bind_flag"}}},
    {"ETFBuy", {{"trade_state", "b_etf_trade_state"}}},
    {"OffsetFlow", {{"offset_name_2", "b_variety_type"}, {"is_exch", "yes_no"}}},
    {"OffsetCancelFlow", {{"state", "offset_stat"}}},
    {"OffsetMarginFlow", {{"charge_stat", "offset_stat"}}},
    {"ForexPledgeFlow",
     {{"o_term_type", "term_type"}, {"c_term_type", "term_type"}, {"d_term_type", "term_type"}, {"d_date", "c_date"}}},
    {"OffsetImpawnFlow",
     {{"o_term_type", "term_type"}, {"c_term_type", "term_type"}, {"d_term_type", "term_type"}, {"d_date", "c_date"}}},
    {"OffsetImpawnCancelFlow",
     {{"pledge_cancel_state", "pledge_state"},
      {"o_term_type", "term_type"},
      {"c_term_type", "term_type"},
      {"d_term_type", "term_type"},
      {"d_date", "c_date"}}},
    {"ForexPledgeApple",
     {{"o_term_type", "term_type"}, {"c_term_type", "term_type"}, {"d_term_type", "term_type"}, {"d_date", "c_date"}}},
    {"AcctHisBankForexFlow",
     {{"check_stat1", "check_stat"},
      {"check_stat2", "check_stat"},
      {"bk_check_stat", "check_stat"},
      {"send_stat", "b_send_stat"},
      {"in_account_flag", "yes_no"},
      {"bk_plat_date", "c_date"}}},
    {"ForexFlow", {{"send_stat", "b_send_stat"}, {"in_account_flag", "yes_no"}}},
    {"PrepareCoverEntr", {{"e_term_type", "term_type"}, {"c_term_type", "term_type"}, {"m_exch_time", "e_exch_time"}}},
};

}  // namespace

// Function-local statics: built once, thread-safely, on the first lookup.
// A key met twice keeps its first value (emplace does not replace).
const FieldKindMap& FieldRegistry() {
  static const FieldKindMap table = [] {
    FieldKindMap built;
    // Rows are read from top to bottom, so the order of the table decides which kind a repeated
    // name gets.
    for (const KindRow& row : kRegistry)
      for (const char* field : row.fields) built.emplace(field, row.kind);
    return built;
  }();
  // The map lives until the program ends, so callers may hold the reference without copying.
  return table;
}

// A map of maps: the outer key is the list name, the inner key the field name. A list without
// exceptions has no outer entry, and callers must use find, since the map is const.
const std::map<std::string, FieldKindMap>& ListOverrides() {
  static const std::map<std::string, FieldKindMap> table = [] {
    std::map<std::string, FieldKindMap> built;
    // The index operator creates the list's inner map at its first row, and later rows of the same
    // list add to it.
    for (const OverrideRow& row : kOverrides) built[row.list].emplace(row.field, row.kind);
    return built;
  }();
  return table;
}

// Has the shape of ListOverrides, with the registry field name in place of the kind. It reads a
// table that holds vectors, so the rule on static initialization given for the kind rows applies
// here too.
const std::map<std::string, std::map<std::string, std::string>>& ListAliases() {
  static const std::map<std::string, std::map<std::string, std::string>> table = [] {
    std::map<std::string, std::map<std::string, std::string>> built;
    for (const AliasRow& row : kAliases)
      for (const auto& field : row.fields) built[row.list].emplace(field.first, field.second);
    return built;
  }();
  return table;
}

// Compares the whole name, so "fmtmoney" gives 2 but "FmtMoney " with a trailing blank gives 16;
// BuildColumnFormat trims the name before the call.
int GetFormatKindByName(const std::string& name) {
  // A written format name can reach just the kinds 0, 1, 2, 4, 5 and 16. Kinds such as frozen
  // amount or percent come from the registry alone.
  static const std::pair<const char*, int> kNames[] = {
      {"FmtDate", kFmtDate}, {"FmtTime", kFmtTime},  {"FmtMoney", kFmtMoney}, {"FmtNumZero", kFmtMoney},
      {"FmtCode", kFmtCode}, {"FmtNumber", kFmtNum}, {"FmtNum", kFmtNum},
  };
  for (const auto& entry : kNames)
    if (strcasecmp(name.c_str(), entry.first) == 0) return entry.second;
  return kFmtText;
}

// Expects the name after aliasing. For "o_date" the list ConditionOrderTradeHis gives 5 and an
// empty list name gives 4; a field that is found nowhere gives 0, so the caller cannot tell it
// from a field of number kind.
int GetFieldFormatKind(const std::string& fieldName, const std::string& listName) {
  if (!listName.empty()) {
    const auto& overrides = ListOverrides();
    const auto list = overrides.find(listName);
    if (list != overrides.end()) {
      const auto field = list->second.find(fieldName);
      // A list that has exceptions, but none for this field, goes on to the registry: "price" in
      // FpCustBreach still gives 2.
      if (field != list->second.end()) return field->second;
    }
  }
  const auto& registry = FieldRegistry();
  const auto field = registry.find(fieldName);
  return field != registry.end() ? field->second : kFmtNum;
}

int GetFieldFormat(const std::string& fieldName, const std::string& queryName) {
  return GetFieldFormatKind(fieldName, queryName);
}

// Changes the name in place and looks it up once, so an alias that is itself an alias would not be
// followed. An unknown list or field leaves the name as it was.
void ApplyFieldAlias(const std::string& listName, std::string& fieldName) {
  const auto& aliases = ListAliases();
  const auto list = aliases.find(listName);
  if (list == aliases.end()) return;
  const auto field = list->second.find(fieldName);
  if (field != list->second.end()) fieldName = field->second;
}

// The client's list formats find a field's kind here.
namespace {
// The comma expression runs the installation and then yields true, so the variable exists to make
// the call happen before main. The empty list name skips the exceptions, and lookups made this way
// give the plain registry kind.
const bool g_fieldKindsInstalled =
    (InstallFieldKindLookup([](const std::string& fieldName) { return GetFieldFormat(fieldName, ""); }), true);
}  // namespace
