// The local quote cache: named and packed quote broadcasts, the change
// against the reference price, price-limit states, instrument states with
// their sound, delivery lots, and what is handed on after a merge.
#include <gtest/gtest.h>

#include <initializer_list>

#include "client/business/tests/fill.h"
#include "client/business/PreOrderMgr.h"
#include "client/business/QuoteCache.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/Base64Coder.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/ContextServices.h"
#include "support.h"

namespace {

using businesstest::NotifyRecorder;

CPairPacket Packet(const std::string& body) {
  CPairPacket p;
  p.ParseFields(body, "#", "=");
  return p;
}

// One packed entry: the head byte and the big-endian value of its length.
std::vector<unsigned char> Entry(int id, unsigned long long value, int length = 3) {
  std::vector<unsigned char> out{static_cast<unsigned char>(id * 4 + (length - 3))};
  for (int i = length - 1; i >= 0; --i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
  return out;
}

std::string Zip(std::initializer_list<std::vector<unsigned char>> entries) {
  std::vector<unsigned char> bytes;
  for (const auto& e : entries) bytes.insert(bytes.end(), e.begin(), e.end());
  return CBase64Decoder::EncodeToString(bytes.data(), static_cast<int>(bytes.size()));
}

QuoteRecord Cached(const std::string& instId) {
  QuoteRecord q;
  q.key = InstKey(instId);
  EXPECT_TRUE(CQuoteCache::Instance().FindQuote(q)) << instId;
  return q;
}

// A waiting pre-order of Au(T+D) that fires when the last price reaches
// the trigger; its id in the manager.
int WaitingAtLast(double trigger) {
  PreOrderInfo record;
  record.kind = kPreOrderCondition;
  record.order.key = InstKey("Au(T+D)");
  record.order.tradeType.Set(1, 3);
  record.order.amount = 1;
  record.order.price = trigger;
  record.order.orderCmd = "1";
  record.trigger.triggerBasis = 1;
  record.trigger.triggerPrice = trigger;
  record.trigger.comparison = 1;
  return CPreOrderMgr::Instance().AddPreOrder(record);
}

int PreOrderState(int id) {
  PreOrderInfo record;
  EXPECT_TRUE(CPreOrderMgr::Instance().FindPreOrder(record, id)) << id;
  return record.state;
}

class QuoteCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CQuoteCache::Instance().Clear();
    tablefill::ResetTables();
    ContextServicesRecorder::Reset();
  }
  void TearDown() override { CQuoteCache::Instance().Clear(); }
  static CQuoteCache& cache() { return CQuoteCache::Instance(); }
};

// Each packed encoding, by its field's scale.
TEST_F(QuoteCacheTest, PackedEntriesByLengthAndScale) {
  struct {
    const char* name;
    std::vector<unsigned char> entry;
    int field;
    double want;
  } rows[] = {
      {"price, 3 bytes: 100000 is 100", Entry(5, 100000), QuoteRecord::kLast, 100},
      {"head byte 20 is the last price", {20, 0x01, 0x86, 0xA0}, QuoteRecord::kLast, 100},
      {"lots 2500 truncate to 2", Entry(9, 2500), 9, 2},
      {"lots 2999 truncate to 2", Entry(9, 2999), 9, 2},
      {"lots 3000 are 3", Entry(50, 3000), 50, 3},
      {"price, 4 bytes", Entry(30, 2468500, 4), QuoteRecord::kHighLimit, 2468.5},
      {"volume, 6 bytes", Entry(28, 123456789012ULL, 6), QuoteRecord::kVolume, 123456789.012},
      {"sequence number in thousandths", Entry(36, 7000, 5), QuoteRecord::kSequenceNo, 7},
      {"time as it is", Entry(37, 93005), QuoteRecord::kQuoteTime, 93005},
      {"date as it is", Entry(59, 20260115, 4), QuoteRecord::kQuoteDate, 20260115},
      {"previous settlement", Entry(0, 99500), QuoteRecord::kLastSettle, 99.5},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    cache().Clear();
    cache().HandleQuotation(Packet("#instID=Au99.99#sZipBuff=" + Zip({r.entry}) + "#"));
    EXPECT_DOUBLE_EQ(Cached("Au99.99").GetField(r.field), r.want);
  }
  // Entries follow one another; ids without a field are skipped; line
  // breaks inside the text are dropped.
  cache().Clear();
  std::string text = Zip({Entry(33, 555), Entry(5, 101000), Entry(60, 1, 6), Entry(8, 100500, 4)});
  text.insert(4, "\r\n");
  cache().HandleQuotation(Packet("#instID=Ag(T+D)#sZipBuff=" + text + "#"));
  const QuoteRecord q = Cached("Ag(T+D)");
  EXPECT_DOUBLE_EQ(q.GetField(QuoteRecord::kLast), 101);
  EXPECT_DOUBLE_EQ(q.GetField(QuoteRecord::kBid1), 100.5);
  EXPECT_DOUBLE_EQ(q.GetField(33), 0);
  EXPECT_EQ(q.key, InstKey("Ag(T+D)", 1));
}

