// The market tab strip and the list window on a host window of the test:
// the strip's notifications and layouts, the configured tabs of the gold
// market loading their tables into the quote grid, the default gold table,
// the empty window's tab-set dialog, the page record of the tabs; the
// detail window's kinds; the market and ranking menus.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/winstr.h"
#include "quotation/chart/BaseMainFrame.h"
#include "quotation/datalink/SiteConfig.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/config/TextConstants.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/grid/tests/support.h"
#include "quotation/reports/CoolTab.h"
#include "quotation/reports/GridTableReport.h"
#include "quotation/reports/ReportMenus.h"
#include "quotation/reports/TableBaseWndDetail.h"
#include "quotation/reports/TableBaseWndList.h"
// after the window layer
#include "platform/user_test.h"

namespace listtests {

// A parent that records the strip's notifications.
class StripParent : public HostWindow {
 public:
  // For a ChangeActiveTab message the code is one of the cooltab codes. For a right click on a tab
  // it carries the index of the current tab instead, so read it together with rightUp.
  struct Note {
    bool rightUp;
    WPARAM wParam;
    int code;
  };
  // Both messages get their numbers at run time, so they are compared here and not in a switch.
  // The test for a nonzero message keeps WM_NULL from matching should RegisteredMessage give 0.
  // Other messages go on to HostWindow.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message && (message == RegisteredMessage(MessageId::ChangeActiveTab) ||
                    message == RegisteredMessage(MessageId::RightButtonUpTab))) {
      const auto* note = reinterpret_cast<const TabNotify*>(lParam);
      // The code is copied out during the call, so a note keeps no pointer into the sender's
      // TabNotify. A null lParam is recorded as code 0.
      notes.push_back({message == RegisteredMessage(MessageId::RightButtonUpTab), wParam, note ? note->code : 0});
      return 0;
    }
    return HostWindow::WindowProc(message, wParam, lParam);
  }
  std::vector<Note> notes;
};

// Packs the point as mouse messages carry it, x in the low word and y in the high word. The
// rectangle must be in client coordinates of the window that gets the message.
LPARAM CenterOf(const CRect& rect) { return MAKELPARAM(rect.CenterPoint().x, rect.CenterPoint().y); }

class TabStrip : public ::testing::Test {
 protected:
  // May be called again in one test: the new strip then replaces the old one and its state. The
  // ASSERT leaves only this helper, not the test that called it.
  void Make(DWORD style, int tabs, int width = 500) {
    strip = std::make_unique<CQelCoolTab>(style);
    ASSERT_TRUE(strip->Create(&parent, WS_CHILD | WS_VISIBLE, 100));
    strip->MoveWindow(0, 0, width, 24);
    for (int i = 0; i < tabs; ++i) {
      CString text;
      text.Format("页签%d", i);
      strip->InsertItem(0, i, text, 0, nullptr);
    }
    strip->Invalidate();
    // Paints at once, without a message loop, before a test reads the tabs' rectangles to aim its
    // clicks.
    strip->UpdateWindow();
  }
  // Reads the rectangle at the time of the call, so the strip must be laid out by then. The index
  // must name an existing tab, because the result of GetTab is not checked.
  LPARAM TabPoint(int index) { return CenterOf(strip->GetTab(index)->rect); }
  TestLook look;
  StripParent parent;
  // Declared after parent, so it is destroyed first and the strip's window goes while its parent
  // still exists.
  std::unique_ptr<CQelCoolTab> strip;
};

TEST_F(TabStrip, OneClickGivesOneChangeAndTheCurrentTabOnlyWithItsFlag) {
  Make(cooltab::ProgramColors, 3);
  strip->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, TabPoint(1));
  ASSERT_EQ(1u, parent.notes.size());
  EXPECT_FALSE(parent.notes[0].rightUp);
  EXPECT_EQ(1u, parent.notes[0].wParam);
  EXPECT_EQ(cooltab::Chosen, parent.notes[0].code);
  EXPECT_EQ(1, strip->GetCurSel());
  // the current tab again: nothing
  strip->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, TabPoint(1));
  EXPECT_EQ(1u, parent.notes.size());
  // unless it reports such clicks
  strip->InsertItem(cooltab::ReportsCurrentClick, 3, "总在", 0, nullptr);
  strip->UpdateWindow();
  strip->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, TabPoint(3));
  strip->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, TabPoint(3));
  // One note came from choosing tab 1, one from choosing tab 3 and one from clicking tab 3 while
  // it was current, which its flag lets through: 1 + 1 + 1 = 3.
  EXPECT_EQ(3u, parent.notes.size());
  // SetCurSel tells nobody and answers -1 for the current tab
  EXPECT_EQ(-1, strip->SetCurSel(3));
  // The current tab was 3, so the 0 is not the previous index that the Windows tab control's own
  // message would answer.
  EXPECT_EQ(0, strip->SetCurSel(0));
  EXPECT_EQ(3u, parent.notes.size());
}

