// The page frames of the program host their page trees: a page file opened
// through a page template rebuilds its split pages and containers inside the
// frame's view, the pages find their frame (page array, numbers, the active
// frame), a closed root split hands the view its kept half, the file saved
// again holds the same bytes, and the frame's host goes with its view.
#include <gtest/gtest.h>

#include <string>

#include "page_layouts.h"
#include "platform/paths.h"
#include "platform/user_test.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/views/PageDocuments.h"
#include "quotation/views/PageHost.h"
#include "quotation/views/PageInfoSetting.h"
#include "quotation/views/PageRecords.h"
#include "quotation/views/TabManagerView.h"

namespace {

class PageHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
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
    templ_ = new CQVMultiDocTemplate(RUNTIME_CLASS(CPageDocView));
    templ_->LoadTemplate();
    InstallPageHosting();
    platform::test::SetMessageBoxHandler([](const std::string&, const std::string&, UINT) { return IDOK; });
  }
  void TearDown() override {
    templ_->CloseAllDocuments(TRUE);
    delete templ_;
    frame_->DestroyWindow();
    app_.m_pMainWnd = nullptr;
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    RemovePageHosting();
    platform::test::SetMessageBoxHandler(nullptr);
    qshell::ClearOpenPages();
    qshell::SetFrameHooks(qshell::FrameHooks());
    qshell::RecordActiveChildFrame(nullptr);
  }
  // The page store holds the record (automatic zoom on, as records start),
  // its page file the nested page; its frame opened.
  CQVChildFrame* OpenNested(const PageInfo& record) {
    if (!GetPageInfoSetting()->WritePageInfo(&record, true)) return nullptr;
    if (!WriteNestedPageFile(record.GetPageFilePath(".qte"))) return nullptr;
    return templ_->OpenPageRecord(&record);
  }
  static CPageDocView* ViewOf(CQVChildFrame* frame) {
    return frame ? dynamic_cast<CPageDocView*>(frame->CMDIChildWnd::GetActiveView()) : nullptr;
  }

  TempProgramFolder folder_;
  CWinApp app_{"Quotation"};
  CMainFrame* frame_ = nullptr;
  CQVMultiDocTemplate* templ_ = nullptr;
};

}  // namespace

TEST_F(PageHostTest, AnOpenedPageFileRebuildsItsTreeInTheFrameAndSavesTheSameBytes) {
  PageInfo record;
  record.name = "拆分页面";
  CQVChildFrame* frame = OpenNested(record);
  ASSERT_NE(nullptr, frame);
  CPageDocView* view = ViewOf(frame);
  ASSERT_TRUE(view && view->Page());
  CViewCutPage* root = view->Page();
  EXPECT_EQ(NestedPageShape, PageShape(DescribePageLayout(root)));
  // the pages know their frame: its page array numbered depth first
  CPageHost* host = FindPageHost(frame);
  ASSERT_NE(nullptr, host);
  EXPECT_EQ(host, root->GetFrameState());
  EXPECT_EQ(host, root->m_pSecondPage->GetFrameState());
  std::vector<int> ids;
  for (CViewCutPage* page : host->pages) ids.push_back(page->GetPageId());
  EXPECT_EQ((std::vector<int>{2, 3, 4, 5}), ids);
  // the linked pages are every page of the frame, found by their numbers
  std::vector<int> linked;
  EXPECT_EQ(4, root->GetLinkedPageIds(linked));
  EXPECT_EQ(root->m_pSecondPage, root->FindPageById(5));
  // a page of the active frame says so; the halves fill the frame's view
  EXPECT_EQ(1, root->m_pFirstPage->SendMessage(cutpage::IsActiveFrameMessage));
  CRect client, page;
  view->GetClientRect(&client);
  root->GetClientRect(&page);
  EXPECT_EQ(client.Size(), page.Size());
  // with the record's automatic zoom the halves share the frame's page
  CRect firstHalf, secondHalf;
  root->m_pFirstPage->GetClientRect(&firstHalf);
  root->m_pSecondPage->GetClientRect(&secondHalf);
  EXPECT_GT(firstHalf.Width(), 0);
  EXPECT_GT(secondHalf.Width(), 0);
  EXPECT_LE(firstHalf.Width() + secondHalf.Width(), page.Width());
  // the frame keeps the page box of its pages
  EXPECT_EQ(nullptr, root->GetPageBox());
  root->ShowPageBox(0);
  ASSERT_NE(nullptr, root->GetPageBox());
  EXPECT_EQ(root->GetPageBox(), root->m_pFirstPage->GetPageBox());
  // saved, and opened in a second frame, the page writes the same bytes
  auto* document = dynamic_cast<CQVDoc*>(view->GetDocument());
  ASSERT_NE(nullptr, document);
  ASSERT_TRUE(document->OnSaveDocument(record.GetPageFilePath(".qte")));
  const std::string saved = ReadFileBytes(platform::NativePath(record.GetPageFilePath(".qte")));
  PageInfo other;
  other.name = "拆分页面二";
  ASSERT_TRUE(GetPageInfoSetting()->WritePageInfo(&other, true));
  WriteFileBytes(platform::NativePath(other.GetPageFilePath(".qte")), saved);
  CQVChildFrame* second = templ_->OpenPageRecord(&other);
  ASSERT_NE(nullptr, second);
  ASSERT_NE(frame, second);
  CPageDocView* secondView = ViewOf(second);
  ASSERT_TRUE(secondView && secondView->Page());
  EXPECT_EQ(DescribePageLayout(root), DescribePageLayout(secondView->Page()));
  ASSERT_TRUE(dynamic_cast<CQVDoc*>(secondView->GetDocument())->OnSaveDocument(folder_.Windows("again.qte")));
  EXPECT_EQ(saved, ReadFileBytes(folder_.Native("again.qte")));
}

TEST_F(PageHostTest, ClosingAHalfOfTheRootGivesTheViewTheKeptHalfAndTheHostGoesWithTheFrame) {
  PageInfo record;
  record.name = "关闭半页";
  CQVChildFrame* frame = OpenNested(record);
  ASSERT_NE(nullptr, frame);
  CPageDocView* view = ViewOf(frame);
  ASSERT_TRUE(view && view->Page());
  CViewCutPage* root = view->Page();
  CViewCutPage* left = root->m_pFirstPage;
  ASSERT_EQ(1, root->CollapseToHalf(left));
  EXPECT_EQ(left, view->Page()) << "the kept half is the frame's page now";
  EXPECT_EQ(view, left->GetParent());
  EXPECT_EQ(left, FindPageHost(frame)->frameView);
  CRect client, page;
  view->GetClientRect(&client);
  left->GetClientRect(&page);
  EXPECT_EQ(client.Size(), page.Size());
  EXPECT_EQ("CQVSplitViewBase#2 rows(CQVSplitViewBase#3, CQVSplitViewBase#4)",
            WithoutSizes(DescribePageLayout(view->Page())));
  // the page goes, and its host with it
  const HWND window = frame->GetSafeHwnd();
  frame->DestroyWindow();
  EXPECT_FALSE(::IsWindow(window));
  EXPECT_EQ(nullptr, FindPageHost(frame));
}
