// The ex-rights dialogs: the values as the lists show them and as the
// record stores them, records kept in date order, and the window's add,
// edit, delete and future-date refusal driven as a user does.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/user_test.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/stocks/FinanceData.h"
#include "quotation/foundation/tests/modal_runner.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/foundation/tests/test_market.h"
#include "quotation/settings/ExRightsDialogs.h"
#include "quotation/views/PaneDialogs.h"

namespace ex_rights_tests {

namespace t = platform::test;
using namespace exrights;

ChuQuanData Record(int date, float bonus = 0, float dividend = 0) {
  ChuQuanData record;
  record.date = date;
  record.bonus = bonus;
  record.dividend = dividend;
  ComputeTerms(record);
  return record;
}

std::vector<int> Dates(const ChuQuanArray& array) {
  std::vector<int> dates;
  for (INT_PTR i = 0; i < array.GetSize(); ++i) dates.push_back(array.Event(i)->date);
  return dates;
}

// The window for one instrument whose records are given; the record
// editor's steps answer each editor opened, the boxes are recorded.
class ExRightsWindow : public ::testing::Test {
 protected:
  ExRightsWindow() {
    ClearChuQuanTable(false);
    // a file without records makes the program's empty table
    WriteFileBytes(folder.Native("empty.PWR"), std::string(4, '\0'));
    LoadChuQuanFile(folder.Windows("empty.PWR"));
    code.type = 0x1101;
    memcpy(code.code, "600000", 6);
    stock.codeInfo = code;
    t::SetMessageBoxHandler([this](const std::string& text, const std::string& caption, UINT) {
      boxes.push_back(caption + "|" + text);
      return answer;
    });
    t::SetModalHandler([this](HWND modal) {
      if (next < editors.size()) editors[next++](modal);
    });
  }
  ~ExRightsWindow() override {
    if (CDlgFinanceData* window = CDlgFinanceData::Shown()) window->DestroyWindow();
    t::SetModalHandler(nullptr);
    t::SetMessageBoxHandler(nullptr);
    ClearChuQuanTable(false);
  }
  void Hold(std::initializer_list<ChuQuanData> records) {
    ChuQuanArray* array = FindChuQuanArray(&code);
    for (const ChuQuanData& r : records) array->Add(new ChuQuanData(r));
  }
  CDlgFinanceData* Open() {
    EXPECT_EQ(1, CDlgFinanceData::Open(0, &stock));
    return CDlgFinanceData::Shown();
  }
  void Run(const std::function<void()>& command) {
    quotetests::RunInHandler([&] {
      command();
      return 0;
    });
  }
  // An editor step: the date picked and the four edits typed, then OK.
  static std::function<void(HWND)> Type(int date, const char* bonus, const char* dividend, const char* rights = "",
                                        const char* price = "") {
    return [=](HWND editor) {
      SYSTEMTIME time{};
      time.wYear = WORD(date / 10000), time.wMonth = WORD(date / 100 % 100), time.wDay = WORD(date % 100);
      if (date) ::SendDlgItemMessage(editor, DatePicker, DTM_SETSYSTEMTIME, GDT_VALID, LPARAM(&time));
      ::SetDlgItemText(editor, BonusEdit, bonus);
      ::SetDlgItemText(editor, DividendEdit, dividend);
      ::SetDlgItemText(editor, RightsEdit, rights);
      ::SetDlgItemText(editor, PriceEdit, price);
      ::SendMessage(editor, WM_COMMAND, IDOK, 0);
    };
  }

  TempProgramFolder folder;
  CodeInfo code{};
  StockUserInfo stock;
  std::vector<std::string> boxes;
  int answer = IDOK;
  std::vector<std::function<void(HWND)>> editors;
  size_t next = 0;
};

}  // namespace ex_rights_tests

using namespace ex_rights_tests;

