// The report tab configuration over files of the test: reading values,
// the market section names, titles in several sections and rewriting the
// user's tabs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quotation/foundation/config/StandardConfig.h"
#include "quotation/reports/ReportTabConfig.h"
#include "quotation/reports/ReportTabSet.h"
#include "tradeapi/tests/support.h"
// after the window layer
#include "platform/user_test.h"

namespace {

TEST(ReportTabValues, ThreeHexadecimalPartsMakeATab) {
  struct Case {
    const char* value;
    bool read;
    int32_t kind, category, type;
  } cases[] = {{"82;8100;6100;黄金", true, 0x82, 0x8100, 0x6100},
               {"82;8100", false, 0, 0, 0},
               {"82;81,00;6100;", true, 0x82, 0, 0x6100},
               {"82;8100;61zz;", true, 0x82, 0x8100, 0x61}};
  for (const Case& c : cases) {
    int32_t kind = 0, category = 0, type = 0;
    EXPECT_EQ(c.read, ReportTabConfig::ParseValue(c.value, &kind, &category, &type)) << c.value;
    if (!c.read) continue;
    EXPECT_EQ(c.kind, kind) << c.value;
    EXPECT_EQ(c.category, category) << c.value;
    EXPECT_EQ(c.type, type) << c.value;
  }
  EXPECT_EQ(CString("黄金市场"), ReportTabConfig::MapCodeToSection("6000"));
  EXPECT_EQ(CString("外汇市场"), ReportTabConfig::MapCodeToSection("8000"));
  EXPECT_EQ(CString("7000"), ReportTabConfig::MapCodeToSection("7000"));
}

class ReportTabs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testsupport::WriteFile(dir.File("ReportTab.ini"),
                                       "[黄金市场]\r\n现货=82;8100;6100;黄金\r\n延期=82;8100;6200;\r\n坏值=82;8100\r\n"
                                       "[外汇市场]\r\n外汇=82;8100;8100;\r\n现货=82;8100;6300;\r\n"));
    ASSERT_TRUE(testsupport::WriteFile(dir.File("ReportTabUsr.ini"),
                                       "[黄金市场]\r\n旧的=82;8100;6100;\r\n[别的]\r\n留下=1;2;3;\r\n"));
    config.SetFiles(dir.File("ReportTab.ini").c_str(), dir.File("ReportTabUsr.ini").c_str());
    config.LoadForList();
  }
  testsupport::TempDir dir;
  ReportTabConfig config;
};

TEST_F(ReportTabs, ATitleInTwoSectionsKeepsTheEntryReadLast) {
  EXPECT_EQ((std::vector<CString>{"黄金市场", "外汇市场"}), config.SystemSections());
  const std::vector<ReportTabEntry> all = config.GetSectionItems(false, "");
  ASSERT_EQ(3u, all.size()) << "the unreadable value is skipped";
  const std::vector<ReportTabEntry> gold = config.GetSectionItems(false, "6000");
  ASSERT_EQ(1u, gold.size()) << "现货 went to the later section";
  EXPECT_EQ(CString("延期"), gold[0].title);
  const std::vector<ReportTabEntry> forex = config.GetSectionItems(false, "外汇市场");
  ASSERT_EQ(2u, forex.size());
  for (const ReportTabEntry& entry : forex)
    if (entry.title == "现货") {
      EXPECT_EQ(0x6300, entry.codeType);
    }
}

TEST_F(ReportTabs, UserTabsAnswerForTheMarketCodeAndTheSectionName) {
  EXPECT_TRUE(config.HasUserTab("旧的"));
  EXPECT_EQ(1u, config.GetSectionItems(true, "6000").size());
  EXPECT_EQ(1u, config.GetSectionItems(true, "黄金市场").size());
  // tabs the dialog chose are stored under "6000" and still found by name
  config.SaveUserTabs({"外汇", "没有的", "延期"});
  EXPECT_FALSE(config.HasUserTab("旧的"));
  EXPECT_FALSE(config.HasUserTab("没有的"));
  const std::vector<ReportTabEntry> chosen = config.GetSectionItems(true, "黄金市场");
  ASSERT_EQ(2u, chosen.size());
  EXPECT_EQ(CString("6000"), chosen[0].section);
}

