// The store's answers of the other request types: saved answers read back
// as a server would send them, the files they leave, history pages, data
// file checks, the index summary, information texts, snapshots and the
// markets' trend files.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "quotation/datalink/MassDataFile.h"
#include "quotation/datalink/QuoteStore.h"
#include "quotation/datalink/ReceivedFiles.h"
#include "quotation/datalink/tests/support.h"
#include "quotation/foundation/config/InfoPaths.h"
#include "quotation/foundation/helpers/Periods.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/StockManager.h"

using quotepackets::ReadI32;
using quotepackets::ReadU16;
using quotepackets::WriteI32;
using quotepackets::WriteU16;

namespace {

// The byte pattern golden.py uses.
void Fill(Bytes& bytes, size_t from, size_t count, int seed) {
  // The pattern starts afresh at `from`, so seed 3 gives 3, 10, 17 wherever the block lies. 251 is
  // prime, so the bytes repeat only after 251 positions, and a block shifted by one or more
  // records does not match by accident.
  for (size_t i = 0; i < count; ++i) bytes[from + i] = static_cast<uint8_t>((i * 7 + seed) % 251);
}

// The key at 4 is 0x777, while the tests expect 0x1234 back from their requests. A store that
// returned the saved head unchanged would be noticed.
Bytes Answer(uint16_t type, const CodeInfo& code, size_t length) {
  Bytes answer(length, 0);
  WriteU16(answer.data(), type);
  WriteI32(answer.data() + 4, 0x777);
  memcpy(answer.data() + 8, &code, sizeof code);
  return answer;
}

// The size must be at least that of the code. Bytes beyond it stay zero until a test writes dates
// or counts there.
Bytes CodePayload(const CodeInfo& code, size_t size = 8) {
  Bytes payload(size, 0);
  memcpy(payload.data(), &code, sizeof code);
  return payload;
}

// Store paths use the Windows form, so they are turned into native ones before the file is read.
std::string StoreFileBytes(const CString& windowsPath) { return ReadFileBytes(platform::NativePath(windowsPath)); }

std::string RunLog(const TestProgramFolder& folder) { return ReadFileBytes(folder.Native("Setting/runlog.dat")); }

// Two markets share one trading day, 20240102: eight gold instruments, and two shares with an
// index as the third entry. The tests save answers through the store and ask for them again, with
// the receiver window collecting what comes back.
class StoreAnswers : public ::testing::Test {
 protected:
  // The set-up uses ASSERT_TRUE, which returns from the function on failure and so cannot stand in
  // a constructor.
  void SetUp() override {
    gold = NumberedCodes(0x6102, "AU", 8);
    stocks = {MakeCode(0x1101, "600000"), MakeCode(0x1101, "600001"), MakeCode(0x1100, "1A0001")};
    for (auto* market : {AddMarket(0x6100, 20240102, gold, {{570, 690}, {780, 900}}),
                         AddMarket(0x1100, 20240102, stocks, {{570, 690}, {780, 900}})}) {
      for (int i = 0; i < market->stockCount; ++i) {
        const CodeInfo& code = (*market->stocks)[static_cast<size_t>(i)]->codeInfo;
        // Each instrument is registered under its position in the market's list, with its code
        // standing in for the other keys.
        market->AddStockKeys(code.GetCode(), code.GetCode(), code.GetCode(), i);
      }
      // The trend file is opened after the instruments are known, since a market without
      // instruments gets none.
      ASSERT_TRUE(store::OpenMarketTrendFile(market, FALSE));
    }
    disk.SetReceiver(receiver.Window(), AnswerWindow::Message());
  }

  // Sends a request to the store and returns the one answer it gives
  // (empty when it gives none).
  Bytes Ask(const Bytes& request) {
    // Old answers are dropped first, so what is returned belongs to this request. The answer has
    // to arrive before DispatchRequest returns, because nothing waits for it afterwards.
    receiver.answers.clear();
    EXPECT_EQ(disk.DispatchRequest(request.data(), static_cast<int>(request.size()), 1), 0);
    EXPECT_LE(receiver.answers.size(), 1u);
    return receiver.answers.empty() ? Bytes() : receiver.answers[0];
  }
  // The tests read 1 as saved and 0 as refused.
  int Save(const Bytes& answer) { return disk.SaveAnswer(answer.data(), static_cast<int>(answer.size())); }