TEST_F(TabStrip, ARightClickSelectsFirstThenReportsTheTabAndOutsideTheTabs) {
  Make(cooltab::ProgramColors, 3);
  strip->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, TabPoint(2));
  // The single button-down message yields two notes, and their order matters: the parent learns of
  // the new current tab before it is asked to act on the right click.
  ASSERT_EQ(2u, parent.notes.size());
  EXPECT_FALSE(parent.notes[0].rightUp);
  EXPECT_EQ(cooltab::Chosen, parent.notes[0].code);
  EXPECT_TRUE(parent.notes[1].rightUp);
  EXPECT_EQ(2u, parent.notes[1].wParam);
  EXPECT_EQ(2, parent.notes[1].code) << "the current index the left-button handling left";
  parent.notes.clear();
  // With three short tabs in a strip 500 wide, x = 480 lies past the last one, and y = 12 is half
  // the height of 24. Nothing is chosen there, so only the right-click note arrives.
  strip->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(480, 12));
  ASSERT_EQ(1u, parent.notes.size());
  EXPECT_TRUE(parent.notes[0].rightUp);
  // wParam is unsigned, so a receiver has to compare with the cast value; a plain test for less
  // than zero would not catch it.
  EXPECT_EQ(static_cast<WPARAM>(-7), parent.notes[0].wParam);
  EXPECT_EQ(cooltab::Outside, parent.notes[0].code);
}

TEST_F(TabStrip, ItemsButtonsAndRows) {
  Make(cooltab::ProgramColors | cooltab::TwoRows, 13);
  // an empty text becomes 未知
  TCITEM item{};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<char*>("");
  ASSERT_TRUE(strip->SetItem(0, &item));
  EXPECT_EQ(CString("未知"), strip->GetTab(0)->text);
  // The 13 tabs have the indices 0 to 12, so 13 is the first one out of range and must be refused.
  EXPECT_FALSE(strip->SetItem(13, &item));
  char text[8] = {};
  item.mask = TCIF_TEXT | TCIF_IMAGE;
  item.pszText = text;
  // GetItem copies into the caller's buffer, so it needs the buffer's size. Eight bytes hold the
  // two characters and the terminating zero.
  item.cchTextMax = sizeof text;
  ASSERT_TRUE(strip->GetItem(0, &item));
  EXPECT_STREQ("未知", text);
  EXPECT_EQ(0, item.iImage);
  // 13 tabs in two-row mode: two rows
  const int oneRow = strip->GetWantedSize().cy;
  EXPECT_EQ(2, strip->GetRows());
  strip->DeleteTab(12);
  // oneRow was measured with 13 tabs, when the strip had two rows. Dropping to 12 tabs brings it
  // back to one row, so the wanted height must fall below that value.
  EXPECT_LT(strip->GetWantedSize().cy, oneRow);
  EXPECT_EQ(1, strip->GetRows());
  // fixed buttons are added once
  strip->AddFixedButtons(0xC1);
  strip->AddFixedButtons(0xC1);
  // 0xC1 has three bits set (0x80, 0x40 and 0x01) and three buttons result. The second identical
  // call adds none, otherwise there would be six.
  ASSERT_EQ(3u, strip->LeftButtons().size());
  EXPECT_EQ(CString("沪深"), strip->LeftButtons()[0]->text);
  EXPECT_EQ(CString("板块"), strip->LeftButtons()[1]->text);
  EXPECT_EQ(CString("自定"), strip->LeftButtons()[2]->text);
  EXPECT_EQ(2, strip->FindItemByText("页签2"));
  EXPECT_EQ(-1, strip->FindItemByText("无此"));
  strip->DeleteAllItems();
  EXPECT_EQ(0, strip->GetItemCount());
  EXPECT_EQ(-1, strip->GetCurSel());
  EXPECT_EQ(CRect(0, 0, strip->GetWantedSize().cx, 0).Width(), strip->GetWantedRect().Width())
      << "the left buttons still want room";
}