TEST(ExRightsRules, ValuesNumbersAndTerms) {
  const struct {
    double value;
    const char* text;
  } shown[] = {{0, ""}, {10, "10"}, {0.5, "0.5"}, {1.25, "1.25"}, {3.0004, "3"}, {-0.05, "-0.05"}};
  for (const auto& s : shown) EXPECT_STREQ(s.text, ValueText(s.value)) << s.value;
  const struct {
    const char* text;
    bool ok;
    double value;
  } typed[] = {{"", true, 0},     {" 12.5 ", true, 12.5}, {"-3", true, -3}, {"1.2.3", false, 0},
               {"1-2", false, 0}, {"abc", false, 0},      {".", false, 0},  {"-", false, 0}};
  for (const auto& c : typed) {
    double value = -1;
    EXPECT_EQ(c.ok, ReadNumber(c.text, value)) << c.text;
    if (c.ok) EXPECT_DOUBLE_EQ(c.value, value) << c.text;
  }
  // 10 bonus shares and 0.5 dividend per ten shares
  const ChuQuanData record = Record(20100105, 1.0f, 0.05f);
  EXPECT_FLOAT_EQ(2.0f, record.ratio);
  EXPECT_FLOAT_EQ(-0.05f, record.offset);
  EXPECT_FLOAT_EQ(1.0f, Record(20100105).ratio);

  ChuQuanArray array;
  ASSERT_EQ(0, InsertByDate(array, new ChuQuanData(Record(20100105))));
  ASSERT_EQ(1, InsertByDate(array, new ChuQuanData(Record(20120105))));
  ASSERT_EQ(1, InsertByDate(array, new ChuQuanData(Record(20110105))));
  auto* twin = new ChuQuanData(Record(20110105));
  EXPECT_EQ(-1, InsertByDate(array, twin));
  delete twin;
  EXPECT_EQ((std::vector<int>{20100105, 20110105, 20120105}), Dates(array));
}

