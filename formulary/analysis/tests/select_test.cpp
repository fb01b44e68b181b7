// The selection tools: the profile of ranges and periods, Union.exp and the
// descriptions of combined conditions, and the dialogs run modally against
// a host window that records what they send, as the market program would
// get it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "formulary/analysis/AlarmManager.h"
#include "formulary/analysis/BlockAnalysis.h"
#include "formulary/analysis/BlockChart.h"
#include "formulary/analysis/ConditionDlg.h"
#include "formulary/analysis/FormulaBrowserDlg.h"
#include "formulary/analysis/IndicatorSelectDlg.h"
#include "formulary/analysis/IntelligentSelectDlg.h"
#include "formulary/manager/FormularyResource.h"
#include "formulary/manager/NotesDlg.h"
#include "formulary/analysis/ParamWizardEdit.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/ValueNodes.h"
#include "formulary/analysis/StockRange.h"
#include "formulary/analysis/UnionConditionDlg.h"
#include "formulary/analysis/UnionConditions.h"
#include "formulary/analysis/UniteAnalysis.h"
#include "formulary/engine/LineRecords.h"
#include "formulary/manager/AnalysisTools.h"
#include "formulary/manager/FormulaEditDlg.h"
#include "formulary/manager/FormulaEditView.h"
#include "formulary/manager/Formulary.h"
#include "formulary/manager/tests/own_library.h"
#include "formulary/manager/tests/support.h"
#include "platform/idtable.h"
#include "platform/paths.h"
#include "quotation/foundation/stocks/CodeInfo.h"

