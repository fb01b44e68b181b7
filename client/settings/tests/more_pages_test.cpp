// The order-board and risk pages alone: the board size bounds, the boards
// added and dropped with the count and announced to the board panel, the
// count kept within what the panel reads back, and the risk values written
// as typed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "client/business/InstMgr.h"
#include "client/business/StopPLMgr.h"
#include "client/business/tests/fill.h"
#include "peers.h"
#include "client/foundation/ConfigMgr.h"
#include "client/settings/OptionSelInstDlg.h"
#include "client/settings/OptionStopPLSettingDlg.h"
#include "client/settings/OptionTipsAndFeedBackDlg.h"
#include "client/trade/WorkThreadHandler.h"
#include <afxdlgs.h>
#include "client/settings/OptionTradeBlockDlg.h"
#include "client/settings/RiskManagerDlg.h"
#include "client/settings/SettingsResource.h"
#include "client/foundation/MessageBoxSeam.h"
#include "platform/user_test.h"
#include "support.h"

using namespace settingstest;

namespace {

// The page's control is a wrapper whose first child window is the real edit, so texts are set and
// read on that child. An id the page lacks gives a null handle.
HWND MorePagesEditOf(HWND page, int id) { return ::GetWindow(::GetDlgItem(page, id), GW_CHILD); }

// Reads one key straight from the file, past the program's own cached settings. A missing key
// comes back as "(none)" and a key with nothing after the equals sign as "", so tests can tell
// "never written" from "written empty".
std::string Value(const std::string& file, const char* section, const char* key) {
  char value[200] = "";
  ::GetPrivateProfileString(section, key, "(none)", value, sizeof value, file.c_str());
  return value;
}

// Two boards: num must agree with the number of entries in inst, ExchangeID and type. Each entry
// is followed by the separator, the last one too, so two entries carry two separators.
const char kPanel[] =
    "[Trade]\nnum=2\nwidth=250\nheight=176\nlock=0\ninst=Au(T+D)∧Ag(T+D)∧\nExchangeID=1∧1∧\ntype=0∧0∧\n";

// Every test works on a panel file in its own program folder. Members are destroyed in reverse
// order, so the log has to be declared before the host and the recorder that write to it, and
// TearDown frees the page while its parent host still exists.
class options_more_Boards : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageBoxStandIn::Reset();
    m_folder.Write("Setting/Panel.ini", kPanel);
  }
  void TearDown() override {
    // The pointer is null when a test stops before Open or has already freed the page itself. The
    // window goes first, while the object that handles its messages is still alive.
    if (m_page) {
      m_page->DestroyWindow();
      delete m_page;
    }
    MessageBoxStandIn::Reset();
  }
  // Creates the page from whatever Panel.ini holds at that moment, so a test that wants other
  // contents writes them first. A page already open must be destroyed and deleted before a second
  // call, because the pointer is simply overwritten.
  COptionTradeBlockDlg& Open() {
    m_page = new COptionTradeBlockDlg(&m_host);
    m_page->SetNotifyMsg(3104);
    // EXPECT instead of ASSERT, since gtest's ASSERT macros return without a value and so can't be
    // used in a function that returns one.
    EXPECT_TRUE(m_page->Create(IDD_OPTION_TRADE_BLOCK, &m_host));
    return *m_page;
  }
  HWND Page() const { return m_page->GetSafeHwnd(); }
  std::string Panel(const char* key) const { return Value(m_folder.File("Setting/Panel.ini"), "Trade", key); }

  ProgramFolder m_folder;
  SeenLog m_log;
  HostWindow m_host{m_log};
  // The recorder and the host write to the same log, which lets a test check the order between the
  // page's own notice and what the groups receive.
  GroupRecorder m_boards{m_log, {13, 31}};
  COptionTradeBlockDlg* m_page = nullptr;
};

// The cases sit on each bound and one step outside it: 219 and 371 around 220 to 370, 175 and 297
// around 176 to 296. A refused case breaks only one of the two limits, so the text shows which
// check fired.
TEST_F(options_more_Boards, SizeOutsideItsBoundsIsRefused) {
  struct Case {
    const char* width;
    const char* height;
    const char* refusal;  // null: accepted
  };
  const Case cases[] = {
      {"219", "176", "面板宽度必须在范围[220,370]内"},
      {"371", "176", "面板宽度必须在范围[220,370]内"},
      {"220", "175", "面板高度必须在范围[176,296]内"},
      {"370", "297", "面板高度必须在范围[176,296]内"},
      {"220", "176", nullptr},
      {"370", "296", nullptr},
  };
  COptionTradeBlockDlg& page = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.width) + "x" + c.height);
    // Clears the last text and the count, otherwise an accepted size would still see the refusal
    // of the case before it.
    MessageBoxStandIn::Reset();
    ::SetDlgItemText(Page(), IDC_BOARD_WIDTH, c.width);
    ::SetDlgItemText(Page(), IDC_BOARD_HEIGHT, c.height);
    EXPECT_EQ(page.CheckInput(), c.refusal == nullptr);
    if (c.refusal) EXPECT_EQ(MessageBoxStandIn::LastText(), c.refusal);
    else EXPECT_EQ(MessageBoxStandIn::Count(), 0);
  }
}

