// The keyboard wizard's search list: its shortcut table (the built-in one
// or KeyShortCut.ini's), the order of its rows (shortcuts, indicators,
// instruments that begin with the text, instruments that contain it), the
// instrument match, page entries, and a text without hits.
#include <gtest/gtest.h>

#include "formulary/analysis/tests/support.h"

namespace {

using kwtest::Instrument;

// The list is a child control and needs a parent window, so each test gets a hidden host beside
// what the base fixture sets up.
class KeyboardList : public kwtest::KeyboardFixture {
 protected:
  void SetUp() override {
    KeyboardFixture::SetUp();
    host_.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr);
  }
  void TearDown() override {
    // The list goes first: its control is a child of the host, and it was handed the fixture's
    // formulas and ranges, which the base TearDown comes after.
    list_.reset();
    host_.DestroyWindow();
    KeyboardFixture::TearDown();
  }
  // Builds a list from the fixture as it stands, so instruments and shortcut file entries are
  // added before the call; instruments added later need another FeedRanges. A second call replaces
  // the list and ends the reference returned by the first.
  CKeyboardDataList& MakeList() {
    list_ = std::make_unique<CKeyboardDataList>();
    // LBS_HASSTRINGS makes the owner-drawn box keep its strings, so the text of a row can be read
    // back.
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS |
                        LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT;
    EXPECT_TRUE(list_->Create(style, CRect(0, 0, 200, 200), &host_, CKeyboardDataList::kListId));
    list_->SetFormulaTable(Formulas());
    FeedRanges(*list_);
    return *list_;
  }
  CWnd host_;
  std::unique_ptr<CKeyboardDataList> list_;
};

// Each row is type, code, name and abbreviation. The order matters twice: hits of one rank come
// out in it, and the last test takes the two gold rows by index, 4 and 5.
const std::vector<Instrument> kMarket = {
    {0x1101, "600000", "浦发银行", "PFYH"},   {0x1201, "000001", "平安银行", "PAYH"},
    {0x1101, "601166", "兴业银行", "XYYH"},   {0x1201, "000651", "格力电器", "GLDQ"},
    {0x6101, "AU9999", "黄金9999", "HJ9999"}, {0x6101, "AUTD", "黄金延期", "HJYQ"},
};

// Typing 6 hits all four groups. Eleven shortcuts (6 and 60 to 69) fill rows 0 to 10, the formula
// 6DAY is row 11, and the two codes that begin with 6 follow from row 12. 000651 merely contains
// the digit and comes last.
TEST_F(KeyboardList, WithoutAShortcutFileSixListsTheShortcutsThenIndicatorsThenInstrumentsInTheirRanks) {
  AddInstruments(kMarket);
  AddFormula("6DAY", "六日线");
  CKeyboardDataList& list = MakeList();
  EXPECT_EQ(3, list.ParamPrefixes().GetSize()) << "D, M and S with the built-in table";
  const std::vector<CString> rows = Search(list, "6");
  // Codes are padded on the left to six characters, so 6 gets five spaces and 6DAY two, while a
  // full six-digit code gets none.
  const std::vector<CString> expected = {"     6 深债报价", "    60 Ａ股涨幅", "    61 上Ａ涨幅", "    62 上Ｂ涨幅",
                                         "    63 深Ａ涨幅", "    64 深Ｂ涨幅", "    65 上债涨幅", "    66 深债涨幅",
                                         "    67 上金涨幅", "    68 深金涨幅", "    69 中小盘涨幅", "  6DAY 六日线",
                                         "600000 浦发银行 PFYH", "601166 兴业银行 XYYH",
                                         // contained: in the order found
                                         "000651 格力电器 GLDQ"};
  EXPECT_EQ(expected, rows);
  ASSERT_NE(nullptr, list.RowAt(0));
  EXPECT_EQ(kRowShortcut, list.RowAt(0)->kind);
  EXPECT_EQ(0, list.GetCurSel()) << "the first row is selected";
  EXPECT_EQ(kRowIndicator, list.RowAt(11)->kind);
  EXPECT_EQ(kRowInstrument, list.RowAt(12)->kind);
  // A COLORREF holds its bytes as blue, green, red from the high end, so 0x0000FF is red and
  // 0xFF0000 is blue.
  EXPECT_EQ(COLORREF(0x0000FF), CListBoxKeyboard::KindColour(kRowShortcut));
  EXPECT_EQ(COLORREF(0xFF0000), CListBoxKeyboard::KindColour(kRowInstrument));
  EXPECT_EQ(COLORREF(0x808040), CListBoxKeyboard::KindColour(kRowIndicator));
  EXPECT_EQ(COLORREF(0), CListBoxKeyboard::KindColour(kRowDisplay));
  EXPECT_EQ(COLORREF(0), CListBoxKeyboard::KindColour(kRowPeriod));
}

