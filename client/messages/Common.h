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

    EncodeResult Encode(const Req& record, CPairPacket& packet) const
    {
        return EncodeRecord(*request, record, packet);
    }
    void Decode(Rsp& record, const CPairPacket& packet) const
    {
        DecodeRecord(*response, record, packet);
    }
};

// The bare header answer: its decoder reads "rsp_msg" alone.
inline constexpr RecordLayout<RspHeader> kRspHeader{"RspHeader", nullptr, 0, nullptr, nullptr};

struct ReqOperFlag {
    int oper_flag = 0;
};
inline constexpr FieldDef<ReqOperFlag> kReqOperFlagFields[] = {Int("oper_flag", &ReqOperFlag::oper_flag)};
inline constexpr RecordLayout<ReqOperFlag> kReqOperFlag = Layout("ReqOperFlag", kReqOperFlagFields);

struct RspOperFlag : RspHeader {
    int oper_flag = 0;
};
inline constexpr FieldDef<RspOperFlag> kRspOperFlagFields[] = {Int("oper_flag", &RspOperFlag::oper_flag)};
inline constexpr RecordLayout<RspOperFlag> kRspOperFlag = Layout("RspOperFlag", kRspOperFlagFields);

// Answers of one table or one list, by the key they travel under.
inline constexpr FieldDef<RspHtmTable> kRspHtmTable_htm_code_listFields[] = {Table("htm_code_list", &RspHtmTable::table)};
inline constexpr RecordLayout<RspHtmTable> kRspHtmTable_htm_code_list = Layout("RspHtmTable", kRspHtmTable_htm_code_listFields);
inline constexpr FieldDef<RspHtmTable> kRspHtmTable_htm_para_infoFields[] = {Table("htm_para_info", &RspHtmTable::table)};
inline constexpr RecordLayout<RspHtmTable> kRspHtmTable_htm_para_info = Layout("RspHtmTable", kRspHtmTable_htm_para_infoFields);
inline constexpr FieldDef<RspHtmTable> kRspHtmTable_htm_prod_codeFields[] = {Table("htm_prod_code", &RspHtmTable::table)};
inline constexpr RecordLayout<RspHtmTable> kRspHtmTable_htm_prod_code = Layout("RspHtmTable", kRspHtmTable_htm_prod_codeFields);
inline constexpr FieldDef<RspHtmTable> kRspHtmTable_htm_resultFields[] = {Table("htm_result", &RspHtmTable::table)};
inline constexpr RecordLayout<RspHtmTable> kRspHtmTable_htm_result = Layout("RspHtmTable", kRspHtmTable_htm_resultFields);
inline constexpr FieldDef<RspHtmTable> kRspHtmTable_htm_stor_infoFields[] = {Table("htm_stor_info", &RspHtmTable::table)};
inline constexpr RecordLayout<RspHtmTable> kRspHtmTable_htm_stor_info = Layout("RspHtmTable", kRspHtmTable_htm_stor_infoFields);
inline constexpr FieldDef<RspHtmTable> kRspHtmTable_htm_variety_infoFields[] = {Table("htm_variety_info", &RspHtmTable::table)};
inline constexpr RecordLayout<RspHtmTable> kRspHtmTable_htm_variety_info = Layout("RspHtmTable", kRspHtmTable_htm_variety_infoFields);
inline constexpr FieldDef<RspHtmTable> kRspHtmTable_htm_variety_listFields[] = {Table("htm_variety_list", &RspHtmTable::table)};
inline constexpr RecordLayout<RspHtmTable> kRspHtmTable_htm_variety_list = Layout("RspHtmTable", kRspHtmTable_htm_variety_listFields);
inline constexpr FieldDef<RspAlmList> kRspAlmList_alm_resultFields[] = {List("alm_result", &RspAlmList::list)};
inline constexpr RecordLayout<RspAlmList> kRspAlmList_alm_result = Layout("RspAlmList", kRspAlmList_alm_resultFields);
inline constexpr FieldDef<RspAlmList> kRspAlmList_alm_take_sheet_detailFields[] = {List("alm_take_sheet_detail", &RspAlmList::list)};
inline constexpr RecordLayout<RspAlmList> kRspAlmList_alm_take_sheet_detail = Layout("RspAlmList", kRspAlmList_alm_take_sheet_detailFields);