TEST_F(TabStrip, EqualTabsNeverScrollAndTheScrollButtonsMoveTheFirstTab) {
  Make(cooltab::ProgramColors | cooltab::EqualTabs | cooltab::LeftScroll | cooltab::RightScroll, 30, 200);
  // Thirty tabs in 200 pixels would call for scrolling, and both scroll styles are set, yet the
  // equal-width style keeps the first visible tab at 0.
  strip->EnsureVisible(29);
  EXPECT_EQ(0, strip->GetFirstVisible());
  Make(cooltab::ProgramColors | cooltab::LeftScroll | cooltab::RightScroll, 30, 300);
  ASSERT_NE(nullptr, strip->GetPushButton(cooltab::LeftScrollId));
  EXPECT_TRUE(strip->GetPushButton(cooltab::LeftScrollId)->IsWindowVisible());
  strip->EnsureVisible(29);
  EXPECT_GT(strip->GetFirstVisible(), 0) << "the last tab comes into view";
  const int first = strip->GetFirstVisible();
  strip->OnButton(cooltab::LeftScrollId);
  // The left button moves the tabs to the left, so the index of the first visible tab goes up by
  // one: from 20 it would go to 21. The std::min stops the expected value at 29, the last index.
  EXPECT_EQ(std::min(first + 1, 29), strip->GetFirstVisible());
  strip->EnsureVisible(0);
  EXPECT_EQ(0, strip->GetFirstVisible());
}

// The push buttons: the scroll buttons tell what they do; the mobile and
// settings buttons keep their values of "TAB添加按钮" when the value has
// three parts at least.
TEST_F(TabStrip, ThePushButtonsHaveTheirTipsAndKeepTheirProfileValues) {
  TempProgramFolder folder;
  const CString profile = folder.SettingFile("Orionel.ini");
  mkdir(platform::NativePath(GetSystemPath(FolderKind::Setting).GetString()).c_str(), 0755);
  const CString saved = ProfileFileName;
  // ProfileFileName is shared by the whole program. It must point to the test's file before Make,
  // because the buttons take their values when the strip creates them.
  ProfileFileName = profile;
  ::WritePrivateProfileString("TAB添加按钮", "1206", "手机;http://m;7;x", profile);
  ::WritePrivateProfileString("TAB添加按钮", "1208", "设置;only two", profile);
  Make(cooltab::ProgramColors | cooltab::LeftScroll | cooltab::RightScroll | cooltab::MobileButton |
           cooltab::SettingsButton | cooltab::PageButton,
       3);
  // Put back right after the strip is made, so that later tests do not read a file in a folder
  // that is gone. A failed ASSERT inside Make still returns to this line.
  ProfileFileName = saved;
  struct Case {
    UINT id;
    const char* tip;
  } tips[] = {{cooltab::LeftScrollId, "左移页签..."}, {cooltab::RightScrollId, "右移页签..."}};
  for (const Case& c : tips) {
    auto* button = dynamic_cast<CExtButtonTab*>(strip->GetPushButton(c.id));
    ASSERT_NE(nullptr, button) << c.id;
    CString tip;
    button->Tooltip().GetText(tip, button);
    EXPECT_EQ(CString(c.tip), tip) << c.id;
  }
  auto* mobile = dynamic_cast<CExtButtonTab*>(strip->GetPushButton(cooltab::MobileId));
  ASSERT_NE(nullptr, mobile);
  EXPECT_EQ(CString("手机"), mobile->First());
  EXPECT_EQ(CString("http://m"), mobile->Second());
  // The value is split at its semicolons: the first two parts are texts and the third is read as a
  // number, here 7. The test does not look at the fourth part.
  EXPECT_EQ(7, mobile->Number());
  auto* settings = dynamic_cast<CExtButtonTab*>(strip->GetPushButton(cooltab::SettingsId));
  ASSERT_NE(nullptr, settings);
  EXPECT_EQ(-1, settings->Number()) << "two parts are no value";
  // Not even the first part, 设置, is kept: a value with too few parts is dropped as a whole.
  EXPECT_TRUE(settings->First().IsEmpty());
  auto* page = dynamic_cast<CExtButtonTab*>(strip->GetPushButton(cooltab::PageId));
  ASSERT_NE(nullptr, page);
  EXPECT_TRUE(page->IsPageButton());
  EXPECT_FALSE(settings->IsPageButton());
}

