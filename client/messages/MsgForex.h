/*
 * Describes the messages for currency settlement and for pledging offset collateral as field lists
 * that macros turn into records and transactions. Each list takes a macro named FIELD and applies
 * it to a type and a key per entry, so one list can serve several expansions and can be spliced
 * into another. WIRE_RECORD takes the request lists and WIRE_RESPONSE the answer lists, and the
 * table at the end pairs a request layout with an answer layout under a transaction code. The
 * layouts have to be declared before that table is expanded. Several requests serve more than one
 * operation, chosen by oper_flag.
 */
#pragma once
// Forex settlement and offset collateral messages: records, their layouts and
// the transactions that carry them.
// Each record is its list of fields (see Records.h).
#include "client/messages/Common.h"

// oper_flag: 1 settlement flow, 2 quote, 3 settle at the quoted price,
// 4 price board, 5 currencies opened for the customer.
#define REQ_QUERY_FOREX_FLOW_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                    \
  FIELD(Text, acct_no)                     \
  FIELD(Text, forex_type)                  \
  FIELD(Num, exch_bal)                     \
  FIELD(Text, remark)                      \
  FIELD(Text, cust_id)                     \
  FIELD(Text, cust_abbr)                   \
  FIELD(Text, cust_type)                   \
  FIELD(Text, ask_serial_no)               \
  FIELD(Text, serial_no)                   \
  FIELD(Num, pre_deal_bal)                 \
  FIELD(Text, in_account_flag)             \
  FIELD(Text, is_show_sub)                 \
  FIELD(Text, currency_id)                 \
  FIELD(Num, forex_pre_exch_price)
// One layout serves all five operations, so which of its 15 fields matter depends on oper_flag.
// Despite Query in the name, flag 3 settles, so a request with that flag must not be repeated as
// freely as a lookup.
WIRE_RECORD(ReqQueryForexFlow, REQ_QUERY_FOREX_FLOW_FIELDS);

// Only some keys match the request. forex_pre_exch_price, ask_serial_no and serial_no are spelled
// the same on both sides, but the request's pre_deal_bal stands here as forex_pre_deal_bal. Code
// that carries a quote into the settling request must map such fields one by one.
#define RSP_QUERY_FOREX_FLOW_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                    \
  FIELD(Text, cust_id)                     \
  FIELD(Text, forex_type)                  \
  FIELD(Num, forex_pre_deal_bal)           \
  FIELD(Num, forex_pre_exch_price)         \
  FIELD(Num, forex_pre_exch_bal)           \
  FIELD(Text, ask_serial_no)               \
  FIELD(Text, serial_no)                   \
  FIELD(Num, middle_price)                 \
  FIELD(Num, buy_price)                    \
  FIELD(Num, sell_price)                   \
  FIELD(Text, settle_bank_name)            \
  FIELD(List, alm_forex_list)              \
  FIELD(List, alm_result)
WIRE_RESPONSE(RspQueryForexFlow, RSP_QUERY_FOREX_FLOW_FIELDS);

// The two day limits are Text, not Int, so code that calculates with them has to convert them
// first and decide what an empty text means.
#define REQ_QUERY_OFFSET_CONFIG_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                       \
  FIELD(Text, offseted_id)                    \
  FIELD(Text, offseted_type)                  \
  FIELD(Text, offset_max_day)                 \
  FIELD(Text, offset_grace_day)
WIRE_RECORD(ReqQueryOffsetConfig, REQ_QUERY_OFFSET_CONFIG_FIELDS);

// The rows sit under offsetconfig_result, while the other collateral answers with a plain result
// table use htm_result. A reader shared between them needs the key as a parameter.
#define RSP_QUERY_OFFSET_CONFIG_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                       \
  FIELD(Table, offsetconfig_result)
WIRE_RESPONSE(RspQueryOffsetConfig, RSP_QUERY_OFFSET_CONFIG_FIELDS);

