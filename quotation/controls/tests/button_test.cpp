// The flat, custom and skin buttons, and the skin manager with its shade
// button: what each draws in each state, which buttons get skinned, and the
// press that acts as a click.
#include <gtest/gtest.h>

#include "platform/wingdi_record.h"
#include "quotation/controls/dialogs/CtrlManager.h"
#include "quotation/controls/dialogs/DataTip.h"
#include "quotation/controls/dialogs/QelButton.h"
#include "quotation/foundation/helpers/DrawingResources.h"
#include "support.h"

namespace {
// A visible popup parent for the buttons. Declared before the button in each test, it is destroyed
// after it.
struct Host {
  CWnd wnd;
  Host() { wnd.CreateEx(0, "Static", "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr); }
  ~Host() { wnd.DestroyWindow(); }
};

TEST(QelButton, FlatStylesFrameOnHoverAndSinkWhenPressed) {
  Host host;
  CQelButton button;
  ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 20), &host.wnd, 100));
  // The button was created without a type, so the owner-draw type must have been added during
  // creation.
  EXPECT_EQ(button.GetStyle() & 0xF, DWORD(BS_OWNERDRAW));
  const DrawingResources& res = GetDrawingResources();
  button.SetFlatStyle(1);
  {
    Picture p(40, 20);
    DrawButtonItem(button, p.dc(), 40, 20, 0);
    EXPECT_EQ(p.At(0, 0), res.btnFace) << "style 1 shows no frame until the mouse is over it";
  }
  // Fakes the mouse entering. The hover state lasts through the next two pictures, which depend on
  // it.
  button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  ASSERT_TRUE(button.IsHover());
  {
    Picture p(40, 20);
    DrawButtonItem(button, p.dc(), 40, 20, 0);
    // Raised means light at the top left and dark at the bottom right; the pressed picture below
    // expects the two swapped.
    EXPECT_EQ(p.At(0, 0), res.btnHighlight);
    EXPECT_EQ(p.At(39, 19), res.darkShadow);
  }
  {
    Picture p(40, 20);
    DrawButtonItem(button, p.dc(), 40, 20, ODS_SELECTED);
    EXPECT_EQ(p.At(0, 0), res.darkShadow) << "sunken";
    EXPECT_EQ(p.At(39, 19), res.btnHighlight);
    // One pixel inside the frame is already the plain face, so there is no second, inner frame.
    EXPECT_EQ(p.At(1, 1), res.btnFace) << "style 1 has the single frame";
  }
  // The content moves by the press shift: a glyph drawn through the strip.
  button.SetGlyph(0);
  button.SetFlatStyle(3);
  // A recording DC keeps the drawing calls, so the test can count them instead of comparing
  // pixels.
  HDC rec = PlatformCreateRecordingDC(nullptr);
  HBITMAP bits = PlatformCreateBitmap32(40, 20, nullptr);
  HGDIOBJ old = ::SelectObject(rec, bits);
  button.SendMessage(WM_LBUTTONUP, 0, 0);
  DrawButtonItem(button, rec, 40, 20, 0);
  DrawButtonItem(button, rec, 40, 20, ODS_SELECTED);
  auto texts = PlatformRecordsOf(PlatformTakeRecords(rec), "DrawText");
  // One text call for each of the two draws. Only the count is checked, not the positions.
  ASSERT_EQ(texts.size(), 2u);
  ::SelectObject(rec, old);
  ::DeleteObject(bits);
  ::DeleteDC(rec);
  button.DestroyWindow();
}

TEST(QelButton, SizeToContentAndTooltipsAndMissingBitmaps) {
  Host host;
  CQelButton button;
  ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 20), &host.wnd, 100));
  // An empty button measures 10 wide, so the padding is taken as 10; less that, the height left is
  // the caption's.
  const int captionHeight = button.SizeToContent(TRUE).cy - 10;
  EXPECT_EQ(button.SizeToContent(TRUE).cx, 10) << "no caption, no image";
  button.SetBitmaps(PlatformCreateBitmap32(16, 40, nullptr), TRUE);
  CSize size = button.SizeToContent(FALSE);
  // The image of 16 by 40 plus 10 each way gives 26 by 50. FALSE also applies the size, which the
  // window rectangle below confirms.
  EXPECT_EQ(size, CSize(26, 50)) << "the image is higher than the caption (" << captionHeight << ")";
  CRect r;
  button.GetWindowRect(&r);
  EXPECT_EQ(r.Size(), size);
  button.SetTooltipText("提示");
  ASSERT_TRUE(button.Tooltip().m_hWnd);
  button.SetTooltipText(nullptr);
  EXPECT_TRUE(::IsWindow(button.Tooltip().m_hWnd)) << "deactivated, not destroyed";
  // No bitmap has this id, so the load fails.
  button.LoadBitmaps(9999);
  EXPECT_FALSE(button.IsWindowVisible()) << "a missing bitmap hides the button";
  button.DestroyWindow();
}