TEST_F(KeyboardList, EightListsTheCombinedRankingsAndTheFiftySixMinuteRowsInTableOrder) {
  CKeyboardDataList& list = MakeList();
  const std::vector<CString> rows = Search(list, "8");
  // Eight rankings (80 to 86 and 89) come first, then seven minute rows for each of them, 8 * 7 =
  // 56.
  ASSERT_EQ(8u + 56u, rows.size());
  const char* const first[] = {"    80 Ａ股综和",       "    81 上Ａ综和",      "    82 上Ｂ综和", "    83 深Ａ综和",
                               "    84 深Ｂ综和",       "    85 上债综和",      "    86 深债综和", "    89 中小盘综和",
                               "  8001 Ａ股综和一分钟", "  8002 Ａ股综和二分钟"};
  for (size_t i = 0; i < sizeof first / sizeof *first; ++i) EXPECT_EQ(CString(first[i]), rows[i]) << i;
  // The minute rows of 80 fill indexes 8 to 14, so 8015 is the seventh of them and 8101 opens the
  // next group at 15.
  EXPECT_EQ(CString("  8015 Ａ股综和十五分钟"), rows[14]);
  EXPECT_EQ(CString("  8101 上Ａ综和一分钟"), rows[15]);
  EXPECT_EQ(CString("  8915 中小盘综和十五分钟"), rows.back());
}

TEST_F(KeyboardList, DListsThePeriodCommandBeforeTheIndicatorsAndLowerCaseNamesAreFoundInUpperCase) {
  AddFormula("DMA", "平均差");
  AddFormula("dkx", "多空线");
  AddFormula("DHIDDEN", "hidden", KIND_TECHNICAL, STYLE_HIDDEN);
  AddFormula("DSELECT", "a selection", 2);
  CKeyboardDataList& list = MakeList();
  std::vector<CString> rows = Search(list, "D");
  ASSERT_EQ(3u, rows.size()) << "hidden formulas and other kinds are not listed";
  EXPECT_EQ(CString("     D 多日线(可带参数)"), rows[0]);
  EXPECT_EQ(kRowPeriod, list.RowAt(0)->kind);
  // The formulas come in no promised order, so the copied rows are sorted before comparing. Row 0
  // is left out of the sort because the command's place ahead of the indicators is part of what is
  // tested.
  std::sort(rows.begin() + 1, rows.end());  // the table's own order
  EXPECT_EQ(CString("   DKX 多空线"), rows[1]);
  EXPECT_EQ(CString("   DMA 平均差"), rows[2]);
  // A second letter drops the command row as well as DMA: the typed text has to fit the row's
  // code, and D is shorter than DK.
  EXPECT_EQ((std::vector<CString>{"   DKX 多空线"}), Search(list, "DK"));
}

TEST_F(KeyboardList, AShareOfShenzhenTypedWithTwoZerosIsAFirstRankHitAndContainedCodesComeLast) {
  AddInstruments({{0x1101, "600001", "邯郸钢铁", "HDGT"}, {0x1201, "000001", "平安银行", "PAYH"}});
  CKeyboardDataList& list = MakeList();
  // 600001 contains 00 (second rank); 000001 without its 00 still has 00
  EXPECT_EQ((std::vector<CString>{"000001 平安银行 PAYH", "600001 邯郸钢铁 HDGT"}), Search(list, "00"));
  // only a Shanghai share contains 0000, at its third character
  list.SetSearchText("");
  // The list was fed before this share existed, so it is fed again. The text is emptied first
  // because ranges that arrive while a text is typed start a search of their own.
  AddInstruments({{0x1101, "600000", "浦发银行", "PFYH"}});
  FeedRanges(list);
  EXPECT_EQ((std::vector<CString>{"000001 平安银行 PAYH", "600001 邯郸钢铁 HDGT", "600000 浦发银行 PFYH"}),
            Search(list, "0000"));
}

