// The cached server tables: where a table comes from (a login list, its
// query against the simulated trading server, the cache file), what the
// cache file keeps, and the lookups of instruments, code tables, warehouses,
// cities and system parameters.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "client/business/CityInfoMgr.h"
#include "client/business/CodeTableMgr.h"
#include "client/business/InstMgr.h"
#include "client/business/StorInfoMgr.h"
#include "client/business/SystemParamMgr.h"
#include "client/foundation/Formatting.h"
#include "support.h"

using namespace businesstest;
using std::string;

namespace {

bool Has(const string& text, const string& part) { return text.find(part) != string::npos; }

std::vector<string> Ids(const std::vector<InstKey>& keys) {
  std::vector<string> ids;
  for (const InstKey& key : keys) ids.push_back(key.instId);
  return ids;
}

const char kInstrumentAnswer[] =
    "@code=00000000\n"
    "rsp_msg=查询成功\n"
    "@table htm_prod_code\n"
    "prod_code|prod_name|market_id|variety_type|tick|measure_unit|active_flag\n"
    "Au99.99|黄金99.99|00|1|0.01|1|1\n"
    "Ag(T+D)|白银延期|02|1|1|1|1\n"
    "@end\n";

using CacheSources = ServerTest;

// A list wins over the query; without a list the query's table is cached in
// table form; without both the cached text is read in the form its flag
// names; an empty cached text fails the load, which is logged, and an
// earlier success stays visible. Each step reads into a table of its own.
TEST_F(CacheSources, ListElseQueryElseCacheFileInItsForm) {
  server.Answer("1002", kInstrumentAnswer);
  const ArrayListMsg list = ParseList("Au(T+D)｜黄金延期｜1｜Au｜0.01｜450｜400｜1｜千克｜1000｜02｜G1｜∧");

  CInstMgr fromList;
  ASSERT_TRUE(fromList.Load(&list));
  EXPECT_EQ(fromList.GetInstName(InstKey("Au(T+D)")), "黄金延期");
  EXPECT_EQ(fromList.GetInsts().size(), 1u);
  EXPECT_TRUE(server.Requests("1002").empty()) << "a list is used without asking the server";
  EXPECT_EQ(fromList.ReadCache(), list.ToString());
  EXPECT_FALSE(fromList.IsCachedTableForm());
  EXPECT_TRUE(Has(folder.ServerData(), "ProdCodeDataType=\r\n")) << folder.ServerData();

  CInstMgr fromQuery;
  const ArrayListMsg empty;
  ASSERT_TRUE(fromQuery.Load(&empty));
  EXPECT_EQ(fromQuery.GetInstKind(InstKey("Ag(T+D)")), 1);
  EXPECT_EQ(fromQuery.GetInsts().size(), 2u);
  const auto requests = server.Requests("1002");
  ASSERT_EQ(requests.size(), 1u) << server.Log();
  EXPECT_TRUE(Has(requests[0], "#oper_flag=1#")) << requests[0];
  EXPECT_TRUE(fromQuery.IsCachedTableForm());
  EXPECT_EQ(fromQuery.ReadCache().find("prod_code｜prod_name｜"), 0u) << fromQuery.ReadCache();

  // The query fails: the cached table.
  server.Answer("1002", "");
  CInstMgr fromTable;
  ASSERT_TRUE(fromTable.Load(nullptr));
  EXPECT_EQ(fromTable.GetInstName(InstKey("Au99.99")), "黄金99.99");
  EXPECT_TRUE(fromTable.IsSpot(InstKey("Au99.99")));

  // A list cached before, then a failing query: the cached list.
  ASSERT_TRUE(fromList.Load(&list));
  CInstMgr fromCachedList;
  ASSERT_TRUE(fromCachedList.Load(nullptr));
  EXPECT_EQ(fromCachedList.GetProdGroupId(InstKey("Au(T+D)")), "G1");

  // An empty cached value: the load fails and says so; an earlier success
  // stays visible, and the table keeps what it held.
  folder.WriteServerData("[Info]\r\nprod_code=\r\nProdCodeDataType=1\r\n");
  const std::size_t mark = LogMark();
  EXPECT_FALSE(fromCachedList.Load(nullptr));
  EXPECT_TRUE(fromCachedList.IsLoaded());
  EXPECT_EQ(fromCachedList.GetInsts().size(), 1u);
  EXPECT_TRUE(Has(LogSince(mark), "缓存表[prod_code]加载失败")) << LogSince(mark);
  CInstMgr never;
  EXPECT_FALSE(never.Load(nullptr));
  EXPECT_FALSE(never.IsLoaded());
}

// The warehouses keep no form flag: the cached 1006 table is read back with
// the list loader, by its field names, whatever their order.
TEST_F(CacheSources, WarehousesReadTheirCachedTableAsAList) {
  server.Answer("1006",
                "@code=00000000\n"
                "@table htm_stor_info\n"
                "city_code|stor_name|stor_id|addr|tel|fax|link_man|zip_code|use_variety_type|is_take\n"
                "01,02|上海一号库|S01|外滩1号|021-1|021-2|张三|200000|1|1\n"
                "03|北京库|S02|长安街|010-1|010-2|李四|100000|2|0\n"
                "01|上海新库|S01|浦东|021-3|021-4|王五|200120|1|1\n"
                "@end\n");
  CStorInfoMgr& stores = CStorInfoMgr::GetInstance();
  for (const char* source : {"query", "cache file"}) {
    SCOPED_TRACE(source);
    ASSERT_TRUE(stores.Reload());
    const auto list = stores.GetStorList();
    ASSERT_EQ(list.size(), 3u) << "a repeated id stays in the list";
    EXPECT_EQ(list[0]->storName, "上海一号库");
    EXPECT_EQ(list[0]->cityCode, "01,02");
    EXPECT_EQ(list[1]->linkMan, "李四");
    EXPECT_EQ(list[1]->isTake, "0");
    EXPECT_EQ(list[1]->useVarietyType, "2");
    EXPECT_EQ(list[1]->zipCode, "100000");
    EXPECT_EQ(list[1]->fax, "010-2");
    EXPECT_EQ(list[1]->tel, "010-1");
    EXPECT_EQ(list[1]->addr, "长安街");
    EXPECT_EQ(CStorInfoMgr::GetStorName("S01"), "上海新库") << "the id points at the newer record";
    EXPECT_EQ(CStorInfoMgr::GetStorName("S09"), "");
    EXPECT_EQ(CStorInfoMgr::GetStorId("北京库"), "S02");
    EXPECT_EQ(stores.FindStor("S09"), nullptr);
    server.Answer("1006", "");
  }
  EXPECT_EQ(server.Requests("1006").size(), 2u);
  EXPECT_FALSE(Has(folder.ServerData(), "DataType")) << folder.ServerData();
}

// Cities are kept when a warehouse names their code among its
// comma-separated codes; their cache keeps the 1007 table in table form.
TEST_F(CacheSources, CitiesFollowTheWarehousesAndKeepTheirCachedForm) {
  CStorInfoMgr::GetInstance().LoadFromTable(
      ParseTable("stor_id｜stor_name｜city_code｜∧S1ˇ甲库ˇ02, 03ˇ｜S2ˇ乙库ˇ010ˇ｜∧"));
  server.Answer("1007",
                "@code=00000000\n"
                "@table htm_code_list\n"
                "city_code|city_name|all_stor_id|stor_id_default\n"
                "01|上海|S2|S2\n"
                "010|北京|S2|S2\n"
                "02|广州|S1|S1\n"
                "03|深圳|S1|S1\n"
                "04|成都||\n"
                "@end\n");
  CCityInfoMgr& cities = CCityInfoMgr::Instance();
  for (const char* source : {"query", "cache file"}) {
    SCOPED_TRACE(source);
    ASSERT_TRUE(cities.Load(nullptr));
    std::vector<string> kept;
    for (const CityInfo* city : cities.GetCityList()) kept.push_back(city->cityCode);
    EXPECT_EQ(kept, (std::vector<string>{"010", "02", "03"})) << "\"01\" is not \"010\"";
    EXPECT_EQ(CCityInfoMgr::GetCityName("03"), "深圳");
    EXPECT_EQ(CCityInfoMgr::GetCityName("01"), "");
    // The list formats show a city's name, and a warehouse's.
    const struct {
      int kind;
      const char* value;
      const char* shown;
    } kShown[] = {{8, "03", "深圳"}, {8, "01", "01"}, {7, "S2", "乙库"}};
    for (const auto& c : kShown) {
      ColumnFormat format;
      format.kind = c.kind;
      std::string value = c.value;
      FormatFieldValue(format, value);
      EXPECT_EQ(value, c.shown) << c.kind << " " << c.value;
    }
    ASSERT_NE(cities.FindCity("02"), nullptr);
    EXPECT_EQ(cities.FindCity("02")->storIdDefault, "S1");
    EXPECT_TRUE(cities.IsCachedTableForm());
    server.Answer("1007", "");
  }

  // Cities of the login answer's list; before any warehouse none is kept.
  const ArrayListMsg list = ParseList("02｜广州｜S1｜S1｜∧05｜短行｜∧");
  const std::size_t mark = LogMark();
  ASSERT_TRUE(cities.Load(&list));
  ASSERT_EQ(cities.GetCityList().size(), 1u);
  EXPECT_FALSE(cities.IsCachedTableForm());
  EXPECT_TRUE(Has(LogSince(mark), "城市代码第1行只有2列")) << LogSince(mark);
  CStorInfoMgr::GetInstance().Clear();
  ASSERT_TRUE(cities.Load(&list));
  EXPECT_TRUE(cities.GetCityList().empty());
}

// A cache file that cannot be written: the table is still filled, and the
// failure is reported.
TEST(CacheFile, AFailedWriteIsReported) {
  ProgramFolderScope folder;
  ASSERT_EQ(mkdir((folder.Path() + "ServerData.ini").c_str(), 0755), 0);
  const ArrayListMsg list = ParseList("exch_code｜4041｜延期开多｜∧");
  const std::size_t mark = LogMark();
  EXPECT_TRUE(CCodeTableMgr::Instance().Load(&list));
  EXPECT_EQ(CCodeTableMgr::GetCodeName("exch_code", "4041"), "延期开多");
  EXPECT_FALSE(CCodeTableMgr::Instance().SaveCache("x", false));
  EXPECT_TRUE(Has(LogSince(mark), "缓存表[code_table]写入文件失败")) << LogSince(mark);
}

// A cached instrument text far longer than the table's read buffer is read
// whole: every row comes back.
TEST(CacheFile, LongValuesAreReadWhole) {
  ProgramFolderScope folder;
  string text;
  constexpr int kRows = 600;
  for (int i = 0; i < kRows; ++i)
    text += "LV" + std::to_string(1000 + i) + "｜长名称合约" + std::to_string(i) +
            "｜1｜Au｜0.01｜500｜400｜1｜1｜1000｜02｜G1｜∧";
  ASSERT_GT(text.size(), 20000u * 2);
  const ArrayListMsg list = ParseList(text);
  CInstMgr first;
  ASSERT_TRUE(first.Load(&list));
  CInstMgr fromCache;
  ASSERT_TRUE(fromCache.LoadFromCache());
  EXPECT_EQ(fromCache.GetInsts().size(), static_cast<size_t>(kRows));
  EXPECT_EQ(fromCache.GetInstName(InstKey("LV1599")), "长名称合约599");
}

// The instrument table: rows by position and by name, the first of a
// repeated id, the neutral answers for unknown instruments and the unit
// conversions.
TEST(InstrumentTable, LookupsAndConversions) {
  CInstMgr table;
  const std::size_t mark = LogMark();
  table.LoadFromList(
      ParseList("Au(T+D)｜黄金延期｜1｜Au｜0.01｜450.5｜400.5｜1｜千克｜1000｜02｜G1｜∧"
                "Au(T+D)｜重复的行｜1｜Au｜0.05｜1｜1｜1｜千克｜1｜00｜G9｜∧"
                "mAu(T+D)｜迷你黄金｜3｜Au｜0.01｜1｜1｜1｜克｜1000｜02｜∧"
                "Ag99.9｜白银｜1｜Ag｜1｜1｜1｜0｜克｜0.4｜00｜∧"
                "Short｜十列｜1｜Ag｜1｜1｜1｜1｜克｜1｜∧"));
  EXPECT_TRUE(Has(LogSince(mark), "合约信息第4行只有10列")) << LogSince(mark);
  table.LoadFromTable(ParseTable("prod_code｜prod_name｜tick｜market_id｜active_flag｜∧Pt99.95ˇ铂金ˇˇ00ˇ1ˇ｜∧"));
  EXPECT_EQ(table.GetInsts().size(), 4u);

  const InstKey au("Au(T+D)"), mini("mAu(T+D)"), ag("Ag99.9"), pt("Pt99.95"), none("None");
  const InstInfo* info = table.FindInst(au);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->prodName, "黄金延期") << "the first row of an id wins";
  EXPECT_DOUBLE_EQ(info->upperLimit, 450.5);
  EXPECT_DOUBLE_EQ(info->lowerLimit, 400.5);
  EXPECT_EQ(info->exchUnit, "千克");
  EXPECT_EQ(info->varietyId, "Au");
  EXPECT_TRUE(info->active);
  EXPECT_FALSE(table.FindInst(ag)->active);

