// The dialog base: the skinning of a dialog made from a resource template,
// the scheme messages, closing when hosted by the main window or not, and
// the layout managers it keeps.
#include <gtest/gtest.h>

#include "client/controls/BaseComboBox.h"
#include "client/controls/BaseDialog.h"
#include "client/controls/BaseEdit.h"
#include "client/controls/Buttons.h"
#include "client/controls/DrawHelpers.h"
#include "client/controls/LayoutMgr.h"
#include "client/controls/SchemeLink.h"
#include "client/controls/tests/samples_resource.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "support.h"

namespace {
// A dialog on the sample template whose overridden hooks append their names to hooks, so a test
// can compare which ones ran and in what order.
class SampleDialog : public CBaseDialog {
 public:
  SampleDialog(CWnd* parent, bool hosted) : CBaseDialog(IDD_SAMPLE, parent, hosted) {}
  CEdit bound;
  CDialog inner;
  std::vector<std::string> hooks;
  // Set this before Create or DoModal, because OnInitDialog reads it once while the window is
  // being made.
  bool withLayout = false;

  void ApplyColors() override { hooks.push_back("colors"); }
  void ApplyFonts() override { hooks.push_back("fonts"); }
  void LoadTexts() override { hooks.push_back("texts"); }
  void InitLayoutRules() override {
    hooks.push_back("layout");
    AddAutoLayoutPair(IDC_LABEL, IDC_ACCOUNT);
  }

 protected:
  // Attaches the member to the control's window, so that handle already has a permanent CWnd when
  // the skinning looks at it.
  void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, IDC_BOUND, bound); }
  BOOL OnInitDialog() override {
    // The base goes first so that data exchange has attached bound before SkinChildControls runs
    // below.
    CBaseDialog::OnInitDialog();
    // A child dialog with an edit of its own: a grandchild, not skinned.
    inner.Create(kEmptyChildDialogTemplate, this);
    ::CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, inner.m_hWnd, HMENU(77), nullptr, nullptr);
    // Runs after inner and its edit exist; otherwise finding the grandchild unskinned would prove
    // nothing.
    SkinChildControls();
    // InitLayoutRules is reached from here, so "layout" shows up in hooks only for dialogs made
    // with withLayout set.
    if (withLayout) InitAutoLayout();
    return TRUE;
  }
};

// The main window: it answers the close request of hosted dialogs.
class MainWindow : public ParentWindow {
 public:
  // The reply to either close request: 0 leaves the dialog to close as usual, 1 keeps it open.
  LRESULT answer = 0;
  std::vector<std::pair<UINT, WPARAM>> requests;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // 5000 is the close message that HostedOkAsksTheMainWindow gives its dialog. Both messages are
    // answered here and do not reach ParentWindow.
    if (message == kMsgCloseHostedDialog || message == 5000) {
      requests.emplace_back(message, wParam);
      return answer;
    }
    return ParentWindow::WindowProc(message, wParam, lParam);
  }
};

template <class T>
bool Is(CWnd* wnd) {
  // A null wnd casts to null, so a control without an attached object gives false instead of
  // crashing.
  return dynamic_cast<T*>(wnd) != nullptr;
}

class DialogTest : public ::testing::Test {
 protected:
  // The fixture's main window already exists here and outlives TearDown, so the context does not
  // keep a pointer to a destroyed window.
  void SetUp() override { CAppContext::Instance().SetMainWnd(&main); }
  void TearDown() override { CAppContext::Instance().SetMainWnd(nullptr); }
  MainWindow main;
};
}  // namespace