// MatchStock returns the byte offset of the hit: 0 ranks the instrument among those that begin
// with the text, a positive value among those that contain it, and -1 means no hit.
TEST_F(KeyboardList, TheInstrumentMatchTriesTheCodeTheNameAndTheAbbreviation) {
  StockUserInfo stock;
  // One record serves all cases. strncpy fills the rest of a field with zeros, so nothing of a
  // longer earlier text remains, but a text as long as its field is left without a terminator.
  auto set = [&stock](short type, const char* code, const char* name, const char* abbreviation) {
    stock.codeInfo.type = type;
    memset(stock.codeInfo.code, 0, sizeof stock.codeInfo.code);
    strncpy(stock.codeInfo.code, code, sizeof stock.codeInfo.code);
    memset(stock.name, 0, sizeof stock.name);
    strncpy(stock.name, name, sizeof stock.name);
    memset(stock.pyjc, 0, sizeof stock.pyjc);
    strncpy(stock.pyjc, abbreviation, sizeof stock.pyjc);
  };
  // The offsets also show which field answered. For 99 the code AU9999 gives 2, whereas the name
  // would give 4, so the code is tried before the name. Chinese characters count two bytes each: 期
  // follows three of them and gives 6. T25 is found in neither code nor name, so its 1 comes from
  // HT2509.
  struct Case {
    short type;
    const char* code;
    const char* name;
    const char* abbreviation;
    const char* text;
    int expected;
  } cases[] = {
      {0x6101, "AU9999", "黄金9999", "HJ9999", "AU", 0},
      {0x6101, "AU9999", "黄金9999", "HJ9999", "99", 2},
      {0x6101, "AU9999", "黄金9999", "HJ9999", "HJ", 0},
      {0x6101, "AU9999", "黄金9999", "HJ9999", "黄金", 0},
      {0x6101, "AU9999", "黄金9999", "HJ9999", "金", 2},
      {0x6101, "AU9999", "黄金9999", "HJ9999", "AG", -1},
      {0x1201, "000651", "格力电器", "GLDQ", "0065", 0},
      {0x1201, "000651", "格力电器", "GLDQ", "00", -1},
      {0x1201, "000651", "格力电器", "GLDQ", "006", 0},
      {0x1101, "600651", "飞乐音响", "FLYX", "0065", 1},
      {0x1101, "600651", "飞乐音响", "FLYX", "065", 2},
      {0x6101, "AUTD", "黄金延期  ", "HJYQ", "期", 6},
      {0x4201, "CU2509", "沪铜2509", "HT2509", "HT", 0},
      {0x4201, "CU2509", "沪铜2509", "HT2509", "T25", 1},
      // a Shenzhen share typed with 00 is matched on the rest of its code
      // alone: 000651 without its 00 holds no 00
      {0x1201, "000001", "平安银行", "PAYH", "00", 0},
  };
  for (const Case& c : cases) {
    set(c.type, c.code, c.name, c.abbreviation);
    EXPECT_EQ(c.expected, MatchStock(&stock, c.text)) << c.code << " " << c.text;
  }
  // A null record counts as no match instead of being read.
  EXPECT_EQ(-1, MatchStock(nullptr, "A"));
}

// The list remembers the last text that had hits and falls back on it, so a mistyped letter does
// not empty the window. ClearLastFound drops that memory, after which a text without hits gives an
// empty list.
TEST_F(KeyboardList, ATextWithoutHitsLeavesTheHitsOfTheLastTextThatHadAny) {
  AddInstruments(kMarket);
  CKeyboardDataList& list = MakeList();
  const std::vector<CString> au = Search(list, "AU");
  ASSERT_EQ(2u, au.size());
  // No instrument matches AUQ, so the two rows of AU stay.
  EXPECT_EQ(au, Search(list, "AUQ"));
  EXPECT_EQ(0, list.SetSearchText("au")) << "the list searches the text that had hits again";
  EXPECT_EQ((std::vector<CString>{"  AUTD 黄金延期 HJYQ"}), Search(list, "AUT"));
  // the first text of a fresh start finds nothing: no rows
  list.ClearLastFound();
  EXPECT_TRUE(Search(list, "QQQ").empty());
}