  struct {
    const InstKey& key;
    int kind;
    bool spot;
    const char* name;
    const char* group;
  } lookups[] = {
      {au, 1, false, "黄金延期", "G1"}, {mini, 1, false, "迷你黄金", ""}, {ag, 0, true, "白银", ""},
      {pt, 0, true, "铂金", ""},        {none, 7, false, "None", ""},
  };
  for (const auto& row : lookups) {
    SCOPED_TRACE(row.key.instId);
    EXPECT_EQ(table.GetInstKind(row.key), row.kind);
    EXPECT_EQ(table.IsSpot(row.key), row.spot);
    EXPECT_EQ(table.GetInstName(row.key), row.name);
    EXPECT_EQ(table.GetProdGroupId(row.key), row.group);
  }
  // A key whose market field is neither 0 nor 1 is never looked up.
  EXPECT_EQ(table.GetInstKind(InstKey("Au(T+D)", 2)), 7);
  EXPECT_EQ(table.FindInst(InstKey("Au(T+D)", 0)), info);

  double tick = -1;
  EXPECT_FALSE(table.GetTickSize(tick, none));
  EXPECT_EQ(tick, -1);
  EXPECT_TRUE(table.GetTickSize(tick, pt));
  EXPECT_EQ(tick, 0) << "an empty tick reads as 0";
  double unit = -1;
  EXPECT_TRUE(table.GetUnit(unit, mini, true));
  EXPECT_DOUBLE_EQ(unit, 1) << "variety type 3 counts its price unit in thousandths";
  EXPECT_TRUE(table.GetUnit(unit, mini, false));
  EXPECT_DOUBLE_EQ(unit, 1000);
  EXPECT_FALSE(table.GetUnit(unit, none, true));

