// The unread bulletins against the trading server on loopback: the list of
// the login answer, each bulletin opened through the bulletin query with
// its text decoded into the detail view and then dropped from the list, a
// failed query keeping its row, and the list closing when the last is read.
#include <gtest/gtest.h>

#include "client/business/tests/support.h"
#include "client/controls/tests/support.h"
#include "client/foundation/AppContext.h"
#include "client/panels/BulletinDlgs.h"
#include "client/panels/PanelsResource.h"
#include "client/foundation/MessageBoxSeam.h"
#include "platform/user_test.h"
#include "support.h"

namespace pt = platform::test;

namespace {

std::string BulletinField(const std::string& line, const std::string& key) {
  const std::string mark = "#" + key + "=";
  const std::size_t at = line.find(mark);
  // An absent key gives a mark of its own, so a field sent empty ("") can be told from one not
  // sent.
  if (at == std::string::npos) return "<none>";
  const std::size_t start = at + mark.size();
  // For the last field find returns npos; npos - start is still longer than the rest, so substr
  // runs to the end of the line.
  return line.substr(start, line.find('#', start) - start);
}

std::string BulletinText(HWND window) {
  char text[512] = {};
  ::GetWindowText(window, text, sizeof text);
  return text;
}

// The first bulletin's text: UTF-8 bytes in percent form, a line break and
// a blank.
const char kAnswer[] =
    "@code=00000000\n"
    "rsp_msg=查询成功\n"
    "@list alm_result\n"
    "7|开市通知|%E5%85%AC%E5%91%8A%0Aline+two|20261215 10:00\n"
    "8|second|x|20261216 09:00\n"
    "@end\n";

class BulletinsTest : public businesstest::ServerTest {
 protected:
  void SetUp() override {
    businesstest::ServerTest::SetUp();
    // Returning from the base SetUp does not stop this one, so a skip or a fatal failure there has
    // to be checked here.
    if (IsSkipped() || HasFatalFailure()) return;
    panelstest::ResetOptions();
    MessageBoxStandIn::Reset();
    // A copy is changed, so login keeps its value for TearDown to put back.
    RspLogin unread = login;
    // ｜ ends a field and ∧ ends a row: two rows of id and title.
    unread.alm_noread_bulletin_list.Parse("7｜开市通知｜∧9｜休市安排｜∧", 0);
    CAppContext::Instance().SetLoginInfo(unread);
    server.Answer("8031", kAnswer);
    pt::SetModalHandler([this](HWND modal) {
      shown.push_back({BulletinText(pt::FindControl(modal, IDC_NOTICE_TITLE)),
                       BulletinText(pt::FindControl(modal, IDC_NOTICE_TIME)),
                       BulletinText(pt::FindControl(modal, IDC_NOTICE_CONTENT)), BulletinText(modal)});
      ::SendMessage(modal, WM_COMMAND, IDC_NOTICE_CLOSE, 0);
    });
    ASSERT_TRUE(window.CreateList(&parent));
    window.ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    // The handler captures this, so it must be gone before the fixture is.
    pt::SetModalHandler({});
    if (::IsWindow(window.m_hWnd)) window.DestroyWindow();
    MessageBoxStandIn::Reset();
    CAppContext::Instance().SetLoginInfo(login);
  }
  std::vector<std::vector<std::string>> shown;  // title, time, text, caption
  ParentWindow parent;
  // Declared after parent, so it is built later and destroyed earlier than the window it points
  // to.
  CUnReadBulletinsDlg window{&parent};
};

TEST_F(BulletinsTest, EachOpenedBulletinIsQueriedShownDecodedAndLeavesTheListWhichClosesWhenEmpty) {
  CMulLanListCtl& list = window.GetList();
  ASSERT_EQ(window.GetRowCount(), 2);
  EXPECT_EQ(std::string(list.GetItemText(1, 1)), "休市安排");
  EXPECT_EQ(list.GetSelectionMark(), 0) << "the first row is selected";

  ::SendMessage(window.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_BULLETIN_OPEN, BN_CLICKED), 0);
  std::vector<std::string> requests = server.Requests("8031");
  ASSERT_EQ(requests.size(), 1u) << server.Log();
  EXPECT_EQ(BulletinField(requests[0], "oper_flag"), "1");
  EXPECT_EQ(BulletinField(requests[0], "bulletin_id"), "7");
  EXPECT_EQ(BulletinField(requests[0], "title"), "开市通知");
  EXPECT_EQ(BulletinField(requests[0], "s_exch_date"), "");
  EXPECT_EQ(BulletinField(requests[0], "e_exch_date"), "");
  // The answer holds rows 7 and 8, yet one detail window opened.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0][0], "开市通知");
  EXPECT_EQ(shown[0][1], "20261215 10:00");
  EXPECT_EQ(shown[0][2], "公告\r\nline two") << "UTF-8 to GBK, %0A a line break, + a blank";
  EXPECT_EQ(shown[0][3], "公告详情");
  ASSERT_EQ(window.GetRowCount(), 1);
  EXPECT_EQ(std::string(list.GetItemText(0, 0)), "9");
  EXPECT_TRUE(window.IsWindowVisible());

