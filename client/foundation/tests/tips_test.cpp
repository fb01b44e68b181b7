// The tips store and the wind-vane (position statistics) store: numbering,
// read flags and filters, and the stores shared by several threads.
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "client/foundation/TipsStore.h"

namespace {

PromptMsg Tip(const std::string& title) {
  PromptMsg tip;
  tip.title = title;
  tip.body = "提示信息：" + title;
  return tip;
}

std::vector<std::string> Titles(const std::list<PromptMsg>& tips) {
  std::vector<std::string> titles;
  for (const PromptMsg& tip : tips) titles.push_back(tip.title);
  return titles;
}

TEST(TipsStore, NumbersInArrivalOrderAndFiltersByReadFlag) {
  CTipsStore store;
  PromptMsg stale = Tip("一");
  stale.id = 41;  // a number the caller set is replaced
  EXPECT_EQ(store.Add(stale), 0);
  EXPECT_EQ(store.Add(Tip("二")), 1);
  EXPECT_EQ(store.Add(Tip("三")), 2);
  EXPECT_TRUE(store.MarkRead(1));
  EXPECT_FALSE(store.MarkRead(3));
  EXPECT_FALSE(store.MarkRead(-1));
  EXPECT_EQ(store.GetCount(), 3);
  EXPECT_EQ(store.CountUnread(), 2);

  struct Case {
    int filter;
    std::vector<std::string> titles;
  };
  const Case cases[] = {
      {0, {"一", "二", "三"}},
      {1, {"二"}},
      {2, {"一", "三"}},
      {-7, {"一", "三"}},
  };
  for (const Case& c : cases) {
    std::list<PromptMsg> out;
    EXPECT_EQ(Titles(store.GetTips(out, c.filter)), c.titles) << c.filter;
  }
  std::list<PromptMsg> all;
  store.GetTips(all, 0);
  EXPECT_EQ(all.front().id, 0);
  EXPECT_EQ(all.front().body, "提示信息：一");
  EXPECT_EQ(all.back().id, 2);
  // The list handed out is a copy: changing it leaves the store as it was.
  all.front().read = true;
  EXPECT_EQ(store.CountUnread(), 2);
}

// The broadcast thread, the workers and the window thread add and read tips
// at once: every tip is kept and no number is given twice.
TEST(TipsStore, ConcurrentAddsKeepEveryTipWithItsOwnNumber) {
  CTipsStore store;
  constexpr int kThreads = 4;
  constexpr int kTipsPerThread = 500;
  std::vector<std::vector<int>> numbers(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kTipsPerThread; ++i) {
        numbers[t].push_back(store.Add(Tip("并发")));
        if (i % 50 == 0) {
          std::list<PromptMsg> out;
          store.GetTips(out, 2);
          store.MarkRead(numbers[t].back());
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::set<int> seen;
  for (const auto& list : numbers) seen.insert(list.begin(), list.end());
  EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kTipsPerThread));
  EXPECT_EQ(*seen.begin(), 0);
  EXPECT_EQ(*seen.rbegin(), kThreads * kTipsPerThread - 1);
  EXPECT_EQ(store.GetCount(), kThreads * kTipsPerThread);
  EXPECT_EQ(store.CountUnread(), kThreads * kTipsPerThread - kThreads * (kTipsPerThread / 50));
}

WindVaneRecord Vane(const std::string& product, const std::string& figure) {
  WindVaneRecord record;
  record.prod_code = product;
  record.memo = "多空";
  record.moreStorPer = figure;
  record.lookPer = figure;
  return record;
}

// The wind-vane store is the process's one instance: each case uses a
// product of its own.
TEST(PositionStatistics, LatestRecordPerProductAndEmptyCodesRefused) {
  CPosiStatMgr& stats = CPosiStatMgr::Instance();
  EXPECT_FALSE(stats.Update(Vane("", "50")));
  EXPECT_FALSE(stats.Contains(""));

  EXPECT_TRUE(stats.Update(Vane("Au(T+D)", "60")));
  EXPECT_TRUE(stats.Update(Vane("Au(T+D)", "61")));
  EXPECT_TRUE(stats.Update(Vane("Ag(T+D)", "40")));
  EXPECT_EQ(stats.Find("Au(T+D)").moreStorPer, "61");
  EXPECT_EQ(stats.Find("Au(T+D)").memo, "多空");
  EXPECT_EQ(stats.Find("Ag(T+D)").lookPer, "40");

  // A product without a record gets an empty one, and then counts as
  // present.
  EXPECT_FALSE(stats.Contains("mAu(T+D)"));
  const WindVaneRecord none = stats.Find("mAu(T+D)");
  for (const std::string* text : {&none.prod_code, &none.memo, &none.moreStorPer, &none.openMoreStorAvg,
                                  &none.haveMoreSotrAvg, &none.haveMoreStorPer, &none.nullStorPer,
                                  &none.openNullStorAvg, &none.haveNullStorAvg, &none.haveNullStorPer, &none.lookPer})
    EXPECT_TRUE(text->empty());
  EXPECT_TRUE(stats.Contains("mAu(T+D)"));
}

// The broadcast thread stores records while the window thread reads them:
// every read sees one whole record, never a mix of two.
TEST(PositionStatistics, ReadsWhileTheBroadcastThreadWritesSeeWholeRecords) {
  CPosiStatMgr& stats = CPosiStatMgr::Instance();
  stats.Update(Vane("Pt99.95", "0"));
  std::thread writer([&] {
    for (int i = 1; i <= 2000; ++i) stats.Update(Vane("Pt99.95", std::to_string(i)));
  });
  int mixed = 0;
  for (int i = 0; i < 2000; ++i) {
    const WindVaneRecord record = stats.Find("Pt99.95");
    if (record.moreStorPer != record.lookPer) ++mixed;
  }
  writer.join();
  EXPECT_EQ(mixed, 0);
  EXPECT_EQ(stats.Find("Pt99.95").lookPer, "2000");
}

}  // namespace