  EXPECT_EQ(table.WeightToLots(2500, au), 2);
  EXPECT_EQ(table.WeightToLots(2500, ag), 0) << "a measure unit of 0.4 truncates to a divisor of 0";
  EXPECT_EQ(table.WeightToLots(2500, none), 0);
  EXPECT_DOUBLE_EQ(table.LotsToWeight(3, ag), 1.2);
  EXPECT_EQ(table.LotsToWeightRounded(3, ag), 1);
  EXPECT_EQ(table.LotsToWeightRounded(3, none), 0);

  struct {
    int market, kind;
    const char* filter;
    std::vector<string> ids;
  } filters[] = {
      {1, 7, "AU", {"Au(T+D)", "mAu(T+D)"}},
      {0, 1, "", {"Au(T+D)", "mAu(T+D)"}},
      {1, 0, "9", {"Ag99.9", "Pt99.95"}},
      {2, 7, "", {}},
  };
  for (const auto& row : filters) {
    std::vector<InstKey> out;
    table.GetInstIds(out, row.market, row.kind, row.filter);
    EXPECT_EQ(Ids(out), row.ids) << row.market << "/" << row.kind << "/" << row.filter;
  }
  std::vector<InstKey> all;
  table.FillInstList(all, 0, 7);
  EXPECT_EQ(all.size(), 4u) << "market 0 lists as market 1";
  EXPECT_EQ(table.GetInstIdByNo("17"), "");
}