TEST_F(DialogTest, TemplateControlsAreSkinnedByClass) {
  SampleDialog dialog(&main, false);
  ASSERT_TRUE(dialog.Create(IDD_SAMPLE, &main));
  EXPECT_EQ(dialog.hooks, (std::vector<std::string>{"texts", "colors", "fonts", "colors"}));
  // FromHandlePermanent makes no temporary wrapper: null means that no C++ object is attached to
  // the control.
  auto object = [&](int id) { return CWnd::FromHandlePermanent(::GetDlgItem(dialog.m_hWnd, id)); };
  EXPECT_TRUE(Is<CBaseEdit>(object(IDC_ACCOUNT)));
  EXPECT_TRUE(Is<CBaseEdit>(object(IDC_PRICE)));  // inside the group box, still the dialog's child
  EXPECT_EQ(object(IDC_BOUND), &dialog.bound);    // bound by data exchange: left alone
  EXPECT_TRUE(Is<CBaseComboBox>(object(IDC_METAL)));
  EXPECT_TRUE(Is<CMyButton>(object(IDOK)));  // the default button
  EXPECT_TRUE(Is<CMyButton>(object(IDCANCEL)));
  EXPECT_TRUE(Is<CMyButton>(object(IDC_QUERY)));
  EXPECT_EQ(object(IDC_CONFIRM), nullptr);
  EXPECT_EQ(object(IDC_BUY), nullptr);
  EXPECT_TRUE(Is<CGroupBox>(object(IDC_SIDE)));
  EXPECT_TRUE(Is<CBaseDateTimeCtrl>(object(IDC_DATE)));
  EXPECT_EQ(object(IDC_LABEL), nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(::GetDlgItem(dialog.inner.m_hWnd, 77)), nullptr);
  // Two edits, the combo box, three buttons and the date control make seven; the group box is
  // counted in its own list below.
  EXPECT_EQ(dialog.GetSkinnedControls().size(), 7u);
  // The default button stays owner-drawn and still counts as the default.
  HWND ok = ::GetDlgItem(dialog.m_hWnd, IDOK);
  ::SendMessage(dialog.m_hWnd, DM_SETDEFID, IDOK, 0);
  // The low four bits hold the button type. DM_SETDEFID normally restyles the button to
  // BS_DEFPUSHBUTTON (1), which would replace BS_OWNERDRAW (11) and end the custom drawing.
  EXPECT_EQ(::GetWindowLong(ok, GWL_STYLE) & 0x0F, BS_OWNERDRAW);
  // The dialog manager learns the default button from this reply, so the state has to be reported
  // here when the style can't carry it.
  EXPECT_TRUE(::SendMessage(ok, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
  EXPECT_TRUE(::SendMessage(::GetDlgItem(dialog.m_hWnd, IDCANCEL), WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON);
  EXPECT_EQ(dialog.GetGroupBoxes().Count(), 1);
  dialog.DestroyWindow();
  // Destroying the window empties the list even though the dialog object itself is still alive.
  EXPECT_TRUE(dialog.GetSkinnedControls().empty());
}

TEST_F(DialogTest, SchemeMessagesRepaintAndReachTheDialog) {
  SchemeColors scheme({{"clrbk", RGB(30, 40, 50)}, {"clrText", RGB(1, 1, 1)}});
  SampleDialog dialog(&main, false);
  ASSERT_TRUE(dialog.Create(IDD_SAMPLE, &main));
  dialog.ShowWindow(SW_SHOW);
  EXPECT_EQ(ClientPixelAt(dialog.m_hWnd, 2, 100), RGB(30, 40, 50));
  EXPECT_EQ(dialog.GetBkColor(), RGB(30, 40, 50));
  // Drops the names recorded during creation, so the next comparison sees just what the notice
  // caused.
  dialog.hooks.clear();
  scheme.Set("clrbk", RGB(90, 10, 10));
  CMsgNotifyMgr::Instance().Notify(kGroupColorScheme, kMsgColorSchemeChanged, 0, 0);
  EXPECT_EQ(ClientPixelAt(dialog.m_hWnd, 2, 100), RGB(90, 10, 10));
  EXPECT_EQ(dialog.hooks, (std::vector<std::string>{"colors"}));
  dialog.hooks.clear();
  CMsgNotifyMgr::Instance().Notify(kGroupFonts, kMsgFontsChanged, 0, 0);
  EXPECT_EQ(dialog.hooks, (std::vector<std::string>{"fonts"}));
  dialog.hooks.clear();
  // A reskin repeats colours and then fonts, but does not load the texts again.
  EXPECT_EQ(dialog.SendMessage(kMsgReskin), 1);
  EXPECT_EQ(dialog.hooks, (std::vector<std::string>{"colors", "fonts"}));
  // Static texts take the dialog's colours.
  HDC dc = ::GetDC(dialog.m_hWnd);
  // The reply is the background brush, while the text colour is set on the DC passed in, so dc
  // must be read before it is released.
  const LRESULT brush =
      ::SendMessage(dialog.m_hWnd, WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(::GetDlgItem(dialog.m_hWnd, IDC_LABEL)));
  EXPECT_EQ(GetBrushColor(HBRUSH(brush)), RGB(90, 10, 10));
  EXPECT_EQ(::GetTextColor(dc), RGB(1, 1, 1));
  ::ReleaseDC(dialog.m_hWnd, dc);
  dialog.DestroyWindow();
  // The result 0 shows that the destroyed dialog no longer receives the group's notices.
  EXPECT_EQ(CMsgNotifyMgr::Instance().Notify(kGroupFonts, kMsgFontsChanged, 0, 0), 0);
}

TEST_F(DialogTest, HostedOkAsksTheMainWindow) {
  // The main window does not know the dialog: it closes as usual.
  SampleDialog free(&main, true);
  ASSERT_TRUE(free.Create(IDD_SAMPLE, &main));
  free.ShowWindow(SW_SHOW);
  platform::test::Click(::GetDlgItem(free.m_hWnd, IDOK));
  ASSERT_EQ(main.requests.size(), 1u);
  EXPECT_EQ(main.requests[0].first, kMsgCloseHostedDialog);
  // The request carries the address of the dialog object, which tells the main window which dialog
  // is asking.
  EXPECT_EQ(main.requests[0].second, WPARAM(&free));
  free.DestroyWindow();

  // With a close message the dialog only sends it, never closing itself.
  main.requests.clear();
  int result = -1;
  platform::test::SetModalHandler([&](HWND modal) {
    static int step = 0;
    // Because && stops early, a call for the main window does not use up step; the block runs on
    // the first call for another window and later calls skip it.
    if (modal != main.m_hWnd && step++ == 0) {
      platform::test::Click(::GetDlgItem(modal, IDOK));
      platform::test::Key(VK_ESCAPE);  // Cancel asks with 3044, answered 1: stays
      ::EndDialog(modal, 42);
    }
  });
  SampleDialog hosted(&main, true);
  // This replaces the request sent by OK; Cancel still sends kMsgCloseHostedDialog, as the second
  // recorded request shows.
  hosted.SetCloseMessage(5000);
  // Must be set before DoModal, which does not return until the dialog has ended.
  main.answer = 1;
  result = int(hosted.DoModal());
  platform::test::SetModalHandler(nullptr);
  // 42 can come only from the handler's EndDialog; IDOK (1) or IDCANCEL (2) would mean that the
  // dialog had closed itself.
  EXPECT_EQ(result, 42);
  ASSERT_EQ(main.requests.size(), 2u);
  EXPECT_EQ(main.requests[0].first, 5000u);
  EXPECT_EQ(main.requests[1].first, kMsgCloseHostedDialog);
}

TEST_F(DialogTest, NotHostedDialogsCloseOnlyWhenAllowed) {
  CBaseDialog child(&main);  // the empty child template: neither OK nor Cancel closes
  ASSERT_TRUE(child.Create(kEmptyChildDialogTemplate, &main));
  // Called directly, so the check does not depend on the template having buttons.
  child.OnCancel();
  child.OnOK();
  EXPECT_TRUE(::IsWindow(child.m_hWnd));
  EXPECT_TRUE(main.requests.empty());
  child.DestroyWindow();

  platform::test::SetModalHandler([](HWND modal) { platform::test::Key(VK_ESCAPE); });
  SampleDialog dialog(&main, false);
  // Escape reaches the dialog as Cancel, and without a host it ends the modal loop with IDCANCEL.
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  platform::test::SetModalHandler(nullptr);
}

TEST_F(DialogTest, AutoLayoutRunsWithTheClientSize) {
  SampleDialog dialog(&main, false);
  dialog.withLayout = true;
  ASSERT_TRUE(dialog.Create(IDD_SAMPLE, &main));
  ASSERT_NE(dialog.GetAutoLayout(), nullptr);
  ASSERT_NE(dialog.GetMateLayout(), nullptr);
  EXPECT_NE(std::find(dialog.hooks.begin(), dialog.hooks.end(), "layout"), dialog.hooks.end());
  platform::test::Pump();  // the posted size message lays the pair out
  const RECT label = RectInParent(::GetDlgItem(dialog.m_hWnd, IDC_LABEL));
  const RECT account = RectInParent(::GetDlgItem(dialog.m_hWnd, IDC_ACCOUNT));
  // The smaller edge of the two is the corner of the pair as a whole, so the check holds whichever
  // control stands first. With edges at 10 and 80 it gives 10.
  EXPECT_EQ(std::min(label.left, account.left), 10);
  EXPECT_EQ(std::min(label.top, account.top), 10);
  dialog.DestroyWindow();
  // The layout manager goes with the window, not with the dialog object.
  EXPECT_EQ(dialog.GetAutoLayout(), nullptr);
}