  // The order of the members matters: the folder comes first and the store last, so the store is
  // destroyed while its folder and the receiver still exist.
  TestProgramFolder folder;
  std::vector<CodeInfo> gold, stocks;
  AnswerWindow receiver;
  CQVDisk disk;
};

// Each case pairs an answer to save with the request that should bring it back. From byte 16 on
// both must be equal; the type and the key come from the request instead.
TEST_F(StoreAnswers, SavedAnswersComeBackAsTheServerSentThem) {
  struct Case {
    const char* name;
    Bytes saved;
    Bytes request;
  };
  std::vector<Case> cases;
  {
    Bytes saved = Answer(0x0304, gold[0], 192 + 20 * 5);
    // The pattern covers the whole block from 16 to 191, so the date at 16 and the count at 188
    // have to be written after it.
    Fill(saved, 16, 176, 3);
    WriteI32(saved.data() + 16, 20231228);
    WriteI32(saved.data() + 188, 5);
    Fill(saved, 192, 100, 4);
    Bytes payload = CodePayload(gold[0], 12);
    WriteI32(payload.data() + 8, 20231228);
    cases.push_back({"trend history of a day", saved, Request(0x0304, gold[0], payload)});
    Bytes also = saved;
    // The same bytes are saved as type 0x0309 for another instrument and asked for with 0x0304, so
    // the answer must carry the request's type and not the saved one.
    WriteU16(also.data(), 0x0309);
    memcpy(also.data() + 8, &gold[6], 8);
    memcpy(payload.data(), &gold[6], 8);
    cases.push_back({"trend history of the other answer type", also, Request(0x0304, gold[6], payload)});
  }
  {
    Bytes saved = Answer(0x0601, gold[1], 20 + 24 * 7);
    WriteI32(saved.data() + 16, 7);
    Fill(saved, 20, 24 * 7, 5);
    cases.push_back({"ticks of the trading day", saved, Request(0x0601, gold[1], CodePayload(gold[1]))});
  }
  {
    // the records as the server lays them out: of the summary the outer and
    // inner volume, the quote from the previous close to the volume
    Bytes saved = Answer(0x0305, gold[2], 208 + 24 * 4);
    // Bytes 24 to 31 are the two summary values the store keeps from this answer. The rest of the
    // summary stays zero, as nothing else there would come back.
    Fill(saved, 24, 8, 6);
    (*GetBourseInfo(0x6100)->stocks)[2]->prevClose = 39000;
    // The value must equal the instrument's previous close set above, because the store fills this
    // place from the instrument when it answers.
    WriteI32(saved.data() + 40, 39000);
    Fill(saved, 44, 16, 6);
    WriteI32(saved.data() + 204, 4);
    Fill(saved, 208, 24 * 4, 7);
    cases.push_back({"ticks with the quote records", saved, Request(0x0305, gold[2], CodePayload(gold[2]))});
  }
  {
    Bytes saved = Answer(0x0605, gold[3], 20 + 16 * 6);
    WriteI32(saved.data() + 16, 6);
    Fill(saved, 20, 16 * 6, 8);
    cases.push_back({"short ticks", saved, Request(0x0605, gold[3], CodePayload(gold[3]))});
  }
  {
    Bytes saved = Answer(0x0602, gold[4], 28 + 96 * 3);
    WriteU16(saved.data() + 16, 0xFFFF);  // the whole day was asked for
    WriteI32(saved.data() + 20, 20231229);
    WriteI32(saved.data() + 24, 3);
    Fill(saved, 28, 96 * 3, 9);
    Bytes payload = CodePayload(gold[4], 16);
    // The request repeats both the 0xFFFF mark for the whole day and the date, in the places where
    // orders are asked for.
    WriteU16(payload.data() + 8, 0xFFFF);
    WriteI32(payload.data() + 12, 20231229);
    cases.push_back({"orders of an earlier day", saved, Request(0x0602, gold[4], payload)});
  }
  {
    Bytes saved = Answer(0x0802, gold[5], 20 + 160 * 3);
    WriteU16(saved.data() + 16, 3);
    Fill(saved, 20, 160 * 3, 10);
    cases.push_back({"finance records", saved, Request(0x0802, gold[5], {})});
  }
  {
    Bytes saved = Answer(0x0901, gold[0], 148 + 24 * 3);
    // These 128 bytes describe the selection; the request sends the same bytes from payload offset
    // 4 so that it refers to the saved answer.
    Fill(saved, 16, 128, 11);
    WriteU16(saved.data() + 144, 3);
    Fill(saved, 148, 24 * 3, 12);
    // Each record gets the type that the request names at payload offset 136. This has to follow
    // Fill, which would overwrite it.
    for (int i = 0; i < 3; ++i) WriteU16(saved.data() + 148 + 24 * i + 4, 0x6102);
    Bytes payload(138, 0);
    memcpy(payload.data() + 4, saved.data() + 16, 128);
    WriteI32(payload.data() + 132, 1);
    WriteU16(payload.data() + 136, 0x6102);
    cases.push_back({"big orders of a market", saved, Request(0x0901, gold[0], payload)});
  }
  {
    Bytes saved = Answer(0x0205, MakeCode(0x6102, ""), 24 + 2 * 16);
    // The mask 0x5 has two bits set, and the data is 2 * 16 bytes long to match.
    WriteU16(saved.data() + 16, 0x5);  // two fields
    WriteU16(saved.data() + 18, 1);
    WriteU16(saved.data() + 22, 7);  // the file number
    Fill(saved, 24, 32, 13);
    Bytes payload(8, 0);
    WriteU16(payload.data(), 0x6102);
    WriteU16(payload.data() + 2, 1);
    WriteU16(payload.data() + 4, 1);
    // The file number in the request must be the one saved at 22, since it selects the file.
    WriteU16(payload.data() + 6, 7);
    cases.push_back({"data file", saved, Request(0x0205, gold[0], payload)});
  }
  {
    // real-time fields 0, 3, 16 and 26, the other record's values 0 and 2
    const uint32_t first = 0x04010009, second = 0x5;
    // Four bits in the first mask and two in the second make six values. With the 8-byte code an
    // entry is 8 + 6 * 4 = 32 bytes.
    Bytes saved = Answer(0x0202, stocks[0], 28 + 2 * 32);
    WriteI32(saved.data() + 16, static_cast<int32_t>(first));
    WriteI32(saved.data() + 20, static_cast<int32_t>(second));
    // This field holds the length of the entries in bytes, not their number: 2 * 32 = 64.
    WriteI32(saved.data() + 24, 64);
    for (int i = 0; i < 2; ++i) {
      uint8_t* entry = saved.data() + 28 + 32 * i;
      memcpy(entry, &stocks[static_cast<size_t>(i)], 8);
      // The values are 1000 to 1005 for the first share and 2000 to 2005 for the second, so a
      // swapped field or instrument cannot go unnoticed.
      for (int slot = 0; slot < 6; ++slot) WriteI32(entry + 8 + 4 * slot, 1000 * (i + 1) + slot);
    }
    Bytes payload(32, 0);
    WriteI32(payload.data(), static_cast<int32_t>(first));
    WriteI32(payload.data() + 4, static_cast<int32_t>(second));
    // With 0x0800 the request lists its codes: the number at 10, the codes from 12. They end at
    // 28, and the payload is padded to 32, a multiple of 8.
    WriteU16(payload.data() + 8, 0x0800);  // the listed codes
    WriteU16(payload.data() + 10, 2);
    memcpy(payload.data() + 12, &stocks[0], 8);
    memcpy(payload.data() + 20, &stocks[1], 8);
    cases.push_back({"field report", saved, Request(0x0202, stocks[0], payload)});
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Save(c.saved), 1);
    Bytes answer = Ask(c.request);
    // The sizes must agree before the memcmp below, which reads as many bytes from the saved
    // answer as the returned one has.
    ASSERT_EQ(answer.size(), c.saved.size());
    EXPECT_EQ(ReadU16(answer.data()), ReadU16(c.request.data())) << "the request's type";
    EXPECT_EQ(ReadI32(answer.data() + 4), 0x1234) << "the requester's key";
    EXPECT_EQ(0, memcmp(answer.data() + 16, c.saved.data() + 16, answer.size() - 16));
  }

  // the trend history day as the file format lays it out
  CString path;
  store::GetStoreFilePath(path, &gold[0], store::StoreType::TrendHistory);
  std::string actual = StoreFileBytes(path), expected = GoldenBytes("trend-day");
  ASSERT_GT(actual.size(), 12u);
  // Bytes 4 to 11 are blanked because the golden file holds zeros there; the comparison says
  // nothing about what the store writes in them. The size check above keeps the replacement within
  // the string.
  actual.replace(4, 8, std::string(8, '\0'));
  EXPECT_TRUE(actual == expected) << FirstDifference(actual, expected);
}

