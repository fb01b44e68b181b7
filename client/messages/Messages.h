#pragma once
// Every transaction record of the client, and the helpers that go with them.
//
// Adding a transaction is one entry in its family's list of transactions
// (with its records, each one list of fields, where they are new). Adding a
// family: a header of its records and its list (see MsgFund.h); include it
// here and expand its list in Catalogue.cpp. The catalogue test then prints
// the new listing into the build folder, to be reviewed and taken as
// tests/data/catalogue.txt.
#include <map>
#include <string>
#include <vector>

#include "client/messages/Common.h"
#include "client/messages/MsgAccount.h"
#include "client/messages/MsgCustomer.h"
#include "client/messages/MsgEtf.h"
#include "client/messages/MsgFixing.h"
#include "client/messages/MsgForex.h"
#include "client/messages/MsgFund.h"
#include "client/messages/MsgImpawn.h"
#include "client/messages/MsgLend.h"
#include "client/messages/MsgLogin.h"
#include "client/messages/MsgOrder.h"
#include "client/messages/MsgQuery.h"
#include "client/messages/MsgReference.h"
#include "client/messages/MsgSeat.h"
#include "client/messages/MsgSystem.h"
#include "client/messages/MsgUserInfo.h"

// The order codes that all carry ReqPlaceOrder and answer RspPlaceOrder.
inline constexpr const char* kOrderCodes[] = {"4011", "4012", "4021", "4022", "4041", "4042", "4043",
                                              "4044", "4045", "4046", "4047", "4048", "4110", "4112"};

// The return code of a risk degree that takes effect the next day, and the
// message that replaces the server's for it.
inline const std::string kRiskNextDayCode = "99999992";
inline const std::string kRiskNextDayText = "风险度隔日生效";

// The text of `exch_date` for a monthly statement: the year and the month,
// months below 10 with a leading zero ("202603", "202611").
std::string StatementMonthText(int year, int month);

// The values a risk notice takes from the 3064 answer: positions 3, 0, 11,
// 10, 7, 8 and 9 of its one row. False (and `out` untouched) when the list
// does not hold exactly one row or the row has fewer than 12 values.
bool TakeRiskNotice(const RspQueryRiskNotices& answer, std::vector<std::string>& out);

// The `para_value` of the first row of a 9030 answer, or `fallback` when the
// table has no row.
std::string SystemParamValue(const RspHtmTable& answer, const std::string& fallback);

// The fund account a 2031 query gives: position 4 of the first row. False
// (and `out` untouched) when there is no row or the row is shorter.
bool TakeFundAccount(const RspQueryFundAccount& answer, std::string& out);

// The institutions of a 2203 answer (asked with oper_flag 4): code at
// position 0, name at position 1 of each row; rows with fewer than two
// values are skipped. The default institution is the first row taken; both
// stay empty when no row is usable.
struct InstitutionTable {
  std::map<std::string, std::string> names;  // by code
  std::string defaultCode;
};
InstitutionTable TakeInstitutions(const RspQueryThirdPartyInst& answer);

// The document a 1300 answer points at: its first row, only when it has more
// than 11 values; positions 5, 11 (the file path on the download server) and 2.
struct LegalDocument {
  std::string value5;
  std::string filePath;
  std::string value2;
};
bool TakeLegalDocument(const RspQueryLegalDocDetail& answer, LegalDocument& out);
// Where a downloaded document is kept: folder, document id and version as
// "<folder><id>_<version>.pdf". The id and the version come from the server:
// each must be non-empty and of the letters A-Z and a-z, the digits and
// "_", "." and "-" only, so that no value can lead the file out of the
// folder or name a device; any other value gives an empty name (refused).
std::string LegalDocumentFileName(const std::string& folder, const std::string& legalId, const std::string& version);

// The catalogue of transactions: code, trade-handler operation, the request
// keys in record order and the response keys in the order the decoder
// reads them ("rsp_msg" first).
struct CatalogueEntry {
  std::string code;
  std::string operation;
  RecordInfo request;
  RecordInfo response;
};
const std::vector<CatalogueEntry>& Catalogue();
// One block per entry: "<code> <operation>", then "  > <request>: key:kind ..."
// and "  < <response>: key:kind ...".
std::string DumpCatalogue();
