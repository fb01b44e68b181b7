// Rules of single records and the helpers of the transaction records.
#include <cstdio>

#include "client/messages/Messages.h"

const char* FieldKindName(FieldKind kind) {
  switch (kind) {
    case FieldKind::Text:
      return "text";
    case FieldKind::Integer:
      return "integer";
    case FieldKind::Number:
      return "number";
    case FieldKind::Table:
      return "table";
    case FieldKind::List:
      return "list";
  }
  return "?";
}

bool IsSendableValue(const std::string& value, FieldKind kind) {
  // "#" (23) and "=" (3D) are below every GBK trail byte, so a byte search
  // never finds them inside a double-byte character. The pair splitter of
  // the peer ends a pair at "#" and takes everything after the first "="
  // as the value, so an "=" only harms a plain text; nested values that
  // the server sent and the client sends back may carry one.
  const char* refused = kind == FieldKind::Text ? "#=" : "#";
  return value.find_first_of(refused) == std::string::npos;
}

std::string UnsendableValueMessage(const std::string& key) {
  return "输入内容不能包含字符“#”或“=”，请修改后重试（字段 " + key + "）";
}

void PrepareUserInfo(ReqUserInfo& record) {
  // The deferred positions are read with their frozen amounts.
  if (record.qry_defer == "1") record.qry_large = "1";
}

void FinishRiskDegree(RspQueryRiskDegree& record) {
  if (record.rsp_code == kRiskNextDayCode) record.rsp_msg = kRiskNextDayText;
}

std::string StatementMonthText(int year, int month) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d%s%d", year, month < 10 ? "0" : "", month);
  return buf;
}

bool TakeRiskNotice(const RspQueryRiskNotices& answer, std::vector<std::string>& out) {
  if (answer.alm_result.size() != 1) return false;
  const ArrayListMsg row = answer.alm_result.GetValue(0);
  if (row.size() < 12) return false;
  std::vector<std::string> values;
  for (unsigned int pos : {3u, 0u, 11u, 10u, 7u, 8u, 9u}) values.push_back(answer.alm_result.GetStringEx(0, pos));
  out = values;
  return true;
}

std::string SystemParamValue(const RspHtmTable& answer, const std::string& fallback) {
  if (answer.table.size() == 0) return fallback;
  return answer.table.GetString(0, "para_value");
}

EtfFundInfo EtfFundOfRow(const HashtableMsg& table, unsigned int row) {
  EtfFundInfo fund;
  if (row >= table.size()) return fund;
  for (std::size_t i = 0; i < kEtfFundInfo.count; ++i) {
    const FieldDef<EtfFundInfo>& f = kEtfFundInfo.fields[i];
    fund.*(f.text) = table.GetString(row, f.key);
  }
  return fund;
}

bool IsRiskEvaluationValid(const RspCheckRiskEvaluationValid& answer) { return answer.Is_avail == "1"; }

bool TakeFundAccount(const RspQueryFundAccount& answer, std::string& out) {
  if (answer.alm_result_info.size() == 0 || answer.alm_result_info.GetValue(0).size() < 5) return false;
  out = answer.alm_result_info.GetStringEx(0, 4);
  return true;
}

InstitutionTable TakeInstitutions(const RspQueryThirdPartyInst& answer) {
  InstitutionTable table;
  for (unsigned int i = 0; i < answer.alm_result_info.size(); ++i) {
    if (answer.alm_result_info.GetValue(i).size() < 2) continue;
    const std::string code = answer.alm_result_info.GetStringEx(i, 0);
    table.names[code] = answer.alm_result_info.GetStringEx(i, 1);
    if (table.defaultCode.empty() && table.names.size() == 1) table.defaultCode = code;
  }
  return table;
}

bool TakeLegalDocument(const RspQueryLegalDocDetail& answer, LegalDocument& out) {
  if (answer.alm_legal_info.size() == 0 || answer.alm_legal_info.GetValue(0).size() <= 11) return false;
  out.value5 = answer.alm_legal_info.GetStringEx(0, 5);
  out.filePath = answer.alm_legal_info.GetStringEx(0, 11);
  out.value2 = answer.alm_legal_info.GetStringEx(0, 2);
  return true;
}

namespace {
bool IsFileNameValue(const std::string& value) {
  if (value.empty()) return false;
  for (const char c : value) {
    const bool allowed =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-';
    if (!allowed) return false;
  }
  return true;
}
}  // namespace

std::string LegalDocumentFileName(const std::string& folder, const std::string& legalId, const std::string& version) {
  if (!IsFileNameValue(legalId) || !IsFileNameValue(version)) return std::string();
  return folder + legalId + "_" + version + ".pdf";
}
