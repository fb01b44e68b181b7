// Records that several transactions share, keys that one side of a
// transaction lacks, and the value forms of the later record families.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "client/messages/Messages.h"
#include "support.h"

using namespace msgtest;

namespace {

// The body comes first and the code second, because nearly every test here wants the success code.
// The text is built and decoded like a received reply before a record reads it.
CRspPacket SharedReply(const std::string& body, const std::string& code = "00000000") {
  const std::string text = MakeReply(code, body);
  CRspPacket rsp;
  EXPECT_EQ(rsp.Decode(text.data(), static_cast<unsigned int>(text.size())), 0);
  return rsp;
}

// The code alone is not enough to find an entry: 4551 belongs to both subscription and purchase.
// The operation is given without the "CTradeHandler::" that the catalogue puts before it. The
// result is nullptr when nothing matches.
const CatalogueEntry* Entry(const std::string& code, const std::string& operation) {
  for (const CatalogueEntry& e : Catalogue())
    if (e.code == code && e.operation == "CTradeHandler::" + operation) return &e;
  return nullptr;
}

// Keeps the order of the layout, which the check on the position of the units depends on.
std::vector<std::string> KeysOf(const RecordInfo& info) {
  std::vector<std::string> keys;
  for (const FieldInfo& f : info.fields) keys.push_back(f.key);
  return keys;
}

// Level 0 splits the text at "∧" into rows; the values inside a row are separated by "｜".
ArrayListMsg SharedListOf(const std::string& text) {
  ArrayListMsg list;
  list.Parse(text, 0);
  return list;
}

// Gives the whole request, header included, for tests that compare two transactions character by
// character. Session and user are fixed, so a difference can come only from the code or the
// record.
std::string SharedRequestText(const std::string& code, const std::function<EncodeResult(CPairPacket&)>& encode) {
  CReqPacket req;
  req.CopyHeader(SessionHeader(code, "7", "u01", "B0001"));
  EXPECT_TRUE(encode(req));
  return req.ToString();
}

// ---- shared records ---------------------------------------------------------

TEST(SharedRecords, OneAnswerServesSeveralTransactions) {
  // Each group decodes one reply through every transaction that shares the
  // answer record, and every one of them reads the same values.
  // The decoders of every transaction that shares the answer record.
  const std::string flow =
      "#rsp_msg=ok#oper_flag=1#htm_impawn_flow_detail=local_impawn_no｜impawn_no｜∧L1ˇX1ˇ｜L2ˇX2ˇ｜#";
  using ImpawnDecode = std::function<void(RspImpawnFlowDetail&, const CPairPacket&)>;
  // Each lambda calls another transaction on the same record type, so the loop below can prove
  // that they read the same keys into the same fields.
  const ImpawnDecode impawn[] = {
      [](RspImpawnFlowDetail& r, const CPairPacket& p) { tx::QueryImpawnFlow.Decode(r, p); },
      [](RspImpawnFlowDetail& r, const CPairPacket& p) { tx::QueryCancelableImpawns.Decode(r, p); },
  };
  for (const ImpawnDecode& decode : impawn) {
    RspImpawnFlowDetail r;
    decode(r, SharedReply(flow));
    EXPECT_EQ(r.oper_flag, 1);
    // Fatal, because the next line reads row 1, the second one, and expects "X2" from it.
    ASSERT_EQ(r.htm_impawn_flow_detail.size(), 2u);
    EXPECT_EQ(r.htm_impawn_flow_detail.GetString(1, "impawn_no"), "X2");
  }
  // The flag has two digits here, so the test also shows that an integer is read whole. The rate
  // comes out of the table as the text that was sent.
  const std::string lend = "#rsp_msg=ok#oper_flag=10#htm_lend_flow_detail=local_lend_no｜lend_rate｜∧L1ˇ0.35ˇ｜#";
  using LendDecode = std::function<void(RspLendFlowDetail&, const CPairPacket&)>;
  const LendDecode lends[] = {
      [](RspLendFlowDetail& r, const CPairPacket& p) { tx::QueryLendTransferFlow.Decode(r, p); },
      [](RspLendFlowDetail& r, const CPairPacket& p) { tx::QueryLendTransferDetail.Decode(r, p); },
      [](RspLendFlowDetail& r, const CPairPacket& p) { tx::QueryReturnableLends.Decode(r, p); },
  };
  for (const LendDecode& decode : lends) {
    RspLendFlowDetail r;
    decode(r, SharedReply(lend));
    EXPECT_EQ(r.oper_flag, 10);
    EXPECT_EQ(r.htm_lend_flow_detail.GetString(0, "local_lend_no"), "L1");
    EXPECT_EQ(r.htm_lend_flow_detail.GetString(0, "lend_rate"), "0.35");
  }
  // Subscription, purchase (both 4551) and redemption (4552) share the
  // answer, which has no oper_flag.
  const std::string etf = "#rsp_msg=ok#oper_flag=9#acct_no=u01#etf_id=518880#local_serial_no=E9#";
  // Both transactions have the same request and answer types, so one array of pointers can hold
  // them.
  const Transaction<ReqEtfPurchase, RspEtfPurchase>* purchases[] = {&tx::EtfSubscribe, &tx::EtfPurchase};
  for (const auto* t : purchases) {
    RspEtfPurchase r;
    // The reply carries oper_flag=9 although the answer record has no field for it; the other keys
    // are read all the same.
    t->Decode(r, SharedReply(etf));
    EXPECT_EQ(r.local_serial_no, "E9");
  }
  RspEtfPurchase redeemed;
  tx::EtfRedeem.Decode(redeemed, SharedReply(etf));
  EXPECT_EQ(redeemed.etf_id, "518880");
  EXPECT_EQ(Entry("4552", "EtfRedeem")->response.fields.size(), 4u);  // rsp_msg and three texts
}

// The transaction code stands at positions 17 to 20 of the text. "4401" and "4402" differ in their
// last digit, so 20 must be the only position that differs. Any other position would mean that the
// body depends on the transaction.
TEST(SharedRecords, SameRecordDifferentCodeDiffersOnlyInTheHeaderCode) {
  ReqFpOrder order;
  order.oper_flag = 1;
  order.prod_code = "Au99.99";
  order.bs = "s";
  order.entr_amount = 2;
  order.price = "385.00";
  const std::string buy = SharedRequestText("4401", [&](CPairPacket& p) { return tx::FpBuy.Encode(order, p); });
  const std::string sell = SharedRequestText("4402", [&](CPairPacket& p) { return tx::FpSell.Encode(order, p); });
  // The loop below walks by the length of the first text and indexes both, so equal lengths must
  // be certain before it starts.
  ASSERT_EQ(buy.size(), sell.size());
  std::vector<std::size_t> differ;
  for (std::size_t i = 0; i < buy.size(); ++i)
    if (buy[i] != sell[i]) differ.push_back(i);
  EXPECT_EQ(differ, std::vector<std::size_t>{20});  // the last digit of the code at 17..20
  EXPECT_EQ(buy.substr(17, 4), "4401");
  EXPECT_EQ(sell.substr(17, 4), "4402");

  // The fund password reset travels under the code cut to four characters,
  // so it is the same text as the trading password reset.
  ReqRecoverPassword r;
  // Both resets are encoded from this one record, so a difference between the two texts could come
  // only from the transaction.
  r.oper_flag = 3;
  r.cert_num = "110101199001011234";
  r.exch_pwd = "e10adc3949ba59abbe56e057f20f883e";
  const std::string reset =
      SharedRequestText(tx::ResetFundPassword.code, [&](CPairPacket& p) { return tx::ResetFundPassword.Encode(r, p); });
  const std::string recover =
      SharedRequestText(tx::RecoverPassword.code, [&](CPairPacket& p) { return tx::RecoverPassword.Encode(r, p); });
  EXPECT_EQ(reset.substr(17, 4), "K004");
  // Equal texts mean that nothing in the request tells the two resets apart.
  EXPECT_EQ(reset, recover);
}

// Guards against adding a key to a layout only because its neighbours have it. The request flag
// picks the side that is searched, and 4553 lacks oper_flag on both sides, so it is listed twice.
TEST(SharedRecords, KeysThatOneSideLacks) {
  struct Case {
    const char* code;
    const char* operation;
    bool request;  // which side lacks the key
    const char* key;
  };
  const Case cases[] = {
      {"4553", "QueryEtfFlow", true, "oper_flag"},
      {"4553", "QueryEtfFlow", false, "oper_flag"},
      {"3602", "QueryOffsetSubTypes", false, "oper_flag"},
      {"4551", "EtfPurchase", false, "oper_flag"},
      {"4552", "EtfRedeem", false, "oper_flag"},
      {"4111", "QueryFpPrice", false, "oper_flag"},
      {"7207", "QueryActivities", false, "oper_flag"},
      {"K001", "OpenAccountService", false, "oper_flag"},
      {"K002", "AuthOtherBankCustomer", false, "oper_flag"},
      {"K006", "QueryBankLimitList", false, "oper_flag"},
      {"K009", "QueryOpenCardInfo", false, "oper_flag"},
      {"G202", "MaintainTakeContact", false, "oper_flag"},
      {"3053", "CheckRiskEvaluationValid", false, "oper_flag"},
      {"4003", "QueryFpSessions", true, "first_fr_start_continue_time"},
      {"4003", "QueryFpSessions", true, "first_fr_end_continue_time"},
      {"1031", "QueryOffsetVarieties", true, "prod_code"},  // only the answer names the product
      {"K005", "ChangeMobilePhone", true, "cert_type_id"},  // this one says cert_type
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + c.key);
    const CatalogueEntry* e = Entry(c.code, c.operation);
    // A wrong code or operation in the table gives nullptr, and the next line would dereference
    // it.
    ASSERT_NE(e, nullptr);
    const std::vector<std::string> keys = KeysOf(c.request ? e->request : e->response);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), c.key), 0);
  }

  // A 3602 reply that carries oper_flag anyway: nothing reads it, and the
  // record written again has no such key.
  RspQueryOffsetSubTypes sub;
  tx::QueryOffsetSubTypes.Decode(sub, SharedReply("#oper_flag=1#offseted_id=F1#htm_result=offset_type_id｜∧T1ˇ｜#"));
  EXPECT_EQ(sub.offseted_id, "F1");
  CPairPacket again;
  // EncodeRecord writes the answer by its own layout, so the result shows which keys the record
  // knows: three, and oper_flag is not among them.
  EncodeRecord(kRspQueryOffsetSubTypes, sub, again);
  EXPECT_EQ(again.Fields().count("oper_flag"), 0u);
  EXPECT_EQ(again.Fields().size(), 3u);
}

