// The variety tables: the delivery varieties from the login list, from 1004
// or from the server-data cache; the offset and ETF lists; the substitute
// varieties. Transactions are answered by the offline mode's canned answers.
#include <gtest/gtest.h>

#include "client/business/tests/fill.h"
#include "client/business/VarietyTables.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/Formatting.h"
#include "support.h"

namespace {

using businesstest::TempFolder;

// Eight columns: id, name, short name, type, least pick-up, step, unit,
// destroy flag.
const char kListRows[] =
    "V1｜Au9999｜金｜1｜1000｜100｜g｜0｜∧V2｜Gone｜废｜1｜1｜1｜g｜1｜∧V3｜Short｜短｜∧"
    "V4｜Ag999｜银｜2｜15000｜1000｜g｜0｜∧V1｜Dup｜重｜1｜1｜1｜g｜0｜∧";
// The columns stand in another order than in kListRows, so the rows can only be read through the
// header's field names. Of the three rows only T1 has destroy flag 0; T2 has 1 and T3 has none.
const char kTableText[] =
    "destroy_flag｜variety_id｜name｜abbr｜variety_type｜min_pickup｜pickup_base｜weight_unit｜∧"
    "0ˇT1ˇPt9995ˇ铂ˇ3ˇ500ˇ50ˇgˇ｜1ˇT2ˇOldˇ旧ˇ3ˇ1ˇ1ˇgˇ｜ˇT3ˇNoFlagˇ无ˇ3ˇ1ˇ1ˇgˇ｜";

// Gives each test a fresh program folder, offline transactions and emptied tables. The tables and
// the configuration are process-wide, so whatever a test leaves in them would reach the next one.
class VarietyTest : public ::testing::Test {
 protected:
  // The old folder is remembered before BuildPaths replaces it. Both the canned answers and the
  // server-data cache are then looked up under m_dir.
  void SetUp() override {
    CConfigMgr& config = CConfigMgr::Instance();
    m_oldDir = config.GetInstallDir();
    config.BuildPaths(m_dir.Path());
    config.SetSimulationMode(true);
    CVarietyMgr::GetInstance().Reset();
    SubstituteTable().clear();
    tablefill::ResetTables();
  }
  // Runs before m_dir is destroyed, so the configuration no longer points into the folder when it
  // is removed.
  void TearDown() override {
    CConfigMgr& config = CConfigMgr::Instance();
    config.SetSimulationMode(false);
    config.BuildPaths(m_oldDir);
    CVarietyMgr::GetInstance().Reset();
    SubstituteTable().clear();
    GetOffsetVarietyList().ClearOffsetVarieties();
    GetEtfVarietyMgr().ClearEtfFunds();
  }
  // Canned answers, one section per code.
  void Answers(const std::string& sections) { m_dir.Write("Simulate/Data.ini", sections); }
  std::string Cached(const std::string& key) { return ServerDataCache::Read(key); }
  static ArrayListMsg List(const std::string& text) {
    ArrayListMsg list;
    list.Parse(text, 0);
    return list;
  }
  TempFolder m_dir;
  std::string m_oldDir;
};

// Five rows go in: V2 is dropped for its destroy flag, V3 for having only three columns. V1, V4
// and the second V1 remain, so a repeated id counts in the list although lookups stop at its first
// row.
TEST_F(VarietyTest, LoginListKeepsLiveRowsInOrderAndIsCachedInListForm) {
  CVarietyMgr& mgr = CVarietyMgr::GetInstance();
  const ArrayListMsg list = List(kListRows);
  ASSERT_TRUE(mgr.Load(&list));
  ASSERT_EQ(mgr.GetVarieties().size(), 3u) << "destroyed and short rows are left out";
  const VarietyInfo* v = mgr.FindById("V4");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->name, "Ag999");
  EXPECT_EQ(v->abbr, "银");
  EXPECT_DOUBLE_EQ(v->min_pickup, 15000);
  EXPECT_DOUBLE_EQ(v->pickup_base, 1000);
  EXPECT_EQ(CVarietyMgr::GetVarietyName("V1"), "Au9999") << "the first of two rows with one id";
  EXPECT_EQ(CVarietyMgr::GetVarietyAbbr("V1"), "金");
  // The list formats show a variety's name (kind 6) and abbreviation (14).
  for (int kind : {6, 14}) {
    ColumnFormat format;
    format.kind = kind;
    std::string value = "V1";
    FormatFieldValue(format, value);
    EXPECT_EQ(value, kind == 6 ? "Au9999" : "金");
  }
  EXPECT_EQ(mgr.GetVarietyId("Ag999"), "V4");
  // The flag tells what the text is: false for a name, true for an id. Both calls must reach the
  // same record.
  EXPECT_EQ(mgr.FindVariety("Ag999", false), v);
  EXPECT_EQ(mgr.FindVariety("V4", true), v);
  EXPECT_EQ(mgr.FindById("V2"), nullptr);
  EXPECT_EQ(CVarietyMgr::GetVarietyName("none"), "");
  // The cache holds the list as received, including the rows the table left out.
  EXPECT_EQ(Cached("variety"), list.ToString());
  // An empty form value stands for list form; the table form is marked "1", as the next test
  // shows.
  EXPECT_EQ(Cached("VarietyDataType"), "");
}

