// Property sheets over pages from the sample resource script: modal with
// tabs and Apply, cancelled, as a wizard, and modeless.
#include <gtest/gtest.h>

#include <afxdlgs.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/base/tests/suite_paths.h"
#include "ui_sample_resource.h"
#include "ui_steps.h"

using namespace platform::test;

namespace {

// Runs property sheets over small logging pages and compares the order in which the sheet calls
// them. Each page adds "name:event" to g_propsheetLog, and its data moves between controls and
// members through DoDataExchange, so a test can check both the calls and what was saved. Modal
// sheets are driven by Steps queued before DoModal, and results are read from the page objects
// after the windows are gone. The log is shared, so SetUp empties it. Pages are declared before
// their sheet, which keeps pointers to them, and so they outlive it.
std::vector<std::string> g_propsheetLog;

// A page that logs what the sheet tells it.
template <class Base = CPropertyPage>
class CLogPage : public Base {
 public:
  CLogPage(UINT id, const char* name) : Base(id), m_name(name) {}
  std::string m_name;
  // The answer OnQueryCancel gives; FALSE keeps the sheet open when the user cancels.
  BOOL m_allowCancel = TRUE;
  // The answer OnWizardNext gives: 0 goes on to the following page, and a page's dialog ID jumps
  // to that page.
  LRESULT m_next = 0;
  void log(const char* what) { g_propsheetLog.push_back(m_name + ":" + what); }
  BOOL OnSetActive() override {
    log("setactive");
    // Runs on every activation, which lets a wizard page set the buttons that fit its place. The
    // check is needed because calling an empty std::function throws.
    if (onActive) onActive(this);
    return Base::OnSetActive();
  }
  BOOL OnKillActive() override {
    // The base goes first, because it collects the controls through DoDataExchange and its result
    // says whether validation passed. A refused page logs a different word and stays active.
    BOOL ok = Base::OnKillActive();
    log(ok ? "killactive" : "killactive-refused");
    return ok;
  }
  BOOL OnApply() override {
    log("apply");
    return Base::OnApply();
  }
  void OnReset() override { log("reset"); }
  BOOL OnQueryCancel() override {
    log("querycancel");
    return m_allowCancel;
  }
  LRESULT OnWizardNext() override {
    log("wiznext");
    return m_next;
  }
  LRESULT OnWizardBack() override {
    log("wizback");
    return 0;
  }
  BOOL OnWizardFinish() override {
    log("wizfinish");
    return TRUE;
  }
  std::function<void(CLogPage*)> onActive;
};

class CAccountPage : public CLogPage<> {
 public:
  CAccountPage() : CLogPage(IDD_PAGE_ACCOUNT, "account") {}
  CString m_user = "张三";
  int m_auto = 0;
  // Used in both directions: it fills the controls when the page is initialised and reads them
  // back when the page is left or applied.
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, IDC_PAGE_NAME, m_user);
    DDX_Check(pDX, IDC_PAGE_FLAG, m_auto);
  }
};

class CLimitsPage : public CLogPage<> {
 public:
  CLimitsPage() : CLogPage(IDD_PAGE_LIMITS, "limits") {}
  int m_limit = 10;
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, IDC_PAGE_LIMIT, m_limit);
    // Has to follow the exchange of the same control, so that a failure points the user to that
    // field. The member already holds the bad value by then: typing 0 stores 0 and then fails the
    // range of 1 to 100.
    DDV_MinMaxInt(pDX, m_limit, 1, 100);
  }
};

class CDonePage : public CLogPage<> {
 public:
  CDonePage() : CLogPage(IDD_PAGE_DONE, "done") {}
};

// Clicks the middle of the tab with the mouse, so the switch takes the user's path and the page
// being left can refuse it.
void ClickTab(HWND sheet, int index) {
  HWND tab = FindControl(sheet, AFX_IDC_TAB_CONTROL);
  RECT r{};
  SendMessage(tab, TCM_GETITEMRECT, index, (LPARAM)&r);
  Click(tab, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Asks the sheet each time, since the answer changes with the active page; a handle kept from
// before a switch would belong to the hidden page.
HWND PageWindow(HWND sheet) { return (HWND)SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0); }

std::string PngPath(const char* name) { return suitepaths::BinaryDir() + "/" + name; }

class PropSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_propsheetLog.clear();
    ClearMessageBoxes();
    SetMessageBoxHandler([](const std::string&, const std::string&, UINT) { return IDOK; });
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "主窗口", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600,
                               nullptr, nullptr));
  }
  void TearDown() override {
    SetModalHandler(nullptr);
    SetMessageBoxHandler(nullptr);
    // The owner is a plain CWnd member that does not delete itself, so its window is destroyed
    // here, before the object goes.
    owner.DestroyWindow();
    AfxDeleteTempMaps();
  }
  CWnd owner;
};

}  // namespace