// The customer's list keeps the chosen instruments the table knows and holds
// active, in the file's order.
TEST(InstrumentList, ChosenActiveInstrumentsInFileOrder) {
  ProgramFolderScope folder;
  ASSERT_EQ(mkdir((folder.Path() + "Setting").c_str(), 0755), 0);
  testsupport::WriteFile(folder.Path() + "Setting/SGEOptional.ini",
                         "[Info]\nAllColumnIDs=ClAg(T+D)∧ClAu(T+D)∧ClOff∧ClNone∧ClPt\n"
                         "UserColumnIndexs=1∧0∧2∧3∧1∧4∧9\n");
  CInstMgr& table = CInstMgr::Instance();
  table.LoadFromList(
      ParseList("ClAg(T+D)｜白银延期｜1｜Ag｜1｜1｜1｜1｜克｜1｜02｜∧"
                "ClAu(T+D)｜黄金延期｜1｜Au｜0.01｜1｜1｜1｜克｜1000｜02｜∧"
                "ClOff｜停用｜1｜Au｜0.01｜1｜1｜0｜克｜1｜02｜∧"
                "ClPt｜铂金｜1｜Pt｜0.01｜1｜1｜1｜克｜1｜00｜∧"));
  CInstListMgr& list = CInstListMgr::Instance();
  list.Reload();
  EXPECT_EQ(Ids(list.GetList()), (std::vector<string>{"ClAu(T+D)", "ClAg(T+D)", "ClAu(T+D)", "ClPt"}));

  struct {
    int market, kind;
    std::vector<string> ids;
  } cases[] = {
      {0, 7, {"ClAu(T+D)", "ClAg(T+D)", "ClPt"}},
      {1, 7, {"ClAu(T+D)", "ClAg(T+D)", "ClAu(T+D)", "ClPt"}},
      {0, 0, {"ClPt"}},
      {2, 7, {}},
  };
  for (const auto& row : cases) {
    std::vector<InstKey> out;
    list.GetInstList(out, row.market, row.kind);
    EXPECT_EQ(Ids(out), row.ids) << row.market << "/" << row.kind;
  }
  std::vector<InstKey> found;
  list.FindInsts(found, 1, "AU");
  EXPECT_EQ(Ids(found), (std::vector<string>{"ClAu(T+D)", "ClAu(T+D)"}));
}