// An answer may announce more records than it carries. Both cases claim 500 and bring one, so the
// store must keep one and correct the count in what it returns.
TEST_F(StoreAnswers, CountsBeyondTheBytesAreCutToWhatArrived) {
  struct Case {
    const char* name;
    uint16_t type;
    int countAt, countWidth, recordsAt, recordSize;
    Bytes request;
  } cases[] = {
      {"finance", 0x0802, 16, 2, 20, 160, Request(0x0802, gold[5], {})},
      {"ticks", 0x0601, 16, 4, 20, 24, Request(0x0601, gold[6], CodePayload(gold[6]))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The instrument must be the one named in the request of the same case: number 5 for finance,
    // number 6 for ticks.
    Bytes saved = Answer(c.type, gold[c.type == 0x0802 ? 5 : 6], static_cast<size_t>(c.recordsAt + c.recordSize));
    if (c.countWidth == 2) WriteU16(saved.data() + c.countAt, 500);
    else WriteI32(saved.data() + c.countAt, 500);
    Fill(saved, static_cast<size_t>(c.recordsAt), static_cast<size_t>(c.recordSize), 1);
    ASSERT_EQ(Save(saved), 1);
    Bytes answer = Ask(c.request);
    ASSERT_EQ(answer.size(), saved.size()) << "one record arrived, one is kept";
    // Two bytes are enough for the four-byte count as well, because its low half comes first and
    // the expected value is 1.
    EXPECT_EQ(ReadU16(answer.data() + c.countAt), 1);
  }
}

// The start is counted back from the newest tick. Of ticks 100 to 106, start 2 skips 105 and 106,
// and a count of 3 then gives 102, 103 and 104. A count above what is stored gives all seven.
TEST_F(StoreAnswers, TicksOfAPartOfADayAndTheEmptyTickAnswer) {
  Bytes saved = Answer(0x0601, gold[1], 20 + 24 * 7);
  WriteI32(saved.data() + 16, 7);
  // The first field of each tick is its number, so the order and the choice of ticks can be read
  // from the answer.
  for (int i = 0; i < 7; ++i) WriteI32(saved.data() + 20 + 24 * i, 100 + i);
  ASSERT_EQ(Save(saved), 1);

  struct Case {
    int32_t date;
    int start, count;
    std::vector<int> ticks;  // empty: no answer
  } cases[] = {
      {20240102, 2, 3, {102, 103, 104}},  // three that end two before the day's end
      {0, 0, 2, {105, 106}},              // no date: the trading day
      {20240102, 0, 50, {100, 101, 102, 103, 104, 105, 106}},
      {20231201, 0, 2, {}},  // a day the file does not hold
  };
  for (const Case& c : cases) {
    // The trace number joins date and start: 20240102 with start 2 shows as 2024010202.
    SCOPED_TRACE(c.date * 100 + c.start);
    Bytes payload = CodePayload(gold[1], 16);
    WriteU16(payload.data() + 8, static_cast<uint16_t>(c.start));
    WriteU16(payload.data() + 10, static_cast<uint16_t>(c.count));
    WriteI32(payload.data() + 12, c.date);
    Bytes answer = Ask(Request(0x0604, gold[1], payload));
    // An empty list stands for no answer at all, which differs from an answer with zero ticks.
    if (c.ticks.empty()) {
      EXPECT_TRUE(answer.empty());
      continue;
    }
    ASSERT_EQ(answer.size(), 20 + 24 * c.ticks.size());
    ASSERT_EQ(ReadI32(answer.data() + 16), static_cast<int32_t>(c.ticks.size()));
    for (size_t i = 0; i < c.ticks.size(); ++i) EXPECT_EQ(ReadI32(answer.data() + 20 + 24 * i), c.ticks[i]);
  }

  EXPECT_TRUE(Ask(Request(0x0601, gold[7], CodePayload(gold[7]))).empty()) << "no tick file";
  // Type 0x0606 gets an answer of fixed size, the 16-byte head and 52 zero bytes, although this
  // instrument has seven ticks stored.
  Bytes empty = Ask(Request(0x0606, gold[1], CodePayload(gold[1])));
  ASSERT_EQ(empty.size(), 68u);
  EXPECT_EQ(ReadU16(empty.data()), 0x0606);
  EXPECT_EQ(Bytes(empty.begin() + 16, empty.end()), Bytes(52, 0));
}

// For the trading day a saved answer with fewer orders than the stored one is refused, while a
// longer one replaces it. For an earlier day the last answer wins, even when it is shorter.
TEST_F(StoreAnswers, OrdersOfTheTradingDayAreNotReplacedByFewer) {
  // The seed differs from call to call, so two answers never hold the same records, even for the
  // same date.
  auto orders = [&](int32_t date, int count, int seed) {
    Bytes saved = Answer(0x0602, gold[4], static_cast<size_t>(28 + 96 * count));
    WriteI32(saved.data() + 20, date);
    WriteI32(saved.data() + 24, count);
    Fill(saved, 28, static_cast<size_t>(96 * count), seed);
    return saved;
  };
  // The result is the number of orders the store reports for the whole day, or -1 when it does not
  // answer.
  auto stored = [&](int32_t date) {
    Bytes payload = CodePayload(gold[4], 16);
    WriteU16(payload.data() + 8, 0xFFFF);
    WriteI32(payload.data() + 12, date);
    Bytes answer = Ask(Request(0x0602, gold[4], payload));
    return answer.empty() ? -1 : ReadI32(answer.data() + 24);
  };
  Save(orders(0, 5, 1));  // date 0: the trading day
  EXPECT_EQ(stored(20240102), 5);
  // 3 is less than the 5 stored, so the save is refused; the next one, with 6, goes through.
  EXPECT_EQ(Save(orders(20240102, 3, 2)), 0);
  EXPECT_EQ(stored(20240102), 5) << "fewer records of the trading day are an older answer";
  EXPECT_EQ(Save(orders(20240102, 6, 3)), 1);
  EXPECT_EQ(stored(20240102), 6);
  Save(orders(20231229, 5, 4));
  EXPECT_EQ(Save(orders(20231229, 3, 5)), 1) << "an earlier day is replaced";
  EXPECT_EQ(stored(20231229), 3);
}

// The accepted length is 40 bytes, which is the 24-byte head and one block of 16. 48 leaves 8
// bytes over and 8 does not even hold the head. An empty file and a missing file have log texts of
// their own.
TEST_F(StoreAnswers, DataFilesOfAWrongLengthAreRefusedWithALogLine) {
  struct Case {
    int length;  // -1: no file
    bool answered;
    const char* logged;
  } cases[] = {
      {40, true, nullptr},           {48, false, "81文件长度不合法"}, {8, false, "81文件长度不合法"},
      {0, false, "81文件长度<=于0"}, {-1, false, "打开81文件:"},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    // Every case uses a new file number, so no file is left over from the case before, and the
    // path in the log tells the lines of the two wrong lengths apart.
    ++number;
    CString path;
    path.Format("%s%d", (const char*)store::CMassDataFile::MassDataPath(0x6102, store::StoreType::Information), number);
    // A length of -1 writes nothing, so the store is asked for a file that does not exist.
    if (c.length >= 0) {
      std::string bytes(static_cast<size_t>(c.length), '\x5A');
      WriteFileBytes(platform::NativePath(path), bytes);
    }
    Bytes payload(8, 0);
    WriteU16(payload.data(), 0x6102);
    WriteU16(payload.data() + 2, 1);
    WriteU16(payload.data() + 4, 1);
    WriteU16(payload.data() + 6, static_cast<uint16_t>(number));
    Bytes answer = Ask(Request(0x0205, gold[0], payload));
    EXPECT_EQ(!answer.empty(), c.answered);
    if (c.answered) {
      EXPECT_EQ(answer.size(), static_cast<size_t>(c.length));
      EXPECT_EQ(ReadI32(answer.data() + 4), 0x1234);
      // Byte 16 still holds the file's filler, while the key at 4 has been replaced by the
      // requester's.
      EXPECT_EQ(answer[16], 0x5A) << "only the head is the request's";
    }
    if (c.logged) {
      const std::string log = RunLog(folder);
      // The log grows from case to case, so on failure its whole text is printed.
      EXPECT_NE(log.find(c.logged), std::string::npos) << log;
      EXPECT_NE(log.find(std::string(path)), std::string::npos) << "the line names the file";
    }
  }
}

// An entry is 32 bytes, so the size is 20 + 2 * 32 = 84 even though one index is known. The
// unknown one leaves its entry zero.
TEST_F(StoreAnswers, TheIndexSummaryAlwaysHoldsTwoEntriesIn84Bytes) {
  uint8_t realTime[112] = {};
  // Each byte holds its own offset, so the bytes found in the answer tell which part of the record
  // they were taken from.
  for (int i = 0; i < 112; ++i) realTime[i] = static_cast<uint8_t>(i);
  ASSERT_TRUE(store::WriteEntryPartOfCode(stocks[2], realTime, store::RealTimeEntryPart, sizeof realTime));
  // the second major index belongs to a market the store does not have
  Bytes answer = Ask(Request(0x0101, CodeInfo{}, {}));
  ASSERT_EQ(answer.size(), 84u);
  // The request has type 0x0101, but the answer carries a type of its own, 0x0A02.
  EXPECT_EQ(ReadU16(answer.data()), 0x0A02);
  EXPECT_EQ(ReadU16(answer.data() + 16), 2);
  EXPECT_EQ(0, memcmp(answer.data() + 20, &stocks[2], 8));
  EXPECT_EQ(0, memcmp(answer.data() + 28, realTime + 12, 12));
  // These are offsets in the real-time record. The answer packs them without the gaps: 24 to 27,
  // 42 to 47, then 58 and 59.
  const uint8_t shorts[] = {24, 25, 26, 27, 42, 43, 44, 45, 46, 47, 58, 59};
  EXPECT_EQ(0, memcmp(answer.data() + 40, shorts, sizeof shorts));
  // The first entry ends at 52; the remaining 32 bytes are the second one.
  EXPECT_EQ(Bytes(answer.begin() + 52, answer.end()), Bytes(32, 0));
  EXPECT_TRUE(Ask(Request(0x0A01, CodeInfo{}, {})).empty()) << "push requests are not answered";
}

// History day files of `count` records whose close is their number (1 on).
void WriteDayFile(const CodeInfo& code, int count) {
  std::vector<store::StockDay> records(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    // Years of twelve 28-day months give valid, rising dates for any count used here: record
    // 10000, the last of 10001, falls on 20091005.
    const int year = 1980 + i / 336, month = i / 28 % 12 + 1, day = i % 28 + 1;
    records[static_cast<size_t>(i)] =
        store::StockDay{year * 10000 + month * 100 + day, 1, 1, 1, i + 1, 0, 0, 0, 0, 0, 0};
  }
  CString path;
  // The period is passed by pointer and takes part in choosing the path, so the reading tests must
  // use the same 1.
  int16_t period = 1;
  store::GetStoreFilePath(path, &code, store::StoreType::Day, store::PathKind::Normal, "", &period);
  WriteFileBytes(platform::NativePath(path),
                 std::string(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(store::StockDay)));
}

// The payload holds the period at 0, the number of records already held at 2, the number wanted at
// 8, the type at 10 and the code at 12. It also serves for saving, where the held and wanted
// counts are zero.
Bytes HistoryPayload(const CodeInfo& code, int held, int wanted) {
  Bytes payload(20, 0);
  WriteU16(payload.data(), 1);
  WriteU16(payload.data() + 2, static_cast<uint16_t>(held));
  WriteU16(payload.data() + 8, static_cast<uint16_t>(wanted));
  WriteU16(payload.data() + 10, store::StoreType::Day);
  memcpy(payload.data() + 12, &code, 8);
  return payload;
}

// A page ends just before the records already held. With 200 stored, 10 held and 100 wanted it
// runs from 91 to 190; with 50 stored it is cut to 1 to 40. WholeFile ignores both numbers, and
// FirstRequest gives nothing once something is held.
TEST_F(StoreAnswers, HistoryIsReadByPagesOrWhole) {
  struct Case {
    int mode, held, wanted, stored;
    int first, count;  // count 0: nothing
  } cases[] = {
      {store::HistoryMode::PageBeforeHeld, 10, 100, 50, 1, 40},
      {store::HistoryMode::PageBeforeHeld, 10, 100, 200, 91, 100},
      {store::HistoryMode::PageBeforeHeld, 50, 100, 50, 0, 0},  // holds them all already
      {store::HistoryMode::WholeFile, 10, 100, 10000, 1, 10000},
      {store::HistoryMode::FirstRequest, 0, 100, 30, 1, 30},
      {store::HistoryMode::FirstRequest, 1, 100, 30, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " held " << c.held << " of " << c.stored);
    WriteDayFile(gold[0], c.stored);
    std::vector<store::StockDay> records;
    Bytes payload = HistoryPayload(gold[0], c.held, c.wanted);
    // The call reports success exactly when it has records to give.
    ASSERT_EQ(disk.ReadHistoryData(payload.data(), c.mode, records), c.count > 0);
    ASSERT_EQ(static_cast<int>(records.size()), c.count);
    // front() and back() must not be called on an empty vector.
    if (c.count == 0) continue;
    // The close equals the record's number, so the two ends and the size fix which records were
    // read.
    EXPECT_EQ(records.front().close, c.first);
    EXPECT_EQ(records.back().close, c.first + c.count - 1);
    EXPECT_EQ(ReadU16(payload.data()), 1) << "the request is left as it came";
  }
}

// Whether a request is the first depends on the held count in its payload: 1 gives no answer here,
// 0 gives the records. The rest of the test reads the same file through the store's other history
// functions.
TEST_F(StoreAnswers, AFirstHistoryRequestIsAnsweredAndAnOversizedFileIsLeftAloneForALaterPage) {
  WriteDayFile(gold[0], 10001);
  CString path;
  int16_t period = 1;
  store::GetStoreFilePath(path, &gold[0], store::StoreType::Day, store::PathKind::Normal, "", &period);
  EXPECT_TRUE(Ask(Request(0x0402, gold[0], HistoryPayload(gold[0], 1, 100))).empty());
  // The file must still hold its 10,001 records of 40 bytes after the unanswered request.
  EXPECT_EQ(StoreFileBytes(path).size(), 10001u * 40u) << "a later page touches no file";

  WriteDayFile(gold[0], 25);
  Bytes answer = Ask(Request(0x0402, gold[0], HistoryPayload(gold[0], 0, 100)));
  // A record takes 32 bytes in the answer but 40 in the file.
  ASSERT_EQ(answer.size(), 20u + 32u * 25u);
  EXPECT_EQ(ReadU16(answer.data() + 16), 25);
  // The newest record is number 24 counted from zero, and its close follows four 4-byte fields: 20
  // + 768 + 16 = 804.
  EXPECT_EQ(ReadI32(answer.data() + 20 + 32 * 24 + 16), 25) << "the newest close";

  std::vector<store::StockDay> records;
  uint8_t codeRecord[28] = {};
  // This function finds the code at offset 20 of the request, where a payload would begin.
  // ReadWholeHistoryFile below needs the type at 0 as well.
  memcpy(codeRecord + 20, &gold[0], 8);
  ASSERT_TRUE(disk.ReadAllHistory(codeRecord, records));
  EXPECT_EQ(records.size(), 25u);
  uint8_t request[28] = {};
  WriteU16(request, store::StoreType::Day);
  memcpy(request + 20, &gold[0], 8);
  ASSERT_TRUE(disk.ReadWholeHistoryFile(request, records));
  EXPECT_EQ(records.size(), 25u);
  // From here the store is used through its base class, the way a caller that knows just the day
  // file reader would use it.
  dayfiles::CDataManagerBase& reader = disk;
  ASSERT_TRUE(reader.Open("any path", install::ProgressChannel()));
  const std::vector<store::StockDay>* days = reader.ReadDayRecords(gold[0], 1);
  ASSERT_NE(days, nullptr);
  EXPECT_EQ(days->size(), 25u);
  // A missing day file gives a null pointer and not an empty list, so callers have to check before
  // they use the result.
  EXPECT_EQ(reader.ReadDayRecords(gold[1], 1), nullptr) << "an instrument without a day file";
}

// Without the option, minute bars with a period other than 1 are refused silently, and an unknown
// type is refused with a log line. With the option, the five-minute case is logged too, while day
// bars are accepted with a period of 7.
TEST_F(StoreAnswers, SavingHistoryChecksThePeriodByTheServersOption) {
  struct Case {
    bool option;
    uint16_t type;
    int period;
    bool saved, logged;
  } cases[] = {
      {false, store::StoreType::OneMinute, 5, false, false},
      {false, store::StoreType::OneMinute, 1, true, false},
      {false, 0x0020, 1, false, true},
      {true, store::StoreType::OneMinute, 5, false, true},
      {true, store::StoreType::Day, 7, true, false},
  };
  std::vector<store::StockDay> records(4);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.option << " " << c.type << " " << c.period);
    // The option is global, so it is set for every case and put back to 0 after the loop for the
    // tests that follow.
    ServerOptions::Set(c.option ? SavedPeriodsOption : 0);
    // The log keeps the lines of earlier cases, so its length is noted here, and the text is
    // searched for from that point on.
    const size_t before = RunLog(folder).size();
    Bytes payload = HistoryPayload(gold[1], 0, 0);
    WriteU16(payload.data(), static_cast<uint16_t>(c.period));
    WriteU16(payload.data() + 10, c.type);
    // The function returns a BOOL; comparing it with FALSE makes it a bool that can be matched
    // with the table.
    EXPECT_EQ(store::SaveAfterCloseData(payload.data(), records.data(), 4) != FALSE, c.saved);
    const std::string log = RunLog(folder);
    EXPECT_EQ(log.size() > before, c.logged);
    if (c.logged) {
      EXPECT_NE(log.find("盘后数据保存:类型错误", before), std::string::npos);
    }
  }
  ServerOptions::Set(0);
}