// The offseted_ keys and the offset_type_ keys are two separate groups that differ by a few
// letters. Swapping them still compiles, since all of them are Text.
#define REQ_QUERY_OFFSET_SUB_TYPES_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                          \
  FIELD(Text, offseted_id)                       \
  FIELD(Text, offseted_name)                     \
  FIELD(Text, offset_type_id)                    \
  FIELD(Text, offset_type_name)                  \
  FIELD(Text, offset_type_short_name)
WIRE_RECORD(ReqQueryOffsetSubTypes, REQ_QUERY_OFFSET_SUB_TYPES_FIELDS);

// The answer carries no oper_flag.
#define RSP_QUERY_OFFSET_SUB_TYPES_FIELDS(FIELD) \
  FIELD(Text, offseted_id)                       \
  FIELD(Text, offseted_name)                     \
  FIELD(Table, htm_result)
// A handler that needs to know which operation was asked for must remember the flag from its
// request.
WIRE_RESPONSE(RspQueryOffsetSubTypes, RSP_QUERY_OFFSET_SUB_TYPES_FIELDS);

// What the request and the answer of an offset variety share: its names and
// source, and its rates, permissions, who entered and changed it, and notes.
#define OFFSET_VARIETY_NAME_FIELDS(FIELD) \
  FIELD(Text, offseted_id)                \
  FIELD(Text, offseted_type)              \
  FIELD(Text, offset_type_id)             \
  FIELD(Text, offset_type_name)           \
  FIELD(Text, variety_id)                 \
  FIELD(Text, variety_name)               \
  FIELD(Text, short_name)                 \
  FIELD(Text, deposit_side)               \
  FIELD(Text, deposit_side_insti)         \
  FIELD(Text, price_source)
// The o_ group runs term type, teller, date, but the c_ group runs term type, date, teller.
// Copying one group to the other by position would put a date into a teller field. The unit fields
// stay out of this shared list because their order differs between request and answer.
#define OFFSET_VARIETY_RULE_FIELDS(FIELD) \
  FIELD(Num, discount_rate)               \
  FIELD(Num, risk_tolerance)              \
  FIELD(Text, is_allow_access)            \
  FIELD(Text, is_allow_pledge)            \
  FIELD(Text, is_allow_exchange)          \
  FIELD(Text, o_term_type)                \
  FIELD(Text, o_teller_id)                \
  FIELD(Text, o_date)                     \
  FIELD(Text, c_term_type)                \
  FIELD(Text, c_date)                     \
  FIELD(Text, c_teller_id)                \
  FIELD(Text, memo1)                      \
  FIELD(Text, memo2)

// The request names variety_unit before count_unit; the answer puts
// count_unit before price_multip and variety_unit after it.
#define REQ_QUERY_OFFSET_VARIETIES_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                          \
  OFFSET_VARIETY_NAME_FIELDS(FIELD)              \
  FIELD(Text, variety_unit)                      \
  FIELD(Text, count_unit)                        \
  FIELD(Num, price_multip)                       \
  OFFSET_VARIETY_RULE_FIELDS(FIELD)
// The spliced lists expand in place with the same FIELD: 1 flag, 10 name fields, 3 unit fields and
// 13 rule fields make 27. A field added to either shared list therefore appears in the answer too.
WIRE_RECORD(ReqQueryOffsetVarieties, REQ_QUERY_OFFSET_VARIETIES_FIELDS);

// Counts 30 fields: the 27 keys of the request, with the unit fields in another order, then
// prod_name, prod_code and the table. Matching request and answer by position goes wrong from the
// twelfth field, which is variety_unit there and count_unit here.
#define RSP_QUERY_OFFSET_VARIETIES_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                          \
  OFFSET_VARIETY_NAME_FIELDS(FIELD)              \
  FIELD(Text, count_unit)                        \
  FIELD(Num, price_multip)                       \
  FIELD(Text, variety_unit)                      \
  OFFSET_VARIETY_RULE_FIELDS(FIELD)              \
  FIELD(Text, prod_name)                         \
  FIELD(Text, prod_code)                         \
  FIELD(Table, currencyconfig_result)
WIRE_RESPONSE(RspQueryOffsetVarieties, RSP_QUERY_OFFSET_VARIETIES_FIELDS);

