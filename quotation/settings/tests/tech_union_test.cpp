// The indicator combinations page of the settings sheet: the combinations
// of the profile, the fixed "缺省", the rows of the chosen one, and what a
// save, an add, a save under a new name and a delete write.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/ValueNodes.h"
#include "platform/user_test.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/tests/modal_runner.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/settings/TechUnion.h"
#include "quotation/shell/ShellGlobals.h"

namespace {

namespace t = platform::test;
using techunion::SaveButton;
using techunion::Section;

std::vector<std::string> Texts(CListBox& list) {
  std::vector<std::string> rows;
  for (int i = 0; i < list.GetCount(); ++i) {
    CString text;
    list.GetText(i, text);
    rows.push_back(std::string(text));
  }
  return rows;
}

std::vector<std::string> Texts(CComboBox& combo) {
  std::vector<std::string> names;
  for (int i = 0; i < combo.GetCount(); ++i) {
    CString text;
    combo.GetLBText(i, text);
    names.push_back(std::string(text));
  }
  return names;
}

class TechUnion : public ::testing::Test {
 protected:
  TechUnion() : app_("Quotation") {
    profile_ = folder_.Windows("Setting/Orionel.ini");
    app_.m_pszProfileName = profile_;
    WriteFileBytes(folder_.Native("Setting/Orionel.ini"), "");
  }
  void SetUp() override {
    CPublicData* data = GetPublicData();
    data->InitProperties();
    if (!data->GetFormulaTable()) data->RegisterSharedObjects({});
    for (const char* name : {"VOL", "MACD", "MA", "BOLL"}) {
      auto* formula = new CExpression;
      formula->SetName(name);
      formula->SetDescription(std::string(name) == "MA" ? "均线" : "");
      formula->m_cKind = KIND_TECHNICAL;
      auto* value = new CExpValue(formula);
      ASSERT_TRUE(AddExpression(data->GetFormulaTable(), name, value));
      names_.push_back(name);
      values_.push_back(value);
    }
    qshell::ShellDialogs dialogs;
    dialogs.inputText = [this](const char* title, const char*, const char*, int, int, CString& text) {
      titles_.push_back(title);
      if (answers_.empty()) return false;
      text = answers_.front().c_str();
      answers_.pop_front();
      return true;
    };
    qshell::InstallShellDialogs(std::move(dialogs));
    t::ClearMessageBoxes();
    t::SetMessageBoxHandler([this](const std::string& text, const std::string& caption, UINT) {
      boxes_.push_back(caption + "|" + text);
      return boxAnswer_;
    });
  }
  void TearDown() override {
    t::SetModalHandler({});
    t::SetMessageBoxHandler(nullptr);
    qshell::InstallShellDialogs({});
    CMapVariabile* table = GetPublicData()->GetFormulaTable();
    for (size_t i = 0; i < values_.size(); ++i) {
      RemoveExpression(table, names_[i].c_str(), 1);
      table->RemoveFromOrder(values_[i]);
      delete values_[i];  // and its formula
    }
  }
  void Run(std::function<void(CTechUnionDlg&)> steps, int end = IDOK) {
    bool done = false;
    t::SetModalHandler([&](HWND sheet) {
      if (done) return;
      done = true;
      auto* s = dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(sheet));
      auto* page = s ? dynamic_cast<CTechUnionDlg*>(s->GetActivePage()) : nullptr;
      EXPECT_NE(nullptr, page);
      if (page) steps(*page);
      ::SendMessage(sheet, WM_COMMAND, end, 0);
    });
    quotetests::RunInHandler([] { return RunSystemSettings(nullptr, 10091); });
    t::SetModalHandler({});
  }
  static void Select(CTechUnionDlg& page, const char* name) {
    page.Names().SetCurSel(page.Names().FindStringExact(-1, name));
    page.ShowCombination();
  }
  static bool Enabled(CTechUnionDlg& page, int id) { return page.GetDlgItem(id)->IsWindowEnabled() != FALSE; }
  CString Stored(const char* name) { return app_.GetProfileString(Section, name, "(none)"); }