// A 2012 answer fills the header and the first five texts of the customer
// record; its 59 other fields stay empty even when the answer carries keys
// of their names, and a copy keeps every one of them.
TEST(SharedRecords, ACustomerAnswerFillsOnlyItsFirstFiveTexts) {
// The field list is a macro that applies its argument to each field. With this argument it expands
// to "0 +1 +1 ...", whose sum is the number of fields. A field added to or removed from the list
// changes the 59.
#define COUNT_FIELD(kind, name) +1
  EXPECT_EQ(0 CUST_INFO_LOCAL_FIELDS(COUNT_FIELD), 59);
#undef COUNT_FIELD
  RspCustInfo info;
  // cust_name, take_persons and open_date are in the reply on purpose: the decoder must pass over
  // them although the answer offers values.
  tx::QueryCustInfo.Decode(
      info, SharedReply("#oper_flag=7#member_no=M01#member_id=S02#acct_no=1020300#cust_id=C9"
                        "#cust_abbr=金店#cust_name=全称#take_persons=张三｜110｜1｜∧#open_date=20260101#"));
  EXPECT_EQ(info.oper_flag, 7);
  EXPECT_EQ(info.member_no, "M01");
  EXPECT_EQ(info.member_id, "S02");
  EXPECT_EQ(info.acct_no, "1020300");
  EXPECT_EQ(info.cust_id, "C9");
  EXPECT_EQ(info.cust_abbr, "金店");
// size() exists for texts and for lists, so one macro can test both kinds. The field name is added
// to the message because a failure would otherwise not tell which field it was.
#define EXPECT_EMPTY_FIELD(kind, name) EXPECT_EQ(info.name.size(), 0u) << #name;
  CUST_INFO_LOCAL_FIELDS(EXPECT_EMPTY_FIELD)
#undef EXPECT_EMPTY_FIELD

  info.cust_name = "某某黄金有限公司";
  info.take_persons = SharedListOf("张三｜110｜1｜∧李四｜220｜1｜∧");
  info.taxpayer_id = "91110000";
  // The decoder does not fill these fields, so whoever sets them relies on the copy to carry them
  // along, lists included.
  const RspCustInfo copy = info;
  EXPECT_EQ(copy.cust_name, info.cust_name);
  EXPECT_EQ(copy.take_persons.size(), 2u);
  EXPECT_EQ(copy.taxpayer_id, "91110000");
  CPairPacket again;
  EncodeRecord(kRspCustInfo, info, again);
  // Fields outside the layout are not sent even when they are set: cust_name has a value here, yet
  // only six keys go out.
  EXPECT_EQ(again.Fields().count("cust_name"), 0u);
  EXPECT_EQ(again.Fields().size(), 6u);
}