// Going from 2 to 4 keeps the two stored boards in place and appends two with instrument Au(T+D),
// exchange 1 and type 0. All three lists must grow together with num, as they are matched by
// position.
TEST_F(options_more_Boards, MoreBoardsAreAddedWrittenAndAnnounced) {
  COptionTradeBlockDlg& page = Open();
  EXPECT_EQ(platform::test::Text(MorePagesEditOf(Page(), IDC_BOARD_COUNT)), "2");
  ::SetWindowText(MorePagesEditOf(Page(), IDC_BOARD_COUNT), "4");
  page.Save();
  EXPECT_EQ(Panel("num"), "4");
  EXPECT_EQ(Panel("inst"), "Au(T+D)∧Ag(T+D)∧Au(T+D)∧Au(T+D)∧");
  EXPECT_EQ(Panel("ExchangeID"), "1∧1∧1∧1∧");
  EXPECT_EQ(Panel("type"), "0∧0∧0∧0∧");
  // Comparing the whole sequence also catches an extra, repeated or swapped notice. 3104 is the
  // number Open gave the page through SetNotifyMsg, and it must arrive first.
  std::vector<UINT> order;
  for (const Seen& seen : m_log) order.push_back(seen.message);
  EXPECT_EQ(order, (std::vector<UINT>{3104, 3069}));
  // Fewer boards drop the last ones.
  ::SetWindowText(MorePagesEditOf(Page(), IDC_BOARD_COUNT), "1");
  // Saves the same open page again, going from 4 boards to 1, so the page has to work from what
  // its first save left and not from the file it was opened with.
  page.Save();
  EXPECT_EQ(Panel("num"), "1");
  EXPECT_EQ(Panel("inst"), "Au(T+D)∧");
}

// Asks for 12 boards, more than the ten that may come back. The test leaves the exact result open
// and holds two rules: at most ten entries are read, and num in the file equals the number of
// entries.
TEST_F(options_more_Boards, TheCountStaysWithinWhatThePanelReadsBack) {
  COptionTradeBlockDlg& page = Open();
  ::SetWindowText(MorePagesEditOf(Page(), IDC_BOARD_COUNT), "12");
  page.Save();
  CConfigMgr& config = CConfigMgr::Instance();
  config.ReadTradePanelSize();
  std::vector<int> exchanges, types;
  std::vector<std::string> insts;
  config.ReadPanelTradeLists(exchanges, insts, types);
  EXPECT_LE(insts.size(), 10u);
  EXPECT_EQ(Panel("num"), std::to_string(insts.size()));
}

TEST_F(options_more_Boards, UnchangedWritesNothingAndLockDisablesTheSize) {
  COptionTradeBlockDlg& page = Open();
  page.Save();
  // Compares the whole file, so even rewriting the same values in another layout or key order
  // would fail.
  EXPECT_EQ(m_folder.Read("Setting/Panel.ini"), kPanel);
  EXPECT_TRUE(m_log.empty());
  // The first page is freed by hand to make room for the second Open. The pointer is nulled so
  // that TearDown can't destroy it twice, and the reference taken above must not be used from here
  // on.
  page.DestroyWindow();
  delete m_page;
  m_page = nullptr;

  std::string locked = kPanel;
  locked.replace(locked.find("lock=0"), 6, "lock=1");
  m_folder.Write("Setting/Panel.ini", locked);
  Open();
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(Page(), IDC_BOARD_WIDTH)));
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(Page(), IDC_BOARD_HEIGHT)));
  // Unlocking takes effect on the controls at once, before any save; the lock value reaches the
  // file only with the Save below.
  ClickButton(Page(), IDC_BOARD_LOCK);
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(Page(), IDC_BOARD_WIDTH)));
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(Page(), IDC_BOARD_COUNT)));
  m_page->Save();
  EXPECT_EQ(Panel("lock"), "0");
  EXPECT_EQ(Panel("num"), "2") << "the lists are not written for the same count";
}