  // A failed query keeps the row and says so.
  server.Answer("8031", "@code=HJ803101\nrsp_msg=无此公告\n");
  MessageBoxStandIn::SetAnswer(IDOK);
  // Counted beforehand, since the last text alone could stem from an earlier box.
  const int boxes = MessageBoxStandIn::Count();
  window.OpenSelected();
  EXPECT_EQ(window.GetRowCount(), 1);
  // The box speaks of a timeout, not of the answer's own rsp_msg.
  EXPECT_EQ(MessageBoxStandIn::LastText(), "交易超时");
  EXPECT_GE(MessageBoxStandIn::Count(), boxes + 1);
  EXPECT_EQ(shown.size(), 1u);

  // An answer without rows opens nothing but still drops the row: the
  // last one read, the list closes.
  server.Answer("8031", "@code=00000000\nrsp_msg=ok\n");
  // A hand-made double click reaches the window's notify path, the third way in after the button
  // and OpenSelected.
  NMITEMACTIVATE activate{};
  activate.hdr.hwndFrom = list.m_hWnd;
  activate.hdr.idFrom = kListControlId;
  activate.hdr.code = NM_DBLCLK;
  activate.iItem = 0;
  ::SendMessage(window.m_hWnd, WM_NOTIFY, kListControlId, LPARAM(&activate));
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(window.GetRowCount(), 0);
  EXPECT_FALSE(window.IsWindowVisible());
  // One query each for the button, the failed attempt and the double click: the failure was not
  // repeated.
  EXPECT_EQ(server.Requests("8031").size(), 3u);
}

TEST_F(BulletinsTest, NothingSelectedAsksForASelectionAndSendsNothing) {
  window.GetList().SetSelectionMark(-1);
  MessageBoxStandIn::SetAnswer(IDOK);
  window.OpenSelected();
  EXPECT_EQ(MessageBoxStandIn::LastText(), "当前没有选中项！");
  EXPECT_TRUE(server.Requests("8031").empty());
  EXPECT_EQ(window.GetRowCount(), 2);
}

TEST(BulletinRowsTest, RowsNeedFourFieldsAndTheirTextIsDecoded) {
  ArrayListMsg result;
  // Row 2 has three fields and is dropped; in row 3 %41 becomes A, while %4 lacks its second
  // digit.
  result.Parse("1｜a｜x+y%0Az｜t1｜∧2｜short｜text｜∧3｜b｜%41%4｜t3｜∧", 0);
  const std::vector<BulletinRow> rows = BulletinRows(result);
  ASSERT_EQ(rows.size(), 2u) << "the three-field row is left out";
  EXPECT_EQ(rows[0].id, "1");
  EXPECT_EQ(rows[0].content, "x y\r\nz");
  EXPECT_EQ(rows[0].publishTime, "t1");
  EXPECT_EQ(rows[1].id, "3");
  EXPECT_EQ(rows[1].content, "A%4") << "a cut escape stays as it is";
}

}  // namespace