TEST_F(ReportTabs, SavingRewritesOnlyTheUsersSectionInTitleOrder) {
  config.SaveUserTabs({"延期", "外汇", "没有的"});
  const CString file = dir.File("ReportTabUsr.ini").c_str();
  CStringArray keys;
  ASSERT_TRUE(ReadIniKeys("黄金市场", keys, file));
  std::vector<std::string> titles;
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) titles.push_back(keys[i].GetString());
  // byte order of the GBK texts: 外汇 (CDE2) before 延期 (D1D3)
  EXPECT_EQ((std::vector<std::string>{"外汇", "延期"}), titles);
  CString value;
  ASSERT_TRUE(ReadIniString("黄金市场", "延期", value, file));
  EXPECT_EQ(CString("82;8100;6200;黄金"), value);
  ASSERT_TRUE(ReadIniString("黄金市场", "外汇", value, file));
  EXPECT_EQ(CString("82;8100;8100;外汇"), value);
  ASSERT_TRUE(ReadIniString("别的", "留下", value, file)) << "other sections stay";
  EXPECT_EQ(CString("1;2;3;"), value);
  // read back, the user's tabs are the chosen ones
  ReportTabConfig again;
  again.SetFiles(dir.File("ReportTab.ini").c_str(), file);
  again.LoadForList();
  EXPECT_TRUE(again.HasUserTab("外汇"));
  EXPECT_FALSE(again.HasUserTab("旧的"));
}

// The dialog over the files: the system sections are the tree's groups, the
// user's tabs the list, and "确认" rewrites the user's section.
TEST_F(ReportTabs, TheTabSetDialogShowsTheSectionsAndSavesTheChosenTabs) {
  namespace t = platform::test;
  std::vector<std::string> groups, listed;
  bool acted = false;
  t::SetModalHandler([&](HWND modal) {
    if (acted) return;
    acted = true;
    auto* dialog = static_cast<CVpkTabManageSet*>(CWnd::FromHandlePermanent(modal));
    ASSERT_NE(nullptr, dialog);
    CTreeCtrl& tree = dialog->m_tree;
    HTREEITEM forex = nullptr;
    for (HTREEITEM root = tree.GetRootItem(); root; root = tree.GetNextSiblingItem(root)) {
      groups.push_back(static_cast<const char*>(tree.GetItemText(root)));
      if (tree.GetItemText(root) == "外汇市场") forex = root;
    }
    for (int i = 0; i < dialog->m_list.GetCount(); ++i) {
      CString text;
      dialog->m_list.GetText(i, text);
      listed.push_back(static_cast<const char*>(text));
    }
    ASSERT_NE(nullptr, forex);
    tree.SelectItem(tree.GetChildItem(forex));  // 外汇 (byte order: CDE2 before CFD6)
    dialog->AddSelected();
    dialog->SendMessage(WM_COMMAND, IDOK);
  });
  // from inside a dispatched window message, as the program's commands run
  // it: only then does the window layer offer its modal loop to the handler
  struct Runner : CWnd {
    ReportTabConfig* config = nullptr;
    int saved = -1;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message != WM_APP) return CWnd::WindowProc(message, wParam, lParam);
      saved = RunTabSetDialog(nullptr, *config) ? 1 : 0;
      return 0;
    }
  } runner;
  runner.config = &config;
  ASSERT_TRUE(runner.CreateEx(0, AfxRegisterWndClass(0), "runner", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
  runner.PostMessage(WM_APP);
  MSG msg;
  while (runner.saved < 0 && ::GetMessage(&msg, nullptr, 0, 0)) {
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  runner.DestroyWindow();
  const int saved = runner.saved;
  t::SetModalHandler({});
  EXPECT_EQ(1, saved);
  EXPECT_EQ((std::vector<std::string>{"黄金市场", "外汇市场"}), groups);
  EXPECT_EQ((std::vector<std::string>{"旧的"}), listed);
  // "旧的" has no system entry and is skipped; 外汇 is the user's now
  ReportTabConfig again;
  again.SetFiles(dir.File("ReportTab.ini").c_str(), dir.File("ReportTabUsr.ini").c_str());
  again.LoadForList();
  EXPECT_TRUE(again.HasUserTab("外汇"));
  EXPECT_FALSE(again.HasUserTab("旧的"));
}

}  // namespace