// Two reports for the same share bring one field each. The second must not wipe out the first, so
// a request for both has to return 11 and 44.
TEST_F(StoreAnswers, FieldsTheMasksDoNotNameKeepTheirStoredValues) {
  // The report has one entry, the 8-byte code and a single 4-byte value, which is why the length
  // at 24 is 12. The mask must therefore have exactly one bit set.
  auto report = [&](uint32_t first, int32_t value) {
    Bytes saved = Answer(0x0202, stocks[0], 28 + 12);
    WriteI32(saved.data() + 16, static_cast<int32_t>(first));
    WriteI32(saved.data() + 24, 12);
    memcpy(saved.data() + 28, &stocks[0], 8);
    WriteI32(saved.data() + 36, value);
    return saved;
  };
  ASSERT_EQ(Save(report(1u << 1, 11)), 1);
  ASSERT_EQ(Save(report(1u << 4, 44)), 1);
  Bytes index = report(1u << 4, 7);
  // The third entry of the list is the index, of type 0x1100, and the whole report is refused for
  // it.
  memcpy(index.data() + 28, &stocks[2], 8);
  EXPECT_EQ(Save(index), 0) << "indexes are not saved from field reports";
  Bytes oversized = report(1u << 4, 7);
  // The length claims 10,001 bytes, while just 12 follow the head.
  WriteI32(oversized.data() + 24, 10001);
  EXPECT_EQ(Save(oversized), 0);

  Bytes payload(32, 0);
  // Bit 12 asks for a field that no saved report has filled.
  WriteI32(payload.data(), (1 << 1) | (1 << 4) | (1 << 12));
  WriteU16(payload.data() + 8, 0x1101);  // the instruments of this type
  Bytes answer = Ask(Request(0x0202, stocks[0], payload));
  // An entry is 8 + 3 * 4 = 20 bytes, and two shares have type 0x1101; the index with type 0x1100
  // is not among them.
  ASSERT_EQ(answer.size(), 28u + 2u * 20u) << "both instruments of the type";
  EXPECT_EQ(ReadI32(answer.data() + 24), 40);
  // Values stand in the order of their bits: after the code at 28, field 1 is at 36, field 4 at 40
  // and field 12 at 44.
  EXPECT_EQ(ReadI32(answer.data() + 36), 11);
  EXPECT_EQ(ReadI32(answer.data() + 40), 44);
  EXPECT_EQ(ReadI32(answer.data() + 44), 0) << "a field the store keeps none of";

  WriteU16(payload.data() + 8, 0x4100);
  EXPECT_TRUE(Ask(Request(0x0202, stocks[0], payload)).empty()) << "a market the store does not have";
}