// The request lists variety_unit, count_unit, price_multip and the answer lists count_unit,
// price_multip, variety_unit. The order belongs to each layout, so the two sides must not be
// brought into line with each other.
TEST(SharedRecords, CollateralVarietiesPlaceTheUnitsDifferentlyPerSide) {
  const CatalogueEntry* e = Entry("1031", "QueryOffsetVarieties");
  ASSERT_NE(e, nullptr);
  // Gives the index of a key in its layout, or the number of keys if it is absent. Two neighbours
  // must then differ by exactly 1.
  auto at = [](const std::vector<std::string>& keys, const char* key) {
    return std::find(keys.begin(), keys.end(), key) - keys.begin();
  };
  const std::vector<std::string> req = KeysOf(e->request);
  const std::vector<std::string> rsp = KeysOf(e->response);
  EXPECT_EQ(at(req, "variety_unit") + 1, at(req, "count_unit"));
  EXPECT_EQ(at(req, "count_unit") + 1, at(req, "price_multip"));
  EXPECT_EQ(at(rsp, "count_unit") + 1, at(rsp, "price_multip"));
  EXPECT_EQ(at(rsp, "price_multip") + 1, at(rsp, "variety_unit"));

  // Both units travel and are read, whichever order the record has.
  ReqQueryOffsetVarieties q;
  q.variety_unit = "g";
  q.count_unit = "kg";
  CPairPacket p;
  ASSERT_TRUE(tx::QueryOffsetVarieties.Encode(q, p));
  EXPECT_EQ(p.GetFieldValue("variety_unit"), "g");
  EXPECT_EQ(p.GetFieldValue("count_unit"), "kg");
  RspQueryOffsetVarieties r;
  // This body has the units in the order of the request, not of the answer. Reading goes by key,
  // so each value still reaches its own field. currencyconfig_result is a table although its name
  // lacks the "htm_" prefix.
  tx::QueryOffsetVarieties.Decode(r, SharedReply("#variety_unit=g#count_unit=kg#price_multip=1000#prod_code=Au99.99#"
                                                 "currencyconfig_result=variety_id｜variety_name｜∧V1ˇ美元ˇ｜#"));
  EXPECT_EQ(r.variety_unit, "g");
  EXPECT_EQ(r.count_unit, "kg");
  EXPECT_EQ(r.price_multip, 1000.0);
  EXPECT_EQ(r.currencyconfig_result.GetString(0, "variety_name"), "美元");
}

