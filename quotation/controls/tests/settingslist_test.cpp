// The settings list: a click on a row's cell opens its editor and the change
// goes into the settings (colour through the palette, option flags, fonts),
// the heading rows' keys, emptying the list, and the pop-up choice list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quotation/controls/dialogs/QVListBox.h"
#include "quotation/controls/palette/ColorPalette.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "support.h"

namespace t = platform::test;

namespace {
// Tests the settings list against a host that keeps one colour, one font and a word of option
// flags in plain fields. A click or key goes to the list, which looks the row's item up through
// the host, opens the palette or a dialog where needed, and writes the result back to the host and
// the row's record. SettingsPage builds host, parent window and five rows in that order, as the
// list depends on the first two. SettingsParent records what the list tells its parent or the
// active page.
class Settings : public SettingsListHost {
 public:
  COLORREF colour = RGB(255, 0, 0);
  int penStyle = PS_SOLID;
  LOGFONT font{};
  uint64_t flags = 0;
  int reapplied = 0, penDialogs = 0;
  std::vector<UINT> commands;
  CWnd* page = nullptr;
  Settings() {
    font.lfHeight = -12;
    strcpy(font.lfFaceName, "Arial");
    // The host is registered for the whole process, so the destructor takes it out again.
    // Otherwise the list could call an object that no longer exists.
    SetSettingsListHost(this);
  }
  ~Settings() override { SetSettingsListHost(nullptr); }
  bool FindColor(int id, COLORREF& c, int& style, int& width) override {
    // Just one id is known for each kind of setting: 1 for the colour, 2 for the font and 3 for
    // the option. For other ids the lookup returns false and leaves the outputs alone.
    if (id != 1) return false;
    c = colour;
    style = penStyle;
    width = 1;
    return true;
  }
  void SetColor(int id, COLORREF c) override { colour = c; }
  bool FindFont(int id, CString& name, LOGFONT& lf) override {
    if (id != 2) return false;
    name = "X";
    lf = font;
    return true;
  }
  void SetFont(int, const LOGFONT& lf) override { font = lf; }
  bool FindOption(int id, uint64_t& bit, CString& text) override {
    if (id != 3) return false;
    bit = 0x10;
    text = "显示网格";
    return true;
  }
  uint64_t& OptionFlags() override { return flags; }
  void RunViewCommand(UINT command) override { commands.push_back(command); }
  void ReapplySettings() override { reapplied++; }
  // Only counts the call and reports success, so no dialog opens during the test.
  bool RunPenStyleDialog(int, CWnd*) override {
    penDialogs++;
    return true;
  }
  CWnd* ActivatePage() override { return page; }
};

class SettingsParent : public CWnd {
 public:
  std::vector<std::pair<UINT, LPARAM>> told;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_LIST_CELLCLICK || message == RegisteredMessage(MessageId::CommData) ||
        (message == WM_KEYDOWN && lParam == LPARAM(0xFFFF0000)))
      told.push_back({message, message == WM_KEYDOWN ? LPARAM(wParam) : lParam});
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

struct SettingsPage {
  // The host is declared first, so it is registered before the list is built and removed after the
  // list is gone.
  Settings settings;
  SettingsParent parent;
  CQVListBox list;
  SettingsPage() {
    parent.CreateEx(0, AfxRegisterWndClass(0), "page", WS_POPUP | WS_VISIBLE, 20, 20, 400, 300, nullptr, nullptr);
    list.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_NOTIFY, CRect(0, 0, 300, 200), &parent, 100);
    // Index -1 appends, so the rows get the numbers 0 to 4 in the order of the calls below. The
    // tests use these numbers.
    auto add = [&](BYTE kind, BYTE sub, int id, int value, const char* text) {
      CQVListBox::ListData d;
      d.kind = kind;
      d.subKind = sub;
      d.itemId = id;
      d.value = value;
      d.text = text;
      list.InsertItem(-1, d);
    };
    add(CQVListBox::Colour, 0, 1, int(RGB(255, 0, 0)), "上涨颜色");
    add(CQVListBox::Option, 1, 3, 0, "网格");
    add(CQVListBox::Font, 0, 2, 0, "字体");
    add(CQVListBox::Heading, 0, 42, 0, "分类");
    add(CQVListBox::JumpHeading, 0, 0, 0, "指标");
    list.UpdateWindow();
  }
  ~SettingsPage() {
    // The parent takes the list's window with it. The pump then delivers what is still waiting
    // while the host is registered.
    parent.DestroyWindow();
    Pump();
  }
  CRect Row(int i) {
    CRect r;
    list.GetItemRect(i, &r);
    return r;
  }
  void ClickRow(int i, int x) {
    t::Click(list.m_hWnd, x, Row(i).CenterPoint().y);
    Pump();
  }
};