namespace {
namespace pt = platform::test;
using namespace formulary_test;

// Reads the whole file in binary, so zero bytes and line ends come back as they are on disk. A
// file that cannot be opened gives an empty string, just as an empty file does.
std::string Bytes(const std::string& path) {
  std::ifstream in(platform::NativePath(path.c_str()), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The period is 6 for each condition made here, and the second comparison value stays as the
// constructor leaves it. Callers pass the pointer on to NewUnion, which puts it in a group; no
// test deletes it.
SingleSelCondition* NewCondition(const char* name, int kind, const char* line, BYTE comparison, const char* value) {
  auto* condition = new SingleSelCondition;
  condition->m_strName = name;
  condition->m_nKind = kind;
  condition->m_wPeriod = 6;
  condition->m_strLine = line;
  condition->m_item.m_cType = comparison;
  condition->m_item.m_strValue1 = value;
  return condition;
}

// Makes a combined condition with exactly one group. The byte all ends up in m_cValue: 1 is
// described as 下列条件同时成立, 0 as 下列条件之一成立.
std::unique_ptr<UnionSelCondition> NewUnion(const char* name, std::vector<SingleSelCondition*> conditions, BYTE all) {
  auto made = std::make_unique<UnionSelCondition>();
  made->m_strName = name;
  auto* group = new UnionSelConditionSub;
  // Set before the group is passed to UnionGroupText, so that the name is made from a group that
  // already has its byte.
  group->m_cValue = all;
  group->m_strName = UnionGroupText(*group, true);
  for (SingleSelCondition* condition : conditions) group->m_pConditions->Add(condition);
  made->m_pMembers->Add(group);
  return made;
}

// Runs the steps at the modal loop's idle times, one each.
void Steps(std::vector<std::function<void(HWND)>> steps) {
  // The handler is held in a std::function, which may copy it. The counter is shared so that each
  // copy goes on from the same step.
  auto next = std::make_shared<size_t>(0);
  pt::SetModalHandler([steps, next](HWND modal) {
    // After the last step the handler does nothing more, so the steps themselves must close each
    // dialog they open; otherwise DoModal would not return.
    if (!modal || *next >= steps.size()) return;
    // The counter moves on before the step runs. A step that opens another modal dialog is still
    // on the stack when that dialog's loop becomes idle, and the loop then gets the next step and
    // not the same one again.
    steps[(*next)++](modal);
    // An empty message wakes the loop, so that it becomes idle again and the next step gets its
    // turn. The step may have destroyed the window, hence the check.
    if (IsWindow(modal)) PostMessage(modal, WM_NULL, 0, 0);
  });
}

// The market program as the dialogs see it: it records every "Compile
// Data" request and "Compile Drag Data" record and answers as set.
class SelectionHost : public CWnd {
 public:
  SelectionHost() { CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0); }
  // Destroyed here and not in the base class: messages sent while the window goes still reach this
  // class's WindowProc, and its lists still exist.
  ~SelectionHost() override { DestroyWindow(); }
  // Holds copies of the values a test looks at. The calculation request itself belongs to the
  // dialog that sends it and may be gone when the test reads the list.
  struct Request {
    WPARAM code;
    uint16_t flags;
    bool single, combined;
    std::string singleName;
  };
  std::vector<Request> requests;
  std::vector<std::pair<WPARAM, std::string>> drags;
  // The key must be exactly six characters long, because the lookup takes six characters of the
  // code field. The pointers refer to locals of the test.
  std::map<std::string, StockUserInfo*> stocks;  // by code text
  // The reply to each of the three requests that start a selection. A test sets 0 to play a
  // program that does not start it, which the dialogs report with kSelectionNotStarted.
  LRESULT startAnswer = 1;
  // Called in the middle of the dialog's SendMessage, while the request and the conditions it
  // points to still exist.
  std::function<void(const ConditionCalcRequest&)> onBatch;
  std::vector<size_t> shownCounts;

  // Searches from the end, so a repeated code gives its newest request, and a code that was not
  // sent gives null. The pointer leads into the vector and is valid only until another request is
  // recorded.
  const Request* Last(WPARAM code) const {
    for (auto at = requests.rbegin(); at != requests.rend(); ++at)
      if (at->code == code) return &*at;
    return nullptr;
  }
  int Count(WPARAM code) const {
    return (int)std::count_if(requests.begin(), requests.end(), [code](const Request& r) { return r.code == code; });
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Drag records go into a list of their own, so a test can count them apart from the requests.
    // The name is copied, since lParam belongs to the sender.
    if (message == RegisteredMessage(MessageId::CompileDragData)) {
      drags.push_back({wParam, reinterpret_cast<const CompileDragData*>(lParam)->m_szName});
      return 0;
    }
    if (message != RegisteredMessage(MessageId::CompileData)) return CWnd::WindowProc(message, wParam, lParam);
    Request request{wParam, 0, false, false, ""};
    // Only for these three codes is lParam read as a ConditionCalcRequest. Other codes send
    // something else in it, such as a CodeInfo or an array of stocks, and must not reach the cast
    // below.
    if ((wParam == SelectionCode::kSelect || wParam == SelectionCode::kBatch ||
         wParam == SelectionCode::kIndicatorSelect) &&
        lParam) {
      const auto* calc = reinterpret_cast<const ConditionCalcRequest*>(lParam);
      request.flags = calc->m_wFlags;
      request.single = calc->m_pSingle != nullptr;
      request.combined = calc->m_pCombined != nullptr;
      if (calc->m_pSingle) request.singleName = calc->m_pSingle->m_strName.GetString();
      if (wParam == SelectionCode::kBatch && onBatch) onBatch(*calc);
    }
    // Recorded whatever the code and the answer. That lets tests count notices answered with 0,
    // such as kStop, kDialogGone and kBlockManager.
    requests.push_back(request);
    switch (wParam) {
      case SelectionCode::kSelect:
      case SelectionCode::kBatch:
      case SelectionCode::kIndicatorSelect:
        return startAnswer;
      case SelectionCode::kStockOfCode: {
        const auto* code = reinterpret_cast<const CodeInfo*>(lParam);
        // The code is a field of fixed width, so the length is given instead of relying on a
        // terminating zero.
        auto found = stocks.find(std::string(code->code, 6));
        // The reply is the stock's address itself; a code the test has not entered gives 0, as for
        // a stock the program does not know.
        return found == stocks.end() ? 0 : reinterpret_cast<LRESULT>(found->second);
      }
      case SelectionCode::kShowStocks:
        // Keeps the size alone, because the array belongs to the sender and is not used after the
        // call.
        shownCounts.push_back((size_t) reinterpret_cast<CArray<StockUserInfo*, StockUserInfo*>*>(lParam)->GetSize());
        return 0;
      default:
        return 0;
    }
  }
};

// Copies at most the width of the code field and no terminating zero. For "AUTD" four characters
// are written and the rest of the field stays as StockUserInfo sets it up.
StockUserInfo MakeSelectStock(short type, const char* code) {
  StockUserInfo stock;
  stock.codeInfo.type = type;
  memcpy(stock.codeInfo.code, code, std::min<size_t>(strlen(code), sizeof stock.codeInfo.code));
  return stock;
}

// Each test runs with a library folder of its own and with the recording host as the library's
// host window. The host is a real window made with the fixture, since the dialogs reach it by its
// handle.
class SelectionTest : public OwnLibraryTest {
 protected:
  void SetUp() override {
    // A fatal failure inside a helper leaves only the helper. The macro makes SetUp stop too, so
    // the lines below do not work on a library that was not opened.
    ASSERT_NO_FATAL_FAILURE(OpenOwnLibrary("select"));
    RecordBoxes();
    Library().hostWindow = host.GetSafeHwnd();
    profile = SelectionProfilePath();
    blocks = folder_ + "/blocks/";
    // Sends the result blocks into the test's folder, where Bytes reads them. It has to be in the
    // profile before a dialog finishes a selection. It also means that the section already exists
    // in tests that read a profile without stored ranges.
    WritePrivateProfileString(kSelectionSection, "选股结果路径", (blocks).c_str(), profile);
  }
  void TearDown() override {
    // Cleared before the base class tears down, so that the library no longer names the host
    // window while that goes on.
    Library().hostWindow = nullptr;
    OwnLibraryTest::TearDown();
  }
  // Enters a formula into the library's map; the key is taken once name and kind are set. The
  // trees are not refreshed, so a test that picks the formula in a tree calls LoadKindTrees
  // afterwards.
  CExpValue* Add(const char* name, BYTE kind, const char* source) {
    CExpression* formula = new CExpression;
    formula->SetName(name);
    formula->m_cKind = kind;
    formula->m_strText = source;
    CExpValue* value = new CExpValue(formula);
    Library().formulas->AddValue(formula->GetKey(), value);
    return value;
  }
  // A wParam with just the id means the notice BN_CLICKED, which is 0. SendMessage returns when
  // the command is finished, so for a button that opens a modal dialog the step stays here until
  // that dialog closes.
  static void Press(HWND dialog, UINT id) { SendMessage(dialog, WM_COMMAND, id, 0); }
  // Also used on the formula browser and the indicator dialog, so these must give their tab
  // control the same id as CDlgCondition. When the item is not found, the ASSERT leaves this
  // helper only and the calling step goes on.
  static void SelectItem(HWND dialog, const std::string& text) {
    HWND tree = GetDlgItem(GetDlgItem(dialog, CDlgCondition::IDC_TABS), kExpTabTreeId);
    HTREEITEM item = FindTreeItem(tree, text);
    ASSERT_NE(nullptr, item) << text;
    TreeView_SelectItem(tree, item);
  }
  // Lists the entries of the drop-down part in their order, not the text in the edit part. An id
  // that is not in the dialog gives an empty list, because the count is then 0.
  static std::vector<std::string> ComboItems(HWND dialog, UINT id) {
    std::vector<std::string> items;
    HWND combo = GetDlgItem(dialog, id);
    for (int i = 0; i < (int)SendMessage(combo, CB_GETCOUNT, 0, 0); i++) {
      char text[128] = {};
      SendMessage(combo, CB_GETLBTEXT, i, (LPARAM)text);
      items.push_back(text);
    }
    return items;
  }
  // A progress report of the program: the done count, and a selected stock.
  static void Report(HWND dialog, int done, int total, StockUserInfo* selected) {
    // Both records may live on the stack, because SendMessage comes back only after the dialog has
    // dealt with them.
    ConditionResultItem item;
    item.m_pStock = selected;
    ConditionProgress progress;
    progress.m_nTotal = total;
    progress.m_nDone = done;
    // Null reports a stock that was examined but not selected: the done count moves on and the
    // number of selected stocks does not.
    progress.m_pResult = selected ? &item : nullptr;
    SendMessage(dialog, RegisteredMessage(MessageId::CompileData), SelectionCode::kProgress, (LPARAM)&progress);
  }

  SelectionHost host;
  CString profile;
  std::string blocks;
};

// ---- the profile

TEST(StockRanges, TheRangeTextKeepsASeparatorAfterEachEntryAndSkipsShortParts) {
  StockAreaList ranges;
  AddDefaultRanges(ranges);
  // The kinds are written in decimal: 4353 is 0x1101 and 4609 is 0x1201. The last entry has its
  // semicolon too.
  EXPECT_EQ(CString("4353,上证Ａ股;4609,深证Ａ股;"), FormatStockRanges(ranges));
  // In the second text "bad" has no comma and is skipped without ending the parse, the negative
  // kind -1 is kept, and the third field "more" is dropped. An empty text gives an empty list.
  struct Case {
    const char* text;
    std::vector<std::pair<int, std::string>> areas;
  } cases[] = {
      {"4353,上证Ａ股;4609,深证Ａ股;", {{4353, "上证Ａ股"}, {4609, "深证Ａ股"}}},
      {"33024,黄金现货;bad;-1,自选板块,more;", {{33024, "黄金现货"}, {-1, "自选板块"}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    StockAreaList parsed;
    ParseStockRanges(c.text, parsed);
    std::vector<std::pair<int, std::string>> got;
    for (const auto& area : parsed) got.push_back({area->kind, area->name.GetString()});
    EXPECT_EQ(c.areas, got) << c.text;
  }
  // An empty list is named as all kinds, not as an empty text.
  EXPECT_EQ(CString("所有品种"), RangeNamesText(StockAreaList()));
}

TEST_F(SelectionTest, TheProfileGivesTheDefaultRangeAndOptionsAndKeepsAPeriodWithoutHistoryAsZero) {
  // SetUp has written only the result path, so this read finds neither ranges nor options and must
  // fall back on the defaults: two ranges, the first of kind 0x1101, and options 64.
  SelectionProfile first = ReadSelectionProfile(profile);
  ASSERT_EQ(2u, first.ranges.size());
  EXPECT_EQ(0x1101, first.ranges[0]->kind);
  EXPECT_EQ(64, first.options);
  ConditionCalcRequest request;
  request.m_nEndDate = 20240105;
  request.m_wFlags = 0x40;
  StockAreaList ranges;
  ParseStockRanges("33024,黄金现货;", ranges);
  WriteSelectionProfile(profile, request, ranges);
  // Looks at the stored text before reading it back, since a writer and a reader with the same
  // mistake would agree with each other. The start date was not set and gives the 0 before the
  // semicolon.
  char time[64] = {};
  GetPrivateProfileString(kSelectionSection, "时间", "", time, sizeof time, profile);
  EXPECT_STREQ("0;20240105", time);
  SelectionProfile read = ReadSelectionProfile(profile);
  EXPECT_EQ(20240105, read.endDate);
  ASSERT_EQ(1u, read.ranges.size());
  EXPECT_EQ(CString("黄金现货"), read.ranges[0]->name);
}

TEST_F(SelectionTest, TheRangeDialogRefusesAStartAfterTheEndAcceptsTheSameDayAndTakesANewRange) {
  StockAreaList ranges;
  AddDefaultRanges(ranges);
  ConditionCalcRequest request;
  request.m_wFlags = ConditionCalcRequest::kHistoryPeriod;  // exact ex-rights clear
  request.m_nEndDate = 20240105;
  request.m_nStartDate = 20240106;
  // A value the step cannot produce, so a step that did not run fails the check below.
  int exact = -1;
  std::string rangeText;
  CDlgSetStockAndTime dialog(nullptr, &ranges, &request);
  Steps({
      [&](HWND h) {
        exact = (int)IsDlgButtonChecked(h, CDlgSetStockAndTime::IDC_EXACT);
        StockAreaList chosen;
        ParseStockRanges("33024,黄金现货;", chosen);
        // The list passed is a local of this step. The range is still written to the profile after
        // the step has ended, so the dialog must take over the content during the call and not
        // keep the address.
        SendMessage(h, RegisteredMessage(MessageId::CompileData), SelectionCode::kNewRange, (LPARAM)&chosen);
        rangeText = WindowText(GetDlgItem(h, CDlgSetStockAndTime::IDC_RANGE_TEXT));
        // The answer is the address of the caller's own list, the one handed to the constructor,
        // and not a copy.
        EXPECT_EQ((LRESULT)&ranges,
                  SendMessage(h, RegisteredMessage(MessageId::CompileData), SelectionCode::kCurrentRange, 0));
        Press(h, IDCANCEL);  // "确认&Q": a start one day late
      },
      [&](HWND h) {
        EXPECT_TRUE(IsWindowVisible(h)) << "the dialog stays open";
        SYSTEMTIME day{};
        // The hour is late on purpose: were the time of day compared, 23 o'clock on the 5th would
        // come after an end date of the 5th and be refused.
        day.wYear = 2024, day.wMonth = 1, day.wDay = 5, day.wHour = 23;
        DateTime_SetSystemtime(GetDlgItem(h, CDlgSetStockAndTime::IDC_START), GDT_VALID, &day);
        // The confirming button has the id IDCANCEL in this dialog, which is why the same press
        // ends DoModal with IDOK once the dates are in order.
        Press(h, IDCANCEL);
      },
  });
  EXPECT_EQ(IDOK, dialog.DoModal());
  EXPECT_EQ(BST_CHECKED, exact) << "shown ticked while the bit is clear";
  // Exactly one box for two presses: the start on the 6th is refused, and the same day for start
  // and end is taken without a question.
  EXPECT_EQ((std::vector<std::string>{"起始时间设置错误。"}), boxes);
  EXPECT_EQ("黄金现货", rangeText);
  EXPECT_EQ(20240105, request.m_nStartDate);
  // The tick and the bit are opposites. The box was left ticked, so the bit must still be clear
  // after the dialog has written its settings back.
  EXPECT_EQ(0, request.m_wFlags & ConditionCalcRequest::kExactExRights);
  char stored[128] = {};
  GetPrivateProfileString(kSelectionSection, "股票范围", "", stored, sizeof stored, profile);
  EXPECT_STREQ("33024,黄金现货;", stored);
}

// ---- combined conditions

TEST_F(SelectionTest, UnionFileHoldsItsCountOfPresenceBytesAndReadsBackWhatWasStored) {
  auto first = NewUnion("A_B", {NewCondition("A", 1, "DIF", COMPARE_GREATER, "0"), NewCondition("B", 2, "", 8, "")}, 1);
  auto second = NewUnion("F", {NewCondition("当前<基本面/行情>选股", 18, "11151", COMPARE_LESS, "5")}, 0);
  const CString path = UnionFilePath();
  // The null entry in the middle is part of what is stored: it counts as one of three entries but
  // has no content, so reading gives two conditions.
  ASSERT_TRUE(SaveUnionFile(path, {first.get(), nullptr, second.get()}));
  const std::string bytes = Bytes(path.GetString());
  // Makes sure that both four-byte numbers are there before they are read straight out of the
  // string.
  ASSERT_GE(bytes.size(), 8u);
  EXPECT_EQ(3, *reinterpret_cast<const int32_t*>(bytes.data()));
  // The second number marks the format. It is 0x05F5E4E9, so the byte at offset 4 is 0xE9.
  EXPECT_EQ(100001001, *reinterpret_cast<const int32_t*>(bytes.data() + 4));
  UnionConditionList read;
  ASSERT_TRUE(LoadUnionFile(path, read));
  ASSERT_EQ(2u, read.size()) << "the empty entry holds nothing";
  EXPECT_EQ(CString("A_B"), read[0]->m_strName);
  ASSERT_EQ(2, read[0]->m_pMembers->GetAt(0)->m_pConditions->GetSize());
  EXPECT_EQ(CString("DIF"), read[0]->m_pMembers->GetAt(0)->m_pConditions->GetAt(0)->m_strLine);
  EXPECT_EQ(0, read[1]->m_pMembers->GetAt(0)->m_cValue);

  // another version, or no file, loads nothing
  std::string other = bytes;
  // Replaces that lowest byte, 0xE9, by 1 and leaves the rest of the file intact, so the number
  // alone can be the reason for refusing it.
  other[4] = 1;
  std::ofstream(platform::NativePath(path.GetString()), std::ios::binary) << other;
  UnionConditionList none;
  EXPECT_FALSE(LoadUnionFile(path, none));
  EXPECT_FALSE(LoadUnionFile(path + ".missing", none));
  // Both failed loads were given the same list, and neither may leave anything in it.
  EXPECT_TRUE(none.empty());
}

TEST_F(SelectionTest, AFieldConditionIsDescribedByTheFieldsNameWhileItKeepsTheId) {
  // The host's names are two maps deep: from the table's name to its fields, and from the field's
  // id to its title. Only pointers are stored, so the title and both maps must exist while the
  // description is made.
  CMapStringToPtr tables;
  CMapWordToPtr fields;
  CString title("流通股本");
  fields.SetAt(11151, &title);
  tables.SetAt("股本数据", &fields);
  Library().hostStringMap = &tables;
  auto condition = NewUnion("F", {NewCondition("当前<基本面/行情>选股", 18, "11151", COMPARE_LESS, "5")}, 1);
  const CString text = DescribeUnionCondition(condition.get());
  // the alarm shows the same text, the field by its stored id
  const CString alarm = CDlgAlarmMan::GetUnionText(condition.get());
  // Taken back before the checks and before the local maps go out of scope, since the library
  // state outlives this test's locals.
  Library().hostStringMap = nullptr;
  EXPECT_EQ(CString("1.下列条件同时成立\r\n1.1当前<基本面/行情>选股:[流通股本]小于5\r\n"), text);
  EXPECT_EQ(CString("1.下列条件同时成立\r\n1.1当前<基本面/行情>选股:[11151]小于5\r\n"), alarm);
  // The name is looked up for display alone. Were it written into the condition, the stored line
  // would no longer be the id 11151.
  EXPECT_EQ(CString("11151"), condition->m_pMembers->GetAt(0)->m_pConditions->GetAt(0)->m_strLine);
  EXPECT_EQ(CString(""), CDlgAlarmMan::GetUnionText(nullptr));
}

TEST_F(SelectionTest, TheOrCommandGivesTheGroupItsTextImageAndStoredByte) {
  UnionSelCondition condition;
  CDlgUnionConSelStock dialog(nullptr, &condition, true);
  std::string text;
  int image = -1;
  // One step is enough, because nothing here opens a further dialog of its own; the message boxes
  // are answered by the recording handler.
  Steps({[&](HWND h) {
    dialog.Tree().SelectItem(dialog.Tree().GetRootItem());
    Press(h, CDlgUnionConSelStock::IDC_OR);
    text = TreeItemText(dialog.Tree().GetSafeHwnd(), dialog.Tree().GetRootItem());
    int selected = 0;
    dialog.Tree().GetItemImage(dialog.Tree().GetRootItem(), image, selected);
    Press(h, IDOK);  // no name
    SetDlgItemText(h, CDlgUnionConSelStock::IDC_NAME, "或者");
    // The name is now there, so the check goes on to the next fault: a group without conditions.
    // The recorded box is not answered with Yes, so the dialog stays open and the last press has
    // to close it.
    Press(h, IDOK);  // no condition: asked, and OK is no Yes
    Press(h, IDCANCEL);
  }});
  dialog.DoModal();
  EXPECT_EQ("下列条件之一成立", text);
  EXPECT_EQ(45, image);
  // A new UnionSelCondition has no group, so this one was made by the dialog. It remains in the
  // condition although the dialog was left by IDCANCEL.
  ASSERT_EQ(1, condition.m_pMembers->GetSize());
  EXPECT_EQ(0, condition.m_pMembers->GetAt(0)->m_cValue);
  EXPECT_EQ((std::vector<std::string>{"名称不能为空！", "组合条件为空，确认是否删除？"}), boxes);
}

// ---- the formula browser's condition mode

TEST_F(SelectionTest, TheCombinedEditorAddsAConditionPickedInTheBrowser) {
  Add("XG", KIND_SELECTION, "C>O;");
  manager->LoadKindTrees();
  UnionSelCondition condition;
  CDlgUnionConSelStock dialog(nullptr, &condition, true);
  std::string caption;
  Steps({[&](HWND h) {
           dialog.Tree().SelectItem(dialog.Tree().GetRootItem());
           // Posted and not sent: this step returns first, and the browser opens from the dialog's
           // own loop. The next step then receives the browser as its window.
           PostMessage(h, WM_COMMAND, CDlgUnionConSelStock::IDC_ADD, 0);
         },
         [&](HWND browser) {
           char text[64] = {};
           GetWindowText(browser, text, sizeof text);
           caption = text;
           SelectItem(browser, "XG");
           Press(browser, IDOK);
         },
         [&](HWND h) { Press(h, IDCANCEL); }});
  dialog.DoModal();
  EXPECT_EQ("选择条件", caption);
  ASSERT_EQ(1, condition.m_pMembers->GetSize());
  ASSERT_EQ(1, condition.m_pMembers->GetAt(0)->m_pConditions->GetSize());
  const SingleSelCondition* added = condition.m_pMembers->GetAt(0)->m_pConditions->GetAt(0);
  // The browser's choice arrives as a condition in the selected group. A selection formula gives
  // its own signal, so line and value stay empty and the comparison is 8; the period is 6 without
  // being chosen.
  EXPECT_EQ(CString("XG"), added->m_strName);
  EXPECT_EQ(KIND_SELECTION, added->m_nKind);
  EXPECT_EQ(8, added->m_item.m_cType) << "a condition-selection formula's own signal";
  EXPECT_TRUE(added->m_strLine.IsEmpty());
  EXPECT_TRUE(added->m_item.m_strValue1.IsEmpty());
  EXPECT_EQ(6, added->m_wPeriod);
}

TEST_F(SelectionTest, ModifyingAConditionChangesItOnlyOnTheBrowsersOk) {
  Add("XG", KIND_SELECTION, "C>O;");
  Add("ONE", KIND_TECHNICAL, "C;");
  manager->LoadKindTrees();
  auto condition = NewUnion("U", {NewCondition("XG", KIND_SELECTION, "", 8, "")}, 1);
  CDlgUnionConSelStock dialog(nullptr, condition.get(), false);
  std::vector<std::string> texts;
  // Finds the first condition under the first group at the time of the call. The tree exists only
  // while the dialog runs, so this may be called from a step only.
  auto pickCondition = [&] {
    HTREEITEM group = dialog.Tree().GetRootItem();
    dialog.Tree().SelectItem(dialog.Tree().GetChildItem(group));
  };
  Steps({[&](HWND h) {
           pickCondition();
           PostMessage(h, WM_COMMAND, CDlgUnionConSelStock::IDC_MODIFY, 0);
         },
         [&](HWND browser) {
           SelectItem(browser, "ONE");
           Press(browser, IDCANCEL);
         },
         [&](HWND h) {
           // Reads the item that is still selected, so the selection has to remain on the
           // condition after the browser closes. The second IDC_MODIFY needs it there too.
           texts.push_back(TreeItemText(dialog.Tree().GetSafeHwnd(), dialog.Tree().GetSelectedItem()));
           PostMessage(h, WM_COMMAND, CDlgUnionConSelStock::IDC_MODIFY, 0);
         },
         [&](HWND browser) {
           SelectItem(browser, "ONE");
           // ONE is a technical formula and is compared with a value. Left empty, the field would
           // make the browser refuse the OK that follows.
           SetDlgItemText(browser, CDlgFormulaBrowser::IDC_FIRST, "7");
           Press(browser, IDOK);
         },
         [&](HWND h) {
           texts.push_back(TreeItemText(dialog.Tree().GetSafeHwnd(), dialog.Tree().GetSelectedItem()));
           Press(h, IDCANCEL);
         }});
  dialog.DoModal();
  // Fetched from the group after the dialog has ended, so the check holds whether the condition
  // was changed in place or replaced.
  const SingleSelCondition* changed = condition->m_pMembers->GetAt(0)->m_pConditions->GetAt(0);
  EXPECT_EQ(CString("ONE"), changed->m_strName);
  EXPECT_EQ(KIND_TECHNICAL, changed->m_nKind);
  EXPECT_EQ(CString("7"), changed->m_item.m_strValue1);
  ASSERT_EQ(2u, texts.size());
  EXPECT_NE(std::string::npos, texts[0].find("XG")) << "cancelled: as it was";
  EXPECT_NE(std::string::npos, texts[1].find("ONE")) << texts[1];
}

TEST_F(SelectionTest, TheBrowserOffersTheOtherLinesAsValuesAndStoresAnUnnamedLineEmpty) {
  Add("THREE", KIND_TECHNICAL, "L1:C;L2:O;L3:H;");
  Add("ONE", KIND_TECHNICAL, "C;");
  manager->LoadKindTrees();
  SingleSelCondition condition;
  condition.m_strName = "THREE";
  condition.m_nKind = KIND_TECHNICAL;
  condition.m_wPeriod = 7;
  condition.m_strLine = "L1";
  condition.m_item.m_cType = COMPARE_BETWEEN;
  // The comparison value is the name of a line, not a number; the browser must show it as such
  // when it opens.
  condition.m_item.m_strValue1 = "L3";
  CDlgFormulaBrowser browser(nullptr, &condition);
  std::vector<std::string> first, second, lines;
  std::string period, value;
  bool secondShown = false;
  Steps({[&](HWND h) {
    char shown[32] = {};
    GetDlgItemText(h, CDlgFormulaBrowser::IDC_FIRST, shown, sizeof shown);
    value = shown;
    secondShown = IsWindowVisible(GetDlgItem(h, CDlgFormulaBrowser::IDC_SECOND));
    lines = ComboItems(h, CDlgFormulaBrowser::IDC_LINE);
    // The values offered leave out L1, the line already chosen, because a line is not offered for
    // comparison with itself. The list of lines above still has all three.
    first = ComboItems(h, CDlgFormulaBrowser::IDC_FIRST);
    second = ComboItems(h, CDlgFormulaBrowser::IDC_SECOND);
    char text[32] = {};
    GetDlgItemText(h, CDlgFormulaBrowser::IDC_PERIOD, text, sizeof text);
    period = text;
    // Changing the formula changes which line names are accepted, so both values are replaced by
    // numbers before OK.
    SelectItem(h, "ONE");
    // ONE has no line L3 to compare with: 介于 takes two numbers
    SetDlgItemText(h, CDlgFormulaBrowser::IDC_FIRST, "1");
    SetDlgItemText(h, CDlgFormulaBrowser::IDC_SECOND, "2");
    Press(h, IDOK);
  }});
  EXPECT_EQ(IDOK, browser.DoModal());
  EXPECT_EQ((std::vector<std::string>{"L1", "L2", "L3"}), lines);
  EXPECT_EQ((std::vector<std::string>{"L2", "L3"}), first) << "the lines other than the chosen one";
  EXPECT_EQ((std::vector<std::string>{"L2", "L3"}), second);
  EXPECT_EQ("L3", value);
  EXPECT_TRUE(secondShown) << "介于 has a second value";
  EXPECT_EQ("周线", period);
  EXPECT_EQ(CString("ONE"), condition.m_strName);
  EXPECT_TRUE(condition.m_strLine.IsEmpty()) << "one unnamed line";

  // The browser is opened for a formula that the library does not hold. OK is refused with a box,
  // the second step closes the browser, and the condition keeps its old name.
  SingleSelCondition gone;
  gone.m_strName = "GONE";
  gone.m_nKind = KIND_TECHNICAL;
  CDlgFormulaBrowser refused(nullptr, &gone);
  Steps({[&](HWND h) { Press(h, IDOK); }, [&](HWND h) { Press(h, IDCANCEL); }});
  EXPECT_EQ(IDCANCEL, refused.DoModal());
  EXPECT_EQ(" 请选择一个公式! ", boxes.back()) << "a formula that is gone shows nothing picked";
  EXPECT_EQ(CString("GONE"), gone.m_strName);
}

// The condition picker takes a value compared with only as a number or
// another line of the list: an empty or mistyped one (and a second value of
// 介于) is named in a box, and the condition stays as it was.
TEST_F(SelectionTest, TheConditionPickerRefusesAValueThatIsNoNumberNorLine) {
  // Two lines, so that "L2" is a valid value beside the chosen L1.
  Add("TWO", KIND_TECHNICAL, "L1:C;L2:O;");
  manager->LoadKindTrees();
  // Blanks around a number are accepted and stored as typed, as " 7.5 " shows. COMPARE_BETWEEN
  // needs both values: with "1" and an empty or mistyped second value it is refused although the
  // first is good.
  const struct {
    BYTE type;
    const char* first;
    const char* second;
    bool taken;
  } cases[] = {
      {0, "", "", false},
      {0, "abc", "", false},
      {0, " 7.5 ", "", true},
      {0, "L2", "", true},
      {COMPARE_BETWEEN, "1", "", false},
      {COMPARE_BETWEEN, "1", "x", false},
      {COMPARE_BETWEEN, "1", "2", true},
  };
  for (const auto& c : cases) {
    SingleSelCondition condition;
    condition.m_strName = "TWO";
    condition.m_nKind = KIND_TECHNICAL;
    condition.m_strLine = "L1";
    condition.m_item.m_cType = c.type;
    // A text that none of the cases enters, so a refused OK that still changed the condition would
    // be seen.
    condition.m_item.m_strValue1 = "before";
    CDlgFormulaBrowser browser(nullptr, &condition);
    boxes.clear();
    Steps({[&](HWND h) {
             SetDlgItemText(h, CDlgFormulaBrowser::IDC_FIRST, c.first);
             SetDlgItemText(h, CDlgFormulaBrowser::IDC_SECOND, c.second);
             // When the value is taken, this ends the dialog and the second step does not run.
             // When it is refused, the second step closes the dialog and DoModal gives IDCANCEL,
             // which is how the two outcomes are told apart.
             Press(h, IDOK);
           },
           [&](HWND h) { Press(h, IDCANCEL); }});
    EXPECT_EQ(c.taken ? IDOK : IDCANCEL, browser.DoModal()) << c.first << "/" << c.second;
    EXPECT_EQ(c.taken ? std::vector<std::string>{} : std::vector<std::string>{"请输入合理的比较数值(数字或指标线)!"},
              boxes)
        << c.first << "/" << c.second;
    EXPECT_EQ(CString(c.taken ? c.first : "before"), condition.m_item.m_strValue1) << c.first << "/" << c.second;
  }
}

// ---- the formula picker

// A host that records what the picker sends it, whatever the message.
class PickerHost : public CWnd {
 public:
  PickerHost() { CreateEx(0, AfxRegisterWndClass(0), "picker host", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0); }
  ~PickerHost() override { DestroyWindow(); }
  struct Sent {
    bool drag;  // "Compile Drag Data", else "Compile Data"
    WPARAM wParam;
    LPARAM lParam;
  };
  std::vector<Sent> sent;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == RegisteredMessage(MessageId::CompileDragData) ||
        message == RegisteredMessage(MessageId::CompileData)) {
      // lParam is kept as the bare number and compared with an address or with -12; it is not
      // followed. Both kinds of message go into one list, so their order is kept as well.
      sent.push_back({message == RegisteredMessage(MessageId::CompileDragData), wParam, lParam});
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

std::vector<std::string> TreeTexts(HWND dialog) {
  HWND tree = GetDlgItem(GetDlgItem(dialog, CDlgFormulaBrowser::IDC_TABS), kExpTabTreeId);
  std::vector<std::string> texts;
  // A std::function, because the lambda calls itself. It goes along the siblings in a loop and
  // down to the children by recursion, so each item comes before its children, group items
  // included.
  std::function<void(HTREEITEM)> walk = [&](HTREEITEM item) {
    for (; item; item = TreeView_GetNextSibling(tree, item)) {
      texts.push_back(TreeItemText(tree, item));
      walk(TreeView_GetChild(tree, item));
    }
  };
  walk(TreeView_GetRoot(tree));
  return texts;
}

TEST_F(SelectionTest, TheToolsPickerOffersIndicatorsUnderItsTitleAndReturnsThePickedOne) {
  CExpValue* ma = Add("MA", KIND_TECHNICAL, "M:MA(C,5);");
  Add("XG", KIND_SELECTION, "C>O;");
  manager->LoadKindTrees();
  CString title("选择指标!");
  ExpressRequest request;
  request.Init(0x801);
  // The first pointer carries the window title in, the second brings the picked formula out.
  request.m_pFirst = &title;
  std::string caption;
  std::vector<std::string> offered;
  size_t boxesBefore = boxes.size();
  bool stayed = false;
  Steps({[&](HWND h) {
           char text[64] = {};
           GetWindowText(h, text, sizeof text);
           caption = text;
           offered = TreeTexts(h);
           // Nothing is picked yet, so this OK must be refused with one box and leave the window
           // open. The next step then picks in the same window.
           Press(h, IDOK);
           stayed = IsWindow(h) && IsWindowVisible(h);
         },
         [&](HWND h) {
           SelectItem(h, "MA");
           Press(h, IDOK);
         }});
  // The request travels as an integer that holds its address. The return value is 0 here and does
  // not tell what was picked; the result is in m_pSecond.
  EXPECT_EQ(0, QelOpenExpress(0, (intptr_t)&request));
  EXPECT_EQ("选择指标!", caption);
  EXPECT_NE(offered.end(), std::find(offered.begin(), offered.end(), "MA"));
  EXPECT_EQ(offered.end(), std::find(offered.begin(), offered.end(), "XG")) << "only the kinds of the code";
  ASSERT_EQ(boxesBefore + 1, boxes.size());
  EXPECT_EQ(" 请选择一个公式! ", boxes.back()) << "OK without a formula";
  EXPECT_TRUE(stayed);
  EXPECT_EQ(ma->GetExpression(), request.m_pSecond);

  // the formula the request comes with is picked already
  CExpValue* other = Add("EMA", KIND_TECHNICAL, "E:EMA(C,5);");
  manager->LoadKindTrees();
  request.Init(0x801);
  // Set after Init, as the formula to start with. The same field is overwritten with the result.
  request.m_pSecond = other->GetExpression();
  // OK alone must be enough, since the formula is already picked. Were it refused, the second step
  // would cancel, and the check below would find null instead of the formula.
  Steps({[&](HWND h) { Press(h, IDOK); }, [&](HWND h) { Press(h, IDCANCEL); }});
  QelOpenExpress(0, (intptr_t)&request);
  EXPECT_EQ(other->GetExpression(), request.m_pSecond);
  EXPECT_EQ(boxesBefore + 1, boxes.size()) << "no question";

  // cancelled: nothing comes back, not even the formula it came with
  request.Init(0x801);
  request.m_pSecond = other->GetExpression();
  Steps({[&](HWND h) {
    SelectItem(h, "MA");
    Press(h, IDCANCEL);
  }});
  QelOpenExpress(0, (intptr_t)&request);
  // The field held EMA's formula on entry, so null shows that a cancel clears it and does not just
  // leave it alone.
  EXPECT_EQ(nullptr, request.m_pSecond);
}

TEST_F(SelectionTest, APickerThatSendsToTheHostUsesTheReplyFormOnOkAndCancel) {
  CExpValue* ma = Add("MA", KIND_TECHNICAL, "M:MA(C,5);");
  // Marks MA as a formula of the main chart and leaves VR without the mark, so that a picker for
  // the main chart alone offers one and not the other.
  ma->GetExpression()->AddStyle(STYLE_MAIN_CHART);
  Add("VR", KIND_TECHNICAL, "V:VOL;");
  manager->LoadKindTrees();
  PickerHost picker;
  const struct {
    WORD code;
    bool ok;
    // The messages expected at the host, in order. On cancel 0x721 and 0x731 still send theirs,
    // with -12 in place of a formula, while 0x711 sends none; 0x801 sends none on OK either.
    std::vector<std::pair<bool, WPARAM>> sent;  // drag?, wParam
    bool tabs;
  } cases[] = {
      {0x711, true, {{true, 4100}}, false},
      {0x721, true, {{false, 29881}}, true},
      {0x731, true, {{false, 29882}}, true},
      {0x701, true, {{true, 4099}}, true},
      {0x721, false, {{false, 29881}}, true},
      {0x731, false, {{false, 29882}}, true},
      {0x711, false, {}, false},
      {0x801, true, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.code << (c.ok ? " OK" : " cancel"));
    picker.sent.clear();
    ExpressRequest request;
    request.Init(c.code);
    // The field is an int, so the window goes in as the id that platform::IdOf gives for it and
    // not as its handle.
    request.m_nValues[1] = (int)platform::IdOf(picker.GetSafeHwnd());
    int tabs = -1;
    std::vector<std::string> offered;
    Steps({[&](HWND h) {
      tabs = TabCtrl_GetItemCount(GetDlgItem(h, CDlgFormulaBrowser::IDC_TABS));
      offered = TreeTexts(h);
      SelectItem(h, "MA");
      Press(h, c.ok ? IDOK : IDCANCEL);
    }});
    OpenAnalysisTool(manager, 0, request);
    EXPECT_EQ(c.tabs ? 4 : 0, tabs) << "a picker that drags to the host has no filter tabs";
    EXPECT_EQ(c.tabs, std::find(offered.begin(), offered.end(), "VR") != offered.end())
        << "a picker that drags offers the main chart's formulas alone";
    // Fatal on purpose: the loop below reads both lists by the same index.
    ASSERT_EQ(c.sent.size(), picker.sent.size());
    for (size_t i = 0; i < c.sent.size(); ++i) {
      EXPECT_EQ(c.sent[i].first, picker.sent[i].drag);
      EXPECT_EQ(c.sent[i].second, picker.sent[i].wParam);
      // On OK lParam is the address of the picked formula, and on cancel the number -12, so a host
      // that waits for an answer can tell the two apart.
      EXPECT_EQ(c.ok ? (LPARAM)ma->GetExpression() : (LPARAM)-12, picker.sent[i].lParam);
    }
    // The bit decides: 0x801 & 0x800 is not 0, whereas 0x721 & 0x800 is 0. In the second case the
    // formula goes to the host by message and the request stays empty.
    EXPECT_EQ(c.ok && (c.code & 0x800) ? ma->GetExpression() : nullptr, request.m_pSecond)
        << "only a code with 0x800 takes the formula back";
  }
}

TEST_F(SelectionTest, TheBlockProjectTakesTheFormulaPickedInTheBrowser) {
  Add("MA", KIND_TECHNICAL, "M:MA(C,5);");
  manager->LoadKindTrees();
  ListColHandName column;
  column.name = "均线";
  CDlgAddProjectToBlock dialog(nullptr, column, "");
  std::string formula;
  bool enabled = false;
  Steps({[&](HWND h) {
           // 取消's press and double click do not close
           HWND cancel = GetDlgItem(h, CDlgAddProjectToBlock::IDC_CANCEL);
           // The notice is in the upper half of wParam. A dialog that looked at the id alone would
           // take the first of these for a click and close, and the steps after it would not find
           // it.
           for (WORD notice : {BN_HILITE, BN_UNHILITE, BN_DOUBLECLICKED})
             SendMessage(h, WM_COMMAND, MAKEWPARAM(CDlgAddProjectToBlock::IDC_CANCEL, notice), (LPARAM)cancel);
           // Posted, so that this step ends before the browser's own loop starts.
           PostMessage(h, WM_COMMAND, CDlgAddProjectToBlock::IDC_CHOOSE, 0);
         },
         [&](HWND browser) {
           SelectItem(browser, "MA");
           Press(browser, IDOK);
         },
         [&](HWND h) {
           char text[64] = {};
           GetDlgItemText(h, CDlgAddProjectToBlock::IDC_FORMULA, text, sizeof text);
           formula = text;
           // Read before the press below, because the window is gone after it.
           enabled = IsWindowEnabled(GetDlgItem(h, IDOK));
           Press(h, IDOK);
         }});
  EXPECT_EQ(IDOK, dialog.DoModal());
  EXPECT_EQ("MA", formula);
  EXPECT_TRUE(enabled) << "a name and a formula";
  EXPECT_EQ(CString("MA"), dialog.m_column.formula);
}

// Runs a step inside whatever loop dispatches its message.
class StepWindow : public CWnd {
 public:
  StepWindow() { CreateEx(0, AfxRegisterWndClass(0), "step", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0); }
  ~StepWindow() override { DestroyWindow(); }
  std::function<void()> step;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_APP && step) {
      // The step is taken out and cleared before it runs. The copy keeps the function alive while
      // it works, and another WM_APP that arrives in a nested loop finds nothing to run a second
      // time.
      auto run = step;
      step = nullptr;
      run();
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST_F(SelectionTest, TheBlockProjectsNewIndicatorIsTheFormulaTheEditorSaved) {
  ListColHandName column;
  column.name = "新线";
  CDlgAddProjectToBlock dialog(nullptr, column, "");
  StepWindow stepper;
  std::string formula, kept;
  bool inMap = false;
  // Only prepares the step: it names the formula, types the source and presses OK or cancel in the
  // editor. The work is done when stepper gets its WM_APP, at which time the editor must be open.
  auto saveIn = [&](const char* name, bool ok) {
    stepper.step = [this, name, ok] {
      CDlgFormulaEdit* editor = manager->GetEditor();
      ASSERT_NE(nullptr, editor);
      ASSERT_TRUE(editor->IsWindowVisible());
      editor->SetDlgItemText(IDC_EDIT_NAME, name);
      editor->GetEditorView()->SetWindowText("X:C;");
      editor->SendMessage(WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
    };
  };
  Steps({[&](HWND h) {
           saveIn("NEWLINE", false);
           // Has to be queued before the press: Press does not return until the editor is closed,
           // and the editor's loop is what picks this message up.
           stepper.PostMessage(WM_APP);
           Press(h, CDlgAddProjectToBlock::IDC_NEW);
           char text[64] = {};
           GetDlgItemText(h, CDlgAddProjectToBlock::IDC_FORMULA, text, sizeof text);
           kept = text;
           // The same name a second time. The first run was cancelled, so the formula found in the
           // map afterwards can come only from this one.
           saveIn("NEWLINE", true);
           stepper.PostMessage(WM_APP);
           Press(h, CDlgAddProjectToBlock::IDC_NEW);
           GetDlgItemText(h, CDlgAddProjectToBlock::IDC_FORMULA, text, sizeof text);
           formula = text;
           // Looked up while the dialog is still open, which shows that the editor itself put the
           // formula into the library and not the OK of the block project.
           CValue* found = nullptr;
           inMap = LookupExpression(Library().formulas, "NEWLINE", KIND_TECHNICAL, found) && found;
         },
         [&](HWND h) { Press(h, IDOK); }});
  EXPECT_EQ(IDOK, dialog.DoModal());
  EXPECT_EQ("", kept) << "a cancelled editor gives no formula";
  EXPECT_TRUE(inMap);
  EXPECT_EQ("NEWLINE", formula);
  EXPECT_EQ(CString("NEWLINE"), dialog.m_column.formula);
}

// Sends a button's press, release and double click notices, then its click.
void PressNoticesThenClick(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  ASSERT_NE(nullptr, button);
  // BN_CLICKED comes last. A dialog that acts on the id alone would act four times, so a count of
  // one proves that it looks at the notice.
  for (WORD notice : {BN_HILITE, BN_UNHILITE, BN_DOUBLECLICKED, BN_CLICKED})
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, notice), (LPARAM)button);
}

// ---- the condition dialog

TEST_F(SelectionTest, AFormulaSelectionRunsWritesTheResultBlocksShowsThemAndCloses) {
  Add("XG", KIND_SELECTION, "C>O;");
  manager->LoadKindTrees();
  StockUserInfo first = MakeSelectStock(0x8100, "AU9999"), second = MakeSelectStock(0x8200, "AUTD");
  CDlgCondition dialog(manager, 0, host.GetSafeHwnd(), "XG");
  std::string status;
  Steps({
      [&](HWND h) {
        EXPECT_EQ(KIND_SELECTION, dialog.CurrentKind()) << "the request's formula is picked";
        // the program's choice of a target block executes into it
        const char* block = "我的板块";
        // lParam is the address of the pointer and not the text itself. The message both names the
        // extra block and starts the selection, so the button below already reads as the one that
        // stops.
        SendMessage(h, RegisteredMessage(MessageId::CompileData), SelectionCode::kTargetBlock, (LPARAM)&block);
        EXPECT_EQ("中止选股&Z", WindowText(GetDlgItem(h, IDOK)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, CDlgCondition::IDC_SETTINGS)));
        // The done counts run 0, 1, 2 of 3 and so stand for the position of the stock just
        // examined. After the third report two of three are selected, and 2 / 3 gives the 66.67%
        // expected.
        Report(h, 0, 3, &first);
        Report(h, 1, 3, nullptr);
        Report(h, 2, 3, &second);
        status = WindowText(GetDlgItem(h, CDlgCondition::IDC_STATUS));
        // With results at hand this message also closes the dialog. It is the last step, so
        // DoModal returns only if that happens.
        SendMessage(h, RegisteredMessage(MessageId::CompileData), SelectionCode::kEnd, 0);
      },
  });
  dialog.DoModal();
  EXPECT_EQ("选中数: 2,选中比例: 66.67%", status);
  ASSERT_EQ(1, host.Count(SelectionCode::kSelect));
  // Both bits are masked out and compared at once: the one for a single condition must be set and
  // the one for a combined condition clear.
  EXPECT_EQ(ConditionCalcRequest::kSingle,
            host.requests[0].flags & (ConditionCalcRequest::kSingle | ConditionCalcRequest::kCombined));
  EXPECT_EQ("XG", host.requests[0].singleName);
  EXPECT_EQ(8, dialog.Settings().m_single.m_item.m_cType) << "a condition formula holds";
  // A block file begins with these four bytes, followed by the CodeInfo of each stock as it lies
  // in memory, in the order of selection. The length 4 is given because the literal contains
  // zeros, at which the string would otherwise end.
  std::string expected("\x78\x03\x00\x00", 4);
  for (const StockUserInfo* stock : {&first, &second})
    expected += std::string(reinterpret_cast<const char*>(&stock->codeInfo), sizeof(CodeInfo));
  EXPECT_EQ(expected, Bytes(blocks + "条件选股.blk"));
  // The chosen target block gets the same content as the standard result block; it is written in
  // addition to it and not in its place.
  EXPECT_EQ(expected, Bytes(blocks + "我的板块.blk"));
  ASSERT_EQ(1u, host.drags.size());
  EXPECT_EQ(4101u, host.drags[0].first);
  EXPECT_EQ("条件选股", host.drags[0].second);
  EXPECT_EQ(1, host.Count(SelectionCode::kDialogGone));
}

TEST_F(SelectionTest, AStoppedSelectionWithoutResultsStaysOpenAndWritesNoBlock) {
  Add("XG", KIND_SELECTION, "C>O;");
  manager->LoadKindTrees();
  CDlgCondition dialog(manager, 0, host.GetSafeHwnd(), "XG");
  std::string button, status;
  // Takes the place of the recording handler that SetUp installed, because the question about
  // stopping must be answered with Yes here. It still adds each text to boxes.
  pt::SetMessageBoxHandler([this](const std::string& text, const std::string&, UINT) {
    boxes.push_back(text);
    return IDYES;
  });
  Steps({
      [&](HWND h) {
        // The same button starts and stops: the first press sends the selection, the second asks.
        // After Yes the button is back to its starting text at once, before the program reports
        // the end.
        Press(h, IDOK);
        Press(h, IDOK);  // stop: asked, answered Yes
        button = WindowText(GetDlgItem(h, IDOK));
        // The program's end message after a stop. No stock was reported, so the dialog stays open,
        // and the step has to close it itself.
        SendMessage(h, RegisteredMessage(MessageId::CompileData), SelectionCode::kEnd, 0);
        status = WindowText(GetDlgItem(h, CDlgCondition::IDC_STATUS));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, CDlgCondition::IDC_SETTINGS)));
        Press(h, IDCANCEL);
      },
  });
  dialog.DoModal();
  EXPECT_EQ((std::vector<std::string>{"是否中止选股？"}), boxes);
  EXPECT_EQ("执行选股&Z", button);
  EXPECT_EQ(0u, status.find("选股中止!"));
  EXPECT_EQ(1, host.Count(SelectionCode::kStop));
  // Bytes gives an empty string for a file that does not exist, so this holds whether the block is
  // absent or empty.
  EXPECT_TRUE(Bytes(blocks + "条件选股.blk").empty());
  EXPECT_TRUE(host.drags.empty());
}

// A selection the program does not start (no listed instrument in its
// range, or another calculation running) says so: the condition dialog
// stays idle, the indicator dialog stays open with its condition.
TEST_F(SelectionTest, ASelectionTheProgramDoesNotStartSaysSoAndKeepsTheDialog) {
  Add("XG", KIND_SELECTION, "C>O;");
  Add("MACD", KIND_TECHNICAL, "DIF:C-O;DEA:O;");
  manager->LoadKindTrees();
  // Applies to both dialogs below. The counts of the host run on from one to the next too, which
  // is why kBlockManager is expected once and then twice.
  host.startAnswer = 0;
  {
    CDlgCondition dialog(manager, 0, host.GetSafeHwnd(), "XG");
    std::string button;
    bool settings = false;
    Steps({[&](HWND h) {
      Press(h, IDOK);
      button = WindowText(GetDlgItem(h, IDOK));
      settings = IsWindowEnabled(GetDlgItem(h, CDlgCondition::IDC_SETTINGS));
      PressNoticesThenClick(h, CDlgCondition::IDC_TO_BLOCK);
      Press(h, IDCANCEL);
    }});
    dialog.DoModal();
    EXPECT_EQ(1, host.Count(SelectionCode::kSelect));
    EXPECT_EQ("执行选股&Z", button);
    EXPECT_TRUE(settings) << "idle, its range can be set";
    EXPECT_EQ(1, host.Count(SelectionCode::kBlockManager)) << "加入板块 asks on its click alone";
  }
  {
    CDlgIndicatorSelStock dialog(manager);
    bool open = false;
    std::string line;
    Steps({[&](HWND h) {
      SelectItem(h, "MACD");
      Press(h, IDOK);
      open = IsWindow(h) && IsWindowVisible(h);
      // Read with the dialog still open. Of the lines DIF and DEA the last one is the chosen one,
      // and the refused start must not clear it.
      line = dialog.Settings().m_single.m_strLine.GetString();
      PressNoticesThenClick(h, CDlgIndicatorSelStock::IDC_TO_BLOCK);
      Press(h, IDCANCEL);
    }});
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    EXPECT_EQ(1, host.Count(SelectionCode::kIndicatorSelect));
    EXPECT_EQ(2, host.Count(SelectionCode::kBlockManager)) << "加入板块 asks on its click alone";
    EXPECT_TRUE(open);
    EXPECT_EQ("DEA", line);
  }
  // One box for each dialog; more would mean that the notices before the click had started
  // something as well.
  ASSERT_EQ(2u, boxes.size());
  for (const std::string& box : boxes) EXPECT_EQ(std::string(kSelectionNotStarted), box);
}

TEST_F(SelectionTest, AStoredCombinedConditionIsSentAsCombinedAndTheUnionRootAloneIsRefused) {
  auto stored = NewUnion("A_B", {NewCondition("A", 1, "", COMPARE_GREATER, "0")}, 1);
  // The file must exist before the dialog is made and run, since the tree item A_B picked below
  // comes from it.
  ASSERT_TRUE(SaveUnionFile(UnionFilePath(), {stored.get()}));
  CDlgCondition dialog(manager, 0, host.GetSafeHwnd(), "");
  std::string description;
  Steps({[&](HWND h) {
    // The root of the combined conditions is a heading and not a condition. OK on it gives the
    // first box and sends nothing, so the count of requests further down is 1 and not 2.
    SelectItem(h, "组合条件");
    Press(h, IDOK);
    SelectItem(h, "A_B");
    description = WindowText(GetDlgItem(h, CDlgCondition::IDC_DESCRIPTION));
    // From here the host refuses the start, which keeps the dialog open so that the progress bar
    // can be looked at after the press.
    host.startAnswer = 0;
    Press(h, IDOK);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, CDlgCondition::IDC_PROGRESS))) << "a refused start";
    Press(h, IDCANCEL);
  }});
  dialog.DoModal();
  EXPECT_EQ((std::vector<std::string>{"请设置合理的条件!", kSelectionNotStarted}), boxes)
      << "the refused start says so";
  ASSERT_EQ(1, host.Count(SelectionCode::kSelect));
  EXPECT_EQ(ConditionCalcRequest::kCombined, host.Last(SelectionCode::kSelect)->flags &
                                                 (ConditionCalcRequest::kSingle | ConditionCalcRequest::kCombined));
  EXPECT_EQ(0u, description.find("1.下列条件同时成立\r\n1.1"));
  UnionConditionList saved;
  ASSERT_TRUE(LoadUnionFile(UnionFilePath(), saved)) << "written back when the dialog closes";
  EXPECT_EQ(1u, saved.size());
}

