// Condition groups: the searches by date, the window test, combining a
// group's conditions, pairing groups, building groups and their text.
#include <gtest/gtest.h>

#include "quotation/indicators/ConditionGroups.h"
#include "quotation/indicators/tests/support.h"

namespace indicators {
namespace {

using testing::MakeCondition;

// Only the dates are set and the rest is zero, as the searches are tested by date and position
// alone.
std::vector<store::StockDay> Dated(const std::vector<int32_t>& dates) {
  std::vector<store::StockDay> bars;
  for (int32_t date : dates) {
    store::StockDay bar{};
    bar.date = date;
    bars.push_back(bar);
  }
  return bars;
}

// The flag picks the side: false gives the last bar on or before the date, true the first on or
// after it. For 15 among 10, 20 and 30 that is index 0 and index 1. Past the end the search gives
// -1, while the insert position gives 3, the place for appending.
TEST(DateSearch, BeforeAfterAndInsertPositionOverThreeBars) {
  const auto bars = Dated({10, 20, 30});
  const struct {
    uint32_t date;
    int before, after, insert;
  } cases[] = {{15, 0, 1, 1}, {20, 1, 1, 1}, {5, -1, 0, 0}, {35, -1, -1, 3}, {10, 0, 0, 0}, {30, 2, 2, 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.before, FindBarByDate(c.date, bars.data(), 3, false)) << c.date;
    EXPECT_EQ(c.after, FindBarByDate(c.date, bars.data(), 3, true)) << c.date;
    EXPECT_EQ(c.insert, FindInsertPosition(c.date, bars.data(), 3)) << c.date;
  }
  EXPECT_EQ(-1, FindBarByDate(20, nullptr, 3, true));
  EXPECT_EQ(-1, FindBarByDate(20, bars.data(), 0, false));
  // An empty array gives -1 here too, not position 0.
  EXPECT_EQ(-1, FindInsertPosition(20, bars.data(), 0));
  // Dates compare unsigned: a "negative" date lies after every bar.
  EXPECT_EQ(3, FindInsertPosition(static_cast<uint32_t>(-5), bars.data(), 3));
}

// The window counts days back from the reference, both ends included: with 0 to 5 before the 10th,
// the 5th passes and the 4th does not. A partner later than the reference fails, and the wildcard
// passes.
TEST(WindowTest, PartnersWithinTheDaysBeforeTheReference) {
  UnionCalc group;
  group.windowFrom = 0;
  group.windowTo = 5;
  const SuccResult reference{20240310, 9};
  const struct {
    int32_t partner;
    bool passes;
  } cases[] = {{20240307, true},  {20240310, true},  {20240305, true}, {20240304, false},
               {20240311, false}, {20240229, false}, {-1, true}};
  for (const auto& c : cases) {
    // The wildcard needs -1 in both fields; a date of -1 with index 0 would be taken for a date.
    const SuccResult partner{c.partner, c.partner == -1 ? -1 : 0};
    EXPECT_EQ(c.passes, InWindow(group, reference, partner)) << c.partner;
  }
  // Across a month end in a window of 2 to 3 days.
  group.windowFrom = 2;
  // Days are counted by the calendar, not by subtracting the numbers. 2024 is a leap year, so
  // February 27 lies three days before March 1 and passes, while February 29 lies one day before
  // and fails.
  group.windowTo = 3;
  EXPECT_TRUE(InWindow(group, SuccResult{20240301, 0}, SuccResult{20240227, 0}));
  EXPECT_FALSE(InWindow(group, SuccResult{20240301, 0}, SuccResult{20240229, 0}));
  // A year before 1900, month 13, day 0 and day 32 each throw rather than count as outside the
  // window.
  for (int32_t bad : {18991231, 20241301, 20240100, 20240132})
    EXPECT_THROW(InWindow(group, reference, SuccResult{bad, 0}), InvalidDate) << bad;
}

// A group of conditions with given successes (0 = the wildcard of a data
// field condition).
struct Combination {
  const char* name;
  int all;
  // Both 0 means that no range applies.
  int32_t rangeStart, rangeEnd;
  std::vector<std::vector<int32_t>> successes;
  // Compared element by element, so the order counts as well. An any-group lists its successes
  // from the last condition's last one back to the first condition's first.
  std::vector<int32_t> expected;
};

TEST(GroupCombination, AllAndAnyGroupsWithDataFieldsAndRanges) {
  const Combination cases[] = {
      {"all, one condition without success", 1, 0, 0, {{20240101, 20240102}, {}}, {}},
      {"all, dates common to both",
       1,
       0,
       0,
       {{20240101, 20240102, 20240103}, {20240103, 20240101}},
       {20240101, 20240103}},
      {"all, a data field matches every date", 1, 0, 0, {{0}, {20240102, 20240105}}, {20240105, 20240102}},
      {"all, data fields on both sides of a formula", 1, 0, 0, {{0}, {20240102, 20240104}, {0}}, {20240104, 20240102}},
      {"all, a range drops dates outside",
       1,
       20240102,
       20240103,
       {{20240101, 20240102}, {20240101, 20240102}},
       {20240102}},
      {"any, no range keeps every success",
       0,
       0,
       0,
       {{20240101}, {20240201, 20240301}},
       {20240301, 20240201, 20240101}},
      {"any, a range drops dates outside but not data fields",
       0,
       20240115,
       20240215,
       {{20240101, 0}, {20240201, 20240301}},
       {20240201, 0}},
      {"one condition, filtered like an any-group", 1, 20240102, 20240131, {{20240101, 20240110}}, {20240110}},
  };
  for (const Combination& c : cases) {
    UnionCalc group;
    group.all = c.all;
    // Owns the conditions, to which the calculation data hold plain pointers, so it must outlive
    // the CombineGroup call.
    std::vector<std::unique_ptr<SingleSelCondition>> conditions;
    for (const auto& dates : c.successes) {
      // Only a lone 0 makes a data field condition. The list with 20240101 and 0 stays a formula
      // that has a wildcard among its successes.
      const bool dataField = dates.size() == 1 && dates[0] == 0;
      conditions.push_back(MakeCondition("X", dataField ? "10001" : "A", 0, "1", dataField ? DataFieldKind : 1));
      auto data = std::make_unique<CalcRetData>();
      data->condition = conditions.back().get();
      // Dated successes all get index 1, so only their dates tell them apart.
      for (int32_t date : dates) data->successes.push_back(date ? SuccResult{date, 1} : WildcardSuccess);
      group.conditions.push_back(std::move(data));
    }
    CombineGroup(group, c.rangeStart, c.rangeEnd);
    std::vector<int32_t> dates;
    for (const SuccResult& s : group.successes) dates.push_back(s.IsWildcard() ? 0 : s.date);
    EXPECT_EQ(c.expected, dates) << c.name;
    // Combining empties the conditions' own lists, even where the group keeps nothing.
    for (const auto& data : group.conditions) EXPECT_TRUE(data->successes.empty()) << c.name;
  }
}

// A success of the first group is the reference for the windows of the later groups. January 10
// has no partner from the 8th to the 10th and is dropped. January 20 finds the 19th and 18th in
// the second group and the 20th in the third, which makes three.
TEST(GroupPairing, EverySuccessOfTheFirstGroupFindsItsPartners) {
  ConditionGroups groups;
  for (int g = 0; g < 3; g++) {
    groups.push_back(std::make_unique<UnionCalc>());
    groups.back()->windowFrom = 0;
    groups.back()->windowTo = 2;
  }
  groups[0]->successes = {{20240110, 9}, {20240120, 19}};
  // Only the second success of the first group has partners.
  groups[1]->successes = {{20240119, 18}, {20240118, 17}, {20240101, 0}};
  groups[2]->successes = {{20240120, 19}};
  std::vector<SuccResult> kept;
  EXPECT_EQ(3, PairGroups(groups, &kept));
  ASSERT_EQ(3u, kept.size());
  // What is kept is the reference, once for each partner, and not the partner's own date.
  for (const SuccResult& s : kept) EXPECT_EQ(20240120, s.date);
  // Pairing uses up the groups' successes, so they must be filled again before the next call.
  for (const auto& group : groups) EXPECT_TRUE(group->successes.empty());

  // One group: its successes, last first.
  groups.resize(1);
  // These are no calendar dates, which works because a lone group has no partners to test against
  // a window.
  groups[0]->successes = {{1, 0}, {2, 1}};
  kept.clear();
  EXPECT_EQ(2, PairGroups(groups, &kept));
  EXPECT_EQ(2, kept.front().date);
  // The call before emptied the group, so nothing is left to count; a null output is accepted.
  EXPECT_EQ(0, PairGroups(groups, nullptr));
}

// The first group has the window 0 to 0 and takes the request's range instead, while the second
// keeps its own 3 to 7.
TEST(GroupBuilding, WindowsFromTheMembersOrTheRequestAndTheirText) {
  auto up = MakeCondition("UP", "A", 0, "10");
  auto field = MakeCondition("涨幅", "10005", 1, "2", DataFieldKind);
  auto combined = testing::MakeGroups({{{up.get(), field.get()}, 1, 0, 0}, {{up.get()}, 0, 3, 7}});
  ConditionGroups groups;
  AddCombinedGroups(groups, combined.get(), 20240101, 20240131, true);
  ASSERT_EQ(2u, groups.size());
  EXPECT_EQ(1, groups[0]->all);
  EXPECT_EQ(20240101, groups[0]->windowFrom);
  EXPECT_EQ(20240131, groups[0]->windowTo);
  EXPECT_EQ(3, groups[1]->windowFrom);
  EXPECT_EQ(7, groups[1]->windowTo);
  ASSERT_EQ(2u, groups[0]->conditions.size());
  // The day period of the condition: its kind bits and history type.
  EXPECT_EQ(1u, groups[0]->conditions[0]->dataKindBits);
  EXPECT_EQ(DayPeriodType, groups[0]->conditions[0]->history.periodType);
  const std::string text(GetConditionText(groups));
  EXPECT_EQ(0u, text.find("1.下列条件同时成立\r\n1.1")) << text;
  // A data field condition shows its name right after its number, without the period and kind that
  // stand before a formula's name.
  EXPECT_NE(std::string::npos, text.find("\r\n1.2涨幅")) << text;
  EXPECT_NE(std::string::npos, text.find("2.下列条件之一成立\r\n2.1[日线]技术指标:UP")) << text;

  ConditionGroups single;
  // A lone condition forms an any-group and takes its window straight from the two numbers passed
  // in.
  AddSingleGroup(single, up.get(), 5, 9, false);
  ASSERT_EQ(1u, single.size());
  EXPECT_EQ(0, single[0]->all);
  EXPECT_EQ(5, single[0]->windowFrom);
  EXPECT_EQ(0u, single[0]->conditions[0]->dataKindBits) << "no period: no kind bits";
}

}  // namespace
}  // namespace indicators