TEST(SettingsList, AColourCellOpensThePaletteAndAChoiceGoesIntoTheSettings) {
  SettingsPage p;
  // A click at x = 100 lies outside the colour cell, so it selects the row and tells the parent
  // but opens nothing.
  p.ClickRow(0, 100);
  EXPECT_EQ(p.list.GetCurSel(), 0);
  EXPECT_EQ(p.list.m_pPalette, nullptr) << "right of the 60-pixel cell only selects";
  ASSERT_FALSE(p.parent.told.empty());
  EXPECT_EQ(p.parent.told[0].first, WM_LIST_CELLCLICK);

  // Another row is selected first, so the click at x = 30 both selects row 0 again and hits its
  // cell.
  p.ClickRow(1, 100);
  p.ClickRow(0, 30);
  ASSERT_NE(p.list.m_pPalette, nullptr);
  CFOPopupColorPaletteWnd* palette = p.list.m_pPalette;
  EXPECT_TRUE(palette->IsWindowVisible());
  EXPECT_TRUE(palette->m_pControl->m_bSplit) << "the setting has a pen";
  // Cell 20 of the palette grid is pure green.
  const CRect green = palette->m_pControl->m_cells[20].m_rcCell;
  t::Click(palette->m_hWnd, green.CenterPoint().x, green.CenterPoint().y);
  Pump();
  EXPECT_EQ(p.settings.colour, RGB(0, 255, 0));
  // The choice has to reach two places, the host's setting and the row's own record, from which
  // the row is shown.
  EXPECT_EQ(p.list.Record(0)->value, int(RGB(0, 255, 0)));
  EXPECT_GE(p.settings.reapplied, 1);
}

TEST(SettingsList, TheLineStyleOpensThePenDialogAndChoosesNoColour) {
  SettingsPage p;
  p.ClickRow(1, 100);
  p.ClickRow(0, 30);
  ASSERT_NE(p.list.m_pPalette, nullptr);
  CFOPopupColorPaletteWnd* palette = p.list.m_pPalette;
  const CPoint half = palette->m_pControl->LineStyleRect().CenterPoint();
  t::Click(palette->m_hWnd, half.x, half.y);
  Pump();
  EXPECT_EQ(p.settings.penDialogs, 1);
  // The pop-up loses the activation when it hides. If that counted as a choice, the list would set
  // a colour nobody picked.
  EXPECT_EQ(p.settings.colour, RGB(255, 0, 0)) << "the deactivation after the line style sets no colour";
  EXPECT_FALSE(palette->IsWindowVisible());
}

TEST(SettingsList, AnOptionToggledTwiceRestoresTheFlag) {
  SettingsPage p;
  p.settings.flags = 0x3;
  p.ClickRow(1, 8);
  // The click flips just the option's bit 0x10: 0x3 becomes 0x13, and the second click brings back
  // 0x3. The two low bits belong to other options and must survive.
  EXPECT_EQ(p.settings.flags, 0x13u);
  // The record keeps the bit itself when the option is on, not 1, and 0 when it is off.
  EXPECT_EQ(p.list.Record(1)->value, 0x10);
  p.ClickRow(0, 100);
  p.ClickRow(1, 8);
  EXPECT_EQ(p.settings.flags, 0x3u);
  EXPECT_EQ(p.list.Record(1)->value, 0);
  p.ClickRow(0, 100);
  p.ClickRow(1, 100);
  EXPECT_EQ(p.settings.flags, 0x3u) << "right of the 18-pixel cell";
}

TEST(SettingsList, AChosenFontNamesTheSettingFaceAndHeight) {
  SettingsPage p;
  // The font dialog runs inside the click, so the handler that answers OK has to be in place
  // beforehand. It is removed afterwards so that it cannot answer a later dialog.
  t::SetModalHandler([](HWND modal) { ::PostMessage(modal, WM_COMMAND, IDOK, 0); });
  p.ClickRow(2, 10);
  t::SetModalHandler({});
  // The text joins the host's name for the setting, the face and the height. The height is
  // negative because LOGFONT gives a character height that way.
  EXPECT_EQ(std::string(p.list.Record(2)->text), " X ( Arial,-12. ) ");
  EXPECT_EQ(std::string(p.settings.font.lfFaceName), "Arial");
}

