// Result holders and formula columns.
#include <gtest/gtest.h>

#include "quotation/indicators/ResultHolder.h"
#include "quotation/indicators/tests/support.h"

namespace indicators {
namespace {

// A column function answering a fixed value and status.
struct Answer {
  double value;
  int status;
};
// Written by a test just before it evaluates a column and read back by Answering. It is per
// thread, so the evaluation must run on the thread that set it.
thread_local Answer answer{0, 1};
// Ignores the call entirely and copies both halves of the answer, so a test can force any pairing
// of value and status without preparing bars or records.
DoubleValue* Answering(DoubleValue* result, const ColumnCall& call, int* status) {
  result->m_dValue = answer.value;
  *status = answer.status;
  return result;
}

TEST(ResultHolder, ValuesAndTextsByColumnIdSurviveAReset) {
  FormulaIndicatorSortResult holder;
  EXPECT_EQ(11364, holder.AddColumn(11364, "MA.MA1"));
  holder.AddColumn(11365, "名称");
  const double value = 12.5;
  holder.SetValue(11364, &value);
  // A null pointer creates no entry, so the lookup of 11366 below gives null and not a record
  // holding kNoValue.
  holder.SetValue(11366, nullptr);
  holder.SetText(11365, "沪金");
  ASSERT_NE(nullptr, holder.FindValue(11364));
  EXPECT_EQ(12.5, holder.FindValue(11364)->value.m_dValue);
  EXPECT_EQ(nullptr, holder.FindValue(11366)) << "a missing value sets nothing";
  EXPECT_EQ("沪金", std::string(*holder.FindText(11365)));
  auto copy = holder.Clone();
  // Reset blanks the entries but keeps them: the lookups below still return pointers, now to
  // kNoValue and to an empty text. Free, further down, drops the columns and entries themselves,
  // and the same lookup gives null.
  holder.Reset();
  EXPECT_EQ(kNoValue, holder.FindValue(11364)->value.m_dValue);
  EXPECT_TRUE(holder.FindText(11365)->IsEmpty());
  EXPECT_EQ(12.5, copy->FindValue(11364)->value.m_dValue) << "a copy keeps its own values";
  EXPECT_EQ(2u, copy->Columns().size());
  holder.Free();
  EXPECT_TRUE(holder.Columns().empty());
  EXPECT_EQ(nullptr, holder.FindValue(11364));
}

// TextStatus turns the value into a whole number's text, rounded and not cut (12.6 gives "13",
// 12.4 gives "12"), and stores no number. Status 1 stores the number and no text. kNoValue leaves
// neither behind under both statuses.
TEST(FormulaColumn, StatusesChooseTextOrValue) {
  const struct {
    double value;
    int status;
    const char* text;
    double stored;
  } cases[] = {{12.6, TextStatus, "13", kNoValue},
               {12.4, TextStatus, "12", kNoValue},
               {12.6, 1, "", 12.6},
               {kNoValue, 1, "", kNoValue},
               {kNoValue, TextStatus, "", kNoValue}};
  for (const auto& c : cases) {
    FormulaIndicatorSortResult holder;
    FormulaColumnItem column;
    column.id = 11364;
    column.function = &Answering;
    answer = {c.value, c.status};
    EXPECT_EQ(c.status, column.Evaluate(&holder, 3, nullptr));
    const CString* text = holder.FindText(11364);
    // An absent text and an empty one compare alike here, because a null pointer is replaced by an
    // empty string.
    EXPECT_EQ(c.text, std::string(text ? *text : CString())) << c.value;
    const QelDrawData* value = holder.FindValue(11364);
    EXPECT_EQ(c.stored, value ? value->value.m_dValue : kNoValue) << c.value;
  }
  FormulaColumnItem none;
  FormulaIndicatorSortResult holder;
  // Without a function, or without a holder to write to, there is nothing to evaluate and the
  // answer is -1 in place of a status.
  EXPECT_EQ(-1, none.Evaluate(&holder, 0, nullptr));
  none.function = &Answering;
  EXPECT_EQ(-1, none.Evaluate(nullptr, 0, nullptr));
}

TEST(FormulaColumn, BlockColumnsGiveAValueOrTheMemberAnIndexNames) {
  testing::Instruments stocks;
  stocks.Add("AU9999", "黄金9999");
  stocks.Add("AG9999", "白银9999");
  const int marker = 0;
  // Answering does not look at the records, so one marker can serve for both; there are two to
  // match the two instruments.
  std::vector<const void*> records = {&marker, &marker};
  // With status 1 or 7 the value is an index into the instruments, cut to a whole number: 1.7
  // names member 1, AG9999. The indexes 2 and -1 lie outside the two members and leave neither
  // text nor value. The two block value statuses store the number itself and are both answered
  // with 1.
  const struct {
    double value;
    int status;
    int result;
    const char* text;
    double stored;
  } cases[] = {
      {1.7, 1, 1, "AG9999", kNoValue}, {0, 7, 7, "AU9999", kNoValue},       {2, 1, 1, "", kNoValue},
      {-1, 1, 1, "", kNoValue},        {3.5, BlockValueStatus, 1, "", 3.5}, {4.5, BlockValueStatusAlso, 1, "", 4.5}};
  for (const auto& c : cases) {
    FormulaIndicatorSortResult holder;
    FormulaColumnItem column;
    column.id = 11400;
    column.function = &Answering;
    answer = {c.value, c.status};
    EXPECT_EQ(c.result, column.EvaluateBlock(&holder, &records, stocks.list)) << c.value;
    const CString* text = holder.FindText(11400);
    // Instruments not known to the program are named by their code.
    EXPECT_EQ(c.text, std::string(text ? *text : CString())) << c.value;
    const QelDrawData* value = holder.FindValue(11400);
    EXPECT_EQ(c.stored, value ? value->value.m_dValue : kNoValue) << c.value;
  }
  FormulaColumnItem column;
  column.function = &Answering;
  FormulaIndicatorSortResult holder;
  EXPECT_EQ(-1, column.EvaluateBlock(&holder, nullptr, stocks.list));
}

// What a column function saw of its argument record.
struct SeenArgument {
  bool given = false;
  int kind = -1;
  INT_PTR first = -1;
};
thread_local SeenArgument seen;
DoubleValue* Recording(DoubleValue* result, const ColumnCall& call, int*) {
  // The fields are copied during the call, so the test holds no pointer into the argument record.
  // A call without an argument resets seen to its defaults; otherwise the earlier bar call would
  // leave given true and hide a failure.
  seen = call.argument ? SeenArgument{true, call.argument->GetKind(), call.argument->m_nFirst} : SeenArgument{};
  result->m_dValue = 1;
  return result;
}

TEST(FormulaColumn, ABarColumnIsGivenAnArgumentRecordOfItsBarAndABlockColumnNone) {
  FormulaColumnItem column;
  column.function = &Recording;
  FormulaIndicatorSortResult holder;
  column.Evaluate(&holder, 7, nullptr);
  EXPECT_TRUE(seen.given);
  EXPECT_EQ(CalcArgument::kColumnBar, seen.kind);
  // Pins the number behind the constant as well, so renumbering the kinds fails here even though
  // the line above would still pass.
  EXPECT_EQ(4, seen.kind);
  EXPECT_EQ(7, seen.first);
  const int marker = 0;
  std::vector<const void*> records = {&marker};
  column.EvaluateBlock(&holder, &records, {});
  EXPECT_FALSE(seen.given);
}

}  // namespace
}  // namespace indicators