TEST(CustomButton, StatesPickTheirColoursAndTheDefaultButtonLooksPressed) {
  Host host;
  CCustomButtonBase button;
  ASSERT_TRUE(button.Create("确定", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 60, 24), &host.wnd, 101));
  struct Case {
    UINT itemState;
    bool enabled;
    COLORREF fill;
    COLORREF text;
  } cases[] = {
      {0, true, RGB(105, 102, 108), RGB(255, 255, 255)},
      {ODS_DEFAULT, true, RGB(92, 93, 95), RGB(45, 108, 194)},
      {ODS_SELECTED, true, RGB(92, 93, 95), RGB(45, 108, 194)},
      {0, false, ::GetSysColor(COLOR_BTNFACE), RGB(204, 204, 204)},
  };
  // The default state must give the same colours as the pressed one. The disabled row takes its
  // fill from the system colours, so it is read at run time and not fixed.
  for (const Case& c : cases) {
    button.EnableWindow(c.enabled);
    HDC rec = PlatformCreateRecordingDC(nullptr);
    HBITMAP bits = PlatformCreateBitmap32(60, 24, nullptr);
    HGDIOBJ old = ::SelectObject(rec, bits);
    DrawButtonItem(button, rec, 60, 24, c.itemState);
    auto all = PlatformTakeRecords(rec);
    auto text = PlatformRecordsOf(all, "DrawText");
    // Asserted before the first record is read; an empty list would otherwise be indexed.
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].text, "确定");
    EXPECT_EQ(text[0].textColor, c.text) << c.itemState;
    // Samples near the top edge in the middle, so the pixel shows the fill and not the caption.
    EXPECT_EQ(::GetPixel(rec, 30, 2), c.fill) << c.itemState;
    ::SelectObject(rec, old);
    ::DeleteObject(bits);
    ::DeleteDC(rec);
  }
  button.DestroyWindow();
}

TEST(SkinButton, EachStateShowsItsCellAndExtraCellsAreNotKept) {
  Host host;
  CSkinButton button;
  ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 30, 20), &host.wnd, 102));
  // A strip of 90 pixels in three cells gives 30 each: cell 0 starts at 0 and cell 2 at 60. State
  // 3 has no cell and stays empty.
  button.SetSkinBitmap(PlatformCreateBitmap32(90, 20, nullptr), 3);
  EXPECT_EQ(button.StateRect(0), CRect(0, 0, 30, 20));
  EXPECT_EQ(button.StateRect(2), CRect(60, 0, 90, 20));
  EXPECT_TRUE(button.StateRect(3).IsRectEmpty());
  EXPECT_TRUE(button.GetStyle() & WS_CLIPSIBLINGS);
  struct Case {
    UINT itemState;
    // The default and the pressed state both take the third cell, at 60.
    int sourceX;
  } cases[] = {{0, 0}, {ODS_SELECTED, 60}, {ODS_DEFAULT, 60}};
  for (const Case& c : cases) {
    HDC rec = PlatformCreateRecordingDC(nullptr);
    HBITMAP bits = PlatformCreateBitmap32(30, 20, nullptr);
    HGDIOBJ old = ::SelectObject(rec, bits);
    DrawButtonItem(button, rec, 30, 20, c.itemState);
    auto all = PlatformTakeRecords(rec);
    auto blends = PlatformRecordsOf(all, "AlphaBlend");
    auto stretches = PlatformRecordsOf(all, "StretchBlt");
    // Either way of drawing is accepted, with or without alpha, as long as there is exactly one
    // call and its source x is the cell's.
    const auto& drawn = blends.empty() ? stretches : blends;
    ASSERT_EQ(drawn.size(), 1u) << c.itemState;
    EXPECT_EQ(drawn[0].args[4], c.sourceX) << c.itemState;
    ::SelectObject(rec, old);
    ::DeleteObject(bits);
    ::DeleteDC(rec);
  }
  // Six cells: the cells are a sixth wide and only four state rectangles exist.
  button.SetSkinBitmap(PlatformCreateBitmap32(120, 20, nullptr), 6);
  // 120 / 6 = 20, so cell 3 runs from 60 to 80.
  EXPECT_EQ(button.StateRect(3), CRect(60, 0, 80, 20));
  button.DestroyWindow();
}

// The flat style is a separate bit beside the button type, so a test of the type alone would
// wrongly accept a flat push button.
TEST(SkinManager, OnlyPlainPushButtonsQualify) {
  struct Case {
    DWORD style;
    bool skinned;
  } cases[] = {
      {BS_PUSHBUTTON, true}, {BS_DEFPUSHBUTTON, true}, {BS_USERBUTTON, true},   {BS_PUSHBUTTON | BS_FLAT, false},
      {BS_CHECKBOX, false},  {BS_AUTOCHECKBOX, false}, {BS_RADIOBUTTON, false}, {BS_AUTORADIOBUTTON, false},
      {BS_GROUPBOX, false},  {BS_OWNERDRAW, false},    {BS_3STATE, false},      {BS_AUTO3STATE, false}};
  for (const Case& c : cases) EXPECT_EQ(CQelCtrlManager::IsPlainPushButton(c.style), c.skinned) << c.style;
}