// A value has four fields separated by semicolons: name, kind, flags and code type. Too few fields
// drop the entry, while a field that is not a number is read as 0 and the entry is kept.
TEST_F(KeyboardList, AValidShortcutFileEntryReplacesTheBuiltInTableAndItsCommands) {
  WriteShortcut("61", "上Ａ涨幅;1;0;0");
  WriteShortcut("62", "too;few");
  WriteShortcut("63", "深Ａ涨幅;x;4;4352");
  CKeyboardDataList& list = MakeList();
  ASSERT_EQ(2, list.EntryCount()) << "the malformed value is skipped";
  // The prefixes D, M and S come with the built-in table, so a file that replaces the table leaves
  // none.
  EXPECT_EQ(0, list.ParamPrefixes().GetSize());
  EXPECT_EQ((std::vector<CString>{"    61 上Ａ涨幅"}), Search(list, "61"));
  const KeyboardRow* row = list.RowAt(0);
  ASSERT_NE(nullptr, row);
  EXPECT_EQ(kRowDisplay, row->kind);
  ASSERT_NE(nullptr, row->entry->display);
  EXPECT_EQ(1, row->entry->display->Kind());
  EXPECT_EQ(0, row->entry->display->Flags());
  EXPECT_EQ(0, row->entry->display->CodeType());
  // Index 1 is the entry 63, because the dropped 62 takes no place in the table.
  const QelDefaultKeyInfo& other = list.Entry(1);
  EXPECT_EQ(0, other.display->Kind()) << "a field that is no number gives 0";
  EXPECT_EQ(4, other.display->Flags());
  EXPECT_EQ(4352, other.display->CodeType());
  // Without this the search for D would fall back on the hit of 61 and the list would not be
  // empty.
  list.ClearLastFound();
  EXPECT_TRUE(Search(list, "D").empty()) << "no period commands";
}

// Request 0x501 carries a pointer to the remove flag and a pointer to two strings, the code and
// the payload. Both adding and removing go through UpdateData, and the flag decides which.
TEST_F(KeyboardList, APageEntryIsAddedOnceInUpperCaseAndRemovedByTheSameCodeAndPayload) {
  CKeyboardDataList& list = MakeList();
  const int before = list.EntryCount();
  int remove = 0;
  CString texts[2] = {" p1 ", "mypage"};
  ExpressRequest request;
  request.Init(0x501);
  request.m_pFirst = &remove;
  request.m_pSecond = texts;
  list.UpdateData(0x501, request);
  list.UpdateData(0x501, request);
  ASSERT_EQ(before + 1, list.EntryCount()) << "registered twice, added once";
  // The code " p1 " is trimmed and put in upper case. The payload is stored in the name with a
  // leading $, which tells a page entry apart in the list.
  EXPECT_EQ(CString("P1"), list.Entry(before).code);
  EXPECT_EQ(CString("$MYPAGE"), list.Entry(before).name);
  // The new entry stands at the end of the table, at the index that was the old count, and the
  // lookup ignores case.
  EXPECT_EQ(before, list.FindEntry("p1", "$mypage"));
  EXPECT_EQ((std::vector<CString>{"    P1 $MYPAGE"}), Search(list, "P"));
  remove = 1;
  list.UpdateData(0x501, request);
  EXPECT_EQ(before, list.EntryCount());
  EXPECT_EQ(-1, list.FindEntry("P1", "$MYPAGE"));
  EXPECT_EQ(1, list.AddEntry("P1", "$MYPAGE", 1, 0)) << "removing what is not there does nothing";
  EXPECT_EQ(before, list.EntryCount());
}

