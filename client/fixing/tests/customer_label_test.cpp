// The fixing-price trading windows' customer label inside the real program:
// a ten-digit customer number with a short name of up to ten characters
// (twenty bytes) shows whole, beside the next session's caption.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/business/MenuMgr.h"
#include "client/fixing/FPTradeDlg.h"
#include "client/fixing/FixingInstall.h"
#include "client/fixing/FixingResource.h"
#include "client/foundation/AppContext.h"
#include "client/shell/CorvaneDlg.h"
#include "client/shell/tests/support.h"
#include "fixture.h"
#include "platform/user_test.h"

namespace {

class FixingCustomerLabel : public ::testing::Test {
 protected:
  void SetUp() override { fixingtest::StartClient(m_server, m_folder); }
  void TearDown() override { fixingtest::StopClient(); }

  shelltest::Server m_server;
  std::unique_ptr<shelltest::ClientFolder> m_folder;
};

// Whether each pixel of the label's text row is ink (not the label's
// background), as the label shows it and as the text drawn whole in the
// label's font would be.
struct InkRows {
  std::vector<std::string> shown, whole;
};

InkRows CompareInk(HWND label, const std::string& text) {
  InkRows rows;
  RECT client;
  ::GetClientRect(label, &client);
  HFONT font = reinterpret_cast<HFONT>(::SendMessage(label, WM_GETFONT, 0, 0));
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  HGDIOBJ oldFont = ::SelectObject(memory, font);
  SIZE extent{};
  ::GetTextExtentPoint32(memory, text.c_str(), int(text.size()), &extent);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, extent.cx, client.bottom);
  HGDIOBJ oldBitmap = ::SelectObject(memory, bitmap);
  RECT all{0, 0, extent.cx, client.bottom};
  ::FillRect(memory, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  ::SetBkMode(memory, TRANSPARENT);
  ::SetTextColor(memory, RGB(0, 0, 0));
  ::TextOut(memory, 0, 0, text.c_str(), int(text.size()));
  // the label's background: its bottom right corner, below and beside the text
  const COLORREF paper = platform::test::WindowPixel(label, client.right - 1, client.bottom - 1);
  for (int y = 0; y < client.bottom; ++y) {
    std::string shown, whole;
    for (int x = 0; x < extent.cx; ++x) {
      shown += platform::test::WindowPixel(label, x, y) != paper ? '#' : '.';
      whole += ::GetPixel(memory, x, y) != RGB(255, 255, 255) ? '#' : '.';
    }
    rows.shown.push_back(shown);
    rows.whole.push_back(whole);
  }
  ::SelectObject(memory, oldBitmap);
  ::SelectObject(memory, oldFont);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return rows;
}

TEST_F(FixingCustomerLabel, ANameOfTenCharactersShowsWholeInBothWindows) {
  const std::string name = "上海金银珠宝首饰公司";
  ASSERT_EQ(name.size(), 20u) << "ten GBK characters";
  m_server.Answer("2012",
                  "@code=00000000\noper_flag=7\nmember_no=M001\nmember_id=0001\nacct_no=1000000001\n"
                  "cust_id=1000000001\ncust_abbr=" +
                      name + "\n");
  const std::string text = "1000000001（" + name + "）";
  EXPECT_TRUE(shelltest::RunFromMainLoop(
      [&](CCorvaneDlg& main) {
        for (int command : {kFpTradeCommand, kFpTradeAgCommand}) {
          SCOPED_TRACE(command);
          main.SendMessage(WM_COMMAND, command, 0);
          CWnd* window = main.FindCmdWnd(command);
          ASSERT_NE(window, nullptr);
          CWnd* label = window->GetDlgItem(IDC_FP_CUST);
          ASSERT_EQ(platform::test::Text(label->m_hWnd), text);
          window->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
          const InkRows ink = CompareInk(label->m_hWnd, text);
          for (size_t y = 0; y < ink.shown.size(); ++y) EXPECT_EQ(ink.shown[y], ink.whole[y]) << "row " << y;
          // and the next caption starts beyond it
          CRect cust, next;
          label->GetWindowRect(&cust);
          window->GetDlgItem(IDC_FP_NEXT_LABEL)->GetWindowRect(&next);
          EXPECT_LE(cust.right, next.left);
        }
      },
      nullptr, shelltest::MainEnd::kExitCommand));
}

}  // namespace
