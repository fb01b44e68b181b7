// The last displayed pages in the main frame: saved at exit last tab first
// with the active one's place (and 256 when it was maximised), a layout
// file and a last-page-set record each, and opened again in tab order with
// the active page in front; a page the layout never keeps, a switched-off
// restore, a word neither store knows and a new page never saved.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/shell/tests/startup_answer.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/InitialData.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/PageCommands.h"
#include "quotation/views/DocManager.h"
#include "quotation/views/LastPages.h"
#include "quotation/views/PageDocuments.h"
#include "quotation/views/PageFile.h"
#include "quotation/views/PageInfoSetting.h"
#include "quotation/views/PageRecords.h"
#include "quotation/views/TabManagerView.h"
#include "quotation/views/ViewCutPage.h"

#include "platform/paths.h"
#include "platform/user_test.h"

namespace {

class LastPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // the stores are the process's, made in the folder of the first test
    GetLastPageSetSetting()->fileName = GetSystemPath(5) + "LastPageSet.cfg";
    qshell::FrameHooks hooks;
    hooks.openFormulary = [](HWND) { return false; };
    hooks.connectAll = [](CQVChildFrame*) { return true; };
    qshell::SetFrameHooks(hooks);
    qshell::ResetFirstFrameFlags();
    qshell::g_frameClosing = false;
    frame_ = new CMainFrame;
    ASSERT_TRUE(frame_->CreateMainFrame("Quotation"));
    frame_->ShowWindow(SW_SHOW);
    app_.m_pMainWnd = frame_;
    CQVDocManager::ForgetPageTemplates();
    ASSERT_EQ(8, CreatePageTemplates(&app_));
    manager_ = dynamic_cast<CQVDocManager*>(app_.m_pDocManager);
    ASSERT_NE(nullptr, manager_);
    platform::test::SetMessageBoxHandler([this](const std::string&, const std::string&, UINT) {
      ++messages_;
      return IDOK;
    });
  }
  void TearDown() override {
    CloseAll();
    frame_->DestroyWindow();
    app_.m_pMainWnd = nullptr;
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    CQVDocManager::ForgetPageTemplates();
    platform::test::SetMessageBoxHandler(nullptr);
    qshell::SetFrameSettingLookup(nullptr);
    qshell::ClearOpenPages();
    qshell::SetFrameHooks(qshell::FrameHooks());
    qshell::RecordActiveChildFrame(nullptr);
  }
  void CloseAll() {
    CQVDoc::SetShuttingDown(true);
    manager_->CloseAllDocuments(TRUE);
    CQVDoc::SetShuttingDown(false);
    qshell::ClearOpenPages();
    qshell::RecordActiveChildFrame(nullptr);
  }
  // The page frames' names, oldest first.
  std::vector<std::string> Pages() {
    std::map<int, std::string> byNumber;  // the MDI client numbers its children as they come
    for (HWND child = ::GetWindow(frame_->m_hWndMDIClient, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
      if (auto* page = dynamic_cast<CQVChildFrame*>(CWnd::FromHandlePermanent(child)))
        byNumber[page->GetDlgCtrlID()] = std::string(page->GetPageRecord().name);
    std::vector<std::string> names;
    for (const auto& entry : byNumber) names.push_back(entry.second);
    return names;
  }
  // The page frames' names with their open codes ("技术分析 AUTD"), oldest first.
  std::vector<std::string> PagesWithCodes() {
    std::map<int, std::string> byNumber;
    for (HWND child = ::GetWindow(frame_->m_hWndMDIClient, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
      if (auto* page = dynamic_cast<CQVChildFrame*>(CWnd::FromHandlePermanent(child)))
        byNumber[page->GetDlgCtrlID()] =
            std::string(page->GetPageRecord().name) + " " + std::string(page->GetPageRecord().openCode);
    std::vector<std::string> names;
    for (const auto& entry : byNumber) names.push_back(entry.second);
    return names;
  }
  // A technical-analysis page as its template opens it for a record.
  CQVChildFrame* OpenTechnicalPage(const char* openCode) {
    PageInfo record;
    record.name = "技术分析";
    record.pageId = -1;
    record.openCodes = openCode;
    auto* pageTemplate = dynamic_cast<CQVMultiDocTemplate*>(CQVDocManager::FindPageTemplate(-1));
    if (!pageTemplate || !pageTemplate->OpenDocumentFile(nullptr, TRUE, &record)) return nullptr;
    return Active();
  }
  CQVChildFrame* Active() { return dynamic_cast<CQVChildFrame*>(frame_->MDIGetActive()); }
  // A composed page with its record in the store and its page file, open.
  CQVChildFrame* OpenUserPage(const char* name) {
    PageInfo record;
    record.name = name;
    CQVSplitViewBase page;  // as the page file template's pages write it
    EXPECT_TRUE(page.CreateView(frame_, CRect(0, 0, 300, 200), 1));
    EXPECT_TRUE(SavePageViews(record.GetPageFilePath(".qte"), {&page}));
    EXPECT_TRUE(GetPageInfoSetting()->WritePageInfo(&record, true));
    auto* pageTemplate = dynamic_cast<CQVMultiDocTemplate*>(CQVDocManager::FindPageTemplate(26043));
    return pageTemplate ? pageTemplate->OpenPageRecord(&record) : nullptr;
  }

  TempProgramFolder folder_;
  CWinApp app_{"Quotation"};
  CMainFrame* frame_ = nullptr;
  CQVDocManager* manager_ = nullptr;
  int messages_ = 0;
};

}  // namespace

TEST_F(LastPagesTest, ThePagesAreSavedLastTabFirstAndOpenAgainWithTheActiveOneInFront) {
  CQVChildFrame* a = OpenUserPage("甲页");
  CQVChildFrame* b = OpenUserPage("乙页");
  CQVChildFrame* c = OpenUserPage("丙页");
  ASSERT_TRUE(a && b && c);
  ASSERT_EQ((std::vector<std::string>{"甲页", "乙页", "丙页"}), Pages());
  b->MDIActivate();
  lastpages::SaveOpenPages(frame_);
  EXPECT_EQ(CString("丙页 乙页 甲页"), GetDefaultPageName());
  EXPECT_EQ(1, GetActivatePage());
  for (const char* name : {"甲页", "乙页", "丙页"}) {
    EXPECT_TRUE(FileExists(platform::NativePath(lastpages::LayoutFile(name)))) << name;
    PageInfo kept;
    EXPECT_EQ(PageRead::UserPage, GetLastPageSetSetting()->ReadSavedPageInfo(name, kept)) << name;
  }
  // maximised, the active place gains 256
  b->MDIMaximize();
  lastpages::SaveOpenPages(frame_);
  EXPECT_EQ(257, GetActivatePage());

  CloseAll();
  ASSERT_TRUE(Pages().empty());
  CQVChildFrame* last = nullptr;
  EXPECT_TRUE(lastpages::RestoreOpenPages(&last));
  EXPECT_EQ((std::vector<std::string>{"甲页", "乙页", "丙页"}), Pages());
  ASSERT_NE(nullptr, last);
  EXPECT_EQ(CString("丙页"), last->GetPageRecord().name);
  ASSERT_NE(nullptr, Active());
  EXPECT_EQ(CString("乙页"), Active()->GetPageRecord().name);
  EXPECT_TRUE(Active()->IsZoomed());
  EXPECT_EQ(0, messages_);
}

TEST_F(LastPagesTest, ABrowsePageTakesNoPlaceAndATechnicalPageIsSavedWithItsCode) {
  CQVChildFrame* a = OpenUserPage("甲页");
  CQVChildFrame* browse = OpenUserPage("资料浏览");
  CQVChildFrame* c = OpenUserPage("丙页");
  ASSERT_TRUE(a && browse && c);
  c->MDIActivate();
  lastpages::SaveOpenPages(frame_);
  EXPECT_EQ(CString("丙页 甲页"), GetDefaultPageName());
  EXPECT_EQ(1, GetActivatePage());
  EXPECT_FALSE(FileExists(platform::NativePath(lastpages::LayoutFile("资料浏览"))));

  PageInfo technical;
  technical.name = "技术分析";
  technical.openCodes = "AU9999";
  EXPECT_EQ(CString("技术分析-AU9999"), lastpages::SavedPageName(technical));
  const CString file = lastpages::LayoutFile("技术分析-AU9999");
  EXPECT_EQ(file.GetLength() - CString("lastDisplay技术分析-AU9999.pgn").GetLength(),
            file.Find("lastDisplay技术分析-AU9999.pgn"));
  EXPECT_EQ(0, file.Find(GetSystemPath(7)));
}

TEST_F(LastPagesTest, NothingIsRestoredWhenSwitchedOffOrForAWordNeitherStoreKnows) {
  ASSERT_NE(nullptr, OpenUserPage("甲页"));
  ASSERT_NE(nullptr, OpenUserPage("乙页"));
  lastpages::SaveOpenPages(frame_);
  CloseAll();
  // setting 26217 "0": the layout is not kept
  qshell::SetFrameSettingLookup([](uint32_t number, CString* value) {
    if (number != lastpages::KeepLayoutSetting) return false;
    *value = "0";
    return true;
  });
  EXPECT_FALSE(lastpages::RestoreOpenPages());
  EXPECT_TRUE(Pages().empty());
  qshell::SetFrameSettingLookup([](uint32_t, CString*) { return false; });
  // an unknown word opens nothing; the pages before and after it come back
  SetDefaultPageName("乙页 无此页 甲页");
  EXPECT_TRUE(lastpages::RestoreOpenPages());
  EXPECT_EQ((std::vector<std::string>{"甲页", "乙页"}), Pages());
  // a list of nothing but unknown words restores nothing, and the document
  // manager then opens its first page
  CloseAll();
  SetDefaultPageName("无此页");
  CQVDocManager::SetLastPagesRestorer([] { return lastpages::RestoreOpenPages(); });
  manager_->OnFileNew();
  CQVDocManager::SetLastPagesRestorer(nullptr);
  EXPECT_EQ(std::vector<std::string>{"市场报价"}, Pages());
}

// Technical-analysis pages share the page name: each is saved under its
// instrument with a record of its own and opens again showing it, the
// active one in front. An open code that names no instrument (a caption
// text) is not taken for one, a page closed before the exit leaves nothing
// behind, and the one record an earlier exit kept for all such pages still
// brings each back with its own instrument.
TEST_F(LastPagesTest, TechnicalPagesAreSavedByTheirInstrumentsAndOpenAgainEachWithItsOwn) {
  // the markets of the answer without their store files
  qshell::InitDataServices services;
  services.prepareTrendFile = [](CQVBourseInfo*) {};
  services.saveMarket = [](CQVBourseInfo*) {};
  qshell::SetInitDataServices(services);
  const int32_t applied = ApplyStartupAnswer(GoldStartupAnswer(0x6100, 0x6101, {"AUTD", "AU9999"}));
  qshell::SetInitDataServices(qshell::InitDataServices());
  ASSERT_EQ(qshell::InitStatusDone, applied);
  CQVChildFrame* gold = OpenTechnicalPage("AU9999");
  CQVChildFrame* deferred = OpenTechnicalPage("AUTD");
  ASSERT_TRUE(gold && deferred && gold != deferred);
  gold->MDIActivate();
  lastpages::SaveOpenPages(frame_);
  EXPECT_EQ(CString("技术分析-AUTD 技术分析-AU9999"), GetDefaultPageName());
  EXPECT_EQ(0, GetActivatePage());
  for (const char* code : {"AUTD", "AU9999"}) {
    const CString name = CString("技术分析-") + code;
    EXPECT_TRUE(FileExists(platform::NativePath(lastpages::LayoutFile(name)))) << code;
    PageInfo kept;
    ASSERT_EQ(PageRead::UserPage, GetLastPageSetSetting()->ReadSavedPageInfo(name, kept)) << code;
    EXPECT_EQ(CString(code), kept.openCodes);
    EXPECT_EQ(-1, kept.pageId) << code;
  }

  const std::vector<std::string> both = {"技术分析 AU9999", "技术分析 AUTD"};
  CloseAll();
  CQVChildFrame* last = nullptr;
  ASSERT_TRUE(lastpages::RestoreOpenPages(&last));
  EXPECT_EQ(both, PagesWithCodes());
  ASSERT_NE(nullptr, last);
  EXPECT_EQ(CString("AUTD"), last->GetPageRecord().openCode);
  ASSERT_NE(nullptr, Active());
  EXPECT_EQ(CString("AU9999"), Active()->GetPageRecord().openCode);

  // the caption's instrument name is no code: the page is saved without one
  CQVChildFrame* named = OpenTechnicalPage("黄金9999");
  ASSERT_NE(nullptr, named);
  lastpages::SaveOpenPages(frame_);
  EXPECT_EQ(CString("技术分析- 技术分析-AUTD 技术分析-AU9999"), GetDefaultPageName());
  CloseAll();

  // an earlier exit's one record for all technical-analysis pages
  SetDefaultPageName("技术分析-AUTD 技术分析-AU9999");
  SetActivatePage(1);
  const CString store = GetLastPageSetSetting()->GetFileName();
  PageInfo shared;
  ASSERT_EQ(PageRead::UserPage, GetLastPageSetSetting()->ReadSavedPageInfo("技术分析-AU9999", shared));
  shared.name = "技术分析";
  ASSERT_TRUE(GetLastPageSetSetting()->WritePageInfo(&shared, true));
  for (const char* section : {"技术分析-AUTD", "技术分析-AU9999", "技术分析-"})
    ::WritePrivateProfileStringA(section, nullptr, nullptr, store);
  ASSERT_TRUE(lastpages::RestoreOpenPages());
  EXPECT_EQ(both, PagesWithCodes());
  ASSERT_NE(nullptr, Active());
  EXPECT_EQ(CString("AUTD"), Active()->GetPageRecord().openCode);

  // a second page of one instrument is kept once
  CQVChildFrame* again = OpenTechnicalPage("AUTD");
  ASSERT_NE(nullptr, again);
  lastpages::SaveOpenPages(frame_);
  EXPECT_EQ(CString("技术分析-AUTD 技术分析-AU9999"), GetDefaultPageName());
  again->SendMessage(WM_CLOSE);

  // a page closed before the next exit leaves no record nor layout behind
  Active()->SendMessage(WM_CLOSE);
  lastpages::SaveOpenPages(frame_);
  EXPECT_EQ(CString("技术分析-AU9999"), GetDefaultPageName());
  PageInfo gone;
  EXPECT_EQ(PageRead::Invalid, GetLastPageSetSetting()->ReadSavedPageInfo("技术分析-AUTD", gone));
  EXPECT_FALSE(FileExists(platform::NativePath(lastpages::LayoutFile("技术分析-AUTD"))));
  EXPECT_TRUE(FileExists(platform::NativePath(lastpages::LayoutFile("技术分析-AU9999"))));
  EXPECT_EQ(0, messages_);
}

// A new page never saved has no page file, so its record alone would read
// back as a broken one: the exit writes its page file, and the next start
// opens it again between the pages before and after it; without its layout
// file it opens nothing and the pages after it still come back.
TEST_F(LastPagesTest, ANewPageNeverSavedIsSavedAtTheExitAndComesBackWithThePagesAfterIt) {
  ASSERT_NE(nullptr, OpenUserPage("甲页"));
  PageInfo fresh;
  fresh.name = "新页";
  fresh.description = "New";  // as the new-page command leaves its record
  auto* pageTemplate = dynamic_cast<CQVMultiDocTemplate*>(CQVDocManager::FindPageTemplate(26043));
  ASSERT_NE(nullptr, pageTemplate);
  ASSERT_NE(nullptr, pageTemplate->OpenDocumentFile(nullptr, TRUE, &fresh));
  Active()->ApplyPageInfo(ToFramePage(fresh), true);
  ASSERT_NE(nullptr, OpenUserPage("乙页"));
  ASSERT_FALSE(FileExists(platform::NativePath(fresh.GetPageFilePath(".qte"))));
  lastpages::SaveOpenPages(frame_);
  EXPECT_EQ(CString("乙页 新页 甲页"), GetDefaultPageName());
  EXPECT_TRUE(FileExists(platform::NativePath(fresh.GetPageFilePath(".qte")))) << "the new page's own file";
  CloseAll();
  ASSERT_TRUE(Pages().empty());
  EXPECT_TRUE(lastpages::RestoreOpenPages());
  EXPECT_EQ((std::vector<std::string>{"甲页", "新页", "乙页"}), Pages());
  EXPECT_EQ(0, messages_);
  // its layout file gone, the new page opens nothing; the page after it
  // still comes back
  CloseAll();
  ASSERT_TRUE(::DeleteFileA(lastpages::LayoutFile("新页")));
  EXPECT_TRUE(lastpages::RestoreOpenPages());
  EXPECT_EQ((std::vector<std::string>{"甲页", "乙页"}), Pages());
}
