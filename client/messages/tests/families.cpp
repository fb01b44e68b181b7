/*
 * Builds a fixed table of sample transactions, where each entry holds a code pair and closures
 * that encode a request, encode a reply, pass a reply through its record and back, and check
 * decoded values. The three reply closures of an entry name the same layout, so whatever one
 * writes the others can read. The small templates at the top carry the steps shared by those
 * closures. The table is built on the first call of the accessor and then handed out by reference.
 * Two converters at the end change text between UTF-8 and GBK and return an empty string when the
 * conversion fails.
 */
#include "families.h"

#include <gtest/gtest.h>
#include <iconv.h>

namespace msgtest {
namespace {

// In these list texts "｜" ends a cell and "∧" ends a row, so a closing "∧" opens no further row:
// "M01｜行情｜∧M02｜交易｜∧" gives two rows, and row 1, cell 1 is "交易". Rows and cells count from 0.
ArrayListMsg ListOf(const std::string& text) {
  ArrayListMsg list;
  list.Parse(text, 0);
  return list;
}

// Makes the closure for Family::roundTrip. Decoding and encoding use one layout, so a field that
// the layout reads but does not write back the same way shows up as a difference between the two
// packets.
template <class Rsp>
std::function<void(const CPairPacket&, CPairPacket&)> RoundTripOf(const RecordLayout<Rsp>& layout) {
  // The layout is captured by reference, not copied, so it has to outlive the returned function.
  // Pass a layout that lives as long as the program; a temporary or a local one would leave the
  // closure with a dangling reference.
  return [&layout](const CPairPacket& in, CPairPacket& out) {
    Rsp rsp;
    DecodeRecord(layout, rsp, in);
    // Set by hand and before the record, in the same two steps as EncodeReply. The two have to
    // stay alike, or a round trip would differ from the reply it started from.
    out.SetField("rsp_msg", rsp.rsp_msg);
    EncodeRecord(layout, rsp, out);
  };
}

// Writes a reply body the way RoundTripOf writes it again later: the message first, then the
// fields of the layout. The reply code is no part of the body and travels separately in
// Family::replyCode.
template <class Rsp>
void EncodeReply(const RecordLayout<Rsp>& layout, const Rsp& rsp, CPairPacket& out) {
  out.SetField("rsp_msg", rsp.rsp_msg);
  EncodeRecord(layout, rsp, out);
}

// Decodes into a new record on each call, so a field missing from the packet shows the record's
// own starting value and not a leftover of an earlier decode. The checks for empty lists and for
// zero rely on this.
template <class Rsp>
Rsp DecodeOf(const RecordLayout<Rsp>& layout, const CPairPacket& in) {
  Rsp rsp;
  DecodeRecord(layout, rsp, in);
  return rsp;
}

// Each family sits in its own braces with its own f. A member forgotten in one block is therefore
// empty, and calling an empty std::function throws, instead of silently running the closure of the
// block before. A new family needs all four closures, its code and its reply code.
std::vector<Family> Build() {
  std::vector<Family> out;

  {  // login and session
    Family f;
    f.name = "login";
    f.code = "8001";
    // The closure captures nothing and fills a new record on each call, so it can run any number
    // of times with the same outcome. The result of Encode is handed back unchanged for the caller
    // to judge.
    f.encodeRequest = [](CPairPacket& p) {
      ReqLogin r;
      r.oper_flag = 1;
      r.user_type = "2";
      r.user_id = "u01";
      r.user_pwd = "e10adc3949ba59abbe56e057f20f883e";
      r.login_ip = "127.0.0.1";
      r.ver_num = "3.1.0";
      r.bank_no = "0001";
      r.login_server_code = "M006";
      r.session_id = "SIM0000000000001";
      return tx::Login.Encode(r, p);
    };
    f.replyCode = "00000000";
    f.encodeReply = [](CPairPacket& p) {
      RspLogin r;
      r.rsp_msg = "登录成功";
      r.oper_flag = 1;
      r.user_id = "u01";
      r.user_name = "模拟用户";
      r.branch_id = "B0001";
      r.branch_name = "模拟分行";
      r.acct_no = "u01";
      r.exch_date = "20261215";
      r.m_sys_stat = "1";
      r.no_affirm_rpt_num = 2;
      r.alm_menu_info = ListOf("M01｜行情｜∧M02｜交易｜∧");
      r.alm_take_man_list = ListOf("张三｜1｜110101199001011234｜∧");
      // Rows may consist of a single cell without "｜": "B1∧B2∧" is two rows, which the check below
      // counts.
      r.alm_noread_bulletin_list = ListOf("B1∧B2∧");
      EncodeReply(kRspLogin, r, p);
    };
    f.roundTrip = RoundTripOf(kRspLogin);
    // The ASSERT lines guard the indexed reads after them. They need a closure that returns void,
    // and a failing one leaves only this closure, not the test that called it.
    f.checkDecoded = [](const CPairPacket& p) {
      const RspLogin r = DecodeOf(kRspLogin, p);
      EXPECT_EQ(r.user_name, "模拟用户");
      EXPECT_EQ(r.no_affirm_rpt_num, 2);
      ASSERT_EQ(r.alm_menu_info.size(), 2u);
      EXPECT_EQ(r.alm_menu_info.GetStringEx(1, 1), "交易");
      EXPECT_EQ(r.alm_noread_bulletin_list.size(), 2u);
      // encodeReply never fills this list, so it has to come back with no rows rather than with
      // one empty row.
      EXPECT_EQ(r.alm_role_list.size(), 0u);
    };
    out.push_back(f);
  }
  {  // user information
    Family f;
    f.name = "user information";
    f.code = "1020";
    f.encodeRequest = [](CPairPacket& p) {
      ReqUserInfo r;
      r.oper_flag = 1;
      r.acct_no = "u01";
      r.qry_fund = "1";
      r.qry_storage = "1";
      r.qry_defer = "1";
      r.qry_large = "0";  // goes out as "1" with the deferred positions
      r.is_check_stat = "1";
      r.bourse_id = "B0001";
      return tx::QueryUserInfo.Encode(r, p);
    };
    f.replyCode = "00000000";
    f.encodeReply = [](CPairPacket& p) {
      RspUserInfo r;
      r.rsp_msg = "查询成功";
      r.oper_flag = 1;
      r.f_curr_bal = "100000.00";
      r.f_can_use_bal = "98765.43";
      r.r_risk_index = "12.5%";
      // A table text begins with its column names, each ended by "｜", and "∧" closes that heading.
      // In the rows "ˇ" ends a cell and "｜" ends the row, unlike in a list, where "∧" ends the
      // row. Here the third name is s_can_use_amt and the third cell is 800, which is what the
      // check reads by name.
      r.hlm_stor_info.Parse(
          "s_variety_id｜s_curr_amt｜s_can_use_amt｜s_entr_sell_amt｜"
          "s_offset_froz｜∧Au99.99ˇ1000ˇ800ˇ200ˇ0ˇ｜");
      r.htm_td_info.Parse("td_prod_code｜td_long_amt｜td_short_amt｜∧Ag(T+D)ˇ3ˇ0ˇ｜");
      EncodeReply(kRspUserInfo, r, p);
    };
    f.roundTrip = RoundTripOf(kRspUserInfo);
    f.checkDecoded = [](const CPairPacket& p) {
      const RspUserInfo r = DecodeOf(kRspUserInfo, p);
      EXPECT_EQ(r.f_can_use_bal, "98765.43");
      ASSERT_EQ(r.hlm_stor_info.size(), 1u);
      EXPECT_EQ(r.hlm_stor_info.GetString(0, "s_can_use_amt"), "800");
      ASSERT_EQ(r.htm_td_info.size(), 1u);
      // The cell holds the text "3" and is turned into a number only by the getter. 3 has an exact
      // binary form, so a plain comparison is enough.
      EXPECT_EQ(r.htm_td_info.GetDouble(0, "td_long_amt"), 3.0);
      // A table that the reply leaves unset must decode to no rows.
      EXPECT_EQ(r.htm_t5_info.size(), 0u);
    };
    out.push_back(f);
  }
  {  // reference data
    Family f;
    f.name = "reference data";
    f.code = "8031";
    f.encodeRequest = [](CPairPacket& p) {
      ReqQueryBulletins r;
      r.oper_flag = 1;
      r.title = "交割通知";
      r.s_exch_date = "20261201";
      r.e_exch_date = "20261215";
      return tx::QueryBulletins.Encode(r, p);
    };
    f.replyCode = "00000000";
    f.encodeReply = [](CPairPacket& p) {
      RspAlmList r;
      r.rsp_msg = "查询成功";
      // Cells may hold blanks, colons and Chinese text, as in "20261211 09:00"; only the marks "｜"
      // and "∧" divide the text. Row 1 is the one that starts with "2", and its cell 2 is "元旦休市".
      r.list = ListOf("1｜交割通知｜本周五交割｜20261211 09:00｜∧2｜休市｜元旦休市｜20261215 10:00｜∧");
      EncodeReply(kRspAlmList_alm_result, r, p);
    };
    // RspAlmList is used with a named layout here, and the same one must appear in encodeReply,
    // roundTrip and checkDecoded. With a different layout in one of them the list might be looked
    // for under another field.
    f.roundTrip = RoundTripOf(kRspAlmList_alm_result);
    f.checkDecoded = [](const CPairPacket& p) {
      const RspAlmList r = DecodeOf(kRspAlmList_alm_result, p);
      ASSERT_EQ(r.list.size(), 2u);
      EXPECT_EQ(r.list.GetStringEx(1, 2), "元旦休市");
    };
    out.push_back(f);
  }
  {  // paged queries and statements
    Family f;
    f.name = "paged query";
    f.code = "6002";
    f.encodeRequest = [](CPairPacket& p) {
      ReqQueryPaged r;
      r.oper_flag = 1;
      r.login_branch_id = "B0001";
      r.login_teller_id = "u01";
      r.paginal_num = 20;
      r.curr_page = 1;
      r.query_id = "MatchFlow";
      // Three rows of one cell each, so the wanted columns are listed by row and not as cells of a
      // single row.
      r.alm_view_field = ListOf("match_no∧prod_code∧match_price∧");
      return tx::QueryPaged.Encode(r, p);
    };
    f.replyCode = "00000000";
    f.encodeReply = [](CPairPacket& p) {
      RspQueryPaged r;
      r.rsp_msg = "查询成功";
      r.oper_flag = 1;
      r.paginal_num = 20;
      r.page_count = 3;
      r.curr_page = 1;
      r.alm_result = ListOf("M1｜Au99.99｜385.50｜∧M2｜Ag(T+D)｜5012｜∧");
      EncodeReply(kRspQueryPaged, r, p);
    };
    f.roundTrip = RoundTripOf(kRspQueryPaged);
    f.checkDecoded = [](const CPairPacket& p) {
      const RspQueryPaged r = DecodeOf(kRspQueryPaged, p);
      EXPECT_EQ(r.page_count, 3);
      ASSERT_EQ(r.alm_result.size(), 2u);
      // List cells stay text, so the closing zero of "385.50" survives. A detour through a number
      // would lose it and fail this comparison.
      EXPECT_EQ(r.alm_result.GetStringEx(0, 2), "385.50");
    };
    out.push_back(f);
  }
  {  // orders
    Family f;
    f.name = "order";
    f.code = "4011";
    f.encodeRequest = [](CPairPacket& p) {
      ReqPlaceOrder r;
      // oper_flag is text in this record, while most of the other requests here hold it as a
      // number. Keep the quotes when copying lines between blocks.
      r.oper_flag = "1";
      r.client_serial_no = "1a";
      r.acct_no = "u01";
      r.cust_id = "C0001";
      r.b_market_id = "00";
      r.prod_code = "Au99.99";
      r.offset_flag = "0";
      r.deli_flag = "0";
      r.bs = "b";
      // The price is a number here, so its text form is chosen by the encoder; the fixing-price
      // order further down carries its price as text instead.
      r.entr_price = 385.5;
      r.entr_amount = 2;
      r.cov_type = "1";
      r.match_type = "1";
      r.order_send_type = "1";
      r.bourse_id = "B0001";
      r.entr_weight = 2000.0;
      r.product_id = "Au99.99";
      r.order_type = "0";
      return tx::PlaceOrder.Encode(r, p);
    };
    f.replyCode = "00000000";
    f.encodeReply = [](CPairPacket& p) {
      RspPlaceOrder r;
      r.rsp_msg = "报单成功";
      r.client_serial_no = "1a";
      r.local_order_no = "L000123";
      EncodeReply(kRspPlaceOrder, r, p);
    };
    f.roundTrip = RoundTripOf(kRspPlaceOrder);
    f.checkDecoded = [](const CPairPacket& p) { EXPECT_EQ(DecodeOf(kRspPlaceOrder, p).local_order_no, "L000123"); };
    out.push_back(f);
  }
  {  // fund transfer, fees and delivery
    Family f;
    f.name = "fund transfer";
    f.code = "3101";
    f.encodeRequest = [](CPairPacket& p) {
      ReqTransferFunds r;
      r.oper_flag = 3;
      r.acct_no = "u01";
      r.access_way = "1";
      // A quarter is a power of two, so 10000.25 is held exactly and no rounding can blur the
      // encoded amount.
      r.exch_bal = 10000.25;
      r.remark = "入金";
      r.fund_pwd = "e10adc3949ba59abbe56e057f20f883e";
      return tx::TransferFunds.Encode(r, p);
    };
    f.replyCode = "00000000";
    f.encodeReply = [](CPairPacket& p) {
      RspHtmTable r;
      r.rsp_msg = "转账成功";
      // Five column names and then two rows. In the second row the third cell is "2", which the
      // check reads as access_way, and the fourth is a negative amount, so a minus sign travels
      // through the table too.
      r.table.Parse(
          "serial_no｜exch_date｜access_way｜exch_bal｜in_account_flag｜∧"
          "T1ˇ20261215ˇ1ˇ10000.25ˇ1ˇ｜T2ˇ20261215ˇ2ˇ-500ˇ0ˇ｜");
      EncodeReply(kRspHtmTable_htm_result, r, p);
    };
    f.roundTrip = RoundTripOf(kRspHtmTable_htm_result);
    f.checkDecoded = [](const CPairPacket& p) {
      const RspHtmTable r = DecodeOf(kRspHtmTable_htm_result, p);
      ASSERT_EQ(r.table.size(), 2u);
      // Exact comparison works only because 10000.25 has an exact binary form. For an amount such
      // as 0.1 use EXPECT_DOUBLE_EQ.
      EXPECT_EQ(r.table.GetDouble(0, "exch_bal"), 10000.25);
      EXPECT_EQ(r.table.GetString(1, "access_way"), "2");
    };
    out.push_back(f);
  }
  {  // system parameters, risk, server time, take password
    Family f;
    f.name = "system";
    f.code = "3099";
    f.encodeRequest = [](CPairPacket& p) {
      ReqOperFlag r;
      // Zero is set on purpose although it may look like a default: it states the value that the
      // request is meant to carry.
      r.oper_flag = 0;
      return tx::QueryRiskDegree.Encode(r, p);
    };
    f.replyCode = "00000000";
    f.encodeReply = [](CPairPacket& p) {
      RspQueryRiskDegree r;
      r.rsp_msg = "查询成功";
      r.oper_flag = 0;
      // The degrees are text with their percent sign and closing zero. They are compared as text
      // below, so nothing may reformat them on the way.
      r.risk_degree1 = "35.20%";
      r.risk_degree2 = "40.10%";
      r.risk_grade = "1";
      EncodeReply(kRspQueryRiskDegree, r, p);
    };
    f.roundTrip = RoundTripOf(kRspQueryRiskDegree);
    f.checkDecoded = [](const CPairPacket& p) { EXPECT_EQ(DecodeOf(kRspQueryRiskDegree, p).risk_degree2, "40.10%"); };
    out.push_back(f);
  }
  {  // forex settlement and offset collateral
    Family f;
    f.name = "forex settlement";
    f.code = "3201";
    f.encodeRequest = [](CPairPacket& p) {
      ReqQueryForexFlow r;
      r.oper_flag = 3;
      r.acct_no = "u01";
      r.forex_type = "1";
      r.exch_bal = 1000.0;
      r.cust_id = "C0001";
      r.ask_serial_no = "Q0001";
      r.currency_id = "USD";
      r.forex_pre_exch_price = 7.1234;
      return tx::QueryForexFlow.Encode(r, p);
    };
    f.replyCode = "00000000";
    f.encodeReply = [](CPairPacket& p) {
      RspQueryForexFlow r;
      r.rsp_msg = "结汇成功";
      r.oper_flag = 3;
      r.cust_id = "C0001";
      r.forex_type = "1";
      r.forex_pre_deal_bal = 1000.0;
      r.forex_pre_exch_price = 7.1234;
      // The three amounts fit together: 1000.0 at a price of 7.1234 gives 7123.4. Change them
      // together if one changes.
      r.forex_pre_exch_bal = 7123.4;
      r.ask_serial_no = "Q0001";
      r.serial_no = "S0001";
      r.middle_price = 7.12;
      r.settle_bank_name = "模拟银行";
      r.alm_forex_list = ListOf("USD｜美元｜∧HKD｜港币｜∧");
      r.alm_result = ListOf("S0001｜20261215｜1000.00｜7.1234｜∧");
      EncodeReply(kRspQueryForexFlow, r, p);
    };
    f.roundTrip = RoundTripOf(kRspQueryForexFlow);
    f.checkDecoded = [](const CPairPacket& p) {
      const RspQueryForexFlow r = DecodeOf(kRspQueryForexFlow, p);
      // 7123.4 has no exact binary form and has been through text, so the check allows the few
      // last-place units that EXPECT_DOUBLE_EQ grants.
      EXPECT_DOUBLE_EQ(r.forex_pre_exch_bal, 7123.4);
      // buy_price is not set by encodeReply, so the decoded record has to show exactly zero.
      EXPECT_EQ(r.buy_price, 0.0);
      ASSERT_EQ(r.alm_forex_list.size(), 2u);
      EXPECT_EQ(r.alm_forex_list.GetStringEx(1, 1), "港币");
      // The fourth cell of the only row; it stays the text "7.1234", while the price field of the
      // same reply is a number.
      EXPECT_EQ(r.alm_result.GetStringEx(0, 3), "7.1234");
    };
    out.push_back(f);
  }
  {  // ETF and charge margin
    Family f;
    f.name = "etf";
    f.code = "4551";
    f.encodeRequest = [](CPairPacket& p) {
      ReqEtfPurchase r;
      r.oper_flag = 0;
      r.b_etf_trade_type = "1";
      r.acct_no = "u01";
      r.etf_id = "518880";
      r.acct_stock_no = "A123456789";
      r.deposit_unit = "01";
      r.prod_code1 = "Au99.99";
      // Weights and volume are text in this record. Only the first product is given, so
      // total_weight repeats weight1.
      r.weight1 = "1000";
      r.total_weight = "1000";
      r.total_volume = "300";
      return tx::EtfPurchase.Encode(r, p);
    };
    f.replyCode = "00000000";
    f.encodeReply = [](CPairPacket& p) {
      RspEtfPurchase r;
      r.rsp_msg = "申购成功";
      r.acct_no = "u01";
      r.etf_id = "518880";
      r.local_serial_no = "E0001";
      EncodeReply(kRspEtfPurchase, r, p);
    };
    f.roundTrip = RoundTripOf(kRspEtfPurchase);
    f.checkDecoded = [](const CPairPacket& p) { EXPECT_EQ(DecodeOf(kRspEtfPurchase, p).local_serial_no, "E0001"); };
    out.push_back(f);
  }
  {  // pledge
    Family f;
    f.name = "pledge";
    f.code = "5106";
    f.encodeRequest = [](CPairPacket& p) {
      ReqCancelImpawn r;
      r.oper_flag = 2;
      r.c_local_impawn_no = "CI0001";
      r.impawn_flag = "1";
      r.out_cust_id = "C0001";
      r.in_cust_id = "C0009";
      r.acct_no = "u01";
      // count and c_impawn_amt sum up the list below: two rows, whose last cells 3 and 2 add up to
      // 5. Adding or changing a row means adjusting both.
      r.count = 2;
      r.c_impawn_amt = 5;
      r.alm_impawn_flow_detail_cancel = ListOf("CI0001｜u01｜S01｜Au99.99｜3｜∧CI0001｜u01｜S02｜Au99.95｜2｜∧");
      return tx::CancelImpawn.Encode(r, p);
    };
    f.replyCode = "00000000";
    f.encodeReply = [](CPairPacket& p) {
      RspCancelImpawn r;
      r.rsp_msg = "处理成功";
      r.oper_flag = 2;
      // The reply gives the same two amounts as a table, 3 for S01 and 2 for S02. GetInt on row 1
      // therefore yields 2, and a reader that confused the rows would yield 3.
      r.htm_impawn_flow_detail_cancel.Parse(
          "c_local_impawn_no｜stor_id｜variety_id｜c_impawn_amt｜∧"
          "CI0001ˇS01ˇAu99.99ˇ3ˇ｜CI0001ˇS02ˇAu99.95ˇ2ˇ｜");
      r.alm_impawn_flow_detail_can_cancel = ListOf("u01｜S01｜Au99.99｜10｜∧");
      EncodeReply(kRspCancelImpawn, r, p);
    };
    f.roundTrip = RoundTripOf(kRspCancelImpawn);
    f.checkDecoded = [](const CPairPacket& p) {
      const RspCancelImpawn r = DecodeOf(kRspCancelImpawn, p);
      ASSERT_EQ(r.htm_impawn_flow_detail_cancel.size(), 2u);
      EXPECT_EQ(r.htm_impawn_flow_detail_cancel.GetInt(1, "c_impawn_amt"), 2);
      // This field is a list although its neighbour is a table, so it is read by cell position:
      // cell 3 of "u01｜S01｜Au99.99｜10｜" is "10".
      EXPECT_EQ(r.alm_impawn_flow_detail_can_cancel.GetStringEx(0, 3), "10");
    };
    out.push_back(f);
  }
  {  // gold lending
    Family f;
    f.name = "gold lending";
    f.code = "5109";
    f.encodeRequest = [](CPairPacket& p) {
      ReqReturnLend r;
      r.oper_flag = 2;
      r.c_local_lend_no = "CL0001";
      r.lend_type = "1";
      r.out_cust_id = "C0009";
      r.in_cust_id = "C0001";
      // One row in the list below with an amount of 4 in its last cell, matching count 1 and
      // c_lend_amt 4.
      r.count = 1;
      r.stor_id = "S01";
      r.variety_id = "Au99.99";
      r.c_lend_amt = 4;
      r.acct_no = "u01";
      r.interest = "12.50";
      r.alm_lend_flow_detail_cancel = ListOf("CL0001｜u01｜S01｜Au99.99｜4｜∧");
      return tx::ReturnLend.Encode(r, p);
    };
    f.replyCode = "00000000";
    f.encodeReply = [](CPairPacket& p) {
      RspReturnLend r;
      r.rsp_msg = "处理成功";
      r.oper_flag = 2;
      // The second cell is empty: "ˇˇ" leaves c_lend_no without a value but keeps its place. If
      // the empty cell were dropped, the rest would move one column to the left and interest would
      // no longer read "12.50".
      r.htm_lend_flow_detail_cancel.Parse("c_local_lend_no｜c_lend_no｜lend_flag｜interest｜∧CL0001ˇˇ1ˇ12.50ˇ｜");
      // Seven cells, of which the check reads the last one, index 6. The filler values before it
      // differ from "6", so a shifted index is noticed.
      r.alm_lend_flow_detail_can_cancel = ListOf("u01｜S01｜1｜10｜x｜y｜6｜∧");
      EncodeReply(kRspReturnLend, r, p);
    };
    f.roundTrip = RoundTripOf(kRspReturnLend);
    f.checkDecoded = [](const CPairPacket& p) {
      const RspReturnLend r = DecodeOf(kRspReturnLend, p);
      ASSERT_EQ(r.htm_lend_flow_detail_cancel.size(), 1u);
      EXPECT_EQ(r.htm_lend_flow_detail_cancel.GetString(0, "interest"), "12.50");
      ASSERT_EQ(r.alm_lend_flow_detail_can_cancel.size(), 1u);
      EXPECT_EQ(r.alm_lend_flow_detail_can_cancel.GetStringEx(0, 6), "6");
    };
    out.push_back(f);
  }
  {  // fixing-price trading
    Family f;
    f.name = "fixing price";
    f.code = "4401";
    f.encodeRequest = [](CPairPacket& p) {
      ReqFpOrder r;
      r.oper_flag = 1;
      r.client_serial_no = "FP01";
      r.acct_no = "u01";
      r.prod_code = "Au99.99";
      r.market_id = "10";
      r.bs = "b";
      r.entr_amount = 3;
      r.order_send_type = "1";
      r.order_type = "0";
      r.game_id = "G1";
      r.round_id = "1";
      // The price is text in this record, so its closing zero is sent as written.
      r.price = "385.50";
      // The value of acct_no followed by client_serial_no: "u01" and "FP01" give "u01FP01". Keep
      // it in step with those two fields.
      r.client_serial_no_all = "u01FP01";
      return tx::FpBuy.Encode(r, p);
    };
    f.replyCode = "00000000";
    f.encodeReply = [](CPairPacket& p) {
      RspFpOrder r;
      r.rsp_msg = "申报成功";
      r.oper_flag = 1;
      r.client_serial_no = "FP01";
      r.local_order_no = "L000777";
      r.order_no = "X000777";
      EncodeReply(kRspFpOrder, r, p);
    };
    f.roundTrip = RoundTripOf(kRspFpOrder);
    f.checkDecoded = [](const CPairPacket& p) { EXPECT_EQ(DecodeOf(kRspFpOrder, p).order_no, "X000777"); };
    out.push_back(f);
  }
  {  // seat rights, menus, operators and legal documents
    Family f;
    f.name = "operators";
    f.code = "1013";
    f.encodeRequest = [](CPairPacket& p) {
      ReqQueryOperatorInfo r;
      r.oper_flag = 6;
      r.user_id = "op01";
      r.member_id = "M006";
      r.acct_no = "u01";
      // The three lists have two, one and three rows, so lists written under each other's fields
      // would change the encoded text visibly.
      r.alm_exch_info = ListOf("E1∧E2∧");
      r.alm_prod_info = ListOf("Au99.99∧");
      r.alm_menu_info = ListOf("M01∧M02∧M03∧");
      return tx::QueryOperatorInfo.Encode(r, p);
    };
    f.replyCode = "00000000";
    f.encodeReply = [](CPairPacket& p) {
      RspQueryOperatorInfo r;
      r.rsp_msg = "查询成功";
      // The reply carries 5 where the request above carries 6. Request and reply are independent
      // samples, and nothing here ties the one to the other.
      r.oper_flag = 5;
      r.alm_user_info = ListOf("op01｜王五｜13800000000｜1｜110101199001011234｜∧");
      r.alm_exch_info = ListOf("E1｜∧");
      r.alm_prod_info = ListOf("Au99.99｜∧Ag(T+D)｜∧");
      r.alm_menu_info = ListOf("M01｜∧");
      EncodeReply(kRspQueryOperatorInfo, r, p);
    };
    f.roundTrip = RoundTripOf(kRspQueryOperatorInfo);
    f.checkDecoded = [](const CPairPacket& p) {
      const RspQueryOperatorInfo r = DecodeOf(kRspQueryOperatorInfo, p);
      ASSERT_EQ(r.alm_user_info.size(), 1u);
      EXPECT_EQ(r.alm_user_info.GetStringEx(0, 1), "王五");
      // Compared as text because 18 digits are more than a double can hold exactly, and far more
      // than a 32-bit integer holds.
      EXPECT_EQ(r.alm_user_info.GetStringEx(0, 4), "110101199001011234");
      EXPECT_EQ(r.alm_prod_info.GetStringEx(1, 0), "Ag(T+D)");
    };
    out.push_back(f);
  }
  {  // customer information, funds account, institutions, points, activities
    Family f;
    f.name = "points expiry";
    f.code = "5029";
    f.encodeRequest = [](CPairPacket& p) {
      ReqQueryIntegralExpiry r;
      r.oper_flag = 1;
      r.cust_id = "u01";
      r.member_id = "M006";
      r.query_date = "20261215";
      return tx::QueryIntegralExpiry.Encode(r, p);
    };
    f.replyCode = "00000000";
    f.encodeReply = [](CPairPacket& p) {
      RspQueryIntegralExpiry r;
      r.rsp_msg = "查询成功";
      r.oper_flag = 1;
      r.cust_id = "u01";
      r.integral_total = 12345.5;
      // This member starts with a capital I, unlike its neighbours, and the check below uses the
      // same spelling.
      r.Integral_due_reminder_date = "20261201";
      r.expire_date_1 = "20261231";
      // The numbered date and amount pairs hold different values, 100.0 and 250.25, so mixing up
      // pair 1 and pair 2 fails the check on the second amount.
      r.expire_date_1_integral = 100.0;
      r.expire_date_2 = "20270131";
      r.expire_date_2_integral = 250.25;
      EncodeReply(kRspQueryIntegralExpiry, r, p);
    };
    f.roundTrip = RoundTripOf(kRspQueryIntegralExpiry);
    f.checkDecoded = [](const CPairPacket& p) {
      const RspQueryIntegralExpiry r = DecodeOf(kRspQueryIntegralExpiry, p);
      EXPECT_DOUBLE_EQ(r.integral_total, 12345.5);
      EXPECT_DOUBLE_EQ(r.expire_date_2_integral, 250.25);
      EXPECT_EQ(r.Integral_due_reminder_date, "20261201");
    };
    out.push_back(f);
  }
  {  // account opening, bank cards and contacts
    Family f;
    f.name = "open card";
    f.code = "K009";
    f.encodeRequest = [](CPairPacket& p) {
      ReqAcctNo r;
      r.oper_flag = 1;
      r.acct_no = "u01";
      return tx::QueryOpenCardInfo.Encode(r, p);
    };
    f.replyCode = "00000000";
    f.encodeReply = [](CPairPacket& p) {
      RspQueryOpenCardInfo r;
      r.rsp_msg = "查询成功";
      r.cust_name = "模拟客户";
      r.cert_type_id = "1";
      r.cert_num = "110101199001011234";
      r.account_no = "6222000011112222";
      r.bind_bank_name = "他行";
      r.bind_stat = "1";
      r.tip_msg = "请核对卡号";
      // Two names in the heading, then two rows. Row 1 is "2ˇ他行卡ˇ", so its pay_way_name is "他行卡".
      r.pay_way.Parse("pay_way_id｜pay_way_name｜∧1ˇ本行卡ˇ｜2ˇ他行卡ˇ｜");
      EncodeReply(kRspQueryOpenCardInfo, r, p);
    };
    f.roundTrip = RoundTripOf(kRspQueryOpenCardInfo);
    f.checkDecoded = [](const CPairPacket& p) {
      const RspQueryOpenCardInfo r = DecodeOf(kRspQueryOpenCardInfo, p);
      EXPECT_EQ(r.account_no, "6222000011112222");
      ASSERT_EQ(r.pay_way.size(), 2u);
      EXPECT_EQ(r.pay_way.GetString(1, "pay_way_name"), "他行卡");
      EXPECT_EQ(r.second_class_card_hstm.size(), 0u);
    };
    out.push_back(f);
  }
  return out;
}

// Converts a whole text in one iconv call. An unknown encoding name, a broken or cut character and
// a character that iconv cannot convert all give an empty string, which a caller cannot tell from
// the result for an empty input.
std::string Convert(const char* to, const char* from, const std::string& text) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string();
  // Twice the input is enough in both directions: a two-byte GBK character takes at most three
  // bytes in UTF-8, and the other way the text does not grow. Ten such characters are 20 bytes,
  // need 30 and get 56.
  std::string out(text.size() * 2 + 16, '\0');
  // iconv asks for a non-const pointer but only moves it along and does not write to the input,
  // which makes the cast acceptable.
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char* o = &out[0];
  size_t outLeft = out.size();
  // iconv moves o forward and lowers outLeft by the bytes it writes; the length of the result is
  // worked out from that below.
  const size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
  // Closed before the result is tested, so the failing path releases the descriptor too.
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1)) return std::string();
  // Cuts the unused end of the buffer. "交易" is 4 bytes in GBK and 6 in UTF-8: the buffer has 24
  // bytes, outLeft ends at 18, and 6 remain.
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace

// The table is built once, on the first call, and the language makes that step safe among threads.
// The reference stays good until the program ends, so callers may keep pointers to its entries.
const std::vector<Family>& Families() {
  static const std::vector<Family> families = Build();
  return families;
}

// Convert takes the target encoding first, in the order of iconv_open. Swapping the two names
// would still compile.
std::string Utf8ToGbk(const std::string& utf8) { return Convert("GBK", "UTF-8", utf8); }
std::string GbkToUtf8(const std::string& gbk) { return Convert("UTF-8", "GBK", gbk); }

}  // namespace msgtest
