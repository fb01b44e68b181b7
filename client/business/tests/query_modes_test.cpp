// Query modes from the login list, the server-data cache and the local
// definition file; a malformed mode is skipped and the others stay.
#include <gtest/gtest.h>

#include <initializer_list>

#include "client/business/QueryModes.h"
#include "client/business/VarietyTables.h"
#include "client/foundation/ConfigMgr.h"
#include "support.h"

namespace {

using businesstest::TempFolder;
using Texts = std::vector<std::string>;

// The separators of the four nesting depths.
const std::string kModeSep = "∧", kPartSep = "｜", kItemSep = "ˇ", kFieldSep = "¨";

// The separator follows each text, the last one included, so {"a", "b"} becomes "aˇbˇ" and an
// empty list becomes "". Trailing empty fields therefore still count: a header {"Q", "t", "", "",
// ""} keeps five terminators.
std::string Join(const Texts& texts, const std::string& sep) {
  std::string out;
  for (const std::string& t : texts) out += t + sep;
  return out;
}

// One mode: header, condition items, column ids, titles, two unused parts,
// formats. `parts` drops parts from the end to make it malformed.
std::string Mode(const Texts& header, const std::vector<Texts>& items, const Texts& ids, const Texts& formats,
                 unsigned parts = 7) {
  Texts itemTexts;
  for (const Texts& item : items) itemTexts.push_back(Join(item, kFieldSep));
  // The fields of an item are already joined one level deeper, so the items can be joined with the
  // separator the other parts use. The ids serve twice, as column ids and as titles, which is why
  // a test finds "c3" as the title at index 2.
  Texts all = {Join(header, kItemSep), Join(itemTexts, kItemSep), Join(ids, kItemSep), Join(ids, kItemSep), "xˇ", "yˇ",
               Join(formats, kItemSep)};
  // Cutting happens before the join, so 6 leaves out the formats together with their terminator
  // instead of leaving an empty part behind.
  all.resize(parts);
  return Join(all, kPartSep);
}

std::string Modes(std::initializer_list<std::string> modes) { return Join(Texts(modes), kModeSep); }

ArrayListMsg List(const std::string& text) {
  ArrayListMsg list;
  list.Parse(text, 0);
  return list;
}

// Both items share one key but differ in caption and control. The blanks around the first caption
// must be trimmed, and the dotted control names must shrink to the piece after the last dot.
const std::vector<Texts> kItems = {{"etf_id", " 基金 ", "a.b.LabelQryImp", "", ""},
                                   {"etf_id", "", "x.y.CmbVarietyIdQryImp", "", ""}};

// Three columns meet a padded, a blank and a plain format, so a well-formed mode ends with three
// column ids but only two format entries.
std::string Good(const std::string& id, const std::string& title = "标题") {
  return Mode({id, title, "", "", ""}, kItems, {"c1", "c2", "c3"}, {" money:2 ", "  ", "date"});
}

class QueryModesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old folder has to be read before BuildPaths moves the paths to the temporary one, or
    // TearDown would have nothing to return to.
    m_oldDir = CConfigMgr::Instance().GetInstallDir();
    CConfigMgr::Instance().BuildPaths(m_dir.Path());
    CQueryModeMgr::GetInstance().Clear();
  }
  // This runs before the members are destroyed, so the paths point away from the temporary folder
  // by the time it goes.
  void TearDown() override {
    CQueryModeMgr::GetInstance().Clear();
    CConfigMgr::Instance().BuildPaths(m_oldDir);
  }
  // Has to be called before Load, which is where the local modes get merged in.
  void Local(const std::string& text) {
    m_dir.Write("Setting/QueryFrame.ini", "[info]\nquery_list_table=" + text + "\n");
  }
  static std::vector<std::string> Ids() {
    std::vector<std::string> ids;
    CQueryModeMgr::GetInstance().GetQueryIds(ids);
    return ids;
  }
  TempFolder m_dir;
  std::string m_oldDir;
};

