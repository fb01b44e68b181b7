// The manager walked as a user walks it, one formula of each kind: 新建 on
// the kind's tab, the name and text typed, 保存, then opened again with 修改,
// read back from the windows and the map.
#include <gtest/gtest.h>

#include <string>

#include "formulary/manager/FormulaEditDlg.h"
#include "formulary/manager/FormulaManager.h"
#include "formulary/manager/FormularyResource.h"
#include "formulary/manager/tests/own_library.h"
#include "formulary/manager/tests/support.h"

namespace {
namespace pt = platform::test;

class KindsWalk : public OwnLibraryTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenOwnLibrary("kinds"));
    RecordBoxes();
    manager->ShowWindow(SW_SHOW);
  }
  CDlgFormulaEdit* NewOnTab(int tab) {
    manager->ShowTree(tab);
    manager->SendMessage(WM_COMMAND, IDC_MAN_NEW, 0);
    pt::Pump();
    return manager->GetEditor();
  }
  static void Type(CDlgFormulaEdit* editor, const char* name, const char* text) {
    editor->SetDlgItemText(IDC_EDIT_NAME, name);
    editor->GetDlgItem(IDC_EDIT_EDITOR)->SetWindowText(text);
  }
  std::vector<std::string> TreeOf(int tab) {
    return formulary_test::TreePaths(manager->GetTreeView(tab)->GetSafeHwnd());
  }
};

TEST_F(KindsWalk, ANewFormulaOfEachKindIsStoredUnderItsKindAndShownInItsTree) {
  struct Case {
    int tab;
    const char* name;
    const char* text;
    int kind;
    const char* caption;
  } cases[] = {
      {0, "WTECH", "X:MA(CLOSE,5);", 1, "技术指标-WTECH"},
      {1, "WTRADE", "ENTERLONG:CROSS(C,MA(C,5));EXITLONG:CROSS(MA(C,5),C);", 4, "交易系统-WTRADE"},
      {2, "WCOND", "CLOSE>OPEN;", 2, "条件选股-WCOND"},
      {3, "WBARS", "C>O;", 8, "五彩Ｋ线-WBARS"},
  };
  for (const Case& c : cases) {
    CDlgFormulaEdit* editor = NewOnTab(c.tab);
    ASSERT_NE(nullptr, editor) << c.name;
    EXPECT_EQ(c.kind, editor->GetKind()) << c.name;
    Type(editor, c.name, c.text);
    // 保存's press and double click neither save nor close, its click does
    HWND save = ::GetDlgItem(editor->GetSafeHwnd(), IDC_EDIT_SAVE);
    ASSERT_NE(nullptr, save) << c.name;
    for (WORD notice : {BN_HILITE, BN_UNHILITE, BN_DOUBLECLICKED})
      editor->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EDIT_SAVE, notice), (LPARAM)save);
    EXPECT_TRUE(editor->IsWindowVisible()) << c.name;
    CValue* early = nullptr;
    EXPECT_FALSE(LookupExpression(Library().formulas, c.name, c.kind, early)) << c.name;
    editor->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EDIT_SAVE, BN_CLICKED), (LPARAM)save);
    pt::Pump();
    EXPECT_TRUE(boxes.empty()) << c.name << ": " << (boxes.empty() ? "" : boxes[0]);
    boxes.clear();
    EXPECT_FALSE(editor->IsWindowVisible()) << c.name;
    CValue* value = nullptr;
    ASSERT_TRUE(LookupExpression(Library().formulas, c.name, c.kind, value)) << c.name;
    std::vector<std::string> paths = TreeOf(c.tab);
    bool shown = false;
    for (const std::string& path : paths) shown = shown || path.find(c.name) != std::string::npos;
    EXPECT_TRUE(shown) << c.name << testing::PrintToString(paths);

    // picked in the tree, 修改 opens it again with its text; only an
    // indicator chooses where on the chart it goes
    HWND view = manager->GetTreeView(c.tab)->GetSafeHwnd();
    HTREEITEM item = formulary_test::FindTreeItem(view, c.name);
    ASSERT_NE(nullptr, item) << c.name;
    TreeView_SelectItem(view, item);
    manager->SendMessage(WM_COMMAND, IDC_MAN_MODIFY, 0);
    pt::Pump();
    EXPECT_TRUE(editor->IsWindowVisible()) << c.name;
    EXPECT_EQ(c.caption, formulary_test::WindowText(editor->GetSafeHwnd()));
    EXPECT_EQ(c.text, formulary_test::WindowText(editor->GetDlgItem(IDC_EDIT_EDITOR)->GetSafeHwnd()));
    for (int radio : {IDC_EDIT_MAIN_CHART, IDC_EDIT_OWN_PANE})
      EXPECT_EQ(c.kind == 1, editor->GetDlgItem(radio)->IsWindowEnabled() != FALSE) << c.name << " " << radio;
    editor->SendMessage(WM_COMMAND, IDCANCEL, 0);
    pt::Pump();
  }
}

}  // namespace
