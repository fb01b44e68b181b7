// The print settings the preview bar edits, the print window's end, and
// the toolbar base's buttons and saved layout.
#include <gtest/gtest.h>

#include "mfc/ui/print.h"
#include "quotation/controls/dialogs/Bars.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "support.h"

namespace {
// Pumps messages for at most 50 rounds, so a window that never closes fails the test instead of
// hanging it. It reads w after the close, so the object must not delete itself; the tests delete
// their frames afterwards.
bool xWaitClosed(CWnd* w) {
  for (int i = 0; i < 50 && w->m_hWnd && ::IsWindow(w->m_hWnd); i++) Pump();
  return !w->m_hWnd || !::IsWindow(w->m_hWnd);
}

TEST(PrintSettings, TheBarEditsSetMarginsAndTitle) {
  struct Case {
    UINT id;
    const char* text;
    int index, margin;
  } cases[] = {{26102, "15", 0, 15}, {26103, "7", 1, 7}, {26102, "abc", 0, 0}, {26105, "-3", 3, -3}};
  // The rows share state: "abc" must turn the 15 left by the first row into 0, which shows that
  // text without a number is written as zero and not ignored. A negative margin is kept.
  for (const Case& c : cases) {
    EXPECT_TRUE(ApplyPreviewEdit(c.id, c.text));
    EXPECT_EQ(GetPrintOffset()[c.index], c.margin) << c.text;
  }
  EXPECT_TRUE(ApplyPreviewEdit(26101, "日报"));
  EXPECT_EQ(PrintTitle(), "日报");
  // An id outside the edits is refused, so the caller can tell that nothing was taken.
  EXPECT_FALSE(ApplyPreviewEdit(26106, "9"));
}

class Notified : public CWnd {
 public:
  int told = 0;

 protected:
  // Counts the message and still passes it on, so the window otherwise behaves as usual.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == RegisteredMessage(MessageId::PrintOnPrint)) told++;
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST(PrintWindow, EscapeClosesItClearsTheFlagTellsTheOwnerAndGivesTheFocusBack) {
  Notified owner;
  owner.CreateEx(0, "Edit", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 30, nullptr, nullptr);
  owner.SetFocus();
  // The frame gets the address of this local and clears it on closing, so it has to outlive the
  // frame.
  int open = 1;
  auto* frame = new CQelPrintWnd(&owner, &open, &owner);
  ASSERT_TRUE(frame->Create(nullptr, "打印预览", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200)));
  frame->SetFocus();
  frame->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_TRUE(xWaitClosed(frame));
  EXPECT_EQ(open, 0);
  EXPECT_EQ(owner.told, 1);
  EXPECT_EQ(::GetFocus(), owner.m_hWnd);
  // Deleted only once its window is gone, and before the owner's window, which the frame was given
  // by pointer.
  delete frame;
  owner.DestroyWindow();
}

class Tools : public CQelToolBarBase {
 public:
  // The ids have to be in place before Create, which makes one button for each of them.
  Tools() {
    m_ids.Add(32801);
    m_ids.Add(32802);
    m_ids.Add(32803);
  }
};

TEST(ToolBarBase, ButtonsComeFromTheIdsAndTheLayoutIsKeptUnderOurOwnKey) {
  CWnd host;
  host.CreateEx(0, "Static", "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, nullptr, nullptr);
  Tools tools;
  ASSERT_TRUE(tools.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 30), &host, 77, 0, 24, 22, 16, 15));
  ASSERT_EQ(tools.GetButtonCount(), 3);
  CRect second;
  tools.GetItemRect(1, &second);
  // The centre of the button at index 1 must give the second id, 32802; a point outside the bar
  // gives -1.
  EXPECT_EQ(tools.CommandFromPoint(second.CenterPoint().x, second.CenterPoint().y), 32802);
  EXPECT_EQ(tools.CommandFromPoint(-5, -5), -1);

