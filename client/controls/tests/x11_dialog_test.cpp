// The sample dialog with every kind of control of the toolkit on a private
// X server: it appears as an X window showing its skinned painting, and a
// screenshot of the screen is written for a look.
#include <gtest/gtest.h>

#include <cstdlib>

#include "client/controls/AutoWrapTipsWnd.h"
#include "client/controls/BaseComboBox.h"
#include "client/controls/BaseDialog.h"
#include "client/controls/BaseEdit.h"
#include "client/controls/Buttons.h"
#include "client/controls/DateTimeCtrls.h"
#include "client/controls/RichBaseEdit.h"
#include "client/controls/TextCtrl.h"
#include "client/controls/tests/samples_resource.h"
#include "platform/present.h"
#include "support.h"
// after the test framework: Xlib defines names such as None and Bool
#include "xserver.h"

namespace {
// Builds a dialog from a template plus controls made in code, shows it under a fixed colour
// scheme, and reads pixels back from the X server. Creating the dialog runs OnInitDialog, which
// fills the template's controls and attaches the member objects to new windows. The test then
// pumps messages until a background pixel arrives, because drawing reaches the server with a
// delay, and only after that samples a button and saves the screenshot.
constexpr COLORREF kBackground = RGB(28, 34, 46);

// The controls are members so that each C++ object lives as long as the window it is attached to.
// Some create their window themselves, others take over a plain system control through
// SubclassWindow.
class GalleryDialog : public CBaseDialog {
 public:
  explicit GalleryDialog(CWnd* parent) : CBaseDialog(IDD_GALLERY, parent, false) {}

  CFilterEdit decimal;
  CAutoComplete codes;
  CGuiColorButton buy, sell;
  CMyCheckButton remember;
  CCustomButtonBase plain;
  CTextCtrl label;
  CRoundText round;
  CQuotaText price;
  CAutoTimeText clock;
  CGradientProgressCtrl progress;
  CBaseSpinButtonCtrl spin;
  CRichBaseEdit notice;
  CAutoWrapTipsWnd tips;

 protected:
  BOOL OnInitDialog() override {
    CBaseDialog::OnInitDialog();
    // Runs while only the template's controls exist; those created below bring their own classes.
    SkinChildControls();
    auto* metal = static_cast<CComboBox*>(GetDlgItem(IDC_METAL));
    metal->AddString("黄金");
    metal->SetCurSel(0);
    SetDlgItemText(IDC_ACCOUNT, "1001000123");
    SetDlgItemText(IDC_PRICE, "395.20");

    decimal.CreateEx(WS_EX_CLIENTEDGE, "Edit", "12.50", WS_CHILD | WS_VISIBLE, CRect(300, 16, 440, 40), this, 301);
    decimal.SetDecimalMode(6, 2, 0);
    // For a drop-down combo the height covers the opened list as well, so 50 to 200 does not
    // overlap the buttons at 86 while the list is closed.
    codes.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(300, 50, 440, 200), this, 302);
    codes.AddString("Au(T+D)");
    codes.SetCurSel(0);
    buy.Create("买入", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | BS_PUSHLIKE, CRect(300, 86, 365, 112), this, 303);
    sell.Create("卖出", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | BS_PUSHLIKE, CRect(375, 86, 440, 112), this, 304);
    // Clicking one of these auto radio buttons clears the other, but SetCheck changes only the
    // button it is called on. Here sell is still unchecked from its creation.
    buy.SetCheck(BST_CHECKED);
    remember.Create("记住账户", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(460, 16, 600, 40), this, 305);
    plain.Create("自绘按钮", WS_CHILD | WS_VISIBLE, CRect(460, 50, 600, 76), this, 306);
    // Creates a plain Static and hooks the given object to it. Taking a CStatic reference lets one
    // helper serve four different classes, and the id travels in the menu argument, as Win32 wants
    // for child windows.
    auto makeStatic = [this](CStatic& s, const char* text, DWORD style, CRect r, UINT id) {
      s.SubclassWindow(::CreateWindowEx(0, "Static", text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.Width(),
                                        r.Height(), m_hWnd, HMENU(UINT_PTR(id)), nullptr, nullptr));
    };
    makeStatic(label, "可用资金: 100,000.00", SS_RIGHT, CRect(300, 124, 600, 146), 307);
    makeStatic(round, "3", 0, CRect(460, 80, 496, 116), 308);
    makeStatic(price, "", 0, CRect(510, 88, 600, 110), 309);
    price.SetHighlightText("395.20", CQuotaText::kBull);
    makeStatic(clock, "", 0, CRect(300, 190, 400, 212), 310);
    // Seconds since midnight: 32400 + 300 + 3 = 32703, which is 09:05:03. A fixed time is set
    // rather than the current one.
    clock.Time().SetFromDouble(9 * 3600 + 5 * 60 + 3);
    clock.ShowTime();
    progress.SubclassWindow(::CreateWindowEx(0, "msctls_progress32", "", WS_CHILD | WS_VISIBLE, 300, 156, 270, 22,
                                             m_hWnd, HMENU(311), nullptr, nullptr));
    progress.SetStartColor(RGB(220, 40, 40));
    progress.SetEndColor(RGB(40, 160, 220));
    progress.SetBkColor(RGB(60, 60, 60));
    progress.SetTextColor(RGB(255, 255, 255));
    // The range comes before the position, since a progress bar limits positions to its range.
    // With 0 to 100, position 62 is 62 percent.
    progress.SetRange(0, 100);
    progress.SetPos(62);
    progress.ShowPercent(TRUE);
    spin.SubclassWindow(::CreateWindowEx(0, "msctls_updown32", "", WS_CHILD | WS_VISIBLE, 580, 155, 18, 24, m_hWnd,
                                         HMENU(312), nullptr, nullptr));
    spin.SetBkColor(kBackground);
    notice.CreateEx(WS_EX_CLIENTEDGE, WS_CHILD | WS_VISIBLE | ES_MULTILINE, CRect(300, 222, 600, 290), this, 313);
    notice.SetWindowText("转账须知：银行工作日 9:00-16:00 办理。");
    // The text is set before the window exists so that the layout has it to work from. The move
    // further down passes SWP_NOSIZE to keep the size that layout chose.
    tips.SetTipText("委托价格：395.20\r\n委托数量：10 手\r\n请确认以上委托是否正确，确认后将提交到交易所。");
    tips.Create(this, CRect(0, 0, 580, 80));
    // The window lays itself out around its text; it goes below the rest.
    tips.SetWindowPos(nullptr, 10, 305, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // TRUE leaves the initial focus to the dialog manager.
    return TRUE;
  }
};
}  // namespace

