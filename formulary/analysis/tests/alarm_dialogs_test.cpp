// The alarm's modal dialogs run as the manager runs them, against the
// recording host: the condition editor, the parameters, adding the page's
// stock to an alarm and the analysis of the records.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "formulary/analysis/AlarmAddStockDlg.h"
#include "formulary/analysis/AlarmAnalysisDlg.h"
#include "formulary/analysis/AlarmManager.h"
#include "formulary/analysis/AlarmParamDlg.h"
#include "formulary/analysis/AlarmResource.h"
#include "formulary/analysis/AlarmSetDlg.h"
#include "formulary/analysis/tests/alarm_support.h"
#include "formulary/engine/Expression.h"
#include "formulary/engine/SelectionCondition.h"
#include "formulary/engine/ValueNodes.h"
#include "platform/controls_test.h"

namespace {
using namespace alarm_test;
namespace pt = platform::test;

// Runs the alarm's modal dialogs by script: a test builds a dialog over data it owns, queues
// lambdas with Steps and calls DoModal, during which each lambda gets the handle of the window to
// work on. The lambdas act through control messages and keep what they read in captured locals,
// which the checks after DoModal compare once the window is gone. Message texts gather in boxes
// and requests to the host in host.calls, in the order they came. AlarmAnalysis adds records for
// the analysis dialog, which can also be filled and exported without being shown. The stocks are
// fixture members because conditions, blocks and the host refer to them by address.
class AlarmDialogs : public AlarmTest {
 protected:
  // The formula goes to the library's map inside a CExpValue and is not deleted here; the returned
  // pointer only lets a test name it later, as ChooseFormula(trade) does.
  CExpression* AddKind(const char* name, BYTE kind, const char* description = "") {
    CExpression* formula = new CExpression;
    formula->SetName(name);
    formula->m_cKind = kind;
    formula->m_strText = "C>O;";
    formula->m_strDescription = description;
    Library().formulas->AddValue(formula->GetKey(), new CExpValue(formula));
    return formula;
  }
  // State and mask are the same two bits, so other state bits of the row stay. The selection mark
  // is a separate value of the list and has to be set on its own for code that asks for the mark
  // instead of the selected row.
  static void Select(HWND list, int row) {
    ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetSelectionMark(list, row);
  }
  // Starting after row -1 includes row 0 in the search; the result is the first selected row, or
  // -1 when none is.
  static int Selected(HWND list) { return ListView_GetNextItem(list, -1, LVNI_SELECTED); }
  // Plays the drop of a stock on the dialog. The code's bytes go to the start of m_nValues, and
  // because SendMessage returns only after the dialog has handled them, the local drag object may
  // live on the stack. The answer is 0 for a repeated stock too, so a refusal must be read from
  // boxes or the row count.
  LRESULT Drop(HWND dialog, const StockUserInfo& stock) {
    CompileDragData drag;
    memcpy(drag.m_nValues, &stock.codeInfo, sizeof(CodeInfo));
    return SendMessage(dialog, RegisteredMessage(MessageId::CompileDragData), 0, reinterpret_cast<LPARAM>(&drag));
  }
  // The notice goes straight to the dialog, so it arrives even if the button is disabled and it
  // does not toggle a check box. Tests that care about the enabled state ask for it separately.
  static void Press(HWND dialog, int id) { SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  static void SetText(HWND dialog, int id, const char* text) { SetDlgItemText(dialog, id, text); }

  StockUserInfo a = MakeStock(0x1101, "600000", "浦发银行");
  StockUserInfo b = MakeStock(0x1201, "000002", "万科A");
  StockUserInfo c = MakeStock(0x1201, "000003", "三号");
};

// ---- the condition editor

TEST_F(AlarmDialogs, ChoosingAFormulaProposesItsNameAndATypedNameIsStored) {
  // Both formulas are added before LoadKindTrees, so that the trees it loads can hold them.
  AddKind("XG", KIND_SELECTION, "放量上涨");
  CExpression* trade = AddKind("JY", KIND_TRADING_SYSTEM);
  manager->LoadKindTrees();
  // A drop carries only the code, while the condition ends up holding &a; the host must know the
  // stock to lead from one to the other.
  host.Know(a);
  CAdvancedAlarmData condition;
  // The third argument is the stock to begin with. Null leaves the list empty, which is the state
  // in which OK has to be disabled.
  CDlgAlarmSet editor(nullptr, &condition, nullptr, nullptr);
  std::string proposed, view;
  bool okWithoutStocks = true;
  Steps({[&](HWND h) {
    HWND tree = pt::FindControl(h, kExpTabTreeId);
    ASSERT_NE(nullptr, tree);
    // the tree offers the condition formulas and trade systems
    HTREEITEM item = nullptr;
    // Looks at the roots and their direct children only. The name is matched as a prefix because
    // the label may hold more than the name.
    for (HTREEITEM root = TreeView_GetRoot(tree); root && !item; root = TreeView_GetNextSibling(tree, root))
      for (HTREEITEM child = TreeView_GetChild(tree, root); child; child = TreeView_GetNextSibling(tree, child))
        if (pt::TreeItemText(tree, child).find("XG") == 0) item = child;
    // A failed ASSERT leaves only this lambda, not the test around it.
    ASSERT_NE(nullptr, item);
    // The tree notifies the editor within this call, so the proposed name and the description can
    // be read right after it.
    TreeView_SelectItem(tree, item);
    proposed = pt::Text(GetDlgItem(h, IDC_ALARM_NAME));
    view = pt::Text(GetDlgItem(h, IDC_ALARM_VIEW + 1));
    okWithoutStocks = IsWindowEnabled(GetDlgItem(h, IDOK)) != FALSE;
    // The drop is what enables OK: okWithoutStocks was read before it, the next check of IDOK
    // comes after it.
    EXPECT_EQ(0, Drop(h, a));
    SetText(h, IDC_ALARM_NAME, "我的预警");
    // CheckDlgButton sends no click notice, so the cleared sound flag in the result shows that OK
    // reads the box itself.
    CheckDlgButton(h, IDC_ALARM_SOUND_CHECK, BST_UNCHECKED);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, IDOK)));
    Press(h, IDOK);
  }});
  EXPECT_EQ(IDOK, editor.DoModal());
  EXPECT_EQ("XG系统", proposed);
  EXPECT_EQ("放量上涨", view);
  EXPECT_FALSE(okWithoutStocks) << "OK wants a stock or a block";
  EXPECT_EQ("我的预警", std::string(condition.m_strName));
  ASSERT_NE(nullptr, condition.m_pSingle);
  EXPECT_EQ("XG", std::string(condition.m_pSingle->m_strName));
  EXPECT_EQ(KIND_SELECTION, condition.m_pSingle->m_nKind);
  EXPECT_EQ(8, condition.m_pSingle->m_item.m_cType);
  EXPECT_EQ(kAlarmKindSingle, condition.m_nKind);
  EXPECT_EQ((AlarmStocks{&a}), condition.m_stocks);
  // ALARM_SOUND is the one bit that differs from kDefaultAlarmFlags, since its box is the one that
  // was cleared.
  EXPECT_EQ(kDefaultAlarmFlags & ~ALARM_SOUND, condition.m_wFlags) << "the boxes set their bits, the others stay";

  // A trade system compares with 9.
  CDlgAlarmSet other(nullptr, &condition, nullptr, nullptr);
  // This editor is never shown: choosing a formula fills the working condition without a window
  // and without OK.
  other.ChooseFormula(trade);
  ASSERT_NE(nullptr, other.WorkingSingle());
  EXPECT_EQ(9, other.WorkingSingle()->m_item.m_cType);
}