// Follows an edit through tab switch, refused switch, refused Apply, Apply and OK. The refusals
// come from the limit of 0; setting 50 clears the way.
TEST_F(PropSheetTest, ModalSheetSwitchesValidatesAndApplies) {
  CAccountPage account;
  CLimitsPage limits;
  CPropertySheet sheet("交易设置", &owner);
  sheet.AddPage(&account);
  sheet.AddPage(&limits);
  EXPECT_EQ(sheet.GetPageCount(), 2);
  static std::string png;
  png = PngPath("sheet.png");
  Steps({
      [&](HWND h) {
        EXPECT_EQ(Text(h), "交易设置");
        HWND tab = FindControl(h, AFX_IDC_TAB_CONTROL);
        ASSERT_TRUE(tab);
        EXPECT_EQ(ClassName(tab), "SysTabControl32");
        EXPECT_EQ(TabCtrl_GetItemCount(tab), 2);
        HWND page = PageWindow(h);
        EXPECT_EQ(GetParent(page), h);
        EXPECT_EQ(Text(FindControl(page, IDC_PAGE_NAME)), "张三");  // loaded by the page's own initialisation
        EXPECT_FALSE(IsWindowEnabled(FindControl(h, ID_APPLY_NOW)));
        EXPECT_EQ(Text(FindControl(h, IDOK)), "确定");
        SetDlgItemText(page, IDC_PAGE_NAME, "李四");
        // Changing the text does not enable Apply; the page has to report the change itself.
        account.SetModified();
        EXPECT_TRUE(IsWindowEnabled(FindControl(h, ID_APPLY_NOW)));
        EXPECT_TRUE(SaveWindowPNG(h, png.c_str()));
        ClickTab(h, 1);
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        EXPECT_FALSE(IsWindowVisible(account.m_hWnd));
        EXPECT_STREQ(account.m_user, "李四");  // saved as the page went
        SetDlgItemText(PageWindow(h), IDC_PAGE_LIMIT, "0");
        ClickTab(h, 0);  // refused: the limit is out of range
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        // Apply first asks the active page to give up its data. The limit is still 0, so it is
        // refused and neither page gets OnApply.
        Click(FindControl(h, ID_APPLY_NOW));
        EXPECT_TRUE(IsWindowEnabled(FindControl(h, ID_APPLY_NOW)));  // still refused
        SetDlgItemText(PageWindow(h), IDC_PAGE_LIMIT, "50");
        Click(FindControl(h, ID_APPLY_NOW));
        // A successful Apply clears the modified state, so the button is disabled again.
        EXPECT_FALSE(IsWindowEnabled(FindControl(h, ID_APPLY_NOW)));
        // OK goes through the same steps as Apply even though nothing has changed since, which is
        // why the log ends with that group twice.
        Click(FindControl(h, IDOK));
      },
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_EQ(limits.m_limit, 50);
  EXPECT_EQ(MessageBoxes().size(), 2u);  // the range check, once per refused attempt
  EXPECT_EQ(g_propsheetLog,
            (std::vector<std::string>{"account:setactive", "account:killactive", "limits:setactive",
                                      "limits:killactive-refused", "limits:killactive-refused",  // the tab, then Apply
                                      "limits:killactive", "account:apply", "limits:apply",      // Apply
                                      "limits:killactive", "account:apply", "limits:apply"}));   // OK
  // The windows are gone after DoModal but the page objects remain, so their members can still be
  // read.
  EXPECT_EQ(sheet.m_hWnd, nullptr);
  EXPECT_EQ(account.m_hWnd, nullptr);
}

TEST_F(PropSheetTest, CancelAsksTheActivePageAndResetsTheOnesMade) {
  CAccountPage account;
  CLimitsPage limits;
  CDonePage done;  // never shown, never reset
  // The last argument is the index of the first page shown. Limits opens first, and account gets
  // no window until the switch to it.
  CPropertySheet sheet("交易设置", &owner, 1);
  sheet.AddPage(&account);
  sheet.AddPage(&limits);
  sheet.AddPage(&done);
  EXPECT_EQ(sheet.GetActivePage(), &limits);
  limits.m_allowCancel = FALSE;
  Steps({
      [&](HWND h) {
        SetDlgItemText(PageWindow(h), IDC_PAGE_LIMIT, "77");
        // Escape acts as Cancel. The active page refuses, so the sheet stays open and nothing is
        // reset.
        Key(VK_ESCAPE);
        EXPECT_TRUE(IsWindow(h));
        limits.m_allowCancel = TRUE;
        sheet.SetActivePage(0);
        // Only account, now the active page, is asked about cancelling. Both pages that were made
        // are then reset in page order, not in the order they were shown.
        Click(FindControl(h, IDCANCEL));
      },
  });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_EQ(g_propsheetLog,
            (std::vector<std::string>{"limits:setactive", "limits:querycancel", "limits:killactive",
                                      "account:setactive", "account:querycancel", "account:reset", "limits:reset"}));
  EXPECT_EQ(limits.m_limit, 77);  // the page switch saved it; cancelling does not undo data exchange
}

TEST_F(PropSheetTest, WizardMovesByItsButtonsAndJumps) {
  CAccountPage account;
  CLimitsPage limits;
  CDonePage done;
  // The buttons belong to the sheet, not to a page, so each page sets its own choice whenever it
  // becomes active.
  account.onActive = [](CLogPage<>* p) { p->GetSheet()->SetWizardButtons(PSWIZB_NEXT); };
  limits.onActive = [](CLogPage<>* p) { p->GetSheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT); };
  done.onActive = [](CLogPage<>* p) { p->GetSheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH); };
  CPropertySheet sheet("开户向导", &owner);
  sheet.AddPage(&account);
  sheet.AddPage(&limits);
  sheet.AddPage(&done);
  // Must come before DoModal, as the mode decides whether the sheet is built with tabs or with
  // wizard buttons.
  sheet.SetWizardMode();
  struct Seen {
    bool back, next, finish;
  } first{}, last{};
  Steps({
      [&](HWND h) {
        EXPECT_EQ(FindControl(h, AFX_IDC_TAB_CONTROL), nullptr);
        // Back is judged by whether it is enabled, Next and Finish by whether they are visible,
        // because the sheet shows one or the other. The values are kept and compared after
        // DoModal.
        first = {!!IsWindowEnabled(FindControl(h, ID_WIZBACK)), !!IsWindowVisible(FindControl(h, ID_WIZNEXT)),
                 !!IsWindowVisible(FindControl(h, ID_WIZFINISH))};
        SetDlgItemText(PageWindow(h), IDC_PAGE_NAME, "王五");
        CheckDlgButton(PageWindow(h), IDC_PAGE_FLAG, BST_CHECKED);
        // OnWizardNext returns this ID, so Next goes from account straight to done, and limits is
        // neither made nor logged.
        account.m_next = IDD_PAGE_DONE;  // skips the limits
        Click(FindControl(h, ID_WIZNEXT));
        EXPECT_EQ(sheet.GetActivePage(), &done);
        last = {!!IsWindowEnabled(FindControl(h, ID_WIZBACK)), !!IsWindowVisible(FindControl(h, ID_WIZNEXT)),
                !!IsWindowVisible(FindControl(h, ID_WIZFINISH))};
        // Back goes to the page before done in sheet order, which is limits, not to account where
        // the jump started.
        Click(FindControl(h, ID_WIZBACK));
        EXPECT_EQ(sheet.GetActivePage(), &limits);
        // A jump made by the program logs no "wiznext"; limits still gets OnKillActive, and passes
        // with its initial value of 10.
        sheet.SetActivePage(2);
        sheet.SetFinishText("开始交易");
        EXPECT_EQ(Text(FindControl(h, ID_WIZFINISH)), "开始交易");
        EXPECT_FALSE(IsWindowVisible(FindControl(h, ID_WIZBACK)));
        Key(VK_RETURN);  // Finish is the default button now
      },
  });
  // A finished wizard returns the Finish button's ID, not IDOK.
  EXPECT_EQ(sheet.DoModal(), ID_WIZFINISH);
  EXPECT_FALSE(first.back);
  EXPECT_TRUE(first.next);
  EXPECT_FALSE(first.finish);
  EXPECT_TRUE(last.back);
  EXPECT_FALSE(last.next);
  EXPECT_TRUE(last.finish);
  EXPECT_STREQ(account.m_user, "王五");
  EXPECT_EQ(account.m_auto, 1);
  // On Finish the last page is first asked to give up its data and then gets OnWizardFinish. No
  // "apply" or "reset" appears anywhere in a wizard's run.
  EXPECT_EQ(g_propsheetLog,
            (std::vector<std::string>{"account:setactive", "account:wiznext", "account:killactive", "done:setactive",
                                      "done:wizback", "done:killactive", "limits:setactive", "limits:killactive",
                                      "done:setactive", "done:killactive", "done:wizfinish"}));
}