// A text kept under its title is returned whole, whatever range was asked for. Otherwise the plain
// file is read from start up to but not including end: 2 to 5 gives "234", 8 to 40 is cut to "89",
// and -4 to 0 gives the whole text.
TEST_F(StoreAnswers, InformationTextsComeFromTheirFolders) {
  const CString folderOfItems = GetSystemPath(FolderKind::InfoData) + "资讯甲\\公告\\";
  CreateDirectoryPath(folderOfItems, 1);
  // The two files differ in content, so the answer shows which of them was read.
  WriteFileBytes(platform::NativePath(folderOfItems + "a.txt"), "0123456789");
  WriteFileBytes(platform::NativePath(folderOfItems + "标题-b.txt"), "whole item");
  WriteFileBytes(platform::NativePath(folderOfItems + "b.txt"), "0123456789");
  WriteFileBytes(platform::NativePath(GetUserInfoFolder() + "mine.txt"), "my note");
  // This file lies outside the information folder and must not be reachable through a path with
  // "..".
  WriteFileBytes(folder.Native("Setting/secret.txt"), "secret");

  struct Case {
    uint16_t type;
    const char* infoKey;
    const char* name;
    const char* path;
    int32_t start, end;
    const char* text;  // null: no answer
  } cases[] = {
      {0x0501, "x;资讯甲;公告", "", "remote\\a.txt", 0, 0, "0123456789"},
      {0x0502, "%s报表资讯路径;资讯甲;公告", "", "a.txt", 0, 0, nullptr},
      {0x0503, "x;资讯甲;公告", "标题", "b.txt", 2, 5, "whole item"},
      {0x0503, "x;资讯甲;公告", "其他", "b.txt", 2, 5, "234"},
      {0x0503, "x;资讯甲;公告", "其他", "b.txt", -4, 0, "0123456789"},
      {0x0503, "x;资讯甲;公告", "其他", "b.txt", 8, 40, "89"},
      {0x0504, "", "", "mine.txt", 0, 0, "my note"},
      {0x0501, "x;资讯甲;公告", "", "..\\..\\..\\Setting\\secret.txt", 0, 0, nullptr},
      {0x0501, "x;资讯甲;公告", "", "missing.txt", 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.type << " " << c.path);
    Bytes payload(400, 0);
    WriteI32(payload.data() + 4, c.start);
    WriteI32(payload.data() + 8, c.end);
    // Each copy stops one byte short of its field of 128, 64 or 192 bytes. The payload starts out
    // zeroed, so the strings stay terminated.
    strncpy(reinterpret_cast<char*>(payload.data() + 16), c.infoKey, 127);
    strncpy(reinterpret_cast<char*>(payload.data() + 144), c.name, 63);
    strncpy(reinterpret_cast<char*>(payload.data() + 208), c.path, 191);
    Bytes request = Request(c.type, stocks[0], payload);
    receiver.answers.clear();
    // The last argument is 0 here, whereas Ask passes 1; for this reason the request is dispatched
    // directly.
    EXPECT_EQ(disk.DispatchRequest(request.data(), static_cast<int>(request.size()), 0), 0)
        << "information requests are answered without being asked to";
    if (!c.text) {
      EXPECT_TRUE(receiver.answers.empty());
      continue;
    }
    ASSERT_EQ(receiver.answers.size(), 1u);
    const Bytes& answer = receiver.answers[0];
    const size_t length = strlen(c.text);
    // The answer is the 420-byte head, the text and two more bytes.
    ASSERT_EQ(answer.size(), 422 + length);
    EXPECT_EQ(0, memcmp(answer.data() + 32, payload.data() + 16, 128)) << "the information key";
    EXPECT_EQ(0, memcmp(answer.data() + 160, payload.data() + 144, 64)) << "the name";
    EXPECT_EQ(ReadI32(answer.data() + 416), static_cast<int32_t>(length));
    // The string is read up to its first zero byte, so this also checks that the text is
    // terminated.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(answer.data() + 420)), c.text);
  }
}