// The block wizard command runs the program's wizard with the current tab
// as the block to maintain; a strip without a wizard does nothing.
TEST_F(TabStrip, TheBlockWizardCommandRunsTheWizardOnTheCurrentTab) {
  Make(cooltab::ProgramColors, 3);
  strip->SetCurSel(2);
  // The wizard is set for the whole program, not for one strip, so this check counts on no earlier
  // test having left one installed. The command still answers nonzero without it.
  EXPECT_TRUE(strip->SendMessage(WM_COMMAND, cooltab::BlockWizardCommand, 0));
  std::vector<std::string> presets;
  cooltab::SetBlockWizard([&](CWnd* owner, CString& block, CString& category) {
    presets.push_back(std::string(block) + (owner == strip.get() ? " over the strip" : ""));
    return false;
  });
  strip->SendMessage(WM_COMMAND, cooltab::BlockWizardCommand, 0);
  // The wizard refers to locals of this test, so it has to be removed before they go out of scope.
  cooltab::SetBlockWizard(nullptr);
  EXPECT_EQ((std::vector<std::string>{"页签2 over the strip"}), presets);
}

// ---- the list window

class ListWindow : public CTableBaseWndList {
 public:
  // What the replaced tab-set dialog answers: false stands for a cancelled dialog, true for one in
  // which tabs were chosen.
  bool dialogAnswer = false;
  int dialogs = 0;
  int changes = 0;
  // Counts each call before handing it on, including calls that the base class then ignores and
  // those a test makes directly.
  LRESULT OnTabChange(WPARAM wParam, LPARAM lParam) override {
    ++changes;
    return CTableBaseWndList::OnTabChange(wParam, lParam);
  }

 protected:
  bool HasActiveChildFrame() override { return true; }
  // Takes the place of the dialog, which would wait for a user, and counts how often the window
  // asks for it.
  bool RunTabSetDialogOfList() override {
    ++dialogs;
    return dialogAnswer;
  }
};

// Types from 0x8000 up turn negative in the short field: 0x8100 is stored as -32512. That is why
// the tests cast the type back to uint16_t before comparing.
DisplayRequest ListRecord(int32_t kind, uint32_t flags, uint16_t type, const char* name = "") {
  DisplayRequest record;
  record.kind = kind;
  record.flags = flags;
  record.code.type = static_cast<short>(type);
  std::strncpy(record.name, name, sizeof record.name);
  return record;
}

// Binary mode leaves the \r\n of the text as given. The stream closes on return, so the file is
// complete when the next reader opens it.
void WriteText(const CString& path, const std::string& text) {
  std::ofstream out(platform::NativePath(path.GetString()), std::ios::binary);
  out << text;
}

class GoldList : public ::testing::Test {
 protected:
  // The members are built before this body runs, so both test markets can already be looked up.
  // The names are written into the program's shared market data, where the tests expect them as
  // table titles.
  GoldList() {
    mkdir(platform::NativePath(GetSystemPath(FolderKind::Setting).GetString()).c_str(), 0755);
    if (CQVBourseInfo* spot = GetBourseInfoOfType(static_cast<short>(0x8100))) std::strcpy(spot->kinds[0].name, "现货");
    if (CQVBourseInfo* deferred = GetBourseInfoOfType(static_cast<short>(0x8200)))
      std::strcpy(deferred->kinds[0].name, "延期");
  }
  void Configure(const std::string& userTabs) {
    // The numbers of a tab are hexadecimal: kind, flags and code type. 82 is 130, so 现货 stands for
    // the record ListRecord(130, 0x8100, 0x8100).
    WriteText(folder.SettingFile("ReportTab.ini"), "[黄金市场]\r\n现货=82;8100;8100;\r\n延期=82;8100;8200;\r\n");
    // This file decides which tabs appear: when it has no section for the gold market, the window
    // stays without tabs although ReportTab.ini has one.
    WriteText(folder.SettingFile("ReportTabUsr.ini"), userTabs);
  }
  std::vector<std::string> TabTexts(ListWindow& window) {
    std::vector<std::string> texts;
    for (int i = 0; i < window.TabStrip().GetItemCount(); ++i)
      texts.push_back(window.TabStrip().GetTab(i)->text.GetString());
    return texts;
  }
  CQVBaseMainFrame mainFrame;
  TestLook look;
  TempProgramFolder folder;
  // The two markets list different numbers of instruments, two and three, so the row count alone
  // tells which table the grid holds.
  TestMarket spot{0x8100, {"AU9999", "AU9995"}};
  TestMarket deferred{0x8200, {"AUTD", "AGTD", "MAUTD"}};
  HostWindow page;
};