TEST_F(SelectionTest, ALineIsComparedWithTheOtherLinesOfItsIndicator) {
  Add("THREE", KIND_TECHNICAL, "L1:C;L2:O;L3:H;");
  manager->LoadKindTrees();
  CDlgCondition dialog(manager, 0, host.GetSafeHwnd(), "THREE");
  std::vector<std::string> lines, values1, values2;
  // Starts as true, so that the false expected at the end must come from the step.
  bool secondShown = true;
  Steps({[&](HWND h) {
    lines = ComboItems(h, CDlgCondition::IDC_LINE);
    // Index 1 is L2. CB_SETCURSEL sends no notice of its own, so the change is reported by hand
    // below; without it the value lists would still be those of the former line.
    SendDlgItemMessage(h, CDlgCondition::IDC_LINE, CB_SETCURSEL, 1, 0);
    SendMessage(h, WM_COMMAND, MAKEWPARAM(CDlgCondition::IDC_LINE, CBN_SELCHANGE),
                (LPARAM)GetDlgItem(h, CDlgCondition::IDC_LINE));
    values1 = ComboItems(h, CDlgCondition::IDC_VALUE1);
    values2 = ComboItems(h, CDlgCondition::IDC_VALUE2);
    secondShown = IsWindowVisible(GetDlgItem(h, CDlgCondition::IDC_VALUE2));
    Press(h, IDCANCEL);
  }});
  dialog.DoModal();
  EXPECT_EQ((std::vector<std::string>{"L1", "L2", "L3"}), lines);
  // L2 is now the chosen line and is left out, while L1, left out before, is offered.
  EXPECT_EQ((std::vector<std::string>{"L1", "L3"}), values1);
  EXPECT_EQ(values1, values2);
  EXPECT_FALSE(secondShown) << "value 2 only for 介于";
}

