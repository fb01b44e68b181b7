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

// Answers of one table or one list, by the key they travel under.
inline constexpr FieldDef<RspHtmTable> kRspHtmTable_htm_code_listFields[] = {
    Table("htm_code_list", &RspHtmTable::table)};
inline constexpr RecordLayout<RspHtmTable> kRspHtmTable_htm_code_list =
    Layout("RspHtmTable", kRspHtmTable_htm_code_listFields);
inline constexpr FieldDef<RspHtmTable> kRspHtmTable_htm_para_infoFields[] = {
    Table("htm_para_info", &RspHtmTable::table)};
inline constexpr RecordLayout<RspHtmTable> kRspHtmTable_htm_para_info =
    Layout("RspHtmTable", kRspHtmTable_htm_para_infoFields);
inline constexpr FieldDef<RspHtmTable> kRspHtmTable_htm_prod_codeFields[] = {
    Table("htm_prod_code", &RspHtmTable::table)};
inline constexpr RecordLayout<RspHtmTable> kRspHtmTable_htm_prod_code =
    Layout("RspHtmTable", kRspHtmTable_htm_prod_codeFields);
inline constexpr FieldDef<RspHtmTable> kRspHtmTable_htm_resultFields[] = {Table("htm_result", &RspHtmTable::table)};
inline constexpr RecordLayout<RspHtmTable> kRspHtmTable_htm_result =
    Layout("RspHtmTable", kRspHtmTable_htm_resultFields);
inline constexpr FieldDef<RspHtmTable> kRspHtmTable_htm_stor_infoFields[] = {
    Table("htm_stor_info", &RspHtmTable::table)};
inline constexpr RecordLayout<RspHtmTable> kRspHtmTable_htm_stor_info =
    Layout("RspHtmTable", kRspHtmTable_htm_stor_infoFields);
inline constexpr FieldDef<RspHtmTable> kRspHtmTable_htm_variety_infoFields[] = {
    Table("htm_variety_info", &RspHtmTable::table)};
inline constexpr RecordLayout<RspHtmTable> kRspHtmTable_htm_variety_info =
    Layout("RspHtmTable", kRspHtmTable_htm_variety_infoFields);
inline constexpr FieldDef<RspHtmTable> kRspHtmTable_htm_variety_listFields[] = {
    Table("htm_variety_list", &RspHtmTable::table)};
inline constexpr RecordLayout<RspHtmTable> kRspHtmTable_htm_variety_list =
    Layout("RspHtmTable", kRspHtmTable_htm_variety_listFields);
inline constexpr FieldDef<RspAlmList> kRspAlmList_alm_resultFields[] = {List("alm_result", &RspAlmList::list)};
inline constexpr RecordLayout<RspAlmList> kRspAlmList_alm_result = Layout("RspAlmList", kRspAlmList_alm_resultFields);
inline constexpr FieldDef<RspAlmList> kRspAlmList_alm_take_sheet_detailFields[] = {
    List("alm_take_sheet_detail", &RspAlmList::list)};
inline constexpr RecordLayout<RspAlmList> kRspAlmList_alm_take_sheet_detail =
    Layout("RspAlmList", kRspAlmList_alm_take_sheet_detailFields);
