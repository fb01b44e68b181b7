// The records as data: the catalogue, the golden texts of every family, and
// the rules of encoding and decoding records.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "platform/base/tests/suite_paths.h"
#include "client/messages/Messages.h"
#include "families.h"
#include "support.h"

using namespace msgtest;

namespace {

// Called only when a golden text differs, so the new text can be compared with the golden file.
// Binary mode writes the bytes unchanged, without newline translation. The stream is a temporary,
// so the file is flushed and closed before the failing expectation that names it is reported.
void WriteActual(const std::string& name, const std::string& text) {
  std::ofstream(suitepaths::BinaryDir() + "/" + name, std::ios::binary) << text;
}

std::vector<std::string> Keys(const CPairPacket& p) {
  std::vector<std::string> keys;
  for (const auto& kv : p.Fields()) keys.push_back(kv.first);
  return keys;
}

// The listing is compared as one string, so a change to a record's layout that shows in the dump
// needs the golden file changed with it.
TEST(Catalogue, MatchesTheReviewedListing) {
  const std::string dump = DumpCatalogue();
  const std::string golden = ReadSourceFile("client/messages/tests/data/catalogue.txt");
  if (dump != golden) WriteActual("client_messages_catalogue.actual.txt", dump);
  EXPECT_EQ(dump, golden) << "listing written to client_messages_catalogue.actual.txt";
}

// The prefix of a key fixes its kind: "alm_" must be a List and "htm_" a Table.
// htm_more_login_list is exempt because its value is read as a list, and RspQueryReportData may
// repeat a key. The check runs one way only: a List without the prefix, such as order_status_set,
// passes.
TEST(Catalogue, EveryLayoutHasUniqueKeysAndRequestsBeginWithOperFlag) {
  for (const CatalogueEntry& e : Catalogue()) {
    SCOPED_TRACE(e.code + " " + e.operation);
    for (const RecordInfo* r : {&e.request, &e.response}) {
      std::set<std::string> keys;
      for (const FieldInfo& f : r->fields) {
        EXPECT_TRUE(keys.insert(f.key).second || r->name == "RspQueryReportData") << f.key;
        if (f.key.compare(0, 4, "alm_") == 0) {
          EXPECT_EQ(f.kind, FieldKind::List) << f.key;
        }
        if (f.key.compare(0, 4, "htm_") == 0 && f.key != "htm_more_login_list") {
          EXPECT_EQ(f.kind, FieldKind::Table) << f.key;
        }
      }
    }
    // Fatal on purpose: the checks below index fields[0], which must exist.
    ASSERT_FALSE(e.request.fields.empty());
    if (e.request.name == "ReqQueryEtfFlow") {  // the one request without it
      for (const FieldInfo& f : e.request.fields) EXPECT_NE(f.key, "oper_flag");
      continue;
    }
    EXPECT_EQ(e.request.fields[0].key, "oper_flag");
    // ReqPlaceOrder carries its oper_flag as text, so an unset one goes out empty there, while the
    // Integer form goes out as "0".
    EXPECT_EQ(e.request.fields[0].kind, e.request.name == "ReqPlaceOrder" ? FieldKind::Text : FieldKind::Integer);
  }
}

// Request text of a family, and the reply text of its golden reply record.
std::string RequestText(const Family& f) {
  // The header is set first and the encoder adds its fields to the same packet, so ToString gives
  // the whole request. A failed encode is only an EXPECT, because the fatal ASSERT macros need a
  // function that returns void.
  CReqPacket req;
  req.CopyHeader(SessionHeader(f.code, "1", "u01", "B0001"));
  EXPECT_TRUE(f.encodeRequest(req));
  return req.ToString();
}

// The trade packet serves only to format the body; MakeReply puts the reply code, user and
// transaction code around it.
std::string ReplyText(const Family& f) {
  CTradePacket body;
  f.encodeReply(body);
  return MakeReply(f.replyCode, body.FormatBody(), "u01", f.code);
}

// Each family adds three lines: "# name", "request code text" and "reply code text". The packets
// are GBK and the golden file is UTF-8, so texts are converted on the way out and back again
// before decoding. The comparison is fatal because the second half reads the golden lines in the
// order of Families().
TEST(Families, GoldenRequestsAndRepliesRoundTrip) {
  std::string actual;
  for (const Family& f : Families()) {
    actual += "# " + f.name + "\n";
    actual += "request " + f.code + " " + GbkToUtf8(RequestText(f)) + "\n";
    actual += "reply " + f.code + " " + GbkToUtf8(ReplyText(f)) + "\n";
  }
  const std::string golden = ReadSourceFile("client/messages/tests/data/families.txt");
  if (actual != golden) WriteActual("client_messages_families.actual.txt", actual);
  ASSERT_EQ(actual, golden) << "texts written to client_messages_families.actual.txt";

  // Each golden reply, read into its record and written again, gives the
  // same bytes; and the record holds the values sent.
  std::istringstream lines(golden);
  std::string line;
  std::size_t i = 0;
  while (std::getline(lines, line)) {
    // Name and request lines are skipped, and i moves on only at a reply line, so Families()[i]
    // stays in step with the file.
    if (line.compare(0, 6, "reply ") != 0) continue;
    ASSERT_LT(i, Families().size());
    const Family& f = Families()[i++];
    SCOPED_TRACE(f.name);
    // Position 6 is just after "reply ", so the search finds the blank behind the code. In "reply
    // 1020 ..." that blank is at 10 and the packet text starts at 11.
    const std::string reply = Utf8ToGbk(line.substr(line.find(' ', 6) + 1));
    CRspPacket rsp;
    ASSERT_EQ(rsp.Decode(reply.data(), static_cast<unsigned int>(reply.size())), 0);
    EXPECT_EQ(rsp.GetRspCode(), f.replyCode);
    CTradePacket again;
    f.roundTrip(rsp, again);
    // User and code must be those that ReplyText passed, or the header would differ and hide
    // whether the body came back the same.
    EXPECT_EQ(MakeReply(rsp.GetRspCode(), again.FormatBody(), "u01", f.code), reply);
    f.checkDecoded(rsp);
  }
  // The bound check in the loop catches too many reply lines; this one catches too few.
  EXPECT_EQ(i, Families().size());
}

// ---- encoding rules ---------------------------------------------------------

TEST(Encode, EveryListedKeyGoesOutEvenWhenEmpty) {
  // Request records have different types, so each case wraps its Encode call in a lambda that
  // takes just the packet. That lets one loop run them all.
  struct Case {
    const char* what;
    std::function<EncodeResult(CPairPacket&)> encode;
    std::size_t keys;
  };
  // The numbers are the key counts of the request layouts. Adding or removing a field of one of
  // these requests means changing its number here.
  const Case cases[] = {
      {"ReqOperFlag", [](CPairPacket& p) { return tx::GetServerTime.Encode(ReqOperFlag{}, p); }, 1},
      {"1020", [](CPairPacket& p) { return tx::QueryUserInfo.Encode(ReqUserInfo{}, p); }, 11},
      {"order", [](CPairPacket& p) { return tx::PlaceOrder.Encode(ReqPlaceOrder{}, p); }, 27},
      {"4074", [](CPairPacket& p) { return tx::CancelServerCondOrder.Encode(ReqServerCondOrder{}, p); }, 18},
      {"5101", [](CPairPacket& p) { return tx::ApplyTakeDelivery.Encode(ReqApplyTakeDelivery{}, p); }, 26},
      {"1001_1", [](CPairPacket& p) { return tx::QueryCodeTableEx.Encode(ReqQueryCodeTable{}, p); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CPairPacket p;
    ASSERT_TRUE(c.encode(p));
    EXPECT_EQ(p.Fields().size(), c.keys);
  }
  // An unset integer is sent as "0", not as an empty value.
  CPairPacket p;
  tx::GetServerTime.Encode(ReqOperFlag{}, p);
  EXPECT_EQ(Keys(p), std::vector<std::string>{"oper_flag"});
  EXPECT_EQ(p.GetFieldValue("oper_flag"), "0");
}

// One record shows three kinds. A price is written with eight decimals, so 385.5 becomes
// "385.50000000"; an integer is written plainly with its sign, so -3 becomes "-3"; an unset text
// is sent empty.
TEST(Encode, ValueFormsOfTheKinds) {
  ReqServerCondOrder r;
  r.oper_flag = 4;
  r.entr_price = 385.5;
  r.entr_amount = -3;
  r.base_adjust_step = 12;
  CPairPacket p;
  ASSERT_TRUE(tx::CancelServerCondOrder.Encode(r, p));
  EXPECT_EQ(p.GetFieldValue("oper_flag"), "4");
  EXPECT_EQ(p.GetFieldValue("entr_price"), "385.50000000");
  EXPECT_EQ(p.GetFieldValue("entr_amount"), "-3");
  EXPECT_EQ(p.GetFieldValue("base_adjust_step"), "12");
  EXPECT_EQ(p.GetFieldValue("serial_no"), "");
}

// qry_defer "1" forces qry_large to "1" whatever the caller put there. With another qry_defer the
// caller's value goes out as it is, even an odd one such as "x".
TEST(Encode, DeferredPositionsAlwaysAskForFrozenAmounts) {
  struct Case {
    const char* defer;
    const char* large;
    const char* sent;
  };
  for (const Case& c :
       {Case{"1", "0", "1"}, Case{"1", "", "1"}, Case{"0", "", ""}, Case{"0", "1", "1"}, Case{"", "x", "x"}}) {
    SCOPED_TRACE(std::string(c.defer) + "/" + c.large);
    ReqUserInfo r;
    r.qry_defer = c.defer;
    r.qry_large = c.large;
    CPairPacket p;
    tx::QueryUserInfo.Encode(r, p);
    EXPECT_EQ(p.GetFieldValue("qry_large"), c.sent);
    EXPECT_EQ(r.qry_large, c.large);  // the caller's record is not changed
  }
}

// Parse at level 0 splits at "∧", so "2∧3∧" is a list of two states. Encoding must write the same
// text again, with the closing separator.
TEST(Encode, ForcedCloseQuerySendsTheStatesAsANestedList) {
  ReqQueryForceCloseOrders r;
  r.oper_flag = 1;
  ASSERT_EQ(r.order_status_set.Parse("2∧3∧", 0), 0);
  CPairPacket p;
  tx::QueryForceCloseOrders.Encode(r, p);
  EXPECT_EQ(p.GetFieldValue("order_status_set"), "2∧3∧");
  EXPECT_EQ(p.GetFieldValue("gene_type"), "");
}

TEST(Encode, PasswordChangeWithEmptyNewFundPasswordStillSendsTheKey) {
  ReqModifyPassword r;
  r.exch_pwd = "e10adc3949ba59abbe56e057f20f883e";
  CPairPacket p;
  tx::ModifyPassword.Encode(r, p);
  // Presence is checked apart from the value, so that an empty password that is sent is not
  // confused with a key left out.
  ASSERT_EQ(p.Fields().count("fund_pwd"), 1u);
  EXPECT_EQ(p.GetFieldValue("fund_pwd"), "");
}

// "#" separates the pairs of a packet and "=" separates key from value, so neither may stand in a
// typed text. A refusal gives a false result that names the key, and a message that quotes the key
// and both characters, even where only one of them was found.
TEST(Encode, TypedTextsThatWouldBreakThePacketAreRefused) {
  struct Case {
    const char* what;
    std::function<EncodeResult(CPairPacket&)> encode;
    const char* key;
  };
  const Case cases[] = {
      {"remark with hash",
       [](CPairPacket& p) {
         // Sent as it is, this remark would be read back as two pairs: remark "入金" and a second
         // acct_no "u02".
         ReqTransferFunds r;
         r.remark = "入金#acct_no=u02";
         return tx::TransferFunds.Encode(r, p);
       },
       "remark"},
      {"take man with equals",
       [](CPairPacket& p) {
         ReqApplyTakeDelivery r;
         r.take_man = "张=三";
         return tx::ApplyTakeDelivery.Encode(r, p);
       },
       "take_man"},
      {"bulletin title",
       [](CPairPacket& p) {
         ReqQueryBulletins r;
         r.title = "#";
         return tx::QueryBulletins.Encode(r, p);
       },
       "title"},
      {"list item",
       [](CPairPacket& p) {
         ReqQueryPaged r;
         // The list is checked by the text of its items: the "#" inside "b#c" would end the pair
         // in the middle of the list.
         r.alm_view_field.Parse("a∧b#c∧", 0);
         return tx::QueryPaged.Encode(r, p);
       },
       "alm_view_field"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CPairPacket p;
    // A field stored beforehand shows two things: a refusal keeps what the packet held, and the
    // record's other fields are not stored halfway.
    p.SetField("before", "1");
    const EncodeResult res = c.encode(p);
    EXPECT_FALSE(res);
    EXPECT_EQ(res.key, c.key);
    EXPECT_NE(res.message.find(c.key), std::string::npos);
    EXPECT_NE(res.message.find("“#”或“=”"), std::string::npos);
    EXPECT_EQ(Keys(p), std::vector<std::string>{"before"});  // nothing stored
  }
  // GBK texts whose second bytes are high are fine, also one with 0x5C.
  ReqTransferFunds ok;
  ok.remark = "淺水湾路1号";
  CPairPacket p;
  EXPECT_TRUE(tx::TransferFunds.Encode(ok, p));
  EXPECT_EQ(p.GetFieldValue("remark"), "淺水湾路1号");
}

TEST(Encode, ListsSentBackMayCarryEqualsButNeverHash) {
  // The data sources of a statement come from the 6005 answer and go back
  // with 6007 as they are; an "=" inside them does not end the pair.
  ReqQueryReportData report;
  report.oper_flag = 1;
  report.alm_ds_list.Parse("AcctSettleFund｜acct_no=u01｜∧AcctSettleRisk｜a=b=c｜∧", 0);
  CPairPacket p;
  ASSERT_TRUE(tx::QueryReportData.Encode(report, p));
  EXPECT_EQ(p.GetFieldValue("alm_ds_list"), "AcctSettleFund｜acct_no=u01｜∧AcctSettleRisk｜a=b=c｜∧");

  // Sent and read back, the list holds the same values.
  CReqPacket req;
  req.CopyHeader(SessionHeader("6007", "1", "u01", "B0001"));
  tx::QueryReportData.Encode(report, req);
  const std::string text = req.ToString();
  CPairPacket back;
  // The body starts behind the 72 characters of the header. Only the first "=" of a pair splits
  // it, so "a=b=c" inside the list comes back whole.
  ASSERT_EQ(back.ParseFields(text.substr(72), "#", "="), 0);
  ReqQueryReportData again;
  ReadFields(kReqQueryReportData, again, back);
  EXPECT_EQ(again.alm_ds_list.GetStringEx(0, 1), "acct_no=u01");
  EXPECT_EQ(again.alm_ds_list.GetStringEx(1, 1), "a=b=c");

  report.alm_ds_list.Parse("AcctSettleFund#x∧", 0);
  CPairPacket refused;
  const EncodeResult res = tx::QueryReportData.Encode(report, refused);
  EXPECT_FALSE(res);
  EXPECT_EQ(res.key, "alm_ds_list");
  EXPECT_TRUE(refused.Fields().empty());
}

// ---- decoding rules -----------------------------------------------------------

CRspPacket Reply(const std::string& code, const std::string& body) {
  // Builds a complete reply and decodes it, so the record decoders below work on a packet that has
  // been through the real parsing and not on fields set by hand.
  const std::string text = MakeReply(code, body);
  CRspPacket rsp;
  EXPECT_EQ(rsp.Decode(text.data(), static_cast<unsigned int>(text.size())), 0);
  return rsp;
}

// A record can be decoded into again, for example for the next page. A text missing from the new
// answer is cleared, while a missing number or list keeps its earlier value. A caller that reuses
// a record must therefore reset numbers and lists itself.
TEST(Decode, MissingKeysEmptyTextsAndKeepTheRest) {
  RspQueryPaged r;
  r.rsp_code = "00000000";
  tx::QueryPaged.Decode(r, Reply("00000000",
                                 "#rsp_msg=第一页#oper_flag=1#paginal_num=20#"
                                 "page_count=5#curr_page=1#alm_result=a∧b∧#"));
  EXPECT_EQ(r.page_count, 5);
  EXPECT_EQ(r.alm_result.size(), 2u);
  EXPECT_EQ(r.rsp_code, "00000000");  // the decoder leaves the code alone

  // The second answer has only curr_page: rsp_msg becomes empty, but page_count stays 5 and the
  // two list items stay.
  tx::QueryPaged.Decode(r, Reply("00000000", "#curr_page=2#"));
  EXPECT_EQ(r.rsp_msg, "");
  EXPECT_EQ(r.curr_page, 2);
  EXPECT_EQ(r.page_count, 5);
  EXPECT_EQ(r.paginal_num, 20);
  EXPECT_EQ(r.alm_result.size(), 2u);

  RspLogin login;
  login.no_affirm_rpt_num = 4;
  login.user_name = "old";
  tx::Login.Decode(login, Reply("00000000", "#rsp_msg=ok#alm_menu_info=#"));
  EXPECT_EQ(login.no_affirm_rpt_num, 4);
  EXPECT_EQ(login.user_name, "");
  EXPECT_EQ(login.alm_menu_info.size(), 0u);

  RspCustInfo cust;
  cust.member_no = "M9";
  tx::QueryCustInfo.Decode(cust, Reply("00000000", "#cust_id=C1#"));
  EXPECT_EQ(cust.member_no, "");
  EXPECT_EQ(cust.cust_id, "C1");
}

TEST(Decode, NestedValuesAreReadUnderTheirOwnKeys) {
  // The column names come first, each closed by "｜", and "∧" ends them. Then each value is closed
  // by "ˇ" and each row by "｜", which makes three columns and two rows here.
  const std::string table = "code_type｜code_id｜code_desc｜∧T1ˇ1ˇ甲ˇ｜T1ˇ2ˇ乙ˇ｜";
  // rows decodes the reply with one transaction and returns the size of the nested value; expected
  // is 0 where the body has a key that this transaction does not read.
  struct Case {
    const char* what;
    std::function<std::size_t(const CPairPacket&)> rows;
    std::string body;
    std::size_t expected;
  };
  const Case cases[] = {
      {"1001 under htm_code_list",
       [](const CPairPacket& p) {
         // RspHtmTable is shared, so the key comes from the transaction and not from the record:
         // this one and 1007 read htm_code_list, while the system parameters come from
         // htm_para_info.
         RspHtmTable r;
         tx::QueryCodeTable.Decode(r, p);
         return std::size_t(r.table.size());
       },
       "#htm_code_list=" + table + "#", 2},
      {"1007 shares the key",
       [](const CPairPacket& p) {
         RspHtmTable r;
         tx::QueryCityCodes.Decode(r, p);
         return std::size_t(r.table.size());
       },
       "#htm_code_list=" + table + "#", 2},
      {"1001 under another key",
       [](const CPairPacket& p) {
         RspHtmTable r;
         tx::QueryCodeTable.Decode(r, p);
         return std::size_t(r.table.size());
       },
       "#htm_result=" + table + "#", 0},
      {"1020 storage under hlm_",
       [](const CPairPacket& p) {
         RspUserInfo r;
         tx::QueryUserInfo.Decode(r, p);
         return std::size_t(r.hlm_stor_info.size());
       },
       "#hlm_stor_info=" + table + "#", 2},
      {"1020 storage under htm_",
       [](const CPairPacket& p) {
         RspUserInfo r;
         tx::QueryUserInfo.Decode(r, p);
         return std::size_t(r.hlm_stor_info.size());
       },
       "#htm_stor_info=" + table + "#", 0},
      {"8006 more-login list read as a list",
       [](const CPairPacket& p) {
         // As a list the value splits at its single "∧" into the column names and everything after
         // them. The result is 2 as well, but it does not count rows.
         RspAuthenticate r;
         tx::Authenticate.Decode(r, p);
         return std::size_t(r.htm_more_login_list.size());
       },
       "#htm_more_login_list=" + table + "#", 2},  // the columns and the rows
      {"empty list",
       [](const CPairPacket& p) {
         RspAlmList r;
         tx::QueryBulletins.Decode(r, p);
         return std::size_t(r.list.size());
       },
       "#alm_result=#", 0},
      {"5103 sheet list",
       [](const CPairPacket& p) {
         // The body also holds alm_result with two items, so a size of 1 shows that the sheet key
         // was the one read.
         RspAlmList r;
         tx::PrintTakeSheet.Decode(r, p);
         return std::size_t(r.list.size());
       },
       "#alm_take_sheet_detail=S1｜Au｜∧#alm_result=x∧y∧#", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.rows(Reply("00000000", c.body)), c.expected);
  }
}

// A section has one field and two possible keys, the plain one and the one ending in "Month". The
// choice is made per section: the second reply mixes TitleMonth with a plain AcctSettleForward and
// both are read.
TEST(Decode, StatementSectionsTakeDailyOrMonthlyKeys) {
  const std::string t = "a｜∧1ˇ｜";
  RspQueryReportData daily;
  tx::QueryReportData.Decode(daily, Reply("00000000", "#Title=" + t + "#"));
  EXPECT_EQ(daily.Title.size(), 1u);
  for (const HashtableMsg* s : {&daily.AcctSettleRisk, &daily.AcctSettleFund, &daily.AcctSettleFundDetail,
                                &daily.AcctSettleStorage, &daily.AcctSettleForward, &daily.AcctSettleDefer,
                                &daily.AcctSettleSurplus, &daily.AcctSettleMatchFlow, &daily.AcctSettleFundInOutFlow})
    EXPECT_EQ(s->size(), 0u);

  RspQueryReportData monthly;
  tx::QueryReportData.Decode(
      monthly, Reply("00000000", "#TitleMonth=" + t + "#AcctSettleDeferMonth=" + t + "#AcctSettleForward=" + t + "#"));
  EXPECT_EQ(monthly.Title.size(), 1u);
  EXPECT_EQ(monthly.AcctSettleDefer.size(), 1u);
  EXPECT_EQ(monthly.AcctSettleForward.size(), 1u);
  EXPECT_EQ(monthly.AcctSettleRisk.size(), 0u);
}

// Code 99999992 replaces the server's message by a fixed one, while the other fields are still
// read. The record and the packet both carry the code, so the case holds whichever of them the
// decoder looks at.
TEST(Decode, RiskDegreeOfTheNextDayGetsItsOwnMessage) {
  struct Case {
    const char* code;
    const char* msg;
  };
  for (const Case& c : {Case{"99999992", "风险度隔日生效"}, Case{"00000000", "服务器"}}) {
    SCOPED_TRACE(c.code);
    const CRspPacket p = Reply(c.code, "#rsp_msg=服务器#risk_degree1=1#");
    RspQueryRiskDegree r;
    r.rsp_code = p.GetRspCode();
    tx::QueryRiskDegree.Decode(r, p);
    EXPECT_EQ(r.rsp_msg, c.msg);
    EXPECT_EQ(r.risk_degree1, "1");
  }
}

// The month takes two digits: 3 gives "03" and 10 stays as it is. Months 9 and 10 stand on either
// side of that change.
TEST(Helpers, StatementMonth) {
  EXPECT_EQ(StatementMonthText(2026, 3), "202603");
  EXPECT_EQ(StatementMonthText(2026, 9), "202609");
  EXPECT_EQ(StatementMonthText(2026, 10), "202610");
  EXPECT_EQ(StatementMonthText(2026, 12), "202612");
}

// The list must hold exactly one row, and three values are too few. On success the output is
// replaced by values 3, 0, 11, 10, 7, 8 and 9 in that order; otherwise the caller's vector stays
// as it was.
TEST(Helpers, RiskNoticeNeedsExactlyOneFullRow) {
  const std::string row12 = "v0｜v1｜v2｜v3｜v4｜v5｜v6｜v7｜v8｜v9｜v10｜v11｜∧";
  struct Case {
    std::string list;
    bool taken;
  };
  for (const Case& c : {Case{row12, true}, Case{row12 + row12, false}, Case{"", false}, Case{"v0｜v1｜v2｜∧", false}}) {
    SCOPED_TRACE(c.list);
    RspQueryRiskNotices r;
    r.alm_result.Parse(c.list, 0);
    std::vector<std::string> out{"kept"};
    EXPECT_EQ(TakeRiskNotice(r, out), c.taken);
    if (c.taken) EXPECT_EQ(out, (std::vector<std::string>{"v3", "v0", "v11", "v10", "v7", "v8", "v9"}));
    else EXPECT_EQ(out, std::vector<std::string>{"kept"});
  }
}

// The second argument is the default, returned when the table has no rows. With a row, its
// para_value wins: "45" over "30".
TEST(Helpers, SystemParameterFallsBackWithoutRows) {
  RspHtmTable empty;
  tx::QuerySystemParams.Decode(empty, Reply("00000000", "#htm_para_info=#"));
  EXPECT_EQ(SystemParamValue(empty, "30"), "30");
  RspHtmTable one;
  tx::QuerySystemParams.Decode(one, Reply("00000000", "#htm_para_info=para_id｜para_value｜∧P1ˇ45ˇ｜#"));
  EXPECT_EQ(SystemParamValue(one, "30"), "45");
}

}  // namespace