// A line is compared with a number or another of its lines: an empty or
// mistyped value is named and nothing is sent; the texts stay as typed.
TEST_F(SelectionTest, AComparisonWithAnEmptyOrMistypedValueIsRefusedAndNothingIsSent) {
  Add("THREE", KIND_TECHNICAL, "L1:C;L2:O;L3:H;");
  manager->LoadKindTrees();
  const char* const box = "请输入合理的比较数值(数字或指标线)!";
  // The comparison is an index into the combo box; 3 is the one that reads a second value. A
  // number must fill the whole text, so "12x" is refused, but blanks around it are allowed.
  // "1e999" is too large for a double and therefore not finite.
  struct Case {
    int comparison;
    const char *value1, *value2;
    bool sent;
  } cases[] = {
      {0, "", "", false},    {0, "abc", "", false}, {0, "12x", "", false},    {0, " 5.5 ", "", true},
      {0, "L1", "", true},   {3, "1", "", false},   {3, "1", "L9", false},    {3, "1", "2", true},
      {1, "-3", "zz", true},  // the second value of another comparison is not read
      {0, "nan", "", false}, {0, "inf", "", false}, {3, "1", "1e999", false},  // no finite numbers
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.comparison) + " [" + c.value1 + "] [" + c.value2 + "]");
    boxes.clear();
    // The host serves all cases, so each one is judged by the difference from this count.
    const int before = host.Count(SelectionCode::kSelect);
    CDlgCondition dialog(manager, 0, host.GetSafeHwnd(), "THREE");
    std::string typed;
    Steps({[&](HWND h) {
      SendDlgItemMessage(h, CDlgCondition::IDC_COMPARISON, CB_SETCURSEL, c.comparison, 0);
      SendMessage(h, WM_COMMAND, MAKEWPARAM(CDlgCondition::IDC_COMPARISON, CBN_SELCHANGE),
                  (LPARAM)GetDlgItem(h, CDlgCondition::IDC_COMPARISON));
      SetDlgItemText(h, CDlgCondition::IDC_VALUE1, c.value1);
      SetDlgItemText(h, CDlgCondition::IDC_VALUE2, c.value2);
      // With a refused start the dialog stays open even when the request was sent, so the typed
      // text can be read in each case. The box then tells which way it went: kSelectionNotStarted
      // after sending, the other text before it.
      host.startAnswer = 0;
      Press(h, IDOK);
      typed = WindowText(GetDlgItem(h, CDlgCondition::IDC_VALUE1));
      Press(h, IDCANCEL);
    }});
    dialog.DoModal();
    EXPECT_EQ(c.sent ? 1 : 0, host.Count(SelectionCode::kSelect) - before);
    EXPECT_EQ(c.sent ? std::vector<std::string>{kSelectionNotStarted} : std::vector<std::string>{box}, boxes);
    EXPECT_EQ(c.value1, typed);
  }
}

