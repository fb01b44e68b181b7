// The wizard dialog over the evaluation's templates with plain pages whose
// answers a test sets: the buttons, Back, Next, jumps, refusals, Finish,
// Cancel and the pages' windows.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formulary/analysis/WizardDialog.h"
#include "formulary/manager/DialogTemplates.h"
#include "platform/user_test.h"

namespace wizard_dialog_tests {

// Drives a CQelNewWizDialog by sending it button commands and checks the active page, the enabled
// buttons and the order of the page callbacks. Each Page writes its callbacks to a log shared with
// the test and answers from public fields, which a test changes between clicks. WizardFixture adds
// its pages first and then makes the wizard modeless, while the WizardModal tests block in DoModal
// and act step by step from a modal handler.
constexpr UINT kSheetTemplate = 392;
constexpr UINT kPlaceholder = 10040;

// A page that records its calls and answers as set.
class Page : public CQelNewWizPage {
 public:
  Page(UINT id, std::vector<std::string>* log) : CQelNewWizPage(id, nullptr), log_(log) {}
  int back = 0, next = 0;
  BOOL leave = TRUE, cancel = TRUE, finish = TRUE, create = TRUE;
  std::vector<int> killDirections;

  BOOL OnCreatePage() override {
    Note("create");
    return create;
  }
  void OnDestroyPage() override { Note("destroy"); }
  // Records the direction before answering, so an attempt that the page refuses still shows in
  // both the log and killDirections.
  BOOL OnKillActive(int direction) override {
    killDirections.push_back(direction);
    Note("kill " + std::to_string(direction));
    return leave;
  }
  void OnSetActive() override { Note("set"); }
  // The first activation has no previous page and is noted as "none", as in "134 changed from none
  // -1".
  void OnPageChanged(CQelNewWizPage* previous, int direction) override {
    Note("changed from " + std::string(previous ? std::to_string(previous->m_nID) : "none") + " " +
         std::to_string(direction));
  }
  BOOL OnQueryCancel() override { return cancel; }
  int OnWizardBack() override { return back; }
  int OnWizardNext() override { return next; }
  BOOL OnWizardFinish() override { return finish; }

 private:
  void Note(const std::string& what) {
    if (log_) log_->push_back(std::to_string(m_nID) + " " + what);
  }
  // Not owned; null turns the notes off, otherwise the log must outlive the page.
  std::vector<std::string>* log_;
};

class Wizard : public CQelNewWizDialog {
 public:
  Wizard() : CQelNewWizDialog(kSheetTemplate, nullptr) {}
  BOOL OnInitDialog() override {
    // Set before the base handler runs, because the first page is already active once the dialog
    // has been made.
    SetPlaceholderID(kPlaceholder);
    return CQelNewWizDialog::OnInitDialog();
  }
};

class WizardFixture : public ::testing::Test {
 protected:
  // A wizard with pages of these ids, made modeless.
  void Make(std::vector<UINT> ids) {
    for (UINT id : ids) {
      pages.push_back(new Page(id, &log));
      wizard.AddPage(pages.back(), id);
    }
    // A failed ASSERT returns from Make only; the calling test goes on.
    ASSERT_TRUE(CreateFromTemplate(wizard, kSheetTemplate, nullptr));
  }
  bool Enabled(UINT id) { return wizard.GetDlgItem(id)->IsWindowEnabled() != FALSE; }
  // One letter for each enabled button in the order Back, Next, Finish, a dash for a disabled one:
  // "-N-" on the first of several pages.
  std::string Buttons() {
    return std::string(Enabled(kWizardBackId) ? "B" : "-") + (Enabled(kWizardNextId) ? "N" : "-") +
           (Enabled(kWizardFinishId) ? "F" : "-");
  }
  UINT Active() { return wizard.GetActivePage() ? wizard.GetActivePage()->m_nID : 0; }
  // SendMessage returns after the command is handled, so results can be checked at once. It goes
  // to the dialog itself and so arrives even when the button is disabled.
  void Click(UINT id) {
    wizard.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)wizard.GetDlgItem(id)->m_hWnd);
  }
  void TearDown() override { platform::test::SetModalHandler({}); }

  // Declared before wizard, so it is destroyed after it and the pages' pointers to it stay valid
  // until then.
  std::vector<std::string> log;
  std::vector<Page*> pages;  // owned by the wizard
  Wizard wizard;
};

