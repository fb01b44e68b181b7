// The alarm manager against a recording host: start and stop, the entries
// the host reads, hits, the requests of other windows, its lists and
// buttons, closing and its end, and the library's request 0xE00.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "formulary/analysis/AlarmManager.h"
#include "formulary/analysis/AlarmResource.h"
#include "formulary/analysis/tests/alarm_support.h"
#include "formulary/engine/LineRecords.h"
#include "formulary/manager/DialogTemplates.h"
#include "formulary/engine/SelectionCondition.h"

namespace {
using namespace alarm_test;
namespace pt = platform::test;

// Drives one alarm manager by its methods, its registered message and its buttons, and compares
// what it asks of the recording host. SetUp puts the requests made at creation into atInit and
// empties the log, so a test begins with its own. An appended condition gets an entry at the same
// index, and a hit names both that index and the entry's address. Starting gives the host the
// address of the entry list, so a stop has to reach the host before the entries change or go.
// These codes go from the manager to the host; the numbers passed to Request go the other way and
// have their own meaning.
constexpr WPARAM kStart = 25, kStop = 26, kManagerWindow = 28, kStopSound = 29;

class AlarmManagerTest : public AlarmTest {
 protected:
  void SetUp() override {
    AlarmTest::SetUp();
    alarm = MakeAlarmManager(manager);
    // A fatal failure in SetUp keeps the test body from running, so the tests may use alarm
    // without asking for null.
    ASSERT_NE(nullptr, alarm);
    atInit = host.calls;
    host.calls.clear();
  }
  // A single condition of a condition formula over stocks, flags as given.
  CAdvancedAlarmData* Add(const char* name, std::vector<StockUserInfo*> stocks, WORD flags = kDefaultAlarmFlags) {
    auto condition = std::make_unique<CAdvancedAlarmData>();
    condition->m_strName = name;
    condition->m_stocks = std::move(stocks);
    condition->m_wFlags = flags;
    // Handed to the condition by SetSingleCondition and not deleted here.
    auto* single = new SingleSelCondition;
    single->m_strName = "XG";
    single->m_nKind = 2;
    single->m_item.m_cType = 8;
    condition->SetSingleCondition(single);
    // Taken before the move, which leaves the unique_ptr empty. The manager owns the condition
    // from then on, so the pointer is good only until the condition is deleted.
    CAdvancedAlarmData* added = condition.get();
    alarm->AppendCondition(std::move(condition));
    return added;
  }
  // SendMessage returns after the manager has answered, so the argument may be the address of a
  // local.
  LRESULT Request(WPARAM code, LPARAM argument) {
    return alarm->SendMessage(RegisteredMessage(MessageId::CompileData), code, argument);
  }
  // Builds a hit that fits the entry at the index: same number, same address, time 7 March 09:05.
  // The index must exist in Entries(); tests that want a wrong one change the fields afterwards.
  indicators::AlarmHit HitOf(int index, const StockUserInfo& stock) {
    indicators::AlarmHit hit;
    hit.time = 3070905;
    hit.code = stock.codeInfo;
    hit.alarmIndex = index;
    hit.item = alarm->Entries()[static_cast<size_t>(index)];
    return hit;
  }
  std::string State(int row) { return ItemText(alarm->ConditionList(), row, 4); }
  bool Enabled(UINT id) { return ::IsWindowEnabled(::GetDlgItem(alarm->GetSafeHwnd(), id)) != FALSE; }