TEST_F(SelectionTest, TheConditionRequestPublishesTheDialogWhileItRunsAndLeavesOtherCodesOfItsGroup) {
  // Begins with a value that is neither null nor a real dialog, so that the null after the run is
  // known to have been written.
  void* published = reinterpret_cast<void*>(1);
  void* during = nullptr;
  ExpressRequest request;
  request.Init(0x900);
  // For this code the field holds the address of the caller's pointer, through which the running
  // dialog is made known.
  request.m_pSecond = &published;
  Steps({[&](HWND h) {
    during = published;
    Press(h, IDCANCEL);
  }});
  EXPECT_EQ(0, OpenAnalysisTool(manager, 0, request));
  EXPECT_NE(nullptr, during);
  EXPECT_EQ(nullptr, published);
  // the evaluation wizard takes 0x950 and is closed again
  request.Init(0x950);
  request.m_pSecond = &published;
  // Again a value that is not null: the step has to replace it with what it finds published, which
  // is the null left by the first request.
  void* duringOther = reinterpret_cast<void*>(1);
  Steps({[&](HWND h) {
    duringOther = published;
    Press(h, IDCANCEL);
  }});
  EXPECT_EQ(0, OpenAnalysisTool(manager, 0, request));
  EXPECT_EQ(nullptr, duringOther) << "no condition dialog for another tool's code";
  EXPECT_EQ(nullptr, published);
}