TEST(options_more_Risk, ValuesAreWrittenAsTypedAndReadBackAtTheNextStart) {
  struct Case {
    const char* maxHand;
    const char* offset;
    // The value is both the index into kModeButtons and the number expected in the file: 3 clicks
    // IDC_RISK_CLEAR_HAND and must be stored as 3. With -1 nothing is clicked and the opening
    // choice, 0, is stored.
    int mode;  // the radio button clicked, -1 none
    int storedHand, storedOffset, storedMode;
    // Kept apart from storedHand because an emptied edit is written as an empty text but counts as
    // 0 in memory, as the second case shows.
    const char* fileHand;
  };
  const Case cases[] = {
      {"25", "3", 3, 25, 3, 3, "25"}, {"", "0", -1, 0, 0, 0, ""}, {"9999", "1", 1, 9999, 1, 1, "9999"}};
  // The order is part of the test: each button's position is the mode number it stands for.
  constexpr int kModeButtons[] = {IDC_RISK_NO_CLEAR, IDC_RISK_ALL_CLEAR, IDC_RISK_CLEAR_PRICE_HAND,
                                  IDC_RISK_CLEAR_HAND};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileHand);
    // A fresh folder for each case keeps the values saved by one from being the starting values of
    // the next.
    ProgramFolder folder;
    SeenLog log;
    HostWindow host(log);
    CRiskManagerDlg page(&host);
    ASSERT_TRUE(page.Create(IDD_RISK_MANAGER, &host));
    EXPECT_TRUE(IsChecked(page.GetSafeHwnd(), IDC_RISK_NO_CLEAR));
    // The mode already chosen does not mark the page changed.
    ClickButton(page.GetSafeHwnd(), IDC_RISK_NO_CLEAR);
    // Lets any message the click left in the queue arrive first, so a late change mark can't slip
    // past the check.
    platform::test::Pump();
    EXPECT_FALSE(page.IsModified());
    ::SetWindowText(MorePagesEditOf(page.GetSafeHwnd(), IDC_RISK_MAX_HAND), c.maxHand);
    ::SetWindowText(MorePagesEditOf(page.GetSafeHwnd(), IDC_RISK_OFFSET_PRICE), c.offset);
    if (c.mode >= 0) ClickButton(page.GetSafeHwnd(), kModeButtons[c.mode]);
    page.Save();
    const std::string file = folder.File("config_user.ini");
    EXPECT_EQ(Value(file, "System", "RiskManagerSettingSimpleMaxHand"), c.fileHand);
    EXPECT_EQ(Value(file, "System", "RiskManagerSettingOffsetPrice"), c.offset);
    EXPECT_EQ(Value(file, "System", "RiskManagerSettingClearMode"), std::to_string(c.storedMode));
    CConfigMgr& config = CConfigMgr::Instance();
    EXPECT_EQ(config.m_RiskSimpleMaxHand, c.storedHand);
    // Memory is checked before and after this call. The first check shows that Save updates the
    // running settings, the second that the file alone is enough to restore them, including the
    // empty text that reads back as 0.
    folder.Restart();
    EXPECT_EQ(config.m_RiskSimpleMaxHand, c.storedHand);
    EXPECT_EQ(config.m_RiskOffsetPrice, c.storedOffset);
    EXPECT_EQ(config.m_RiskClearMode, c.storedMode);
    page.DestroyWindow();
  }
}

// The edits' change notice marks the page changed only for a text other than
// the one the edit was opened with, whichever of the two edits it is.
TEST(options_more_Risk, OnlyATextOtherThanTheOpenedOneMarksThePageChanged) {
  ProgramFolder folder;
  SeenLog log;
  HostWindow host(log);
  CRiskManagerDlg page(&host);
  ASSERT_TRUE(page.Create(IDD_RISK_MANAGER, &host));
  platform::test::Pump();
  EXPECT_FALSE(page.IsModified()) << "the opening's own notices";
  ::SendMessage(page.GetSafeHwnd(), WM_CUT, 0, 0);
  // WM_CUT serves here as the edits' change notice. It is sent with both parameters 0 and so
  // doesn't say which edit it is about; the page has to compare the texts itself.
  EXPECT_FALSE(page.IsModified()) << "a notice without a change";
  ::SetWindowText(MorePagesEditOf(page.GetSafeHwnd(), IDC_RISK_OFFSET_PRICE), "7");
  ::SendMessage(page.GetSafeHwnd(), WM_CUT, 0, 0);
  EXPECT_TRUE(page.IsModified());
  page.DestroyWindow();
}

}  // namespace

// ---- stop profit and loss ----