TEST_F(AlarmDialogs, TheEditorRefusesARepeatedStockAndATakenName) {
  host.Know(a);
  CDlgAlarmMan* alarm = MakeAlarmManager(manager);
  auto taken = std::make_unique<CAdvancedAlarmData>();
  taken->m_strName = "Alpha";
  alarm->AppendCondition(std::move(taken));
  CAdvancedAlarmData condition;
  // Differs from the stored "Alpha" in letter case alone, so the refusal below shows that the name
  // check ignores case.
  condition.m_strName = "ALPHA";
  // The stock a is handed over as the first one, which gives the list its single row and makes the
  // later drop of a a repetition.
  CDlgAlarmSet editor(alarm, &condition, &a, alarm->GetSafeHwnd());
  editor.SetMode(kAlarmSetNew);
  int rows = 0, highlighted = -1;
  bool stayed = false;
  // The first step ends with a refused OK and leaves the dialog open; the second runs in the same
  // dialog and gives a free name, which lets DoModal return.
  Steps({[&](HWND h) {
           HWND list = GetDlgItem(h, IDC_ALARM_STOCKS);
           rows = ListView_GetItemCount(list);
           // The zeroed structure leaves iItem at 0, so the image read is that of the first row.
           LVITEM item = {};
           item.mask = LVIF_IMAGE;
           ListView_GetItem(list, &item);
           highlighted = item.iImage;
           // The repeated stock is answered with 0 like a new one; the refusal shows in the first
           // message and in the row count staying at 1.
           EXPECT_EQ(0, Drop(h, a));
           EXPECT_EQ(1, ListView_GetItemCount(list));
           Press(h, IDOK);
           stayed = IsWindow(h) != FALSE;
         },
         [&](HWND h) {
           SetText(h, IDC_ALARM_NAME, "Beta");
           Press(h, IDOK);
         }});
  EXPECT_EQ(IDOK, editor.DoModal());
  EXPECT_EQ(1, rows);
  EXPECT_EQ(kAlarmImageNew, highlighted) << "the first stock's row is highlighted";
  ASSERT_EQ(2u, boxes.size());
  EXPECT_EQ("已包含股票600000.", boxes[0]);
  EXPECT_EQ("预警名重复,请从新输入!", boxes[1]);
  EXPECT_TRUE(stayed);
  EXPECT_EQ("Beta", std::string(condition.m_strName));
}

