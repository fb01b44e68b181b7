/*
 * Holds code-to-text tables in a map from table id to items in arrival order. A load clears the
 * map and hands over to the base class; both loaders end in Append, one reading rows by position
 * and the other by field name. The static lookups read the one shared instance, and both
 * directions of translation go through Translate. At start-up the file also installs GetCodeName
 * as a name lookup for the list formats.
 */
#include "client/business/CodeTableMgr.h"

#include "client/foundation/Formatting.h"

namespace {
constexpr char kCodeTableDataKey[] = "code_table";
constexpr char kCodeTableFormKey[] = "CodeTableDataType";
constexpr int kCodeTableReadBufferSize = 300000;
constexpr unsigned kCodeTableListCells = 3;
constexpr char kSubFeeTable[] = "sub_fee_code";
constexpr char kPrefixWithoutSubFees[] = "06";
}  // namespace

CCodeTableMgr::CCodeTableMgr() : CAlmHtmBase(kCodeTableDataKey, kCodeTableFormKey, kCodeTableReadBufferSize) {}

CCodeTableMgr& CCodeTableMgr::Instance() {
  static CCodeTableMgr mgr;
  return mgr;
}

bool CCodeTableMgr::Load(const ArrayListMsg* list) {
  // Append only adds, so without this clear a second load would leave each code in its table
  // twice.
  m_tables.clear();
  return CAlmHtmBase::Load(list);
}

bool CCodeTableMgr::QueryServer() {
  ReqQueryCodeTable request;
  request.oper_flag = 1;
  return QueryTable(tx::QueryCodeTable, request, "获取码表");
}

void CCodeTableMgr::Append(const std::string& tableId, const std::string& code, const std::string& text) {
  m_tables[tableId].push_back(CodeItem{code, text});
}

void CCodeTableMgr::LoadFromList(const ArrayListMsg& list) {
  for (unsigned i = 0; i < list.size(); ++i) {
    const ArrayListMsg row = list.GetValue(i);
    if (row.size() < kCodeTableListCells) {
      BusinessLog("CCodeTableMgr::LoadFromList", __LINE__, "码表第%u行只有%u列，已跳过", i, row.size());
      continue;
    }
    Append(row.GetStringEx(0), row.GetStringEx(1), row.GetStringEx(2));
  }
}

void CCodeTableMgr::LoadFromTable(const HashtableMsg& table) {
  for (unsigned i = 0; i < table.size(); ++i)
    Append(table.GetString(i, "code_type"), table.GetString(i, "code_id"), table.GetString(i, "code_desc"));
}

// Hands out a copy, so a caller's list stays valid when a later load clears the tables; an unknown
// table gives an empty list.
std::vector<CodeItem> CCodeTableMgr::GetCodeList(const std::string& tableId) {
  const auto& tables = Instance().m_tables;
  const auto it = tables.find(tableId);
  return it == tables.end() ? std::vector<CodeItem>() : it->second;
}

// The two member pointers set the direction: GetCodeName compares codeId and returns codeDesc,
// FindCodeName the reverse. An unknown table ends like an unknown value, with the input handed
// back.
std::string CCodeTableMgr::Translate(const std::string& tableId, const std::string& value, std::string CodeItem::*from,
                                     std::string CodeItem::*to) {
  const auto& tables = Instance().m_tables;
  const auto it = tables.find(tableId);
  if (it != tables.end())
    for (const CodeItem& item : it->second)
      if (item.*from == value) return item.*to;
  return value;
}

std::string CCodeTableMgr::GetCodeName(const std::string& tableId, const std::string& code) {
  return Translate(tableId, code, &CodeItem::codeId, &CodeItem::codeDesc);
}

std::string CCodeTableMgr::FindCodeName(const std::string& tableId, const std::string& text) {
  return Translate(tableId, text, &CodeItem::codeDesc, &CodeItem::codeId);
}

std::string CCodeTableMgr::GetTermTypeName(const std::string& code) { return GetCodeName("term_type", code); }
std::string CCodeTableMgr::GetLongShortName(const std::string& code) { return GetCodeName("b_longorshort", code); }
std::string CCodeTableMgr::GetExchCodeName(const std::string& code) { return GetCodeName("exch_code", code); }
std::string CCodeTableMgr::GetEntrStatName(const std::string& code) { return GetCodeName("b_entr_stat", code); }
std::string CCodeTableMgr::GetDeliFlagName(const std::string& code) { return GetCodeName("b_deli_flag", code); }
std::string CCodeTableMgr::GetBuySellName(const std::string& code) { return GetCodeName("b_buyorsell", code); }
std::string CCodeTableMgr::GetMarketIdName(const std::string& code) { return GetCodeName("b_market_id", code); }
std::string CCodeTableMgr::GetOffsetFlagName(const std::string& code) { return GetCodeName("b_offset_flag", code); }

std::vector<CodeItem> CCodeTableMgr::GetSubFeeCodes(const std::string& prefix) {
  std::vector<CodeItem> kept;
  if (prefix == kPrefixWithoutSubFees) return kept;
  // A code shorter than the prefix does not match, since compare stops at the code's end: prefix
  // "01" keeps "0102" but not "0". An empty prefix keeps the whole table.
  for (const CodeItem& item : GetCodeList(kSubFeeTable))
    if (item.codeId.compare(0, prefix.size(), prefix) == 0) kept.push_back(item);
  return kept;
}

std::string YesNoText(const std::string& value) {
  if (value.empty()) return std::string();
  return value == "1" ? "是" : "否";
}

// The list formats show a code table's names.
namespace {
// The comma expression yields true, which lets a static initialiser make the call at start-up. The
// lambda names the manager only in its body, so the tables need not be loaded by then.
const bool g_codeNamesInstalled =
    (InstallFieldNameLookup(
         1, [](const std::string& table, const std::string& code) { return CCodeTableMgr::GetCodeName(table, code); }),
     true);
}  // namespace
