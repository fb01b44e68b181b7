#pragma once
// What the transaction records share: the typed transaction descriptor, the
// bare header answer, the request of `oper_flag` alone and its answer, and
// the answers of one table or one list under the key of their transaction.
#include <string>

#include "client/messages/Records.h"

// One transaction: its code (none for the order placement, whose code the
// trade kind chooses), the trade-handler operation that runs it, and the
// layouts of its request and response records.
template <class Req, class Rsp>
struct Transaction {
  const char* code;
  const char* operation;
  const RecordLayout<Req>* request;
  const RecordLayout<Rsp>* response;

  EncodeResult Encode(const Req& record, CPairPacket& packet) const { return EncodeRecord(*request, record, packet); }
  void Decode(Rsp& record, const CPairPacket& packet) const { DecodeRecord(*response, record, packet); }
};

template <class Req, class Rsp>
constexpr Transaction<Req, Rsp> MakeTransaction(const char* code, const char* operation,
                                                const RecordLayout<Req>* request, const RecordLayout<Rsp>* response) {
  return Transaction<Req, Rsp>{code, operation, request, response};
}

// A family of transactions is one list, in catalogue order, of entries
// TRANSACTION(name, code, request layout, response layout), one a line:
//
//   #define LOGIN_TRANSACTIONS(TRANSACTION)
//       TRANSACTION(Login, "8001", kReqLogin, kRspLogin) ...
//   DECLARE_TRANSACTIONS(LOGIN_TRANSACTIONS);
//
// declares tx::Login, whose operation is "CTradeHandler::Login"; the
// catalogue expands the same lists.
#define DECLARE_TRANSACTION(name, code, request, response) \
  inline constexpr auto name = MakeTransaction(code, "CTradeHandler::" #name, &request, &response);
#define DECLARE_TRANSACTIONS(FAMILY) \
  namespace tx {                     \
  FAMILY(DECLARE_TRANSACTION)        \
  }                                  \
  static_assert(true, "a family of transactions ends with a semicolon")

// The bare header answer: its decoder reads "rsp_msg" alone.
inline constexpr RecordLayout<RspHeader> kRspHeader{"RspHeader", nullptr, 0, nullptr, nullptr};

#define REQ_OPER_FLAG_FIELDS(FIELD) FIELD(Int, oper_flag)
WIRE_RECORD(ReqOperFlag, REQ_OPER_FLAG_FIELDS);

#define RSP_OPER_FLAG_FIELDS(FIELD) FIELD(Int, oper_flag)
WIRE_RESPONSE(RspOperFlag, RSP_OPER_FLAG_FIELDS);

// The two stamps (o_ and c_) a pledge or lending record carries, each its
// terminal type, teller and date, in wire order.
#define ENTRY_CHECK_STAMP_FIELDS(FIELD) \
  FIELD(Text, o_term_type)              \
  FIELD(Text, o_teller_id)              \
  FIELD(Text, o_date)                   \
  FIELD(Text, c_term_type)              \
  FIELD(Text, c_teller_id)              \
  FIELD(Text, c_date)

// Answers of one table or one list, by the key they travel under:
// KEYED_ANSWER(RspHtmTable, Table, table, htm_result) declares the layout
// kRspHtmTable_htm_result, whose one field is the record's `table` under
// "htm_result".
#define KEYED_ANSWER(Record, Kind, member, key)                                                  \
  inline constexpr FieldDef<Record> k##Record##_##key##Fields[] = {Kind(#key, &Record::member)}; \
  inline constexpr RecordLayout<Record> k##Record##_##key = Layout(#Record, k##Record##_##key##Fields)

KEYED_ANSWER(RspHtmTable, Table, table, htm_code_list);
KEYED_ANSWER(RspHtmTable, Table, table, htm_para_info);
KEYED_ANSWER(RspHtmTable, Table, table, htm_prod_code);
KEYED_ANSWER(RspHtmTable, Table, table, htm_result);
KEYED_ANSWER(RspHtmTable, Table, table, htm_stor_info);
KEYED_ANSWER(RspHtmTable, Table, table, htm_variety_info);
KEYED_ANSWER(RspHtmTable, Table, table, htm_variety_list);
KEYED_ANSWER(RspAlmList, List, list, alm_result);
KEYED_ANSWER(RspAlmList, List, list, alm_take_sheet_detail);