TEST_F(AlarmDialogs, DeletingAStockSelectsTheRowThatTookItsPlace) {
  CAdvancedAlarmData condition;
  condition.m_strName = "三只";
  condition.m_stocks = {&a, &b, &c};
  CDlgAlarmSet editor(nullptr, &condition, nullptr, nullptr);
  std::vector<int> selected;
  std::vector<std::string> left;
  Steps({[&](HWND h) {
    HWND list = GetDlgItem(h, IDC_ALARM_STOCKS);
    // The rows are a, b, c. Deleting row 1 takes b away, and c moves up to row 1 and is selected.
    // Deleting row 1 again leaves only a, so there is no row 1 any more and the selection falls
    // back to row 0; hence {1, 0}.
    Select(list, 1);
    Press(h, IDC_ALARM_STOCK_DELETE);
    selected.push_back(Selected(list));
    Select(list, 1);
    Press(h, IDC_ALARM_STOCK_DELETE);
    selected.push_back(Selected(list));
    char text[16] = {};
    ListView_GetItemText(list, 0, 0, text, sizeof text);
    left.push_back(text);
    // Leaving by cancel after two deletions checks that the editor works on its own list and not
    // on condition.m_stocks.
    Press(h, IDCANCEL);
  }});
  EXPECT_EQ(IDCANCEL, editor.DoModal());
  EXPECT_EQ((std::vector<int>{1, 0}), selected);
  EXPECT_EQ((std::vector<std::string>{"600000"}), left);
  EXPECT_EQ((AlarmStocks{&a, &b, &c}), condition.m_stocks) << "cancel leaves the condition as it was";
}