TEST(SkinManager, SkinsOnceLeavesBoundAndForeignWindowsAndUnskinsAll) {
  Host host;
  // Made through the plain Windows call, so no permanent MFC object is attached; that is what
  // makes these windows candidates for skinning.
  auto button = [&](const char* cls, DWORD style, int id) {
    return ::CreateWindowEx(0, cls, "b", WS_CHILD | WS_VISIBLE | style, 0, 0, 40, 20, host.wnd.m_hWnd,
                            HMENU(INT_PTR(id)), nullptr, nullptr);
  };
  HWND plain = button("Button", BS_PUSHBUTTON, 1);
  HWND check = button("Button", BS_AUTOCHECKBOX, 2);
  HWND edit = button("Edit", 0, 3);
  HWND bound = button("Button", BS_PUSHBUTTON, 4);
  CButton member;
  // Gives this button an object of its own, the case the manager has to leave alone.
  member.SubclassWindow(bound);
  CQelCtrlManager manager;
  manager.SkinAll(&host.wnd);
  // Of the four windows only the plain push button counts: one is a check box, one is no button
  // and one is bound.
  EXPECT_EQ(manager.Count(), 1u);
  ASSERT_NE(manager.Find(plain), nullptr);
  EXPECT_EQ(::GetWindowLong(plain, GWL_STYLE) & 0xF, BS_OWNERDRAW);
  EXPECT_EQ(manager.Find(check), nullptr);
  EXPECT_EQ(manager.Find(edit), nullptr);
  EXPECT_EQ(manager.Find(bound), nullptr) << "a window with its own object keeps it";
  EXPECT_EQ(manager.SkinControl(CWnd::FromHandle(plain), nullptr), 0) << "already skinned";
  manager.UnskinAll(&host.wnd);
  EXPECT_EQ(manager.Count(), 0u);
  EXPECT_EQ(CWnd::FromHandlePermanent(plain), nullptr) << "nothing left subclassed";
  // A second removal finds nothing and answers 0, as a second skinning did.
  EXPECT_EQ(manager.UnskinControl(CWnd::FromHandle(plain)), 0);
  // Detaches the object while the window still exists, so the host destroys it as an ordinary
  // child.
  member.UnsubclassWindow();
}

class CommandSink : public CWnd {
 public:
  std::vector<int> ids;

 protected:
  // Keeps each command id in order of arrival and reports it as handled.
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    ids.push_back(LOWORD(wParam));
    return TRUE;
  }
};

TEST(ShadeButton, AZeroPressClicksAndTheColoursFollowHoverFocusAndPress) {
  CommandSink sink;
  sink.CreateEx(0, "Static", "sink", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr);
  // For a child window the menu argument is its control id, so 7 is what the sink must receive.
  HWND h = ::CreateWindowEx(0, "Button", "查询", WS_CHILD | WS_VISIBLE, 10, 10, 60, 20, sink.m_hWnd, HMENU(7), nullptr,
                            nullptr);
  CQelCtrlManager manager;
  ASSERT_EQ(manager.SkinControl(CWnd::FromHandle(h), nullptr), 1);
  CQelShadeButton* shade = manager.Find(h);
  ::SendMessage(h, WM_LBUTTONDOWN, 0, 0);
  ::SendMessage(h, WM_LBUTTONUP, 0, 0);
  // The messages above press and release with all parameters zero, and that alone must send a
  // command. The first recorded id is checked, so later ones do not matter.
  ASSERT_FALSE(sink.ids.empty());
  EXPECT_EQ(sink.ids[0], 7);

  struct Case {
    bool hover;
    UINT state;
    int colour;
  } cases[] = {{false, 0, COLOR_BTNFACE},
               {true, 0, COLOR_WINDOW},
               {true, ODS_SELECTED, COLOR_BTNFACE},
               {false, ODS_FOCUS, COLOR_INFOBK}};
  for (const Case& c : cases) {
    // Each row sets the hover state itself, so no row depends on the one before. Pressed wins over
    // hover, since the third row expects the plain face colour although the mouse is over the
    // button.
    if (c.hover) ::SendMessage(h, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    else ::SendMessage(h, WM_MOUSELEAVE, 0, 0);
    ASSERT_EQ(bool(shade->IsHover()), c.hover);
    Picture p(60, 20);
    DrawButtonItem(*shade, p.dc(), 60, 20, c.state);
    // The point is high in the button, above the caption, and so shows the background.
    EXPECT_EQ(p.At(30, 3), ::GetSysColor(c.colour)) << c.state << " hover " << c.hover;
    EXPECT_EQ(p.At(0, 0), RGB(0, 0, 0)) << "the black frame";
  }
  // The skins come off while the button window still exists; destroying the sink takes its child
  // with it.
  manager.UnskinAll(&sink);
  PopupDataTip(0, 0, "", "", 0, nullptr, TRUE);
  sink.DestroyWindow();
}
}  // namespace
