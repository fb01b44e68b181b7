// The instrument combo: reloads that keep the current instrument, the first
// entry when it is gone, silence when nothing is listed, selecting by key,
// notifications to its owners, and the mouse wheel over the closed list.
#include <gtest/gtest.h>

#include "client/business/InstMgr.h"
#include "client/controls/InstCodeCombo.h"
#include "client/controls/Selectors.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "support.h"

namespace {

// A parent that keeps the 3025 notifications and wheel turns it receives.
class OwnerWindow : public ParentWindow {
 public:
  std::vector<std::pair<WPARAM, LPARAM>> kinds;
  int wheels = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kMsgInstrumentKindChanged) kinds.emplace_back(wParam, lParam);
    if (message == WM_MOUSEWHEEL) ++wheels;
    return ParentWindow::WindowProc(message, wParam, lParam);
  }
};

void AddInstrument(const char* id, int marketKind) {
  InstInfo info;
  info.key = InstKey(id, 1);
  info.marketKind = marketKind;
  CInstMgr::Instance().AddInst(info);
}

class InstCodeComboTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CInstMgr::Instance().Clear();
    AddInstrument("Ag(T+D)", 1);
    AddInstrument("Au(T+D)", 1);
    AddInstrument("Au99.99", 0);
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(10, 10, 150, 34), &owner, 90));
  }
  void TearDown() override {
    combo.DestroyWindow();
    CInstMgr::Instance().Clear();
  }
  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (int i = 0; i < combo.GetCount(); ++i) {
      CString text;
      combo.GetLBText(i, text);
      texts.push_back(text.GetString());
    }
    return texts;
  }
  OwnerWindow owner;
  CCmbProcode combo;
};

TEST_F(InstCodeComboTest, ReloadsKeepTheInstrumentOrFallBackToTheFirstEntry) {
  combo.SetOptions(1, 7, true, CCmbProcode::kSourceListAndTable, &owner, &owner, true, "");
  combo.SetFilterValues(1, 7);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"", "Ag(T+D)", "Au(T+D)", "Au99.99"}));
  EXPECT_EQ(combo.GetCurSel(), 0) << "nothing current yet: the first entry";
  PumpTranslated(owner.m_hWnd);
  // Both owners heard of the empty entry: the kind of an unknown instrument is 7.
  ASSERT_EQ(owner.kinds.size(), 2u);
  EXPECT_EQ(owner.kinds[0], std::make_pair(WPARAM(0), LPARAM(7)));
  EXPECT_EQ(owner.kinds[1].first, reinterpret_cast<WPARAM>(&combo));

  combo.SelectInst(InstKey("Au(T+D)", 1));
  EXPECT_EQ(combo.GetCurSel(), 2);
  owner.kinds.clear();
  combo.ReloadItems(true);
  EXPECT_EQ(combo.GetCurSel(), 2) << "the entry of the instrument, not the one above it";
  PumpTranslated(owner.m_hWnd);
  ASSERT_FALSE(owner.kinds.empty());
  EXPECT_EQ(owner.kinds[0], std::make_pair(WPARAM(1), LPARAM(1)));

  // The instrument is gone from the table: the first entry again.
  CInstMgr::Instance().Clear();
  AddInstrument("Ag(T+D)", 1);
  combo.ReloadItems(true);
  EXPECT_EQ(combo.GetCurSel(), 0);
  EXPECT_EQ(combo.GetSelInst(), InstKey("", 0));
}

TEST_F(InstCodeComboTest, AnEmptyListIsSilentAndAnotherMarketOnlyFillsTheEdit) {
  CInstMgr::Instance().Clear();
  combo.SetOptions(1, 7, false, CCmbProcode::kSourceListAndTable, &owner, &owner, true, "");
  combo.SetFilterValues(1, 7);
  PumpTranslated(owner.m_hWnd);
  EXPECT_EQ(combo.GetCount(), 0);
  EXPECT_EQ(combo.GetCurSel(), -1);
  EXPECT_TRUE(owner.kinds.empty());

  AddInstrument("Au(T+D)", 1);
  combo.SetFilterValues(1, 7);
  combo.SelectInst(InstKey("Au(T+D)", 2));
  EXPECT_EQ(combo.GetSelInst(), InstKey("Au(T+D)", 2));
  EXPECT_EQ(TextOf(combo.m_hWnd), "Au(T+D)");
  combo.SelectInst(InstKey("", 1));
  EXPECT_EQ(combo.GetSelInst(), InstKey("Au(T+D)", 2)) << "an empty id changes nothing";

  combo.SetOptions(1, 7, false, 5, nullptr, nullptr, true, "");
  combo.SetFilterValues(1, 7);
  EXPECT_EQ(combo.GetCount(), 0) << "an unknown source mode lists nothing";
}