TEST_F(AlarmDialogs, InBlockModeKeysStayInTheDialogAndTheBlockGivesTheStocks) {
  host.blocks["自选股"] = {&a, &b};
  host.blocks["空板块"] = {};
  CAdvancedAlarmData condition;
  condition.m_strName = "板块";
  // The condition starts with a stock outside the block, so the final {&a, &b} shows that the
  // block's stocks replace the old list instead of joining it.
  condition.m_stocks = {&c};
  CDlgAlarmSet editor(nullptr, &condition, nullptr, nullptr);
  size_t offersBefore = 0, offersAfter = 0;
  int rows = -1;
  Steps({[&](HWND h) {
    // Both lines are needed: this one changes the box without a notice, the next sends the notice
    // without changing the box.
    CheckDlgButton(h, IDC_ALARM_BLOCK_CHECK, BST_CHECKED);
    Press(h, IDC_ALARM_BLOCK_CHECK);
    HWND combo = GetDlgItem(h, IDC_ALARM_BLOCKS);
    EXPECT_TRUE(IsWindowEnabled(combo));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, IDC_ALARM_STOCK_ADD)));
    // Marks the end of the log before the key is typed, so that the loop below looks only at
    // requests caused by the key.
    offersBefore = host.calls.size();
    // The key goes to the window with the focus; the stock list is where typing could start the
    // keyboard wizard.
    SetFocus(GetDlgItem(h, IDC_ALARM_STOCKS));
    pt::Type("a");
    pt::Pump();
    // Counts the requests with code 23 made since the mark; each comparison adds 0 or 1.
    for (size_t i = offersBefore; i < host.calls.size(); i++) offersAfter += host.calls[i].first == 23;
    // The -1 makes the search cover the whole combo. CB_SELECTSTRING sends no CBN_SELCHANGE, so
    // the next line sends it by hand; without it the editor would not learn of the choice.
    SendMessage(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("自选股"));
    SendMessage(h, WM_COMMAND, MAKEWPARAM(IDC_ALARM_BLOCKS, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    // Read before OK: the list must already show the block's two stocks when the block is chosen.
    rows = ListView_GetItemCount(GetDlgItem(h, IDC_ALARM_STOCKS));
    Press(h, IDOK);
  }});
  EXPECT_EQ(IDOK, editor.DoModal());
  EXPECT_EQ(0u, offersAfter) << "no keyboard wizard in block mode";
  EXPECT_EQ(2, rows);
  EXPECT_EQ("自选股", std::string(condition.m_strBlock));
  EXPECT_EQ((AlarmStocks{&a, &b}), condition.m_stocks);
  EXPECT_TRUE(condition.m_wFlags & ALARM_BLOCK);
}

TEST_F(AlarmDialogs, TheCombinedConditionsOfUnionExpAreOffered) {
  // Union.exp: two entries, the second empty, after the archive header.
  {
    // The inner block ends the archive before the file, in reverse order of construction, so the
    // buffered bytes are written and the file is closed before LoadKindTrees.
    CFile file(SettingFolder() + "Union.exp", CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&file, CArchive::store);
    FormulaArchiveHeader header;
    // Must match the number of entries written below, the empty one included.
    header.m_nCount = 2;
    header.m_strMarker = "组合条件";
    header.Serialize(ar);
    UnionSelCondition stored;
    stored.m_strName = "放量";
    auto* group = new UnionSelConditionSub;
    group->m_strName = "下列条件同时成立";
    // The group is handed to stored here and is not deleted by the test.
    stored.m_pMembers->Add(group);
    // Each entry begins with a byte: 1 when a condition follows, 0 for an empty entry with nothing
    // behind it.
    ar << static_cast<BYTE>(1);
    stored.Serialize(ar);
    ar << static_cast<BYTE>(0);
  }
  manager->LoadKindTrees();
  host.Know(a);
  CAdvancedAlarmData condition;
  // With a stock present from the start OK can be pressed without a drop.
  condition.m_stocks = {&a};
  CDlgAlarmSet editor(nullptr, &condition, nullptr, nullptr);
  std::string name, view;
  Steps({[&](HWND h) {
    HWND tree = pt::FindControl(h, kExpTabTreeId);
    ASSERT_NE(nullptr, tree);
    HTREEITEM root = TreeView_GetRoot(tree);
    // An empty tree gives a null item, which the ASSERT reports, instead of a request for the
    // child of no root.
    HTREEITEM item = root ? TreeView_GetChild(tree, root) : nullptr;
    ASSERT_NE(nullptr, item) << "the root 组合条件 holds the stored condition";
    TreeView_SelectItem(tree, item);
    name = pt::Text(GetDlgItem(h, IDC_ALARM_NAME));
    view = pt::Text(GetDlgItem(h, IDC_ALARM_VIEW + 1));
    EXPECT_EQ(nullptr, TreeView_GetNextSibling(tree, item)) << "the empty entry adds nothing";
    Press(h, IDOK);
  }});
  EXPECT_EQ(IDOK, editor.DoModal());
  EXPECT_EQ("放量系统", name);
  EXPECT_EQ("1.下列条件同时成立\r\n", view);
  EXPECT_EQ(kAlarmKindUnion, condition.m_nKind);
  ASSERT_NE(nullptr, condition.m_pUnion);
  EXPECT_EQ("放量", std::string(condition.m_pUnion->m_strName));
  EXPECT_EQ(nullptr, condition.m_pSingle);
}