TEST_F(VarietyTest, WithoutALoginListTheServerTableIsTakenAndCachedInTableForm) {
  Answers(std::string("[1004_1]\nrsp_code=00000000\nrsp_body=rsp_msg=ok#htm_variety_list=") + kTableText + "#\n");
  CVarietyMgr& mgr = CVarietyMgr::GetInstance();
  // An empty list counts as no list, so Load goes on to the 1004 query.
  const ArrayListMsg empty;
  ASSERT_TRUE(mgr.Load(&empty));
  ASSERT_EQ(mgr.GetVarieties().size(), 1u) << "destroy flag 1 and an empty flag are left out";
  EXPECT_EQ(CVarietyMgr::GetVarietyName("T1"), "Pt9995");
  EXPECT_EQ(Cached("VarietyDataType"), "1");
  EXPECT_FALSE(Cached("variety").empty());

  // A later run whose 1004 fails reads the cache in the form it names.
  mgr.Reset();
  // Replaces the canned answers. Reset emptied the table in memory but not the cache file, so the
  // text saved by the first Load is the only source left.
  Answers("[1004_1]\nrsp_code=HJ9999\nrsp_body=rsp_msg=失败#\n");
  ASSERT_TRUE(mgr.Load(nullptr));
  EXPECT_EQ(CVarietyMgr::GetVarietyName("T1"), "Pt9995");
}

// The cache is read whole: a table far longer than the old read buffers
// keeps all its rows.
TEST_F(VarietyTest, LongCachedTablesAreReadWhole) {
  std::string rows;
  for (int i = 0; i < 200; ++i)
    rows += "W" + std::to_string(i) + "｜名称" + std::to_string(i) + "｜简｜1｜1000｜100｜g｜0｜∧";
  // Guards the test itself: shorter input would not show that long values survive.
  ASSERT_GT(rows.size(), 4000u);
  ServerDataCache::Write("variety", rows);
  // Without a form value the rows are read by position, as a list.
  ServerDataCache::Write("VarietyDataType", "");
  Answers("[1004_1]\nrsp_code=HJ9999\nrsp_body=rsp_msg=失败#\n");
  ASSERT_TRUE(CVarietyMgr::GetInstance().Load(nullptr));
  EXPECT_EQ(CVarietyMgr::GetInstance().GetVarieties().size(), 200u);
  // The last row written; a text cut off anywhere would lose it.
  EXPECT_EQ(CVarietyMgr::GetVarietyName("W199"), "名称199");

  // Nothing anywhere: nothing loaded, lookups empty.
  CVarietyMgr::GetInstance().Reset();
  // The failing 1004 answer is still in place, so emptying the cached text takes away the last
  // source.
  ServerDataCache::Write("variety", "");
  EXPECT_FALSE(CVarietyMgr::GetInstance().Load(nullptr));
  EXPECT_EQ(CVarietyMgr::GetVarietyName("W1"), "");
}