TEST_F(QueryModesTest, ModesFromTheLoginListAreKeptWithTheirPartsAndCached) {
  CQueryModeMgr& mgr = CQueryModeMgr::GetInstance();
  // Q2 comes first and again last. The ids are still expected as Q1, Q2, so their order does not
  // follow the list.
  const ArrayListMsg list = List(Modes({Good("Q2"), Good("Q1", " 第一 "), Good("Q2", "later")}));
  ASSERT_TRUE(mgr.Load(list));
  EXPECT_EQ(Ids(), (std::vector<std::string>{"Q1", "Q2"}));
  const QueryFrameDef* q = mgr.FindQueryFrame("Q1");
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->title, "第一");
  EXPECT_EQ(mgr.FindQueryFrame("Q2")->title, "标题") << "the first definition of an id wins";
  ASSERT_EQ(q->conditions.size(), 2u);
  EXPECT_EQ(q->conditions[0]->caption, "基金");
  EXPECT_EQ(q->conditions[0]->controlImpl, "LabelQryImp");
  EXPECT_EQ(q->conditions[1]->controlImpl, "CmbVarietyIdQryImp");
  EXPECT_EQ(q->conditions[1]->fieldKey, "etf_id");
  EXPECT_EQ(q->GetColumnFormat("c1"), "money:2");
  EXPECT_EQ(q->GetColumnFormat("c2"), "") << "a blank format gives no entry";
  EXPECT_EQ(q->GetColumnFormat("c3"), "date");
  EXPECT_EQ(q->columnFormats.size(), 2u);
  EXPECT_EQ(q->defaultColumnIds.size(), 3u);
  EXPECT_EQ(q->defaultColumnTitles.GetStringEx(2), "c3");
  EXPECT_EQ(mgr.FindQueryFrame("none"), nullptr);
  // The cache holds the text of the list as it came, the duplicate Q2 included, not a text rebuilt
  // from the kept modes.
  EXPECT_EQ(ServerDataCache::Read(CQueryModeMgr::kCacheKey), list.ToString());

  // Without a login list the cache gives them back.
  EXPECT_TRUE(mgr.Load(ArrayListMsg()));
  EXPECT_EQ(Ids(), (std::vector<std::string>{"Q1", "Q2"}));
}

TEST_F(QueryModesTest, MalformedModesAreSkippedAndTheOthersStay) {
  // Each row breaks one rule and keeps the others. The items of four fields, for example, come as
  // a pair so that their number stays even.
  struct {
    const char* name;
    std::string mode;
  } bad[] = {
      {"odd number of condition items", Mode({"B", "t", "", "", ""}, {kItems[0]}, {"c1"}, {"f"})},
      {"header of four", Mode({"B", "t", "", ""}, kItems, {"c1"}, {"f"})},
      {"fewer formats than columns", Mode({"B", "t", "", "", ""}, kItems, {"c1", "c2"}, {"f"})},
      {"six parts", Mode({"B", "t", "", "", ""}, kItems, {"c1"}, {"f"}, 6)},
      {"an item of four", Mode({"B", "t", "", "", ""}, {{"k", "c", "i", ""}, {"k", "c", "i", ""}}, {"c1"}, {"f"})},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.name);
    CQueryModeMgr& mgr = CQueryModeMgr::GetInstance();
    // The bad mode stands between two good ones: losing Q1 or Q3 would show that the error spread
    // to a neighbour.
    mgr.Load(List(Modes({Good("Q1"), b.mode, Good("Q3")})));
    EXPECT_EQ(Ids(), (std::vector<std::string>{"Q1", "Q3"}));
  }
}

TEST_F(QueryModesTest, LocalDefinitionsAddNewIdsOnly) {
  Local(Modes({Good("Q1", "local"), Good("L1", "本地"), Mode({"L2", "t", "", ""}, kItems, {"c1"}, {"f"})}));
  CQueryModeMgr& mgr = CQueryModeMgr::GetInstance();
  ASSERT_TRUE(mgr.Load(List(Modes({Good("Q1", "server")}))));
  EXPECT_EQ(Ids(), (std::vector<std::string>{"L1", "Q1"})) << "the malformed local mode is skipped";
  EXPECT_EQ(mgr.FindQueryFrame("Q1")->title, "server");
  EXPECT_EQ(mgr.FindQueryFrame("L1")->title, "本地");

  // Neither the login list nor the cache: the local modes alone.
  ServerDataCache::Write(CQueryModeMgr::kCacheKey, "");
  // The result is false although the local modes are loaded: it tells whether a login list or a
  // cached one was found, not whether the manager has modes.
  EXPECT_FALSE(mgr.Load(ArrayListMsg()));
  EXPECT_EQ(Ids(), (std::vector<std::string>{"L1", "Q1"}));
  // The local Q1 lost to the server's before; now it appears, so nothing of the earlier load is
  // left over.
  EXPECT_EQ(mgr.FindQueryFrame("Q1")->title, "local");
}

}  // namespace