// An item the server sent is kept under its title and found again by it,
// whatever its title holds: the characters no file name holds are left
// out, a GBK character whose second byte is one of them ("東") stays whole.
TEST_F(StoreAnswers, AnItemKeptUnderItsTitleIsFoundAgainByItsTitle) {
  // The first and third titles hold characters that cannot stand in a file name; the second holds
  // the two-byte character that must not be split.
  for (const char* title : {"公告:2025/06/30", "東方公告", "问答|何时?\"分红\"<*>"}) {
    SCOPED_TRACE(title);
    // The text contains the title, so finding the file of another title would not pass.
    const std::string text = std::string("text of ") + title;
    Bytes answer(420 + text.size() + 2, 0);
    WriteU16(answer.data(), 0x0503);
    memcpy(answer.data() + 8, &stocks[0], sizeof stocks[0]);
    strcpy(reinterpret_cast<char*>(answer.data() + 32), "x;资讯甲;公告");
    strncpy(reinterpret_cast<char*>(answer.data() + 160), title, 63);
    strcpy(reinterpret_cast<char*>(answer.data() + 224), "remote\\item.txt");
    WriteI32(answer.data() + 416, static_cast<int32_t>(text.size()));
    memcpy(answer.data() + 420, text.data(), text.size());
    // The item is saved through the receiving code and read below through the store. Both have to
    // derive the same file name from the same title, or the item is lost.
    ASSERT_EQ(1, received::SaveInformationFile(answer.data(), static_cast<int>(answer.size())));

    Bytes payload(400, 0);
    strcpy(reinterpret_cast<char*>(payload.data() + 16), "x;资讯甲;公告");
    // The title is sent as it is, with the forbidden characters still in it, since the requester
    // does not know the name on disk.
    strncpy(reinterpret_cast<char*>(payload.data() + 144), title, 63);
    strcpy(reinterpret_cast<char*>(payload.data() + 208), "item.txt");
    Bytes request = Request(0x0503, stocks[0], payload);
    receiver.answers.clear();
    // The return value is not looked at; the number of collected answers below decides.
    disk.DispatchRequest(request.data(), static_cast<int>(request.size()), 0);
    ASSERT_EQ(receiver.answers.size(), 1u);
    EXPECT_EQ(text, std::string(reinterpret_cast<const char*>(receiver.answers[0].data() + 420)));
  }
}

// The test first reads a snapshot put together from the instrument and its stored record, then
// moves the market to the next day and rebuilds its trend file.
TEST_F(StoreAnswers, SnapshotsAndTrendFilesOfTheMarkets) {
  uint8_t realTime[112] = {};
  WriteI32(realTime + 12, 4321);
  ASSERT_TRUE(store::WriteEntryPartOfCode(gold[3], realTime, store::RealTimeEntryPart, sizeof realTime));
  (*GetBourseInfo(0x6100)->stocks)[3]->prevClose = 99;
  store::StockSnapshot snapshot;
  ASSERT_TRUE(store::GetStockSnapshot(gold[3], snapshot));
  // The code starts at byte 4 of the stock part, and the previous close, taken from the
  // instrument, stands at 44.
  EXPECT_EQ(0, memcmp(snapshot.record.stock + 4, &gold[3], 8));
  EXPECT_EQ(ReadI32(snapshot.record.stock + 44), 99);
  EXPECT_EQ(ReadI32(snapshot.record.realTime + 12), 4321);
  EXPECT_EQ(snapshot.trendPoints, GetTrendPointCount(gold[3].type));
  EXPECT_FALSE(store::GetStockSnapshot(MakeCode(0x4101, "CU01"), snapshot)) << "no such market";

  // a trend file of an earlier trading day is dropped when rebuilt
  CQVBourseInfo* market = GetBourseInfo(0x6100);
  const CString path = GetMinuteFilePath(market, "fen");
  ASSERT_TRUE(PathExists(path));
  // The file is closed before the date changes, so that the rebuild below starts from a file
  // nobody holds open.
  market->trendFile->Close();
  market->date = 20240103;
  ASSERT_TRUE(store::OpenMarketTrendFile(market, TRUE));
  // Either outcome is accepted, no snapshot at all or one without the old 4321; what must not
  // happen is the old value coming back.
  EXPECT_FALSE(store::GetStockSnapshot(gold[3], snapshot) && ReadI32(snapshot.record.realTime + 12) == 4321)
      << "the stale day's records are gone";
  // The head of the file has its date at byte 4, after the magic number, and it must be the new
  // day.
  EXPECT_EQ(ReadI32(reinterpret_cast<const uint8_t*>(StoreFileBytes(path).data()) + 4), 20240103);

  CQVBourseInfo* empty = AddMarket(0x6200, 20240102, {});
  EXPECT_FALSE(store::OpenMarketTrendFile(empty, FALSE)) << "no instruments, no index";
  // The empty market added above is still in the list here, and it must not stop the others from
  // keeping their files open.
  store::OpenAllMarketTrendFiles();
  EXPECT_TRUE(market->trendFile->HasOpenFile());
}

}  // namespace

