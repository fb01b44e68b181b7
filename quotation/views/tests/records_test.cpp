// Page records: the system pages, the open types, the page store's reading,
// writing, deleting and finding, and the keyboard abbreviations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/views/PageInfoSetting.h"
#include "quotation/views/PageRecords.h"

namespace {

// Gives each test a program folder of its own, so records and page files written by one are not
// seen by the next. A composed page needs both a section in the store's file and a page file,
// hence the two writers.
class PageStore : public ::testing::Test {
 protected:
  void SetUp() override { InstallPageStoreServices({}); }
  // The services a test installs may hold lambdas that refer to its local variables. Those are
  // gone once the body has ended, so the services are replaced here before anything else can call
  // them.
  void TearDown() override { InstallPageStoreServices({}); }
  // The page store's file and a page file, below SelfDir.
  std::string Cfg() const { return folder.Native("SelfDir/页面设置.cfg"); }
  void WriteCfg(const std::string& text) { WriteFileBytes(Cfg(), text); }
  void MakePageFile(const std::string& name) { WriteFileBytes(folder.Native("SelfDir/" + name + ".qte"), "\0\0\2\0"); }

  TempProgramFolder folder;
};

}  // namespace

// 0 means no system page, while -1 is the real id of 技术分析, so a test for "greater than 0" would
// miss that page. The name has to match as a whole once the extension is off: 综合报价x gives 0.
TEST(SystemPages, IdsByNameWithAndWithoutExtension) {
  struct Case {
    const char* name;
    int32_t id;
  } cases[] = {
      {"综合报价.qte", 27189}, {"综合报价", 27189}, {"技术分析", -1}, {"报表分析", 26024}, {"板块热点追踪", 28791},
      {"综合分析", 26043},     {"我的页面", 0},     {"", 0},          {"综合报价x", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.id, FindSystemPageId(c.name)) << c.name;
  EXPECT_EQ(CString("市场报价"), GetSystemPageName(26201));
  EXPECT_TRUE(GetSystemPageName(12345).IsEmpty());
}

TEST(SystemPages, TheListNamesEveryPageWhetherOrNotTheNameMatched) {
  for (const char* name : {"技术分析", "别的"}) {
    CString list;
    EXPECT_EQ(CString(name) == "技术分析", IsSystemPageName(name, &list)) << name;
    EXPECT_EQ(0, list.Find("以下为系统页面名称:\r\n")) << name;
    EXPECT_GE(list.Find("   ( 1)、技术分析\r\n"), 0) << name;
    EXPECT_GE(list.Find("   (18)、板块热点追踪\r\n"), 0) << name;
    int lines = 0;
    for (int at = 0; (at = list.Find("\r\n", at)) >= 0; at += 2) ++lines;
    // One heading line and 18 numbered pages make 19 line ends; the loop steps by 2 to get past
    // each pair it found.
    EXPECT_EQ(19, lines) << name;
  }
}

TEST(SystemPages, OnlyTheEightViewNamesAreKnownAndCaseCounts) {
  EXPECT_TRUE(IsRegisteredViewName("CViewQuote"));
  EXPECT_TRUE(IsRegisteredViewName("CQVSplitViewBase"));
  EXPECT_FALSE(IsRegisteredViewName("cviewquote"));
  EXPECT_FALSE(IsRegisteredViewName("CViewCutPage"));
  // A class of another name cannot take a page file's name.
  static CRuntimeClass stranger = {"CViewCutPage", 0, 0, nullptr, nullptr, nullptr};
  EXPECT_FALSE(RegisterViewClass(&stranger));
  EXPECT_EQ(nullptr, GetViewClass("CViewCutPage"));
}

// A zero field in an entry is a wildcard, and the fields are the top four bits, the next four and
// the low byte. With "4096,24832", that is 0x1000 and 0x6100, type 0x6105 fails the first on its
// market but passes the second, whose low byte is 0; 0x4105 fails both.
TEST(OpenTypes, AcceptsCodeTypeFieldByField) {
  struct Case {
    const char* types;
    uint16_t codeType;
    bool accepted;
  } cases[] = {
      {"", 0x1234, true},            // an empty list takes everything
      {"20480", 0x5000, true},       // {0x5000}: only the market bits count
      {"20480", 0x5A12, true},       //
      {"20480", 0x6000, false},      //
      {"20736", 0x5100, true},       // {0x5100}: market and kind bits
      {"20736", 0x5112, true},       //
      {"20736", 0x5200, false},      //
      {"20736", 0x4100, false},      //
      {"24833", 0x6101, true},       // {0x6101}: and the low byte
      {"24833", 0x6102, false},      //
      {"4096,24832", 0x6105, true},  // any entry will do
      {"4096,24832", 0x4105, false},
      {"0", 0x4105, true},  // an entry of 0 takes everything
  };
  for (const Case& c : cases) {
    PageInfo page;
    page.SetOpenTypes(c.types);
    EXPECT_EQ(c.accepted, page.AcceptsCodeType(c.codeType)) << c.types << " " << std::hex << c.codeType;
  }
  PageInfo page;
  // SetOpenTypes returns the number of entries it read. SetOpenType(0) then empties the list,
  // which accepts every type, as the first case above shows.
  EXPECT_EQ(3, page.SetOpenTypes("1,2,3"));
  page.SetOpenType(0);
  EXPECT_TRUE(page.openTypes.empty());
}

TEST(OpenTypes, CopyFromKeepsTheFixedTabNameAssignTakesIt) {
  PageInfo source, target;
  source.name = "甲";
  source.fixedTabName = "源";
  source.group = 7;
  // The target starts with a tab name of its own, so that a copy which wrongly took the source's
  // would show.
  target.fixedTabName = "原";
  target.CopyFrom(source);
  EXPECT_EQ(CString("甲"), target.name);
  EXPECT_EQ(7, target.group);
  EXPECT_EQ(CString("原"), target.fixedTabName);
  target.Assign(&source);
  EXPECT_EQ(CString("源"), target.fixedTabName);
  // Assigning from null changes nothing: the name taken by the Assign before it is still there.
  target.Assign(nullptr);
  EXPECT_EQ(CString("源"), target.fixedTabName);
}

TEST_F(PageStore, SystemPageReadsWithoutTheFile) {
  CQVPageInfoSetting store;
  PageInfo record;
  EXPECT_EQ(PageRead::SystemPage, store.ReadPageInfo("技术分析", record));
  EXPECT_EQ(-1, record.pageId);
  EXPECT_EQ(0, record.showInMainMenu);
  // Reading a system page must not create the store's file as a side effect.
  EXPECT_FALSE(FileExists(Cfg()));
  EXPECT_EQ(PageRead::Invalid, store.ReadPageInfo("", record));
}

TEST_F(PageStore, UserPageReadsEveryKeyWithDefaults) {
  WriteCfg(
      "[我的页面]\r\n快键=WDYM\r\n描述=自选\r\n打开类型=24832,4096\r\n打开代码=AUTD\r\n所属组别=3\r\n"
      "最小宽度=800\r\n固定分类页签名称=黄金\r\n");
  MakePageFile("我的页面");
  CQVPageInfoSetting store;
  PageInfo record;
  ASSERT_EQ(PageRead::UserPage, store.ReadPageInfo("我的页面", record));
  // The record has no 页面ID key, and the page gets 26043, the id FindSystemPageId gives for 综合分析.
  // The height, zoom and style values checked below are likewise defaults of absent keys; the open
  // types keep the order of the file.
  EXPECT_EQ(26043, record.pageId);
  EXPECT_EQ(CString("WDYM"), record.hotKey);
  EXPECT_EQ(CString("自选"), record.description);
  EXPECT_EQ((std::vector<int32_t>{24832, 4096}), record.openTypes);
  EXPECT_EQ(CString("AUTD"), record.openCodes);
  EXPECT_EQ(3, record.group);
  EXPECT_EQ(800, record.minWidth);
  EXPECT_EQ(400, record.minHeight);
  EXPECT_EQ(1, record.autoZoom);
  EXPECT_EQ(0xFFFF, record.pageStyles);
  EXPECT_EQ(CString("黄金"), record.fixedTabName);
}

TEST_F(PageStore, AnInvalidRecordIsReportedAndKeptUntilDeletionIsAsked) {
  // A composed page whose file has gone, and a page of id 0.
  WriteCfg("[无文件]\r\n描述=a\r\n[零号]\r\n页面ID=0\r\n");
  // The page file exists, so the id 0 alone makes this record invalid, while the other record
  // fails for want of its file.
  WriteFileBytes(folder.Native("SelfDir/零号.qte"), "x");
  CQVPageInfoSetting store;
  PageInfo record;
  EXPECT_EQ(PageRead::Invalid, store.ReadPageInfo("无文件", record));
  EXPECT_EQ(PageRead::Invalid, store.ReadPageInfo("零号", record));
  EXPECT_EQ(2u, store.SectionNames().size());  // reading deleted nothing
  EXPECT_TRUE(FileExists(folder.Native("SelfDir/零号.qte")));

  EXPECT_TRUE(store.DeleteInvalidPage("零号"));
  EXPECT_FALSE(FileExists(folder.Native("SelfDir/零号.qte")));
  ASSERT_EQ(1u, store.SectionNames().size());
  EXPECT_EQ(CString("无文件"), store.SectionNames()[0]);
  // A valid page is not deleted as invalid.
  MakePageFile("无文件");
  // Validity is judged at the time of the call: the same record was invalid above and counts as
  // valid now that its page file exists.
  EXPECT_FALSE(store.DeleteInvalidPage("无文件"));
  EXPECT_EQ(1u, store.SectionNames().size());
}

TEST_F(PageStore, TheSmallScreenFileWinsOnlyWhereItExists) {
  PageInfo page;
  page.name = "报价";
  CString self = GetSystemPath(5);
  // Asking for the small screen falls back to the plain path as long as 800_600 holds no file of
  // that name. The folder is therefore looked up at each call, and the file written next changes
  // the answer.
  EXPECT_EQ(self + "报价.qte", page.GetPageFilePath(".qte", true));
  WriteFileBytes(folder.Native("SelfDir/800_600/报价.qte"), "x");
  EXPECT_EQ(self + "800_600\\报价.qte", page.GetPageFilePath(".qte", true));
  EXPECT_EQ(self + "报价.qte", page.GetPageFilePath(".qte", false));
}

TEST_F(PageStore, WritingKeepsProtectedPagesUnlessForcedAndRoundTrips) {
  CQVPageInfoSetting store;
  PageInfo page;
  page.name = "甲";
  page.hotKey = "JIA";
  page.description = "描述";
  page.openCodes = "AUTD,AGTD";
  page.fixedSplitSizes = 1;
  page.fixedTabName = "黄金";
  page.protectedPage = 1;
  // A refused write leaves no trace, not even an empty store file. Force overrides the protection
  // but not a null page.
  EXPECT_FALSE(store.WritePageInfo(&page, false));
  EXPECT_FALSE(FileExists(Cfg()));
  EXPECT_FALSE(store.WritePageInfo(nullptr, true));
  EXPECT_TRUE(store.WritePageInfo(&page, true));
  // The record alone would read back as Invalid; a user page needs its page file too.
  MakePageFile("甲");
  PageInfo back;
  ASSERT_EQ(PageRead::UserPage, store.ReadPageInfo("甲", back));
  EXPECT_EQ(page.hotKey, back.hotKey);
  EXPECT_EQ(page.description, back.description);
  EXPECT_EQ(page.openCodes, back.openCodes);
  EXPECT_EQ(1, back.fixedSplitSizes);
  EXPECT_EQ(1, back.protectedPage);
  EXPECT_EQ(page.fixedTabName, back.fixedTabName);

  // WritePageInfoAs leaves the open codes out.
  page.protectedPage = 0;
  ASSERT_TRUE(store.WritePageInfoAs(&page, "上次1"));
  PageInfo saved;
  MakePageFile("上次1");
  EXPECT_EQ(PageRead::UserPage, store.ReadSavedPageInfo("上次1", saved));
  EXPECT_TRUE(saved.openCodes.IsEmpty());
  page.description = "New";
  store.WritePageInfoAs(&page, "上次1");
  // The description "New" in a saved record makes it read as a system page, although its page file
  // is still there. The same section read as a user page before the description changed.
  EXPECT_EQ(PageRead::SystemPage, store.ReadSavedPageInfo("上次1", saved));
}

// Group 21 is the first one past the protected range, and 普通 names no group at all; both lose file
// and section together. The refused deletion of 五组 must leave both in place.
TEST_F(PageStore, DeletingRemovesFileAndSectionButNotGroupsOneToTwenty) {
  WriteCfg("[五组]\r\n所属组别=5\r\n[二十一组]\r\n所属组别=21\r\n[普通]\r\n描述=x\r\n");
  for (const char* name : {"五组", "二十一组", "普通"}) MakePageFile(name);
  CQVPageInfoSetting store;
  EXPECT_FALSE(store.DeletePage("五组"));
  EXPECT_TRUE(store.DeletePage("二十一组"));
  EXPECT_TRUE(store.DeletePage("普通"));
  EXPECT_FALSE(store.DeletePage(""));
  ASSERT_EQ(1u, store.SectionNames().size());
  EXPECT_EQ(CString("五组"), store.SectionNames()[0]);
  EXPECT_TRUE(FileExists(folder.Native("SelfDir/五组.qte")));
  EXPECT_FALSE(FileExists(folder.Native("SelfDir/普通.qte")));
  EXPECT_FALSE(FileExists(folder.Native("SelfDir/二十一组.qte")));
}

TEST_F(PageStore, FindPageForCodeTakesTheFirstMatchOfTheWantedGroupAndStyle) {
  WriteCfg(
      "[其他组]\r\n所属组别=3\r\n"
      "[外汇]\r\n所属组别=1\r\n打开类型=33024\r\n"
      "[风格外]\r\n所属组别=1\r\n适用风格=4\r\n"
      "[点名]\r\n所属组别=1\r\n打开代码=AUTD,AGTD\r\n打开类型=33024\r\n"
      "[全部]\r\n所属组别=1\r\n");
  for (const char* name : {"其他组", "外汇", "风格外", "点名", "全部"}) MakePageFile(name);
  PageStoreServices services;
  // Only bit 0 is accepted: 风格外 has style 4, and 4 & 1 is 0, so it is passed over. Pages without
  // the key have 0xFFFF and pass.
  services.acceptsStyle = [](int32_t styles) { return (styles & 1) != 0; };
  InstallPageStoreServices(services);
  CQVPageInfoSetting store;
  // Reference groups 0 and 2 both search group 1, 3 searches group 3, and 9 finds nothing. AUTD of
  // type 0x6100 gets 点名 through its code list, although that page's open type 33024 (0x8100) does
  // not take the type. AU9999 is in no code list and falls through to 全部, which has no limits.
  // USDCNY would suit 外汇, 点名 and 全部, and the first in the file wins.
  struct Case {
    uint16_t type;
    const char* code;
    int32_t referenceGroup;
    const char* page;
  } cases[] = {
      {0x8100, "USDCNY", 0, "外汇"}, {0x6100, "AUTD", 0, "点名"},   {0x6100, "AU9999", 0, "全部"},
      {0x6100, "AUTD", 2, "点名"},   {0x6100, "AUTD", 3, "其他组"}, {0x6100, "AUTD", 9, nullptr},
  };
  for (const Case& c : cases) {
    PageInfo reference, found;
    reference.group = c.referenceGroup;
    CodeInfo code = MakeKey(c.type, c.code);
    bool matched = store.FindPageForCode(code, found, &reference);
    EXPECT_EQ(c.page != nullptr, matched) << c.code << " " << c.referenceGroup;
    // A null page name marks a case with no match expected, and it must not reach the CString
    // below.
    if (c.page && matched) {
      EXPECT_EQ(CString(c.page), found.name) << c.code << " " << c.referenceGroup;
    }
  }
}

TEST_F(PageStore, HotKeysOfEveryValidPageReachTheWizard) {
  WriteCfg("[甲]\r\n快键=JIA\r\n[乙]\r\n快键=YI\r\n[丙]\r\n描述=无键\r\n[丁]\r\n快键=DING\r\n");
  for (const char* name : {"甲", "乙", "丙"}) MakePageFile(name);  // 丁 has no file
  std::vector<std::string> seen;
  PageStoreServices services;
  services.registerHotKey = [&](const CString& key, const CString& name, bool remove) {
    seen.push_back(std::string(key) + "=" + std::string(name) + (remove ? "-" : "+"));
  };
  InstallPageStoreServices(services);
  CQVPageInfoSetting store;
  // Null registers the whole store in file order: 丙 is left out for having no key, 丁 for having no
  // page file.
  store.RegisterPageHotKeys(nullptr);
  EXPECT_EQ((std::vector<std::string>{"JIA=甲+", "YI=乙+"}), seen);
  PageInfo page;
  page.name = "戊";
  page.hotKey = "WU";
  // With a page given, only that one is handled, straight from the record: 戊 is not in the store
  // and still reaches the service. The flag asks for removal, seen as the trailing "-".
  store.RegisterPageHotKeys(&page, true);
  EXPECT_EQ("WU=戊-", seen.back());
}

TEST_F(PageStore, TheLastPageSetIsAStoreOfItsOwn) {
  CString file = GetLastPageSetSetting()->GetFileName();
  // "LastPageSet.cfg" has 15 characters, so this compares the file name alone, whatever folder
  // stands before it.
  EXPECT_EQ(CString("LastPageSet.cfg"), file.Right(15));
  EXPECT_NE(GetPageInfoSetting()->GetFileName(), file);
}

TEST_F(PageStore, DefaultPageAndActivationSwitch) {
  // Nothing has been written yet in this test's fresh folder, so these two are the defaults; the
  // values set below must replace both.
  EXPECT_EQ(CString("报价"), GetDefaultPageName());
  EXPECT_EQ(1, GetActivatePage());
  SetDefaultPageName("我的页面");
  SetActivatePage(0);
  EXPECT_EQ(CString("我的页面"), GetDefaultPageName());
  EXPECT_EQ(0, GetActivatePage());
}
