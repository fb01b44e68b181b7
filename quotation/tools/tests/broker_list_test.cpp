// The broker window over a broker table of its own: the seats, the
// request, and the answer's blocks and entries as the lists show them.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/user_test.h"
#include "quotation/foundation/stocks/HongKongData.h"
#include "quotation/tools/BrokerList.h"
#include "support.h"

using tooltest::Rows;

namespace {

using Strings = std::vector<std::string>;

void Put(std::string& bytes, const void* data, size_t size) { bytes.append(static_cast<const char*>(data), size); }

// An answer of blocks: a seat and its entries (code, buy, level, orders).
struct Entry {
  const char* code;
  bool buy;
  int8_t level, orders;
};
// Lays out a 16-byte header, the block count at 16, then for each block a 4-byte seat, a 4-byte
// entry count and the entries. The first block thus has its seat at 20, its entry count at 24 and
// its first entry at 28. A `claimed` of 0 or more replaces the true block count.
std::string Answer(const std::vector<std::pair<const char*, std::vector<Entry>>>& blocks, int32_t claimed = -1) {
  std::string bytes(16, '\0');
  bytes[0] = 0x05;
  bytes[1] = 0x08;
  const int32_t count = claimed >= 0 ? claimed : static_cast<int32_t>(blocks.size());
  Put(bytes, &count, 4);
  for (const auto& [seat, entries] : blocks) {
    bytes.append(seat, 4);
    const int32_t n = static_cast<int32_t>(entries.size());
    Put(bytes, &n, 4);
    for (const Entry& entry : entries) {
      CodeInfo code;
      // The whole struct is copied into the answer below, so padding and unset fields must be zero
      // and not leftover stack bytes.
      memset(&code, 0, sizeof code);
      code.type = static_cast<short>(0x2101);
      strncpy(code.code, entry.code, sizeof code.code);
      Put(bytes, &code, sizeof code);
      bytes.push_back(entry.buy ? 1 : 0);
      bytes.push_back(static_cast<char>(entry.level));
      bytes.push_back(static_cast<char>(entry.orders));
      bytes.push_back(0);
    }
  }
  return bytes;
}

}  // namespace

// The steps build on each other: the seat accepted by ShowSeat decides which block of the answer
// is shown, and the cut answer arrives while the lists still hold rows.
TEST(BrokerList, FollowsTheSeatsOfABrokerAndShowsTheMatchingBlocks) {
  tooltest::ProgramFolder folder;
  tooltest::WriteBytes(folder.Setting("broker.ini"),
                       "[BROKER]\nNUM=1\n[DETAIL]\nNC0=汇丰\nNE0=HSBC\nCS0=1000\nCE0=1002\n");
  FreeHKBrokerList(true);
  std::vector<std::string> told;
  platform::test::SetMessageBoxHandler([&](const std::string& text, const std::string&, UINT) {
    told.push_back(text);
    return IDOK;
  });
  tooltest::HostFrame host;
  CDlgBrokerList* window = nullptr;
  // The window gets the address of the pointer that holds it. After WM_CLOSE that pointer is
  // expected to be null, so the test neither deletes the window nor uses it again.
  window = new CDlgBrokerList(&host, &window);
  ASSERT_TRUE(::IsWindow(window->GetSafeHwnd()));
  EXPECT_EQ(0, window->ShowSeat("9999", true));
  EXPECT_EQ((Strings{"无此经纪席位号，请校对后重新输入!"}), told);
  EXPECT_EQ(1, window->ShowSeat("1001", false));
  EXPECT_EQ(4, window->Seats().GetCount()) << "All and three seats";
  EXPECT_EQ(1, window->RequestsSent());
  const std::vector<uint8_t> request = window->BuildRequest();
  ASSERT_EQ(24u, request.size());
  EXPECT_EQ(0x05, request[0]);
  EXPECT_EQ(0x08, request[1]);
  EXPECT_EQ(1, request[16]);
  EXPECT_EQ("1001", std::string(reinterpret_cast<const char*>(request.data() + 20), 4));

  // Each entry to be left out fails on one point: 00005 has 3 orders but stands under seat 1000,
  // while 00001 stands under 1001 but has 0 orders.
  const std::string answer =
      Answer({{"1000", {{"00005", true, 1, 3}}},
              {"1001", {{"00700", true, 2, 4}, {"00941", false, -1, 2}, {"00001", true, 1, 0}}}});
  window->TakeAnswer(reinterpret_cast<const uint8_t*>(answer.data()), answer.size());
  EXPECT_EQ((Strings{"00700"}), Rows(window->Buys())) << "only the current seat's block, no zero orders";
  EXPECT_EQ((Strings{"2"}), Rows(window->Buys(), 2));
  EXPECT_EQ((Strings{"00941"}), Rows(window->Sells()));
  EXPECT_EQ((Strings{"-1"}), Rows(window->Sells(), 2));
  platform::test::SaveWindowPNG(window->GetSafeHwnd(), "/tmp/qtools-broker.png");

  // a block that claims more entries than the answer holds ends the walk
  std::string cut = Answer({{"1001", {{"00700", true, 2, 4}}}});
  // Offset 24 is the first block's entry count: 16 bytes of header, 4 of block count, 4 of seat.
  int32_t lie = 1000;
  memcpy(&cut[24], &lie, 4);
  window->TakeAnswer(reinterpret_cast<const uint8_t*>(cut.data()), cut.size());
  // The one entry that is there in full is not shown either, and the 00700 left from the earlier
  // answer must be gone.
  EXPECT_TRUE(Rows(window->Buys()).empty());
  window->SendMessage(WM_CLOSE);
  EXPECT_EQ(nullptr, window);
  platform::test::SetMessageBoxHandler(nullptr);
  FreeHKBrokerList(true);
}