// ---- the parameters

TEST_F(AlarmDialogs, ThePeriodArrowsWrapRoundAndOkTakesTheTexts) {
  CAdvancedAlarmData one;
  CDlgAlarmParamSet single(&one, -1, 0, nullptr);
  // Set before wrapping is built, so that it starts from the shortest period.
  AlarmCalcPeriod = 1;
  CDlgAlarmParamSet wrapping(&one, -1, 0, nullptr);
  // A positive step shortens the period: one below 1 goes round to kLongestAlarmPeriod, and one
  // above that comes back to 1.
  wrapping.StepPeriod(1);  // the down arrow
  EXPECT_EQ(kLongestAlarmPeriod, wrapping.Period());
  wrapping.StepPeriod(-1);  // the up arrow
  EXPECT_EQ(1, wrapping.Period());

  // List mode: a shared sound goes to every condition.
  std::vector<std::unique_ptr<CAdvancedAlarmData>> conditions;
  conditions.push_back(std::make_unique<CAdvancedAlarmData>());
  conditions.push_back(std::make_unique<CAdvancedAlarmData>());
  conditions[1]->m_strSound = "second.wav";
  // Index 1 picks the condition whose sound is shown, here second.wav. The options hold only
  // ALARMOPT_SAVE_RECORDS, so the share box must start cleared and the save box set.
  CDlgAlarmParamSet list(&conditions, 1, ALARMOPT_SAVE_RECORDS, nullptr);
  std::string shownSound;
  bool shareBox = true, saveBox = false;
  Steps({[&](HWND h) {
    shownSound = pt::Text(GetDlgItem(h, IDC_ALARM_SOUND_FILE));
    shareBox = IsDlgButtonChecked(h, IDC_ALARM_SHARE_SOUND) == BST_CHECKED;
    saveBox = IsDlgButtonChecked(h, IDC_ALARM_SAVE_RECORDS) == BST_CHECKED;
    SetText(h, IDC_ALARM_SOUND_FILE, "ding.wav");
    // The blanks around the number are accepted: the period becomes 30.
    SetText(h, IDC_ALARM_PERIOD_EDIT, " 30 ");
    CheckDlgButton(h, IDC_ALARM_SHARE_SOUND, BST_CHECKED);
    Press(h, IDOK);
  }});
  EXPECT_EQ(IDOK, list.DoModal());
  EXPECT_EQ("second.wav", shownSound);
  EXPECT_FALSE(shareBox);
  EXPECT_TRUE(saveBox);
  EXPECT_TRUE(list.ShareSound());
  EXPECT_EQ(30, AlarmCalcPeriod);
  // The dialog was opened on the second condition, yet with sharing on the first one takes
  // ding.wav as well.
  for (auto& condition : conditions) EXPECT_EQ("ding.wav", std::string(condition->m_strSound));

  // Single mode: the boxes are off and disabled; only the condition's sound.
  bool enabled = true;
  // The index -1 given to the constructor stands for a dialog over one condition, where there is
  // no list to share a sound with.
  Steps({[&](HWND h) {
    enabled = IsWindowEnabled(GetDlgItem(h, IDC_ALARM_SHARE_SOUND)) != FALSE;
    SetText(h, IDC_ALARM_SOUND_FILE, "own.wav");
    SetText(h, IDC_ALARM_PERIOD_EDIT, "12");
    Press(h, IDOK);
  }});
  EXPECT_EQ(IDOK, single.DoModal());
  EXPECT_FALSE(enabled);
  EXPECT_EQ("own.wav", std::string(one.m_strSound));
  EXPECT_EQ(12, AlarmCalcPeriod);
}

