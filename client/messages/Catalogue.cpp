// The catalogue of all transactions, built once from their families' lists.
#include "client/messages/Messages.h"

namespace {

// One entry, or one per order code for the order placement, whose code the
// trade kind chooses.
template <class Req, class Rsp>
void Add(std::vector<CatalogueEntry>& out, const Transaction<Req, Rsp>& t) {
  CatalogueEntry e;
  e.operation = t.operation;
  e.request = t.request->Info();
  e.response = t.response->Info();
  // Put at the front because the decoder reads it first; a layout with no fields of its own, such
  // as kRspHeader, still lists this one.
  e.response.fields.insert(e.response.fields.begin(), FieldInfo{"rsp_msg", FieldKind::Text});
  // A null code marks the order placement: the same entry is then pushed once for each of the 14
  // kOrderCodes, with only the code differing.
  if (t.code != nullptr) {
    e.code = t.code;
    out.push_back(e);
    return;
  }
  for (const char* code : kOrderCodes) {
    e.code = code;
    out.push_back(e);
  }
}

// Takes four arguments to match the shape of the family lists but uses only the name, and relies
// on a local called out where it expands.
#define ADD_TO_CATALOGUE(name, code, request, response) Add(out, tx::name);

// The order of the expansions is the order of the catalogue and so of the dump.
std::vector<CatalogueEntry> Build() {
  std::vector<CatalogueEntry> out;
  LOGIN_TRANSACTIONS(ADD_TO_CATALOGUE)
  USER_INFO_TRANSACTIONS(ADD_TO_CATALOGUE)
  REFERENCE_TRANSACTIONS(ADD_TO_CATALOGUE)
  QUERY_TRANSACTIONS(ADD_TO_CATALOGUE)
  ORDER_TRANSACTIONS(ADD_TO_CATALOGUE)
  FUND_TRANSACTIONS(ADD_TO_CATALOGUE)
  FOREX_TRANSACTIONS(ADD_TO_CATALOGUE)
  ETF_TRANSACTIONS(ADD_TO_CATALOGUE)
  IMPAWN_TRANSACTIONS(ADD_TO_CATALOGUE)
  LEND_TRANSACTIONS(ADD_TO_CATALOGUE)
  SYSTEM_TRANSACTIONS(ADD_TO_CATALOGUE)
  FIXING_TRANSACTIONS(ADD_TO_CATALOGUE)
  SEAT_TRANSACTIONS(ADD_TO_CATALOGUE)
  CUSTOMER_TRANSACTIONS(ADD_TO_CATALOGUE)
  ACCOUNT_TRANSACTIONS(ADD_TO_CATALOGUE)
  return out;
}

// Writes one line; a record RspHeader holding just rsp_msg, marked "<", gives "  < RspHeader:
// rsp_msg:text".
void AppendRecord(std::string& out, const char* mark, const RecordInfo& info) {
  out += "  ";
  out += mark;
  out += ' ';
  out += info.name;
  out += ':';
  for (const FieldInfo& f : info.fields) {
    out += ' ';
    out += f.key;
    out += ':';
    out += FieldKindName(f.kind);
  }
  out += '\n';
}

}  // namespace

const std::vector<CatalogueEntry>& Catalogue() {
  // Built on the first call, once even when threads race, and the returned reference stays valid
  // until the program exits.
  static const std::vector<CatalogueEntry> entries = Build();
  return entries;
}

std::string DumpCatalogue() {
  std::string out;
  for (const CatalogueEntry& e : Catalogue()) {
    out += e.code + " " + e.operation + "\n";
    AppendRecord(out, ">", e.request);
    AppendRecord(out, "<", e.response);
  }
  return out;
}