// The rows show the records per ten shares; an added record between two
// goes between them in the list and the array; a second record of a date
// and one of no values are not added; editing keeps the date; deleting asks.
TEST_F(ExRightsWindow, AddsEditsAndDeletesTheInstrumentsRecordsInDateOrder) {
  Hold({Record(20080601, 0.2f, 0.01f), Record(20100601, 0, 0.03f)});
  CDlgFinanceData* window = Open();
  ASSERT_NE(nullptr, window);
  ASSERT_EQ(2, window->RowCount());
  EXPECT_EQ("2008/06/01", std::string(window->RowText(0, 0)));
  EXPECT_EQ("2", std::string(window->RowText(0, 1)));
  EXPECT_EQ("", std::string(window->RowText(0, 2))) << "a zero shows as nothing";
  EXPECT_EQ("0.1", std::string(window->RowText(0, 4)));
  // every heading is shown whole: its text fits its column within the
  // header's raised edge and margins
  HWND list = ::GetDlgItem(window->GetSafeHwnd(), RecordList);
  HWND header = ListView_GetHeader(list);
  const int room =
      2 * ::GetSystemMetrics(SM_CXEDGE) + 2 * static_cast<int>(::SendMessage(header, HDM_GETBITMAPMARGIN, 0, 0));
  for (int column = 0; column < 5; ++column) {
    char title[32] = {};
    HDITEMA item{};
    item.mask = HDI_TEXT;
    item.pszText = title;
    item.cchTextMax = sizeof title;
    ASSERT_TRUE(Header_GetItem(header, column, &item));
    EXPECT_LE(ListView_GetStringWidth(list, title) + room, ListView_GetColumnWidth(list, column)) << title;
  }

  editors = {Type(20090302, "10", "0.5"), Type(20090302, "5", ""), Type(20090401, "", "")};
  Run([&] { window->AddRecord(); });
  Run([&] { window->AddRecord(); });
  Run([&] { window->AddRecord(); });
  EXPECT_EQ(3u, next);
  const ChuQuanArray* array = FindChuQuanArray(&code);
  EXPECT_EQ((std::vector<int>{20080601, 20090302, 20100601}), Dates(*array));
  ASSERT_EQ(3, window->RowCount());
  EXPECT_EQ("2009/03/02", std::string(window->RowText(1, 0)));
  EXPECT_EQ(array->Event(1), window->RowRecord(1));
  EXPECT_FLOAT_EQ(1.0f, array->Event(1)->bonus);
  EXPECT_FLOAT_EQ(0.05f, array->Event(1)->dividend);
  EXPECT_FLOAT_EQ(2.0f, array->Event(1)->ratio);
  EXPECT_EQ(1, array->Event(1)->valid);

  // the editor shows the record's values; its date cannot change
  std::string shownBonus;
  bool pickerEnabled = true;
  editors.push_back([&](HWND editor) {
    shownBonus = t::Text(::GetDlgItem(editor, BonusEdit));
    pickerEnabled = ::IsWindowEnabled(::GetDlgItem(editor, DatePicker)) != FALSE;
    Type(0, "20", "0.5")(editor);
  });
  ListView_SetItemState(::GetDlgItem(window->GetSafeHwnd(), RecordList), 1, LVIS_SELECTED, LVIS_SELECTED);
  Run([&] { window->EditRecord(); });
  EXPECT_EQ("10", shownBonus);
  EXPECT_FALSE(pickerEnabled);
  EXPECT_FLOAT_EQ(2.0f, array->Event(1)->bonus);
  EXPECT_FLOAT_EQ(3.0f, array->Event(1)->ratio);
  EXPECT_EQ(20090302, array->Event(1)->date);
  EXPECT_EQ("20", std::string(window->RowText(1, 1)));

  // 修改's press, release and double click open no editor, its click one
  const size_t opened = next;
  for (int i = 0; i < 4; ++i) editors.push_back([](HWND editor) { ::SendMessage(editor, WM_COMMAND, IDCANCEL, 0); });
  const HWND edit = ::GetDlgItem(window->GetSafeHwnd(), EditButton);
  Run([&] {
    for (WORD notice : {BN_HILITE, BN_UNHILITE, BN_DOUBLECLICKED, BN_CLICKED})
      window->SendMessage(WM_COMMAND, MAKEWPARAM(EditButton, notice), (LPARAM)edit);
  });
  EXPECT_EQ(opened + 1, next);
  EXPECT_EQ("20", std::string(window->RowText(1, 1)));

  answer = IDCANCEL;
  window->DeleteRecord();
  EXPECT_EQ(3, window->RowCount()) << "not confirmed";
  answer = IDOK;
  window->DeleteRecord();
  EXPECT_EQ((std::vector<std::string>{"警告|您确认要删除该项数据吗(Y/N)？", "警告|您确认要删除该项数据吗(Y/N)？"}),
            boxes);
  EXPECT_EQ(2, window->RowCount());
  EXPECT_EQ((std::vector<int>{20080601, 20100601}), Dates(*FindChuQuanArray(&code)));
}

// A program that never read an ex-rights table (no Setting file, nothing
// from its server) takes the first record entered in the window: the table
// is made for it.
TEST_F(ExRightsWindow, TheFirstRecordIsTakenWhereNoTableWasEverRead) {
  ClearChuQuanTable(true);
  ASSERT_EQ(nullptr, FindChuQuanArray(&code));
  CDlgFinanceData* window = Open();
  ASSERT_NE(nullptr, window);
  editors = {Type(20090302, "10", "0.5")};
  Run([&] { window->AddRecord(); });
  EXPECT_EQ(1u, next) << "the editor opened";
  const ChuQuanArray* array = FindChuQuanArray(&code);
  ASSERT_NE(nullptr, array);
  EXPECT_EQ((std::vector<int>{20090302}), Dates(*array));
  ASSERT_EQ(1, window->RowCount());
  EXPECT_EQ("2009/03/02", std::string(window->RowText(0, 0)));
}

