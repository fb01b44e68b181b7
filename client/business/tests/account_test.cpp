// The account query helpers against the simulated trading server: outside
// institutions, the fund account, the seat list and an operator's rights.
#include <gtest/gtest.h>

#include "client/business/AcctQueryCache.h"
#include "client/business/CodeTableMgr.h"
#include "client/business/InstMgr.h"
#include "client/foundation/AppContext.h"
#include "support.h"

using namespace businesstest;
using std::string;

namespace {

bool AccountTextHas(const string& text, const string& part) { return text.find(part) != string::npos; }

class AccountQueries : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    CAppContext::Instance().SetLoginInfo(login);
  }
};

// The first row is the default institution; a repeated id keeps its later
// row in the map; an empty answer empties both; a failure changes nothing.
// Learned under one login, the institutions and the fund account are not
// shown under another customer's login whose queries fail; the same
// login's failed query keeps them (above).
TEST_F(AccountQueries, AFailedQueryUnderAnotherLoginShowsNothingOfTheLoginBefore) {
  CAcctQueryCache& cache = CAcctQueryCache::GetInstance();
  server.Answer("2203", "@code=00000000\n@list alm_result_info\nI01|工商银行\n@end\n");
  ASSERT_TRUE(cache.QueryThirdPartyInsts());
  server.Answer("2031", "@code=00000000\n@list alm_result_info\nu01|张三|B01|1|6222000011112222\n@end\n");
  ASSERT_TRUE(cache.QueryFundAccount());
  RspLogin other = login;
  other.user_id = "u02";
  CAppContext::Instance().SetLoginInfo(other);
  server.Answer("2203", "");
  server.Answer("2031", "");
  EXPECT_FALSE(cache.QueryThirdPartyInsts());
  EXPECT_TRUE(cache.GetInstitutions().empty());
  EXPECT_EQ(cache.GetDefaultInst().instId, "");
  EXPECT_FALSE(cache.QueryFundAccount());
  EXPECT_EQ(cache.GetFundAccount(), "");
  CAppContext::Instance().SetLoginInfo(login);
}

TEST_F(AccountQueries, InstitutionsFundAccountAndSeats) {
  CAcctQueryCache& cache = CAcctQueryCache::GetInstance();
  server.Answer("2203", "@code=00000000\n@list alm_result_info\nI01|工商银行\nI02|建设银行\nI01|工商银行新\n@end\n");
  ASSERT_TRUE(cache.QueryThirdPartyInsts());
  EXPECT_EQ(cache.GetInstitutions().size(), 2u);
  EXPECT_EQ(cache.GetInstitutions().at("I01").instName, "工商银行新");
  EXPECT_EQ(cache.GetDefaultInst().instId, "I01");
  EXPECT_EQ(cache.GetDefaultInst().instName, "工商银行");
  const auto requests = server.Requests("2203");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(AccountTextHas(requests[0], "#oper_flag=4#")) << requests[0];
  EXPECT_TRUE(AccountTextHas(requests[0], "#acct_no=u01#")) << requests[0];

  server.Answer("2203", "");
  EXPECT_FALSE(cache.QueryThirdPartyInsts());
  EXPECT_EQ(cache.GetInstitutions().size(), 2u);
  server.Answer("2203", "@code=00000000\noper_flag=4\n");
  ASSERT_TRUE(cache.QueryThirdPartyInsts());
  EXPECT_TRUE(cache.GetInstitutions().empty());
  EXPECT_EQ(cache.GetDefaultInst().instId, "");
  EXPECT_EQ(cache.GetDefaultInst().instName, "");

  server.Answer("2031", "@code=00000000\n@list alm_result_info\nu01|张三|B01|1|6222000011112222\n@end\n");
  ASSERT_TRUE(cache.QueryFundAccount());
  EXPECT_EQ(cache.GetFundAccount(), "6222000011112222");
  EXPECT_TRUE(AccountTextHas(server.Requests("2031").at(0), "#oper_flag=1#"));
  server.Answer("2031", "");
  EXPECT_FALSE(cache.QueryFundAccount());
  EXPECT_EQ(cache.GetFundAccount(), "6222000011112222");

  RspLogin seatless = login;
  seatless.member_id.clear();
  CAppContext::Instance().SetLoginInfo(seatless);
  EXPECT_FALSE(cache.QuerySeats(ArrayListMsg()));
  EXPECT_TRUE(cache.GetSeatList().empty());
  // Without a list, the seat the login named, by its member's name (the
  // customer query is not asked).
  RspLogin seated = login;
  seated.member_id = "M001";
  seated.member_name = "演示会员";
  CAppContext::Instance().SetLoginInfo(seated);
  const size_t customerQueries = server.Requests("2012").size();
  ASSERT_TRUE(cache.QuerySeats(ArrayListMsg()));
  ASSERT_EQ(cache.GetSeatList().size(), 1u);
  EXPECT_EQ(cache.GetSeatList()[0].seatId, "M001");
  EXPECT_EQ(cache.GetSeatList()[0].seatName, "演示会员");
  EXPECT_EQ(server.Requests("2012").size(), customerQueries);
  cache.SetSeatList({});
  // Seats of a list: id and name, the id standing in for a missing name;
  // rows without an id are skipped.
  ASSERT_TRUE(cache.QuerySeats(ArrayListMsg("S01｜一号席位｜∧｜无号｜∧S02｜｜∧", 0)));
  ASSERT_EQ(cache.GetSeatList().size(), 2u);
  EXPECT_EQ(cache.GetSeatList()[0].seatName, "一号席位");
  EXPECT_EQ(cache.GetSeatList()[1].seatId, "S02");
  EXPECT_EQ(cache.GetSeatList()[1].seatName, "S02");
  CAppContext::Instance().SetLoginInfo(seatless);
  EXPECT_FALSE(cache.QuerySeats(ArrayListMsg()));
  EXPECT_EQ(cache.GetSeatList().size(), 2u) << "a failed query keeps the list";
  cache.SetSeatList({});
}

