#pragma once
// Reference data messages: records, their layouts and
// the transactions that carry them.
// Members bear the names of their wire keys; the layouts list the keys in
// record order.
#include "client/messages/Common.h"

struct ReqQueryCodeTable {
    int oper_flag = 0;
    std::string code_type;
};
inline constexpr FieldDef<ReqQueryCodeTable> kReqQueryCodeTableFields[] = {
    Int("oper_flag", &ReqQueryCodeTable::oper_flag),
    Text("code_type", &ReqQueryCodeTable::code_type),
};
inline constexpr RecordLayout<ReqQueryCodeTable> kReqQueryCodeTable = Layout("ReqQueryCodeTable", kReqQueryCodeTableFields);

struct ReqQueryBulletins {
    int oper_flag = 0;
    std::string bulletin_id;
    std::string title;
    std::string s_exch_date;
    std::string e_exch_date;
};
inline constexpr FieldDef<ReqQueryBulletins> kReqQueryBulletinsFields[] = {
    Int("oper_flag", &ReqQueryBulletins::oper_flag),
    Text("bulletin_id", &ReqQueryBulletins::bulletin_id),
    Text("title", &ReqQueryBulletins::title),
    Text("s_exch_date", &ReqQueryBulletins::s_exch_date),
    Text("e_exch_date", &ReqQueryBulletins::e_exch_date),
};
inline constexpr RecordLayout<ReqQueryBulletins> kReqQueryBulletins = Layout("ReqQueryBulletins", kReqQueryBulletinsFields);

namespace tx {
inline constexpr Transaction<ReqQueryCodeTable, RspHtmTable> QueryCodeTable{"1001", "CTradeHandler::QueryCodeTable", &kReqQueryCodeTable, &kRspHtmTable_htm_code_list};
inline constexpr Transaction<ReqQueryCodeTable, RspHtmTable> QueryCodeTableEx{"1001_1", "CTradeHandler::QueryCodeTableEx", &kReqQueryCodeTable, &kRspHtmTable_htm_code_list};
inline constexpr Transaction<ReqOperFlag, RspHtmTable> QueryInstruments{"1002", "CTradeHandler::QueryInstruments", &kReqOperFlag, &kRspHtmTable_htm_prod_code};
inline constexpr Transaction<ReqOperFlag, RspHtmTable> QueryDeliveryVarieties{"1004", "CTradeHandler::QueryDeliveryVarieties", &kReqOperFlag, &kRspHtmTable_htm_variety_list};
inline constexpr Transaction<ReqOperFlag, RspHtmTable> QuerySubstituteVarieties{"1005", "CTradeHandler::QuerySubstituteVarieties", &kReqOperFlag, &kRspHtmTable_htm_variety_info};
inline constexpr Transaction<ReqOperFlag, RspHtmTable> QueryWarehouses{"1006", "CTradeHandler::QueryWarehouses", &kReqOperFlag, &kRspHtmTable_htm_stor_info};
inline constexpr Transaction<ReqOperFlag, RspHtmTable> QueryCityCodes{"1007", "CTradeHandler::QueryCityCodes", &kReqOperFlag, &kRspHtmTable_htm_code_list};
inline constexpr Transaction<ReqQueryBulletins, RspAlmList> QueryBulletins{"8031", "CTradeHandler::QueryBulletins", &kReqQueryBulletins, &kRspAlmList_alm_result};
}  // namespace tx