namespace {

// A header of column names, each ended by ｜, then ∧, then one record per instrument. Within a
// record each field ends with ˇ and the record with ｜, so Au(T+D) has stop loss 5, stop profit 8
// and 0 for the last column. Ag(T+D) is row 0 of the page's list and Au(T+D) row 1.
const char kInstSetting[] = "InsID｜StopLossAjust｜StopProfitAjust｜DysAjust｜∧Ag(T+D)ˇ2ˇ0ˇ0ˇ｜Au(T+D)ˇ5ˇ8ˇ0ˇ｜";

class options_more_StopPL : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageBoxStandIn::Reset();
    CInstMgr::Instance().Clear();
    // mAu(T+D) is known here but absent from kInstSetting, which leaves exactly one instrument
    // that can still be added.
    for (const char* id : {"Au(T+D)", "Ag(T+D)", "mAu(T+D)"}) tablefill::AddInst(id, 1, 0.01);
  }
  void TearDown() override {
    platform::test::SetModalHandler({});
    if (m_page) {
      m_page->DestroyWindow();
      delete m_page;
    }
    CInstMgr::Instance().Clear();
    CStopPLMgr::Instance().Reset();
    MessageBoxStandIn::Reset();
  }
  // The order matters: the file is written, the manager loads it, and only then is the page
  // created from the loaded values. The final pump gets the notices of the opening out of the way
  // before a test looks at the modified state.
  COptionStopPLSettingDlg& Open(const std::string& setting) {
    m_folder.Write("config_user.ini",
                   "[PreOrder]\nStopPLSetting=" + setting + "\nInstSetting=" + std::string(kInstSetting) + "\n");
    CStopPLMgr::Instance().LoadSettings();
    m_page = new COptionStopPLSettingDlg(&m_host);
    m_page->SetNotifyMsg(3108);
    EXPECT_TRUE(m_page->Create(IDD_OPTION_STOP_PL, &m_host));
    platform::test::Pump();
    return *m_page;
  }
  std::string PreOrder(const char* key) const { return Value(m_folder.File("config_user.ini"), "PreOrder", key); }
  void SetTicks(const char* text) { ::SetWindowText(MorePagesEditOf(m_page->GetSafeHwnd(), IDC_STOPPL_TICKS), text); }
  // Runs the instrument editor; the step gets it at its first idle moment.
  void RunEditor(std::function<void()> open, std::vector<std::function<void(HWND)>> steps) {
    // Each call of the handler uses up one step, and calls after the last step do nothing. The
    // counter moves on before the step runs, so a step that brings up another modal window hands
    // that window to the next step and not to itself.
    size_t next = 0;
    platform::test::SetModalHandler([&](HWND modal) {
      if (next < steps.size()) steps[next++](modal);
    });
    // A modal editor holds this call until it closes, so the last step has to close it. The
    // handler refers to locals of this function and is therefore removed right afterwards.
    open();
    platform::test::SetModalHandler({});
  }

  ProgramFolder m_folder;
  SeenLog m_log;
  HostWindow m_host{m_log};
  COptionStopPLSettingDlg* m_page = nullptr;
};

// Only the third field changes, from 3 to 4. The instrument text must come back with every
// separator in place although the page took it apart into list rows.
TEST_F(options_more_StopPL, InstrumentTextRoundTripsExactly) {
  COptionStopPLSettingDlg& page = Open("0^1^3^0^");
  ASSERT_EQ(page.GetList().GetItemCount(), 2);
  EXPECT_EQ(page.GetList().GetCellTextById(1, "surplus"), "8");
  SetTicks("4");
  platform::test::Pump();
  EXPECT_TRUE(page.IsModified());
  page.Save();
  EXPECT_EQ(PreOrder("InstSetting"), kInstSetting);
  EXPECT_EQ(PreOrder("StopPLSetting"), "0^1^4^0^");
  EXPECT_EQ(CStopPLMgr::Instance().GetAdjustTicks(), 4);
}

// The combo has no entry for the stored basis and shows no selection. Saving must then keep the
// stored 1 and not write the empty selection, so "1^0^2^1^" with ticks 6 becomes "1^0^6^1^".
TEST_F(options_more_StopPL, StoredValuesThePageDoesNotOfferAreKept) {
  COptionStopPLSettingDlg& page = Open("1^0^2^1^");
  EXPECT_EQ(::SendDlgItemMessage(page.GetSafeHwnd(), IDC_STOPPL_BASIS, CB_GETCURSEL, 0, 0), CB_ERR);
  SetTicks("6");
  platform::test::Pump();
  page.Save();
  EXPECT_EQ(PreOrder("StopPLSetting"), "1^0^6^1^");
  EXPECT_TRUE(CStopPLMgr::Instance().IsServerMode());
  EXPECT_EQ(CStopPLMgr::Instance().GetBaseKind(), 1);
}

TEST_F(options_more_StopPL, AnUnchangedPageWritesNothing) {
  COptionStopPLSettingDlg& page = Open("0^0^2^0^");
  const std::string before = m_folder.Read("config_user.ini");
  page.Save();
  EXPECT_EQ(m_folder.Read("config_user.ini"), before);
}