// Code tables: the first item of a code, the code or text itself when
// missing, the shortcuts and the sub-fee codes.
TEST(CodeTables, LookupsShortcutsAndSubFeeCodes) {
  ProgramFolderScope folder;
  const std::size_t mark = LogMark();
  const ArrayListMsg list = ParseList(
      "b_buyorsell｜b｜买入｜∧b_buyorsell｜b｜重复｜∧b_buyorsell｜s｜卖出｜∧b_offset_flag｜0｜开仓｜∧"
      "sub_fee_code｜0101｜交易手续费｜∧sub_fee_code｜0601｜仓储费｜∧sub_fee_code｜0102｜过户费｜∧"
      "sub_fee_code｜1001｜其他｜∧short｜row｜∧");
  ASSERT_TRUE(CCodeTableMgr::Instance().Load(&list));
  EXPECT_TRUE(Has(LogSince(mark), "码表第8行只有2列")) << LogSince(mark);

  EXPECT_EQ(CCodeTableMgr::GetCodeName("b_buyorsell", "b"), "买入");
  EXPECT_EQ(CCodeTableMgr::GetCodeName("exch_code", "4011"), "4011");
  EXPECT_EQ(CCodeTableMgr::GetCodeName("b_buyorsell", "B"), "B") << "codes compare case-sensitively";
  // The list formats show the table's names.
  ColumnFormat codeColumn;
  codeColumn.kind = 1;
  codeColumn.SetCodeTable("b_buyorsell");
  std::string shown = "b, s,B";
  FormatFieldValue(codeColumn, shown);
  EXPECT_EQ(shown, "买入,卖出,B");
  EXPECT_EQ(CCodeTableMgr::FindCodeName("b_buyorsell", "卖出"), "s");
  EXPECT_EQ(CCodeTableMgr::FindCodeName("b_buyorsell", "平仓"), "平仓");
  EXPECT_EQ(CCodeTableMgr::GetBuySellName("b"), "买入");
  EXPECT_EQ(CCodeTableMgr::GetBuySellName("x"), "x");
  EXPECT_EQ(CCodeTableMgr::GetOffsetFlagName("0"), "开仓");
  EXPECT_EQ(CCodeTableMgr::GetCodeList("b_buyorsell").size(), 3u);
  EXPECT_TRUE(CCodeTableMgr::GetCodeList("none").empty());

  auto codes = [](const string& prefix) {
    std::vector<string> out;
    for (const CodeItem& item : CCodeTableMgr::GetSubFeeCodes(prefix)) out.push_back(item.codeId);
    return out;
  };
  EXPECT_TRUE(codes("06").empty());
  EXPECT_EQ(codes("0"), (std::vector<string>{"0101", "0601", "0102"}));
  EXPECT_EQ(codes(""), (std::vector<string>{"0101", "0601", "0102", "1001"}));
  EXPECT_EQ(codes("01"), (std::vector<string>{"0101", "0102"}));

  const std::pair<const char*, const char*> yesNo[] = {{"1", "是"}, {"", ""}, {"0", "否"}, {"Y", "否"}};
  for (const auto& row : yesNo) EXPECT_EQ(YesNoText(row.first), row.second) << row.first;
}

