// The banks' transfer limits table: its layout and scroll arithmetic, and
// the dialog opened by the account opening's card page for the K006 answer
// of the simulated trading server, with short, long and empty tables.
#include "client/services/tests/AccountFixture.h"

#include "client/services/AccountResource.h"
#include "client/services/AcctVerifyDlg.h"
#include "client/services/BankTradeInfoDlg.h"
#include "client/services/ServicesResource.h"

using accounttest::AccountWindows;

namespace {

TEST(BankLimitsArithmetic, ControlsMoveWithTheRowsPastFifteenAndStopAtTheirLimits) {
  using namespace banklimits;
  struct Case {
    int top, height, rows, limit, placed;
  } cases[] = {
      {300, 20, 0, kOkBottom, 300},  {300, 20, 15, kOkBottom, 300},   {300, 20, 16, kOkBottom, 315},
      {300, 20, 36, kOkBottom, 615}, {300, 20, 37, kOkBottom, 630},   {300, 20, 38, kOkBottom, 625},
      {300, 20, 40, kOkBottom, 625}, {280, 16, 40, kNoteBottom, 606},
  };
  for (const Case& c : cases) EXPECT_EQ(PlacedTop(c.top, c.height, c.rows, c.limit), c.placed) << c.rows << " rows";
  struct Scroll {
    int code, thumb, position, expected;
  } scrolls[] = {
      {SB_LINEDOWN, 0, 0, 1}, {SB_LINEUP, 0, 0, 0},         {SB_PAGEDOWN, 0, 10, 310},       {SB_PAGEDOWN, 0, 300, 351},
      {SB_PAGEUP, 0, 100, 0}, {SB_THUMBTRACK, 120, 5, 120}, {SB_THUMBPOSITION, 999, 5, 351}, {SB_BOTTOM, 0, 3, 351},
      {SB_TOP, 0, 200, 0},    {SB_ENDSCROLL, 0, 42, 42},
  };
  for (const Scroll& s : scrolls)
    EXPECT_EQ(NextPosition(s.code, s.thumb, s.position, 300, 351), s.expected) << "code " << s.code;
}

std::string Limits(int rows) {
  std::string text = "@code=00000000\nrsp_msg=查询成功\n@table htm_bank_list\nbank_name|trade_amt|day_trade_amt\n";
  for (int i = 0; i < rows; ++i) text += "银行" + std::to_string(100 + i) + "|" + std::to_string(i % 7 + 1) + "|50\n";
  return text + "@end\n";
}

class BankLimitsWindow : public AccountWindows {
 protected:
  void SetUp() override {
    Start(false);
    StartApi();
    m_server.Answer("1001", "@code=00000000\nrsp_msg=查询成功\n");
  }
  // Opens the card page, clicks its limits picture and runs `body` in the
  // limits dialog the click opens.
  void OpenLimits(int rows, const std::function<void(CBankTradeInfoDlg&)>& body) {
    m_server.Answer("K006", Limits(rows));
    CAcctVerifyDlg page;
    bool clicked = false, shown = false;
    platform::test::SetModalHandler([&](HWND m) {
      if (m == page.GetSafeHwnd()) {
        if (clicked) {
          ::EndDialog(m, IDCANCEL);
          return;
        }
        clicked = true;
        ::PostMessage(m, WM_COMMAND, MAKEWPARAM(IDC_VERIFY_LIMITS, STN_CLICKED),
                      reinterpret_cast<LPARAM>(::GetDlgItem(m, IDC_VERIFY_LIMITS)));
        return;
      }
      auto* limits = dynamic_cast<CBankTradeInfoDlg*>(CWnd::FromHandlePermanent(m));
      if (!limits || shown) return;
      shown = true;
      body(*limits);
      ::UpdateWindow(m);
      limits->EndDialog(IDOK);
    });
    const UINT_PTR tick = SetTimer(nullptr, 0, 20, nullptr);
    page.DoModal();
    KillTimer(nullptr, tick);
    platform::test::SetModalHandler({});
    EXPECT_TRUE(shown) << "the card page opened the limits dialog";
  }
};

TEST_F(BankLimitsWindow, LongTablesMoveTheControlsToTheirLimitsAndScroll) {
  CRect templateOk, templateNote;
  std::string note;
  OpenLimits(0, [&](CBankTradeInfoDlg& d) {
    EXPECT_EQ(platform::test::Text(d.m_hWnd), "银行每日额度信息");
    EXPECT_EQ(d.Table().Rows(), 0);
    templateOk = Place(&d, IDOK);
    templateNote = Place(&d, IDC_BL_NOTE);
    note = Text(&d, IDC_BL_NOTE);
  });
  EXPECT_EQ(note, "注意：该限额仅供参考，因各银行政策可能有调整，请以实际支付限额为准。");
  OpenLimits(15, [&](CBankTradeInfoDlg& d) {
    EXPECT_EQ(Place(&d, IDOK), templateOk);
    EXPECT_EQ(Place(&d, IDC_BL_NOTE), templateNote);
    EXPECT_EQ(d.Table().GetCellText(0, 15), "15");
  });
  OpenLimits(40, [&](CBankTradeInfoDlg& d) {
    EXPECT_EQ(Place(&d, IDOK).bottom, banklimits::kOkBottom);
    EXPECT_EQ(Place(&d, IDC_BL_NOTE).bottom, banklimits::kNoteBottom);
    EXPECT_EQ(Place(&d, IDOK).Height(), templateOk.Height());
    // The numbers count from 1 in answer order; the cells as they came.
    EXPECT_EQ(d.Table().GetCellText(0, 1), "1");
    EXPECT_EQ(d.Table().GetCellText(0, 40), "40");
    EXPECT_EQ(d.Table().GetCellText(1, 40), "银行139");
    EXPECT_EQ(d.Table().GetCellText(2, 40), "5");
    EXPECT_EQ(d.Table().GetCellText(1, 0), "银行名称");
    ASSERT_GT(d.ScrollLimit(), 0);
    d.SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(d.ScrollPosition(), d.ScrollLimit());
    // The window's content moved up with the position.
    EXPECT_EQ(Place(&d, IDOK).bottom, banklimits::kOkBottom - d.ScrollLimit());
    d.SendMessage(WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(d.ScrollPosition(), d.ScrollLimit() - 1);
    d.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_EQ(d.ScrollPosition(), 0) << "turned away: a page up";
    d.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
    EXPECT_GT(d.ScrollPosition(), 0);
  });
}

// The card page's limits control is a picture, not an empty frame: its
// bitmap fits the control and shows on the page in its own colours.
TEST_F(BankLimitsWindow, TheCardPageShowsTheLimitsPicture) {
  CAcctVerifyDlg page;
  bool seen = false;
  platform::test::SetModalHandler([&](HWND m) {
    if (m != page.GetSafeHwnd() || seen) return;
    seen = true;
    HWND control = ::GetDlgItem(m, IDC_VERIFY_LIMITS);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(::GetWindowLong(control, GWL_STYLE) & SS_TYPEMASK, SS_BITMAP);
    HBITMAP image = reinterpret_cast<HBITMAP>(::SendMessage(control, STM_GETIMAGE, IMAGE_BITMAP, 0));
    ASSERT_NE(image, nullptr);
    BITMAP info{};
    ::GetObject(image, sizeof info, &info);
    RECT place{};
    ::GetClientRect(control, &place);
    EXPECT_GT(info.bmWidth, 0);
    EXPECT_LE(info.bmWidth, place.right);
    EXPECT_LE(info.bmHeight, place.bottom);
    // The middle of the picture (its white sign) and a point of its blue
    // ground, as the page shows them.
    ::UpdateWindow(m);
    POINT middle{place.right / 2, place.bottom / 2}, ground{place.right / 2 - 4, place.bottom / 2};
    ::MapWindowPoints(control, m, &middle, 1);
    ::MapWindowPoints(control, m, &ground, 1);
    RECT frame{};
    ::GetWindowRect(m, &frame);
    POINT origin{0, 0};
    ::ClientToScreen(m, &origin);
    const int dx = origin.x - frame.left, dy = origin.y - frame.top;
    EXPECT_EQ(platform::test::WindowPixel(m, middle.x + dx, middle.y + dy), RGB(255, 255, 255));
    EXPECT_EQ(platform::test::WindowPixel(m, ground.x + dx, ground.y + dy), RGB(0x2D, 0x6C, 0xC0));
    ::EndDialog(m, IDCANCEL);
  });
  page.DoModal();
  platform::test::SetModalHandler({});
  EXPECT_TRUE(seen);
}

}  // namespace