TEST_F(options_more_StopPL, EditorOffersUnlistedInstrumentsAndRefusesAllZero) {
  COptionStopPLSettingDlg& page = Open("0^0^2^0^");
  std::vector<std::string> offered;
  // Starts as true so that the test fails if the first step never runs.
  bool trailingShown = true;
  // The first OK is refused and leaves the editor open, which is why a second step gets to see it,
  // correct the value and confirm again.
  RunEditor([&] { page.AddInstrument(); },
            {[&](HWND editor) {
               HWND combo = ::GetDlgItem(editor, IDC_STOPPL_INST);
               for (int i = 0; i < int(::SendMessage(combo, CB_GETCOUNT, 0, 0)); ++i) {
                 char text[64] = "";
                 ::SendMessage(combo, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
                 offered.push_back(text);
               }
               // Reads the control's own style bit. IsWindowVisible would also report false when
               // merely a parent is hidden, and so prove less.
               trailingShown = ::GetWindowLong(::GetDlgItem(editor, IDC_STOPPL_TRAILING), GWL_STYLE) & WS_VISIBLE;
               ::SendMessage(editor, WM_COMMAND, IDOK, 0);  // all three 0
             },
             [&](HWND editor) {
               EXPECT_EQ(MessageBoxStandIn::LastText(), "调整价位不能全部为0");
               ::SetWindowText(MorePagesEditOf(editor, IDC_STOPPL_PROFIT), "7");
               ::SendMessage(editor, WM_COMMAND, IDOK, 0);
             }});
  EXPECT_EQ(offered, (std::vector<std::string>{"mAu(T+D)"}));
  EXPECT_FALSE(trailingShown);
  EXPECT_EQ(MessageBoxStandIn::LastText(), "品种mAu(T+D)\r\n设置了止盈，调整价位为7\r\n");
  ASSERT_EQ(page.GetList().GetItemCount(), 3);
  EXPECT_EQ(page.GetList().GetCellTextById(2, "instID"), "mAu(T+D)");
  // The trailing field is hidden in the editor, yet the new row still needs a value for it: 0.
  EXPECT_EQ(page.GetList().GetCellTextById(2, "FollowLoss"), "0");
  page.Save();
  EXPECT_EQ(CStopPLMgr::Instance().FindInstSetting(InstKey("mAu(T+D)", 1))->stopProfitTicks, 7);
}

TEST_F(options_more_StopPL, ModifyKeepsTheInstrumentAndDeleteAsksFirst) {
  COptionStopPLSettingDlg& page = Open("0^0^2^0^");
  CMulLanListCtl& list = page.GetList();
  page.ModifySelected();
  EXPECT_EQ(MessageBoxStandIn::LastText(), "当前没有选中项！");
  // This selection serves the rest of the test. The modify and the declined delete both have to
  // leave row 1 selected, since neither delete selects it again.
  list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);  // Au(T+D)
  bool fixed = false;
  RunEditor([&] { page.ModifySelected(); }, {[&](HWND editor) {
              fixed = !::IsWindowEnabled(::GetDlgItem(editor, IDC_STOPPL_INST));
              EXPECT_EQ(platform::test::Text(MorePagesEditOf(editor, IDC_STOPPL_LOSS)), "5");
              ::SetWindowText(MorePagesEditOf(editor, IDC_STOPPL_LOSS), "9");
              ::SendMessage(editor, WM_COMMAND, IDOK, 0);
            }});
  EXPECT_TRUE(fixed);
  EXPECT_EQ(list.GetCellTextById(1, "instID"), "Au(T+D)");
  EXPECT_EQ(list.GetCellTextById(1, "Loss"), "9");
  // Only the loss was edited; the profit of 8 must survive the trip through the editor.
  EXPECT_EQ(list.GetCellTextById(1, "surplus"), "8");
  // Delete: No keeps the row, Yes removes it.
  MessageBoxStandIn::SetAnswer(IDNO);
  page.DeleteSelected();
  EXPECT_EQ(MessageBoxStandIn::LastText(), "确定删除？");
  EXPECT_EQ(list.GetItemCount(), 2);
  MessageBoxStandIn::SetAnswer(IDYES);
  page.DeleteSelected();
  ASSERT_EQ(list.GetItemCount(), 1);
  page.Save();
  EXPECT_EQ(PreOrder("InstSetting"), "InsID｜StopLossAjust｜StopProfitAjust｜DysAjust｜∧Ag(T+D)ˇ2ˇ0ˇ0ˇ｜");
}

