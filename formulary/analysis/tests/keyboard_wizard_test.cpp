// The keyboard wizard window: what Enter (in the edit or the list) and a
// double click deliver to the window that opened it, with which record;
// Backspace in the empty edit, the pin, Escape, and a GBK character relayed
// from the list; the wizard made and shown through the library's requests
// 0x500 and 0x600.
#include <gtest/gtest.h>

#include "formulary/analysis/AnalysisStartup.h"
#include "formulary/analysis/KeyboardWizardWnd.h"
#include "formulary/analysis/tests/support.h"
#include "formulary/manager/tests/own_library.h"
#include "platform/user_test.h"
#include "quotation/foundation/config/RegisteredMessages.h"

namespace {

// A window that keeps every "Compile Drag Data" it gets.
class DragRecorder : public CWnd {
 public:
  // The record is copied while the message is handled, so a test can look at it later without
  // relying on how long the sender keeps its own.
  struct Got {
    WPARAM wParam;
    LPARAM lParam;
    CompileDragData record;
  };
  std::vector<Got> got;
  void Make() { CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == RegisteredMessage(MessageId::CompileDragData)) {
      Got one{wParam, lParam, {}};
      // For an indicator lParam is the address of the formula, not of a record, so it must not be
      // read as one. The record then stays zeroed.
      if (wParam != KeyboardChoice::Indicator && lParam) one.record = *reinterpret_cast<CompileDragData*>(lParam);
      got.push_back(one);
      return 1;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// Two recorders stand for the two possible receivers: main_ owns the wizard and target_ is its
// report window. Tests check both to see where a choice went.
class KeyboardWizard : public kwtest::KeyboardFixture {
 protected:
  void SetUp() override {
    KeyboardFixture::SetUp();
    main_.Make();
    target_.Make();
  }
  void TearDown() override {
    // The wizard goes before its owner, since destroying main_ would also destroy the wizard's
    // window while the object still exists.
    wizard_.reset();
    target_.DestroyWindow();
    main_.DestroyWindow();
    KeyboardFixture::TearDown();
  }
  // Instruments and shortcut file entries have to be added before this call, as the ranges are
  // handed over here. The wizard comes back hidden, with target_ as its receiver; Open shows it.
  CWndKeyboard& Make() {
    wizard_.reset(static_cast<CWndKeyboard*>(MakeKeyboardWizard(main_.m_hWnd)));
    EXPECT_NE(nullptr, wizard_.get());
    wizard_->DataList().SetFormulaTable(Formulas());
    FeedRanges(wizard_->DataList());
    wizard_->SetReportWindow(target_.m_hWnd);
    return *wizard_;
  }
  // Shown afresh with `text` typed, once its rows are there.
  void Open(const char* text) {
    CWndKeyboard& wizard = *wizard_;
    wizard.ClearTyped();
    wizard.Show(SW_SHOW);
    // Setting the text starts the search, so the number of passes is taken first. Taken later, it
    // could already count the pass that WaitForPass is to see.
    const int before = wizard.DataList().ShownPasses();
    wizard.Edit().SetText(text);
    kwtest::WaitForPass(wizard.DataList(), before);
  }
  // The key is sent straight to the control, so it does not depend on the focus, and whatever the
  // wizard delivers has been recorded when the call returns.
  void EnterInEdit() { wizard_->Edit().SendMessage(WM_KEYDOWN, VK_RETURN, 1); }
  void EnterInList() { wizard_->DataList().SendMessage(WM_KEYDOWN, VK_RETURN, 1); }
  CString Name(const DragRecorder::Got& got) { return CString(got.record.m_szName); }

  DragRecorder main_, target_;
  std::unique_ptr<CWndKeyboard> wizard_;
};

const std::vector<kwtest::Instrument> kGold = {{0x6101, "AU9999", "黄金9999", "HJ9999"},
                                               {0x6101, "AUTD", "黄金延期", "HJYQ"}};

TEST_F(KeyboardWizard, IsAHiddenToolWindowSizedToItsListWithTheEditBelow) {
  CWndKeyboard& wizard = Make();
  EXPECT_FALSE(wizard.IsWindowVisible());
  EXPECT_EQ(DWORD(kWizardLayout | kWizardHideOnLeave | kWizardFixed), wizard.Style());
  EXPECT_TRUE(wizard.GetExStyle() & WS_EX_TOOLWINDOW);
  // GW_OWNER is asked because the wizard is a separate window owned by the main window, not a
  // child inside it.
  EXPECT_EQ(main_.m_hWnd, ::GetWindow(wizard.m_hWnd, GW_OWNER));
  CRect client, list, edit;
  wizard.GetClientRect(&client);
  wizard.DataList().GetWindowRect(&list);
  wizard.Edit().GetWindowRect(&edit);
  wizard.ScreenToClient(&list);
  wizard.ScreenToClient(&edit);
  const CSize preferred = wizard.DataList().GetPreferredSize();
  // From top to bottom the client area is the caption band, the list at its preferred height and
  // the edit band. The list's preferred width plus 4 pixels gives the width, so a change to the
  // list's size resizes the window.
  EXPECT_EQ(preferred.cx + 4, client.Width());
  EXPECT_EQ(CWndKeyboard::kBand + preferred.cy + CWndKeyboard::kEditBand, client.Height());
  EXPECT_EQ(CWndKeyboard::kBand, list.top);
  EXPECT_EQ(client.bottom - CWndKeyboard::kEditBand, list.bottom);
  EXPECT_EQ(client.bottom - 21, edit.top);
  EXPECT_EQ(client.bottom, edit.bottom);
  EXPECT_NE(nullptr, wizard.GetDlgItem(CWndKeyboard::kPinId));
  // its own surface (the caption band) drags it
  CRect window;
  wizard.GetWindowRect(&window);
  // The point is the middle of the caption band: below the window's top edge by the frame's
  // thickness and half the band. WM_NCHITTEST takes screen coordinates, hence the window
  // rectangle.
  const CPoint band(window.CenterPoint().x, window.top + ::GetSystemMetrics(SM_CYFRAME) + CWndKeyboard::kBand / 2);
  // HTCAPTION makes Windows treat a press there as one on a title bar, which moves the window.
  EXPECT_EQ(HTCAPTION, wizard.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(band.x, band.y)));
  // The style bit is tested because IsWindowVisible would be false for a button whose parent is
  // still hidden.
  for (UINT id : {CWndKeyboard::kPinId, CWndKeyboard::kCloseId})
    EXPECT_TRUE(wizard.GetDlgItem(id)->GetStyle() & WS_VISIBLE) << id << ": its image loaded";
}

TEST_F(KeyboardWizard, EnterOnTheShortcutSixSendsItsCodeAndHides) {
  CWndKeyboard& wizard = Make();
  Open("6");
  // With the variable set, the window is also saved as a picture. The redraw paints it and its
  // children at once, so the picture shows the current rows. The checks do not depend on it.
  if (const char* picture = getenv("KEYBOARD_WIZARD_PICTURE")) {
    wizard.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    platform::test::SaveWindowPNG(wizard.m_hWnd, picture);
  }
  EnterInEdit();
  ASSERT_EQ(1u, target_.got.size());
  // For a shortcut the message says 0x1000 while the record says 0x1001; for an instrument both
  // are 0x1000. A receiver needs the record's type to tell the two apart.
  EXPECT_EQ(WPARAM(0x1000), target_.got[0].wParam);
  EXPECT_EQ(0x1001, target_.got[0].record.m_nType);
  EXPECT_EQ(CString("6"), Name(target_.got[0]));
  EXPECT_FALSE(wizard.IsWindowVisible());
  // The edit is emptied on hiding, but the typed text is kept apart and can still be read through
  // SavedText.
  EXPECT_TRUE(wizard.Edit().Text().IsEmpty());
  EXPECT_EQ(CString("6"), wizard.Edit().SavedText());
  EXPECT_TRUE(main_.got.empty());
}

TEST_F(KeyboardWizard, EnterOnAnInstrumentSendsItsCodeInfoWithoutAText) {
  AddInstruments(kGold);
  Make();
  Open("AUT");
  EnterInList();
  ASSERT_EQ(1u, target_.got.size());
  EXPECT_EQ(WPARAM(0x1000), target_.got[0].wParam);
  const CompileDragData& record = target_.got[0].record;
  EXPECT_EQ(0x1000, record.m_nType);
  EXPECT_EQ(CString(""), Name(target_.got[0]));
  // The instrument travels as raw bytes in m_nValues and is copied out into a CodeInfo. Comparing
  // six bytes also checks that the four-letter code is padded with zeros.
  CodeInfo code{};
  memcpy(&code, record.m_nValues, sizeof code);
  EXPECT_EQ(short(0x6101), code.type);
  EXPECT_EQ(0, memcmp("AUTD\0\0", code.code, 6));
}

// Down and Page Down typed in the edit move the list's row, and Enter
// there picks the row moved to; with an empty list they stay in the edit.
TEST_F(KeyboardWizard, DownInTheEditMovesTheListsRowWhichEnterThenPicks) {
  AddInstruments(kGold);
  CWndKeyboard& wizard = Make();
  Open("AU");
  ASSERT_EQ(2, wizard.DataList().GetCount());
  ASSERT_EQ(0, wizard.DataList().GetCurSel());
  wizard.Edit().SetFocus();
  // One key does two things: the focus goes to the list and the selection moves from row 0 to row
  // 1. That is why Enter is sent to the list next.
  wizard.Edit().SendMessage(WM_KEYDOWN, VK_DOWN, 1);
  EXPECT_EQ(wizard.DataList().m_hWnd, ::GetFocus());
  EXPECT_EQ(1, wizard.DataList().GetCurSel());
  EnterInList();
  ASSERT_EQ(1u, target_.got.size());
  CodeInfo code{};
  memcpy(&code, target_.got[0].record.m_nValues, sizeof code);
  EXPECT_EQ(0, memcmp("AUTD\0\0", code.code, 6));
  Open("AU");
  wizard.Edit().SetFocus();
  wizard.Edit().SendMessage(WM_KEYDOWN, VK_NEXT, 1);
  EXPECT_EQ(1, wizard.DataList().GetCurSel()) << "a page down stops at the last row";
  // Open clears what was typed before, so ZZ is a fresh start and leaves the list empty instead of
  // keeping the rows of AU.
  Open("ZZ");
  wizard.Edit().SetFocus();
  wizard.Edit().SendMessage(WM_KEYDOWN, VK_DOWN, 1);
  EXPECT_EQ(wizard.Edit().m_hWnd, ::GetFocus()) << "nothing to move to";
}

TEST_F(KeyboardWizard, EnterOnAnIndicatorSendsTheFormulaItselfUnlessItLeftTheTable) {
  CExpression* macd = AddFormula("MACD", "平滑异同平均线");
  Make();
  Open("MAC");
  EnterInEdit();
  ASSERT_EQ(1u, target_.got.size());
  EXPECT_EQ(WPARAM(0x1002), target_.got[0].wParam);
  // The receiver gets the formula's own address, not a copy or its name.
  EXPECT_EQ(reinterpret_cast<LPARAM>(macd), target_.got[0].lParam);
  // a formula deleted after the search is not handed on
  Open("MACD");
  // The row is still in the list while the table is already empty. Enter looks the formula up
  // again and sends nothing, so the count stays at 1.
  ClearMap(Formulas(), FALSE);
  EnterInEdit();
  EXPECT_EQ(1u, target_.got.size());
}

// A text made of a prefix letter and digits is taken as a command before the selected row is
// considered, and is sent whole as the record's name.
TEST_F(KeyboardWizard, APeriodCommandTypedSendsItsTextWhateverRowIsSelected) {
  Make();
  Open("D30");
  EnterInEdit();
  ASSERT_EQ(1u, target_.got.size());
  EXPECT_EQ(WPARAM(0x1012), target_.got[0].wParam);
  EXPECT_EQ(0x1012, target_.got[0].record.m_nType);
  EXPECT_EQ(CString("D30"), Name(target_.got[0]));
  // the row of the command D itself sends nothing
  Open("D");
  // D is a prefix without a digit, so it is no complete command, and its row has nothing to
  // deliver.
  EnterInList();
  EXPECT_EQ(1u, target_.got.size());
  // typed without Shift: the key that opened the wizard reaches the edit as
  // its character, the edit types the rest, and both show upper case
  CWndKeyboard& wizard = *wizard_;
  wizard.ClearTyped();
  wizard.Show(SW_SHOW);
  // The relay message carries the character in wParam and the window it came from in lParam. The
  // wizard passes it to the edit, where m becomes M, and the edit takes the digits itself.
  wizard.SendMessage(kMsgKeyRelay, 'm', reinterpret_cast<LPARAM>(wizard.DataList().m_hWnd));
  wizard.Edit().SendMessage(WM_CHAR, '1', 1);
  wizard.Edit().SendMessage(WM_CHAR, '5', 1);
  EXPECT_EQ(CString("M15"), wizard.Edit().Text());
  EnterInEdit();
  ASSERT_EQ(2u, target_.got.size());
  EXPECT_EQ(WPARAM(0x1012), target_.got[1].wParam);
  EXPECT_EQ(CString("M15"), Name(target_.got[1]));
}

TEST_F(KeyboardWizard, APageEntrySendsItsPayloadAndAShortcutFileEntryItsDisplayRequest) {
  // The file replaces the built-in table, so it has to be written before the wizard and its list
  // are made.
  WriteShortcut("61", "上Ａ涨幅;1;0;4352");
  CWndKeyboard& wizard = Make();
  int remove = 0;
  CString texts[2] = {"P1", "MyPage"};
  ExpressRequest request;
  request.Init(0x501);
  request.m_pFirst = &remove;
  request.m_pSecond = texts;
  wizard.Feed(0x501, request);
  Open("P1");
  ASSERT_EQ(1, wizard.DataList().GetCount());
  CString row;
  wizard.DataList().GetText(0, row);
  EXPECT_EQ(CString("    P1 $MYPAGE"), row);
  EnterInEdit();
  Open("61");
  EnterInEdit();
  ASSERT_EQ(2u, target_.got.size());
  EXPECT_EQ(WPARAM(0x1008), target_.got[0].wParam);
  EXPECT_EQ(0x1008, target_.got[0].record.m_nType);
  // The $ belongs to the stored and shown name; the receiver gets the payload without it, but
  // still in upper case.
  EXPECT_EQ(CString("MYPAGE"), Name(target_.got[0]));
  EXPECT_EQ(WPARAM(0x1011), target_.got[1].wParam);
  EXPECT_EQ(0x1011, target_.got[1].record.m_nType);
  int32_t kind = 0;
  int16_t type = 0;
  // The display request lies in the item's bytes with the kind as four bytes at offset 0 and the
  // code type as two bytes at offset 14. The entry 1;0;4352 therefore gives back 1 and 4352.
  memcpy(&kind, target_.got[1].record.m_item.m_bytes, sizeof kind);
  memcpy(&type, target_.got[1].record.m_item.m_bytes + 14, sizeof type);
  EXPECT_EQ(1, kind);
  EXPECT_EQ(4352, type);
}

TEST_F(KeyboardWizard, WithoutATargetTheChoiceGoesToTheMainWindow) {
  CWndKeyboard& wizard = Make();
  // With no report window the wizard falls back on the window it was made with, here main_.
  wizard.SetReportWindow(nullptr);
  Open("6");
  EnterInEdit();
  EXPECT_TRUE(target_.got.empty());
  ASSERT_EQ(1u, main_.got.size());
  EXPECT_EQ(WPARAM(0x1000), main_.got[0].wParam);
}

TEST_F(KeyboardWizard, BackspaceInTheEmptyEditHidesAndGivesTheFocusBack) {
  CWndKeyboard& wizard = Make();
  Open("6");
  // Backspace closes the wizard just when there is nothing left to delete, so the text is emptied
  // before the key is sent.
  wizard.Edit().SetText("");
  wizard.Edit().SetFocus();
  wizard.Edit().SendMessage(WM_KEYDOWN, VK_BACK, 1);
  EXPECT_FALSE(wizard.IsWindowVisible());
  EXPECT_EQ(target_.m_hWnd, ::GetFocus());
  EXPECT_TRUE(target_.got.empty());
}

TEST_F(KeyboardWizard, PinnedItDeliversAndStaysAndEscapeKeepsTheFocusInTheEdit) {
  CWndKeyboard& wizard = Make();
  Open("6");
  // A click on the pin toggles it: the first one here pins the wizard, the second, further down,
  // unpins it.
  wizard.SendMessage(WM_COMMAND, MAKEWPARAM(CWndKeyboard::kPinId, BN_CLICKED), 0);
  EXPECT_TRUE(wizard.Pinned());
  EnterInEdit();
  EXPECT_EQ(1u, target_.got.size());
  EXPECT_TRUE(wizard.IsWindowVisible());
  // The edit gets a text again so that Escape has something to clear. Pinned, it empties the edit
  // and keeps the window; unpinned, it hides the window.
  wizard.Edit().SetText("60");
  wizard.SendMessage(kMsgKeyRelay, VK_ESCAPE, reinterpret_cast<LPARAM>(wizard.Edit().m_hWnd));
  EXPECT_TRUE(wizard.IsWindowVisible());
  EXPECT_TRUE(wizard.Edit().Text().IsEmpty());
  EXPECT_EQ(wizard.Edit().m_hWnd, ::GetFocus());
  // unpinning hides it
  wizard.SendMessage(WM_COMMAND, MAKEWPARAM(CWndKeyboard::kPinId, BN_CLICKED), 0);
  EXPECT_FALSE(wizard.Pinned());
  EXPECT_FALSE(wizard.IsWindowVisible());
  // not pinned, Escape hides
  Open("6");
  wizard.SendMessage(kMsgKeyRelay, VK_ESCAPE, reinterpret_cast<LPARAM>(wizard.Edit().m_hWnd));
  EXPECT_FALSE(wizard.IsWindowVisible());
}

TEST_F(KeyboardWizard, AGbkCharacterRelayedFromTheListShowsAfterItsSecondByte) {
  CWndKeyboard& wizard = Make();
  const LPARAM list = reinterpret_cast<LPARAM>(wizard.DataList().m_hWnd);
  const CString gold("黄");
  wizard.SendMessage(kMsgKeyRelay, 'A', list);
  // The cast to BYTE matters: a byte of a Chinese character is negative as a signed char and would
  // reach wParam with its sign extended. After this first byte the edit still shows just A, as
  // half a character is held back.
  wizard.SendMessage(kMsgKeyRelay, BYTE(gold[0]), list);
  EXPECT_EQ(CString("A"), wizard.Edit().Text());
  wizard.SendMessage(kMsgKeyRelay, BYTE(gold[1]), list);
  EXPECT_EQ(CString("A") + gold, wizard.Edit().Text());
  // Deleting works by bytes here, so one Backspace leaves the first half of 黄 behind the A.
  wizard.SendMessage(kMsgKeyRelay, VK_BACK, list);
  EXPECT_EQ(CString("A") + gold.Left(1), wizard.Edit().Text()) << "Backspace takes the last byte";
  // a character typed while the window itself has the focus comes as from
  // the list
  wizard.Edit().SetText("");
  wizard.SendMessage(WM_CHAR, '7', 1);
  EXPECT_EQ(CString("7"), wizard.Edit().Text());
  // relayed text is not held to the edit's eight characters
  wizard.Edit().SetText("ABCDEFGH");
  wizard.SendMessage(kMsgKeyRelay, 'I', list);
  EXPECT_EQ(CString("ABCDEFGHI"), wizard.Edit().Text());
}

// The program's main window owns the wizard: destroyed with it, the
// wizard's object (its list's worker joined) still goes cleanly.
TEST_F(KeyboardWizard, TheObjectOfAWizardDestroyedWithItsOwnerGoesCleanly) {
  CWndKeyboard& wizard = Make();
  Open("6");
  // Windows destroys owned windows together with their owner, so the wizard loses its handle here
  // while its object lives on until the reset.
  main_.DestroyWindow();
  EXPECT_EQ(nullptr, wizard.m_hWnd);
  wizard_.reset();
}

}  // namespace

// The library's own requests: 0x500 makes the wizard the tools installed
// and hands it the program's ranges, 0x600 shows it at the page with the key
// that opened it, which starts the search; the choice goes to the page.
namespace {

class KeyboardWizardRequests : public OwnLibraryTest {
 protected:
  void SetUp() override {
    // The tools have to be installed for the library to find a factory when the first request
    // needs a wizard.
    InstallAnalysisTools();
    ASSERT_NO_FATAL_FAILURE(OpenOwnLibrary("kw"));
    page_.Make();
  }
  void TearDown() override {
    // The library holds the wizard here, not the fixture. It is dropped before the page it reports
    // to and before the library itself is closed.
    Library().keyboardWizard.reset();
    page_.DestroyWindow();
    OwnLibraryTest::TearDown();
  }
  DragRecorder page_;
};

TEST_F(KeyboardWizardRequests, TheLibrarysWizardOpensAtThePageWithTheTypedKeyAndDeliversToIt) {
  StockUserInfo gold;
  gold.codeInfo.type = 0x6101;
  memcpy(gold.codeInfo.code, "AU9999", 6);
  strncpy(gold.name, "黄金9999", sizeof gold.name);
  std::vector<StockUserInfo*> table{&gold};
  QVStockPosition range;
  range.count = 1;
  range.table = &table;
  std::vector<QVStockPosition*> ranges{&range};
  KeyboardListRecord record{};
  // The ranges and the page's window are handed over as ids, each released once the requests that
  // use it are done.
  record.ranges = platform::IdOf(&ranges);
  ExpressRequest feed;
  feed.Init(0x500);
  feed.m_pSecond = &record;
  EXPECT_EQ(0, QelOpenExpress(0x500, reinterpret_cast<intptr_t>(&feed)));
  platform::ReleaseId(&ranges);
  auto* wizard = dynamic_cast<CWndKeyboard*>(Library().keyboardWizard.get());
  ASSERT_NE(nullptr, wizard) << "the tools' factory made the wizard";

  CString typed("a");
  KeyboardPosition position;
  CRect rect;
  page_.GetWindowRect(&rect);
  // The position is the page's rectangle moved in by one pixel at the left and top, with flags
  // that name the right and bottom edges.
  position.left = rect.left + 1;
  position.top = rect.top + 1;
  position.right = rect.right;
  position.bottom = rect.bottom;
  position.window = platform::IdOf(page_.m_hWnd);
  position.flags = KeyboardPosition::RIGHT | KeyboardPosition::BOTTOM;
  ExpressRequest show;
  show.Init(0x600);
  show.m_pFirst = &typed;
  show.m_pSecond = &position;
  const int before = wizard->DataList().ShownPasses();
  // The first argument is the show command here, not a request number as in the feed above; 0x600
  // stands in the request. The result is the wizard's window handle.
  EXPECT_EQ(reinterpret_cast<intptr_t>(wizard->m_hWnd), QelOpenExpress(SW_SHOW, reinterpret_cast<intptr_t>(&show)));
  EXPECT_TRUE(wizard->IsWindowVisible());
  EXPECT_EQ(CString("A"), wizard->Edit().Text()) << "the key that opened it, upper case as the edit types";
  kwtest::WaitForPass(wizard->DataList(), before);
  ASSERT_EQ(1, wizard->DataList().GetCount());
  wizard->Edit().SendMessage(WM_KEYDOWN, VK_RETURN, 1);
  ASSERT_EQ(1u, page_.got.size());
  EXPECT_EQ(WPARAM(0x1000), page_.got[0].wParam);
  // The whole CodeInfo has to arrive unchanged, type included, so the raw bytes are compared.
  EXPECT_EQ(0, memcmp(&gold.codeInfo, page_.got[0].record.m_nValues, sizeof gold.codeInfo));
  platform::ReleaseId(page_.m_hWnd);
}

// The rows of gold contracts show whole beside the list's scroll bar.
TEST_F(KeyboardWizard, AnInstrumentsRowShowsWholeInTheList) {
  AddInstruments(kGold);
  CWndKeyboard& wizard = Make();
  Open("AU");
  CKeyboardDataList& list = wizard.DataList();
  ASSERT_EQ(2, list.GetCount());
  CRect client;
  // The client area leaves out the scroll bar, so this is the width a row really has.
  list.GetClientRect(&client);
  CClientDC dc(&list);
  // The text has to be measured in the list's own font, as a fresh DC starts with the system font.
  // The old font is put back before the DC goes.
  CFont* old = dc.SelectObject(list.GetFont());
  for (int i = 0; i < list.GetCount(); ++i) {
    CString text;
    list.GetText(i, text);
    // The extra 1 is a pixel of space before the text.
    EXPECT_LE(1 + dc.GetTextExtent(text).cx, client.Width()) << text.GetString();
  }
  dc.SelectObject(old);
}

}  // namespace