TEST_F(PropSheetTest, ModelessSheetHasNoButtonsAndChangesItsPages) {
  CAccountPage account;
  CLimitsPage limits;
  CPropertySheet sheet("行情设置");
  sheet.AddPage(&account);
  sheet.AddPage(&limits);
  ASSERT_TRUE(sheet.Create(&owner));
  Pump();
  EXPECT_TRUE(sheet.IsWindowVisible());
  EXPECT_EQ(FindControl(sheet.m_hWnd, IDOK), nullptr);
  EXPECT_EQ(FindControl(sheet.m_hWnd, ID_APPLY_NOW), nullptr);
  EXPECT_TRUE(owner.IsWindowEnabled());  // modeless: the owner stays usable
  EXPECT_EQ(limits.m_hWnd, nullptr);     // made when first shown
  EXPECT_TRUE(sheet.SetActivePage(&limits));
  EXPECT_NE(limits.m_hWnd, nullptr);
  EXPECT_EQ(TabCtrl_GetCurSel(sheet.GetTabWnd()->m_hWnd), 1);
  // Removing the hidden account page destroys its window without a log entry. Limits moves from
  // index 1 to 0 and stays active.
  sheet.RemovePage(0);
  EXPECT_EQ(sheet.GetPageCount(), 1);
  EXPECT_EQ(TabCtrl_GetItemCount(sheet.GetTabWnd()->m_hWnd), 1);
  EXPECT_EQ(sheet.GetActivePage(), &limits);
  EXPECT_EQ(account.m_hWnd, nullptr);
  // A removed page object can be added again; the tab appears at once because the sheet already
  // has a window.
  sheet.AddPage(&account);
  EXPECT_EQ(TabCtrl_GetItemCount(sheet.GetTabWnd()->m_hWnd), 2);
  // Destroying the sheet directly calls neither OnKillActive nor OnReset, so the log ends with the
  // activation of limits.
  sheet.DestroyWindow();
  EXPECT_EQ(limits.m_hWnd, nullptr);
  EXPECT_EQ(g_propsheetLog, (std::vector<std::string>{"account:setactive", "account:killactive", "limits:setactive"}));
}