// A period that is no whole number of seconds from 1 to 86400 is refused
// with a message naming the field; the dialog stays open with the text, and
// neither the period nor the sound file is taken.
TEST_F(AlarmDialogs, APeriodThatIsNoWholeNumberOfSecondsIsRefusedAndKept) {
  // "abc" and the empty text hold no number, 0 and 86401 lie just outside the range, "12x" has a
  // rest after the number, "-5" is negative and "1.5" is not whole.
  for (const char* typed : {"abc", "", "0", "86401", "12x", "-5", "1.5"}) {
    // The period is global and boxes gathers messages, so both are reset in each round; otherwise
    // a round would see what the one before it left.
    AlarmCalcPeriod = 7;
    boxes.clear();
    CAdvancedAlarmData one;
    one.m_strSound = "old.wav";
    CDlgAlarmParamSet dialog(&one, -1, 0, nullptr);
    std::string kept;
    bool open = false;
    Steps({[&](HWND h) {
             // A usable sound goes in together with the bad period. As old.wav must remain, OK has
             // to check the period before it stores either value.
             SetText(h, IDC_ALARM_SOUND_FILE, "new.wav");
             SetText(h, IDC_ALARM_PERIOD_EDIT, typed);
             Press(h, IDOK);
           },
           [&](HWND h) {
             // Runs after the refused OK, in the same dialog, and ends it by cancel since the
             // typed text would be refused again.
             open = IsWindowVisible(h) != FALSE;
             kept = pt::Text(GetDlgItem(h, IDC_ALARM_PERIOD_EDIT));
             Press(h, IDCANCEL);
           }});
    EXPECT_EQ(IDCANCEL, dialog.DoModal()) << typed;
    EXPECT_TRUE(open) << typed;
    EXPECT_EQ(typed, kept);
    ASSERT_EQ(1u, boxes.size()) << typed;
    EXPECT_NE(std::string::npos, boxes[0].find("预警计算周期")) << boxes[0];
    EXPECT_EQ(7, AlarmCalcPeriod) << typed;
    EXPECT_EQ("old.wav", std::string(one.m_strSound)) << typed;
  }
}

// ---- adding the page's stock

TEST_F(AlarmDialogs, AddingOffersTheStockConditionsAndAddsThePagesStock) {
  host.Know(a);
  // The stock the dialog will add, as the host names it; its name and code also make up the
  // caption.
  host.selected = {&a};
  CDlgAlarmMan* alarm = MakeAlarmManager(manager);
  // The first condition has no stocks, the second is bound to a block and the third holds a
  // already. The block's condition is left out of the list, so row 1 is the condition with index
  // 2: rows and condition indexes differ.
  for (const char* name : {"甲", "板块", "乙"}) {
    auto condition = std::make_unique<CAdvancedAlarmData>();
    condition->m_strName = name;
    if (std::string(name) == "板块") condition->m_strBlock = "自选股";
    if (std::string(name) == "乙") condition->m_stocks = {&a};
    alarm->AppendCondition(std::move(condition));
  }
  CDlgAddStockToAlarm dialog(alarm, &host);
  std::string caption;
  int rows = 0;
  Steps({[&](HWND h) {
           caption = pt::Text(h);
           HWND list = GetDlgItem(h, IDC_ALARM_ADD_LIST);
           rows = ListView_GetItemCount(list);
           EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, IDOK)));
           // 乙 holds the stock already: told, and the dialog stays
           Select(list, 1);
           // Select only changes the row's state; the mouse notice is built by hand with the
           // list's handle, id and code, as the control would send it.
           NMITEMACTIVATE click = {};
           click.hdr.hwndFrom = list;
           click.hdr.idFrom = IDC_ALARM_ADD_LIST;
           click.hdr.code = NM_DBLCLK;
           click.iItem = 1;
           SendMessage(h, WM_NOTIFY, IDC_ALARM_ADD_LIST, reinterpret_cast<LPARAM>(&click));
           EXPECT_TRUE(IsWindow(h));
         },
         [&](HWND h) {
           HWND list = GetDlgItem(h, IDC_ALARM_ADD_LIST);
           Select(list, 0);
           NMITEMACTIVATE click = {};
           click.hdr.hwndFrom = list;
           click.hdr.idFrom = IDC_ALARM_ADD_LIST;
           // A single click on a row is enough to enable OK, while the double click in the first
           // step tried to add at once.
           click.hdr.code = NM_CLICK;
           click.iItem = 0;
           SendMessage(h, WM_NOTIFY, IDC_ALARM_ADD_LIST, reinterpret_cast<LPARAM>(&click));
           EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, IDOK)));
           CheckDlgButton(h, IDC_ALARM_ADD_AND_START, BST_CHECKED);
           Press(h, IDOK);
         }});
  EXPECT_EQ(IDOK, dialog.DoModal());
  EXPECT_EQ("将股票浦发银行(600000)加入预警", caption);
  EXPECT_EQ(2, rows) << "the block's condition is not offered";
  ASSERT_EQ(2u, boxes.size());
  EXPECT_EQ("所选择的预警已包含股票600000,请重新选择预警!", boxes[0]);
  EXPECT_EQ("成功加入，并且启动了预警系统!", boxes[1]);
  // The condition at index 0 had no stocks before, so its one stock came from this dialog.
  EXPECT_EQ((AlarmStocks{&a}), alarm->Conditions()[0]->m_stocks);
  EXPECT_TRUE(IsAlarmRunning()) << "加入同时并启动 starts alarming";
  // The dialog started the alarm, so the test ends it before the fixture is taken down.
  alarm->StopAlarm();
}

