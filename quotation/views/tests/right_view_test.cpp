// The right-hand view in a page frame: the answers the frame hands it
// reach its own objects, not the frame's pages a second time.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <memory>

#include "platform/idtable.h"
#include "quotation/chart/Pane.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/views/ViewRight.h"
#include "quotation/views/tests/page_frame.h"

namespace {

class CountingPane : public CCutBase {
 public:
  CountingPane() : CCutBase(RECT{}) {}
  void OnAnswerData(const void*, CQVView*) override { ++answers; }
  int answers = 0;
};

TEST(RightView, TheFramesAnswerReachesTheRightViewsObjectsAndNotThePagesAgain) {
  pagetest::PageFrame frame;
  CViewCutPage page;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 300, 300), 1));
  CountingPane onPage, onRight;
  page.AddObject(&onPage);
  page.activePane = &onPage;
  frame.state.pages.push_back(&page);
  std::unique_ptr<CWnd> made(CViewRight::MakeInPanel(&frame, 2));
  auto* right = dynamic_cast<CViewRight*>(made.get());
  ASSERT_NE(right, nullptr);
  right->AddObject(&onRight);
  right->activePane = &onRight;

  unsigned char answer[28] = {0x01, 0x03};
  quotepackets::CommNotifyData note{};
  note.kind = quotepackets::NotifyReceive;
  note.status = quotepackets::StatusComplete;
  note.total = sizeof answer;
  note.data = platform::IdOf(answer);
  right->SendMessage(RegisteredMessage(MessageId::CommData), 0, reinterpret_cast<LPARAM>(&note));
  EXPECT_EQ(onRight.answers, 1);
  EXPECT_EQ(onPage.answers, 0) << "the frame's pages have it from the frame";
  page.SendMessage(RegisteredMessage(MessageId::CommData), 0, reinterpret_cast<LPARAM>(&note));
  EXPECT_EQ(onPage.answers, 1);

  right->RemoveAllObjects();
  right->activePane = nullptr;
  page.RemoveAllObjects();
  page.activePane = nullptr;
  frame.state.pages.clear();
  made->DestroyWindow();
  made.reset();
  page.DestroyWindow();
  platform::ReleaseId(answer);
}

}  // namespace
