// The configuration manager against fixture folders of GBK files with CRLF
// line ends, and the start-up write test.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "client/foundation/ConfigMgr.h"
#include "client/foundation/MessageBoxSeam.h"
#include "support.h"

namespace {

class ConfigFixture : public ::testing::Test {
 protected:
  void SetUp() override { MessageBoxStandIn::Reset(); }
  void TearDown() override { MessageBoxStandIn::Reset(); }
  TempDir dir;
};

// An empty folder is a valid start: Init succeeds without a question and creates Report, and its
// probe file testCreate.ini is gone afterwards. The values below are those used when no file
// supplies the key.
TEST_F(ConfigFixture, DefaultsWithoutAnyFile) {
  CConfigMgr cfg;
  ASSERT_TRUE(cfg.Init(dir.Path()));
  EXPECT_EQ(MessageBoxStandIn::Count(), 0);
  EXPECT_TRUE(cfg.CanSaveSettings());
  EXPECT_TRUE(PathExists(dir / "Report"));
  EXPECT_FALSE(PathExists(dir / "testCreate.ini"));

  // Each bool is already the result of comparing a member with its default, so true means that the
  // default holds, not that the flag is on. The name identifies a failing entry.
  const std::pair<const char*, bool> flags[] = {
      {"QtLoadAllInst", cfg.m_QtLoadAllInst == false},
      {"ShowOffLine", cfg.m_ShowOffLine == false},
      {"MatchBrisk", cfg.m_MatchBrisk},
      {"ShowDeferMode", !cfg.m_ShowDeferMode},
      {"ShowOrderType", !cfg.m_ShowOrderType},
      {"AskConfirm", cfg.m_AskConfirm},
      {"PosiOFConfirm", cfg.m_PosiOFConfirm},
      {"CancelOrderConfirm", cfg.m_CancelOrderConfirm},
      {"ModifyOrderConfirm", cfg.m_ModifyOrderConfirm},
      {"ClickUpdateTrade", cfg.m_ClickUpdateTrade},
      {"DbClickUpdateTrade", cfg.m_DbClickUpdateTrade},
      {"CovPosiConfirm", cfg.m_CovPosiConfirm},
      {"ClickUpdateOrder", cfg.m_ClickUpdateOrder},
      {"DClickSendOrder", cfg.m_DClickSendOrder},
      {"ActiveOrder", cfg.m_ActiveOrder},
      {"OppCovConfirm", cfg.m_OppCovConfirm},
      {"ShowFundInfo", cfg.m_ShowFundInfo},
      {"DeliveryQtInMain", !cfg.m_DeliveryQtInMain},
      {"FundShowList", cfg.m_FundShowList},
      {"PreOrderConfirm", cfg.m_PreOrderConfirm},
      {"checkAskCreatePreorder", cfg.m_checkAskCreatePreorder},
      {"AutoRefresh", !cfg.m_AutoRefresh},
      {"DebugWindow", !cfg.m_DebugWindow},
      {"SetListcfg", !cfg.m_SetListcfg},
      {"LocalMatchHis", !cfg.m_LocalMatchHis},
      {"ListToExcel", !cfg.m_ListToExcel},
      {"StopPLDys", !cfg.m_StopPLDys},
  };
  for (const auto& f : flags) EXPECT_TRUE(f.second) << f.first;

  const std::pair<const char*, std::pair<long, long>> numbers[] = {
      {"Lang", {cfg.GetLanguage(), 0}},
      {"ActiveOrderCheckInterval", {cfg.m_ActiveOrderCheckInterval, 1}},
      {"MatchCheckInterval", {cfg.m_MatchCheckInterval, 1}},
      {"PartMatchTime", {cfg.m_PartMatchTime, 2}},
      {"AllMatchTime", {cfg.m_AllMatchTime, 2}},
      {"MultiQtShowMode", {cfg.m_MultiQtShowMode, 0}},
      {"ModifyOrderDelay", {cfg.m_ModifyOrderDelay, 300}},
      {"Interval", {cfg.m_Interval, 30}},
      {"RefreshFailMaxCount", {cfg.m_RefreshFailMaxCount, 3}},
      {"TipsAndFeedBackOrderSucceed", {cfg.m_TipsAndFeedBackOrderSucceed, 0}},
      {"AutoLockScreenFreeTime", {cfg.m_AutoLockScreenFreeTime, 0}},
      {"print", {cfg.m_print, 10}},
      {"Timeout", {cfg.m_Timeout, 5}},
      {"LayoutMode", {cfg.m_LayoutMode, 0}},
      {"rect.left", {cfg.m_NormalPositionRect.left, 10}},
      {"rect.top", {cfg.m_NormalPositionRect.top, 10}},
      {"rect.right", {cfg.m_NormalPositionRect.right, 800}},
      {"rect.bottom", {cfg.m_NormalPositionRect.bottom, 600}},
  };
  for (const auto& n : numbers) EXPECT_EQ(n.second.first, n.second.second) << n.first;
  EXPECT_EQ(cfg.m_LastOrderInst, "");
  EXPECT_EQ(cfg.m_TipsAndFeedBackBeforeDealSoundFile, "");
  EXPECT_EQ(cfg.GetMenuBarWidth(), 360);
  EXPECT_EQ(cfg.GetConfigIniPath(), dir.Path() + "config.ini");
  EXPECT_EQ(cfg.GetLanguageFilePath(), dir.Path() + "Chinese\\Common.ini");
  EXPECT_EQ(cfg.GetListIniPath("Posi"), dir.Path() + "List\\Posi.ini");
  EXPECT_EQ(cfg.GetSettingIniPath("Panel"), dir.Path() + "Setting\\Panel.ini");
}

// Some values are corrected on reading and some are not: delay 0 becomes 300, show mode 7 becomes
// 1 and interval 10 becomes 30, but PartMatchTime=-1 passes unchanged. AutoRefresh=5 counts as on.
TEST_F(ConfigFixture, FixtureFilesOverrideAndAreCorrected) {
  WriteFileBytes(dir / "config_user.ini",
                 "[system]\r\n"
                 "ModifyOrderDelay=0\r\n"
                 "MultiQtShowMode=7\r\n"
                 "NormalPositionRect=1,2,3\r\n"
                 "AskConfirm=0\r\n"
                 "PartMatchTime=-1\r\n"
                 "LastOrderInst=Au(T+D)\r\n"
                 "TipsAndFeedBackOrderFailSoundFile=声音\\失败.wav\r\n"
                 "TipsAndFeedBackDealSucceed=1\r\n"
                 "[ServerPreOrder]\r\n"
                 "AutoRefresh=5\r\n"
                 "Interval=10\r\n"
                 "[Language]\r\n"
                 "Lang=1\r\n"
                 "[MenuBar]\r\n"
                 "EnglishWidth=512\r\n");
  WriteFileBytes(dir / "config.ini",
                 "[Info]\r\nprint=0\r\nTimeout=12\r\nShowOffLine=1\r\n"
                 "quotation_app_path=Quote\\Quotation.exe\r\n");
  CConfigMgr cfg;
  ASSERT_TRUE(cfg.Init(dir.Path()));
  EXPECT_EQ(cfg.m_ModifyOrderDelay, 300);
  EXPECT_EQ(cfg.m_MultiQtShowMode, 1);
  // The bitwise OR of the four sides is 0 only if each side is 0. Three numbers instead of four
  // thus give an empty rectangle, not the 10,10,800,600 used when the key is absent.
  EXPECT_EQ(cfg.m_NormalPositionRect.left | cfg.m_NormalPositionRect.top | cfg.m_NormalPositionRect.right |
                cfg.m_NormalPositionRect.bottom,
            0);
  EXPECT_FALSE(cfg.m_AskConfirm);
  EXPECT_EQ(cfg.m_PartMatchTime, -1);
  EXPECT_EQ(cfg.m_LastOrderInst, "Au(T+D)");
  EXPECT_EQ(cfg.m_TipsAndFeedBackOrderFailSoundFile, "声音\\失败.wav");
  EXPECT_EQ(cfg.m_TipsAndFeedBackDealSucceed, 1);
  EXPECT_TRUE(cfg.m_AutoRefresh);
  EXPECT_EQ(cfg.m_Interval, 30);
  EXPECT_EQ(cfg.GetLanguage(), 1);
  EXPECT_EQ(cfg.GetLanguageFilePath(), dir.Path() + "English\\Common.ini");
  EXPECT_EQ(cfg.GetMenuBarWidth(), 512);
  EXPECT_EQ(cfg.m_print, 0);
  EXPECT_EQ(cfg.m_Timeout, 12);
  EXPECT_TRUE(cfg.m_ShowOffLine);
  EXPECT_EQ(cfg.GetQuotationAppPath(), dir.Path() + "Quote\\Quotation.exe");
}

// 30 is a lower bound and not a fixed value, so 45 stays as written.
TEST_F(ConfigFixture, IntervalAboveThirtyStays) {
  WriteFileBytes(dir / "config_user.ini", "[ServerPreOrder]\r\nInterval=45\r\n");
  CConfigMgr cfg;
  ASSERT_TRUE(cfg.Init(dir.Path()));
  EXPECT_EQ(cfg.m_Interval, 45);
}

// Bit 0 is a question of its own: mask & 0 would be 0 for any mask, yet {0, 0} must be true and
// {11, 0} false, so it asks whether the mask is empty. 11 is 8 + 2 + 1, which has bits 1, 2 and 8
// but not 4, 16 or 32; 10 lacks bit 1.
TEST(ConfigTrace, FlagsOfTheMask) {
  struct Case {
    long mask;
    int bit;
    bool expected;
  };
  const Case cases[] = {
      {0, 0, true},    {11, 0, false},  {11, 1, true}, {11, 2, true},  {11, 8, true}, {11, 4, false},
      {11, 16, false}, {11, 32, false}, {0, 1, false}, {10, 1, false}, {10, 2, true},
  };
  for (const Case& c : cases) {
    CConfigMgr cfg;
    cfg.m_print = c.mask;
    EXPECT_EQ(cfg.HasTraceFlag(c.bit), c.expected) << c.mask << " bit " << c.bit;
  }
}

TEST_F(ConfigFixture, WritesSingleKeysBack) {
  {
    // The first manager has a scope of its own because its destructor writes the rectangle; the
    // second manager must be initialised after that to find it in the file.
    CConfigMgr cfg;
    ASSERT_TRUE(cfg.Init(dir.Path()));
    // The setter returns the interval after correction, so 12 comes back as 30. The second call
    // replaces it, and 60 is what the new manager reads.
    EXPECT_EQ(cfg.SetServerPreOrderSetting(true, 12), 30);
    EXPECT_EQ(cfg.SetServerPreOrderSetting(true, 60), 60);
    cfg.SetLastOrderInst("Ag(T+D)");
    cfg.SetMultiQtShowMode(1);
    cfg.SetLanguage(1);
    cfg.WriteLanguage();
    cfg.m_NormalPositionRect = RECT{5, 6, 700, 500};
    // The destructor saves the window rectangle.
  }
  CConfigMgr again;
  ASSERT_TRUE(again.Init(dir.Path()));
  bool autoRefresh = false;
  int interval = 0;
  again.GetServerPreOrderSetting(autoRefresh, interval);
  EXPECT_TRUE(autoRefresh);
  EXPECT_EQ(interval, 60);
  EXPECT_EQ(again.GetLastOrderInst(), "Ag(T+D)");
  EXPECT_EQ(again.GetMultiQtShowMode(), 1);
  EXPECT_EQ(again.GetLanguage(), 1);
  EXPECT_EQ(again.m_NormalPositionRect.right, 700);
  EXPECT_EQ(again.ReadIniString("System", "NormalPositionRect", again.GetUserIniPath(), ""), "5,6,700,500");
}

TEST_F(ConfigFixture, PanelFile) {
  WriteFileBytes(dir / "Setting/Panel.ini", "[Trade]\r\nnum=25\r\nwidth=300\r\nlock=1\r\n");
  CConfigMgr cfg;
  ASSERT_TRUE(cfg.Init(dir.Path()));
  cfg.ReadTradePanelSize();
  // num=25 is cut to 10, while the height, which the file does not give, falls back to 176.
  EXPECT_EQ(cfg.m_PanelCount, 10);
  EXPECT_EQ(cfg.m_PanelWidth, 300);
  EXPECT_EQ(cfg.m_PanelHeight, 176);
  EXPECT_TRUE(cfg.m_PanelLock);

  // The lists keep their own lengths: two exchanges beside three instruments and three types come
  // back as written. The panel count read afterwards is 3, the length of the longer lists.
  cfg.WritePanelTradeLists({1, 2}, {"Au(T+D)", "Ag(T+D)", "mAu(T+D)"}, {7, 8, 9});
  std::vector<int> exch, types;
  std::vector<std::string> insts;
  cfg.ReadPanelTradeLists(exch, insts, types);
  EXPECT_EQ(insts, (std::vector<std::string>{"Au(T+D)", "Ag(T+D)", "mAu(T+D)"}));
  EXPECT_EQ(exch, (std::vector<int>{1, 2}));
  EXPECT_EQ(types, (std::vector<int>{7, 8, 9}));
  cfg.ReadTradePanelSize();
  EXPECT_EQ(cfg.m_PanelCount, 3);
}

// Lists are split at ∧, and the ∧ after the last item adds no empty item. UserColumnIndexs holds
// zero-based positions and sets the order: 2∧0∧7∧ gives price, then inst. The bool chooses between
// column names and IDs.
TEST_F(ConfigFixture, ColumnListsAndLoginTypes) {
  WriteFileBytes(dir / "List/Posi.ini",
                 "[Info]\r\nAllColumnIDs=inst∧amt∧price∧\r\n"
                 "AllColumnNames=合约∧数量∧价格∧\r\n"
                 "UserColumnIndexs=2∧0∧7∧\r\n");
  WriteFileBytes(dir / "Setting/LoginType.ini",
                 "[Info]\r\nAllNames=客户号∧银行卡号∧\r\nAllNamesEn=Customer∧\r\n"
                 "AllTypes=1∧2∧\r\n");
  CConfigMgr cfg;
  ASSERT_TRUE(cfg.Init(dir.Path()));
  std::vector<std::string> out;
  cfg.ReadColumnList(cfg.GetListIniPath("Posi"), "UserColumnIndexs", false, out);
  EXPECT_EQ(out, (std::vector<std::string>{"price", "inst"}));  // 7 has no column
  out.clear();
  cfg.ReadColumnList(cfg.GetListIniPath("Posi"), "UserColumnIndexs", true, out);
  EXPECT_EQ(out, (std::vector<std::string>{"价格", "合约"}));

  std::vector<std::string> names, types;
  EXPECT_TRUE(cfg.ReadLoginTypes(names, types));
  EXPECT_EQ(names, (std::vector<std::string>{"客户号", "银行卡号"}));
  // The English list has one name for two types, and the read reports this mismatch with false.
  // The Chinese list has two of each and succeeds.
  cfg.SetLanguage(1);
  names.clear();
  types.clear();
  EXPECT_FALSE(cfg.ReadLoginTypes(names, types));
}

// A value of 7000 characters comes back cut to 6552. The section is written as Info and read as
// info, so section names match without regard to case.
TEST_F(ConfigFixture, LongValuesAreCutAt6552) {
  WriteFileBytes(dir / "config.ini", "[Info]\r\nip_info=" + std::string(7000, 'x') + "\r\n");
  CConfigMgr cfg;
  ASSERT_TRUE(cfg.Init(dir.Path()));
  EXPECT_EQ(cfg.ReadIniString("info", "ip_info", cfg.GetConfigIniPath(), "").size(), 6552u);
}

// The name becomes Setting\name.ini, so names with a slash, backslash or colon are refused, as is
// an empty one. A refused call returns false and leaves the earlier name in force, as the last
// check shows.
TEST_F(ConfigFixture, PreOrderFileNameStaysInSetting) {
  CConfigMgr cfg;
  ASSERT_TRUE(cfg.Init(dir.Path()));
  EXPECT_TRUE(cfg.SetPreOrderIniName("100200300"));
  EXPECT_EQ(cfg.GetPreOrderIniPath(), dir.Path() + "Setting\\100200300.ini");
  for (const char* bad : {"..\\..\\evil", "../x", "a/b", "C:x", ""}) EXPECT_FALSE(cfg.SetPreOrderIniName(bad)) << bad;
  EXPECT_EQ(cfg.GetPreOrderIniPath(), dir.Path() + "Setting\\100200300.ini");
}

// A probe file that is already there, for example from an interrupted start, must not be taken for
// an unwritable folder: Init removes it, asks nothing and keeps saving allowed.
TEST_F(ConfigFixture, LeftoverTestFileIsDeleted) {
  WriteFileBytes(dir / "testCreate.ini", "old");
  CConfigMgr cfg;
  EXPECT_TRUE(cfg.Init(dir.Path()));
  EXPECT_FALSE(PathExists(dir / "testCreate.ini"));
  EXPECT_EQ(MessageBoxStandIn::Count(), 0);
  EXPECT_TRUE(cfg.CanSaveSettings());
}

TEST_F(ConfigFixture, UnwritableFolderAsksAndFollowsTheAnswer) {
  // A folder that does not exist cannot be written by anybody; a read-only
  // one only when the tests do not run as root.
  std::vector<std::string> folders = {dir / "missing/folder"};
  if (!IsRoot()) {
    // The file has to be written before chmod takes away the write permission, since nothing can
    // be created in the folder afterwards.
    WriteFileBytes(dir / "ro/config.ini", "[Info]\r\n");
    chmod((dir / "ro").c_str(), 0555);
    folders.push_back(dir / "ro");
  }
  for (const std::string& folder : folders) {
    // The reset for each folder makes the count below cover a single start, so exactly one
    // question is expected.
    MessageBoxStandIn::Reset();
    MessageBoxStandIn::SetAnswer(IDNO);
    CConfigMgr refused;
    EXPECT_FALSE(refused.Init(folder)) << folder;
    EXPECT_EQ(MessageBoxStandIn::Count(), 1);
    EXPECT_EQ(MessageBoxStandIn::LastText(),
              "你当前不是用管理员账户登录系统，不能修改相关的配置，继续登录有风险！是否继续？");
    EXPECT_EQ(MessageBoxStandIn::LastCaption(), "警告");
    EXPECT_EQ(MessageBoxStandIn::LastType(), static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION));
    EXPECT_EQ(MessageBoxStandIn::LastOwner(), nullptr);

    MessageBoxStandIn::SetAnswer(IDYES);
    CConfigMgr accepted;
    // Yes lets the start continue but does not make the folder writable, so CanSaveSettings stays
    // false.
    EXPECT_TRUE(accepted.Init(folder));
    EXPECT_FALSE(accepted.CanSaveSettings());

    // A message box that cannot be shown counts as No.
    MessageBoxStandIn::SetAnswer(0);
    CConfigMgr unseen;
    EXPECT_FALSE(unseen.Init(folder));
  }
}

TEST(ConfigTempFile, UserFolderOfTheTemporaryFolder) {
  const std::string path = GetTempFilePath();
  // The test must stop here on an empty path: size() - 11 would wrap around and substr would
  // throw. 11 is the length of corvane.tmp.
  ASSERT_FALSE(path.empty());
  EXPECT_NE(path.find("corvane-"), std::string::npos);
  EXPECT_EQ(path.substr(path.size() - 11), "corvane.tmp");
}

}  // namespace