TEST_F(GoldList, TheConfiguredTabsShowTheirTablesAndAClickLoadsAnotherIntoTheGrid) {
  Configure("[黄金市场]\r\n现货=82;8100;8100;\r\n延期=82;8100;8200;\r\n");
  ListWindow window;
  ASSERT_TRUE(window.Create(&page, CRect(0, 0, 500, 300), 101));
  DisplayRequest record = ListRecord(130, 0x8100, 0x8100);
  ASSERT_EQ(1, window.OpenTable(&record, 0, 0));
  EXPECT_EQ((std::vector<std::string>{"现货", "延期"}), TabTexts(window)) << "in byte order of their GBK text";
  EXPECT_EQ(0, window.TabStrip().GetCurSel());
  auto* grid = dynamic_cast<CGridTableReport*>(window.GetGridTable());
  ASSERT_NE(nullptr, grid);
  // The row count includes the fixed heading rows, so they are subtracted to leave the two
  // instruments of the spot market.
  EXPECT_EQ(2, grid->GetRowStockCount() - grid->GetFixedRowCount());
  // the strip lies below the grid and takes the height it wants
  CRect strip, table;
  window.TabStrip().GetWindowRect(&strip);
  grid->GetWindowRect(&table);
  // GetWindowRect gives both rectangles in screen coordinates, so their edges can be compared
  // directly.
  EXPECT_EQ(table.bottom, strip.top);
  EXPECT_GT(strip.Height(), 10);

  window.Invalidate();
  window.UpdateWindow();
  window.TabStrip().UpdateWindow();
  // An aid for looking at the result: when REPORTS_SHOT holds a path, the page is saved there as a
  // picture. The checks do not depend on it.
  if (const char* shot = getenv("REPORTS_SHOT")) platform::test::SaveWindowPNG(page.GetSafeHwnd(), shot);
  // Copied after the painting above, so both later clicks on the second tab use the same laid-out
  // position.
  const CRect second = window.TabStrip().GetTab(1)->rect;
  ASSERT_FALSE(second.IsRectEmpty());
  window.TabStrip().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, CenterOf(second));
  EXPECT_EQ(1, window.changes);
  EXPECT_EQ(grid, window.GetGridTable()) << "one grid for every tab";
  EXPECT_EQ(0x8200, static_cast<uint16_t>(window.GetCurStock()->code.type));
  ASSERT_EQ(3, grid->GetRowStockCount() - grid->GetFixedRowCount());
  EXPECT_EQ(CString("AUTD"), grid->GetRowStock(grid->GetFixedRowCount())->GetCode());
  EXPECT_EQ(CString("延期"), grid->GetTitle());
  // the current tab again reloads nothing
  window.TabStrip().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, CenterOf(second));
  EXPECT_EQ(1, window.changes);
  // a hover or a button code is no choice
  TabNotify hover{cooltab::Hovered, &window.TabStrip()};
  EXPECT_EQ(0, window.OnTabChange(0, reinterpret_cast<LPARAM>(&hover)));

  // the page record keeps the tabs' texts and records
  CMemFile file;
  {
    // The archive buffers what it writes and flushes when it is destroyed, so the block must end
    // before the file is read back.
    CArchive store(&file, CArchive::store);
    window.Serialize(store);
  }
  file.SeekToBegin();
  int32_t count = 0;
  file.Read(&count, sizeof count);
  EXPECT_EQ(2, count);
  // Reading the count moved the file position by four bytes. The load below needs the record from
  // its start.
  file.SeekToBegin();
  ListWindow other;
  ASSERT_TRUE(other.Create(&page, CRect(0, 0, 500, 300), 102));
  DisplayRequest again = ListRecord(130, 0x8100, 0x8100);
  ASSERT_EQ(1, other.OpenTable(&again, 0, 0));
  other.TabStrip().DeleteTab(1);  // fewer tabs than the record: the rest is read and dropped
  {
    CArchive load(&file, CArchive::load);
    other.Serialize(load);
  }
  EXPECT_EQ((std::vector<std::string>{"现货"}), TabTexts(other));
}