// A date after today is refused and the editor stays open; a typed value
// that is no number is refused as well.
// A record's date is shown whole beside its mark: the label of every row
// holds its text inside the label's margins (two pixels a side).
TEST_F(ExRightsWindow, TheRecordsDatesAreShownWholeBesideTheirMarks) {
  Hold({Record(20080601, 0.2f, 0.01f), Record(20241231, 1.0f, 0.05f)});
  CDlgFinanceData* window = Open();
  ASSERT_NE(nullptr, window);
  HWND list = ::GetDlgItem(window->GetSafeHwnd(), RecordList);
  ASSERT_EQ(2, ListView_GetItemCount(list));
  for (int row = 0; row < 2; ++row) {
    const std::string date(window->RowText(row, 0));
    RECT label{};
    ASSERT_TRUE(ListView_GetItemRect(list, row, &label, LVIR_LABEL));
    EXPECT_LE(ListView_GetStringWidth(list, date.c_str()) + 4, label.right - label.left) << date;
  }
}

TEST_F(ExRightsWindow, TheRecordEditorRefusesADateToComeAndAValueThatIsNoNumber) {
  CDlgFinanceData* window = Open();
  ASSERT_NE(nullptr, window);
  int stillOpen = 0;
  editors = {[&](HWND editor) {
    Type(20991231, "10", "")(editor);
    stillOpen += ::IsWindow(editor) != FALSE;
    Type(20090302, "1x", "")(editor);
    stillOpen += ::IsWindow(editor) != FALSE;
    ::SendMessage(editor, WM_COMMAND, IDCANCEL, 0);
  }};
  answer = IDNO;
  Run([&] { window->AddRecord(); });
  EXPECT_EQ(2, stillOpen);
  ASSERT_EQ(2u, boxes.size());
  EXPECT_EQ("警告：|对不起，您不能选择还没有到来的时间！请选择有效的时间...", boxes[0]);
  EXPECT_EQ("提示|请输入有效的数值", boxes[1]);
  EXPECT_EQ(0, window->RowCount());
  EXPECT_EQ(0, FindChuQuanArray(&code)->GetSize());
}

namespace ex_rights_tests {

// A chart that records what it hears.
class RecordingChart : public exrights::ExRightsChart {
 public:
  void ChartMessage(UINT message, CPtrArray* records) override {
    calls.push_back("message " + std::to_string(message) + " with " + std::to_string(records->GetSize()));
  }
  void ViewCall(int argument) override { calls.push_back("view " + std::to_string(argument)); }
  std::vector<std::string> calls;
};

}  // namespace ex_rights_tests

// The flag goes into every record of the instrument itself; the chart hears
// the message below "Compile Update Data" and, whatever the outcome, the
// view call; without a chart nothing is touched.
TEST_F(ExRightsWindow, TheChartsInstrumentsRecordsAreSwitchedOffAndOn) {
  Hold({Record(20080601, 1.0f), Record(20100601, 0, 0.5f)});
  const std::string message = "message " + std::to_string(RegisteredMessage(MessageId::CompileUpdateData) - 1);
  ex_rights_tests::RecordingChart chart;
  EXPECT_EQ(0, ApplyExRightsFlag(&chart, &stock, 0));
  const ChuQuanArray* array = FindChuQuanArray(&code);
  for (INT_PTR i = 0; i < array->GetSize(); ++i) EXPECT_EQ(0, array->Event(i)->valid) << i;
  EXPECT_EQ((std::vector<std::string>{message + " with 2", "view 0"}), chart.calls);
  EXPECT_EQ(0, ApplyExRightsFlag(&chart, &stock, 1));
  for (INT_PTR i = 0; i < array->GetSize(); ++i) EXPECT_EQ(1, array->Event(i)->valid) << i;

  chart.calls.clear();
  StockUserInfo bare;
  bare.codeInfo.type = 0x1101;
  memcpy(bare.codeInfo.code, "600001", 6);
  EXPECT_EQ(-2, ApplyExRightsFlag(&chart, &bare, 0));
  EXPECT_EQ(-1, ApplyExRightsFlag(&chart, nullptr, 0));
  EXPECT_EQ((std::vector<std::string>{"view 0", "view 0"}), chart.calls) << "only the view call";
  EXPECT_EQ(3, ApplyExRightsFlag(static_cast<exrights::ExRightsChart*>(nullptr), &stock, 0));
  EXPECT_EQ(3, ApplyExRightsFlag(static_cast<CCutTechAnalysis*>(nullptr), &stock, 0));
  EXPECT_EQ(3, ApplyExRightsFlag(static_cast<CViewCutPage*>(nullptr), &stock, 0));
  EXPECT_EQ(3, panedialogs::ApplyExRightsToPage(nullptr, &stock, 0));
  EXPECT_EQ(1, array->Event(0)->valid);
}

