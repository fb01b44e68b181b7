// The store object and its link: answers built from the store's files,
// saved answers read back, containers and the link's error texts.
#include <gtest/gtest.h>
#include <windows.h>
#include "platform/winuser.h"

#include <cstring>
#include <functional>
#include <vector>

#include "platform/idtable.h"
#include "quotation/datalink/QuoteStore.h"
#include "quotation/datalink/StoreLink.h"
#include "quotation/datalink/tests/support.h"
#include "quotation/foundation/stocks/StockManager.h"

using quotepackets::CommNotifyData;
using quotepackets::ReadI32;
using quotepackets::ReadU16;
using quotepackets::StoreCommand;
using quotepackets::WriteI32;
using quotepackets::WriteU16;

namespace {

class StoreObject : public ::testing::Test {
 protected:
  void SetUp() override {
    codes = NumberedCodes(0x6102, "AU", 12);
    gold = AddMarket(0x6100, 20240102, codes, {{570, 690}, {780, 900}});
    for (size_t i = 0; i < codes.size(); ++i) {
      (*gold->stocks)[i]->prevClose = 100;
      // The index ties the search keys to the instrument's place in the stocks list, so both must
      // be filled in the same order.
      gold->AddStockKeys(codes[i].GetCode(), codes[i].GetCode(), codes[i].GetCode(), static_cast<int>(i));
    }
    gold->trendFile = new CQVTrendFile(gold, 0);
    store::TrendFileHead head{store::TrendFileMagic, 20240102, store::TrendFileMark, 0};
    // Without a loaded index the instruments have no positions, and the trend answers the tests
    // save would have nowhere to go.
    ASSERT_EQ(gold->trendFile->LoadIndex(&head, *gold->stocks, 0), 1);
    disk.SetReceiver(receiver.Window(), AnswerWindow::Message());
  }

  // A trend answer (0x0301) of `points` minutes for the instrument.
  Bytes TrendAnswer(const CodeInfo& code, int points, int base) {
    // 208 is a 20-byte head, a 24-byte record and a 164-byte record; each point adds two 32-bit
    // values. Thirty points make 448 bytes.
    Bytes answer(208 + 8 * points, 0);
    WriteU16(answer.data(), 0x0301);
    memcpy(answer.data() + 8, &code, sizeof code);
    WriteU16(answer.data() + 16, static_cast<uint16_t>(points));
    for (int i = 0; i < 24; ++i) answer[20 + i] = static_cast<uint8_t>(i + 1);    // other record
    for (int i = 0; i < 164; ++i) answer[44 + i] = static_cast<uint8_t>(i + 50);  // real-time record
    for (int i = 0; i < points; ++i) {
      // The base differs between the answers a test saves, so points returned for the wrong
      // instrument are noticed. The second value of each point counts up from 1000.
      WriteI32(answer.data() + 208 + 8 * i, base + i);
      WriteI32(answer.data() + 212 + 8 * i, 1000 + i);
    }
    return answer;
  }