TEST_F(WizardFixture, OnePageStartsWithOnlyFinish) {
  Make({134});
  EXPECT_EQ("--F", Buttons());
  EXPECT_EQ(134u, Active());
  // This style lets Tab navigation enter the controls of the child page.
  EXPECT_TRUE(wizard.GetExStyle() & WS_EX_CONTROLPARENT);
}

TEST_F(WizardFixture, BackAndNextWalkTheListAndSetTheButtons) {
  Make({134, 135, 136});
  EXPECT_EQ("-N-", Buttons());
  EXPECT_EQ((std::vector<std::string>{"134 create", "134 set", "134 changed from none -1"}), log);
  log.clear();
  Click(kWizardNextId);
  EXPECT_EQ(135u, Active());
  // The new page is created before the old one is asked to leave, so a failed creation can't cost
  // the wizard its active page.
  EXPECT_EQ((std::vector<std::string>{"135 create", "134 kill 1", "135 set", "135 changed from 134 1"}), log);
  EXPECT_EQ("BN-", Buttons());
  Click(kWizardNextId);
  EXPECT_EQ(136u, Active());
  EXPECT_EQ("B-F", Buttons());
  Click(kWizardBackId);
  Click(kWizardBackId);
  EXPECT_EQ(134u, Active());
  EXPECT_EQ("-N-", Buttons());
  log.clear();
  // Back is disabled here, yet the command still reaches the wizard, which must ignore it without
  // calling a page.
  Click(kWizardBackId);
  EXPECT_EQ(134u, Active()) << "no page before the first";
  EXPECT_TRUE(log.empty());
  // Exactly one page is active and shown.
  for (Page* page : pages) EXPECT_EQ(page == pages[0], page->m_bActive != FALSE) << page->m_nID;
  EXPECT_TRUE(pages[0]->GetStyle() & WS_VISIBLE);
  EXPECT_FALSE(pages[1]->GetStyle() & WS_VISIBLE);
}

TEST_F(WizardFixture, APageOccupiesThePlaceholder) {
  Make({134, 135});
  CRect placeholder, page;
  wizard.GetDlgItem(kPlaceholder)->GetWindowRect(&placeholder);
  pages[0]->GetWindowRect(&page);
  EXPECT_EQ(placeholder, page);
  EXPECT_TRUE(pages[0]->IsWindowEnabled()) << "the template makes it disabled; shown, it is enabled";
  EXPECT_EQ(&wizard, pages[0]->m_pWizard);
}

TEST_F(WizardFixture, AnswersOfThePagesChooseOrStopTheTarget) {
  Make({134, 135, 136});
  // An answer of 0 walks to the neighbour; 136 skips page 135.
  pages[0]->next = 136;
  Click(kWizardNextId);
  EXPECT_EQ(136u, Active()) << "a page id jumps";
  pages[2]->back = -1;
  Click(kWizardBackId);
  EXPECT_EQ(136u, Active()) << "-1 stays";
  // With 0 the target would be 135, so only the refusal to leave can keep 136 active.
  pages[2]->back = 0;
  pages[2]->leave = FALSE;
  Click(kWizardBackId);
  EXPECT_EQ(136u, Active()) << "a page refusing to be left stays";
  pages[2]->leave = TRUE;
  pages[2]->back = 4711;
  const std::string before = Buttons();
  Click(kWizardBackId);
  EXPECT_EQ(136u, Active()) << "an id of no page";
  EXPECT_EQ(before, Buttons());
  wizard.SetActivePageByID(134);
  EXPECT_EQ(134u, Active());
  EXPECT_EQ(-1, pages[2]->killDirections.back()) << "a jump leaves with -1";
}