// The modal window's list of instruments has no heading: its first row
// shows at its top, where nothing covers it.
TEST_F(ExRightsWindow, TheInstrumentListOfTheModalWindowShowsItsFirstRowAtItsTop) {
  bool headerShown = true, listed = false;
  editors = {[&](HWND dialog) {
    HWND list = ::GetDlgItem(dialog, StockList);
    listed = list && ::IsWindowVisible(list);
    HWND header = reinterpret_cast<HWND>(::SendMessage(list, LVM_GETHEADER, 0, 0));
    headerShown = header && ::IsWindowVisible(header);
    ::SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  }};
  Run([&] { CDlgFinanceData::Open(1, &stock); });
  EXPECT_TRUE(listed);
  EXPECT_FALSE(headerShown);
}

// The modal window opened for an instrument the program does not list (the
// placeholder of a page that shows none) takes the first listed share, as
// without an instrument: its name above the records, its row selected;
// with no share listed it names none.
TEST_F(ExRightsWindow, TheModalWindowForAnInstrumentNotListedShowsTheFirstListedShare) {
  StockUserInfo placeholder;
  placeholder.codeInfo.type = 0x1101;
  memcpy(placeholder.codeInfo.code, "000001", 6);
  std::string name = "unread";
  int selected = -2;
  auto read = [&](HWND dialog) {
    name = t::Text(::GetDlgItem(dialog, NameLabel));
    selected = int(::SendDlgItemMessage(dialog, StockList, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
    ::SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  };
  editors = {read};
  Run([&] { CDlgFinanceData::Open(1, &placeholder); });
  EXPECT_EQ("", name) << "no share listed";
  EXPECT_EQ(-1, selected);

  quotetests::TestMarket shares{0x1101, {"600000", "600004"}};
  StockUserInfo* first = GetStockByCodeInfo(&code, 0);
  ASSERT_NE(nullptr, first);
  SetFixedText(first->name, sizeof first->name, "浦江银行");
  editors.push_back(read);
  Run([&] { CDlgFinanceData::Open(1, &placeholder); });
  EXPECT_EQ("浦江银行", name);
  EXPECT_EQ(0, selected);
}

// The window without its instrument list (the modeless "高级复权") spreads
// the records over both lists' width and keeps the instrument's name shown
// above them.
TEST_F(ExRightsWindow, TheWindowWithoutItsInstrumentListStillNamesTheInstrument) {
  CDlgFinanceData* window = Open();
  ASSERT_NE(nullptr, window);
  HWND name = ::GetDlgItem(window->GetSafeHwnd(), NameLabel);
  HWND records = ::GetDlgItem(window->GetSafeHwnd(), RecordList);
  HWND stocks = ::GetDlgItem(window->GetSafeHwnd(), StockList);
  ASSERT_TRUE(name && records && stocks);
  RECT nameBox{}, recordBox{}, stockBox{}, overlap{};
  ::GetWindowRect(name, &nameBox);
  ::GetWindowRect(records, &recordBox);
  ::GetWindowRect(stocks, &stockBox);
  EXPECT_TRUE(::IsWindowVisible(name));
  EXPECT_FALSE(::IsWindowVisible(stocks));
  EXPECT_EQ("600000", t::Text(name));
  EXPECT_FALSE(::IntersectRect(&overlap, &nameBox, &recordBox)) << "the records cover the name";
  EXPECT_EQ(stockBox.left, recordBox.left) << "the records take the instrument list's width too";
}