TEST_F(GoldList, AQuoteTableOfNoConfiguredTabShowsTheDefaultGoldTableAnotherKindItsOwn) {
  Configure("[黄金市场]\r\n现货=82;8100;8100;\r\n延期=82;8100;8200;\r\n");
  ListWindow window;
  ASSERT_TRUE(window.Create(&page, CRect(0, 0, 500, 300), 101));
  DisplayRequest other = ListRecord(130, 0x8100, 0x8300);
  ASSERT_EQ(1, window.OpenTable(&other, 0, 0));
  // No tab has type 0x8300, so the request is replaced by the default gold table, which gets a
  // third tab behind the configured ones.
  EXPECT_EQ((std::vector<std::string>{"现货", "延期", "上海黄金"}), TabTexts(window));
  EXPECT_EQ(2, window.TabStrip().GetCurSel());
  EXPECT_EQ(0x6100, static_cast<uint16_t>(window.GetCurStock()->code.type));
  EXPECT_EQ(uint32_t(0x8100), uint32_t{window.GetCurStock()->flags});
  EXPECT_EQ(CString("上海黄金"), window.GetGridTable()->GetTitle());

  DisplayRequest block = ListRecord(133, 0x200, 0x1400, "某板块");
  EXPECT_EQ(1, window.OpenTable(&block, 0, 0));
  // OpenTable works on the caller's record and may rewrite it, so the test checks that a kind
  // other than 130 comes back as it was.
  EXPECT_EQ(133, block.kind) << "only quote tables become the default";
  EXPECT_EQ((std::vector<std::string>{"现货", "延期", "某板块"}), TabTexts(window)) << "under a tab of its own";
  EXPECT_EQ(2, window.TabStrip().GetCurSel());
  EXPECT_STREQ("某板块", window.GetCurStock()->name);
}

TEST_F(GoldList, WithoutConfiguredTabsTheWindowStaysEmptyAndAClickOpensTheTabSetDialog) {
  Configure("[别的]\r\n现货=82;8100;8100;\r\n");
  ListWindow window;
  ASSERT_TRUE(window.Create(&page, CRect(0, 0, 500, 300), 101));
  DisplayRequest record = ListRecord(130, 0x8100, 0x8100);
  EXPECT_EQ(0, window.OpenTable(&record, 0, 0));
  EXPECT_EQ(nullptr, window.GetGridTable());
  EXPECT_EQ(0, window.TabStrip().GetItemCount());
  EXPECT_EQ(0x8100, static_cast<uint16_t>(record.code.type)) << "no default before any tab";
  window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
  EXPECT_EQ(1, window.dialogs);
  EXPECT_EQ(nullptr, window.GetGridTable()) << "cancelled";

  // the dialog chose tabs: the page's table opens in the first
  Configure("[黄金市场]\r\n延期=82;8100;8200;\r\n");
  // Configure only writes the files. The tabs in memory have to be loaded again before the window
  // can find the new ones.
  GetReportTabConfig().LoadForList();
  window.dialogAnswer = true;
  window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
  EXPECT_EQ(2, window.dialogs);
  ASSERT_NE(nullptr, window.GetGridTable());
  // The window first asked for type 0x8100, but the only tab now is 延期, so that tab's own record
  // is opened.
  EXPECT_EQ(0x8200, static_cast<uint16_t>(window.GetCurStock()->code.type));
}

TEST_F(GoldList, ABlockTabRenamesItsRecordToTheTabsText) {
  Configure("[黄金市场]\r\n现货=82;8100;8100;\r\n我的=82;8300;1400;\r\n");
  ListWindow window;
  ASSERT_TRUE(window.Create(&page, CRect(0, 0, 500, 300), 101));
  DisplayRequest record = ListRecord(130, 0x8100, 0x8100);
  ASSERT_EQ(1, window.OpenTable(&record, 0, 0));
  window.UpdateWindow();
  window.TabStrip().UpdateWindow();
  // Looked up by its text because the tabs are sorted, so their place in the file does not give
  // the index.
  const int block = window.TabStrip().FindItemByText("我的");
  ASSERT_GE(block, 0);
  window.TabStrip().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, CenterOf(window.TabStrip().GetTab(block)->rect));
  // The configured tab holds only three numbers and no name, so the block's name has to come from
  // the tab's text.
  EXPECT_STREQ("我的", window.GetCurStock()->name);
  EXPECT_EQ(uint32_t(0x8300), uint32_t{window.GetCurStock()->flags});
}

// ---- the detail window