// The candidates are every custom menu, instrument and exchange code with
// granted 0; the operator's answer grants what it lists; a second query on
// the same record appends the candidates again.
TEST_F(AccountQueries, OperatorRightsMarkWhatTheOperatorHolds) {
  CInstMgr::Instance().LoadFromList(
      ParseList("OrAu(T+D)｜黄金延期｜1｜Au｜0.01｜1｜1｜1｜克｜1000｜02｜∧"
                "OrAg(T+D)｜白银延期｜1｜Ag｜1｜1｜1｜1｜克｜1｜02｜∧"));
  const ArrayListMsg codes = ParseList("exch_code｜4011｜现货买入｜∧exch_code｜4041｜延期开多｜∧");
  ASSERT_TRUE(CCodeTableMgr::Instance().Load(&codes));
  server.Answer("1012", "@code=00000000\n@list alm_menu_info\nM040000|出入金\nM050000|报表\nshort\n@end\n");
  server.Answer("1013",
                "@code=00000000\n"
                "@list alm_prod_info\nOrAg(T+D)|白银延期\n@end\n"
                "@list alm_menu_info\nM050000|报表\n@end\n"
                "@list alm_exch_info\n4041|延期开多\n@end\n");

  OperatorRights rights;
  ASSERT_TRUE(CAcctQueryCache::GetInstance().QueryOperatorRights("M001", "op7", rights));
  EXPECT_EQ(rights.memberId, "M001");
  ASSERT_EQ(rights.menus.size(), 2u) << "rows of one cell are no candidates";
  EXPECT_EQ(rights.menus[0].id, "M040000");
  EXPECT_EQ(rights.menus[0].granted, 0);
  EXPECT_EQ(rights.menus[1].name, "报表");
  EXPECT_EQ(rights.menus[1].granted, 1);
  ASSERT_EQ(rights.exchanges.size(), 2u);
  EXPECT_EQ(rights.exchanges[0].granted, 0);
  EXPECT_EQ(rights.exchanges[1].granted, 1);
  std::vector<string> granted;
  for (const RightEntry& entry : rights.instruments)
    if (entry.granted) granted.push_back(entry.id);
  EXPECT_EQ(granted, std::vector<string>{"OrAg(T+D)"});
  const auto requests = server.Requests("1013");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(AccountTextHas(requests[0], "#oper_flag=5#")) << requests[0];
  EXPECT_TRUE(AccountTextHas(requests[0], "#user_id=op7#")) << requests[0];
  EXPECT_TRUE(AccountTextHas(requests[0], "#member_id=M001#")) << requests[0];

  const size_t instruments = rights.instruments.size();
  ASSERT_TRUE(CAcctQueryCache::GetInstance().QueryOperatorRights("M001", "op7", rights));
  EXPECT_EQ(rights.menus.size(), 4u);
  EXPECT_EQ(rights.instruments.size(), 2 * instruments);

  // The operator query fails: false, the candidates are still appended.
  server.Answer("1013", "");
  OperatorRights failed;
  EXPECT_FALSE(CAcctQueryCache::GetInstance().QueryOperatorRights("M001", "op7", failed));
  EXPECT_EQ(failed.memberId, "");
  EXPECT_EQ(failed.menus.size(), 2u);
}

}  // namespace