// A packed buffer that does not decode whole changes nothing: no field, no
// copy to the position cache or the pre-orders, no notification.
TEST_F(QuoteCacheTest, MalformedPackedBufferIsNotApplied) {
  NotifyRecorder windows({5});
  cache().HandleQuotation(Packet("#instID=Au(T+D)#last=90#"));
  const int waiting = WaitingAtLast(100);
  windows.Clear();
  std::vector<unsigned char> cut = Entry(8, 100500, 4);
  cut.pop_back();
  struct {
    const char* name;
    std::string zip;
  } rows[] = {
      {"last head announces more than remains", Zip({Entry(5, 100000), cut})},
      {"a lone head byte at the end", Zip({Entry(5, 100000), {20}})},
      {"a character outside the alphabet", Zip({Entry(5, 100000)}) + "*AAA"},
      {"padding in the middle", "AA==" + Zip({Entry(5, 100000)})},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    cache().HandleQuotation(Packet("#instID=Au(T+D)#sZipBuff=" + r.zip + "#"));
    EXPECT_DOUBLE_EQ(Cached("Au(T+D)").GetField(QuoteRecord::kLast), 90);
    EXPECT_EQ(PreOrderState(waiting), kPreOrderWaiting);
    EXPECT_TRUE(windows.Of(3032).empty());
    // A malformed first quote of an instrument leaves no empty record.
    cache().HandleQuotation(Packet("#instID=New1#sZipBuff=" + r.zip + "#"));
    QuoteRecord none;
    none.key = InstKey("New1");
    EXPECT_FALSE(cache().FindQuote(none));
  }
  QuoteRecord kept;
  kept.SetField(QuoteRecord::kLast, 7);
  EXPECT_EQ(CQuoteCache::UnpackZipQuote(kept, Zip({Entry(5, 100000), {20}})), -1);
  EXPECT_DOUBLE_EQ(kept.GetField(QuoteRecord::kLast), 7);
  CPreOrderMgr::Instance().RemovePreOrder(waiting);
}

// Named fields change only what they carry; the change is recomputed from
// the previous settlement, or the previous close when there is none.
TEST_F(QuoteCacheTest, NamedFieldsAndTheChange) {
  cache().HandleQuotation(Packet("#instID=Au(T+D)#bid1=301.5#bidLot1=7#quoteTime=9:30:5#sequenceNo=12#"));
  cache().HandleQuotation(Packet("#instID=Au(T+D)#ask1=302#last=102#lastClose=100#lastSettle=0#quoteTime=9:31#"));
  QuoteRecord q = Cached("Au(T+D)");
  EXPECT_DOUBLE_EQ(q.GetField(QuoteRecord::kBid1), 301.5);
  EXPECT_DOUBLE_EQ(q.GetField(9), 7);
  EXPECT_DOUBLE_EQ(q.GetField(QuoteRecord::kAsk1), 302);
  EXPECT_DOUBLE_EQ(q.GetField(QuoteRecord::kSequenceNo), 12);
  EXPECT_DOUBLE_EQ(q.GetField(QuoteRecord::kQuoteTime), 93005) << "two pieces leave the time alone";
  EXPECT_DOUBLE_EQ(q.upDown, 2);
  EXPECT_DOUBLE_EQ(q.upDownRate, 2);

  struct {
    const char* body;
    double upDown, rate;
  } rows[] = {
      {"#instID=X#last=0.5#lastSettle=100#", 0, 0},
      {"#instID=X#last=110#lastSettle=100#lastClose=50#", 10, 10},
      {"#instID=X#last=110#lastSettle=0.5#lastClose=100#", 10, 10},
      {"#instID=X#last=110#lastSettle=0#lastClose=0#", 110, 0},
  };
  for (const auto& r : rows) {
    cache().Clear();
    cache().HandleQuotation(Packet(r.body));
    q = Cached("X");
    EXPECT_DOUBLE_EQ(q.upDown, r.upDown) << r.body;
    EXPECT_DOUBLE_EQ(q.upDownRate, r.rate) << r.body;
  }
  // Without an instrument id nothing happens.
  cache().Clear();
  cache().HandleQuotation(Packet("#last=5#"));
  QuoteRecord none;
  none.key = InstKey("");
  EXPECT_FALSE(cache().FindQuote(none));
}