TEST(DetailWindow, TheFunctionKeysSwitchBetweenTheKindsThatFitTheInstrument) {
  struct Case {
    int32_t kind;
    uint16_t type;
    UINT key;
    int answer;
    int32_t after;
  } cases[] = {
      {98, 0x8100, CTableBaseWndDetail::F1, 1, 97},
      {97, 0x8100, CTableBaseWndDetail::F2, 1, 98},
      {98, 0x1100, CTableBaseWndDetail::F1, 1, 102},
      {102, 0x1100, CTableBaseWndDetail::F2, 1, 103},
      {101, 0x8100, CTableBaseWndDetail::F1, 0, 101},
      {144, 0x8100, CTableBaseWndDetail::F2, 0, 144},
      {99, 0x8100, 0, 1, 99},
      {99, 0x1100, 0, 1, 102},
      {103, 0x8100, 0, 1, 98},
      {130, 0x8100, 0, 1, 97},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh record because the call rewrites its kind. With type 0x1100, F1 turns
    // 98 into 102, while with 0x8100 it gives 97. Key 0 only fits the kind to the instrument: 103
    // becomes 98 for 0x8100.
    DisplayRequest record = ListRecord(c.kind, 0, c.type);
    EXPECT_EQ(c.answer, CTableBaseWndDetail::SwitchDetailKind(&record, c.key)) << c.kind << " " << c.key;
    // Checked for refused keys too: where the answer is 0, as for 101 with F1, the kind must stay
    // unchanged.
    EXPECT_EQ(c.after, record.kind) << c.kind << " " << c.key;
  }
  EXPECT_EQ(0, CTableBaseWndDetail::SwitchDetailKind(nullptr, 0));
  EXPECT_EQ(CString("分价表"), CTableBaseWndDetail::DetailTitle(98));
  EXPECT_EQ(CString(), CTableBaseWndDetail::DetailTitle(100));
  EXPECT_STREQ("[大盘-五分钟成交明细]", CTableBaseWndDetail::HelpText(103));
}

TEST(DetailWindow, AKindWithoutItsGridClassLeavesThePrompt) {
  TestLook look;
  HostWindow page;
  CTableBaseWndDetail window;
  ASSERT_TRUE(window.Create(&page, CRect(0, 0, 400, 300), 101));
  DisplayRequest record = ListRecord(100, 0, 0x8100);
  EXPECT_EQ(CString("成交明细"), window.MakeTableTitle(record, nullptr));
  // The window's grid class is looked up by name at run time. The checks inside hold only in a
  // program that does not contain the class, so they are skipped where it is linked in.
  if (!CRuntimeClass::FromName("CGridTrendDetail")) {
    EXPECT_EQ(0, window.OpenTable(&record, 0, 0));
    EXPECT_EQ(97, record.kind) << "normalised before it opens";
    EXPECT_EQ(nullptr, window.GetGridTable());
  }
  EXPECT_EQ(0, window.ShowDetail(nullptr, 0, 0, 0, 1));
}

// ---- menus

class Menus : public ::testing::Test {
 protected:
  Menus() {
    profile = folder.SettingFile("Orionel.ini");
    mkdir(platform::NativePath(GetSystemPath(FolderKind::Setting).GetString()).c_str(), 0755);
    saved = ProfileFileName;
    ProfileFileName = profile;
    // Takes the place of showing the popup, which would wait for a choice. It notes the entries by
    // position and answers 0, so no command is chosen.
    reportmenus::InstallMenuTracker([this](CMenu* popup, CPoint, CWnd*) -> UINT {
      shown.clear();
      for (int i = 0; i < popup->GetMenuItemCount(); ++i) {
        CString text;
        popup->GetMenuString(i, text, MF_BYPOSITION);
        shown.push_back(text.GetString());
        checked.push_back((popup->GetMenuState(i, MF_BYPOSITION) & MF_CHECKED) != 0);
      }
      return 0;
    });
  }
  ~Menus() override {
    // The tracker holds a pointer to this fixture, so it must be removed before the fixture is
    // destroyed.
    reportmenus::InstallMenuTracker(nullptr);
    ProfileFileName = saved;
  }
  // Stores the item as its raw bytes under the given key, the form the menus read back. A command
  // of 0 means the item has no entry for that direction.
  void AddItem(const char* key, int32_t column, int32_t a, int32_t b, const char* textA, const char* textB) {
    reportmenus::RankMenuItem item{};
    item.columnId = column;
    item.commandA = a;
    item.commandB = b;
    std::strncpy(item.textA, textA, sizeof item.textA);
    std::strncpy(item.textB, textB, sizeof item.textB);
    siteconfig::WriteIniBinary(reportmenus::RankSection, key, &item, sizeof item, profile);
  }
  // Declared first and so destroyed last. The destructor body has already put the old profile name
  // back when the folder goes.
  TempProgramFolder folder;
  CString profile, saved;
  std::vector<std::string> shown;
  std::vector<bool> checked;
};

