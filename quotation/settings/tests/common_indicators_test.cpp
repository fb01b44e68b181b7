// The common indicators page of the settings sheet: the two lists as the
// formula table and the common-indicator list give them, the user's adds,
// removes and moves, and what OK makes of the chosen list.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/ValueNodes.h"
#include "platform/user_test.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/tests/modal_runner.h"
#include "quotation/settings/CommonIndicators.h"

namespace {

namespace t = platform::test;

std::vector<std::string> Rows(CListBox& list) {
  std::vector<std::string> rows;
  for (int i = 0; i < list.GetCount(); ++i) {
    CString text;
    list.GetText(i, text);
    rows.push_back(std::string(text));
  }
  return rows;
}

int RowOf(CListBox& list, const char* text) { return list.FindStringExact(-1, text); }

class CommonIndicators : public ::testing::Test {
 protected:
  void SetUp() override {
    CPublicData* data = GetPublicData();
    data->InitProperties();
    if (!data->GetFormulaTable()) data->RegisterSharedObjects({});
    table_ = data->GetFormulaTable();
    struct Formula {
      const char* name;
      const char* description;
      int kind;
    } formulas[] = {{"MA", "均线", 1}, {"MACD", "平滑异同", 1}, {"KDJ", "", 1}, {"BOLL", "布林", 1}, {"XG", "选股", 2}};
    for (const Formula& f : formulas) {
      auto* formula = new CExpression;
      formula->SetName(f.name);
      formula->SetDescription(f.description);
      formula->m_cKind = static_cast<BYTE>(f.kind);
      auto* value = new CExpValue(formula);
      ASSERT_TRUE(AddExpression(table_, f.name, value));
      values_.push_back(value);
      formulas_.push_back(formula);
    }
    CPublicData::CommonIndicatorCallback(nullptr, 0, 0, 'd');
    CPublicData::CommonIndicatorCallback(values_[0], 0, 0, '+');  // MA is a common indicator
  }
  void TearDown() override {
    t::SetModalHandler({});
    CPublicData::CommonIndicatorCallback(nullptr, 0, 0, 'd');
    for (size_t i = 0; i < values_.size(); ++i) {
      RemoveExpression(table_, formulas_[i]->GetName(), formulas_[i]->m_cKind);
      table_->RemoveFromOrder(values_[i]);
      delete values_[i];  // and its formula
    }
  }
  // The page on the settings sheet; `steps` run on it, then the sheet ends
  // with `end`.
  INT_PTR Run(std::function<void(CCommonTechSetDlg&)> steps, int end) {
    bool done = false;
    t::SetModalHandler([&](HWND sheet) {
      if (done) return;
      done = true;
      auto* s = dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(sheet));
      auto* page = s ? dynamic_cast<CCommonTechSetDlg*>(s->GetActivePage()) : nullptr;
      EXPECT_NE(nullptr, page);
      if (page) steps(*page);
      ::SendMessage(sheet, WM_COMMAND, end, 0);
    });
    const INT_PTR result = quotetests::RunInHandler([] { return RunSystemSettings(nullptr, 30849); });
    t::SetModalHandler({});
    return result;
  }
  std::vector<std::string> CommonList() {
    std::vector<std::string> names;
    CMapVariabile* list = GetPublicData()->GetSettingVariableMap();
    for (int i = 0; i < list->GetOrderCount(); ++i)
      names.push_back(std::string(static_cast<CExpValue*>(list->GetOrderAt(i))->GetExpression()->GetName()));
    return names;
  }
  bool Marked(int index) const { return formulas_[size_t(index)]->IsStyle(STYLE_FAVOURITE) != 0; }

  CMapVariabile* table_ = nullptr;
  std::vector<CExpValue*> values_;
  std::vector<CExpression*> formulas_;
};

}  // namespace