  TempProgramFolder folder_;
  CWinApp app_;
  CString profile_;
  std::vector<std::string> names_, titles_, boxes_;
  std::vector<CExpValue*> values_;
  std::deque<std::string> answers_;
  int boxAnswer_ = IDYES;
};

}  // namespace

// A first start writes "缺省" = "VOL;MACD" and shows it, its save, delete,
// add, move and remove buttons off whatever row is chosen.
TEST_F(TechUnion, AFirstStartWritesTheDefaultCombinationWhichStaysFixed) {
  std::vector<std::string> rows;
  std::vector<bool> enabled;
  Run([&](CTechUnionDlg& page) {
    rows = Texts(page.Rows());
    page.Rows().SetCurSel(0);
    page.UpdateButtons();
    for (int id :
         {SaveButton, techunion::DeleteButton, techunion::AddButton, techunion::DownButton, techunion::RemoveButton})
      enabled.push_back(Enabled(page, id));
    page.DeleteCombination();
  });
  EXPECT_EQ((std::vector<std::string>{"VOL", "MACD"}), rows);
  EXPECT_EQ(std::vector<bool>(5, false), enabled);
  EXPECT_EQ(CString("VOL;MACD"), Stored("缺省"));
  EXPECT_EQ((std::vector<std::string>{"提示|“缺省”组合图不能删除!"}), boxes_);
}

// A combination's rows skip names no indicator has (also a piece with
// attachments); moves and removals are written by the next add, even when
// the picker gives nothing; a new name "缺省" is refused; a delete asks and
// selects the first entry again.
TEST_F(TechUnion, TheRowsOfACombinationAreSavedInTheirOrderAndNamesAreChecked) {
  app_.WriteProfileString(Section, "趋势", "MA;KDJ,X;NONE;BOLL;VOL");
  app_.WriteProfileString(Section, "缺省", "VOL;MACD");
  std::vector<std::vector<std::string>> seen;
  bool upAfterMove = false;
  Run([&](CTechUnionDlg& page) {
    seen.push_back(Texts(page.Names()));
    Select(page, "趋势");
    seen.push_back(Texts(page.Rows()));
    page.Rows().SetCurSel(1);  // BOLL
    page.MoveRow(-1);
    upAfterMove = Enabled(page, techunion::UpButton);
    page.Rows().SetCurSel(2);  // VOL
    page.RemoveRow();
    seen.push_back({std::to_string(page.Rows().GetCurSel())});
    page.AddIndicator();  // the library gives no formula here
    // save as "缺省": asked again, declined
    answers_ = {"缺省"};
    boxAnswer_ = IDNO;
    page.SaveCombinationAs();
    // save as a new name
    answers_ = {"我的"};
    page.SaveCombinationAs();
    seen.push_back(Texts(page.Names()));
  });
  EXPECT_EQ((std::vector<std::string>{"趋势", "缺省"}), seen[0]);
  EXPECT_EQ((std::vector<std::string>{"MA-均线", "BOLL", "VOL"}), seen[1]);
  EXPECT_FALSE(upAfterMove) << "BOLL is the first row now";
  EXPECT_EQ((std::vector<std::string>{"1"}), seen[2]);
  EXPECT_EQ(CString("BOLL;MA"), Stored("趋势"));
  EXPECT_EQ((std::vector<std::string>{"提示|不能使用:缺省 作为指标组合名!\n要重新输入吗？"}), boxes_);
  EXPECT_EQ((std::vector<std::string>{"趋势", "缺省", "我的"}), seen[3]);
  EXPECT_EQ(CString("BOLL;MA"), Stored("我的"));

  // deleting the first combination asks, removes its key and shows the next
  boxes_.clear();
  boxAnswer_ = IDYES;
  std::string shown;
  Run([&](CTechUnionDlg& page) {
    page.DeleteCombination();
    CString name;
    page.Names().GetWindowText(name);
    shown = std::string(name);
  });
  EXPECT_EQ((std::vector<std::string>{"提示：|你确定要删除命名为：“趋势”的指标组合图？"}), boxes_);
  EXPECT_EQ(CString("(none)"), Stored("趋势"));
  EXPECT_EQ("缺省", shown);
}