// The hidden default button takes the typed seat on its click (Enter), not
// on its drawn press, release or double click.
TEST(BrokerList, TheTypedSeatIsTakenOnTheEnterButtonsClickOnly) {
  tooltest::ProgramFolder folder;
  tooltest::WriteBytes(folder.Setting("broker.ini"),
                       "[BROKER]\nNUM=1\n[DETAIL]\nNC0=汇丰\nNE0=HSBC\nCS0=1000\nCE0=1002\n");
  FreeHKBrokerList(true);
  std::vector<std::string> told;
  platform::test::SetMessageBoxHandler([&](const std::string& text, const std::string&, UINT) {
    told.push_back(text);
    return IDOK;
  });
  tooltest::HostFrame host;
  CDlgBrokerList* window = nullptr;
  window = new CDlgBrokerList(&host, &window);
  ASSERT_TRUE(::IsWindow(window->GetSafeHwnd()));
  // The seat is typed before any notice is sent, so a notice wrongly taken as Enter would find a
  // valid seat and send a request.
  window->SetDlgItemText(CDlgBrokerList::SeatEdit, "1001");
  const LPARAM button = (LPARAM)::GetDlgItem(window->GetSafeHwnd(), CDlgBrokerList::EnterButton);
  ASSERT_NE(0, button);
  // All three notices carry the button's id and differ from a click only in the high word of
  // wParam, so a handler going by the id alone would fail here.
  for (WORD notice : {BN_HILITE, BN_UNHILITE, BN_DOUBLECLICKED})
    window->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgBrokerList::EnterButton, notice), button);
  EXPECT_EQ(0, window->RequestsSent());
  // Before a seat is taken the list lacks even its "All" line.
  EXPECT_EQ(0, window->Seats().GetCount());
  window->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgBrokerList::EnterButton, BN_CLICKED), button);
  EXPECT_EQ(1, window->RequestsSent());
  EXPECT_EQ(4, window->Seats().GetCount()) << "All and three seats";
  EXPECT_TRUE(told.empty());
  window->SendMessage(WM_CLOSE);
  EXPECT_EQ(nullptr, window);
  platform::test::SetMessageBoxHandler(nullptr);
  FreeHKBrokerList(true);
}