  CDlgAlarmMan* alarm = nullptr;
  std::vector<std::pair<WPARAM, LPARAM>> atInit;
  StockUserInfo a = MakeStock(0x1101, "600000", "浦发银行");
  StockUserInfo b = MakeStock(0x1201, "000002", "万科A");
};

TEST_F(AlarmManagerTest, TheWindowIntroducesItselfAndStartsHidden) {
  // The manager of SetUp: the host learnt its window at initialisation.
  ASSERT_FALSE(atInit.empty());
  // The first request made at creation tells the host the manager's window.
  EXPECT_EQ(kManagerWindow, atInit[0].first);
  EXPECT_EQ(reinterpret_cast<LPARAM>(alarm->GetSafeHwnd()), atInit[0].second);
  CDlgAlarmMan* made = GetAlarmManager();
  EXPECT_EQ(alarm, made);
  EXPECT_FALSE(alarm->IsWindowVisible());
  // A second call gives back the manager that exists instead of making another.
  EXPECT_EQ(MakeAlarmManager(manager), alarm) << "one manager";
  EXPECT_EQ(5, alarm->ConditionList().GetHeaderCtrl()->GetItemCount());
  EXPECT_EQ("预警状态", [&] {
    char text[64] = {};
    HDITEM item = {};
    item.mask = HDI_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    alarm->ConditionList().GetHeaderCtrl()->GetItem(4, &item);
    return std::string(text);
  }());
}

TEST_F(AlarmManagerTest, StartingWithoutConditionsTellsTheHostNothing) {
  // The state turns to running although there is nothing to calculate; only the request to the
  // host is left out.
  alarm->StartAlarm();
  EXPECT_TRUE(IsAlarmRunning());
  EXPECT_EQ("关闭预警", pt::Text(::GetDlgItem(alarm->GetSafeHwnd(), IDC_ALARM_START)));
  EXPECT_TRUE(host.Codes().empty());
  alarm->ShowWindow(SW_SHOW);
  // The timer message is sent by hand, so the test need not wait for it.
  alarm->SendMessage(WM_TIMER, 0xA1A4, 0);
  EXPECT_EQ("预警", pt::Text(alarm->GetSafeHwnd())) << "no pass count without entries";
  alarm->StopAlarm();
  EXPECT_FALSE(IsAlarmRunning());
  // The stop is sent though no start went out before it, and the request to stop the sound follows
  // it.
  EXPECT_EQ((std::vector<WPARAM>{kStop, kStopSound}), host.Codes());
}

TEST_F(AlarmManagerTest, StartHandsTheEntriesAndStopKeepsTheActiveBits) {
  Add("甲", {&a, &b});
  // Without ALARM_ACTIVE a condition still gets its entry, which keeps indexes equal, but starting
  // leaves that entry disabled.
  Add("乙", {&b}, kDefaultAlarmFlags & ~ALARM_ACTIVE);
  ASSERT_EQ(2u, alarm->Entries().size());
  const AlarmCalcData* first = alarm->EntryAt(0);
  ASSERT_NE(nullptr, first->Request());
  EXPECT_EQ(kAlarmRequestFlags, first->Request()->flags);
  // The request points at the condition's own object, not at a copy, so the condition must outlive
  // its entry's use by the host.
  EXPECT_EQ(alarm->Conditions()[0]->m_pSingle, first->Request()->single);
  EXPECT_EQ(AlarmToday(), first->Request()->rangeEnd);
  EXPECT_EQ(0, first->Request()->rangeStart);
  EXPECT_EQ(first->Request(), first->definition) << "the host reads the request as the item's definition";
  EXPECT_EQ((std::vector<StockUserInfo*>{&a, &b}), first->instruments);
  EXPECT_EQ(0, first->firstGroup);
  EXPECT_EQ(1, first->endGroup);
  EXPECT_EQ(AlarmCalcPeriod, first->interval);

  host.calls.clear();
  alarm->StartAlarm();
  ASSERT_EQ((std::vector<WPARAM>{kStart}), host.Codes());
  // The argument is the address of the manager's own list and not a copy of it.
  EXPECT_EQ(reinterpret_cast<LPARAM>(&alarm->Entries()), host.calls[0].second);
  EXPECT_EQ(1, alarm->EntryAt(0)->enabled.load());
  EXPECT_EQ(0, alarm->EntryAt(1)->enabled.load());
  EXPECT_EQ("预警中...", State(0));
  EXPECT_EQ("预警停止", State(1));
  // What would change the entries is disabled while the host holds their address, and comes back
  // after the stop.
  EXPECT_FALSE(Enabled(IDC_ALARM_SETTINGS));
  EXPECT_FALSE(Enabled(IDC_ALARM_EDIT_CONDITION));
  EXPECT_FALSE(Enabled(IDC_ALARM_DELETE_CONDITION));
  // The condition menu offers 关闭预警 and 关闭窗口 alone.
  HMENU menu = LoadFormularyMenu(IDR_ALARM_MENU);
  ASSERT_NE(nullptr, menu);
  HMENU conditions = GetSubMenu(menu, 0);
  // A static method: it greys the items by the running state alone, so the test needs no open
  // menu.
  CDlgAlarmMan::PrepareConditionMenu(conditions);
  std::vector<std::string> offered;
  for (int i = 0; i < GetMenuItemCount(conditions); i++) {
    char text[64] = {};
    // GetMenuItemID gives 0 for a separator, which has no text to compare.
    if (GetMenuItemID(conditions, i) == 0) continue;  // a separator
    GetMenuString(conditions, i, text, sizeof text, MF_BYPOSITION);
    if (!(GetMenuState(conditions, i, MF_BYPOSITION) & MF_GRAYED)) offered.push_back(text);
  }
  EXPECT_EQ((std::vector<std::string>{"关闭预警", "关闭窗口"}), offered);
  // Destroys the submenu along with the menu, so conditions must not be used after this.
  DestroyMenu(menu);

  host.calls.clear();
  alarm->StopAlarm();
  EXPECT_EQ((std::vector<WPARAM>{kStop, kStopSound}), host.Codes());
  // The argument tells two uses of kStop apart: 0 ends the calculation, 1 only reports that the
  // window was closed.
  EXPECT_EQ(0, host.calls[0].second) << "a stop of the calculation";
  // The stop clears ALARM_MONITORING in each condition but keeps ALARM_ACTIVE, so a later start
  // takes up the same conditions again.
  for (auto& condition : alarm->Conditions()) EXPECT_EQ(0, condition->m_wFlags & ALARM_MONITORING);
  EXPECT_TRUE(alarm->Conditions()[0]->m_wFlags & ALARM_ACTIVE);
  EXPECT_EQ(0, alarm->EntryAt(0)->enabled.load());
  EXPECT_TRUE(Enabled(IDC_ALARM_SETTINGS));
}

TEST_F(AlarmManagerTest, AHitIsRecordedAndEndsMonitoringWithoutKeep) {
  Add("保持", {&a});
  Add("一次", {&b}, kDefaultAlarmFlags & ~ALARM_KEEP);
  alarm->StartAlarm();
  indicators::AlarmHit keep = HitOf(0, a);
  // The answer holds the condition's flags after the hit. With ALARM_KEEP it goes on monitoring;
  // the second condition lacks that flag, so its state changes to stopped after one hit.
  const LRESULT kept = Request(0, reinterpret_cast<LPARAM>(&keep));
  EXPECT_TRUE(kept & ALARM_KEEP);
  EXPECT_TRUE(kept & ALARM_MONITORING);
  indicators::AlarmHit once = HitOf(1, b);
  // A text that comes with the hit becomes the record's description.
  once.text = "条件成立";
  const LRESULT ended = Request(0, reinterpret_cast<LPARAM>(&once));
  EXPECT_FALSE(ended & ALARM_KEEP) << "the host turns the entry off";
  EXPECT_EQ("预警中...", State(0));
  EXPECT_EQ("预警停止", State(1));
  EXPECT_EQ("1", ItemText(alarm->ConditionList(), 1, 3)) << "the alarm count";

  ASSERT_EQ(2u, alarm->Records().size());
  const AlarmDisplayData& record = *alarm->Records()[1];
  EXPECT_EQ("一次", std::string(record.m_strCondition));
  EXPECT_EQ("条件成立", std::string(record.m_strDescription));
  EXPECT_EQ(alarm->EntryAt(1), record.m_pSource);
  EXPECT_EQ(2, alarm->RecordList().GetItemCount());
  EXPECT_EQ("000002", ItemText(alarm->RecordList(), 1, 0));
  EXPECT_EQ("03-07 09:05", ItemText(alarm->RecordList(), 1, 2));

  indicators::AlarmHit stray = HitOf(0, a);
  // There are two entries, so index 5 names none. The hit and the null argument after it are both
  // answered with -1.
  stray.alarmIndex = 5;
  EXPECT_EQ(-1, Request(0, reinterpret_cast<LPARAM>(&stray)));
  EXPECT_EQ(-1, Request(0, 0));
  // A hit of an entry rebuilt since is dropped.
  indicators::AlarmHit stale = HitOf(1, b);
  // The index 1 is valid, but the address belongs to entry 0. The mismatch is how a hit for an
  // outdated entry is recognised, and the record count stays at 2.
  stale.item = alarm->Entries()[0];
  EXPECT_EQ(-1, Request(0, reinterpret_cast<LPARAM>(&stale)));
  EXPECT_EQ(2u, alarm->Records().size());
}

TEST_F(AlarmManagerTest, AHitOfACombinedConditionIsDescribedByItsGroups) {
  auto condition = std::make_unique<CAdvancedAlarmData>();
  condition->m_strName = "组合";
  condition->m_nKind = kAlarmKindUnion;
  condition->m_stocks = {&a};
  auto* groups = new UnionSelCondition;
  auto* group = new UnionSelConditionSub;
  group->m_strName = "下列条件同时成立";
  auto* single = new SingleSelCondition;
  single->m_strName = "MA";
  single->m_nKind = 1;
  single->m_strLine = "MA1";
  single->m_item.m_cType = 0;
  single->m_item.m_strValue1 = "10";
  // Each object is handed to the one above it, the condition to the group, the group to the union,
  // and the union to the alarm condition; none is deleted here.
  group->m_pConditions->Add(single);
  groups->m_pMembers->Add(group);
  condition->SetUnionCondition(groups);
  alarm->AppendCondition(std::move(condition));
  // The type column shows a fixed text for a combined condition, not the name of a group or
  // member.
  EXPECT_EQ("组合条件", ItemText(alarm->ConditionList(), 0, 1));
  // The hit carries no text, so the description has to be built from the groups.
  indicators::AlarmHit hit = HitOf(0, a);
  Request(0, reinterpret_cast<LPARAM>(&hit));
  ASSERT_EQ(1u, alarm->Records().size());
  CString line, kind("技术指标");
  single->GetDescription(line, &kind);
  // The number 1 is the group and 1.1 its first condition. The expected line comes from the same
  // GetDescription, so the test fixes the numbering and line ends and not the wording.
  EXPECT_EQ(std::string("1.下列条件同时成立\r\n1.1" + line + "\r\n"),
            std::string(alarm->Records()[0]->m_strDescription));
}

TEST_F(AlarmManagerTest, RequestsOfOtherWindows) {
  Add("Alpha", {&a});
  Add("乙", {&b}, kDefaultAlarmFlags & ~ALARM_ACTIVE);
  // 4: a name that differs in its Latin letters' case is found.
  CString upper("ALPHA"), none("丙"), empty;
  // The argument is the address of a CString. The answer is 1 for a known name, 0 for an unknown
  // one and -1 for an empty or null one.
  EXPECT_EQ(1, Request(4, reinterpret_cast<LPARAM>(&upper)));
  EXPECT_EQ(0, Request(4, reinterpret_cast<LPARAM>(&none)));
  EXPECT_EQ(-1, Request(4, reinterpret_cast<LPARAM>(&empty)));
  EXPECT_EQ(-1, Request(4, 0));

  // 1: a stock already in the current condition sends nothing.
  EXPECT_EQ(1, Request(3, 0));
  alarm->StartAlarm();
  host.calls.clear();
  // The current condition is the first one and holds a already: the answer is 1 and the running
  // calculation is not disturbed.
  EXPECT_EQ(1, Request(1, reinterpret_cast<LPARAM>(&a)));
  EXPECT_TRUE(host.Codes().empty());
  // The stock b is new to the current condition, so the answer is 0 and the host is stopped and
  // started again around the change of the entry.
  EXPECT_EQ(0, Request(1, reinterpret_cast<LPARAM>(&b)));
  EXPECT_EQ((std::vector<WPARAM>{kStop, kStart}), host.Codes()) << "the entry changes while the host waits";
  EXPECT_EQ((std::vector<StockUserInfo*>{&a, &b}), alarm->EntryAt(0)->instruments);
  EXPECT_EQ(-1, Request(1, 0));

  // 8 and 9 by name; 7 and 2 refuse a null argument.
  CString second("乙");
  // Code 8 sets ALARM_ACTIVE in the condition of that name and code 9 clears it; an unknown name
  // or a null argument gives 0.
  EXPECT_EQ(1, Request(8, reinterpret_cast<LPARAM>(&second)));
  EXPECT_TRUE(alarm->Conditions()[1]->m_wFlags & ALARM_ACTIVE);
  EXPECT_EQ(1, Request(9, reinterpret_cast<LPARAM>(&second)));
  EXPECT_FALSE(alarm->Conditions()[1]->m_wFlags & ALARM_ACTIVE);
  EXPECT_EQ(0, Request(8, reinterpret_cast<LPARAM>(&none)));
  EXPECT_EQ(0, Request(9, 0));
  EXPECT_EQ(0, Request(7, 0));
  EXPECT_EQ(-1, Request(2, 0));
  // A code the manager does not handle is answered with 1.
  EXPECT_EQ(1, Request(99, 0));
  // With two conditions the valid indexes are 0 and 1, so both 2 and -2 are refused.
  EXPECT_EQ(0, alarm->SetAlarmActive(true, 2, false));
  EXPECT_EQ(0, alarm->SetAlarmActive(true, -2, false));

  // 5 shows the window; with an argument nothing happens.
  EXPECT_EQ(1, Request(5, 1));
  // The answer is 1 with or without an argument, so only the window's visibility tells the two
  // cases apart.
  EXPECT_FALSE(alarm->IsWindowVisible());
  EXPECT_EQ(1, Request(5, 0));
  EXPECT_TRUE(alarm->IsWindowVisible());
}

TEST_F(AlarmManagerTest, RequestSixWithoutACurrentRowActivatesEveryCondition) {
  Add("甲", {&a}, kDefaultAlarmFlags & ~ALARM_ACTIVE);
  Add("乙", {&b}, kDefaultAlarmFlags & ~ALARM_ACTIVE);
  // With no current row there is no single condition to act on, and request 6 turns to all of
  // them. It also starts the alarm.
  alarm->SetCurrentCondition(-1);
  EXPECT_EQ(1, Request(6, 0));
  EXPECT_TRUE(IsAlarmRunning());
  for (auto& condition : alarm->Conditions()) EXPECT_TRUE(condition->m_wFlags & ALARM_ACTIVE);
  EXPECT_EQ(1, alarm->EntryAt(1)->enabled.load());
  alarm->StopAlarm();
}

TEST_F(AlarmManagerTest, DeletingTheLastRowMakesRowZeroCurrent) {
  Add("甲", {&a});
  Add("乙", {&b});
  // Row 1 is the last of two. Its deletion removes the condition, its entry and its row together
  // and leaves row 0 as the current one.
  alarm->SetCurrentCondition(1);
  alarm->DeleteCondition();
  EXPECT_EQ(1u, alarm->Conditions().size());
  EXPECT_EQ(1u, alarm->Entries().size());
  EXPECT_EQ(0, alarm->GetCurrentCondition());
  EXPECT_EQ(1, alarm->ConditionList().GetItemCount());
}

TEST_F(AlarmManagerTest, ConditionRowsShowTheirKindStocksAndBlock) {
  // The stock a is given twice and counts twice: the row shows the length of the list, 3, not the
  // number of different stocks.
  Add("三只", {&a, &b, &a});
  CAdvancedAlarmData* block = Add("板块", {&a});
  // Set after the row was made, so FillConditionList below is needed to show it. The block's name
  // then takes the place of the stock count.
  block->m_strBlock = "自选股";
  auto unknown = std::make_unique<CAdvancedAlarmData>();
  unknown->m_strName = "空";
  // The kind says combined, but no combined condition is set, and the row falls back to the text
  // for an unknown type.
  unknown->m_nKind = kAlarmKindUnion;
  alarm->AppendCondition(std::move(unknown));
  alarm->FillConditionList();
  EXPECT_EQ("XG", ItemText(alarm->ConditionList(), 0, 1));
  EXPECT_EQ("3支股票", ItemText(alarm->ConditionList(), 0, 2));
  EXPECT_EQ("自选股", ItemText(alarm->ConditionList(), 1, 2));
  EXPECT_EQ("不可知的类型", ItemText(alarm->ConditionList(), 2, 1));
  LVITEM item = {};
  item.mask = LVIF_IMAGE;
  item.iItem = 0;
  alarm->ConditionList().GetItem(&item);
  EXPECT_EQ(kAlarmImageActive, item.iImage);
}

TEST_F(AlarmManagerTest, ClosingKeepsAlarmingAndShowingShowsTheNewRecords) {
  Add("甲", {&a});
  alarm->ShowWindow(SW_SHOW);
  alarm->StartAlarm();
  host.calls.clear();
  ::SendMessage(alarm->GetSafeHwnd(), WM_COMMAND, IDCANCEL, 0);  // 关闭窗口
  // Closing only hides the window: the alarm goes on, and the host gets a kStop with argument 1
  // and no request to stop the sound.
  EXPECT_FALSE(alarm->IsWindowVisible());
  EXPECT_TRUE(IsAlarmRunning());
  ASSERT_EQ(1u, host.calls.size());
  EXPECT_EQ(kStop, host.calls[0].first);
  EXPECT_EQ(1, host.calls[0].second) << "a notice only";
  EXPECT_FALSE(ReadFile(Setting("AlarmCondition.dat")).empty()) << "the conditions are saved";

  indicators::AlarmHit hit = HitOf(0, a);
  // This hit arrives while the window is hidden, so its record is still marked as new when request
  // 5 shows the window.
  Request(0, reinterpret_cast<LPARAM>(&hit));
  Request(5, 0);
  auto image = [&](int row) {
    LVITEM item = {};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    alarm->RecordList().GetItem(&item);
    return item.iImage;
  };
  ASSERT_EQ(1, alarm->RecordList().GetItemCount());
  EXPECT_EQ(kAlarmImageNew, image(0));
  // Hiding and showing once more is what turns the record from new to seen.
  alarm->ShowWindow(SW_HIDE);
  alarm->ShowWindow(SW_SHOW);
  EXPECT_EQ(kAlarmImageSeen, image(0));

  // The pass count shows in the title while visible.
  alarm->EntryAt(0)->cycles.store(7);
  // The timer reads the pass count from the entry; 7 passes give the number in the title.
  alarm->SendMessage(WM_TIMER, 0xA1A4, 0);
  EXPECT_EQ("预警管理 - 共进行7次计算", pt::Text(alarm->GetSafeHwnd()));

  // A double click on a record shows its stock in the host.
  alarm->RecordList().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  // The record's row was selected just before; the notice then names the same row, as a real
  // double click would.
  NMITEMACTIVATE click = {};
  click.hdr.hwndFrom = alarm->RecordList().GetSafeHwnd();
  click.hdr.idFrom = IDC_ALARM_RECORDS;
  click.hdr.code = NM_DBLCLK;
  click.iItem = 0;
  alarm->SendMessage(WM_NOTIFY, IDC_ALARM_RECORDS, reinterpret_cast<LPARAM>(&click));
  ASSERT_EQ(1u, host.shown.size());
  EXPECT_EQ(KeyOf(a.codeInfo), KeyOf(host.shown[0]));
  EXPECT_TRUE(Enabled(IDC_ALARM_DELETE_RECORD));
  ::SendMessage(alarm->GetSafeHwnd(), WM_COMMAND, IDC_ALARM_DELETE_RECORD, 0);
  // The button deletes the selected record, which was the only one.
  EXPECT_TRUE(alarm->Records().empty());
  alarm->StopAlarm();
}

TEST_F(AlarmManagerTest, HidingTheConditionsGivesTheirPlaceToTheRecords) {
  // Gives screen coordinates. They can be compared because the manager's window does not move
  // between the calls.
  auto place = [](CWnd& window) {
    CRect rect;
    window.GetWindowRect(&rect);
    return rect;
  };
  const CRect conditions = place(alarm->ConditionList()), records = place(alarm->RecordList());
  // the button's press, release and double click tell, only its click acts
  HWND hide = ::GetDlgItem(alarm->GetSafeHwnd(), IDC_ALARM_HIDE_CONDITIONS);
  ASSERT_NE(nullptr, hide);
  // None of these three notices is BN_CLICKED, so caption and places must stay as they were.
  for (WORD notice : {BN_HILITE, BN_UNHILITE, BN_DOUBLECLICKED})
    ::SendMessage(alarm->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_ALARM_HIDE_CONDITIONS, notice), (LPARAM)hide);
  EXPECT_EQ("隐藏条件", pt::Text(hide));
  EXPECT_EQ(records, place(alarm->RecordList()));
  ::SendMessage(alarm->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_ALARM_HIDE_CONDITIONS, BN_CLICKED), (LPARAM)hide);
  EXPECT_EQ("显示条件", pt::Text(::GetDlgItem(alarm->GetSafeHwnd(), IDC_ALARM_HIDE_CONDITIONS)));
  EXPECT_FALSE(alarm->ConditionList().IsWindowVisible() && alarm->IsWindowVisible());
  const CRect hidden = place(alarm->RecordList());
  EXPECT_EQ(conditions.top, hidden.top);
  // The record list takes the height of both lists and the gap of 8 between them: with heights of
  // 100 and 120 it would become 228.
  EXPECT_EQ(records.Height() + conditions.Height() + 8, hidden.Height());
  EXPECT_EQ(records.left, hidden.left);
  EXPECT_EQ(records.Width(), hidden.Width());
  ::SendMessage(alarm->GetSafeHwnd(), WM_COMMAND, IDC_ALARM_HIDE_CONDITIONS, 0);
  EXPECT_EQ("隐藏条件", pt::Text(::GetDlgItem(alarm->GetSafeHwnd(), IDC_ALARM_HIDE_CONDITIONS)));
  const CRect shown = place(alarm->RecordList());
  // Showing the conditions again restores the gap of 8 under them and the old size of the record
  // list.
  EXPECT_EQ(conditions.bottom + 8, shown.top);
  EXPECT_EQ(records.Height(), shown.Height());
  EXPECT_EQ(records.Width(), shown.Width());
}