  NMTOOLBAR begin{};
  begin.hdr.hwndFrom = tools.m_hWnd;
  begin.hdr.idFrom = 77;
  begin.hdr.code = TBN_BEGINADJUST;
  // The notification goes to the parent, as from a real toolbar, and MFC reflects it back to the
  // bar. Starting an adjustment must write the current layout to the registry, which the lines
  // below read.
  host.SendMessage(WM_NOTIFY, 77, LPARAM(&begin));
  HKEY key = nullptr;
  ASSERT_EQ(::RegOpenKeyEx(HKEY_CURRENT_USER, QelToolBarStateKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD size = 0;
  // With no buffer the query returns only the size, enough to show that a value was stored.
  EXPECT_EQ(::RegQueryValueEx(key, QelToolBarStateValue, nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_GT(size, 0u);
  ::RegCloseKey(key);
  // Passes only for a user whose registry has no such key.
  EXPECT_NE(::RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Microsoft\\VC40\\Samples\\CtrlDemo", 0, KEY_READ, &key),
            ERROR_SUCCESS)
      << "no other vendor's key";

  // Removing a button gives the reset something to restore: the count goes from 3 to 2 and back to
  // 3.
  tools.DeleteButton(2);
  ASSERT_EQ(tools.GetButtonCount(), 2);
  NMTOOLBAR reset = begin;
  reset.hdr.code = TBN_RESET;
  EXPECT_EQ(host.SendMessage(WM_NOTIFY, 77, LPARAM(&reset)), 1);
  EXPECT_EQ(tools.GetButtonCount(), 3) << "reset brings back the layout of the start";
  tools.DestroyWindow();
  host.DestroyWindow();
}
// A view of two pages on a coarse printer.
class TwoPages : public CView {
  DECLARE_DYNCREATE(TwoPages)
 public:
  void OnDraw(CDC*) override {}
  BOOL OnPreparePrinting(CPrintInfo* info) override {
    // Two pages are the least that lets the test turn to a next page and ask for the two-page
    // display.
    info->SetMaxPage(2);
    PRINTDLG& pd = info->m_pPD->m_pd;
    // The print dialog structure takes a movable global handle, so the block is locked only while
    // it is filled. It must be set before DoPreparePrinting.
    pd.hDevMode = GlobalAlloc(GMEM_MOVEABLE, sizeof(DEVMODE));
    auto* dm = static_cast<DEVMODE*>(GlobalLock(pd.hDevMode));
    PlatformDefaultDevMode(dm);
    dm->dmPrintQuality = 72;
    GlobalUnlock(pd.hDevMode);
    return DoPreparePrinting(info);
  }
};
IMPLEMENT_DYNCREATE(TwoPages, CView)

int CountChildren(HWND parent, int id) {
  // Visits direct children only; each comparison adds 1 or 0.
  int n = 0;
  for (HWND h = ::GetWindow(parent, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) n += ::GetDlgCtrlID(h) == id;
  return n;
}

TEST(NewsPreview, ItsBarEditsTheMarginsAtOnceAndEscapeClosesThePrintWindow) {
  // Old values are planted first: the title must be cleared by the new preview, while the margins
  // 4 and 6 must turn up in its edits.
  PrintTitle() = "旧标题";
  GetPrintOffset()[0] = 4;
  GetPrintOffset()[1] = 6;
  Notified owner;
  owner.CreateEx(0, "Edit", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 30, nullptr, nullptr);
  owner.SetFocus();
  int open = 1;
  auto* frame = new CQelPrintWnd(&owner, &open, &owner);
  CCreateContext ctx;
  // The frame creates its view from this runtime class, which is why TwoPages needs the dynamic
  // creation macros.
  ctx.m_pNewViewClass = RUNTIME_CLASS(TwoPages);
  ASSERT_TRUE(frame->Create(nullptr, "打印预览", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 640, 480), nullptr,
                            nullptr, 0, &ctx));
  frame->InitialUpdateFrame(nullptr, TRUE);
  auto* view = dynamic_cast<CView*>(CWnd::FromHandle(::GetDlgItem(frame->m_hWnd, AFX_IDW_PANE_FIRST)));
  ASSERT_TRUE(view);
  // The state object comes from the heap because MFC keeps using it after this call returns, until
  // the preview ends.
  ASSERT_TRUE(view->DoPrintPreview(IDD_PREVIEW_BAR, view, RUNTIME_CLASS(CQelNewsPreView), new CPrintPreviewState));
  auto* pv = dynamic_cast<CQelNewsPreView*>(frame->GetActiveView());
  ASSERT_TRUE(pv);
  EXPECT_EQ(PrintTitle(), "") << "a new preview starts without a title";
  ASSERT_TRUE(pv->m_pToolBar);
  EXPECT_EQ(CountChildren(frame->m_hWnd, 59394), 1) << "the view's own bar only";
  CWnd* bar = pv->m_pToolBar;
  CString text;
  bar->GetDlgItemText(26102, text);
  EXPECT_EQ(text, "4");
  bar->GetDlgItemText(26103, text);
  EXPECT_EQ(text, "6");
  EXPECT_TRUE(bar->GetDlgItem(26101)->IsWindowEnabled());

  struct Case {
    UINT id;
    const char* typed;
    int index, margin;
  } cases[] = {{26102, "15", 0, 15}, {26102, "ab", 0, 0}, {26103, "9", 1, 9}};
  for (const Case& c : cases) {
    // Setting the text makes the edit report a change, so the margin must follow with no button
    // pressed. "ab" turns the 15 of the row before into 0.
    bar->SetDlgItemText(c.id, c.typed);
    EXPECT_EQ(GetPrintOffset()[c.index], c.margin) << c.typed;
  }
  bar->SetDlgItemText(26101, "日报");
  EXPECT_EQ(PrintTitle(), "日报");

  EXPECT_TRUE(pv->CanShowTwoPages());
  ::SendMessage(bar->m_hWnd, WM_COMMAND, MAKEWPARAM(AFX_ID_PREVIEW_NEXT, BN_CLICKED),
                LPARAM(::GetDlgItem(bar->m_hWnd, AFX_ID_PREVIEW_NEXT)));
  // The click was sent to the bar, not to the view, so page 2 shows that the bar passes its
  // commands on.
  EXPECT_EQ(pv->GetCurrentPage(), 2u) << "the page buttons of the bar reach the preview";
  // the program's page description tells the page shown, in the bar too
  EXPECT_EQ(pv->GetPageDescription(), CString("第 2 页 "));
  bar->GetDlgItemText(AFX_ID_PREVIEW_PAGEDESC, text);
  EXPECT_EQ(text, "第 2 页 ");

  // Escape goes to the preview view here, not to the frame, and must still close the whole print
  // window.
  pv->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_TRUE(xWaitClosed(frame));
  EXPECT_EQ(open, 0);
  EXPECT_EQ(owner.told, 1);
  EXPECT_EQ(::GetFocus(), owner.m_hWnd);
  delete frame;
  owner.DestroyWindow();
}
}  // namespace