TEST_F(InstCodeComboTest, TheWheelOverTheClosedListScrollsTheParent) {
  combo.SetOptions(1, 7, false, CCmbProcode::kSourceListAndTable, nullptr, nullptr, true, "");
  combo.SetFilterValues(1, 7);
  combo.SetCurSel(1);
  MSG wheel = {};
  wheel.hwnd = combo.m_hWnd;
  wheel.message = WM_MOUSEWHEEL;
  wheel.wParam = MAKEWPARAM(0, WORD(-120));
  EXPECT_TRUE(combo.PreTranslateMessage(&wheel));
  EXPECT_EQ(owner.wheels, 1);
  EXPECT_EQ(combo.GetCurSel(), 1);

  // The settings message reloads and keeps the instrument.
  combo.SelectInst(InstKey("Au99.99", 1));
  combo.SendMessage(kMsgInstSelectionSettings, 0, 0);
  EXPECT_EQ(combo.GetSelInst(), InstKey("Au99.99", 1));
  EXPECT_EQ(combo.GetCurSel(), 2);
}

// The user picks the instrument: Down and Enter in the field take the next
// one, a click on a row of the dropped list takes that row; each choice
// posts 3025 to the owner with the instrument's market kind.
TEST_F(InstCodeComboTest, TheUserPicksWithTheKeysAndFromTheDroppedListAndTheOwnerHearsEachChoice) {
  combo.SetOptions(1, 7, true, CCmbProcode::kSourceListAndTable, nullptr, &owner, true, "");
  combo.SetFilterValues(1, 7);
  PumpTranslated(owner.m_hWnd);
  owner.kinds.clear();
  combo.SetFocus();
  KeyTranslated(owner.m_hWnd, VK_DOWN);
  KeyTranslated(owner.m_hWnd, VK_DOWN);
  KeyTranslated(owner.m_hWnd, VK_RETURN);
  PumpTranslated(owner.m_hWnd);
  EXPECT_EQ(combo.GetSelInst(), InstKey("Au(T+D)", 1));
  ASSERT_FALSE(owner.kinds.empty());
  EXPECT_EQ(owner.kinds.back(), std::make_pair(WPARAM(1), LPARAM(1))) << "deferred: market kind 1";

  owner.kinds.clear();
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(combo.m_hWnd, &info));
  // The field is an edit: the list drops from the button beside it.
  platform::test::Click(combo.m_hWnd, (info.rcButton.left + info.rcButton.right) / 2,
                        (info.rcButton.top + info.rcButton.bottom) / 2);
  ASSERT_TRUE(::IsWindowVisible(info.hwndList)) << "the list dropped";
  RECT row{};
  ASSERT_NE(::SendMessage(info.hwndList, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&row)), LB_ERR);
  platform::test::Click(info.hwndList, (row.left + row.right) / 2, (row.top + row.bottom) / 2);
  PumpTranslated(owner.m_hWnd);
  EXPECT_FALSE(::IsWindowVisible(info.hwndList));
  EXPECT_EQ(combo.GetSelInst(), InstKey("Au99.99", 1));
  EXPECT_EQ(TextOf(combo.m_hWnd), "Au99.99");
  ASSERT_FALSE(owner.kinds.empty());
  EXPECT_EQ(owner.kinds.back(), std::make_pair(WPARAM(1), LPARAM(0))) << "spot: market kind 0";
}

}  // namespace

TEST(InstCodeComboLifetime, ADestroyedComboLeavesNoSelectionSettingsRegistration) {
  CMsgNotifyMgr& notify = CMsgNotifyMgr::Instance();
  const int before = notify.Notify(kGroupInstSelection, WM_NULL, 0, 0);
  ParentWindow owner;
  {
    CCmbProcode combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(10, 10, 150, 34), &owner, 91));
    EXPECT_EQ(notify.Notify(kGroupInstSelection, WM_NULL, 0, 0), before + 1);
    combo.DestroyWindow();
  }
  EXPECT_EQ(notify.Notify(kGroupInstSelection, WM_NULL, 0, 0), before);
}