TEST(SettingsList, HeadingKeysGoToTheParentTheViewOrThePage) {
  SettingsPage p;
  CWnd page;
  page.CreateEx(0, AfxRegisterWndClass(0), "view", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
  SettingsParent* target = &p.parent;
  // The parent also plays the active page, so keys passed to the page end up in the same told
  // list.
  p.settings.page = target;
  p.list.SetCurSel(3);
  p.parent.told.clear();
  p.list.SendMessage(WM_KEYDOWN, VK_RETURN, 0);
  ASSERT_EQ(p.parent.told.size(), 1u);
  // Enter on the heading in row 3 sends the registered message with the row's item id, 42, as
  // lParam.
  EXPECT_EQ(p.parent.told[0], (std::pair<UINT, LPARAM>{RegisteredMessage(MessageId::CommData), 42}));
  p.list.SendMessage(WM_KEYDOWN, 'A', 0);
  ASSERT_EQ(p.parent.told.size(), 2u);
  EXPECT_EQ(p.parent.told[1], (std::pair<UINT, LPARAM>{WM_KEYDOWN, 'A'})) << "the page gets the key";
  p.list.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(p.list.GetCurSel(), 4) << "Down moves the selection";
  p.list.SendMessage(WM_KEYDOWN, VK_RETURN, 0);
  // Row 4 is a jump heading. There Enter runs a view command through the host and does not send
  // the item id to the parent.
  EXPECT_EQ(p.settings.commands, std::vector<UINT>{CommandActiveIndicator});
  page.DestroyWindow();
}

TEST(SettingsList, EmptyingTheListTakesTheRowsWithTheRecords) {
  SettingsPage p;
  p.list.SetCurSel(0);
  EXPECT_EQ(p.list.SendMessage(WM_LIST_REMOVEALL), 0);
  EXPECT_EQ(p.list.GetCount(), 0);
  EXPECT_EQ(p.list.m_items.GetSize(), 0);
  // The repaint runs with no records left. If the rows outlived them, drawing would ask for a
  // record that is gone.
  p.list.Invalidate();
  p.list.UpdateWindow();
  // A palette message can arrive with no row selected. It is answered with 1 and must not touch
  // the setting.
  EXPECT_EQ(p.list.SendMessage(WM_PALETTE_CHOSEN, RGB(1, 2, 3)), 1) << "nothing selected";
  EXPECT_EQ(p.settings.colour, RGB(255, 0, 0));
}

TEST(SettingsList, TheColourCellAndTheSelectionAreDrawn) {
  SettingsPage p;
  // Row 1 is selected, so row 0 shows its colour cell in the plain state and the selection colour
  // can be looked for in another row.
  p.list.SetCurSel(1);
  p.list.UpdateWindow();
  const CRect row0 = p.Row(0), row1 = p.Row(1);
  EXPECT_EQ(t::WindowPixel(p.list.m_hWnd, 30, row0.top + 3), RGB(255, 0, 0));
  EXPECT_EQ(t::WindowPixel(p.list.m_hWnd, 150, row1.top), RGB(0, 125, 250));
}

TEST(SettingsList, ThePopupListKeepsOpenOnEscapeAndGoesWithTheFocus) {
  Settings settings;
  CWnd owner;
  owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr);
  BOOL alive = FALSE;
  // The list frees itself when it closes, so it is made with new. Its owner follows its life
  // through the flag alive, whose address it is given.
  auto* list = new CQVListBox;
  ASSERT_TRUE(list->CreatePopupList(&alive, WS_VISIBLE | WS_BORDER | LBS_NOTIFY, CRect(10, 10, 110, 110), &owner));
  EXPECT_TRUE(alive);
  // WS_POPUP was not among the styles passed in; CreatePopupList adds it.
  EXPECT_TRUE(list->GetStyle() & WS_POPUP);
  CQVListBox::ListData d;
  d.kind = CQVListBox::Inert;
  d.text = "MA";
  list->InsertItem(-1, d);
  list->SetCurSel(0);
  // The list must hold the focus first, as losing it is what closes the list further down.
  list->SetFocus();
  list->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
  Pump();
  EXPECT_TRUE(alive);
  owner.SetFocus();
  Pump();
  // From here the pointer must not be used any more, so only the flag is looked at.
  EXPECT_FALSE(alive) << "closed and freed";
  owner.DestroyWindow();
}
}  // namespace
