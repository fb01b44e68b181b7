// In-place editing of the edit dialog's parameter grid: opening a cell by
// click, F2 or Enter; Enter, Tab and leaving the cell keep the text; Esc
// drops it; what was typed reaches the formula.
#include <gtest/gtest.h>

#include <string>

#include "formulary/manager/FormulaEditDlg.h"
#include "formulary/manager/FormulaEditView.h"
#include "formulary/manager/ParamGrid.h"
#include "formulary/manager/tests/own_library.h"
#include "formulary/manager/tests/support.h"

namespace {
namespace pt = platform::test;
using namespace formulary_test;

class ParamGridTest : public OwnLibraryTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenOwnLibrary("grid"));
    dialog = manager->GetFormulaEditor(nullptr);
    ASSERT_NE(nullptr, dialog);
    dialog->NewFormula();
    dialog->ShowWindow(SW_SHOW);
    pt::Pump();
  }
  // A press on a cell, as the pointer gives it.
  void PressCell(int row, int column) {
    CParamGrid& grid = dialog->Grid();
    CRect cell;
    grid.GetSubItemRect(row, column, LVIR_LABEL, cell);
    LPARAM at = MAKELPARAM(cell.left + 3, cell.CenterPoint().y);
    grid.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    grid.SendMessage(WM_LBUTTONUP, 0, at);
    pt::Pump();
  }
  std::string Cell(int row, int column) { return dialog->Grid().GetItemText(row, column).GetString(); }
  CDlgFormulaEdit* dialog = nullptr;
};

TEST_F(ParamGridTest, CellsAreEditedInPlaceAndTabGoesOn) {
  CParamGrid& grid = dialog->Grid();
  PressCell(0, 0);
  EXPECT_FALSE(grid.IsEditing()) << "the row number is not edited";
  PressCell(0, 1);
  ASSERT_TRUE(grid.IsEditing());
  EXPECT_EQ(grid.CellEdit().GetSafeHwnd(), ::GetFocus());
  pt::Type("n");
  pt::Key(VK_TAB);
  pt::Pump();
  EXPECT_EQ("n", Cell(0, 1));
  ASSERT_TRUE(grid.IsEditing());
  EXPECT_EQ(2, grid.EditColumn()) << "Tab goes on to the next cell";
  pt::Type("1");
  pt::Key(VK_RETURN);
  pt::Pump();
  EXPECT_FALSE(grid.IsEditing());
  EXPECT_EQ("1", Cell(0, 2));
  EXPECT_EQ(grid.GetSafeHwnd(), ::GetFocus());

  // F2 opens the cell again; Esc keeps the old text.
  pt::Key(VK_F2);
  pt::Pump();
  ASSERT_TRUE(grid.IsEditing());
  EXPECT_EQ(0, grid.EditRow());
  EXPECT_EQ(2, grid.EditColumn());
  pt::Type("9");
  pt::Key(VK_ESCAPE);
  pt::Pump();
  EXPECT_FALSE(grid.IsEditing());
  EXPECT_EQ("1", Cell(0, 2));

  // Enter opens it as well; leaving the cell keeps what was typed.
  pt::Key(VK_RETURN);
  pt::Pump();
  ASSERT_TRUE(grid.IsEditing());
  pt::Type("20");
  dialog->GetDlgItem(1074)->SetFocus();
  pt::Pump();
  EXPECT_FALSE(grid.IsEditing());
  EXPECT_EQ("20", Cell(0, 2));

  // From the last column Tab goes to the next row's name.
  PressCell(0, 5);
  ASSERT_TRUE(grid.IsEditing());
  pt::Type("1");
  pt::Key(VK_TAB);
  pt::Pump();
  EXPECT_EQ("1", Cell(0, 5));
  EXPECT_EQ(1, grid.EditRow());
  EXPECT_EQ(1, grid.EditColumn());
  pt::Key(VK_ESCAPE);
  pt::Pump();

  // What was typed reaches the formula; a cell still open counts too.
  dialog->SetGridCell(0, 3, "5");  // the current value
  PressCell(0, 3);                 // the maximum
  pt::Type("10");
  CExpression before;
  dialog->ReadGrid(&before);
  ASSERT_EQ(1, before.GetParamCount());
  EXPECT_EQ(0, static_cast<CNumericValue*>(before.GetParamVar()->GetOrderAt(0))->GetMax()) << "still in the edit";
  grid.EndEdit(true);
  CExpression formula;
  dialog->ReadGrid(&formula);
  ASSERT_EQ(1, formula.GetParamCount());
  auto* param = static_cast<CNumericValue*>(formula.GetParamVar()->GetOrderAt(0));
  EXPECT_EQ("N", std::string(formula.GetParamVar()->GetKeyByValue(param).GetString()));
  EXPECT_EQ(20, param->GetMin());
  EXPECT_EQ(10, param->GetMax());
  EXPECT_EQ(5, param->GetValue(nullptr));
  EXPECT_EQ(1, param->GetStep());
}

}  // namespace