namespace {

// AU03 has the largest volume but no price, so it has no value in the volume column and comes last
// in both directions. The others divide their volumes 10, 30 and 20 by 2, which gives 5, 15 and
// 10.
TEST_F(StoreAnswers, RankingColumnsOfQuoteFieldsTurnoverAndFinance) {
  // AU00..AU03: first fields 30, 10, 20, 40; volumes 10, 30, 20, 50; AU03 has no price
  const int32_t firstField[] = {30, 10, 20, 40}, volume[] = {10, 30, 20, 50}, price[] = {5, 5, 5, 0};
  for (size_t i = 0; i < 4; ++i) {
    uint8_t realTime[112] = {};
    WriteI32(realTime, firstField[i]);
    WriteI32(realTime + 12, price[i]);
    WriteI32(realTime + 16, volume[i]);
    ASSERT_TRUE(store::WriteEntryPartOfCode(gold[i], realTime, store::RealTimeEntryPart, sizeof realTime));
    (*GetBourseInfo(0x6100)->stocks)[i]->fiveDayVolume = 48000;  // with the factor 1: a divisor of 2
  }
  struct Case {
    int column;
    bool descending;
    std::vector<int> order;  // instruments by position; empty: no answer
  } cases[] = {
      {10048, false, {1, 2, 0, 3}},  // a quote field by its column
      {10048, true, {3, 0, 2, 1}},
      {10060, true, {1, 2, 0, 3}},  // volume against the five-day volume; no price, no value
      {10060, false, {0, 2, 1, 3}},
      {12345, false, {}},  // a column the store cannot rank by
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.column << (c.descending ? " descending" : " ascending"));
    Bytes payload(16 + 8 * 4, 0);
    // As in the field report, 0x0800 means that the request lists its codes; their number is at 12
    // and they follow from 16.
    WriteU16(payload.data(), 0x0800);
    WriteU16(payload.data() + 4, 10);
    payload[6] = c.descending ? 1 : 0;
    WriteU16(payload.data() + 8, static_cast<uint16_t>(c.column));
    WriteU16(payload.data() + 12, 4);
    for (size_t i = 0; i < 4; ++i) memcpy(payload.data() + 16 + 8 * i, &gold[i], 8);
    Bytes answer = Ask(Request(0x0203, gold[0], payload));
    if (c.order.empty()) {
      // An unknown column gives no answer at all, not an unsorted list.
      EXPECT_TRUE(answer.empty());
      continue;
    }
    ASSERT_EQ(ReadU16(answer.data() + 16), 4);
    // An answer entry is the code and two blocks of 24 and 164 bytes, 196 together. Just the code
    // is compared, as the test is about the order.
    const int entry = 8 + 24 + 164;
    for (size_t position = 0; position < 4; ++position)
      EXPECT_EQ(0, memcmp(answer.data() + 20 + entry * position, &gold[static_cast<size_t>(c.order[position])], 8))
          << "position " << position;
  }
}

}  // namespace

namespace {

// An answer that brings two of the four fields for 10 points is laid over 240 stored points. What
// comes back has 10 points with the new values in fields 0 and 4 and the stored ones in 12 and 16.
TEST_F(StoreAnswers, ATrendFieldAnswerReplacesItsFieldsAndKeepsTheStoredOnes) {
  // 240 stored points: fields 0 and 4 from a trend, 12 and 16 from a 0x0303 answer
  Bytes trend = Answer(0x0301, gold[0], 208 + 8 * 240);
  WriteU16(trend.data() + 16, 240);
  // Seeds 1 to 4 mark the four sources, so each compared block can be traced to the answer it came
  // from.
  Fill(trend, 208, 8 * 240, 1);
  Bytes second = Answer(0x0303, gold[0], 20 + 8 * 240);
  WriteU16(second.data() + 16, 240);
  Fill(second, 20, 8 * 240, 2);
  ASSERT_EQ(Save(trend), 1);
  ASSERT_EQ(Save(second), 1);
  Bytes fields = Answer(0x0703, gold[0], 100 + 8 * 10);
  Fill(fields, 16, 80, 3);  // the real-time record's first 80 bytes
  WriteU16(fields.data() + 96, 10);
  Fill(fields, 100, 80, 4);
  // This save must come last: the trend saved above fills the same fields 0 and 4, and its values
  // would otherwise stand.
  ASSERT_EQ(Save(fields), 1);

  Bytes answer = Ask(Request(0x0706, gold[0], CodePayload(gold[0])));
  // A point takes 16 bytes here, two fields from each source, against 8 in either saved answer:
  // 100 + 160 = 260.
  ASSERT_EQ(answer.size(), 100u + 16u * 10u);
  EXPECT_EQ(ReadU16(answer.data() + 96), 10) << "the block holds the answer's points";
  EXPECT_EQ(0, memcmp(answer.data() + 16, fields.data() + 16, 80));
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(0, memcmp(answer.data() + 100 + 16 * i, fields.data() + 100 + 8 * i, 8)) << "fields 0 and 4";
    EXPECT_EQ(0, memcmp(answer.data() + 108 + 16 * i, second.data() + 20 + 8 * i, 8)) << "fields 12 and 16";
  }

  // Nothing was saved for this instrument. It still gets an answer, the 100-byte head with a count
  // of zero, unlike the tick request without a file.
  Bytes empty = Ask(Request(0x0703, gold[7], CodePayload(gold[7])));
  ASSERT_EQ(empty.size(), 100u) << "an instrument without points";
  EXPECT_EQ(ReadU16(empty.data() + 96), 0);
}

}  // namespace

namespace {

// The mapper ignores the contract's name and keeps its type, so CU2401 becomes CU in the same
// market.
BOOL MapToContinuous(const CodeInfo* code, CodeInfo* out) {
  *out = MakeCode(static_cast<uint16_t>(code->type), "CU");
  return TRUE;
}

// The day file is written under CU but asked for as CU2401, so reading works only while the mapper
// is installed. Saving goes through the same mapping.
TEST_F(StoreAnswers, FuturesHistoryIsKeptUnderTheMappedCode) {
  const CodeInfo contract = MakeCode(0x4101, "CU2401"), continuous = MakeCode(0x4101, "CU");
  AddMarket(0x4100, 20240102, {contract});
  WriteDayFile(continuous, 12);
  std::vector<store::StockDay> records;
  Bytes payload = HistoryPayload(contract, 0, 100);
  // The file for CU exists already, so the failure shows that the contract is not looked up under
  // a guessed name.
  EXPECT_FALSE(disk.ReadHistoryData(payload.data(), store::HistoryMode::WholeFile, records)) << "no mapper yet";
  store::SetFuturesCodeMapper(MapToContinuous);
  EXPECT_TRUE(disk.ReadHistoryData(payload.data(), store::HistoryMode::WholeFile, records));
  EXPECT_EQ(records.size(), 12u);
  std::vector<store::StockDay> saved(3);
  EXPECT_TRUE(store::SaveAfterCloseData(payload.data(), saved.data(), 3));
  // The mapper is global and is removed at once, before the checks, so that other tests do not see
  // it.
  store::SetFuturesCodeMapper(nullptr);
  CString path;
  int16_t period = 1;
  store::GetStoreFilePath(path, &continuous, store::StoreType::Day, store::PathKind::Normal, "", &period);
  // Three records of 40 bytes mean that the save replaced the twelve old ones; adding to them
  // would have left fifteen.
  EXPECT_EQ(StoreFileBytes(path).size(), 3u * 40u) << "saved under the mapped code";
}

}  // namespace