// The left list holds every technical indicator in byte order, a common
// one with "*"; the right one the common list. Adding stars the left row,
// removing takes the star off again and selects the row that followed,
// moving swaps neighbours; OK makes the right list the common list in its
// order, marks exactly its formulas and clears the others' marks.
TEST_F(CommonIndicators, TheChosenRowsBecomeTheCommonListInTheirOrder) {
  std::vector<std::vector<std::string>> seen;
  bool addEnabled = true;
  EXPECT_EQ(IDOK, Run(
                      [&](CCommonTechSetDlg& page) {
                        CListBox& all = page.AllRows();
                        CListBox& chosen = page.ChosenRows();
                        seen.push_back(Rows(all));
                        seen.push_back(Rows(chosen));
                        // a common one: add is off and a double click changes nothing
                        all.SetCurSel(RowOf(all, "MA-均线*"));
                        page.UpdateButtons();
                        addEnabled = page.GetDlgItem(commonindicators::AddButton)->IsWindowEnabled() != FALSE;
                        page.MoveSelectedToOtherList(&all);
                        seen.push_back(Rows(chosen));
                        all.SetCurSel(RowOf(all, "KDJ"));
                        page.AddRow();
                        all.SetCurSel(RowOf(all, "BOLL-布林"));
                        page.MoveSelectedToOtherList(&all);  // a double click adds too
                        seen.push_back(Rows(all));
                        seen.push_back(Rows(chosen));
                        chosen.SetCurSel(1);
                        page.RemoveRow();  // KDJ
                        seen.push_back({std::to_string(chosen.GetCurSel())});
                        seen.push_back(Rows(all));
                        page.MoveRow(-1);  // BOLL above MA
                        page.MoveRow(-1);  // not past the top
                        seen.push_back(Rows(chosen));
                      },
                      IDOK));
  ASSERT_EQ(8u, seen.size());
  EXPECT_EQ((std::vector<std::string>{"BOLL-布林", "KDJ", "MA-均线*", "MACD-平滑异同"}), seen[0]);
  EXPECT_EQ((std::vector<std::string>{"MA-均线"}), seen[1]);
  EXPECT_FALSE(addEnabled);
  EXPECT_EQ((std::vector<std::string>{"MA-均线"}), seen[2]);
  EXPECT_EQ((std::vector<std::string>{"BOLL-布林*", "KDJ*", "MA-均线*", "MACD-平滑异同"}), seen[3]);
  EXPECT_EQ((std::vector<std::string>{"MA-均线", "KDJ", "BOLL-布林"}), seen[4]);
  EXPECT_EQ((std::vector<std::string>{"1"}), seen[5]) << "the former third row is selected";
  EXPECT_EQ((std::vector<std::string>{"BOLL-布林*", "KDJ", "MA-均线*", "MACD-平滑异同"}), seen[6]);
  EXPECT_EQ((std::vector<std::string>{"BOLL-布林", "MA-均线"}), seen[7]);
  EXPECT_EQ((std::vector<std::string>{"BOLL", "MA"}), CommonList());
  EXPECT_TRUE(Marked(0));
  EXPECT_TRUE(Marked(3));
  EXPECT_FALSE(Marked(2)) << "KDJ went again";
  EXPECT_FALSE(Marked(1));
}

// Cancel leaves the list and the marks; OK with nothing chosen empties the
// list and clears every mark; removing the last row selects the new last.
TEST_F(CommonIndicators, CancelKeepsTheListAndAnEmptyChoiceClearsIt) {
  EXPECT_EQ(IDCANCEL, Run([](CCommonTechSetDlg& page) { page.RemoveAll(); }, IDCANCEL));
  EXPECT_EQ((std::vector<std::string>{"MA"}), CommonList());
  EXPECT_TRUE(Marked(0));
  int afterLast = -2, afterOnly = -2;
  EXPECT_EQ(IDOK, Run(
                      [&](CCommonTechSetDlg& page) {
                        CListBox& all = page.AllRows();
                        all.SetCurSel(RowOf(all, "KDJ"));
                        page.AddRow();
                        page.ChosenRows().SetCurSel(1);
                        page.RemoveRow();
                        afterLast = page.ChosenRows().GetCurSel();
                        page.RemoveRow();
                        afterOnly = page.ChosenRows().GetCurSel();
                        page.RemoveRow();  // nothing selected: nothing happens
                      },
                      IDOK));
  EXPECT_EQ(0, afterLast);
  EXPECT_EQ(-1, afterOnly);
  EXPECT_TRUE(CommonList().empty());
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(Marked(i)) << i;
}

// Each row shows whole in its list: an indicator with a seven-character
// description, in the left list with its "*", fits beside the row's picture
// and the scroll bar, in the list's font.
TEST_F(CommonIndicators, EveryRowShowsItsTextWholeInItsList) {
  formulas_[1]->SetDescription("平滑异同平均线");
  CPublicData::CommonIndicatorCallback(values_[1], 0, 0, '+');
  std::vector<std::string> cut;
  EXPECT_EQ(IDCANCEL, Run(
                          [&](CCommonTechSetDlg& page) {
                            for (CListBox* list : {&page.AllRows(), &page.ChosenRows()}) {
                              CRect client;
                              list->GetClientRect(&client);
                              CClientDC dc(list);
                              CFont* old = dc.SelectObject(list->GetFont());
                              for (const std::string& row : Rows(*list))
                                if (18 + dc.GetTextExtent(row.c_str()).cx > client.Width())
                                  cut.push_back(row + " in " + std::to_string(client.Width()));
                              dc.SelectObject(old);
                            }
                            EXPECT_EQ(RowOf(page.AllRows(), "MACD-平滑异同平均线*") >= 0, true);
                          },
                          IDCANCEL));
  EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
}
