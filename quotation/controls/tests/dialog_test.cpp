// The dialog base: its modal loop and how it ends, the owner-slot mode, F1,
// the help strip and the dialog key.
#include <gtest/gtest.h>

#include "quotation/controls/dialogs/BaseDialog.h"
#include "quotation/controls/dialogs/DataTip.h"
#include "quotation/controls/gallery/Gallery.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "support.h"

namespace {
// Runs real dialogs made from the test templates and checks how they end, who deletes them and
// what their caption and buttons offer. Scripted posts itself a message while it initialises, so
// its modal loop ends without a user; Placed builds on it to record where the window stood at that
// moment. Modeless registers an owner slot and counts its deletions in a global that is reset
// before each case. The other tests create the gallery dialog modeless and send it messages
// directly.
TEST(BaseDialog, AMissingTemplateGivesMinusOne) {
  CQelBaseDialog dialog(4711, nullptr);
  EXPECT_EQ(dialog.DoModal(), -1);
}

class Scripted : public CGalleryDialog {
 public:
  enum Action { Ok, Throw, Quit } action = Ok;

 protected:
  BOOL OnInitDialog() override {
    CGalleryDialog::OnInitDialog();
    // Posted, not sent: the message waits in the queue until the modal loop runs, so the chosen
    // action happens inside that loop and not during initialisation.
    PostMessage(WM_APP);
    return TRUE;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_APP) {
      // The command goes through the window procedure to OnCommand below, so the exception rises
      // from a nested command handler while the loop is dispatching.
      if (action == Throw) SendMessage(WM_COMMAND, 999);
      if (action == Quit) ::PostQuitMessage(3);
      if (action == Ok) OnOK();
      return 0;
    }
    return CGalleryDialog::WindowProc(message, wParam, lParam);
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (LOWORD(wParam) == 999) AfxThrowNotSupportedException();  // a handler that fails
    return CGalleryDialog::OnCommand(wParam, lParam);
  }
};

