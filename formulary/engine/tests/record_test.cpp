// The formula record: its stored form, copies, keys, symbol lookup and
// search, and the header of formula archives.
#include <gtest/gtest.h>

#include "formulary/engine/StoredCounts.h"
#include "formulary/engine/tests/support.h"

namespace {

// Runs the record's own Serialize over a storing archive in memory, so that the tests compare
// exact bytes and not only fields.
std::string StoreFormula(CExpression& formula) {
  return StoreBytes([&](CArchive& ar) { formula.Serialize(ar); });
}

// A stored record built from the layout: version, kind, seven strings,
// periods, style, parameters (name, value, maximum, minimum, description,
// step).
std::string StoredRecord(const std::string& text, int paramCount, const std::string& params) {
  // The name is the first of the seven strings and the text the third; an empty string still takes
  // one byte, its zero length. A text passed in should already carry its closing semicolon if the
  // record is to store back to the same bytes.
  return Int32Bytes(1) + std::string(1, (char)KIND_TECHNICAL) + StringBytes("MACD") + StringBytes("") +
         StringBytes(text) + StringBytes("平滑异同平均线") + StringBytes("用法") + StringBytes("") + StringBytes("") +
         Int16Bytes(0x3) + Int16Bytes(PERIOD_DAY) + Int32Bytes(STYLE_OWN_PANE) + Int32Bytes(paramCount) + params;
}

// The maximum comes before the minimum, and each number is the eight raw bytes of a double. A
// parameter named "N" takes 35 bytes: 2 for the name, 24 for three numbers, 1 for the empty
// description and 8 for the step.
std::string StoredParam(const std::string& name, double value, double maximum, double minimum, double step) {
  auto number = [](double x) { return std::string(reinterpret_cast<const char*>(&x), 8); };
  return StringBytes(name) + number(value) + number(maximum) + number(minimum) + StringBytes("") + number(step);
}

TEST(FormulaRecordTest, NewRecordStoresItsDefaults) {
  CExpression formula;
  // An empty record takes 24 bytes: 4 of version, 1 of kind, 7 zero string lengths, two 16-bit
  // words, the 32-bit style 0x10 and a parameter count of 0.
  std::string expected = Int32Bytes(1) + std::string(1, '\0') + std::string(7, '\0') + Int16Bytes(0) +
                         Int16Bytes(0x40) + Int32Bytes(0x10) + Int32Bytes(0);
  EXPECT_EQ(expected, StoreFormula(formula));
}

// The semicolon is added on storing only where the text lacks one, and a full-width semicolon
// counts as an end too. A single character and an empty text are stored as they are.
TEST(FormulaRecordTest, StoredTextEndsWithASemicolon) {
  const struct {
    const char* text;
    const char* stored;
  } cases[] = {{"MA(C,5)", "MA(C,5);"}, {"MA(C,5);", "MA(C,5);"}, {"MA(C,5)；", "MA(C,5)；"}, {"C", "C"}, {"", ""}};
  for (const auto& c : cases) {
    CExpression formula;
    formula.m_strText = c.text;
    // A record's text ends in two zero characters that its length counts, the form that loading
    // gives it as well. They must not reach the stored bytes.
    formula.m_strText.AppendChar('\0');
    formula.m_strText.AppendChar('\0');
    std::string bytes = StoreFormula(formula);
    // The text starts at byte 7: 4 bytes of version, 1 of kind, and one zero length for each of
    // the two empty strings before it.
    EXPECT_EQ(StringBytes(c.stored), bytes.substr(5 + 2, StringBytes(c.stored).size())) << c.text;
    // The comparison passes the length because the text holds zeros, at which a plain C string
    // would stop.
    EXPECT_EQ(std::string(c.text) + std::string(2, '\0'),
              std::string(formula.m_strText.GetString(), formula.m_strText.GetLength()))
        << "the record keeps its text: " << c.text;
  }
}

TEST(FormulaRecordTest, StoredRecordLoadsAndStoresTheSameBytes) {
  // The function map has to be published before SetText below compiles a text that calls EMA.
  EngineSetup engine;
  std::string params = StoredParam("SHORT", 12, 200, 2, 1) + StoredParam("LONG", 26, 200, 2, 1);
  std::string stored = StoredRecord("DIF:EMA(C,SHORT)-EMA(C,LONG);", 2, params);
  CExpression formula;
  LoadBytes(stored, [&](CArchive& ar) { formula.Serialize(ar); });
  EXPECT_EQ("MACD", std::string(formula.GetName()));
  EXPECT_EQ("1MACD", std::string(formula.GetKey()));
  // GetText leaves off the two closing zeros that the member keeps.
  EXPECT_EQ(formula.GetText().GetLength() + 2, formula.m_strText.GetLength());
  ASSERT_EQ(2, formula.GetParamCount());
  EXPECT_DOUBLE_EQ(26, formula.GetParamVar()->GetOrderAt(1)->GetValue(nullptr));
  // Setting the record's own text again must give no errors and change nothing that is stored, so
  // this comes before the bytes are compared.
  EXPECT_EQ(0, formula.SetText(formula.GetText()));
  EXPECT_EQ(stored, StoreFormula(formula));
}

// Each case sits on one side of a boundary: 254 is the last length held in a single byte, and
// 0xFFFD the last held in 16 bits. 0xFFFE already needs the 32-bit form, because MFC archives use
// that 16-bit value to mark Unicode strings.
TEST(FormulaRecordTest, TextLengthPrefixesChangeAt255AndFFFE) {
  const struct {
    int length;
    std::string prefix;
  } cases[] = {
      {254, std::string(1, (char)254)},
      {255, std::string(1, (char)0xFF) + Int16Bytes(255)},
      {0xFFFD, std::string(1, (char)0xFF) + Int16Bytes(0xFFFD)},
      {0xFFFE, std::string(1, (char)0xFF) + Int16Bytes(0xFFFF) + Int32Bytes(0xFFFE)},
  };
  for (const auto& c : cases) {
    CExpression formula;
    formula.SetName(std::string((size_t)c.length, 'N').c_str());
    std::string bytes = StoreFormula(formula);
    // The name is the first string, so its prefix starts right after the version and kind, at byte
    // 5.
    EXPECT_EQ(c.prefix, bytes.substr(5, c.prefix.size())) << c.length;
    CExpression loaded;
    LoadBytes(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
    EXPECT_EQ(c.length, loaded.GetName().GetLength());
    EXPECT_EQ(bytes, StoreFormula(loaded)) << c.length;
  }
}

// One parameter follows the count in every case, so only a count of 1 can be met. The others,
// whether negative, huge or just one too many, must end in an archive exception.
TEST(FormulaRecordTest, ParameterCountIsCheckedAgainstTheBytesLeft) {
  const struct {
    int count;
    bool loads;
  } cases[] = {{1, true}, {2, false}, {-1, false}, {0x7FFFFFFF, false}, {40000, false}};
  for (const auto& c : cases) {
    std::string stored = StoredRecord("C;", c.count, StoredParam("N", 5, 10, 1, 1));
    CExpression formula;
    bool loaded = true;
    try {
      LoadBytes(stored, [&](CArchive& ar) { formula.Serialize(ar); });
    } catch (CArchiveException* e) {
      loaded = false;
      // MFC throws its exceptions by pointer, and the code that catches one has to release it with
      // Delete.
      e->Delete();
    }
    EXPECT_EQ(c.loads, loaded) << c.count;
  }
}

TEST(FormulaRecordTest, ArchiveHeaderIsCurrentByItsVersionAlone) {
  FormulaArchiveHeader header;
  std::string bytes = StoreBytes([&](CArchive& ar) { header.Serialize(ar); });
  EXPECT_EQ(Int32Bytes(0) + Int32Bytes(100001001) + StringBytes("HowAreYou!"), bytes);
  FormulaArchiveHeader other;
  // A different text beside the current version number still counts as current, and the count is
  // taken as stored.
  LoadBytes(Int32Bytes(3) + Int32Bytes(100001001) + StringBytes("other"), [&](CArchive& ar) { other.Serialize(ar); });
  EXPECT_TRUE(other.IsCurrentVersion());
  EXPECT_EQ(3, other.m_nCount);
  // The version is one lower here, so the header is no longer current although its text is the
  // usual one.
  LoadBytes(Int32Bytes(3) + Int32Bytes(100001000) + StringBytes("HowAreYou!"),
            [&](CArchive& ar) { other.Serialize(ar); });
  EXPECT_FALSE(other.IsCurrentVersion());
}

// The digit in front of the name is not the kind's number: kind 2 gives 3 and kind 4 gives 2. Kind
// 0 adds nothing, and the unlisted kind 'x' puts its own character there. Both of these fall back
// to image 7, which kind 1 has too.
TEST(FormulaRecordTest, KeysAndImagesFollowTheKind) {
  const struct {
    int kind;
    const char* key;
    int image;
  } cases[] = {{1, "1ABC", 7},   {2, "3ABC", 3},  {4, "2ABC", 4}, {8, "4ABC", 8},
               {16, "6ABC", 27}, {17, "5ABC", 9}, {0, "ABC", 7},  {'x', "xABC", 7}};
  for (const auto& c : cases) {
    CExpression formula;
    formula.SetName("ABC");
    formula.m_cKind = (BYTE)c.kind;
    EXPECT_EQ(c.key, std::string(formula.GetKey())) << c.kind;
    EXPECT_EQ(c.image, GetTypeImageIndex(c.kind)) << c.kind;
  }
}

TEST(FormulaRecordTest, PasswordIsComparedByteForByte) {
  CExpression formula;
  // A new record has an empty password, so an empty one matches.
  EXPECT_EQ(1, formula.CheckPassword(""));
  formula.SetPassword("Secret");
  EXPECT_EQ(1, formula.CheckPassword("Secret"));
  EXPECT_EQ(0, formula.CheckPassword("secret"));
  EXPECT_EQ(0, formula.CheckPassword(nullptr));
}

TEST(FormulaRecordTest, SymbolsResolveInTheirOrder) {
  EngineSetup engine;
  CExpression parent;
  AddNumericParams(&parent, "MA=3,N=5");
  // The starting value -1 makes it visible that FindSymbol writes the code.
  int code = -1;
  EXPECT_NE(nullptr, parent.FindSymbol("ma", code, -1));
  EXPECT_EQ(SYMBOL_FUNCTION, code) << "a built-in function comes before a parameter";
  EXPECT_NE(nullptr, parent.FindSymbol("N", code, -1));
  EXPECT_EQ(SYMBOL_PARAMETER, code);
  CExpression* child = new CExpression;
  // The child has no N of its own, so the lookup has to go on in the parent. The test keeps
  // ownership of the child and deletes it while the parent is still alive.
  child->AttachToParent(&parent, nullptr);
  EXPECT_NE(nullptr, child->FindSymbol("N", code, -1));
  EXPECT_EQ(SYMBOL_PARAMETER, code) << "a sub-expression sees its parent's names";
  EXPECT_EQ(nullptr, child->FindSymbol("NOSUCH", code, -1));
  EXPECT_EQ(SYMBOL_NONE, code);
  delete child;
  engine.AddFormula("MACD", "C;");
  // The 7 is a marker for an untouched code. A name unknown to a search with kind -1 sets
  // SYMBOL_NONE, as above, whereas a formula that exists under another kind leaves the marker in
  // place.
  code = 7;
  EXPECT_NE(nullptr, parent.FindSymbol("MACD", code, KIND_TECHNICAL));
  EXPECT_EQ(SYMBOL_FORMULA, code);
  code = 7;
  EXPECT_EQ(nullptr, parent.FindSymbol("MACD", code, KIND_SELECTION));
  EXPECT_EQ(7, code) << "a formula not found leaves the code";
}

TEST(FormulaRecordTest, FindSearchesTheChosenTextsInOrder) {
  CExpression formula;
  formula.SetName("KDJ");
  formula.SetDescription("随机指标");
  formula.m_strText = "RSV:=C;";
  CString full;
  EXPECT_EQ(1, formula.Find("KD", full, FIND_NAME | FIND_TEXT));
  EXPECT_EQ(1, formula.Find("RSV", full, FIND_TEXT));
  EXPECT_EQ(0, formula.Find("RSV", full, FIND_NAME | FIND_DESCRIPTION));
  EXPECT_EQ(1, formula.Find("随机", full, FIND_DESCRIPTION));
  // A null pattern matches nothing, even in a field that has text.
  EXPECT_EQ(0, formula.Find(nullptr, full, FIND_NAME));
  // Each title follows the text it belongs to. The comment and the eidolon are empty here, so
  // their titles stand side by side. After several calls with different flags each field still
  // appears just once.
  EXPECT_STREQ("KDJ公式全名随机指标公式描述公式注释参数精灵RSV:=C;公式表达式", full);
}

TEST(FormulaRecordTest, CopyTakesTheDefinitionAndNumbersOfTheParameters) {
  CExpression source;
  source.SetName("SRC");
  source.SetPassword("pw");
  source.m_cKind = KIND_SELECTION;
  source.m_dwStyle = 0x8;
  source.m_strText = "C>N;";
  AddNumericParams(&source, "N=5");
  CExpression named;
  // A record that already has a name keeps it through the copy; the one without a name further
  // down takes the source's.
  named.SetName("KEPT");
  named.CopyFrom(&source);
  EXPECT_EQ("KEPT", std::string(named.GetName()));
  EXPECT_EQ(KIND_SELECTION, named.m_cKind);
  EXPECT_EQ(0x8u, named.GetStyle());
  EXPECT_EQ(1, named.CheckPassword("pw"));
  // The source's text was set without closing zeros, and the copy gains them.
  EXPECT_EQ(std::string("C>N;") + std::string(2, '\0'), std::string(named.m_strText, named.m_strText.GetLength()));
  ASSERT_EQ(1, named.GetParamCount());
  EXPECT_DOUBLE_EQ(5, named.GetParamVar()->GetOrderAt(0)->GetValue(nullptr));
  CExpression empty;
  empty.CopyFrom(&source);
  EXPECT_EQ("SRC", std::string(empty.GetName()));
  CExpression unchanged;
  // With neither name nor text in the source, the copy does not even add the two closing zeros.
  CExpression unnamed;
  unchanged.CopyFrom(&unnamed);
  EXPECT_EQ(0, unchanged.m_strText.GetLength());
}

TEST(FormulaRecordTest, ForeignFormulaGivesKindStyleTextsAndParameters) {
  // Types 4 and 3 give the same kind and differ only in style, 0x10 against 0x8. The unknown type
  // 9 leaves both kind and style at 0.
  const struct {
    int type;
    BYTE kind;
    DWORD style;
  } cases[] = {{4, KIND_TECHNICAL, 0x10},   {3, KIND_TECHNICAL, 0x8}, {5, KIND_COLOURED_KLINE, 0},
               {1, KIND_TRADING_SYSTEM, 0}, {0, KIND_SELECTION, 0},   {9, 0, 0}};
  for (const auto& c : cases) {
    BYTE type[8] = {};
    // The type number is read from offset 4 of its block.
    memcpy(type + 4, &c.type, 4);
    ForeignTextHolder text{"C>O;"}, description{"描述"}, eidolon{"精灵"};
    // The holder lies at offset 9, which is not aligned for a pointer, so it is copied in as
    // bytes.
    BYTE eidolonRecord[9 + sizeof(ForeignTextHolder)] = {};
    memcpy(eidolonRecord + 9, &eidolon, sizeof(eidolon));
    CArray<ForeignParam, const ForeignParam&> params;
    // The numbers stand in the order minimum, maximum, value, as the checks below show: 1, 100 and
    // 14.
    ForeignParam param = {1.0f, 100.0f, 14.0f, {}, "N"};
    params.Add(param);
    // A parameter without a name is dropped, which is why only one is expected.
    ForeignParam unnamed = {1.0f, 2.0f, 3.0f, {}, ""};
    params.Add(unnamed);
    ForeignExpress foreign = {type, &params, &description, &text, nullptr, eidolonRecord};
    CExpression formula;
    // Importing must clear a password that the record had before.
    formula.SetPassword("old");
    formula.ImportForeign(&foreign);
    EXPECT_EQ(c.kind, formula.m_cKind) << c.type;
    EXPECT_EQ(c.style, formula.GetStyle()) << c.type;
    EXPECT_EQ("C>O;", std::string(formula.GetText()));
    EXPECT_EQ("描述", std::string(formula.GetDescription()));
    EXPECT_EQ("精灵", std::string(formula.GetEidolon()));
    EXPECT_TRUE(formula.GetPassword().IsEmpty());
    ASSERT_EQ(1, formula.GetParamCount());
    CNumericValue* n = static_cast<CNumericValue*>(formula.GetParamVar()->GetOrderAt(0));
    EXPECT_DOUBLE_EQ(14, n->GetValue(nullptr));
    EXPECT_DOUBLE_EQ(1, n->GetMin());
    EXPECT_DOUBLE_EQ(100, n->GetMax());
  }
}

TEST(FormulaRecordTest, InstantiateBindsGivenArgumentsAndCopiesTheOthers) {
  EngineSetup engine;
  CExpression source;
  source.SetName("KDJ");
  source.m_strText = "K:C;";
  AddNumericParams(&source, "N=9,M1=3,M2=3");
  CExpression caller;
  AddNumericParams(&caller, "P=7");
  // The argument is the name P and not a number, so its value has to be looked up in the caller.
  nodElement* argument = new nodElement;
  argument->code = NODE_IDENTIFIER;
  argument->SetText("P");
  LineReference call;
  call.m_pTarget = &source;
  call.m_args.Append(argument);
  CExpression instance;
  instance.Instantiate(&caller, &call);
  // The tree goes before the values are read, so the 7 below must come from what the instance took
  // for itself.
  FreeTree(argument);
  CMapVariabile* params = instance.GetParamVar();
  ASSERT_EQ(3, params->GetOrderCount());
  // The given argument replaces the default: N is 7 from the caller's P and not 9. M1 and M2 got
  // no argument and stay plain numbers with the source's values.
  EXPECT_TRUE(params->GetOrderAt(0)->IsStyle(VALUE_FORMULA | VALUE_ARGUMENT));
  EXPECT_DOUBLE_EQ(7, params->GetOrderAt(0)->GetValue(nullptr));
  EXPECT_TRUE(params->GetOrderAt(1)->IsStyle(VALUE_NUMERIC));
  EXPECT_DOUBLE_EQ(3, params->GetOrderAt(2)->GetValue(nullptr));
}

}  // namespace

// The host answers a code's ex-rights events as its array object (which
// begins with its table of virtual functions, not with its elements): a
// source that adjusts for them takes the events themselves when its bars
// come.
TEST(DataSourceExRightsTest, KeepsCopiesOfTheEventsOfTheHostsArray) {
  // CPtrArray holds bare pointers and does not delete what they point to, so the events can live
  // on the stack.
  class Events : public CPtrArray {
   public:
    ~Events() override = default;
  };
  ExRightsEvent first{1, 20230612, 1.3f, -0.2f, 0.3f, 0.f, 0.f, 0.2f};
  ExRightsEvent second{1, 20240103, 1.f, -0.5f, 0.f, 0.f, 0.f, 0.5f};
  Events events;
  events.Add(&first);
  events.Add(&second);
  class Host : public FormulaHost {
   public:
    const CPtrArray* answer = nullptr;
    // Pointers travel through the host interface as integers. Requests other than the ex-rights
    // one, or without an argument, get 0, which stands for no answer.
    INT_PTR Query(UINT code, LPARAM argument) override {
      return code == HOST_EX_RIGHTS && argument ? reinterpret_cast<INT_PTR>(answer) : 0;
    }
  } host;
  SetFormulaHost(&host);
  // The first round has a list of two events and the second has none, which must leave the
  // source's list empty.
  for (const CPtrArray* answer : {static_cast<const CPtrArray*>(&events), static_cast<const CPtrArray*>(nullptr)}) {
    host.answer = answer;
    CQVDataSource source(nullptr, 0);
    source.m_dwStyle = SOURCE_EX_RIGHTS;
    StockDay bar = {};
    bar.m_lDate = 20240103;
    source.LoadBars(&bar, 1, 0, 0, -1, 0, -1, SERIES_ALL, FALSE);
    ASSERT_EQ(answer ? 2 : 0, source.m_exRights.GetSize());
    if (!answer) continue;
    // the source's own records, equal to the host's: the host's may go
    // when it loads another list
    const ExRightsEvent* kept[] = {static_cast<const ExRightsEvent*>(source.m_exRights[0]),
                                   static_cast<const ExRightsEvent*>(source.m_exRights[1])};
    // Different addresses with equal bytes show a copy. Changing the host's date afterwards proves
    // that the two records are independent.
    EXPECT_NE(&first, kept[0]);
    EXPECT_EQ(0, memcmp(&first, kept[0], sizeof first));
    EXPECT_EQ(0, memcmp(&second, kept[1], sizeof second));
    first.m_nDate = 0;
    EXPECT_EQ(20230612, kept[0]->m_nDate);
    first.m_nDate = 20230612;
    // a load for which the host has no list forgets the copies
    host.answer = nullptr;
    source.LoadBars(&bar, 1, 0, 0, -1, 0, -1, SERIES_ALL, FALSE);
    EXPECT_EQ(0, source.m_exRights.GetSize());
  }
  // The host is a local object, so it is withdrawn before it goes out of scope; later tests would
  // otherwise reach a dead one.
  SetFormulaHost(nullptr);
}