TEST_F(AlarmManagerTest, TheLibrarysEndStopsTheHostBeforeTheEntriesGo) {
  Add("甲", {&a});
  alarm->StartAlarm();
  std::vector<size_t> entriesAtStop;
  // The hook runs while the request is being made, so it sees how many entries exist at the moment
  // of the stop and not afterwards.
  host.onRequest = [&](WPARAM code, LPARAM argument) {
    // Counts only real stops, those with argument 0, and asks for the manager first because it may
    // be gone by then.
    if (code == kStop && argument == 0 && GetAlarmManager())
      entriesAtStop.push_back(GetAlarmManager()->Entries().size());
  };
  host.calls.clear();
  // Ends the manager along with the library. The member alarm must not be used after this, so the
  // checks go through GetAlarmManager().
  CloseOwnLibrary();
  EXPECT_EQ(nullptr, GetAlarmManager());
  // One element means one real stop, and its value 1 means that the entry was still there when the
  // host was told.
  EXPECT_EQ((std::vector<size_t>{1}), entriesAtStop);
  EXPECT_FALSE(IsAlarmRunning());
  EXPECT_FALSE(ReadFile(Setting("AlarmInfo.dat")).empty()) << "the records and options are saved";
  // The hook refers to the local entriesAtStop, so it is removed before that vector goes out of
  // scope.
  host.onRequest = nullptr;
}

TEST_F(AlarmManagerTest, RequestE00ShowsTheManagerAndAnswersItsWindow) {
  ExpressRequest request;
  request.Init(0xE00);
  // The answer is the manager's window handle as an integer, the same window that SetUp made.
  const intptr_t answer = QelOpenExpress(0, reinterpret_cast<intptr_t>(&request));
  EXPECT_EQ(reinterpret_cast<intptr_t>(alarm->GetSafeHwnd()), answer);
  EXPECT_TRUE(alarm->IsWindowVisible());
  // The owner is the library manager's window, which keeps the alarm window above it.
  EXPECT_EQ(manager->GetSafeHwnd(), ::GetWindow(alarm->GetSafeHwnd(), GW_OWNER));
}

}  // namespace