  TestProgramFolder folder;
  std::vector<CodeInfo> codes;
  CQVBourseInfo* gold = nullptr;
  AnswerWindow receiver;
  // Declared after the window it reports to, so it is destroyed first.
  CQVDisk disk;
};

TEST_F(StoreObject, SavedTrendIsAnsweredAsReceivedAndSurvivesARequestDuringDelivery) {
  Bytes saved = TrendAnswer(codes[0], 30, 500), other = TrendAnswer(codes[1], 5, 900);
  ASSERT_EQ(disk.SaveAnswer(saved.data(), static_cast<int>(saved.size())), 1);
  ASSERT_EQ(disk.SaveAnswer(other.data(), static_cast<int>(other.size())), 1);

  Bytes payload(8);
  memcpy(payload.data(), &codes[0], 8);
  Bytes request = Request(0x0301, codes[0], payload);
  Bytes second(8);
  memcpy(second.data(), &codes[1], 8);
  Bytes secondRequest = Request(0x0301, codes[1], second);
  // This runs while the first answer is being delivered, so the second request enters the store
  // inside the first DispatchRequest call. A buffer shared between answers would be overwritten at
  // this point and spoil the first one.
  receiver.onAnswer = [&] { disk.DispatchRequest(secondRequest.data(), static_cast<int>(secondRequest.size()), 1); };
  ASSERT_EQ(disk.DispatchRequest(request.data(), static_cast<int>(request.size()), 1), 0);

  ASSERT_EQ(receiver.answers.size(), 2u);
  EXPECT_EQ(receiver.statuses, (std::vector<int>{1, 4, 1, 4})) << "each answer: started, then complete";
  Bytes expected = saved;
  // Bytes 4 to 7 are the one place where the reply must differ from what was saved: they carry the
  // key of the request.
  WriteI32(expected.data() + 4, 0x1234);
  EXPECT_EQ(receiver.answers[0].size(), expected.size());
  EXPECT_EQ(0, memcmp(receiver.answers[0].data() + 16, expected.data() + 16, 4)) << "count";
  // The 24-byte record starts at 20, so these are its bytes 8 to 15. Only selected ranges are
  // compared, not the whole reply.
  EXPECT_EQ(0, memcmp(receiver.answers[0].data() + 28, saved.data() + 28, 8)) << "the outer and inner volume";
  EXPECT_EQ(0, memcmp(receiver.answers[0].data() + 208, saved.data() + 208, 8 * 30)) << "points";
  EXPECT_EQ(ReadI32(receiver.answers[0].data() + 4), 0x1234) << "the requester's key comes back";
  EXPECT_EQ(0, memcmp(receiver.answers[1].data() + 208, other.data() + 208, 8 * 5));
}

TEST_F(StoreObject, OnlyInformationRequestsAreAnsweredUnlessAsked) {
  Bytes payload(8);
  memcpy(payload.data(), &codes[0], 8);
  Bytes saved = TrendAnswer(codes[0], 3, 1);
  // The trend is stored first, so the silence below comes from the last argument being 0 and not
  // from missing data.
  disk.SaveAnswer(saved.data(), static_cast<int>(saved.size()));
  Bytes request = Request(0x0301, codes[0], payload);
  EXPECT_EQ(disk.DispatchRequest(request.data(), static_cast<int>(request.size()), 0), 0);
  EXPECT_TRUE(receiver.answers.empty());
  // Only 24 bytes are passed on, fewer than the request's own length field states, and the call is
  // rejected with -2 before any answer is sent.
  EXPECT_EQ(disk.DispatchRequest(request.data(), 24, 1), -2) << "shorter than its head announces";
}

TEST_F(StoreObject, RankingOverPositionsFiveToTwentyFiveOfTwelveGivesSeven) {
  // prices 101..110 for ten instruments; two have no price and so no value
  for (size_t i = 0; i < codes.size(); ++i) {
    uint8_t realTime[112] = {};
    // The price lies at byte 12 of the real-time record. AU00 gets 110 and AU09 gets 101, while
    // AU10 and AU11 get 0, which counts as having no value.
    WriteI32(realTime + 12, i < 10 ? static_cast<int32_t>(110 - i) : 0);
    ASSERT_TRUE(store::WriteEntryPartOfCode(codes[i], realTime, store::RealTimeEntryPart, sizeof realTime));
  }
  for (int descending = 0; descending < 2; ++descending) {
    receiver.answers.clear();
    Bytes payload(24, 0);
    WriteU16(payload.data(), 0x6102);  // selection: the instruments of this type
    WriteU16(payload.data() + 2, 5);   // first position
    // Positions 5 to 24 are asked for but only 12 instruments exist, so the count is cut to 12 - 5
    // = 7.
    WriteU16(payload.data() + 4, 20);  // positions wanted
    payload[6] = static_cast<uint8_t>(descending);
    WriteU16(payload.data() + 8, 10050);
    Bytes request = Request(0x0203, codes[0], payload);
    disk.DispatchRequest(request.data(), static_cast<int>(request.size()), 1);
    ASSERT_EQ(receiver.answers.size(), 1u);
    const Bytes& answer = receiver.answers[0];
    ASSERT_EQ(ReadU16(answer.data() + 16), 7);
    // The reply is 2388 bytes long although seven entries of 196 bytes end at 20 + 1372 = 1392, so
    // readers must go by the count and not by the length.
    EXPECT_EQ(answer.size(), 20u + 296u * 8u);
    const int entry = 8 + 24 + 164;
    CodeInfo code;
    memcpy(&code, answer.data() + 20, 8);
    // ascending: positions 5..9 are the prices 105..109 from the lowest up;
    // descending: 105..101; either way the two without a value come last
    const int firstPrice = ReadI32(answer.data() + 20 + 32 + 12);
    // Ascending, position 0 holds 101 and position 5 therefore 106; descending, position 0 holds
    // 110 and position 5 therefore 105.
    EXPECT_EQ(firstPrice, descending ? 105 : 106);
    // Entries 5 and 6 of the reply are positions 10 and 11 of the ranking. Their order between
    // themselves is left open, so either code is accepted in either place.
    for (int last = 5; last < 7; ++last) {
      memcpy(&code, answer.data() + 20 + entry * last, 8);
      EXPECT_TRUE(code.GetCode() == "AU10" || code.GetCode() == "AU11") << code.GetCode();
      EXPECT_EQ(ReadI32(answer.data() + 20 + entry * last + 32 + 12), 0);
    }
  }
}

TEST_F(StoreObject, TrendBlockWritesReportFailure) {
  EXPECT_FALSE(disk.WriteTrendBlock(codes[0], nullptr, nullptr, nullptr, 0, nullptr, 0)) << "nothing to write";
  CodeInfo unknown = MakeCode(0x1101, "600000");
  uint8_t point[36] = {1};
  EXPECT_FALSE(disk.WriteTrendBlock(unknown, nullptr, nullptr, nullptr, 0, point, 1)) << "no market";
  // 25 ticks keep only the last 18
  std::vector<uint8_t> ticks(25 * 24);
  // Every byte of a tick holds the tick's index. Of 0 to 24 the last 18 are 7 to 24, so the block
  // starts with 7 and its eighteenth tick, at byte 17 * 24 = 408, holds 24.
  for (size_t i = 0; i < ticks.size(); ++i) ticks[i] = static_cast<uint8_t>(i / 24);
  EXPECT_TRUE(disk.WriteTrendBlock(codes[2], nullptr, nullptr, ticks.data(), 25, nullptr, 0));
  std::vector<uint8_t> block;
  int points = -1;
  ASSERT_TRUE(disk.ReadTrendBlock(codes[2], block, points));
  EXPECT_EQ(block[0], 7);
  EXPECT_EQ(block[17 * 24], 24);
}

TEST_F(StoreObject, TheLinkAnswersContainersAndKeepsTheLibrarysErrorTexts) {
  CQVDiskCommunication link;
  uint32_t handle = 0;
  siteconfig::ConnectInfo record{};
  // The record has room for 32-bit keys only, so the window and the address of the handle are
  // registered and passed as keys. Open writes the new handle through the second one.
  record.window = platform::IdOf(receiver.Window());
  record.handleSlot = platform::IdOf(&handle);
  ASSERT_EQ(link.Open(&record), 1);
  ASSERT_NE(handle, 0u);
  // Answers come from the session's own store object, which needs the receiver set before the
  // first request.
  link.Find(handle)->SetReceiver(receiver.Window(), AnswerWindow::Message());

  Bytes saved = TrendAnswer(codes[0], 4, 7);
  StoreCommand save{
      quotepackets::StoreSaveAnswer,     0, 20240102, static_cast<int32_t>(saved.size()), platform::IdOf(saved.data()),
      static_cast<int32_t>(saved.size())};
  char text[64];
  EXPECT_EQ(link.Send(handle, &save, sizeof save), 0) << "a save reports the library's general error";
  // The return value tells whether an error is pending: 1 here, 0 after the successful request
  // below.
  ASSERT_EQ(link.GetLastError(text, sizeof text), 1);
  EXPECT_STREQ(text, "一般性错误");

  Bytes payload(8);
  memcpy(payload.data(), &codes[0], 8);
  Bytes member = Request(0x0301, codes[0], payload);
  // The same request twice, so the two answers expected come from two members and not from two
  // instruments.
  Bytes container = quotepackets::BuildContainer({member, member});
  StoreCommand ask{quotepackets::StoreAnswerRequest, 0, 0, static_cast<int32_t>(container.size()),
                   platform::IdOf(container.data()), 1};
  EXPECT_EQ(link.Send(handle, &ask, sizeof ask), 1);
  EXPECT_EQ(receiver.answers.size(), 2u) << "one answer per member, before Send returns";
  EXPECT_EQ(link.GetLastError(nullptr, 0), 0);

  // One byte short, while the first member is still complete. The container is refused as a whole,
  // so the number of answers stays at 2.
  ask.length = static_cast<int32_t>(container.size()) - 1;
  EXPECT_EQ(link.Send(handle, &ask, sizeof ask), 0) << "a truncated container is refused";
  EXPECT_EQ(receiver.answers.size(), 2u);
  ASSERT_EQ(link.GetLastError(text, 1), 1);
  EXPECT_STREQ(text, "") << "a buffer of one character gets only the terminator";
  // Reading the error does not clear it: after the one-character read the full text is still
  // there.
  link.GetLastError(text, sizeof text);
  EXPECT_STREQ(text, "一般性错误");

  EXPECT_EQ(link.SendFile(handle, 0), 0);
  EXPECT_EQ(link.IsValid(handle), 1);
  // The error of the refused container is no longer pending after the two calls above.
  EXPECT_EQ(link.GetLastError(text, sizeof text), 0);
  EXPECT_EQ(link.Close(handle), 1);
  EXPECT_EQ(link.Send(handle, &ask, sizeof ask), 0);
  // The text is kept by the link and not by the session, so it can still be fetched after the
  // handle is closed.
  link.GetLastError(text, sizeof text);
  EXPECT_STREQ(text, "非法的通讯句柄");
  EXPECT_EQ(platform::Resolve(handle), nullptr) << "a closed session's key resolves to nothing";
  // The keys refer to buffers and a variable local to this test, so they are released before those
  // go out of scope.
  platform::ReleaseId(saved.data());
  platform::ReleaseId(container.data());
  platform::ReleaseId(&handle);
}

}  // namespace