TEST_F(WizardFixture, APageThatCannotBeMadeLeavesTheActiveOne) {
  Make({134, 4711, 135});
  log.clear();
  Click(kWizardNextId);
  EXPECT_EQ(134u, Active());
  // Also shows that the failure came before OnCreatePage of page 4711, which would have left a
  // note.
  EXPECT_TRUE(log.empty()) << "the active page was not asked";
  // The second way to fail: the page's own OnCreatePage answers FALSE.
  pages[2]->create = FALSE;
  EXPECT_FALSE(wizard.ActivatePage(pages[2], kWizardDirectionNext));
  EXPECT_EQ(134u, Active());
}

TEST_F(WizardFixture, ShowLastPageAndFinishText) {
  Make({134, 135, 136});
  wizard.ShowLastPage();
  EXPECT_EQ(136u, Active());
  EXPECT_EQ("B-F", Buttons());
  wizard.SetFinishText("停止");
  CString text;
  wizard.GetDlgItemText(kWizardFinishId, text);
  EXPECT_EQ("停止", std::string(text));
}

TEST_F(WizardFixture, DestroyingTheWizardDestroysThePagesWindowsUnlessOneRefuses) {
  Make({134, 135});
  Click(kWizardNextId);
  // Page 134 is no longer active but was created, so it is still asked and its refusal counts.
  pages[0]->leave = FALSE;
  log.clear();
  wizard.DestroyWindow();
  // Pages are asked in list order; the refusal of 134 skips only its own "destroy" and does not
  // stop 135.
  EXPECT_EQ((std::vector<std::string>{"134 kill -1", "135 kill -1", "135 destroy"}), log);
  EXPECT_FALSE(pages[1]->m_bCreated);
}

// The modal runs: Finish and Cancel.
TEST(WizardModal, FinishAsksEveryCreatedPageAndEndsWith12325) {
  std::vector<std::string> log;
  Wizard wizard;
  auto* first = new Page(134, &log);
  auto* second = new Page(135, &log);
  auto* never = new Page(136, &log);
  never->finish = FALSE;  // never created: not asked
  wizard.AddPage(first, 134);
  wizard.AddPage(second, 135);
  wizard.AddPage(never, 136);
  int step = 0;
  // Step 0 moves to 135, step 1 has its Finish refused, step 2 succeeds, which leaves step at 3.
  platform::test::SetModalHandler([&](HWND modal) {
    if (!modal) return;
    CWnd* w = CWnd::FromHandle(modal);
    if (step == 0) w->SendMessage(WM_COMMAND, MAKEWPARAM(kWizardNextId, BN_CLICKED), 0);
    if (step == 1) {
      second->finish = FALSE;
      w->SendMessage(WM_COMMAND, MAKEWPARAM(kWizardFinishId, BN_CLICKED), 0);
    }
    if (step == 2) {
      second->finish = TRUE;
      w->SendMessage(WM_COMMAND, MAKEWPARAM(kWizardFinishId, BN_CLICKED), 0);
    }
    ++step;
    // The step may have ended the dialog and destroyed its window. WM_NULL has no effect of its
    // own; it gives the modal loop another message so that the next step can follow.
    if (IsWindow(modal)) PostMessage(modal, WM_NULL, 0, 0);
  });
  EXPECT_EQ((INT_PTR)kWizardFinishId, wizard.DoModal());
  EXPECT_EQ(3, step) << "the first finish was refused by a page";
  // The handler holds references to this test's locals and must not outlive them.
  platform::test::SetModalHandler({});
}

TEST(WizardModal, CancelAsksThePagesFirst) {
  Wizard wizard;
  auto* first = new Page(134, nullptr);
  first->cancel = FALSE;
  wizard.AddPage(first, 134);
  wizard.AddPage(new Page(135, nullptr), 135);
  int step = 0;
  platform::test::SetModalHandler([&](HWND modal) {
    if (!modal) return;
    // The first Cancel, at step 0, is refused by page 134; the second is allowed and ends DoModal,
    // so step stops at 2.
    if (step == 1) first->cancel = TRUE;
    if (step <= 1) CWnd::FromHandle(modal)->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    ++step;
    if (IsWindow(modal)) PostMessage(modal, WM_NULL, 0, 0);
  });
  EXPECT_EQ(IDCANCEL, wizard.DoModal());
  EXPECT_EQ(2, step);
  platform::test::SetModalHandler({});
}

}  // namespace wizard_dialog_tests
