// The modification and confirmation dialogs through their windows: values
// typed and checked, market orders without a price, the confirmation option
// written back, and a confirmation box that grows with its text.
#include <gtest/gtest.h>

#include <functional>

#include "client/business/tests/fill.h"
#include "client/business/tests/support.h"
#include "client/foundation/ConfigMgr.h"
#include "client/panels/ConfirmDlg.h"
#include "client/panels/ModifyOrderDlg.h"
#include "client/panels/PanelsResource.h"
#include "client/foundation/MessageBoxSeam.h"
#include "platform/user_test.h"
#include "support.h"

namespace {

using platform::test::FindControl;
using platform::test::Text;

// The edit inside a spin edit of the dialog.
HWND EditOf(HWND dialog, int id) { return ::GetWindow(FindControl(dialog, id), GW_CHILD); }

// Each test alters the prepared order if it needs to, hands Run a list of steps that act as the
// user inside the modal loop, and then checks the dialog's result together with result_order.
class ModifyDialogTest : public ::testing::Test {
 protected:
  // The tables and the quote cache are reached through shared instances, so they are emptied
  // before the instrument is added; clearing them afterwards would take away the quote whose 90
  // and 110 the dialog shows as its limits.
  void SetUp() override {
    panelstest::ResetOptions();
    tablefill::ResetTables();
    CQuoteCache::Instance().Clear();
    panelstest::AddInstWithQuote("Au(T+D)", 100, 99.9, 100.1, 90, 110);
    order.key = InstKey("Au(T+D)");
    order.tradeType.Set(1, 3);
    order.price = 100.5;
    order.amount = 3;
    order.orderCmd = "0";
    order.localOrderNo = "L1";
    order.orderNo = "O1";
  }
  void TearDown() override {
    platform::test::SetModalHandler(nullptr);
    tablefill::ResetTables();
    CQuoteCache::Instance().Clear();
  }
  // Runs the dialog; each step gets the modal window at one idle moment.
  int Run(std::vector<std::function<void(HWND)>> steps) {
    size_t next = 0;
    platform::test::SetModalHandler([&](HWND modal) {
      // The index moves on before the step runs, so a box opened during a step gets the following
      // one. Idle moments after the last step do nothing, so the steps must end the dialog
      // themselves.
      if (next < steps.size()) steps[next++](modal);
    });
    CModifyOrderDlg dialog;
    dialog.SetOrder(order);
    const int result = int(dialog.DoModal());
    // The handler holds references to next and steps, which die with this call, so it is removed
    // before returning.
    platform::test::SetModalHandler(nullptr);
    result_order = dialog.GetOrder();
    return result;
  }
  static void Set(HWND dialog, int id, const char* text) { ::SetWindowText(EditOf(dialog, id), text); }
  static void Ok(HWND dialog) { ::SendMessage(dialog, WM_COMMAND, IDOK, 0); }
  // OK handled after the step returns, so that a box it opens gets the next step.
  static void PostOk(HWND dialog) { ::PostMessage(dialog, WM_COMMAND, IDOK, 0); }
  OrderRecord order;
  OrderRecord result_order;
  // As a fixture member it is built before SetUp and destroyed after TearDown, so the options are
  // reset and written within its lifetime.
  businesstest::ProgramFolderScope folder;
};

TEST_F(ModifyDialogTest, NewValuesComeBackAndBadOnesAreRefused) {
  // The handles are noted while the dialog is open and later only compared as values, since the
  // windows are gone by then.
  HWND focusAfterPrice = nullptr, focusAfterAmount = nullptr, priceEdit = nullptr, amountEdit = nullptr;
  std::string limits;
  const int result = Run({
      [&](HWND d) {
        EXPECT_EQ(Text(EditOf(d, IDC_MODIFY_AMOUNT)), "3");
        EXPECT_EQ(Text(EditOf(d, IDC_MODIFY_PRICE)), "100.50");
        limits = Text(FindControl(d, IDC_MODIFY_UP_LIMIT)) + " " + Text(FindControl(d, IDC_MODIFY_DOWN_LIMIT));
        amountEdit = EditOf(d, IDC_MODIFY_AMOUNT);
        priceEdit = EditOf(d, IDC_MODIFY_PRICE);
        Set(d, IDC_MODIFY_AMOUNT, "0");
        // Ok sends the message and returns after it was handled, so the focus read next shows
        // where the refusal put it.
        Ok(d);
        focusAfterAmount = ::GetFocus();
        Set(d, IDC_MODIFY_AMOUNT, "5");
        // 120 lies above the upper limit of 110, so OK leaves the dialog open; 101.126 is within
        // 90 to 110 and comes back rounded to 101.13.
        Set(d, IDC_MODIFY_PRICE, "120");
        Ok(d);
        focusAfterPrice = ::GetFocus();
        Set(d, IDC_MODIFY_PRICE, "101.126");
        Ok(d);
      },
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(limits, "<=110.00 >=90.00");
  EXPECT_EQ(focusAfterAmount, amountEdit);
  EXPECT_EQ(focusAfterPrice, priceEdit);
  EXPECT_EQ(MessageBoxStandIn::LastText(), "报单价格不在涨跌范围之内！");
  EXPECT_EQ(result_order.amount, 5);
  EXPECT_NEAR(result_order.price, 101.13, 1e-6);
  EXPECT_EQ(result_order.localOrderNo, "L1");
}

TEST_F(ModifyDialogTest, MarketOrdersKeepTheirPriceWhateverTheLimits) {
  // With this instruction the price edit is disabled and shows "--", so OK passes although 500 is
  // above 110, and the price returns unchanged.
  order.orderCmd = "4";
  order.price = 500;  // outside the limits
  bool enabled = true;
  std::string shown;
  EXPECT_EQ(Run({[&](HWND d) {
              shown = Text(EditOf(d, IDC_MODIFY_PRICE));
              enabled = ::IsWindowEnabled(EditOf(d, IDC_MODIFY_PRICE));
              Set(d, IDC_MODIFY_AMOUNT, "2");
              Ok(d);
            }}),
            IDOK);
  EXPECT_EQ(shown, "--");
  EXPECT_FALSE(enabled);
  EXPECT_EQ(result_order.amount, 2);
  EXPECT_DOUBLE_EQ(result_order.price, 500);
}

TEST_F(ModifyDialogTest, TheConfirmationCanBeSwitchedOff) {
  CConfigMgr::Instance().m_ModifyOrderConfirm = true;
  std::string title, body;
  EXPECT_EQ(Run({[&](HWND d) { PostOk(d); },
                 [&](HWND box) {
                   title = Text(box);
                   body = Text(FindControl(box, IDC_CONFIRM_BODY));
                   ::CheckDlgButton(box, IDC_CONFIRM_NO_ASK, BST_CHECKED);
                   Ok(box);
                 }}),
            IDOK);
  EXPECT_EQ(title, "改单");
  EXPECT_EQ(body, "改单: 价格:100.50 手数:3\r\n");
  EXPECT_FALSE(CConfigMgr::Instance().m_ModifyOrderConfirm);
  EXPECT_EQ(panelstest::UserOption("ModifyOrderConfirm"), "0");
  // The next modification asks nothing; a cancelled confirmation cancels.
  int boxes = 0;
  // The option is now off, so OK ends the dialog directly and the second step, which would count a
  // box, is never reached.
  EXPECT_EQ(Run({[&](HWND d) { PostOk(d); }, [&](HWND) { ++boxes; }}), IDOK);
  EXPECT_EQ(boxes, 0);
  // The first run switched the option off, so it is set again to bring the box back for the
  // cancelling run.
  CConfigMgr::Instance().m_ModifyOrderConfirm = true;
  EXPECT_EQ(Run({[&](HWND d) { PostOk(d); }, [&](HWND box) { ::SendMessage(box, WM_COMMAND, IDCANCEL, 0); }}),
            IDCANCEL);
  EXPECT_TRUE(CConfigMgr::Instance().m_ModifyOrderConfirm);
}

TEST(ConfirmDialog, GrowsWithItsTextAndHidesTheCheckWhenAsked) {
  std::string longText;
  for (int i = 0; i < 30; ++i) longText += "撤单: 报单号1000" + std::to_string(i) + "\r\n";
  struct Seen {
    RECT body, ok, client;
    bool checkVisible;
  };
  std::vector<Seen> seen;
  platform::test::SetModalHandler([&](HWND box) {
    Seen s;
    HWND body = FindControl(box, IDC_CONFIRM_BODY);
    ::GetWindowRect(body, &s.body);
    ::GetWindowRect(FindControl(box, IDOK), &s.ok);
    ::GetClientRect(box, &s.client);
    s.checkVisible = ::IsWindowVisible(FindControl(box, IDC_CONFIRM_NO_ASK));
    seen.push_back(s);
    ::SendMessage(box, WM_COMMAND, IDCANCEL, 0);
  });
  // The first pass shows the long text with the check box, the second the short text without it,
  // which fixes the order of seen[0] and seen[1].
  for (bool check : {true, false}) {
    CConfirmDlg box(nullptr, check);
    box.SetText("撤单", check ? longText : "短");
    EXPECT_EQ(box.DoModal(), IDCANCEL);
    EXPECT_TRUE(box.ask_again);
  }
  platform::test::SetModalHandler(nullptr);
  // An assertion that ends the test here keeps the indexing below within the vector.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[0].checkVisible);
  EXPECT_FALSE(seen[1].checkVisible);
  // Thirty lines stand whole above the OK button, and the box is taller
  // than the short one.
  EXPECT_GT(seen[0].body.bottom - seen[0].body.top, 30 * 10);
  // Both rectangles are in screen coordinates and so can be compared directly; the client
  // rectangles start at zero, so their bottom is the height.
  EXPECT_LE(seen[0].body.bottom, seen[0].ok.top);
  EXPECT_GT(seen[0].client.bottom, seen[1].client.bottom + 200);
}

}  // namespace
