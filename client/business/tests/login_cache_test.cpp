// Two logins through the real trading library against the simulated trading
// server: the first fills every table (from the login answer's lists or from
// the table queries) and writes the cache file; the second, in a fresh
// process of its own with the same program folder, gets empty lists and
// failing queries and answers every lookup from the cache file, byte for
// byte as the first did.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <sstream>

#include "client/business/CityInfoMgr.h"
#include "client/business/CodeTableMgr.h"
#include "client/business/InstMgr.h"
#include "client/business/StorInfoMgr.h"
#include "support.h"

using namespace businesstest;
using std::string;

namespace {

// Set in the second process: the program folder of the first.
const char kFolderVariable[] = "BUSINESS_LOGIN_CACHE_FOLDER";

const char kLoginHead[] =
    "@code=00000000\n"
    "@user_id=${req.user_id}\n"
    "@branch_id=B0001\n"
    "oper_flag=1\n"
    "rsp_msg=登录成功\n"
    "user_id=${req.user_id}\n"
    "branch_id=B0001\n"
    "acct_no=${req.user_id}\n"
    "acct_type=1\n"
    "exch_date=${date}\n";

const char kCodeTableList[] =
    "@list alm_code_table_list\n"
    "exch_code|4011|现货买入\n"
    "exch_code|4041|延期开多\n"
    "b_buyorsell|b|买入\n"
    "b_buyorsell|s|卖出\n"
    "@end\n";

const char kInstrumentList[] =
    "@list alm_prod_code_list\n"
    "Au(T+D)|黄金延期|1|Au|0.01|450.5|400.5|1|千克|1000|02|G1\n"
    "mAu(T+D)|迷你黄金|3|Au|0.01|450.5|400.5|1|克|1000|02\n"
    "Au99.99|黄金99.99|1|Au|0.01|500|300|1|千克|1000|00\n"
    "Ag(T+D)|白银延期|1|Ag|1|6000|5000|0|千克|1|02\n"
    "@end\n";

const char kCityList[] =
    "@list alm_city_code_list\n"
    "01|上海|S01|S01\n"
    "02|北京|S02,S03|S02\n"
    "09|无库城市||\n"
    "@end\n";

const char kInstrumentTable[] =
    "@code=00000000\n"
    "@table htm_prod_code\n"
    "prod_code|prod_name|variety_type|variety_id|tick|upper_limit_value|lower_limit_value|active_flag|exch_unit|"
    "measure_unit|market_id|prod_group_id\n"
    "Au(T+D)|黄金延期|1|Au|0.01|450.5|400.5|1|千克|1000|02|G1\n"
    "mAu(T+D)|迷你黄金|3|Au|0.01|450.5|400.5|1|克|1000|02|\n"
    "Au99.99|黄金99.99|1|Au|0.01|500|300|1|千克|1000|00|\n"
    "Ag(T+D)|白银延期|1|Ag|1|6000|5000|0|千克|1|02|\n"
    "@end\n";

const char kWarehouseTable[] =
    "@code=00000000\n"
    "@table htm_stor_info\n"
    "is_take|zip_code|fax|link_man|tel|stor_id|use_variety_type|addr|stor_name|city_code\n"
    "1|200000|021-2|张三|021-1|S01|1|外滩1号|上海库|01\n"
    "0|100000|010-2|李四|010-1|S02|2|长安街|北京库|02,03\n"
    "@end\n";

const char kCityTable[] =
    "@code=00000000\n"
    "@table htm_code_list\n"
    "city_code|city_name|all_stor_id|stor_id_default\n"
    "01|上海|S01|S01\n"
    "02|北京|S02,S03|S02\n"
    "09|无库城市||\n"
    "@end\n";

// The loads after a login, in their order; an empty list is passed as none.
// True when every table was filled.
bool LoadTables(const RspLogin& login) {
  auto listOrNone = [](const ArrayListMsg& list) { return list.size() > 0 ? &list : nullptr; };
  bool filled = CCodeTableMgr::Instance().Load(listOrNone(login.alm_code_table_list));
  filled = CInstMgr::Instance().Load(listOrNone(login.alm_prod_code_list)) && filled;
  CInstListMgr::Instance().Reload();
  filled = CStorInfoMgr::GetInstance().Reload() && filled;
  return CCityInfoMgr::Instance().Load(listOrNone(login.alm_city_code_list)) && filled;
}

// What the windows would be told, one answer a line.
string Lookups() {
  std::ostringstream out;
  const std::pair<const char*, const char*> codes[] = {
      {"exch_code", "4011"}, {"exch_code", "4041"}, {"b_buyorsell", "s"}, {"exch_code", "9999"}};
  for (const auto& code : codes)
    out << code.first << "/" << code.second << "=" << CCodeTableMgr::GetCodeName(code.first, code.second) << "\n";
  out << "find=" << CCodeTableMgr::FindCodeName("b_buyorsell", "买入") << "\n";
  const CInstMgr& table = CInstMgr::Instance();
  for (const char* id : {"Au(T+D)", "mAu(T+D)", "Au99.99", "Ag(T+D)", "None"}) {
    const InstKey key(id);
    double tick = -1, unit = -1;
    table.GetTickSize(tick, key);
    table.GetUnit(unit, key, true);
    const InstInfo* info = table.FindInst(key);
    out << id << ": " << table.GetInstName(key) << " kind " << table.GetInstKind(key) << " tick " << tick << " unit "
        << unit << " group " << table.GetProdGroupId(key) << " lots " << table.WeightToLots(2500, key) << " active "
        << (info && info->active) << "\n";
  }
  out << "list:";
  for (const InstKey& key : CInstListMgr::Instance().GetList()) out << " " << key.instId;
  out << "\n";
  for (const StorInfo* stor : CStorInfoMgr::GetInstance().GetStorList())
    out << stor->storId << " " << stor->storName << " " << stor->cityCode << " " << stor->addr << " " << stor->linkMan
        << " " << stor->isTake << "\n";
  for (const CityInfo* city : CCityInfoMgr::Instance().GetCityList())
    out << city->cityCode << " " << city->cityName << " " << city->storIdDefault << "\n";
  return out.str();
}

void WriteInstrumentChoice(const string& folder) {
  mkdir((folder + "Setting").c_str(), 0755);
  testsupport::WriteFile(folder + "Setting/SGEOptional.ini",
                         "[Info]\nAllColumnIDs=Au(T+D)∧Ag(T+D)∧Au99.99\nUserColumnIndexs=2∧0∧1\n");
}

// The second login in its own process: the server has no answer files, so
// the lists are empty and every query fails.
void SecondLogin(const char* folderPath) {
  ProgramFolderScope folder(folderPath);
  SimServer server;
  ASSERT_TRUE(server.Start());
  RspLogin login;
  ASSERT_EQ(server.Login(login), 0) << login.rsp_code << " " << login.rsp_msg;
  EXPECT_TRUE(LoadTables(login));
  EXPECT_EQ(server.Requests("1002").size(), 1u) << "the failing queries were asked";
  EXPECT_EQ(server.Requests("1006").size(), 1u);
  EXPECT_EQ(server.Requests("1007").size(), 1u);
  testsupport::WriteFile(folder.Path() + "second.txt", Lookups());
}

// The first login with the given answer files, then the second in a process
// of its own; both give the same answers.
void TwoLogins(const char* testName, const std::vector<std::pair<string, string>>& answers,
               const std::vector<string>& cachedKeys) {
  if (const char* folderPath = getenv(kFolderVariable)) {
    SecondLogin(folderPath);
    return;
  }
  if (testsupport::TradeServer::Binary().empty()) GTEST_SKIP() << "tradesrv is not built";
  ProgramFolderScope folder;
  WriteInstrumentChoice(folder.Path());
  string first;
  {
    SimServer server;
    ASSERT_TRUE(server.Start());
    for (const auto& answer : answers) server.Answer(answer.first, answer.second);
    RspLogin login;
    ASSERT_EQ(server.Login(login), 0) << login.rsp_code << " " << login.rsp_msg;
    ASSERT_TRUE(LoadTables(login));
    first = Lookups();
  }
  const string cache = folder.ServerData();
  for (const string& key : cachedKeys) EXPECT_NE(cache.find(key), string::npos) << key << " in\n" << cache;

  ASSERT_TRUE(RunInOwnProcess(string("LoginCache.") + testName, kFolderVariable, folder.Path()))
      << "the second login failed (its output is above)";
  const string second = testsupport::ReadFile(folder.Path() + "second.txt");
  EXPECT_EQ(second, first);
  // The answers are those of the loaded tables, not of empty ones.
  EXPECT_NE(first.find("exch_code/4041=延期开多\n"), string::npos) << first;
  EXPECT_NE(first.find("mAu(T+D): 迷你黄金 kind 1 tick 0.01 unit 1 group  lots 2 active 1\n"), string::npos) << first;
  EXPECT_NE(first.find("list: Au99.99 Au(T+D)\n"), string::npos) << first;
  EXPECT_NE(first.find("S02 北京库 02,03 长安街 李四 0\n"), string::npos) << first;
  EXPECT_NE(first.find("01 上海 S01\n02 北京 S02\n"), string::npos) << first;
  EXPECT_EQ(first.find("09 "), string::npos) << "a city without a warehouse is dropped";
}

TEST(LoginCache, FromTheLoginListsToTheCacheFile) {
  TwoLogins("FromTheLoginListsToTheCacheFile",
            {{"8001", string(kLoginHead) + kCodeTableList + kInstrumentList + kCityList}, {"1006", kWarehouseTable}},
            {"code_table=exch_code｜4011｜", "CodeTableDataType=\r\n", "ProdCodeDataType=\r\n", "store_code=is_take｜",
             "CityCodeDataType=\r\n"});
}

TEST(LoginCache, FromTheTableQueriesToTheCacheFile) {
  TwoLogins("FromTheTableQueriesToTheCacheFile",
            {{"8001", string(kLoginHead) + kCodeTableList},
             {"1002", kInstrumentTable},
             {"1006", kWarehouseTable},
             {"1007", kCityTable}},
            {"ProdCodeDataType=1\r\n", "prod_code=prod_code｜", "CityCodeDataType=1\r\n", "city_code=city_code｜"});
}

}  // namespace