// After a merge the position cache and the pre-order manager get the merged
// copy and the windows of group 5 hear of it.
TEST_F(QuoteCacheTest, MergedQuoteIsHandedOnAndNotified) {
  tablefill::AddInst("Au(T+D)", 1, 0.01, 0, 0, 1000);
  tablefill::SetPosition(PosiEntry(InstKey("Au(T+D)", 1)), false);
  // Fires on the merged copy's last price; a bid-only quote leaves it.
  const int waiting = WaitingAtLast(301);
  NotifyRecorder windows({5});
  cache().HandleQuotation(Packet("#instID=Au(T+D)#bid1=300#"));
  EXPECT_EQ(PreOrderState(waiting), kPreOrderWaiting);
  cache().HandleQuotation(Packet("#instID=Au(T+D)#sZipBuff=" + Zip({Entry(5, 301000)}) + "#"));
  EXPECT_EQ(PreOrderState(waiting), kPreOrderSending);
  CPreOrderMgr::Instance().RemovePreOrder(waiting);
  const auto positions = CCustPosiCache::Instance().CopyPosiMap();
  ASSERT_EQ(positions.count(InstKey("Au(T+D)", 1)), 1u);
  EXPECT_DOUBLE_EQ(positions.at(InstKey("Au(T+D)", 1)).lastPrice, 301) << "the position is re-priced";
  const QuoteRecord handed = Cached("Au(T+D)");
  EXPECT_DOUBLE_EQ(handed.GetField(QuoteRecord::kBid1), 300);
  EXPECT_DOUBLE_EQ(handed.GetField(QuoteRecord::kLast), 301);
  const auto sent = windows.Of(3032);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_NE(sent[0].wParam, 0u);
  EXPECT_EQ(sent[0].lParam, 0);
  double value = 0;
  EXPECT_TRUE(cache().GetQuoteValue(value, 1, InstKey("Au(T+D)")));
  EXPECT_DOUBLE_EQ(value, 301);
  EXPECT_FALSE(cache().GetQuoteValue(value, 1, InstKey("Au(T+D)", 2)));
}

TEST_F(QuoteCacheTest, PriceLimitStates) {
  cache().HandleQuotation(Packet("#instID=L#lowLimit=95#highLimit=105#"));
  cache().HandleQuotation(Packet("#instID=Z#lowLimit=0#highLimit=105#"));
  cache().HandleQuotation(Packet("#instID=U#lowLimit=95#highLimit=95#"));
  struct {
    const char* inst;
    double price;
    int want;
  } rows[] = {
      {"L", 100, 0},    {"L", 105, 0}, {"L", 95, 0}, {"L", 105.0005, 0}, {"L", 105.01, -1},
      {"L", 94.99, -1}, {"Z", 100, 1}, {"U", 95, 1}, {"none", 100, 1},
  };
  for (const auto& r : rows)
    EXPECT_EQ(cache().GetPriceLimitState(r.price, InstKey(r.inst)), r.want) << r.inst << " " << r.price;
}

// The open/close/rest sound plays once per exchange date for the whole
// cache; every usable state is kept and announced.
TEST_F(QuoteCacheTest, InstrumentStatesAndTheirSound) {
  CConfigMgr::Instance().m_TipsAndFeedBackOpenCloseRestSoundFile = "bell.wav";
  CAppContext::Instance().SetExchDate("20260115");
  NotifyRecorder windows({28});
  auto state = [](const char* inst, const char* s) {
    InstStateInfo info;
    info.instID = inst;
    info.tradeState = s;
    CQuoteCache::Instance().HandleInstState(info);
  };
  state("Au(T+D)", "2");
  state("Ag(T+D)", "2");
  state("Au(T+D)", "6");
  state("Au(T+D)", "3");
  EXPECT_EQ(ContextServicesRecorder::QueuedActions().size(), 1u);
  CAppContext::Instance().SetExchDate("20260116");
  state("Ag(T+D)", "B");
  EXPECT_EQ(ContextServicesRecorder::QueuedActions().size(), 2u);
  EXPECT_EQ(cache().GetInstState("Au(T+D)"), "3");
  EXPECT_EQ(cache().GetInstState("Ag(T+D)"), "B");
  EXPECT_EQ(cache().GetInstState("Pt99.95"), "");
  const auto sent = windows.Of(3059);
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(sent[0].lParam, 1);
  // An empty state or instrument changes nothing and says nothing.
  state("Au(T+D)", "");
  state("", "2");
  EXPECT_EQ(cache().GetInstState("Au(T+D)"), "3");
  EXPECT_EQ(windows.Of(3059).size(), 5u);
  CConfigMgr::Instance().m_TipsAndFeedBackOpenCloseRestSoundFile.clear();
  CAppContext::Instance().SetExchDate("");
}

TEST_F(QuoteCacheTest, DeliveryLotsReplaceAndNotify) {
  NotifyRecorder windows({5});
  DeliveryQuoteLots lots;
  lots.instID = "Au(T+D)";
  lots.bidLot = 3;
  cache().HandleDeliveryQuote(lots);
  lots.bidLot = 4;
  lots.askLot = 1;
  cache().HandleDeliveryQuote(lots);
  const auto all = cache().GetDeliveryQuotes();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all.at("Au(T+D)").bidLot, 4);
  EXPECT_EQ(all.at("Au(T+D)").askLot, 1);
  EXPECT_EQ(windows.Of(3054).size(), 2u);
}

}  // namespace