namespace {
// A sheet that sees the button commands before its base, as a sheet that
// saves its own data on OK does.
class CCommandSheet : public CPropertySheet {
 public:
  using CPropertySheet::CPropertySheet;
  std::vector<std::string> commands;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    HWND from = (HWND)lParam;
    // Written as ID/notification code/source, so a click on OK gives "1/0/button". The last part
    // is "button" only if lParam is the window whose control ID matches the command, as in a real
    // click.
    commands.push_back(std::to_string(LOWORD(wParam)) + "/" + std::to_string(HIWORD(wParam)) +
                       (from && ::GetDlgCtrlID(from) == (int)LOWORD(wParam) ? "/button" : "/none"));
    return CPropertySheet::OnCommand(wParam, lParam);
  }
};
}  // namespace

TEST_F(PropSheetTest, PressingAButtonByMessageCommandsAsAClickDoes) {
  struct Case {
    int button;
    UINT id;
    INT_PTR result;
  };
  for (Case c : {Case{PSBTN_OK, IDOK, IDOK}, Case{PSBTN_CANCEL, IDCANCEL, IDCANCEL}}) {
    SCOPED_TRACE(c.button);
    g_propsheetLog.clear();
    CAccountPage account;
    CCommandSheet sheet("交易设置", &owner);
    sheet.AddPage(&account);
    // Starts as a nonzero value, so the check for FALSE after DoModal also fails if the step never
    // ran.
    BOOL applyPressed = -1;
    Steps({
        [&](HWND h) {
          SetDlgItemText(PageWindow(h), IDC_PAGE_NAME, "王五");
          // The text was changed without SetModified, so Apply is still disabled and the press
          // must give 0 and no command.
          applyPressed = (BOOL)SendMessage(h, PSM_PRESSBUTTON, PSBTN_APPLYNOW, 0);  // disabled: nothing
          // Posted, not sent, so the step can return before the sheet begins to close.
          PostMessage(h, PSM_PRESSBUTTON, c.button, 0);
        },
    });
    EXPECT_EQ(sheet.DoModal(), c.result);
    EXPECT_FALSE(applyPressed);
    // Exactly one command is expected, which also shows that the press of Apply sent none.
    EXPECT_EQ(sheet.commands, std::vector<std::string>{std::to_string(c.id) + "/0/button"});
    // OK collects the edited name from the page; Cancel leaves the member at its initial value.
    EXPECT_STREQ(account.m_user, c.id == IDOK ? "王五" : "张三");
  }
}