// Both parts are required: D and DX fail for want of a digit, X5 because X is no prefix. M30 and
// S10 show that more digits may follow the first.
TEST(KeyboardCommands, APeriodCommandIsAPrefixLetterAndADigit) {
  CStringArray prefixes;
  prefixes.Add("D");
  prefixes.Add("M");
  prefixes.Add("S");
  struct Case {
    const char* text;
    bool expected;
  } cases[] = {{"D5", true}, {"M30", true}, {"S10", true}, {"D", false}, {"DX", false}, {"X5", false}, {"", false}};
  for (const Case& c : cases) EXPECT_EQ(c.expected, IsParamCommand(c.text, prefixes)) << c.text;
  EXPECT_FALSE(IsParamCommand("D5", CStringArray())) << "no prefixes with a shortcut file";
}

}  // namespace

// The program hands a market's whole range and then each kind's range of
// it: an instrument in two ranges is one row, where it is met first.
TEST_F(KeyboardList, AnInstrumentInTwoRangesIsListedOnce) {
  AddInstruments({{0x6101, "AU9999", "黄金9999", "HJ9999"},
                  {0x6101, "AUTD", "黄金延期", "HJYQ"},
                  {0x6102, "AGTD", "白银延期", "BYYQ"}});
  CKeyboardDataList& list = MakeList();
  // The whole range covers indexes 0 to 2 and the kind's range 0 to 1, so AU9999 and AUTD are
  // offered twice and AGTD once.
  QVStockPosition whole, kind;
  whole.first = 0;
  whole.count = 3;
  whole.table = &table_;
  kind.first = 0;
  kind.count = 2;
  kind.table = &table_;
  std::vector<QVStockPosition*> ranges{&kind, &whole};
  KeyboardListRecord record{};
  // The record holds the vector as an id instead of a pointer. The id is released right after
  // UpdateData, so the searches below run without it.
  record.ranges = platform::IdOf(&ranges);
  ExpressRequest request;
  request.Init(0x500);
  request.m_pSecond = &record;
  list.UpdateData(0x500, request);
  platform::ReleaseId(&ranges);
  EXPECT_EQ((std::vector<CString>{"AU9999 黄金9999 HJ9999", "  AUTD 黄金延期 HJYQ"}), Search(list, "AU"));
  // hits inside a code, listed after the others, once too
  list.SetSearchText("");
  // Both codes hold TD at offset 2, and each still gives one row although AUTD lies in both
  // ranges.
  EXPECT_EQ((std::vector<CString>{"  AUTD 黄金延期 HJYQ", "  AGTD 白银延期 BYYQ"}), Search(list, "TD"));
}

// The instruments of a market whose list comes while the wizard is open
// are found by the text already typed: one that had no hits before (the
// list showing the last text's hits meanwhile) and one that had.
TEST_F(KeyboardList, ATextTypedBeforeItsMarketsListCameFindsTheInstrumentsOnceItCame) {
  // DJI has no hits until its instrument arrives, so the rows of AU stand in for it. AU already
  // has two, and the new one is added behind them in the order found, not sorted by code.
  const struct {
    const char* typed;
    Instrument arriving;
    std::vector<CString> before, after;
  } cases[] = {
      {"DJI",
       {0x5101, "DJI", "道琼斯", "DQS"},
       {"AU9999 黄金9999 HJ9999", "  AUTD 黄金延期 HJYQ"},
       {"   DJI 道琼斯 DQS"}},
      {"AU",
       {0x6101, "AU8888", "黄金8888", "HJ8888"},
       {"AU9999 黄金9999 HJ9999", "  AUTD 黄金延期 HJYQ"},
       {"AU9999 黄金9999 HJ9999", "  AUTD 黄金延期 HJYQ", "AU8888 黄金8888 HJ8888"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // The cases share one fixture, so the instrument that arrived in the earlier case has to go
    // before the two gold rows are added again.
    stocks_.clear();
    table_.clear();
    AddInstruments({kMarket[4], kMarket[5]});
    CKeyboardDataList& list = MakeList();
    ASSERT_EQ(c.before, Search(list, "AU"));
    EXPECT_EQ(c.before, Search(list, c.typed)) << "the last hits stay while the text has none";
    AddInstruments({c.arriving});
    // The count is read before feeding, because the feed itself starts the search. Read
    // afterwards, it could already include the pass waited for, and the wait would be for one that
    // never comes.
    const int before = list.ShownPasses();
    FeedRanges(list);
    kwtest::WaitForPass(list, before);
    EXPECT_EQ(c.after, Texts(list));
    EXPECT_EQ(0, list.GetCurSel());
  }
}