TEST_F(AlarmDialogs, RequestOneThousandSaysWhenThePageHasNoStock) {
  ExpressRequest request;
  request.Init(0x1000);
  // No step is queued for this call: without a selected stock there is only the message, and no
  // dialog opens. The request's address travels as an integer.
  EXPECT_EQ(0, QelOpenExpress(0, reinterpret_cast<intptr_t>(&request)));
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ("没有加入！", boxes[0]);
  ASSERT_NE(nullptr, GetAlarmManager()) << "the manager is made, hidden";
  EXPECT_FALSE(GetAlarmManager()->IsWindowVisible());

  // With a stock, 新建 hands it to a new condition's editor.
  host.Know(a);
  host.selected = {&a};
  std::vector<std::string> titles;
  // The two steps get different windows: the first is the dialog for adding, whose button opens
  // the condition editor, the second is that editor.
  Steps({[&](HWND h) { Press(h, IDC_ALARM_ADD_NEW); },
         [&](HWND h) {
           titles.push_back(pt::Text(h));
           // One row means that the page's stock came along into the new condition.
           titles.push_back(std::to_string(ListView_GetItemCount(GetDlgItem(h, IDC_ALARM_STOCKS))));
           Press(h, IDCANCEL);
         }});
  EXPECT_EQ(0, QelOpenExpress(0, reinterpret_cast<intptr_t>(&request)));
  EXPECT_EQ((std::vector<std::string>{"预警条件设定", "1"}), titles);
}

// ---- the analysis

class AlarmAnalysis : public AlarmDialogs {
 protected:
  // The time packs month, day, hour and minute into one number without a year: 12311030 is 31
  // December 10:30, and 1011030 is 1 January 10:30, the month's leading zero being dropped.
  void AddRecord(const char* code, const char* condition, int time, std::vector<double> averages,
                 const char* description = "") {
    auto record = std::make_unique<AlarmDisplayData>();
    record->m_code = MakeStock(0x1101, code, "").codeInfo;
    record->m_strCondition = condition;
    record->m_nTime = time;
    record->m_averages = std::move(averages);
    record->m_strDescription = description;
    records.push_back(std::move(record));
  }
  // The dialogs get the address of this list, and the numbers in Shown() are positions in it, so
  // records are added before the dialog is built.
  CDlgAlarmAnalysis::Records records;
};

TEST_F(AlarmAnalysis, TheFiltersChooseTheRowsAndDatesGoByMonthAndDay) {
  AddRecord("600000", "甲", 12311030, {});
  AddRecord("000002", "乙", 1011030, {1.5});
  AddRecord("600000", "乙", 6151030, {1.5, 2.5}, "a\r\nb");
  // The third argument is the condition to begin with; of the three records it lets through 1 and
  // 2.
  CDlgAlarmAnalysis analysis(&records, nullptr, "乙");
  std::string combo;
  std::vector<std::vector<int>> shown;
  std::string description;
  Steps({[&](HWND h) {
    combo = pt::Text(GetDlgItem(h, IDC_ANALYSIS_CONDITIONS));
    shown.push_back(analysis.Shown());
    char text[64] = {};
    // Column 6 is the description. Row 1 shows record 2, whose line break appears as " ;" because
    // a list row has one line.
    ListView_GetItemText(GetDlgItem(h, IDC_ANALYSIS_LIST), 1, 6, text, sizeof text);
    description = text;
    // Setting a filter does not refill the rows here; the FillList after it does. The bounds -1,
    // -1 set no limit on the date.
    analysis.SetConditionFilter(kAllAlarmConditions);
    analysis.FillList(-1, -1);
    shown.push_back(analysis.Shown());
    // 1 January to 30 June: the December record falls outside
    analysis.FillList(1010000, 6302359);
    shown.push_back(analysis.Shown());
    // The condition filter is still at all and the dates are open again, so only the code decides:
    // records 0 and 2 carry 600000.
    analysis.SetStockFilter("600000");
    analysis.FillList(-1, -1);
    shown.push_back(analysis.Shown());
    Press(h, IDCANCEL);
  }});
  analysis.DoModal();
  EXPECT_EQ("所有条件", combo) << "the combo shows all while the list shows one condition";
  EXPECT_EQ((std::vector<std::vector<int>>{{1, 2}, {0, 1, 2}, {1, 2}, {0, 2}}), shown);
  EXPECT_EQ("a ;b", description);
}