// ---- encoding ---------------------------------------------------------------

TEST(LaterFamilies, EveryKeyOfAnEmptyRecordIsSent) {
  // The record type is hidden inside the lambda, so requests of different types fit in one table;
  // keys is the number of pairs that an untouched record must send.
  struct Case {
    const char* what;
    std::function<EncodeResult(CPairPacket&)> encode;
    std::size_t keys;
  };
  // Each number follows from the request layout and must change with it. K006 sends oper_flag
  // alone, and K009 just one key more.
  const Case cases[] = {
      {"2021", [](CPairPacket& p) { return tx::ModifyCustInfo.Encode(ReqModifyCustInfo{}, p); }, 49},
      {"5037", [](CPairPacket& p) { return tx::QueryLendTransferDetail.Encode(ReqQueryLendTransferDetail{}, p); }, 30},
      {"5034", [](CPairPacket& p) { return tx::QueryImpawnFlow.Encode(ReqQueryImpawnFlow{}, p); }, 9},
      {"5035", [](CPairPacket& p) { return tx::QueryImpawnDetail.Encode(ReqQueryImpawnDetail{}, p); }, 28},
      {"5106", [](CPairPacket& p) { return tx::CancelImpawn.Encode(ReqCancelImpawn{}, p); }, 23},
      {"5109", [](CPairPacket& p) { return tx::ReturnLend.Encode(ReqReturnLend{}, p); }, 25},
      {"4003", [](CPairPacket& p) { return tx::QueryFpSessions.Encode(ReqQueryFpSessions{}, p); }, 16},
      {"4553", [](CPairPacket& p) { return tx::QueryEtfFlow.Encode(ReqQueryEtfFlow{}, p); }, 6},
      {"4510", [](CPairPacket& p) { return tx::QueryEtfFunds.Encode(ReqQueryEtfFunds{}, p); }, 29},
      {"4551", [](CPairPacket& p) { return tx::EtfPurchase.Encode(ReqEtfPurchase{}, p); }, 18},
      {"1031", [](CPairPacket& p) { return tx::QueryOffsetVarieties.Encode(ReqQueryOffsetVarieties{}, p); }, 27},
      {"K001", [](CPairPacket& p) { return tx::OpenAccountService.Encode(ReqOpenAccountService{}, p); }, 20},
      {"K006", [](CPairPacket& p) { return tx::QueryBankLimitList.Encode(ReqOperFlag{}, p); }, 1},
      {"K009", [](CPairPacket& p) { return tx::QueryOpenCardInfo.Encode(ReqAcctNo{}, p); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CPairPacket p;
    ASSERT_TRUE(c.encode(p));
    EXPECT_EQ(p.Fields().size(), c.keys);
    // Texts and lists go out empty, numbers as zeros with eight decimals.
    for (const auto& kv : p.Fields()) {
      EXPECT_TRUE(kv.second.empty() || kv.second == "0" || kv.second == "0.00000000") << kv.first << "=" << kv.second;
    }
  }
  // The fixing session cache sets nothing but oper_flag: texts go out
  // empty, the nine times as zeros.
  ReqQueryFpSessions s;
  // Only this one field is set, so each other value in the packet is a default: empty for a text
  // such as game_start_time, "0" for a time field.
  s.oper_flag = 1;
  CPairPacket p;
  tx::QueryFpSessions.Encode(s, p);
  EXPECT_EQ(p.GetFieldValue("oper_flag"), "1");
  EXPECT_EQ(p.GetFieldValue("game_start_time"), "");
  EXPECT_EQ(p.GetFieldValue("other_fr_end_continue_time"), "0");
}

// The kind of a field decides its form, not its name. most_date of 4611 goes out as "0.00000000"
// and not in the shape of a date, while lend_bal of 5037 is a text and gets no decimals. The sent
// list names just the keys worth checking.
TEST(LaterFamilies, ValueFormsOfNumbersIntegersAndTexts) {
  struct Case {
    const char* what;
    std::function<EncodeResult(CPairPacket&)> encode;
    std::vector<std::pair<std::string, std::string>> sent;
  };
  const Case cases[] = {
      {"3201 price also when 0",
       [](CPairPacket& p) {
         // Only exch_bal is set. The other two amounts must still be sent, as zeros with eight
         // decimals, and not left out.
         ReqQueryForexFlow r;
         r.exch_bal = 100.5;
         return tx::QueryForexFlow.Encode(r, p);
       },
       {{"forex_pre_exch_price", "0.00000000"}, {"exch_bal", "100.50000000"}, {"pre_deal_bal", "0.00000000"}}},
      {"4611 query numbers",
       [](CPairPacket& p) { return tx::QueryOffsetProducts.Encode(ReqOffsetProducts{}, p); },
       {{"price_mul", "0.00000000"},
        {"dis_rate", "0.00000000"},
        {"fund_mul", "0.00000000"},
        {"most_date", "0.00000000"},
        {"oper_flag", "0"}}},
      {"5035 loan amount and counts",
       [](CPairPacket& p) {
         // The amount is a number with decimals, so 12.5 becomes "12.50000000"; the two counts are
         // integers and stay "2" and "15".
         ReqQueryImpawnDetail r;
         r.loan_bal = 12.5;
         r.count = 2;
         r.impawn_std_amt = 15;
         return tx::QueryImpawnDetail.Encode(r, p);
       },
       {{"loan_bal", "12.50000000"}, {"count", "2"}, {"impawn_std_amt", "15"}}},
      {"5037 texts as given",
       [](CPairPacket& p) {
         // Amounts and rate are texts in this record and travel exactly as the caller wrote them:
         // "1000" stays "1000" and "385500.5" keeps its single decimal. Whoever fills the record
         // decides the format.
         ReqQueryLendTransferDetail r;
         r.lend_bal = "1000";
         r.lend_rate = "0.035";
         r.notional_principal = "385500.5";
         r.count = 1;
         r.lend_std_amt = 3;
         r.days = 90;
         return tx::QueryLendTransferDetail.Encode(r, p);
       },
       {{"lend_bal", "1000"},
        {"lend_rate", "0.035"},
        {"notional_principal", "385500.5"},
        {"count", "1"},
        {"lend_std_amt", "3"},
        {"days", "90"}}},
      {"1505 two ticked documents",
       [](CPairPacket& p) {
         // Two rows of three values each: encoding must put back both the "｜" after each value and
         // the "∧" after each row.
         ReqSignLegalDoc r;
         r.oper_flag = 1;
         r.alm_sign_info = SharedListOf("B1｜L1｜V1｜∧B2｜L2｜V2｜∧");
         return tx::SignLegalDoc.Encode(r, p);
       },
       {{"alm_sign_info", "B1｜L1｜V1｜∧B2｜L2｜V2｜∧"}}},
      {"2021 empty lists",
       [](CPairPacket& p) { return tx::ModifyCustInfo.Encode(ReqModifyCustInfo{}, p); },
       {{"alm_cust_type_id", ""}, {"alm_takeman_info", ""}}},
      {"K001 code request",
       [](CPairPacket& p) {
         // otp_Oper_Flag and oper_flag are two separate keys of this request and hold different
         // values, so the spelling of the keys, capitals included, must be kept.
         ReqOpenAccountService r;
         r.oper_flag = 3;
         r.otp_Oper_Flag = "VERIFY";
         r.dy_Password = "123456";
         return tx::OpenAccountService.Encode(r, p);
       },
       {{"otp_Oper_Flag", "VERIFY"}, {"dy_Password", "123456"}, {"oper_flag", "3"}}},
      {"3053 capitalised keys",
       [](CPairPacket& p) {
         // The capitals are part of these keys as well. Cert_num is left unset and must still
         // appear, empty.
         ReqCheckRiskEvaluationValid r;
         r.Cust_id = "u01";
         r.Cert_type = "1";
         return tx::CheckRiskEvaluationValid.Encode(r, p);
       },
       {{"Cust_id", "u01"}, {"Cert_type", "1"}, {"Cert_num", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CPairPacket p;
    ASSERT_TRUE(c.encode(p));
    for (const auto& kv : c.sent) {
      // Several cases expect an empty value, so the key is first shown to be present; the loop
      // then compares its value.
      ASSERT_EQ(p.Fields().count(kv.first), 1u) << kv.first;
      EXPECT_EQ(p.GetFieldValue(kv.first), kv.second) << kv.first;
    }
  }
  // 5107 asks for returnable (1) or deliverable (2) lendings; nothing else
  // changes.
  ReqQueryReturnableLends r;
  r.oper_flag = 1;
  r.lend_no = "X1";
  CPairPacket one, two;
  tx::QueryReturnableLends.Encode(r, one);
  r.oper_flag = 2;
  tx::QueryReturnableLends.Encode(r, two);
  // auto makes copies of the field maps, so the flag can be taken out of them without touching the
  // packets. What remains must be equal, which proves that the flag is the only difference.
  auto a = one.Fields();
  auto b = two.Fields();
  EXPECT_EQ(a["oper_flag"], "1");
  EXPECT_EQ(b["oper_flag"], "2");
  a.erase("oper_flag");
  b.erase("oper_flag");
  EXPECT_EQ(a, b);
}

// ---- decoding ---------------------------------------------------------------

TEST(LaterFamilies, NestedValuesOfOneReplyAreReadIndependently) {
  // One row under two columns. The first reply carries only this table, so the list that belongs
  // to the same answer must stay empty.
  const std::string table = "stor_id｜c_impawn_amt｜∧S01ˇ3ˇ｜";
  RspCancelImpawn onlyTable;
  tx::CancelImpawn.Decode(onlyTable, SharedReply("#oper_flag=2#htm_impawn_flow_detail_cancel=" + table + "#"));
  EXPECT_EQ(onlyTable.htm_impawn_flow_detail_cancel.size(), 1u);
  EXPECT_EQ(onlyTable.alm_impawn_flow_detail_can_cancel.size(), 0u);

  // Here both parts arrive: a table of two rows and a list of one row with seven values. Index 6
  // is the last of them, so the row was read to its end.
  RspReturnLend both;
  tx::ReturnLend.Decode(both, SharedReply("#htm_lend_flow_detail_cancel=c_lend_no｜∧A1ˇ｜A2ˇ｜#"
                                          "alm_lend_flow_detail_can_cancel=u01｜S01｜1｜10｜x｜y｜6｜∧#"));
  EXPECT_EQ(both.htm_lend_flow_detail_cancel.size(), 2u);
  ASSERT_EQ(both.alm_lend_flow_detail_can_cancel.size(), 1u);
  EXPECT_EQ(both.alm_lend_flow_detail_can_cancel.GetStringEx(0, 6), "6");

  // An empty list in front of a filled one must not shift or stop the reading of the second.
  RspQueryOperatorInfo ops;
  tx::QueryOperatorInfo.Decode(ops, SharedReply("#oper_flag=5#alm_user_info=#alm_menu_info=M1｜∧#"));
  EXPECT_EQ(ops.alm_user_info.size(), 0u);
  EXPECT_EQ(ops.alm_menu_info.size(), 1u);
}

TEST(LaterFamilies, MissingNumbersKeepWhatTheCallerSet) {
  // The points dialog sets every number to 0; a pair the answer lacks stays so.
  RspQueryIntegralExpiry r;
  // Date and number of a pair are read on their own. Date 4 comes without its number, which stays
  // 0.0, and number 3 comes without its date and is still read as 7.
  tx::QueryIntegralExpiry.Decode(r,
                                 SharedReply("#integral_total=10.5#expire_date_4=20270430#expire_date_3_integral=7#"));
  EXPECT_EQ(r.integral_total, 10.5);
  EXPECT_EQ(r.expire_date_4, "20270430");
  EXPECT_EQ(r.expire_date_4_integral, 0.0);
  EXPECT_EQ(r.expire_date_3_integral, 7.0);

  // page_count is set by hand before decoding and is not in the reply, so it must still be 4
  // afterwards, while the two numbers that are in the reply are taken.
  RspQueryActivities a;
  a.page_count = 4;
  tx::QueryActivities.Decode(a, SharedReply("#paginal_num=20#curr_page=2#alm_result=A1｜春季活动｜∧#"));
  EXPECT_EQ(a.paginal_num, 20);
  EXPECT_EQ(a.curr_page, 2);
  EXPECT_EQ(a.page_count, 4);
  EXPECT_EQ(a.alm_result.GetStringEx(0, 1), "春季活动");
}

// ---- helpers ----------------------------------------------------------------

TEST(LaterFamilies, RiskEvaluationIsInForceOnlyForOne) {
  // The value must be exactly "1": "0", an empty value and "11" do not count. A reply with the key
  // in small letters counts as lacking it, so the text is cleared and the result is false.
  struct Case {
    const char* body;
    bool valid;
  };
  for (const Case& c : {Case{"#Is_avail=1#", true}, Case{"#Is_avail=0#", false}, Case{"#Is_avail=#", false},
                        Case{"#rsp_msg=x#", false}, Case{"#Is_avail=11#", false}, Case{"#is_avail=1#", false}}) {
    SCOPED_TRACE(c.body);
    RspCheckRiskEvaluationValid r;
    r.Is_avail = "1";  // a stale value from an earlier answer does not survive
    tx::CheckRiskEvaluationValid.Decode(r, SharedReply(c.body));
    EXPECT_EQ(IsRiskEvaluationValid(r), c.valid);
  }
}

TEST(LaterFamilies, EtfFundOfATableRow) {
  RspQueryEtfFunds r;
  // Values are found by column name. The table has six columns, "other" is one the record does not
  // take, and prod_code2 is absent and so stays empty. The second row gives an id and a name and
  // leaves its four other values empty.
  tx::QueryEtfFunds.Decode(r,
                           SharedReply("#oper_flag=1#htm_result=etf_id｜etf_name｜prod_code1｜last_cash_balance5｜"
                                       "etf_sub_state｜other｜∧518880ˇ黄金ETFˇAu99.99ˇ12.5ˇ1ˇxˇ｜518800ˇ另一ˇˇˇˇˇ｜#"));
  ASSERT_EQ(r.htm_result.size(), 2u);
  const EtfFundInfo first = EtfFundOfRow(r.htm_result, 0);
  EXPECT_EQ(first.etf_id, "518880");
  EXPECT_EQ(first.etf_name, "黄金ETF");
  EXPECT_EQ(first.prod_code1, "Au99.99");
  EXPECT_EQ(first.last_cash_balance5, "12.5");
  EXPECT_EQ(first.etf_sub_state, "1");
  EXPECT_EQ(first.prod_code2, "");
  EXPECT_EQ(EtfFundOfRow(r.htm_result, 1).etf_name, "另一");
  EXPECT_EQ(EtfFundOfRow(r.htm_result, 2).etf_id, "");  // past the last row
  // The layout has 28 fields although this table fills only a few of them. Changing the layout
  // means changing this number.
  EXPECT_EQ(kEtfFundInfo.count, 28u);
}

}  // namespace

namespace {

// The account is the fifth value of the first row. A short second row does no harm, but four
// values are too few, and "a∧b∧c∧d∧e∧" is five rows of one value, not one row of five. When
// nothing is taken, the caller's text stays.
TEST(AnswerReaders, FundAccountNeedsAFirstRowOfFiveValues) {
  struct Case {
    const char* list;
    bool taken;
    const char* value;
  };
  for (const Case& c :
       {Case{"a｜b｜c｜d｜6222000011112222｜f｜∧x｜∧", true, "6222000011112222"}, Case{"a｜b｜c｜d｜∧", false, "kept"},
        Case{"", false, "kept"}, Case{"a∧b∧c∧d∧e∧", false, "kept"}}) {
    SCOPED_TRACE(c.list);
    RspQueryFundAccount r;
    r.alm_result_info.Parse(c.list, 0);
    std::string out = "kept";
    EXPECT_EQ(TakeFundAccount(r, out), c.taken);
    EXPECT_EQ(out, c.value);
  }
}

// Rows become a table from code to name. A row with a single value is skipped, and a code that
// comes again replaces the earlier name, so I01 ends as "机构甲新" and two names remain from four
// rows. The default code is still I01, from the first row.
TEST(AnswerReaders, InstitutionsByCodeWithTheFirstAsDefault) {
  RspQueryThirdPartyInst r;
  r.alm_result_info.Parse("I01｜机构甲｜x｜∧short｜∧I02｜机构乙｜∧I01｜机构甲新｜∧", 0);
  const InstitutionTable t = TakeInstitutions(r);
  EXPECT_EQ(t.defaultCode, "I01");
  ASSERT_EQ(t.names.size(), 2u);
  EXPECT_EQ(t.names.at("I01"), "机构甲新");
  EXPECT_EQ(t.names.at("I02"), "机构乙");

  // An answer without rows gives an empty table and an empty default code, so a caller must be
  // ready for no institution at all.
  RspQueryThirdPartyInst none;
  const InstitutionTable empty = TakeInstitutions(none);
  EXPECT_TRUE(empty.names.empty());
  EXPECT_EQ(empty.defaultCode, "");
}

// The file path is the value at index 11, which is why a row needs at least twelve values. Values
// 2 and 5 are taken from the same row.
TEST(AnswerReaders, LegalDocumentOnlyFromARowOfMoreThanElevenValues) {
  const std::string row12 = "v0｜v1｜v2｜v3｜v4｜v5｜v6｜v7｜v8｜v9｜v10｜/docs/L1.pdf｜∧";
  RspQueryLegalDocDetail r;
  r.alm_legal_info.Parse(row12, 0);
  LegalDocument doc;
  ASSERT_TRUE(TakeLegalDocument(r, doc));
  EXPECT_EQ(doc.value5, "v5");
  EXPECT_EQ(doc.filePath, "/docs/L1.pdf");
  EXPECT_EQ(doc.value2, "v2");

  // The first row has eleven values and a full row follows. The result must be false all the same,
  // because later rows are not searched.
  RspQueryLegalDocDetail shortRow;
  shortRow.alm_legal_info.Parse("v0｜v1｜v2｜v3｜v4｜v5｜v6｜v7｜v8｜v9｜v10｜∧" + row12, 0);
  // The three texts are given in member order, so filePath starts as "b". Finding "b" afterwards
  // shows that a refused row leaves the caller's document alone.
  LegalDocument untouched{"a", "b", "c"};
  EXPECT_FALSE(TakeLegalDocument(shortRow, untouched));  // only the first row counts
  EXPECT_EQ(untouched.filePath, "b");
  EXPECT_FALSE(TakeLegalDocument(RspQueryLegalDocDetail{}, untouched));

  // The name is the directory, the id, "_", the version and ".pdf" joined together. No slash is
  // added, so the directory must end with one.
  EXPECT_EQ(LegalDocumentFileName("/home/u/Legal/", "L1", "3"), "/home/u/Legal/L1_3.pdf");
}

// The id and version of a document come from the server: only letters,
// digits, "_", "." and "-" make a file name; anything else is refused.
TEST(AnswerReaders, LegalDocumentFileNameTakesOnlyPlainValues) {
  // The texts are std::string and not const char* so that an id can hold a zero byte; a plain C
  // string would end there and the case would test "L1" instead.
  struct Case {
    std::string id;
    std::string version;
    std::string expected;
  };
  // An accepted pair gives the full path, a refused one an empty string, which callers must test
  // for. "." is allowed, as "2.0" needs it, but both slashes are not, so "../../etc/x" cannot lead
  // out of the directory. An empty id or version, a blank, a line break, a zero byte and letters
  // outside ASCII are refused too.
  const Case cases[] = {
      {"L-1_a.b", "2.0", "/d/L-1_a.b_2.0.pdf"},
      {"../../etc/x", "1", ""},
      {"L1", "1/../../x", ""},
      {"a\\b", "1", ""},
      {"L1", "", ""},
      {"", "1", ""},
      {"L 1", "1", ""},
      {"文本", "1", ""},
      {std::string("L1\0x", 4), "1", ""},
      {"L1", "1\n", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(LegalDocumentFileName("/d/", c.id, c.version), c.expected) << c.id;
}

}  // namespace
