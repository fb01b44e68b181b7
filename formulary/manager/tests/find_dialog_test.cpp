// The formula search window: its scope, the rows its worker finds, the kind
// mask, and a row shown in the manager.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "formulary/manager/FormulaFindDlg.h"
#include "formulary/manager/FormulaManager.h"
#include "formulary/manager/Formulary.h"
#include "formulary/manager/FormularyResource.h"
#include "formulary/manager/tests/own_library.h"
#include "formulary/manager/tests/support.h"

namespace {
namespace pt = platform::test;

class FindDialog : public OwnLibraryTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenOwnLibrary("find"));
    RecordBoxes();
  }
  void TearDown() override {
    CloseOwnLibrary();
    EXPECT_TRUE(CDlgFormulaFind::OpenWindows().empty()) << "closing the library closes its search windows";
    ReleaseOwnLibrary();
  }
  CExpression* Add(const char* name, BYTE kind, const char* description = "", const char* notes = "") {
    auto* formula = new CExpression;
    formula->SetName(name);
    formula->m_cKind = kind;
    formula->SetDescription(description);
    formula->SetNotes(notes);
    formula->m_strText = "C;";
    Library().formulas->AddValue(formula->GetKey(), new CExpValue(formula));
    return formula;
  }
  CDlgFormulaFind* Open() {
    manager->SendMessage(WM_COMMAND, IDC_MAN_FIND, 0);
    return CDlgFormulaFind::OpenWindows().empty() ? nullptr : CDlgFormulaFind::OpenWindows().back();
  }
  // Searches and waits for the end of the search.
  static void Search(CDlgFormulaFind* find, const char* keyword) {
    find->SetDlgItemText(IDC_FIND_KEYWORD, keyword);
    find->SendMessage(WM_COMMAND, IDC_FIND_SEARCH, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (find->IsSearching() && std::chrono::steady_clock::now() < deadline) pt::Pump();
    pt::Pump();
  }
  static std::string Status(CDlgFormulaFind* find) {
    CString text;
    find->GetDlgItemText(IDC_FIND_STATUS, text);
    return std::string(text);
  }
  static void Click(CDlgFormulaFind* find, UINT box) {
    ::SendMessage(find->GetDlgItem(box)->GetSafeHwnd(), BM_CLICK, 0, 0);
  }
};

TEST_F(FindDialog, ANameSearchFindsEveryCaseAndListsByKindWithRunningNumbers) {
  Add("MA", KIND_TECHNICAL, "均线");
  Add("EMA", KIND_TECHNICAL);
  Add("XG", KIND_SELECTION, "", "MA 上穿");  // notes only
  Add("UMA", 17);                            // a union condition: 技术指标
  Add("SMA", 18);                            // stored values: 条件选股
  Add("MAB", KIND_FIFTH);                    // never listed
  CDlgFormulaFind* find = Open();
  ASSERT_NE(nullptr, find);
  EXPECT_EQ("０个对象", Status(find));
  EXPECT_EQ(BST_CHECKED, find->IsDlgButtonChecked(IDC_FIND_ALL));

  Click(find, IDC_FIND_NAME);
  EXPECT_EQ(BST_UNCHECKED, find->IsDlgButtonChecked(IDC_FIND_ALL)) << "one box clears 以上全部";
  EXPECT_EQ(kFindName, find->GetSearchScope());
  Search(find, "ma");
  EXPECT_EQ("找到 4 个对象", Status(find));
  CListCtrl& rows = find->Results();
  std::map<std::string, std::string> places;
  for (int i = 0; i < rows.GetItemCount(); ++i) {
    EXPECT_EQ(std::to_string(i + 1), std::string(rows.GetItemText(i, 0)));
    // Even rows go in selected; the list keeps the last of them.
    const int last = (rows.GetItemCount() - 1) / 2 * 2;
    EXPECT_EQ(i == last ? LVIS_SELECTED : 0u, rows.GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED) << i;
    places[std::string(rows.GetItemText(i, 1))] = std::string(rows.GetItemText(i, 3));
    if (rows.GetItemText(i, 1) == "MA") {
      EXPECT_EQ("均线", std::string(rows.GetItemText(i, 2)));
    }
  }
  EXPECT_EQ((std::map<std::string, std::string>{
                {"MA", "技术指标"}, {"EMA", "技术指标"}, {"UMA", "技术指标"}, {"SMA", "条件选股"}}),
            places);

  // Every field: the notes find XG too; the list restarts at 1.
  Click(find, IDC_FIND_ALL);
  EXPECT_EQ(kFindAll, find->GetSearchScope());
  Search(find, "MA");
  EXPECT_EQ("找到 5 个对象", Status(find));
  EXPECT_EQ("1", std::string(rows.GetItemText(0, 0)));
  CComboBox* keywords = static_cast<CComboBox*>(find->GetDlgItem(IDC_FIND_KEYWORD));
  Search(find, "m");  // the beginning of "ma": not listed again
  EXPECT_EQ(1, keywords->GetCount());

  // An empty keyword or scope says so and searches nothing; 查找's press
  // and double click are no search (nor 停止's a stop), only its click is.
  find->SetDlgItemText(IDC_FIND_KEYWORD, "");
  for (UINT id : {IDC_FIND_SEARCH, IDC_FIND_STOP})
    for (WORD notice : {BN_HILITE, BN_UNHILITE, BN_DOUBLECLICKED})
      find->SendMessage(WM_COMMAND, MAKEWPARAM(id, notice), (LPARAM)find->GetDlgItem(id)->GetSafeHwnd());
  EXPECT_TRUE(boxes.empty());
  Search(find, "");
  Click(find, IDC_FIND_ALL);
  Search(find, "MA");
  EXPECT_EQ((std::vector<std::string>{"请输入要查找的关键字，谢谢！", "请选择搜索范围，谢谢！"}), boxes);
}