// ---- the intelligent selection

TEST_F(SelectionTest, TheIntelligentSelectionBatchesEveryStrategyAndShowsWhatTheProgramFound) {
  const CString groups = SettingFolder() + "IntelligentGroup.ini";
  const CString selected = SettingFolder() + "IntelligentSelect.ini";
  // In this file a section is a group and its keys are the strategies; the values are empty. The
  // key with blanks around it must still arrive as strategy A.
  WritePrivateProfileString("趋势", " A ", "", groups);
  WritePrivateProfileString("趋势", "B", "", groups);
  // Here a section is a strategy, and each key is one character followed by a stock's code. B has
  // no section and so adds no stocks.
  WritePrivateProfileString("A", "xAU9999", "", selected);
  WritePrivateProfileString("A", "xAUTD", "", selected);
  WritePrivateProfileString("A", "xAG9999", "", selected);
  StockUserInfo gold = MakeSelectStock(0x78, "AU9999"), silver = MakeSelectStock(0x78, "AG9999");
  // AUTD is left out, so the host answers 0 for it: three stored codes lead to a count of two.
  host.stocks["AU9999"] = &gold;
  host.stocks["AG9999"] = &silver;
  std::vector<std::string> names;
  bool visibleAtBatch = true;
  HWND window = nullptr;
  host.onBatch = [&](const ConditionCalcRequest& request) {
    // Compared as a whole and not masked: a batch sets neither the single nor the combined bit,
    // although its strategies arrive as the conditions of a combined one.
    EXPECT_EQ(ConditionCalcRequest::kBatch, request.m_wFlags);
    const UnionSelConditionSub* group = request.m_pCombined->m_pMembers->GetAt(0);
    for (INT_PTR i = 0; i < group->m_pConditions->GetSize(); i++)
      names.push_back(group->m_pConditions->GetAt(i)->m_strName.GetString());
  };
  CDlgIntelligentSelStock dialog(manager);
  std::string count;
  Steps({
      [&](HWND h) {
        window = h;
        visibleAtBatch = IsWindowVisible(h);
        // Tells the dialog that the batch is finished. The count is read in the step after this
        // one.
        SendMessage(h, RegisteredMessage(MessageId::CompileData), SelectionCode::kEnd, 0);
      },
      [&](HWND h) {
        count = WindowText(GetDlgItem(h, CDlgIntelligentSelStock::IDC_COUNT));
        Press(h, IDCANCEL);
      },
  });
  dialog.DoModal();
  EXPECT_EQ((std::vector<std::string>{"A", "B"}), names);
  EXPECT_FALSE(visibleAtBatch) << "hidden until the batch is done";
  EXPECT_EQ("共选中2支股票！", count);
  // Fatal, because the next line reads the first element.
  ASSERT_FALSE(host.shownCounts.empty());
  EXPECT_EQ(2u, host.shownCounts[0]);
}

}  // namespace

// ---- the parameter-wizard edit

namespace {
// Holds the parameters that a wizard edit shows, each with the range 1 to 100. The edit works on
// these very objects, so a test declares this before the edit and the edit is destroyed first.
struct Parameters {
  CMapVariabile map;
  CNumericValue* Add(const char* name, double value) {
    auto* parameter = new CNumericValue;
    parameter->SetValue(value);
    parameter->SetMin(1);
    parameter->SetMax(100);
    map.AddValue(name, parameter);
    return parameter;
  }
  ~Parameters() { ClearMap(&map, FALSE); }
};

// Visible, unlike the other hosts here: a child counts as visible only if its parent is, and a
// test asks the spin edits whether they are.
struct EditHost : CWnd {
  EditHost() {
    CreateEx(0, AfxRegisterWndClass(0), "edit host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0);
  }
  ~EditHost() override { DestroyWindow(); }
  int updates = 0;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Counts the changes reported by the edit and answers with the new count.
    if (message == RegisteredMessage(MessageId::CompileUpdateData)) return ++updates;
    return CWnd::WindowProc(message, wParam, lParam);
  }
};
}  // namespace

TEST_F(SelectionTest, TheWizardLinesAlignTheirTextsAndStackTheSpinEditsOneAboveTheOther) {
  EditHost parent;
  Parameters parameters;
  parameters.Add("N", 12);
  parameters.Add("M", 26);
  CEditEidolon edit;
  ASSERT_TRUE(edit.Create(WS_EX_CLIENTEDGE, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 380, 280), &parent, 1001));
  CStringArray lines;
  lines.Add("短线Param#1天");
  lines.Add("Param#2日均线");
  edit.SetLines(&lines, &parameters.map, TRUE);
  ASSERT_EQ(2u, edit.Items().size());
  // The texts before the parameters are filled up on the left to one width. With two bytes to a
  // character, five blanks and 短线 make nine, as do the nine blanks of the line that begins with
  // its parameter.
  EXPECT_EQ(CString("     短线"), edit.Items()[0].firstText);
  EXPECT_EQ(CString("         "), edit.Items()[1].firstText);
  EXPECT_EQ(CString("日均线"), edit.Items()[1].secondText);
  ASSERT_EQ(2, edit.SpinCount());
  CRect first, second;
  edit.Spin(0)->GetWindowRect(&first);
  edit.Spin(1)->GetWindowRect(&second);
  EXPECT_TRUE(edit.Spin(0)->IsWindowVisible());
  EXPECT_GT(second.top, first.top);
  // The number in the text counts from 1 and the map from 0: Param#2 is the parameter at position
  // 1.
  EXPECT_EQ(parameters.map.GetOrderAt(1), edit.Spin(1)->GetValueObject());
  // a typed value goes into its parameter (within its range) and to the parent
  edit.Spin(1)->Edit().SetWindowText("500");
  EXPECT_TRUE(edit.Spin(1)->ApplyText());
  EXPECT_EQ(100, static_cast<CNumericValue*>(parameters.map.GetOrderAt(1))->GetValue(nullptr));
  EXPECT_EQ(1, parent.updates);
  // Tab on the last spin edit goes round to the first
  edit.Spin(1)->Edit().SetFocus();
  // The key is handed straight to PreTranslateMessage, because no message loop runs in this test.
  // Focus is set first, since Tab moves on from the spin edit that has it.
  MSG tab{edit.Spin(1)->Edit().GetSafeHwnd(), WM_KEYDOWN, VK_TAB, 0};
  EXPECT_TRUE(edit.PreTranslateMessage(&tab));
  EXPECT_EQ(edit.Spin(0)->Edit().GetSafeHwnd(), ::GetFocus());
}

TEST_F(SelectionTest, AWizardTextIsOneParagraphAndATallOneScrolls) {
  EditHost parent;
  Parameters parameters;
  parameters.Add("N", 5);
  CEditEidolon edit;
  ASSERT_TRUE(edit.Create(0, WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 60), &parent, 1001));
  // An empty text counts as one without parameters even though the map holds one: what the text
  // mentions decides, not the map.
  edit.SetText("", &parameters.map, FALSE);
  EXPECT_TRUE(edit.NoParameters());
  edit.SetText("收盘价\r\n上穿Param#1日均线\r\n", &parameters.map, FALSE);
  // Both line breaks are gone, the one inside the text and the one at its end, and nothing is put
  // in their place.
  EXPECT_EQ(CString("收盘价上穿Param#1日均线"), edit.Text());
  EXPECT_FALSE(edit.NoParameters());
  CString tall;
  // Each repeat ends with a blank, so there are places to break the line. Twenty of them are far
  // more than a window 60 high can show.
  for (int i = 0; i < 20; i++) tall += "很长的一段说明文字 ";
  edit.SetText(tall + "Param#1", &parameters.map, FALSE);
  EXPECT_GT(edit.RowCount(), 3);
  EXPECT_TRUE(edit.GetStyle() & WS_VSCROLL);
  int low = -1, high = -1;
  edit.GetScrollRange(SB_VERT, &low, &high);
  EXPECT_EQ(0, low);
  // The scroll range runs from 0 to the height of all rows, so the range grows with the text.
  EXPECT_EQ(edit.TotalHeight(), high);
  CRect client;
  edit.GetClientRect(&client);
  // Checks only the pieces that contain a blank, since those can be broken; their right edge may
  // not go past the window.
  for (const auto& item : edit.Items())
    if (!item.firstText.IsEmpty() && item.firstText.Find(' ') >= 0) {
      EXPECT_LE(item.first.right, client.right) << item.firstText.GetString();
    }
  // A null map is allowed and means that there are no parameters.
  edit.SetText("说明", nullptr, FALSE);
  EXPECT_TRUE(edit.NoParameters()) << "无参数配置！";
}

// ---- the selection by indicator

// An empty range, the dialog's first, runs over every market, and says so.
TEST(IndicatorSelection, TheSummaryTellsTheHistoricalPeriodAndTheRange) {
  ConditionCalcRequest request;
  StockAreaList ranges;
  EXPECT_EQ(CString("不使用历史时段选股!\r\n所有品种"), CDlgIndicatorSelStock::Summary(request, ranges));
  // Only the end date is set. The start left at its default is written as 所有, and the date is
  // written without leading zeros, as 2024-1-5.
  request.m_wFlags = ConditionCalcRequest::kHistoryPeriod;
  request.m_nEndDate = 20240105;
  ranges.push_back(std::make_unique<StockArea>());
  ranges.back()->kind = 24833, ranges.back()->name = "上海黄金";
  EXPECT_EQ(CString("使用历史时段选股!\r\n选股时段为：所有 交易日 至 2024-1-5 止\r\n上海黄金"),
            CDlgIndicatorSelStock::Summary(request, ranges));
}

TEST_F(SelectionTest, AnIndicatorAloneIsSentAsSingleAndCombinedAndTheDialogEnds) {
  Add("MACD", KIND_TECHNICAL, "DIF:C-O;DEA:O;");
  manager->LoadKindTrees();
  CDlgIndicatorSelStock dialog(manager);
  Steps({[&](HWND h) {
    SelectItem(h, "MACD");
    EXPECT_EQ(KIND_TECHNICAL, dialog.CurrentKind());
    // DEA, the last line, is the chosen one, so DIF is the only other line left to compare with.
    EXPECT_EQ((std::vector<std::string>{"DIF"}), ComboItems(h, CDlgIndicatorSelStock::IDC_VALUE1));
    // The host answers 1, so the start counts as accepted and this press ends the dialog; there is
    // no further step that would close it.
    Press(h, IDOK);
  }});
  EXPECT_EQ(IDOK, dialog.DoModal());
  const SelectionHost::Request* sent = host.Last(SelectionCode::kIndicatorSelect);
  ASSERT_NE(nullptr, sent);
  // Nothing was added to the editor, so the one condition goes out in both forms and both bits are
  // set. With conditions in the editor only the combined bit is set.
  EXPECT_EQ(ConditionCalcRequest::kSingle | ConditionCalcRequest::kCombined,
            sent->flags & (ConditionCalcRequest::kSingle | ConditionCalcRequest::kCombined));
  EXPECT_EQ(CString("DEA"), dialog.Settings().m_single.m_strLine);
  EXPECT_EQ(CString("DIF"), dialog.Settings().m_single.m_item.m_strValue1) << "the first other line";
  EXPECT_EQ(1, host.Count(SelectionCode::kDialogGone));
}

TEST_F(SelectionTest, TheIndicatorSelectionRefusesAValueThatIsNeitherANumberNorALine) {
  Add("MACD", KIND_TECHNICAL, "DIF:C-O;DEA:O;");
  manager->LoadKindTrees();
  CDlgIndicatorSelStock dialog(manager);
  std::string typed;
  Steps({[&](HWND h) {
    SelectItem(h, "MACD");
    // Close to the line name DIF but not equal to it, so a comparison by beginning or by part of
    // the name would let it through.
    SetDlgItemText(h, CDlgIndicatorSelStock::IDC_VALUE1, "DIFF");
    Press(h, IDOK);
    typed = WindowText(GetDlgItem(h, CDlgIndicatorSelStock::IDC_VALUE1));
    SetDlgItemText(h, CDlgIndicatorSelStock::IDC_VALUE1, "0.5");
    // The same dialog, now with a number. The refused press before it must have sent nothing,
    // which the count of one shows.
    Press(h, IDOK);
  }});
  EXPECT_EQ(IDOK, dialog.DoModal());
  EXPECT_EQ((std::vector<std::string>{"请输入合理的比较数值(数字或指标线)!"}), boxes);
  EXPECT_EQ("DIFF", typed) << "the dialog stayed with what was typed";
  EXPECT_EQ(1, host.Count(SelectionCode::kIndicatorSelect)) << "sent once, with the number";
  EXPECT_EQ(CString("0.5"), dialog.Settings().m_single.m_item.m_strValue1);
}