TEST_F(AlarmAnalysis, AnEndPickedAfterTodayPutsThePickersBack) {
  AddRecord("600000", "甲", 3051030, {});
  CDlgAlarmAnalysis analysis(&records, nullptr);
  // Replaces the clock with 15 June 23:59, so the result does not depend on the day the test runs.
  analysis.today = [] { return 6152359; };
  int lower = 0, upper = 0;
  Steps({[&](HWND h) {
    SYSTEMTIME start = {}, end = {};
    // The pickers need a full date, but the bounds hold no year.
    start.wYear = end.wYear = 2026;
    start.wMonth = 3;
    start.wDay = 1;
    end.wMonth = 3;
    end.wDay = 31;
    SendDlgItemMessage(h, IDC_ANALYSIS_START, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&start));
    SendDlgItemMessage(h, IDC_ANALYSIS_END, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&end));
    analysis.TakePickedRange(false);
    // The start day counts from 00:00 and the end day up to 23:59, so 1 to 31 March becomes
    // 3010000 to 3312359.
    EXPECT_EQ(3010000, analysis.LowerBound());
    EXPECT_EQ(3312359, analysis.UpperBound());
    // The end is now 31 July, 7312359, later than today's 6152359. The whole picked range is
    // dropped and the March bounds stay.
    end.wMonth = 7;
    SendDlgItemMessage(h, IDC_ANALYSIS_END, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&end));
    analysis.TakePickedRange(false);
    lower = analysis.LowerBound();
    upper = analysis.UpperBound();
    SYSTEMTIME back = {};
    SendDlgItemMessage(h, IDC_ANALYSIS_END, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&back));
    EXPECT_EQ(3, back.wMonth) << "the picker returns to the held range";
    Press(h, IDCANCEL);
  }});
  analysis.DoModal();
  EXPECT_EQ(3010000, lower);
  EXPECT_EQ(3312359, upper);
}

TEST_F(AlarmAnalysis, TheExportWritesOneLinePerShownRecord) {
  AddRecord("600000", "甲", 3070905, {1.5, 2.25}, "x\r\ny");
  AddRecord("000002", "乙", 3070906, {});
  CDlgAlarmAnalysis analysis(&records, nullptr);
  // Fills the shown rows without a window; Export writes these rows and not the record list as
  // such.
  analysis.FillList(-1, -1);
  const std::string path = Setting("out.txt");
  ASSERT_TRUE(analysis.Export(path.c_str()));
  // Averages are written with two decimals and a missing one leaves its field empty, so the tabs
  // stay in place. The description keeps its own line break here, unlike in the list.
  EXPECT_EQ(
      "股票代码\t预警名称\t预警时间(月-日 时:分)\t五日平均\t十日平均\t二十日平均\t预警描述\r\n"
      "600000\t\t甲\t03-07 09:05\t\t1.50\t\t2.25\t\t\t\tx\r\ny\r\n"
      "000002\t\t乙\t03-07 09:06\t\t\t\t\t\t\t\t\r\n",
      ReadFile(path));
  // A file that cannot be created, here for want of its folder, is answered with false and not
  // with an exception that would end the test.
  EXPECT_FALSE(analysis.Export(Setting("no/such/folder.txt").c_str()));
}

}  // namespace