class X11Gallery : public xtest::ServerSuite {};

TEST_F(X11Gallery, SampleDialogWithEveryControlOnTheScreen) {
  // Two groups of entries matter to the checks: clrbk is the colour the wait looks for, and the
  // blue parts of BtnStartBk and BtnStopBk, 150 and 80, differ enough to show a gradient.
  SchemeColors scheme({{"clrbk", kBackground},
                       {"clrText", RGB(230, 230, 230)},
                       {"clrEditBorder", RGB(70, 130, 200)},
                       {"clrEditHigh", RGB(255, 200, 60)},
                       {"clrFrameBorder", RGB(70, 130, 200)},
                       {"BtnStartBk", RGB(60, 90, 150)},
                       {"BtnStopBk", RGB(30, 45, 80)},
                       {"BtnBorder", RGB(90, 120, 180)},
                       {"BtnSelBorder", RGB(255, 200, 60)},
                       {"BtnText", RGB(255, 255, 255)},
                       {"BtnMouseInText", RGB(255, 220, 120)},
                       {"clrGroupBoxLine1", RGB(80, 90, 110)},
                       {"clrGroupBoxLine2", RGB(40, 48, 62)},
                       {"PFRound", RGB(200, 60, 60)},
                       {"clrPriceText", RGB(230, 230, 230)},
                       {"clrPriceBull", RGB(255, 70, 70)},
                       {"clrEditDisable", RGB(120, 120, 120)}});
  ParentWindow owner;
  GalleryDialog dialog(&owner);
  ASSERT_TRUE(dialog.Create(IDD_GALLERY, &owner));
  dialog.SetWindowPos(nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  dialog.ShowWindow(SW_SHOW);
  dialog.UpdateWindow();
  const Window window = PresentSurfaceXWindow(PresentFindSurface(dialog.m_hWnd));
  ASSERT_NE(window, 0u);
  RECT client;
  dialog.GetClientRect(&client);
  // A control later placed over this point would keep the background from showing there, and the
  // wait below would fail.
  POINT corner{client.right - 4, client.bottom - 40};  // background, clear of every control
  dialog.ClientToScreen(&corner);
  RECT frame;
  // Pixels are read relative to the X window, whose origin is taken as the corner of the whole
  // frame, so screen positions have frame.left and frame.top subtracted. With frame.left at 40,
  // screen x 340 is column 300.
  dialog.GetWindowRect(&frame);
  ASSERT_TRUE(
      xtest::WaitFor([&] { return server->Pixel(window, corner.x - frame.left, corner.y - frame.top) == kBackground; },
                     [] { platform::test::Pump(); }));
  // The skinned default button shows its gradient on the screen.
  RECT ok;
  ::GetWindowRect(::GetDlgItem(dialog.m_hWnd, IDOK), &ok);
  const COLORREF top = server->Pixel(window, ok.left - frame.left + 4, ok.top - frame.top + 2);
  // The bottom edge of a RECT is exclusive, so this row mirrors the top sample. In a button 24
  // high the samples are rows 2 and 21, each two rows in from the edge.
  const COLORREF bottom = server->Pixel(window, ok.left - frame.left + 4, ok.bottom - frame.top - 3);
  // Only the order is compared, because both samples lie inside the gradient and need not equal
  // its end colours.
  EXPECT_GT(GetBValue(top), GetBValue(bottom));

  ASSERT_TRUE(server->SaveScreenshot("toolkit_gallery.png", "TOOLKIT_SCREENSHOT_DIR"));
  // Destroys the window while the member controls are still whole; by the time a base class
  // destructor ran, they would already be gone.
  dialog.DestroyWindow();
}