TEST_F(SelectionTest, TheEditorsConditionsGoAsCombinedRepeatsAreRefusedAndASaveTakesTheProposedName) {
  Add("MACD", KIND_TECHNICAL, "DIF:C-O;DEA:O;");
  Add("KDJ", KIND_TECHNICAL, "K:C;D:O;");
  manager->LoadKindTrees();
  CDlgIndicatorSelStock dialog(manager);
  Steps({
      [&](HWND h) {
        SelectItem(h, "MACD");
        // The first press adds the condition; the second finds the same one already there and
        // gives the box. Together with KDJ, three presses leave two conditions.
        Press(dialog.Editor().GetSafeHwnd(), CDlgUnionList::IDC_ADD);
        Press(dialog.Editor().GetSafeHwnd(), CDlgUnionList::IDC_ADD);  // the same again
        SelectItem(h, "KDJ");
        // Selects the group again, so that KDJ joins MACD in it and one group with two conditions
        // results.
        dialog.Editor().Tree().SelectItem(dialog.Editor().Tree().GetRootItem());
        Press(dialog.Editor().GetSafeHwnd(), CDlgUnionList::IDC_ADD);
        // from the loop, so that the name dialog's own loop runs the next step
        PostMessage(dialog.Editor().GetSafeHwnd(), WM_COMMAND, CDlgUnionList::IDC_SAVE, 0);
      },
      [&](HWND) {
        // The name dialog is found by its title and not by the handle given to the step. It is
        // open because the save command posted above is still being carried out.
        HWND name = FindWindow(nullptr, "保存组合条件");
        ASSERT_NE(nullptr, name);
        // The proposed name joins the formula names with an underscore, in the order in which they
        // were added.
        EXPECT_EQ("MACD_KDJ", WindowText(GetDlgItem(name, IDC_UNION_NAME)));
        Press(name, IDOK);
      },
      [&](HWND h) { Press(h, IDOK); },
  });
  dialog.DoModal();
  EXPECT_EQ((std::vector<std::string>{"条件重复，请重新选择！"}), boxes);
  ASSERT_EQ(2, dialog.Settings().m_union.m_pMembers->GetAt(0)->m_pConditions->GetSize());
  const SelectionHost::Request* sent = host.Last(SelectionCode::kIndicatorSelect);
  ASSERT_NE(nullptr, sent);
  EXPECT_EQ(ConditionCalcRequest::kCombined,
            sent->flags & (ConditionCalcRequest::kSingle | ConditionCalcRequest::kCombined));
  UnionConditionList saved;
  ASSERT_TRUE(LoadUnionFile(UnionFilePath(), saved)) << "the editor writes its list when it goes";
  ASSERT_EQ(1u, saved.size());
  EXPECT_EQ(CString("MACD_KDJ"), saved[0]->m_strName);
}

// ---- the block analysis

// One code on two bourses names two stocks: a Shanghai and a Shenzhen
// share of the same digits, an index and a share; each is found by its own
// key, between and at both ends of the list, and a key of a third bourse
// finds none.
TEST(BlockAnalysis, TheSameCodeOnTwoBoursesIsFoundByItsOwnKey) {
  // The copy stops at the width of the field and the zeroed record fills the rest, so short and
  // full codes both give a complete key.
  auto key = [](short type, const char* code) {
    CodeInfo info{};
    info.type = type;
    memcpy(info.code, code, strnlen(code, sizeof info.code));
    return info;
  };
  // The position in this array is the answer expected for each key. 000001 is at 0 and 1, 000300
  // at 3 and 4, 600000 at 2 and 5, so the digits alone cannot tell them apart.
  const CodeInfo keys[] = {key(0x1101, "000001"), key(0x1201, "000001"), key(0x1101, "600000"),
                           key(0x1100, "000300"), key(0x1201, "000300"), key(0x1200, "600000")};
  StockSortList list;
  for (int i = 0; i < 6; i++) InsertSorted(list, SortEntry(keys[i], i));
  for (int i = 0; i < 6; i++) EXPECT_EQ(i, FindStockPosition(list, keys[i])) << keys[i].type << " " << i;
  EXPECT_EQ(-1, FindStockPosition(list, key(0x2101, "000001"))) << "another bourse";
  EXPECT_EQ(-1, FindStockPosition(list, key(0x1101, "000002")));
  // a key of the bourse finds its stock whichever kind it names there
  EXPECT_EQ(1, FindStockPosition(list, key(0x1202, "000001")));
  // a code without its bourse takes the first of its code
  EXPECT_EQ(0, FindStockPosition(list, "000001"));
}

TEST(BlockAnalysis, CodesSortByTheirNumberAndAreFoundByBisection) {
  StockSortList list;
  // Read as numbers these are 600036, 0, 1, 0, 300750 and 0. The sorted positions are therefore 1,
  // 3, 5, 2, 4, 0, with the three zeros in the order of their insertion.
  const char* const codes[] = {"600036", "AU9999", "000001", "AG9999", "300750", "PT9995"};
  for (int i = 0; i < 6; i++) InsertSorted(list, SortEntry(codes[i], i));
  ASSERT_EQ(6u, list.size());
  EXPECT_EQ(0, list[0].code);
  EXPECT_EQ(1, list[0].position);
  EXPECT_EQ(3, list[1].position) << "an equal number goes after";
  EXPECT_EQ(5, list[2].position);
  for (int i = 0; i < 6; i++) EXPECT_EQ(i, FindStockPosition(list, codes[i])) << codes[i];
  // the codes of letters all read as 0: each is found by its own code
  EXPECT_EQ(-1, FindStockPosition(list, "AG9995"));
  EXPECT_EQ(-1, FindStockPosition(list, "600000"));
  // records without their code: the one of the number found
  StockSortList numbers{{0, 4}, {7, 2}};
  EXPECT_EQ(4, FindStockPosition(numbers, "AU9999"));
  // One record and no match, then an empty list: the bisection must end with -1 in both cases.
  StockSortList one{{5, 7}};
  EXPECT_EQ(-1, FindStockPosition(one, "000006"));
  EXPECT_EQ(-1, FindStockPosition(StockSortList(), "000006"));
  // Format 0 gives no decimals, 1 gives two and 2 gives three. Format 3 is the exponent form, in
  // which zero is written as a plain 0.
  struct Case {
    double value;
    int format;
    const char* text;
  } cases[] = {{12.345, 0, "12"}, {12.345, 1, "12.35"}, {12.3456, 2, "12.346"},     {0, 1, "0.00"},
               {0, 2, "0.000"},   {0, 3, "0"},          {123.45, 3, "1.234500e+02"}};
  for (const Case& c : cases) EXPECT_EQ(CString(c.text), FormatBlockValue(c.value, c.format)) << c.format;
}

TEST_F(SelectionTest, TheProjectColumnsAreStoredInBlockanalyseDef) {
  const CString path = SettingFolder() + "blockanalyse.def";
  // A list without columns is written as an empty file and counts as success.
  ASSERT_TRUE(WriteBlockColumns(path, {}));
  EXPECT_TRUE(Bytes(path.GetString()).empty());
  ListColHandName mean, total;
  mean.name = "均价", mean.formula = "MA", mean.method = 0, mean.format = 1;
  total.name = "总量", total.formula = "VOL", total.method = 2, total.format = 0;
  ASSERT_TRUE(WriteBlockColumns(path, {mean, total}));
  // The last line of each entry has the format first and the method second: method 0 with format 1
  // is written as 1-0, method 2 with format 0 as 0-2.
  EXPECT_EQ("[均价]\n;MA\n1-0\n[总量]\n;VOL\n0-2\n", Bytes(path.GetString()));
  std::vector<ListColHandName> read = ReadBlockColumns(path);
  ASSERT_EQ(2u, read.size());
  EXPECT_EQ(CString("VOL"), read[1].formula);
  EXPECT_EQ(2, read[1].method);
}

namespace {
// The program's side of a block analysis: one group of two blocks.
class BlockHost : public CWnd {
 public:
  BlockHost() { CreateEx(0, AfxRegisterWndClass(0), "block host", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0); }
  ~BlockHost() override { DestroyWindow(); }
  BlockGroupList groups;
  HWND window = nullptr;
  std::vector<std::pair<WPARAM, LPARAM>> sent;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != RegisteredMessage(MessageId::CompileData)) return CWnd::WindowProc(message, wParam, lParam);
    sent.push_back({wParam, lParam});
    // Code 22 brings the handle of the analysis window. It has to arrive before code 10, whose
    // answer goes to that handle.
    if (wParam == 22) window = reinterpret_cast<HWND>(lParam);
    // The groups are delivered by a message of their own, sent back while the window is still
    // waiting for this reply. The list stays with the host; the window gets its address.
    if (wParam == 10 && lParam == 0)
      ::SendMessage(window, RegisteredMessage(MessageId::CompileData), 0, reinterpret_cast<LPARAM>(&groups));
    return 0;
  }
};
}  // namespace

TEST_F(SelectionTest, TheBlockAnalysisMeansOverEveryStockAndWeighsOverThoseWithValues) {
  std::vector<StockUserInfo> stocks;
  for (const char* code : {"000001", "000002", "000003", "000004"}) stocks.push_back(MakeSelectStock(0x1201, code));
  BlockHost blockHost;
  // Takes the place of the fixture's host for this test; the last line puts the former one back,
  // because blockHost is destroyed on return.
  Library().hostWindow = blockHost.GetSafeHwnd();
  auto group = std::make_unique<BlockTypeInfo>();
  group->name = "所有板块";
  auto full = std::make_unique<BlockInfo>();
  full->name = "八个字节板块";  // 12 bytes
  // Addresses into the vector, taken only after it is filled, since a later push_back could move
  // the stocks.
  for (StockUserInfo& stock : stocks) full->stocks.push_back(&stock);
  auto empty = std::make_unique<BlockInfo>();
  empty->name = "空板块A";  // 7 bytes
  group->blocks.push_back(std::move(full));
  group->blocks.push_back(std::move(empty));
  blockHost.groups.push_back(std::move(group));

  CDlgBlockAnalysis* window = new CDlgBlockAnalysis(nullptr, 0);
  window->m_strDefinition = SettingFolder() + "blockanalyse.def";
  ASSERT_TRUE(window->CreateWindowIn(nullptr));
  ListColHandName mean, weighted;
  mean.name = "平均", mean.formula = "A", mean.method = 0;
  weighted.name = "加权", weighted.formula = "B", weighted.method = 1;
  window->AddColumn(mean);
  window->AddColumn(weighted);
  window->Start();
  // The first start hands the formulas of the columns to the group, which tells the program what
  // to compute.
  EXPECT_EQ((std::vector<CString>{"A", "B"}), blockHost.groups[0]->columns) << "the formulas to compute";
  // the program's results: the third stock has none
  BlockTypeInfo& info = *blockHost.groups[0];
  info.stocks = {&stocks[0], &stocks[1], &stocks[2], &stocks[3]};
  // One entry for each stock in the order of info.stocks, and in it one value for each formula.
  // The empty entry is the stock without results.
  info.results = {{4, 10}, {8, 20}, {}, {12, 30}};
  // The weights, again one for each stock. The third is 5 and belongs to the stock without values,
  // so counting it would give a visibly different mean.
  info.summaries = {1, 2, 5, 3};
  window->Start();  // the code list of the group's stocks
  // Forgets the messages so far, so that the count of code 13 below covers this computation alone.
  blockHost.sent.clear();
  ::SendMessage(window->GetSafeHwnd(), RegisteredMessage(MessageId::CompileData), 1, 0);
  const auto& row = window->Groups()[0].rows[0];
  ASSERT_EQ(3u, row.numbers.size());
  EXPECT_EQ(4, row.numbers[0]);
  // The values 4, 8 and 12 add up to 24, and the divisor is 4 although one stock has no value.
  EXPECT_DOUBLE_EQ(24.0 / 4, row.numbers[1]) << "the mean divides by every stock";
  // The sum is 10 + 40 + 90 = 140, divided by 1 + 2 + 3 = 6, which gives 23.33. With the weight 5
  // counted in, the divisor would be 11.
  EXPECT_DOUBLE_EQ((10 * 1 + 20 * 2 + 30 * 3) / 6.0, row.numbers[2]) << "by the weights of those with values";
  const auto& none = window->Groups()[0].rows[1];
  EXPECT_EQ(0, none.numbers[0]);
  int progress = 0;
  for (const auto& message : blockHost.sent) progress += message.first == 13;
  EXPECT_EQ(1, progress) << "the empty block sends none";
  // Column 0 is the name and column 1 the count, so column 2 is the first project column.
  EXPECT_EQ(std::string("6.00"), std::string(window->List().GetItemText(0, 2)));
  // the export: a long name has one tab before its count, a short one two
  const CString exported = SettingFolder() + "result.Bak";
  ASSERT_TRUE(window->SaveResults(exported));
  const std::string text = Bytes(exported.GetString());
  EXPECT_NE(std::string::npos, text.find("八个字节板块\t4\t\t6.00\t\t23.33\t\t\r\n")) << text;
  EXPECT_NE(std::string::npos, text.find("空板块A\t\t0\t\t0.00\t\t0.00\t\t\r\n")) << text;
  // a deleted column takes every value with it
  window->DeleteColumn(2, false);
  EXPECT_EQ(2, window->Groups()[0].computed);
  EXPECT_EQ(3, window->List().GetHeaderCtrl()->GetItemCount());
  // Destroying the window writes the remaining column to the definition file, which is read below.
  // This window does not delete itself, so the delete is needed.
  window->DestroyWindow();
  delete window;
  EXPECT_EQ("[加权]\n;B\n1-1\n", Bytes((SettingFolder() + "blockanalyse.def").GetString()));
  Library().hostWindow = host.GetSafeHwnd();
}