// In a process of its own: the write test's answer lasts for the program run.
TEST(options_more_StopPLWithoutWriteRight, EverySaveIsRefusedAndWritesNothing) {
  const char* marker = "SETTINGS_STOPPL_NO_WRITE_PROCESS";
  // The first run finds no marker, starts this same test in a new process with the marker set, and
  // only reports its result. The child finds the marker and goes on to the real checks below.
  if (!getenv(marker)) {
    EXPECT_TRUE(testsupport::RunInOwnProcess("options_more_StopPLWithoutWriteRight.EverySaveIsRefusedAndWritesNothing",
                                             marker));
    return;
  }
  ProgramFolder folder;
  folder.Write("config_user.ini", "[PreOrder]\nStopPLSetting=0^0^2^0^\n");
  MessageBoxStandIn::SetAnswer(IDYES);
  // Sets up the refused state: the check itself returns true, with Yes as the prepared answer, but
  // saving stays disallowed. Both are ASSERTs because the rest would prove nothing with write
  // rights.
  ASSERT_TRUE(CConfigMgr::Instance().CheckWriteAccess(folder.File("missing/testCreate.ini")));
  ASSERT_FALSE(CConfigMgr::Instance().CanSaveSettings());
  CStopPLMgr::Instance().LoadSettings();
  SeenLog log;
  HostWindow host(log);
  COptionStopPLSettingDlg page(&host);
  ASSERT_TRUE(page.Create(IDD_OPTION_STOP_PL, &host));
  const std::string before = folder.Read("config_user.ini");
  // The unchanged page comes first, since SetModified stays in force afterwards. It must be
  // refused as well, although with write rights such a save would just do nothing.
  for (bool changed : {false, true}) {
    MessageBoxStandIn::Reset();
    if (changed) page.SetModified();
    page.Save();
    EXPECT_EQ(MessageBoxStandIn::LastText(), "当前系统登录用户不是管理员，没有权限修改配置，无法保存！");
    EXPECT_EQ(folder.Read("config_user.ini"), before);
  }
  page.DestroyWindow();
}

}  // namespace

// ---- tips and feedback ----