TEST_F(Menus, TheRankingMenusNumberTheirItemsAndFindTheDefaultRankings) {
  HostWindow owner;
  // no item for the six default columns: an empty simple menu
  AddItem("1", 10099, 27221, 27222, "别的降序", "别的升序");
  EXPECT_EQ(1, reportmenus::ShowRankMenu(CPoint(0, 0), &owner, nullptr, true));
  EXPECT_TRUE(shown.empty());
  AddItem("2", 10057, 27223, 27224, "涨幅降序", "涨幅升序");
  AddItem("3", 10051, 0, 27226, "", "总手升序");
  // Fetched after all three items are written, because the lookups below search only the keys they
  // are given.
  const std::vector<CString> keys = reportmenus::RankKeys();
  EXPECT_EQ(27223, reportmenus::FindRankCommand(10057, keys));
  EXPECT_EQ(27226, reportmenus::FindRankCommand(10051, keys)) << "its B command without an A";
  EXPECT_EQ(-1, reportmenus::FindRankCommand(10070, keys));
  reportmenus::ShowRankMenu(CPoint(0, 0), &owner, nullptr, true);
  // The simple menu has its own captions and does not use the items' texts. The item for column
  // 10099 is left out since it is not one of the default columns.
  EXPECT_EQ((std::vector<std::string>{"涨幅排名", "成交量排名"}), shown);
  // the full menu numbers across A and B items
  reportmenus::ShowRankMenu(CPoint(0, 0), &owner, nullptr, false);
  // The number counts entries, not items: the first two items give 1 to 4, and the third has no A
  // command, so its B entry follows as 5.
  EXPECT_EQ((std::vector<std::string>{"1、别的降序", "2、别的升序", "3、涨幅降序", "4、涨幅升序", "5、总手升序"}),
            shown);
  // into a menu of the caller, followed by a separator
  CMenu target;
  target.CreatePopupMenu();
  target.AppendMenu(MF_STRING, 1, "前");
  reportmenus::RankMenuTarget into{&target, 27221, 1, 0};
  EXPECT_EQ(1, reportmenus::ShowRankMenu(CPoint(0, 0), &owner, &into, false));
  // The entry 前 that was already there, five ranking entries and the separator: 1 + 5 + 1 = 7.
  EXPECT_EQ(7, into.itemCount);
  CString text;
  target.GetMenuString(1, text, MF_BYPOSITION);
  EXPECT_EQ(CString("1、别的降序"), text);
  reportmenus::RankMenuTarget none{nullptr, 0, 0, 0};
  EXPECT_EQ(0, reportmenus::ShowRankMenu(CPoint(0, 0), &owner, &none, false));
}

TEST_F(Menus, AMarketWithoutExchangesGivesNothingAndAllIndicesOnlyTheirCategories) {
  CMenu menu;
  menu.CreatePopupMenu();
  // The answer 0 does not mean an untouched menu: the single entry 无 is added so that the menu is
  // not empty.
  EXPECT_EQ(0, reportmenus::AppendMarketCategories(&menu, 0x3000, false, true, false));
  ASSERT_EQ(1, menu.GetMenuItemCount());
  CString text;
  menu.GetMenuString(0, text, MF_BYPOSITION);
  EXPECT_EQ(CString("无"), text);

  TestMarket shanghai{0x1101, {"600000"}};
  CQVBourseInfo* bourse = GetBourseInfoOfType(static_cast<short>(0x1101));
  ASSERT_NE(nullptr, bourse);
  bourse->kindCount = 40;
  for (int i = 0; i < 40; ++i) {
    std::snprintf(bourse->kinds[i].name, sizeof bourse->kinds[i].name, "类%d", i);
    // Type and command rise together, so an entry can be traced back to its category: i = 33 has
    // type 0x1121 and command 27033.
    bourse->kinds[i].type = static_cast<short>(0x1100 + i);
    bourse->kinds[i].stockCount = 1;
    bourse->kindCommandIds[i] = static_cast<uint32_t>(27000 + i);
  }
  CMenu indices;
  indices.CreatePopupMenu();
  EXPECT_TRUE(reportmenus::AppendCategories(&indices, 0x1140, 0x21, {}));
  // Of the 40 categories only those numbered 30 to 35 appear, that is the types 0x111E to 0x1123.
  // The mark 0x21 is 33, which is command 27033.
  ASSERT_EQ(6, indices.GetMenuItemCount());
  EXPECT_EQ(27030u, indices.GetMenuItemID(0));
  EXPECT_EQ(27035u, indices.GetMenuItemID(5));
  EXPECT_NE(0u, indices.GetMenuState(27033, MF_BYCOMMAND) & MF_CHECKED) << "its low byte is the marked type";
  CMenu all;
  all.CreatePopupMenu();
  // With 0x1100 as the type, the whole list is added except the two excluded types: 40 - 2 = 38.
  EXPECT_TRUE(reportmenus::AppendCategories(&all, 0x1100, 0, {0x1100, 0x1101}));
  EXPECT_EQ(38, all.GetMenuItemCount()) << "the excluded code types are left out";
}

}  // namespace listtests