TEST(BaseDialog, TheModalLoopEndsOnOkOnAThrowAndOnQuit) {
  Scripted ok;
  EXPECT_EQ(ok.DoModal(), IDOK);
  EXPECT_EQ(ok.m_hWnd, nullptr);
  Scripted thrower;
  thrower.action = Scripted::Throw;
  EXPECT_EQ(thrower.DoModal(), -1) << "the exception ends this dialog's loop";
  EXPECT_EQ(thrower.m_hWnd, nullptr);
  Scripted quitter;
  quitter.action = Scripted::Quit;
  EXPECT_EQ(quitter.DoModal(), -1);
  MSG msg;
  // The dialog's loop took the WM_QUIT to end itself, so it has to be posted again, exit code 3
  // included, for an outer loop to see it. PM_REMOVE also clears it from the queue, where it would
  // end the loops of later tests.
  ASSERT_TRUE(::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "WM_QUIT is posted again";
  EXPECT_EQ(msg.wParam, 3u);
}

// A modeless dialog that owns itself, counting its deletions.
int g_deleted = 0;
class Modeless : public CGalleryDialog {
 public:
  explicit Modeless(CQelBaseDialog** slot) {
    SetOwnerSlot(slot);
    Create(IDD_QV_DIALOG, nullptr);
  }
  ~Modeless() override { g_deleted++; }
};

TEST(BaseDialog, AnOwnerSlotDialogIsDeletedOnceAndClearsTheSlot) {
  for (UINT how : {UINT(IDOK), UINT(IDCANCEL), UINT(WM_DESTROY)}) {
    g_deleted = 0;
    CQelBaseDialog* slot = nullptr;
    // The constructor gets the slot's address while the slot is still null; the assignment fills
    // it only after construction, and the dialog's end must set it back to null.
    slot = new Modeless(&slot);
    ASSERT_TRUE(slot->m_hWnd);
    if (how == WM_DESTROY) slot->DestroyWindow();
    else slot->SendMessage(WM_COMMAND, how);
    EXPECT_EQ(slot, nullptr) << how;
    EXPECT_EQ(g_deleted, 1) << how;
  }
  // The owner let go of it first: the dialog does not delete itself.
  g_deleted = 0;
  CQelBaseDialog* slot = nullptr;
  auto* dialog = new Modeless(&slot);
  // With the slot emptied the dialog no longer finds itself there, so destroying the window leaves
  // the object alive and the delete below is the caller's duty.
  slot = nullptr;
  dialog->DestroyWindow();
  EXPECT_EQ(g_deleted, 0);
  delete dialog;
}

TEST(BaseDialog, SkinsOnlyItsOwnPlainButtonsAndNamesItsKey) {
  CGalleryDialog dialog;
  ASSERT_TRUE(dialog.Create(IDD_QV_DIALOG, nullptr));
  CQelCtrlManager& m = dialog.ControlManager();
  EXPECT_NE(m.Find(::GetDlgItem(dialog.m_hWnd, IDC_QV_QUERY)), nullptr);
  EXPECT_NE(m.Find(::GetDlgItem(dialog.m_hWnd, IDOK)), nullptr);
  EXPECT_NE(m.Find(::GetDlgItem(dialog.m_hWnd, IDCANCEL)), nullptr);
  for (int id : {IDC_QV_CHECK, IDC_QV_RADIO, IDC_QV_GROUP, IDC_QV_FLAT})
    EXPECT_EQ(m.Find(::GetDlgItem(dialog.m_hWnd, id)), nullptr) << id;
  // The three are the query button, OK and Cancel; the check box, radio button, group box and flat
  // button looked up above are not in the manager.
  EXPECT_EQ(m.Count(), 3u) << "the nested page's button belongs to the page";
  EXPECT_NE(dialog.nested.ControlManager().Find(::GetDlgItem(dialog.nested.m_hWnd, IDC_QV_INNER)), nullptr);

  CString key;
  // The dialog fills the caller's CString through LPARAM and returns the same pointer as its
  // answer.
  EXPECT_EQ(dialog.SendMessage(RegisteredMessage(MessageId::OpenDataTip), 0, LPARAM(&key)), LPARAM(&key));
  EXPECT_EQ(key, QelModuleFileName() + "-140");
  EXPECT_EQ(QelModuleFileName(), "quotation_controls_tests");

  MSG f1{dialog.m_hWnd, 0x4D, 0, 0};
  EXPECT_TRUE(dialog.PreTranslateMessage(&f1)) << "F1 is consumed";
  EXPECT_EQ(dialog.SendMessage(WM_HELP), TRUE);
  dialog.DestroyWindow();
  EXPECT_EQ(m.Count(), 0u);
}

TEST(BaseDialog, AHelpStripClickPinsTheHelpTextAndNotesAMissingKey) {
  ProgramFolder folder;
  ::WritePrivateProfileString("其他", "1", "x", folder.SettingFile("HelpID.cfg").c_str());  // the shipped file
  CGalleryDialog dialog;
  ASSERT_TRUE(dialog.Create(IDD_QV_DIALOG, nullptr));
  dialog.ShowWindow(SW_SHOW);
  CRect w;
  dialog.GetWindowRect(&w);
  // The two points bracket the strip's right edge: 57 pixels in from the window's right is
  // outside, 60 is inside. The second lies on the window's last row and still counts.
  EXPECT_FALSE(dialog.InHelpStrip(CPoint(w.right - 57, w.top + 5)));
  EXPECT_TRUE(dialog.InHelpStrip(CPoint(w.right - 60, w.bottom - 1)));
  dialog.OnNcLButtonDown(HTCAPTION, CPoint(w.right - 66, w.top + 8));
  const std::string key = "[" + std::string(QelModuleFileName()) + "-140]";
  EXPECT_NE(folder.ReadSettingFile("HelpID.cfg").find(key), std::string::npos) << folder.ReadSettingFile("HelpID.cfg");
  CQVDataTip* tip = CQVDataTip::VisibleTip();
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(tip->Style() & DTF_PINNED);
  EXPECT_FALSE(tip->Text().IsEmpty());
  dialog.DestroyWindow();
  EXPECT_EQ(CQVDataTip::VisibleTip(), nullptr) << "destroying the dialog hides the tip";
}
}  // namespace

namespace {
// A dialog of the own modal loop whose template gives no place opens
// centred on its owner, not over the owner's top left corner; one its
// initialisation placed stays there.
class Placed : public Scripted {
 public:
  CPoint moveTo{-1, -1};
  CRect shown;

 protected:
  BOOL OnInitDialog() override {
    const BOOL result = Scripted::OnInitDialog();
    // The move comes after the base has posted WM_APP, yet before the loop handles it, so the
    // recorded rectangle already shows the new place.
    if (moveTo.x >= 0) SetWindowPos(nullptr, moveTo.x, moveTo.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    return result;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Measured here because the window is gone once DoModal returns.
    if (message == WM_APP) GetWindowRect(&shown);
    return Scripted::WindowProc(message, wParam, lParam);
  }
};

TEST(BaseDialog, AModalDialogWithoutAPlaceOpensCentredOnItsOwner) {
  CWnd owner;
  ASSERT_TRUE(
      owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP | WS_VISIBLE, 100, 50, 900, 700, nullptr, nullptr));
  Placed centred;
  centred.m_pParentWnd = &owner;
  EXPECT_EQ(IDOK, centred.DoModal());
  // The owner starts at 100 and is 900 wide, so its centre is 550; downwards it is 50 + 350 = 400,
  // with one pixel allowed for halving an odd height.
  EXPECT_EQ(100 + 450, centred.shown.CenterPoint().x) << "across the owner";
  EXPECT_NEAR(50 + 350, centred.shown.CenterPoint().y, 1);
  Placed moved;
  moved.m_pParentWnd = &owner;
  moved.moveTo = CPoint(20, 30);
  EXPECT_EQ(IDOK, moved.DoModal());
  EXPECT_EQ(CPoint(20, 30), moved.shown.TopLeft());
  owner.DestroyWindow();
}
}  // namespace
