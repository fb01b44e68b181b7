// The trace of the page views' panes on the answer path: a pane that holds
// the server's data is written out with QUOTATION_TRACE and told to the
// program while it listens, once a pane; with neither nothing is looked at,
// so the pane is still traced once either comes.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/idtable.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/shell/PageViews.h"
#include "quotation/trend/StockTrendPane.h"
#include "quotation/views/PageDocuments.h"
#include "quotation/views/ViewCutPage.h"
#include "quotation/views/tests/page_frame.h"

namespace {

TEST(PaneTrace, AnAnswerIsTracedOnlyWhileTracingOrListenedToAndOnceAPane) {
  pagetest::PageFrame frame;
  auto* view = static_cast<CPageDocView*>(RUNTIME_CLASS(CPageDocView)->CreateObject());
  ASSERT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &frame, 1));
  CViewCutPage* page = view->Page();
  ASSERT_NE(nullptr, page);
  StockUserInfo gold;
  gold.codeInfo.type = static_cast<short>(0x6101);
  memcpy(gold.codeInfo.code, "AUTD", 4);

  unsigned char answer[28] = {0x01, 0x02};  // an answer no pane here takes
  quotepackets::CommNotifyData note{};
  note.kind = quotepackets::NotifyReceive;
  note.status = quotepackets::StatusComplete;
  note.total = note.done = sizeof answer;
  note.data = platform::IdOf(answer);
  std::vector<std::string> heard;
  // One answer through the view with the trace and the listener as given:
  // what the trace wrote.
  auto take = [&](bool trace, bool listen) {
    if (trace) setenv("QUOTATION_TRACE", "1", 1);
    else unsetenv("QUOTATION_TRACE");
    if (listen) qshell::SetPaneDataHook([&](const std::string& shown) { heard.push_back(shown); });
    else qshell::SetPaneDataHook(nullptr);
    testing::internal::CaptureStdout();
    view->SendMessage(RegisteredMessage(MessageId::CommData), 0, reinterpret_cast<LPARAM>(&note));
    return testing::internal::GetCapturedStdout();
  };
  const char* const before = getenv("QUOTATION_TRACE");
  const std::string was = before ? before : "";
  EXPECT_FALSE(qshell::PaneDataAwaited()) << "nothing listens by default";

  const std::string line = "page CViewCutPage shows AUTD in its trend pane, 10 points";
  const struct {
    bool trace, listen, written, told;
    const char* after;  // then, with both: a pane not traced yet is now
  } cases[] = {
      {false, false, false, false, "once the trace comes"},
      {false, true, false, true, nullptr},
      {true, false, true, false, nullptr},
  };
  std::vector<std::unique_ptr<CCutStockTrend>> panes;  // each its own, as traced once a pane
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.trace ? "traced" : "untraced") + (c.listen ? ", listened to" : ""));
    panes.push_back(std::make_unique<CCutStockTrend>(RECT{0, 0, 300, 200}, page, &gold, 0x3000));
    CCutStockTrend& trend = *panes.back();
    trend.ChangeStockTo(&gold);
    ASSERT_GE(static_cast<int>(trend.m_pPoints.size()), 10);
    for (int i = 0; i < 10; ++i) trend.m_pPoints[i].lPrice = 59800 + i;
    trend.m_nCount = 10;
    page->AddObject(&trend);
    page->activePane = &trend;
    heard.clear();
    EXPECT_EQ(c.written ? "Quotation: " + line + "\n" : std::string(), take(c.trace, c.listen));
    EXPECT_EQ(c.told ? std::vector<std::string>{line} : std::vector<std::string>{}, heard);
    heard.clear();
    EXPECT_EQ(c.after ? "Quotation: " + line + "\n" : std::string(), take(true, true));
    EXPECT_EQ(c.after ? std::vector<std::string>{line} : std::vector<std::string>{}, heard);
    page->activePane = nullptr;
    page->RemoveAllObjects();
  }
  qshell::SetPaneDataHook(nullptr);
  if (before) setenv("QUOTATION_TRACE", was.c_str(), 1);
  else unsetenv("QUOTATION_TRACE");
  view->DestroyWindow();
  platform::ReleaseId(answer);
}

}  // namespace
