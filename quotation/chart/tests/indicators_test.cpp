// The common indicator list and the recent-indicator text that the formula
// library's callback keeps.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/ValueNodes.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/tests/support.h"

namespace {

class CommonIndicators : public ::testing::Test {
 protected:
  void SetUp() override { CPublicData::CommonIndicatorCallback(nullptr, 0, 0, 'd'); }
  void TearDown() override {
    CPublicData::CommonIndicatorCallback(nullptr, 0, 0, 'd');
    AfxGetApp()->m_pszProfileName = nullptr;
  }
  CExpValue* Formula(const char* name, int kind) {
    auto* formula = new CExpression;
    formula->SetName(name);
    formula->m_cKind = static_cast<BYTE>(kind);
    values.emplace_back(new CExpValue(formula));
    return values.back().get();
  }
  static int Call(void* object, char action) { return CPublicData::CommonIndicatorCallback(object, 0, 0, action); }
  std::vector<std::unique_ptr<CExpValue>> values;
  CPublicData* settings = GetPublicData();
};

TEST_F(CommonIndicators, AddRemoveAndStepThroughTheList) {
  CExpValue *macd = Formula("MACD", 1), *kdj = Formula("KDJ", 1), *rsi = Formula("RSI", 1);
  CExpValue* selection = Formula("XG", 2);
  for (CExpValue* value : {macd, macd, kdj, rsi, selection}) EXPECT_EQ(Call(value, '+'), 1);
  EXPECT_EQ(settings->GetSettingVariableMap()->GetOrderCount(), 3);  // once each, no other kind
  EXPECT_TRUE(macd->GetExpression()->IsStyle(0x1));
  EXPECT_FALSE(selection->GetExpression()->IsStyle(0x1));
  EXPECT_EQ(settings->GetCommonIndicatorName(1), "KDJ");
  EXPECT_EQ(settings->GetCommonIndicatorName(-1), "");
  EXPECT_EQ(settings->GetCommonIndicatorName(3), "");

  struct Case {
    const char* name;
    bool next;
    const char* answer;
  } cases[] = {{"rsi", true, "MACD"},
               {"MACD", false, "RSI"},
               {"KDJ", true, "RSI"},
               {"NONE", true, "RSI"},
               {"NONE", false, "MACD"}};
  for (const Case& c : cases) EXPECT_EQ(settings->GetAdjacentCommonIndicator(c.name, c.next), c.answer) << c.name;

  CExpValue* stranger = Formula("BOLL", 1);
  stranger->GetExpression()->AddStyle(0x1);
  Call(stranger, '-');  // not in the list: its flag stays
  EXPECT_TRUE(stranger->GetExpression()->IsStyle(0x1));
  EXPECT_EQ(Call(kdj, '-'), 1);
  EXPECT_FALSE(kdj->GetExpression()->IsStyle(0x1));
  EXPECT_EQ(settings->GetSettingVariableMap()->GetOrderCount(), 2);
  EXPECT_EQ(settings->GetCommonIndicatorName(1), "RSI");
  Call(nullptr, 'd');
  EXPECT_EQ(settings->GetSettingVariableMap()->GetOrderCount(), 0);
  EXPECT_EQ(settings->GetAdjacentCommonIndicator("RSI", true), "");
}

// The formula library renames a formula in place: the list follows the
// formula, not the name it joined under.
TEST_F(CommonIndicators, ARenamedIndicatorLeavesTheListByItsNewNameAndFreesItsOldOne) {
  CExpValue *macd = Formula("MACD", 1), *kdj = Formula("KDJ", 1);
  Call(macd, '+');
  Call(kdj, '+');
  macd->GetExpression()->SetName("MACD2");
  CMapVariabile* list = settings->GetSettingVariableMap();
  // marked again under its new name it stays once, where it was
  Call(macd, '+');
  EXPECT_EQ(list->GetOrderCount(), 2);
  EXPECT_EQ(settings->GetCommonIndicatorName(0), "MACD2");
  // a new formula of the old name joins
  CExpValue* other = Formula("MACD", 1);
  Call(other, '+');
  EXPECT_EQ(list->GetOrderCount(), 3);
  EXPECT_EQ(settings->GetCommonIndicatorName(2), "MACD");
  // the renamed one leaves by its new name, the other stays
  EXPECT_EQ(Call(macd, '-'), 1);
  EXPECT_FALSE(macd->GetExpression()->IsStyle(0x1));
  EXPECT_EQ(list->GetOrderCount(), 2);
  for (int i = 0; i < list->GetOrderCount(); ++i) EXPECT_NE(list->GetOrderAt(i), macd);
  CValue* found = nullptr;
  EXPECT_FALSE(list->Lookup("1MACD2", found));
  EXPECT_TRUE(list->Lookup("1MACD", found));
  EXPECT_EQ(found, other);
  EXPECT_EQ(list->GetCount(), 2);
}

// The order may hold an entry twice, side by side, or an entry whose
// formula the library has emptied: leaving takes every copy, and the next
// change of the list drops the emptied one, so stepping never meets it.
TEST_F(CommonIndicators, LeavingTakesEveryCopyAndAnEmptiedEntryLeavesTheOrder) {
  CExpValue *macd = Formula("MACD", 1), *kdj = Formula("KDJ", 1), *rsi = Formula("RSI", 1);
  for (CExpValue* value : {macd, kdj, rsi}) Call(value, '+');
  CMapVariabile* list = settings->GetSettingVariableMap();
  list->m_pOrder->InsertAt(1, macd);  // MACD MACD KDJ RSI
  EXPECT_EQ(Call(macd, '-'), 1);
  ASSERT_EQ(list->GetOrderCount(), 2);
  EXPECT_EQ(list->GetOrderAt(0), kdj);
  EXPECT_EQ(list->GetOrderAt(1), rsi);

  kdj->Clear();  // KDJ is gone from the library, its value stays
  CExpValue* boll = Formula("BOLL", 1);
  Call(boll, '+');
  ASSERT_EQ(list->GetOrderCount(), 2);
  EXPECT_EQ(settings->GetCommonIndicatorName(0), "RSI");
  EXPECT_EQ(settings->GetCommonIndicatorName(1), "BOLL");
  EXPECT_EQ(settings->GetAdjacentCommonIndicator("BOLL", true), "RSI");
  EXPECT_EQ(list->GetCount(), 2);
}

TEST_F(CommonIndicators, RecentIndicatorsEndWithTheLatestAndNeverListTheKeyItself) {
  ChartTestFolder folder;
  WriteFileBytes(folder.Native("app.ini"), "");
  CString profile = folder.Windows("app.ini");
  AfxGetApp()->m_pszProfileName = profile;
  CExpValue *a = Formula("MA", 1), *b = Formula("VOL", 1);
  EXPECT_EQ(Call(nullptr, '&'), 0);
  auto recent = [&] {
    char buffer[256] = {};
    GetPrivateProfileStringA("日线分析", "底部技术指标列表", "?", buffer, sizeof buffer, profile);
    return std::string(buffer);
  };
  EXPECT_EQ(Call(a->GetExpression(), '&'), 1);
  EXPECT_EQ(recent(), "MA;");
  Call(b->GetExpression(), '&');
  EXPECT_EQ(recent(), "MA;VOL;");
  Call(a->GetExpression(), '&');  // moves to the end, once
  EXPECT_EQ(recent(), "VOL;MA;");
  EXPECT_EQ(Call(nullptr, '!'), 1);
  EXPECT_EQ(recent(), "?");
  EXPECT_EQ(Call(nullptr, 'x'), 1);
}

}  // namespace