using SystemParams = ServerTest;

// Parameters are fetched once and kept; a forced read asks again; a failed
// read gives the default and keeps what was stored.
TEST_F(SystemParams, FetchedOnceForcedAgainDefaultOnFailure) {
  auto answer = [&](const char* value) {
    server.Answer("9030", string("@code=00000000\n@table htm_para_info\npara_id|para_value\nMaxEntrAmount|") + value +
                              "\n@end\n");
  };
  CSystemParamMgr& params = CSystemParamMgr::Instance();
  answer("100");
  EXPECT_EQ(params.GetParamValue("MaxEntrAmount", "5", false), "100");
  EXPECT_EQ(params.GetParamValue("MaxEntrAmount", "5", false), "100");
  auto requests = server.Requests("9030");
  ASSERT_EQ(requests.size(), 1u) << server.Log();
  EXPECT_TRUE(Has(requests[0], "#oper_flag=1#")) << requests[0];
  EXPECT_TRUE(Has(requests[0], "#para_id=MaxEntrAmount#")) << requests[0];

  answer("200");
  EXPECT_EQ(params.GetParamValue("MaxEntrAmount", "5", false), "100");
  EXPECT_EQ(params.GetParamValue("MaxEntrAmount", "5", true), "200");
  server.Answer("9030", "");
  EXPECT_EQ(params.GetParamValue("MaxEntrAmount", "5", true), "5");
  EXPECT_EQ(params.GetParamValue("MaxEntrAmount", "5", false), "200");
  EXPECT_EQ(params.GetParamValue("NormalCustIsFR", "0", false), "0");
  EXPECT_EQ(params.GetParamValue("NormalCustIsFR", "0", false), "0");
  EXPECT_EQ(server.Requests("9030").size(), 5u) << "a parameter never fetched is asked for again";
  server.Answer("9030", "@code=00000000\n@table htm_para_info\npara_id|para_value\n@end\n");
  EXPECT_EQ(params.GetParamValue("NormalCustIsFR", "0", false), "0") << "an answer without rows";
}

}  // namespace