namespace {

// A positive count is in units of 8 bytes after the 20-byte head: 2 needs 20 + 16 = 36 bytes. A
// negative one is in bytes, so -16 needs the same 36. The payload must have arrived in full and be
// no shorter than the minimum. No store is involved, so this is a plain test without the fixture.
TEST(StoreRequests, APayloadIsCheckedAgainstTheBytesThatArrived) {
  struct Case {
    int16_t count;
    int length, minimum;
    bool accepted;
  } cases[] = {
      {2, 36, 16, true},                          // two units, all there
      {2, 30, 16, false},                         // the announced units did not all arrive
      {-16, 36, 16, true},                        // a payload counted in bytes
      {-16, 28, 16, false}, {-8, 36, 16, false},  // announces fewer bytes than the builder reads
      {0, 36, 8, false},                          // no payload at all
      {0, 20, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " " << c.length << " " << c.minimum);
    Bytes packet(static_cast<size_t>(c.length), 0);
    WriteU16(packet.data(), 0x0602);
    // The cast keeps the bits of a negative count, so -16 is stored as 0xFFF0 and read back as a
    // signed value.
    WriteU16(packet.data() + 16, static_cast<uint16_t>(c.count));
    EXPECT_EQ(store::CheckRequestSize(packet.data(), c.length, c.minimum), c.accepted);
  }
}

}  // namespace

namespace {

// The text is saved through the store's own SaveAnswer, not through the receiving function, and is
// found again by its file name; the directory in the requested path is dropped.
TEST_F(StoreAnswers, AReceivedUserInformationTextIsAnsweredFromTheStore) {
  Bytes saved = Answer(0x0504, stocks[0], 420 + 9);
  strcpy(reinterpret_cast<char*>(saved.data() + 224), "note.txt");
  WriteI32(saved.data() + 416, 9);
  memcpy(saved.data() + 420, "user note", 9);
  ASSERT_EQ(Save(saved), 1);

  Bytes payload(400, 0);
  strcpy(reinterpret_cast<char*>(payload.data() + 208), "remote\\note.txt");
  Bytes answer = Ask(Request(0x0504, stocks[0], payload));
  // As with the other information answers, two bytes follow the text.
  ASSERT_EQ(answer.size(), 422u + 9u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(answer.data() + 420)), "user note");
}

}  // namespace

namespace {

// A trend answer's quote record starts with the previous close where the
// real-time record has its open and carries nothing past the volume, and
// its summary block only the outer and inner volume: the store takes those
// from the minute trend and the tick answer alike, keeps the open, amount,
// book, lot size, the last deal's time and volume and the trades the
// real-time answer gave, and answers again with the quote as the server
// sent it.
TEST_F(StoreAnswers, ATrendOrTickAnswerKeepsTheRealTimeAnswersOwnFields) {
  struct Case {
    uint16_t type;
    int summaryAt, quoteAt, countAt, countWidth, itemsAt, itemSize;
  };
  // The tick answer has its count at 204, behind the quote, so its summary and quote lie four
  // bytes earlier than in the trend answer.
  const Case cases[] = {{0x0301, 20, 44, 16, 2, 208, 8}, {0x0305, 16, 40, 204, 4, 208, 24}};
  (*GetBourseInfo(0x1100)->stocks)[0]->prevClose = 990;
  (*GetBourseInfo(0x1100)->stocks)[1]->prevClose = 990;
  for (size_t k = 0; k < 2; ++k) {
    const Case& c = cases[k];
    // Each case works on a share of its own, so nothing saved in the first can help the second to
    // pass.
    const CodeInfo& share = stocks[k];
    SCOPED_TRACE(c.type);
    // the real-time answer: summary (time, current volume, outer, inner,
    // trades, status letters) and the whole record
    Bytes realTime = Answer(0x0201, share, 20 + 8 + 24 + 112);
    WriteU16(realTime.data() + 16, 1);
    memcpy(realTime.data() + 20, &share, sizeof share);
    const int32_t summary[] = {0x00020041, 300, 4000, 1000, 77, 0x2E2E4C4E};
    for (size_t i = 0; i < 6; ++i) WriteI32(realTime.data() + 28 + 4 * i, summary[i]);
    Fill(realTime, 52, 112, 3);
    // These values replace the start of the pattern: open 1000, high, low, price, volume and
    // amount. They differ from the later quote, so it is visible which of them were taken over.
    const int32_t stored[] = {1000, 1100, 900, 1050, 5000, 123456};
    for (size_t i = 0; i < 6; ++i) WriteI32(realTime.data() + 52 + 4 * i, stored[i]);
    WriteI32(realTime.data() + 52 + 104, 100);
    ASSERT_EQ(Save(realTime), 1);

    Bytes trend = Answer(c.type, share, static_cast<size_t>(c.itemsAt + 2 * c.itemSize));
    if (c.countWidth == 2) WriteU16(trend.data() + c.countAt, 2);
    else WriteI32(trend.data() + c.countAt, 2);
    // The outer and inner volumes follow 8 and 12 bytes into the summary in both layouts.
    WriteI32(trend.data() + c.summaryAt + 8, 4600);
    WriteI32(trend.data() + c.summaryAt + 12, 2400);
    // The first value is the previous close, 990, and not an open. It matches what was set on the
    // instrument above.
    const int32_t quote[] = {990, 1200, 800, 1150, 7000};
    for (size_t i = 0; i < 5; ++i) WriteI32(trend.data() + c.quoteAt + 4 * i, quote[i]);
    Fill(trend, static_cast<size_t>(c.itemsAt), static_cast<size_t>(2 * c.itemSize), 6);
    for (int i = 0; i < 2; ++i) WriteI32(trend.data() + c.itemsAt + c.itemSize * i + 4, 1000 + i);
    if (c.type == 0x0305)
      for (int i = 0; i < 2; ++i) WriteI32(trend.data() + c.itemsAt + c.itemSize * i + 8, 6000 + 1000 * i);
    ASSERT_EQ(Save(trend), 1);

    store::StockSnapshot snapshot;
    ASSERT_TRUE(store::GetStockSnapshot(share, snapshot));
    const uint8_t* record = snapshot.record.realTime;
    Bytes expected(realTime.begin() + 52, realTime.end());
    // The loop starts at 1 on purpose: place 0 of the stored record is the open, which must stay
    // 1000 and not become 990.
    for (size_t i = 1; i < 5; ++i) WriteI32(expected.data() + 4 * i, quote[i]);
    EXPECT_EQ(0, memcmp(record, expected.data(), 112))
        << "the open, amount, book and lot size stay: open " << ReadI32(record) << ", amount " << ReadI32(record + 20)
        << ", lot " << ReadI32(record + 104);
    // Just the outer and inner volumes change, from 4000 and 1000 to 4600 and 2400; the other four
    // values are still those of the real-time answer.
    const int32_t other[] = {summary[0], summary[1], 4600, 2400, summary[4], summary[5]};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(other[i], ReadI32(snapshot.record.other + 4 * i)) << "summary field " << i;

    Bytes again = Ask(Request(c.type, share, CodePayload(share)));
    ASSERT_EQ(again.size(), trend.size());
    // The answer must begin with 990 again although the stored record holds 1000 there, so the
    // store puts the instrument's previous close back in.
    EXPECT_EQ(0, memcmp(again.data() + c.quoteAt, trend.data() + c.quoteAt, 20)) << "the quote as the server sent it";
    EXPECT_EQ(0, memcmp(again.data() + c.summaryAt + 8, trend.data() + c.summaryAt + 8, 8)) << "outer and inner";
    EXPECT_EQ(0, memcmp(again.data() + c.countAt, trend.data() + c.countAt, static_cast<size_t>(c.countWidth)));
    EXPECT_EQ(0, memcmp(again.data() + c.itemsAt, trend.data() + c.itemsAt, again.size() - c.itemsAt)) << "the items";
  }
}

}  // namespace