// Unlike the delivery varieties, these lists hold one record per id and a later row replaces the
// earlier one. Three offset rows give O1 and O2; four ETF rows give E1 and E2, as one has no id.
TEST_F(VarietyTest, OffsetAndEtfListsKeepTheLaterRowOfAnId) {
  Answers(
      "[4611_0]\nrsp_code=00000000\nrsp_body=rsp_msg=ok#offset_prod_resut="
      "offset_id｜offset_name｜price_mul｜dis_rate｜∧O1ˇ旧名ˇ1.0ˇ0.9ˇ｜O1ˇ新名ˇ1.1ˇ0.8ˇ｜O2ˇ其它ˇ1ˇ1ˇ｜#\n"
      "[4510_1]\nrsp_code=00000000\nrsp_body=rsp_msg=ok#htm_result="
      "etf_id｜etf_name｜prod_code1｜∧E1ˇ黄金ETFˇAu99.99ˇ｜ˇ无号ˇˇ｜E2ˇ另一只ˇˇ｜E1ˇ黄金ETF2ˇAu99.95ˇ｜#\n");
  CVarietyList& offsets = GetOffsetVarietyList();
  ASSERT_TRUE(offsets.LoadOffsetVarieties());
  ASSERT_NE(offsets.FindOffset("O1"), nullptr);
  EXPECT_EQ(offsets.FindOffset("O1")->offset_name, "新名");
  // The multiplier is kept as text, so it compares as a string.
  EXPECT_EQ(offsets.FindOffset("O1")->price_mul, "1.1");
  EXPECT_EQ(offsets.size(), 2u);

  CVarietyList& etfs = GetEtfVarietyMgr();
  ASSERT_TRUE(etfs.LoadEtfFunds());
  EXPECT_EQ(etfs.size(), 2u) << "a row without an id is dropped";
  EXPECT_EQ(etfs.GetVarietyName("E1"), "黄金ETF2");
  ColumnFormat etfColumn;
  etfColumn.kind = 9;
  std::string etf = "E1";
  FormatFieldValue(etfColumn, etf);
  EXPECT_EQ(etf, "黄金ETF2") << "the list formats show an ETF's name";
  EXPECT_EQ(etfs.FindEtf("E1")->prod_code1, "Au99.95");
  EXPECT_EQ(etfs.GetIdByName("另一只"), "E2");
  EXPECT_EQ(etfs.GetIdByName("无号"), "");
  EXPECT_EQ(etfs.GetVarietyName("E9"), "");

  // A failed query keeps what the list had.
  Answers("[4510_1]\nrsp_code=HJ9999\nrsp_body=rsp_msg=失败#\n");
  // Fails without clearing first: both funds from the earlier answer are still there.
  EXPECT_FALSE(etfs.LoadEtfFunds());
  EXPECT_EQ(etfs.size(), 2u);
}

TEST_F(VarietyTest, SubstituteVarietiesByRankAndHolding) {
  const ArrayListMsg list = List("V1｜Au9999｜金｜1｜1｜1｜g｜0｜∧V5｜Au9995｜金二｜1｜1｜1｜g｜0｜∧");
  // Needed first, because the substitute table names varieties by id only. Rank 2 of Au(T+D) gives
  // V5, which this list turns into "Au9995".
  CVarietyMgr::GetInstance().Load(&list);
  const std::string table = "prod_code｜seq_no｜variety_id｜∧Au(T+D)ˇ1ˇV1ˇ｜Au(T+D)ˇ2ˇV5ˇ｜";
  Answers("[1005_1]\nrsp_code=00000000\nrsp_body=rsp_msg=ok#htm_variety_info=" + table + "#\n");
  ServerDataCache::Write("VARIETY_SUBSTITUE", "short");  // 10 characters or fewer: not taken
  ASSERT_TRUE(LoadSubstituteVarieties());
  EXPECT_EQ(SubstituteTable().size(), 2u);
  // The query's result has replaced the short text in the cache.
  EXPECT_EQ(Cached("VARIETY_SUBSTITUE"), SubstituteTable().ToStringEx());
  EXPECT_EQ(FindSubstituteName("Au(T+D)", "2"), "Au9995");
  EXPECT_EQ(FindSubstituteName("Ag(T+D)", "1"), "");

  // Rank 2 only when rank 1 is not held.
  EXPECT_EQ(GetSubstituteVarietyName("Au(T+D)"), "");
  StorageEntry held;
  held.counts[0] = 1000;
  // Holdings are filed under the variety's name, not its id. With only Au9995 held, rank 1
  // (Au9999) is passed over and rank 2 is the answer.
  tablefill::SetStorage("Au9995", held);
  EXPECT_EQ(GetSubstituteVarietyName("Au(T+D)"), "Au9995");
  // Both are held now, so the lower rank number wins.
  tablefill::SetStorage("Au9999", held);
  EXPECT_EQ(GetSubstituteVarietyName("Au(T+D)"), "Au9999");

  // A longer cached text is taken even when it yields no row; no query runs.
  Answers("[1005_1]\nrsp_code=HJ9999\nrsp_body=rsp_msg=失败#\n");
  // These 19 characters pass the length limit, so the load succeeds with an empty table and the
  // failing 1005 answer is not reached.
  ServerDataCache::Write("VARIETY_SUBSTITUE", "nothing-here-at-all");
  ASSERT_TRUE(LoadSubstituteVarieties());
  EXPECT_EQ(SubstituteTable().size(), 0u);
  // An empty text is not taken, so the query runs, and its failure becomes the result.
  ServerDataCache::Write("VARIETY_SUBSTITUE", "");
  EXPECT_FALSE(LoadSubstituteVarieties());
}

}  // namespace
