// The web page view: its address commands, the host window that stands in
// for the browser (it shows the address and loads nothing), the back list
// and the keys that go to the keyboard wizard.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>

#include "quotation/views/HtmlView.h"
#include "quotation/views/tests/page_frame.h"

namespace html_view_tests {

TEST(HtmlViewAddresses, TheCommandWordsOfAnAddressAreFoundAfterTheirSeparators) {
  struct Case {
    const char* url;
    const char* key;
    const char* separator;
    const char* expected;
  };
  const Case cases[] = {
      {"http://a/b/QelExpressCommand12", "QelExpressCommand", "-", "12"},
      {"http://a/b?qelexpresscommandX", "QelExpressCommand", "-", "X"},
      {"http://a/QelExpressCommand/page.htm", "QelExpressCommand", "-", ""},
      {"http://a/b/c.htm", "", "-", "c.htm"},
      {"http://a/b=c=d", "", "=", "d"},
      {"nothing", "", "=", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CString(c.expected), htmlview::ExtractUrlCommand(c.url, c.key, c.separator)) << c.url;
  EXPECT_EQ(CString("QelAddUsrCommand="), htmlview::ParseUrlQuery("x.htm?QelAddUsrCommand=5&second"));
  EXPECT_EQ(CString(), htmlview::ParseUrlQuery("x.htm?QelAddUsrCommand=5"));
  EXPECT_EQ(CString(), htmlview::ParseUrlQuery("x.htm&a?b"));
}

class HtmlViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    htmlview::ResetNavigations();
    view_ = new CQVHtmlView;
    ASSERT_TRUE(view_->CreateView(&frame_, CRect(0, 0, 400, 300), 1));
    view_->OnInitialUpdate();
  }
  void TearDown() override {
    view_->DestroyWindow();
    delete view_;
    htmlview::ResetNavigations();
  }
  pagetest::PageFrame frame_;
  CQVHtmlView* view_ = nullptr;
};

// The home page opens without the command check (the first navigation of
// the run); then a command address is never navigated to, the query
// command of the user is cancelled only with a second parameter, plain
// addresses are shown, and Escape goes back.
TEST_F(HtmlViewTest, CommandAddressesAreCancelledAndOthersShownInTheHost) {
  ASSERT_NE(nullptr, view_->BrowseWnd());
  EXPECT_TRUE(view_->HomeShown());
  EXPECT_NE(-1, view_->BrowseWnd()->Shown().Find("webmenu.htm"));
  struct Case {
    const char* url;
    bool shown;
  };
  const Case cases[] = {
      {"http://info/page.htm", true},
      {"http://info/QelExpressCommand=26201", false},
      {"http://info/x.asp?QelAddUsrCommand=1&name", false},
      {"http://info/x.asp?QelAddUsrCommand=1", true},
      {"http://info/x.asp?QelHttpConnectCommand1&a", false},
      {"http://info/x.asp?QelDownIndexCommandZ&a", false},
      {"http://info/other.htm", true},
  };
  for (const Case& c : cases) {
    const CString before = view_->BrowseWnd()->Shown();
    EXPECT_EQ(c.shown, view_->Navigate(c.url)) << c.url;
    EXPECT_EQ(c.shown ? CString(c.url) : before, view_->BrowseWnd()->Shown()) << c.url;
    EXPECT_EQ(CString(c.url), htmlview::LastNavigation()) << "every address is recorded";
  }
  EXPECT_EQ(4u, view_->History().size());
  view_->BrowseWnd()->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(CString("http://info/x.asp?QelAddUsrCommand=1"), view_->BrowseWnd()->Shown());
  EXPECT_EQ(0, view_->BrowseWnd()->SendMessage(WM_RBUTTONUP, 0, 0)) << "no context menu";
}

}  // namespace html_view_tests