TEST_F(SelectionTest, TheBlockAnalysisRequestMakesOneWindowUnderTheManagerAndShowsItAgain) {
  ExpressRequest request;
  request.Init(0xB00);
  EXPECT_EQ(0, OpenAnalysisTool(manager, 0, request));
  CDlgBlockAnalysis* first = CurrentBlockAnalysis();
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(manager->GetSafeHwnd(), ::GetParent(first->GetSafeHwnd()));
  EXPECT_EQ(std::string("板块分析 "), WindowText(first->GetSafeHwnd()));
  // The same request again must not make a second window.
  OpenAnalysisTool(manager, 0, request);
  EXPECT_EQ(first, CurrentBlockAnalysis());
  // the close button's press tells, its click closes
  HWND close = ::GetDlgItem(first->GetSafeHwnd(), CDlgBlockAnalysis::IDC_CLOSE);
  ASSERT_NE(nullptr, close);
  first->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgBlockAnalysis::IDC_CLOSE, BN_HILITE), reinterpret_cast<LPARAM>(close));
  EXPECT_EQ(first, CurrentBlockAnalysis()) << "a press is no click";
  first->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgBlockAnalysis::IDC_CLOSE, BN_CLICKED), reinterpret_cast<LPARAM>(close));
  EXPECT_EQ(nullptr, CurrentBlockAnalysis()) << "the manager's reference goes with the window";
}

TEST_F(SelectionTest, TheBlockChartCountsTheGroupAndTheBlockAndShowsAPickedStock) {
  std::vector<StockUserInfo> stocks;
  for (const char* code : {"000001", "000002", "000003"}) {
    stocks.push_back(MakeSelectStock(0x1201, code));
    SetFixedText(stocks.back().name, sizeof stocks.back().name, "短名");
  }
  BlockTypeInfo group;
  auto block = std::make_unique<BlockInfo>();
  block->name = "甲";
  // The stocks are all in the vector by now, so the addresses stay valid.
  for (StockUserInfo& stock : stocks) block->stocks.push_back(&stock);
  auto lacking = std::make_unique<BlockInfo>();
  lacking->name = "乙";
  lacking->stocks.push_back(&stocks[2]);
  group.blocks.push_back(std::move(block));
  group.blocks.push_back(std::move(lacking));
  for (StockUserInfo& stock : stocks) group.stocks.push_back(&stock);
  // The results follow group.stocks: two stocks with the value 5 and one without any. Equal values
  // are the hard case, because minimum and maximum would fall together.
  group.results = {{5}, {5}, {}};
  StockSortList sorted;
  for (int i = 0; i < 3; i++) InsertSorted(sorted, SortEntry(stocks[(size_t)i].codeInfo.code, i));

  auto* chart = new CDlgBlockPicAnalysis(nullptr, &group, &sorted, 0, 2);
  ASSERT_TRUE(chart->CreateWindowIn(nullptr));
  EXPECT_EQ(5.0, chart->Minimum());
  // The maximum is raised by one percent, 5 * 1.01 = 5.05, so the range to be divided into buckets
  // is not empty.
  EXPECT_DOUBLE_EQ(5.05, chart->Maximum());
  EXPECT_EQ(2, chart->GroupCounts()[0]) << "both values in the first bucket";
  // With m = 2 in whole numbers this is 2 / 10 + 2 + 1 = 3, so the top stays above the highest
  // count.
  EXPECT_EQ(3, chart->GroupTop()) << "raised to m / 10 + m + 1";
  ASSERT_EQ(3, chart->List().GetCount());
  CString entry;
  chart->List().GetText(2, entry);
  // The third stock has no result but is still listed, with 0.000 as its value.
  EXPECT_EQ(CString("短名 (0.000)"), entry);
  // a short name is still found: the entry's own stock
  chart->OnPick(1);
  ASSERT_EQ(1u, host.drags.size());
  EXPECT_EQ(0, chart->Selected());
  chart->DestroyWindow();  // deletes itself

  // The maximum is about 1.25 million; divided by 100000 it becomes about 12.5, which is short
  // enough to write at an axis. The label names that divisor in units of 万.
  EXPECT_EQ(100000.0, CDlgBlockPicAnalysis::ValueDivisor(42, 1234567 * 1.01));
  EXPECT_EQ(CString("X10万"), CDlgBlockPicAnalysis::UnitLabel(100000));
  EXPECT_EQ(CString("X1"), CDlgBlockPicAnalysis::UnitLabel(1));
}

// ---- the unite analysis

TEST_F(SelectionTest, TheUniteAnalysisReadsItsLinesUntilAnEmptySectionAndComputesItsColumns) {
  const CString stocksFile = SettingFolder() + "UniteAnalyseStock.ini";
  // Sections are numbered from 0, one for each line of the table. Section 2 has neither an A nor a
  // B code and ends the reading, so the complete section 3 behind it is not reached.
  auto set = [&](const char* section, const char* key, const char* value) {
    WritePrivateProfileString(section, key, value, stocksFile);
  };
  set("0", "A-Type", "1");
  set("0", "A-Code", "600001");
  set("0", "B-Type", "2");
  set("0", "B-Code", "900901");
  set("1", "A-Type", "1");
  set("1", "A-Code", "600002");
  set("1", "B-Code", "900902");  // no type: no B share
  set("2", "H-Code", "00001");
  set("3", "A-Type", "1");
  set("3", "A-Code", "600003");
  // The type is the character '1' or '2', as in the values written to the file above.
  StockUserInfo a1 = MakeSelectStock('1', "600001"), b1 = MakeSelectStock('2', "900901"),
                a2 = MakeSelectStock('1', "600002");
  host.stocks["600001"] = &a1;
  host.stocks["900901"] = &b1;
  host.stocks["600002"] = &a2;
  auto* window = new CDlgUniteAnalysis(manager);
  window->m_strStockFile = stocksFile;
  window->m_strColumnFile = SettingFolder() + "UniteAnalyseColName.def";
  ASSERT_TRUE(window->CreateWindowIn(manager));
  ASSERT_EQ(2u, window->Lines().size()) << "section 2 ends the lines";
  EXPECT_EQ(nullptr, window->Lines()[1].shares[1]);
  // Chooses the column on which the next command acts. An index past the last column makes the
  // command append, so the first three commands build the columns 0, 1 and 2.
  window->SetHeaderColumn(0);
  window->OnColumnCommand(11223);  // beyond the (no) columns: appended
  window->SetHeaderColumn(1);
  window->OnColumnCommand(11237);
  window->SetHeaderColumn(2);
  window->OnColumnCommand(11265);
  // Index 5 lies beyond the three columns, so the new one is appended at index 3. That is where
  // the following command, 11271, takes it out again.
  window->SetHeaderColumn(5);
  window->OnColumnCommand(11238);
  window->SetHeaderColumn(3);
  window->OnColumnCommand(11271);  // the name column goes again
  ASSERT_EQ(3u, window->Columns().size());
  const auto& rows = window->Rows();
  // the ratio of the two (stand-in) field values 11225 / 11239
  EXPECT_EQ((std::vector<CString>{"600001", "900901", "1.00"}), rows[0].cells);
  EXPECT_EQ((std::vector<CString>{"600002", "", ""}), rows[1].cells) << "no B share: empty cells";
  // The first sort by a column is descending; sorting by the same column again turns the order
  // round.
  window->SortBy(0);
  EXPECT_EQ(CString("600002"), window->Rows()[0].cells[0]) << "first descending";
  window->SortBy(0);
  EXPECT_EQ(CString("600001"), window->Rows()[0].cells[0]) << "then ascending";
  // A double click on a row sends the host one drag record.
  window->OnDoubleClick(1, 0);
  ASSERT_EQ(1u, host.drags.size());
  window->DestroyWindow();  // deletes itself, keeping its columns
  std::vector<UniteColData> kept = ReadUniteColumns(SettingFolder() + "UniteAnalyseColName.def");
  ASSERT_EQ(3u, kept.size());
  // The file keeps the columns in the order in which they stood, so the ratio is the last one.
  EXPECT_EQ(11265, kept[2].id);
}

TEST_F(SelectionTest, TheManagersParameterWindowEditsTheParametersInTheWizardEdit) {
  Parameters parameters;
  parameters.Add("N", 12);
  parameters.Add("M", 26);
  CDlgNotesAndEidolon* window = manager->GetParamDialog();
  ASSERT_NE(nullptr, window);
  window->SetParamTable("MACD", &parameters.map);
  EXPECT_EQ(std::string("MACD参数修改"), WindowText(window->GetSafeHwnd()));
  // FromHandlePermanent finds only an object that the program itself attached to the control and
  // makes no temporary one. The cast then proves that it is the wizard edit.
  auto* edit = dynamic_cast<CEditEidolon*>(CWnd::FromHandlePermanent(::GetDlgItem(window->GetSafeHwnd(), 1001)));
  ASSERT_NE(nullptr, edit);
  EXPECT_EQ(2, edit->SpinCount());
  ASSERT_EQ(3u, edit->Items().size()) << "the prompt and a line per parameter";
  EXPECT_EQ(parameters.map.GetOrderAt(1), edit->Spin(1)->GetValueObject());
  // The window belongs to the manager and outlives this test's parameters, so it must let go of
  // them here, before they are destroyed.
  window->SendMessage(WM_COMMAND, IDCANCEL);
  EXPECT_TRUE(edit->NoParameters()) << "cleared when it hides";
}

// 参数修改 on a formula without a wizard text shows a line and a spin edit
// for each of its parameters, also for its only one.
TEST_F(SelectionTest, TheManagersParameterWindowOffersEveryParameterOfAFormula) {
  for (int count : {0, 1, 2}) {
    SCOPED_TRACE(count);
    CExpression formula;
    formula.SetName("PM");
    formula.m_cKind = KIND_TECHNICAL;
    for (int i = 0; i < count; ++i) {
      auto* parameter = new CNumericValue;
      parameter->SetMin(1);
      parameter->SetMax(100);
      // The values are 5 and then 6, within the range set just above.
      parameter->SetValue(5 + i);
      parameter->AddStyle(VALUE_NUMERIC);
      // The first parameter is N and the second M, so a formula with one parameter has N alone.
      formula.AddParam(i ? "M" : "N", parameter);
    }
    // Called even when the formula has no parameters: the window still opens with its title, but
    // the edit then has no spin edit.
    ASSERT_EQ(1, manager->ShowFormulaParams(&formula));
    CDlgNotesAndEidolon* window = manager->GetParamDialog();
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(std::string("PM参数修改"), WindowText(window->GetSafeHwnd()));
    auto* edit = dynamic_cast<CEditEidolon*>(CWnd::FromHandlePermanent(::GetDlgItem(window->GetSafeHwnd(), 1001)));
    ASSERT_NE(nullptr, edit);
    EXPECT_EQ(count == 0, edit->NoParameters());
    EXPECT_EQ(count, edit->SpinCount());
    // Hides the window, which clears the edit, before the formula of this round goes out of scope.
    window->SendMessage(WM_COMMAND, IDCANCEL);
  }
}