// oper_flag: 1 pledged goods or applications, 4 delete an item, 5 the pledge
// states (answered in alm_code_list), 6 funds available for an application.
#define REQ_OFFSET_PLEDGE_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                 \
  FIELD(Text, start_date)               \
  FIELD(Text, end_date)                 \
  FIELD(Text, pledge_no)                \
  FIELD(Text, acct_no)                  \
  FIELD(Text, offset_id)                \
  FIELD(Text, offset_type_id)           \
  FIELD(Text, variety_id)               \
  FIELD(Num, apply_bal)                 \
  FIELD(Text, due_date)                 \
  FIELD(Text, pledge_state)             \
  FIELD(Text, memo)
// The same record carries lookups and the deletion of flag 4, so oper_flag must be set
// deliberately before sending.
WIRE_RECORD(ReqOffsetPledge, REQ_OFFSET_PLEDGE_FIELDS);

// Rows can arrive in two places: htm_result is a Table and alm_code_list a List. Code that reads
// only htm_result would miss the pledge states of flag 5.
#define RSP_OFFSET_PLEDGE_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                 \
  FIELD(Table, htm_result)              \
  FIELD(List, alm_code_list)            \
  FIELD(Num, ref_rate)                  \
  FIELD(Num, dis_rate)                  \
  FIELD(Num, ref_amount)                \
  FIELD(Text, count_unit)               \
  FIELD(Num, variety_can_use)
WIRE_RESPONSE(RspOffsetPledge, RSP_OFFSET_PLEDGE_FIELDS);

// oper_flag: 1 the cancellation flow, 2 cancel the pledge orig_pledge_no.
#define REQ_QUERY_OFFSET_PLEDGE_CANCEL_FLOW_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                                   \
  FIELD(Text, start_date)                                 \
  FIELD(Text, end_date)                                   \
  FIELD(Text, orig_pledge_no)                             \
  FIELD(Text, offset_id)                                  \
  FIELD(Text, offset_type_id)                             \
  FIELD(Text, variety_id)                                 \
  FIELD(Text, acct_no)                                    \
  FIELD(Text, pledge_cancel_state)
// Flag 2 changes data although the record is named as a query. It picks its pledge by
// orig_pledge_no, whereas the pledge request calls its number pledge_no.
WIRE_RECORD(ReqQueryOffsetPledgeCancelFlow, REQ_QUERY_OFFSET_PLEDGE_CANCEL_FLOW_FIELDS);

#define RSP_QUERY_OFFSET_PLEDGE_CANCEL_FLOW_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                                   \
  FIELD(Table, htm_result)
WIRE_RESPONSE(RspQueryOffsetPledgeCancelFlow, RSP_QUERY_OFFSET_PLEDGE_CANCEL_FLOW_FIELDS);

// The transactions of these messages (see DECLARE_TRANSACTIONS).
#define FOREX_TRANSACTIONS(TRANSACTION)                                                         \
  TRANSACTION(QueryForexFlow, "3201", kReqQueryForexFlow, kRspQueryForexFlow)                   \
  TRANSACTION(QueryOffsetConfig, "3601", kReqQueryOffsetConfig, kRspQueryOffsetConfig)          \
  TRANSACTION(QueryOffsetSubTypes, "3602", kReqQueryOffsetSubTypes, kRspQueryOffsetSubTypes)    \
  TRANSACTION(QueryOffsetVarieties, "1031", kReqQueryOffsetVarieties, kRspQueryOffsetVarieties) \
  TRANSACTION(QueryOffsetPledgeState, "3801", kReqOffsetPledge, kRspOffsetPledge)               \
  TRANSACTION(QueryOffsetPledgeCancelFlow, "3803", kReqQueryOffsetPledgeCancelFlow, kRspQueryOffsetPledgeCancelFlow)
// Expands the table into the declarations of its six transactions. The k names are looked up here,
// not where the table is defined, so a new row needs its layouts declared above this line. Every
// row but the last must end in a backslash, or the macro stops early. Transaction and record names
// need not match: QueryOffsetPledgeState uses the OffsetPledge layouts.
DECLARE_TRANSACTIONS(FOREX_TRANSACTIONS);
