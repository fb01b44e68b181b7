/*
 * Describes the lookups of reference data, most of which need no request record of their own. Only
 * code tables and bulletins declare one here; the other rows of the transaction table share
 * kReqOperFlag. The answers use shared header-plus-table or header-plus-list layouts, which differ
 * by the key they are read from.
 */
#pragma once
// Reference data messages: records, their layouts and
// the transactions that carry them.
// Each record is its list of fields (see Records.h).
#include "client/messages/Common.h"

// Both QueryCodeTable and QueryCodeTableEx send this record; the table gives them different codes,
// "1001" and "1001_1".
#define REQ_QUERY_CODE_TABLE_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                    \
  FIELD(Text, code_type)
WIRE_RECORD(ReqQueryCodeTable, REQ_QUERY_CODE_TABLE_FIELDS);

// Filters left empty are still sent, as empty texts.
#define REQ_QUERY_BULLETINS_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                   \
  FIELD(Text, bulletin_id)                \
  FIELD(Text, title)                      \
  FIELD(Text, s_exch_date)                \
  FIELD(Text, e_exch_date)
WIRE_RECORD(ReqQueryBulletins, REQ_QUERY_BULLETINS_FIELDS);

// The transactions of these messages (see DECLARE_TRANSACTIONS).
#define REFERENCE_TRANSACTIONS(TRANSACTION)                                                  \
  TRANSACTION(QueryCodeTable, "1001", kReqQueryCodeTable, kRspHtmTable_htm_code_list)        \
  TRANSACTION(QueryCodeTableEx, "1001_1", kReqQueryCodeTable, kRspHtmTable_htm_code_list)    \
  TRANSACTION(QueryInstruments, "1002", kReqOperFlag, kRspHtmTable_htm_prod_code)            \
  TRANSACTION(QueryDeliveryVarieties, "1004", kReqOperFlag, kRspHtmTable_htm_variety_list)   \
  TRANSACTION(QuerySubstituteVarieties, "1005", kReqOperFlag, kRspHtmTable_htm_variety_info) \
  TRANSACTION(QueryWarehouses, "1006", kReqOperFlag, kRspHtmTable_htm_stor_info)             \
  TRANSACTION(QueryCityCodes, "1007", kReqOperFlag, kRspHtmTable_htm_code_list)              \
  TRANSACTION(QueryBulletins, "8031", kReqQueryBulletins, kRspAlmList_alm_result)
// QueryCityCodes reads its answer from htm_code_list, the same layout as the code tables, so a
// change to that layout affects three transactions.
DECLARE_TRANSACTIONS(REFERENCE_TRANSACTIONS);