namespace {

std::vector<std::string> ComboEntries(HWND page, int id) {
  std::vector<std::string> entries;
  HWND combo = ::GetDlgItem(page, id);
  for (int i = 0; i < int(::SendMessage(combo, CB_GETCOUNT, 0, 0)); ++i) {
    char text[300] = "";
    ::SendMessage(combo, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
    entries.push_back(text);
  }
  return entries;
}
int ComboSelection(HWND page, int id) { return int(::SendDlgItemMessage(page, id, CB_GETCURSEL, 0, 0)); }

// CB_SETCURSEL doesn't notify the parent, so the selection notice a user's click would cause is
// sent by hand; without it the page would never react to the choice.
void Choose(HWND page, int id, int entry) {
  HWND combo = ::GetDlgItem(page, id);
  ::SendMessage(combo, CB_SETCURSEL, WPARAM(entry), 0);
  ::SendMessage(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(combo));
}

// The stored value decides the entry: no value selects 0, "s" selects 1, and a path is inserted as
// entry 2 and selected. The entry that opens the file chooser is last, at index 3 with a file in
// the combo and 2 without one.
TEST(options_more_Tips, CombosOpenByTheStoredValueAndAFileReplacesTheLastOne) {
  ProgramFolder folder;
  folder.Write("config_user.ini",
               "[System]\nTipsAndFeedBackOrderSucceed=1\nTipsAndFeedBackOrderSucceedSoundFile=s\n"
               "TipsAndFeedBackOrderFailSoundFile=C:\\sounds\\fail.wav\n");
  folder.Restart();
  folder.Write("second.wav", "RIFF");
  SeenLog log;
  HostWindow host(log);
  COptionTipsAndFeedBackDlg page(&host);
  ASSERT_TRUE(page.Create(IDD_OPTION_TIPS, &host));
  HWND p = page.GetSafeHwnd();
  EXPECT_TRUE(IsChecked(p, IDC_TIPS_ORDER_SUCCEED));
  EXPECT_EQ(ComboSelection(p, IDC_TIPS_ORDER_SUCCEED_SOUND), 1);
  EXPECT_EQ(ComboEntries(p, IDC_TIPS_ORDER_FAIL_SOUND),
            (std::vector<std::string>{"不发声", "电脑喇叭声音", "C:\\sounds\\fail.wav", "选择音频文件"}));
  EXPECT_EQ(ComboSelection(p, IDC_TIPS_ORDER_FAIL_SOUND), 2);
  EXPECT_EQ(ComboEntries(p, IDC_TIPS_DEAL_SUCCEED_SOUND).size(), 3u);
  EXPECT_EQ(ComboSelection(p, IDC_TIPS_DEAL_SUCCEED_SOUND), 0);

  // A second file replaces the first; a cancelled choice is no sound.
  platform::test::SetModalHandler([&](HWND chooser) {
    ::SetDlgItemText(chooser, edt1, folder.File("second.wav").c_str());
    ::SendMessage(chooser, WM_COMMAND, IDOK, 0);
  });
  Choose(p, IDC_TIPS_ORDER_FAIL_SOUND, 3);
  // Still four entries: the new file took the place of fail.wav and wasn't added beside it.
  EXPECT_EQ(ComboEntries(p, IDC_TIPS_ORDER_FAIL_SOUND).size(), 4u);
  EXPECT_EQ(ComboSelection(p, IDC_TIPS_ORDER_FAIL_SOUND), 2);
  const std::string chosen = page.SoundValue(IDC_TIPS_ORDER_FAIL_SOUND);
  EXPECT_NE(chosen.find("second.wav"), std::string::npos) << chosen;
  platform::test::SetModalHandler([](HWND chooser) { ::SendMessage(chooser, WM_COMMAND, IDCANCEL, 0); });
  Choose(p, IDC_TIPS_DEAL_SUCCEED_SOUND, 2);
  platform::test::SetModalHandler({});
  // Cancelling must not leave the chooser entry selected, as it isn't a sound; the combo falls
  // back to entry 0 with an empty value.
  EXPECT_EQ(ComboSelection(p, IDC_TIPS_DEAL_SUCCEED_SOUND), 0);
  EXPECT_EQ(page.SoundValue(IDC_TIPS_DEAL_SUCCEED_SOUND), "");
  EXPECT_TRUE(page.IsModified());
  page.DestroyWindow();
}

// Saves without touching a control, and all thirteen keys must still be there afterwards. The
// missing ones are created, while the stored "s" is kept.
TEST(options_more_Tips, EverySaveWritesAllThirteenKeysAndTheSoundsPlayAsStored) {
  ProgramFolder folder;
  folder.Write("config_user.ini", "[System]\nTipsAndFeedBackCancelFailSoundFile=s\n");
  folder.Restart();
  SeenLog log;
  HostWindow host(log);
  COptionTipsAndFeedBackDlg page(&host);
  ASSERT_TRUE(page.Create(IDD_OPTION_TIPS, &host));
  page.Save();
  const std::string file = folder.File("config_user.ini");
  const char* keys[] = {"TipsAndFeedBackOrderSucceed",
                        "TipsAndFeedBackOrderFail",
                        "TipsAndFeedBackDealSucceed",
                        "TipsAndFeedBackCancelSucceed",
                        "TipsAndFeedBackCancelFail",
                        "TipsAndFeedBackOrderSucceedSoundFile",
                        "TipsAndFeedBackOrderFailSoundFile",
                        "TipsAndFeedBackDealSucceedSoundFile",
                        "TipsAndFeedBackCancelSucceedSoundFile",
                        "TipsAndFeedBackCancelFailSoundFile",
                        "TipsAndFeedBackOpenCloseRestSoundFile",
                        "TipsAndFeedBackBeforeDealSoundFile",
                        "TipsAndFeedBackBeforeDealTime"};
  for (const char* key : keys) EXPECT_NE(Value(file, "System", key), "(none)") << key;
  EXPECT_EQ(Value(file, "System", "TipsAndFeedBackOrderSucceed"), "0");
  EXPECT_EQ(Value(file, "System", "TipsAndFeedBackCancelFailSoundFile"), "s");

  // The worker plays what the page stored: the speaker for "s", nothing
  // for no sound.
  std::vector<std::string> played;
  CWorkThreadHandler::Instance().SetSoundPlayer([&](const std::string& name) { played.push_back(name); });
  CConfigMgr& config = CConfigMgr::Instance();
  CWorkThreadHandler::Instance().PlayFeedback(config.m_TipsAndFeedBackCancelFailSoundFile);
  CWorkThreadHandler::Instance().PlayFeedback(config.m_TipsAndFeedBackOrderSucceedSoundFile);
  // The player refers to the local vector, so it has to be removed before the test ends.
  CWorkThreadHandler::Instance().SetSoundPlayer(nullptr);
  EXPECT_EQ(played, (std::vector<std::string>{"s"}));
  page.DestroyWindow();
}

}  // namespace

// ---- own instrument list ----

namespace {

// Joins the ids in row order, each followed by a space, so one comparison covers both content and
// order. An empty list gives "".
std::string Ids(CMulLanListCtl& list) {
  std::string out;
  for (int row = 0; row < list.GetItemCount(); ++row) out += std::string(list.GetCellTextById(row, "instID")) + " ";
  return out;
}

// Clears every row first, because selecting only adds to what is already selected. An empty list
// of rows therefore means no selection at all.
void Select(CMulLanListCtl& list, std::initializer_list<int> rows) {
  for (int row = 0; row < list.GetItemCount(); ++row) list.SetItemState(row, 0, LVIS_SELECTED);
  for (int row : rows) list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
}

class options_more_OwnList : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageBoxStandIn::Reset();
    CInstMgr::Instance().Clear();
    for (const char* id : {"Au(T+D)", "Ag(T+D)", "mAu(T+D)", "iAu99.99"}) tablefill::AddInst(id, 1, 0.01);
    tablefill::AddInst("Pt99.95", 5, 0.01);
    m_folder.Write("Setting/SGEOptional.ini", "[Info]\nAllColumnIDs=Ag(T+D)∧\nUserColumnIndexs=0∧\n");
    // The list manager must read the new file before the page is created, so that the page opens
    // with Ag(T+D) as the chosen list.
    CInstListMgr::Instance().Reload();
    m_page = new COptionSelInstDlg(&m_host);
    m_page->SetNotifyMsg(3074);
    EXPECT_TRUE(m_page->Create(IDD_OPTION_SEL_INST, &m_host));
  }
  void TearDown() override {
    m_page->DestroyWindow();
    delete m_page;
    CInstMgr::Instance().Clear();
    // Reloaded after the instruments are cleared, so the list made for this test doesn't stay in
    // the shared manager.
    CInstListMgr::Instance().Reload();
    MessageBoxStandIn::Reset();
  }
  std::string Info(const char* key) const { return Value(m_folder.File("Setting/SGEOptional.ini"), "Info", key); }

