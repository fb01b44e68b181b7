// Combos that know their entries: codes carried as data, the trade codes
// listed per instrument kind, the quotation price types.
#include <gtest/gtest.h>

#include "client/controls/DataCombos.h"
#include "support.h"

TEST(DataCombo, EntriesByCode)
{
    ParentWindow parent;
    CDataComb combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 150, 200), &parent, 81));
    combo.InsertItem(0, "", "");
    combo.InsertItem(1, "黄金", "Au");
    combo.InsertItem(2, "白银", "Ag");
    combo.InsertItem(3, "白银二", "Ag");
    EXPECT_EQ(combo.GetCurData(), "");  // nothing selected
    EXPECT_TRUE(combo.SelectByData("Ag"));
    EXPECT_EQ(combo.GetCurSel(), 2);
    EXPECT_EQ(combo.GetCurData(), "Ag");
    EXPECT_FALSE(combo.SelectByData("Pt"));
    EXPECT_EQ(combo.GetCurSel(), 2);
    combo.DeleteByData("Ag");  // only the first of the two
    EXPECT_EQ(combo.GetCount(), 3);
    EXPECT_TRUE(combo.SelectByData("Ag"));
    EXPECT_EQ(combo.GetCurSel(), 2);
    CString text;
    combo.GetLBText(2, text);
    EXPECT_STREQ(text.GetString(), "白银二");
    combo.ClearItems();
    EXPECT_EQ(combo.GetCount(), 0);
    combo.DestroyWindow();
}

TEST(DataCombo, TradeCodesListedPerInstrumentKind)
{
    const char* codes[] = {"4011", "4012", "4021", "4022", "4041", "4061"};
    struct Case {
        int kind;
        std::vector<std::string> listed;
    } cases[] = {
        {7, {"4011", "4012", "4021", "4022", "4041"}},
        {0, {"4011", "4012"}},
        {1, {"4041"}},
        {2, {"4021", "4022"}},
        {5, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> listed;
        for (const char* code : codes)
            if (IsTradeCodeListed(c.kind, code))
                listed.push_back(code);
        EXPECT_EQ(listed, c.listed) << c.kind;
    }
}

TEST(PriceTypeCombo, SetsSelectionAndNotification)
{
    ParentWindow parent;
    CCmbQtPriceType combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 150, 200), &parent, 82));
    ASSERT_EQ(combo.GetCount(), 3);
    CString text;
    combo.GetLBText(0, text);
    EXPECT_STREQ(text.GetString(), "最新价");
    EXPECT_EQ(combo.GetCurPriceType(), 1);
    combo.GetLBText(2, text);
    EXPECT_STREQ(text.GetString(), "买一价");
    combo.SetCurSel(-1);
    EXPECT_EQ(combo.GetCurPriceType(), kPriceTypeNone);
    combo.SetMode(CCmbQtPriceType::kSetLatest);
    EXPECT_EQ(combo.GetCount(), 2);
    EXPECT_EQ(combo.GetCurPriceType(), 24);
    combo.SetMode(9);
    EXPECT_EQ(combo.GetCount(), 1);
    EXPECT_EQ(combo.GetCurPriceType(), kPriceTypeNone);
    // Choosing by the keyboard tells the parent.
    combo.SetMode(CCmbQtPriceType::kSetQuote);
    combo.SetFocus();
    parent.messages.clear();
    platform::test::Key(VK_DOWN);
    EXPECT_EQ(combo.GetCurPriceType(), 3);
    EXPECT_EQ(std::count(parent.messages.begin(), parent.messages.end(), kMsgPriceTypeChanged), 1);
    combo.DestroyWindow();
}
