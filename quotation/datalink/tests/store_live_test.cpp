// End to end on loopback: what the simulated quote server answers for a
// gold spot contract (its real-time record, then its minute trend and its
// day's ticks, whose quote and summary are laid out as those answers lay
// them out) saved in the local store one after another, as the program's
// link saves them. The store keeps the real-time answer's record and
// summary; the later answers agree with it on every field they carry.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "quotation/datalink/QuoteStore.h"
#include "platform/idtable.h"
#include "quotation/datalink/tests/live_quote.h"
#include "quotation/datalink/tests/support.h"
#include "quotation/foundation/stocks/StockManager.h"

namespace {

std::map<uint16_t, Bytes>* g_answers = nullptr;

// The page: keeps the newest answer of each type.
LRESULT CALLBACK Page(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisterWindowMessage("QEL Comm Data") && lParam && g_answers) {
    const auto* notify = reinterpret_cast<const quotepackets::CommNotifyData*>(lParam);
    const auto* data = static_cast<const uint8_t*>(platform::Resolve(notify->data));
    if (data && notify->status == quotepackets::StatusComplete && notify->done >= 20)
      (*g_answers)[quotepackets::ReadU16(data)] = Bytes(data, data + notify->done);
    return 1;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

TEST(StoreLive, TheTrendAndTickAnswersOfTheServerKeepTheRealTimeRecordItGave) {
  TestProgramFolder folder;
  const CodeInfo code = MakeCode(0x6101, "AU100");
  CQVBourseInfo* market = AddMarket(0x6100, 20240102, {code}, {{570, 690}, {780, 900}});
  market->AddStockKeys("AU100", "AU100", "AU100", 0);
  ASSERT_TRUE(store::OpenMarketTrendFile(market, FALSE));
  GetStockByCodeInfo(&code, 0)->prevClose = 39000;
  AnswerWindow storeAnswers;
  CQVDisk disk;
  disk.SetReceiver(storeAnswers.Window(), AnswerWindow::Message());

  livequote::LiveQuote live;
  ASSERT_EQ(system(("mkdir -p " + live.serverDir.File("data")).c_str()), 0);
  ASSERT_TRUE(testsupport::WriteFile(live.serverDir.File("data/instruments.txt"), "24833 AU100 gold100 39000\n"));
  // the day opens above the previous close and falls once, so that the
  // open, the outer and the inner volume are told apart
  ASSERT_TRUE(testsupport::WriteFile(live.serverDir.File("data/trend-AU100.txt"),
                                     "39030 5\n39020 3\n38990 7\n39040 2\n39050 4\n39060 6\n"));
  ASSERT_TRUE(live.Start(folder.Native("Communication.ini"), {"--trend-points", "5"})) << live.why;
  std::map<uint16_t, Bytes> answers;
  g_answers = &answers;
  HWND page = livequote::MakeWindow("StoreLivePage", Page);
  live.session->AddCommDataReceiver(page);
  auto ask = [&](uint16_t type) {
    Bytes request = Request(type, code, Bytes(8, 0));
    memcpy(request.data() + 20, &code, sizeof code);
    if (live.session->SendToConnection(request.data(), static_cast<int>(request.size()), 0, 1) <= 0) return Bytes();
    livequote::Pump([&] { return answers.count(type) > 0; }, 20);
    return answers.count(type) ? answers[type] : Bytes();
  };

  const Bytes realTime = ask(0x0201);
  ASSERT_GE(realTime.size(), 20u + 8 + 24 + 112) << live.ServerLog();
  ASSERT_EQ(disk.SaveAnswer(realTime.data(), static_cast<int>(realTime.size())), 1);
  const uint8_t* record = realTime.data() + 52;
  const uint8_t* summary = realTime.data() + 28;
  ASSERT_EQ(39030, quotepackets::ReadI32(record)) << "the open";
  ASSERT_NE(0, quotepackets::ReadI32(summary + 4)) << "the last minute's volume";

  for (uint16_t type : {uint16_t(0x0301), uint16_t(0x0305)}) {
    SCOPED_TRACE(type);
    const Bytes answer = ask(type);
    ASSERT_GE(answer.size(), 208u) << live.ServerLog();
    EXPECT_GT(disk.SaveAnswer(answer.data(), static_cast<int>(answer.size())), 0);
    store::StockSnapshot snapshot;
    ASSERT_TRUE(store::GetStockSnapshot(code, snapshot));
    EXPECT_EQ(0, memcmp(snapshot.record.realTime, record, 112))
        << "open " << quotepackets::ReadI32(snapshot.record.realTime) << ", bid "
        << quotepackets::ReadI32(snapshot.record.realTime + 24) << ", lot "
        << quotepackets::ReadI32(snapshot.record.realTime + 104);
    for (int at = 0; at < 24; at += 4)
      EXPECT_EQ(quotepackets::ReadI32(summary + at), quotepackets::ReadI32(snapshot.record.other + at))
          << "summary field at " << at;
  }

  // the store answers the tick request with the quote as the server sent it
  storeAnswers.answers.clear();
  Bytes request = Request(0x0305, code, Bytes(8, 0));
  memcpy(request.data() + 20, &code, sizeof code);
  disk.DispatchRequest(request.data(), static_cast<int>(request.size()), 1);
  ASSERT_EQ(storeAnswers.answers.size(), 1u);
  const Bytes& stored = storeAnswers.answers[0];
  const Bytes& sent = answers[0x0305];
  ASSERT_EQ(stored.size(), sent.size());
  EXPECT_EQ(0, memcmp(stored.data() + 40, sent.data() + 40, stored.size() - 40));

  live.session->RemoveCommDataReceiver(page);
  g_answers = nullptr;
  DestroyWindow(page);
}

}  // namespace