  ProgramFolder m_folder;
  SeenLog m_log;
  HostWindow m_host{m_log};
  GroupRecorder m_lists{m_log, {10}};
  COptionSelInstDlg* m_page = nullptr;
};

// Of the five instruments added, Ag(T+D) is already chosen and Pt99.95 is held back by its 5. The
// other three appear ordered by id with case ignored, not in the order they were added.
TEST_F(options_more_OwnList, ChosenAndKindFiveInstrumentsAreNotOffered) {
  EXPECT_EQ(Ids(m_page->GetAllList()), "Au(T+D) iAu99.99 mAu(T+D) ");
  EXPECT_EQ(Ids(m_page->GetOwnList()), "Ag(T+D) ");
}

TEST_F(options_more_OwnList, SelectedRowsMoveInOrderAndTheSaveWritesTheExactKeys) {
  Select(m_page->GetAllList(), {0, 1, 2});
  ClickButton(m_page->GetSafeHwnd(), IDC_SELINST_ADD);
  EXPECT_EQ(Ids(m_page->GetOwnList()), "Ag(T+D) Au(T+D) iAu99.99 mAu(T+D) ");
  EXPECT_EQ(Ids(m_page->GetAllList()), "");
  EXPECT_TRUE(m_page->IsModified());
  // Row 3 is mAu(T+D); moving it up swaps it with iAu99.99 in row 2. The saved order below depends
  // on this swap.
  Select(m_page->GetOwnList(), {3});
  ClickButton(m_page->GetSafeHwnd(), IDC_SELINST_UP);
  EXPECT_EQ(Ids(m_page->GetOwnList()), "Ag(T+D) Au(T+D) mAu(T+D) iAu99.99 ");
  Select(m_page->GetOwnList(), {0});
  ClickButton(m_page->GetSafeHwnd(), IDC_SELINST_REMOVE);
  EXPECT_EQ(Ids(m_page->GetAllList()), "Ag(T+D) ");
  m_page->Save();
  EXPECT_EQ(Info("AllColumnIDs"), "Au(T+D)∧mAu(T+D)∧iAu99.99∧");
  // The indexes are numbered anew from 0 for the three remaining rows, so removing the first
  // instrument leaves no gap.
  EXPECT_EQ(Info("DefaultColumnIndexs"), "0∧1∧2∧");
  EXPECT_EQ(Info("UserColumnIndexs"), "0∧1∧2∧");
  EXPECT_EQ(Only(m_log, 3074).size(), 1u);
  ASSERT_EQ(CInstListMgr::Instance().GetList().size(), 3u);
  EXPECT_EQ(CInstListMgr::Instance().GetList()[1].instId, "mAu(T+D)");
}

TEST_F(options_more_OwnList, RemovingNothingIsToldAndAnEmptyListIsSavedEmpty) {
  Select(m_page->GetOwnList(), {});
  ClickButton(m_page->GetSafeHwnd(), IDC_SELINST_REMOVE);
  EXPECT_EQ(MessageBoxStandIn::LastText(), "请选择需要删除的品种");
  EXPECT_EQ(Ids(m_page->GetOwnList()), "Ag(T+D) ");
  // A removal with nothing selected is answered by the message alone and must not count as a
  // change.
  EXPECT_FALSE(m_page->IsModified());
  Select(m_page->GetOwnList(), {0});
  ClickButton(m_page->GetSafeHwnd(), IDC_SELINST_REMOVE);
  m_page->Save();
  // An empty result means the keys exist without a value; had the save skipped or deleted them,
  // Value would return "(none)".
  for (const char* key : {"AllColumnIDs", "DefaultColumnIndexs", "UserColumnIndexs"}) EXPECT_EQ(Info(key), "") << key;
}

}  // namespace