TEST_F(FindDialog, AnActivatedRowShowsItsFormulaInTheManagerAndTheWindowMovesBesideIt) {
  Add("MA", KIND_TECHNICAL);
  {
    // Into the trees, as the manager adds formulas.
    auto* formula = new CExpression;
    formula->SetName("PICK");
    formula->m_cKind = KIND_SELECTION;
    formula->m_strText = "C>O;";
    CExpValue outside(formula);
    manager->AddFormulaToManager(&outside, "其它", KIND_SELECTION, 0);
  }
  CValue* value = nullptr;
  ASSERT_TRUE(LookupExpression(Library().formulas, "PICK", KIND_SELECTION, value));
  CExpression* pick = AsFormulaValue(value)->GetExpression();
  manager->ShowWindow(SW_SHOWNORMAL);
  manager->SetWindowPos(nullptr, 10, 10, 400, 300, SWP_NOZORDER);
  CDlgFormulaFind* find = Open();
  ASSERT_NE(nullptr, find);
  Search(find, "PICK");
  ASSERT_EQ(1, find->Results().GetItemCount());
  NMITEMACTIVATE activate{};
  activate.hdr.hwndFrom = find->Results().GetSafeHwnd();
  activate.hdr.idFrom = IDC_FIND_RESULTS;
  activate.hdr.code = LVN_ITEMACTIVATE;
  activate.iItem = 0;
  find->SendMessage(WM_NOTIFY, IDC_FIND_RESULTS, reinterpret_cast<LPARAM>(&activate));
  EXPECT_EQ(KindTab(KIND_SELECTION), manager->GetCurrentTab());
  EXPECT_EQ(pick, manager->GetTreeView(manager->GetCurrentTab())->GetSelectedFormula());
  CRect owner, own, desktop;
  manager->GetWindowRect(&owner);
  find->GetWindowRect(&own);
  ::GetWindowRect(::GetDesktopWindow(), &desktop);
  EXPECT_EQ(std::min<LONG>(owner.right, desktop.right - own.Width()), own.left);
}

TEST_F(FindDialog, ClosingWhileSearchingStopsAndJoinsTheWorker) {
  for (int i = 0; i < 3000; ++i) Add(("F" + std::to_string(i)).c_str(), KIND_TECHNICAL, "描述描述描述");
  CDlgFormulaFind* find = Open();
  ASSERT_NE(nullptr, find);
  find->SetDlgItemText(IDC_FIND_KEYWORD, "描述");
  find->SendMessage(WM_COMMAND, IDC_FIND_SEARCH, 0);
  find->SendMessage(WM_COMMAND, IDC_FIND_STOP, 0);
  // Whatever the worker had found stays and is counted.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (find->IsSearching() && std::chrono::steady_clock::now() < deadline) pt::Pump();
  pt::Pump();
  EXPECT_EQ("找到 " + std::to_string(find->Results().GetItemCount()) + " 个对象", Status(find));
  find->SendMessage(WM_COMMAND, IDC_FIND_SEARCH, 0);
  find->SendMessage(WM_COMMAND, IDCANCEL, 0);  // while it runs
  EXPECT_TRUE(CDlgFormulaFind::OpenWindows().empty());
  pt::Pump();  // its notices find no window
}

// Every header of the result list shows its whole text, the running
// number's "序" too.
TEST_F(FindDialog, TheResultListsHeadersShowTheirWholeTexts) {
  CDlgFormulaFind* find = Open();
  ASSERT_NE(nullptr, find);
  HWND header = ListView_GetHeader(find->Results().GetSafeHwnd());
  ASSERT_NE(nullptr, header);
  HDC dc = GetDC(header);
  HGDIOBJ old = SelectObject(dc, (HGDIOBJ)SendMessage(header, WM_GETFONT, 0, 0));
  const int margin = static_cast<int>(SendMessage(header, HDM_GETBITMAPMARGIN, 0, 0));
  for (int column = 0; column < Header_GetItemCount(header); ++column) {
    char text[32] = {};
    HDITEMA item{};
    item.mask = HDI_TEXT | HDI_WIDTH;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    ASSERT_TRUE(Header_GetItem(header, column, &item));
    SIZE size{};
    GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)), &size);
    // the header draws its text inside its raised edge and its margins
    EXPECT_GE(item.cxy, size.cx + 2 * margin + 2 * GetSystemMetrics(SM_CXEDGE)) << text;
  }
  SelectObject(dc, old);
  ReleaseDC(header, dc);
}

}  // namespace

namespace {

// The source of a protected formula is read only with its password: a search
// of the source texts finds the open formula with the word, never the
// protected one, which its name still finds.
TEST_F(FindDialog, ASearchDoesNotLookIntoTheSourceOfAProtectedFormula) {
  Add("OPEN", KIND_TECHNICAL)->m_strText = "SECRETLINE:C;";
  CExpression* locked = Add("LOCKED", KIND_TECHNICAL);
  locked->m_strText = "SECRETLINE:O;";
  locked->SetPassword("pw1");
  CDlgFormulaFind* find = Open();
  ASSERT_NE(nullptr, find);
  Click(find, IDC_FIND_TEXT);
  Search(find, "secretline");
  ASSERT_EQ(1, find->Results().GetItemCount());
  EXPECT_EQ("OPEN", std::string(find->Results().GetItemText(0, 1)));
  Click(find, IDC_FIND_ALL);
  Search(find, "locked");
  ASSERT_EQ(1, find->Results().GetItemCount());
  EXPECT_EQ("LOCKED", std::string(find->Results().GetItemText(0, 1)));
}

}  // namespace
