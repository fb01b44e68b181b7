// The exports as the market program calls them: the handshake over
// "Compile Data", the manager's open modes, requests, host messages and the
// formula lookups. The first tests load the library by name as the host does;
// the others call the same code linked in, to look at the library's state.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "formulary/engine/DataSource.h"
#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/FunctionRegistry.h"
#include "formulary/engine/LineRecords.h"
#include "formulary/engine/ParseNodes.h"
#include "formulary/engine/ValueNodes.h"
#include "formulary/engine/tests/support.h"
#include "formulary/manager/AnalysisTools.h"
#include "formulary/manager/FormulaBlob.h"
#include "formulary/manager/FormulaManager.h"
#include "formulary/manager/Formulary.h"
#include "formulary/manager/FormularyState.h"
#include "platform/paths.h"
#include "platform/winbase.h"
#include "platform/winuser.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "formulary/manager/tests/support.h"

namespace {

TEST(FormularyByName, HandshakeOpenSaveAndReload) {
  SettingFolderLock settingLock;
  // the folder is shared with the other tests of the program's folder:
  // none of their formulas is read back here
  for (const char* tree : {"技术指标.exp", "交易系统.exp", "条件选股.exp"}) remove(SettingFile(tree).c_str());
  ASSERT_TRUE(MarkProgramSettingFolderStarted());
  FakeHost host;
  host.Add("EMA", "EMA(CLOSE,12);");
  host.Add("MA", "MA(CLOSE,5);");
  host.Add("MACD", "EMA(CLOSE,12)-EMA(CLOSE,26);");
  {
    Bound lib;
    ASSERT_TRUE(lib.Load());
    CString ma("ma");
    EXPECT_EQ(0, lib.findExpression(reinterpret_cast<intptr_t>(&ma))) << "no maps before the manager";

    intptr_t handle = lib.openCompile(reinterpret_cast<intptr_t>(host.window), 0, 2);
    HWND manager = reinterpret_cast<HWND>(handle);
    ASSERT_TRUE(IsWindow(manager));
    EXPECT_EQ(1, host.queries);
    // a folder started before adds none of the library's own formulas
    EXPECT_EQ(3, host.formulas.GetCount());
    EXPECT_EQ(0x80CF0000u, (DWORD)GetWindowLongPtr(manager, GWL_STYLE) & ~(DWORD)WS_VISIBLE);
    EXPECT_FALSE(IsWindowVisible(manager));

    // Again with no parent, a show flag of 1 and mode 0: the same window, shown.
    int one = 1;
    int* flag = &one;
    EXPECT_EQ(handle, lib.openCompile(0, reinterpret_cast<intptr_t>(&flag), 0));
    EXPECT_TRUE(IsWindowVisible(manager));
    EXPECT_EQ(1, host.queries) << "the binding runs once";

    // Whole names first, without regard to case; then a part of a name.
    struct Case {
      const char* name;
      const char* found;
    } cases[] = {{"ma", "MA"}, {"Ema", "EMA"}, {"MAC", "MACD"}, {"", nullptr}, {"KDJ", nullptr}};
    for (const Case& c : cases) {
      CString name(c.name);
      auto* formula = reinterpret_cast<CExpression*>(lib.findExpression(reinterpret_cast<intptr_t>(&name)));
      EXPECT_EQ(c.found ? std::string(c.found) : "", formula ? std::string(formula->GetName()) : "") << c.name;
      EXPECT_EQ(reinterpret_cast<intptr_t>(formula), lib.showExpression(reinterpret_cast<intptr_t>(&name)));
    }

    ExpressRequest save;
    save.m_wCode = 0x2000;
    EXPECT_EQ(0, lib.openExpress(0, reinterpret_cast<intptr_t>(&save)));
    std::string image;
    ASSERT_TRUE(ReadFileBytes(GetSettingFilePath("技术指标.exp"), image));
    ASSERT_GT(image.size(), 272u);
    EXPECT_EQ(std::string(kFormulaBlobTag), image.substr(0, 28));
    lib.closeCompile(0);
    EXPECT_FALSE(IsWindow(manager));
  }
  // Closing never frees the host's formulas.
  ASSERT_EQ(3, host.formulas.GetCount());
  CValue* old = nullptr;
  ASSERT_TRUE(host.formulas.Lookup("1MA", old));
  host.formulas.RemoveKey("1MA");
  host.formulas.RemoveFromOrder(old);
  delete old;
  {
    // A fresh library reads the tree file back, and its formula joins the map.
    Bound lib;
    ASSERT_TRUE(lib.Load());
    ASSERT_NE(0, lib.openCompile(reinterpret_cast<intptr_t>(host.window), 0, 0));
    CValue* back = nullptr;
    ASSERT_TRUE(host.formulas.Lookup("1MA", back));
    CExpression* formula = static_cast<CExpValue*>(back)->GetExpression();
    ASSERT_NE(nullptr, formula);
    EXPECT_EQ("MA(CLOSE,5);", std::string(formula->GetText()));
    lib.closeCompile(0);
    // The value was made by the library's code: it leaves before the library.
    host.formulas.RemoveKey("1MA");
    host.formulas.RemoveFromOrder(back);
    delete back;
  }
  remove(SettingFile("技术指标.exp").c_str());
  for (const char* name : {"交易系统.exp", "条件选股.exp", "五彩Ｋ线.exp"}) remove(SettingFile(name).c_str());
}

TEST(FormularyByName, AHostWhoseWindowHasGoneLeavesNoFormulasToFind) {
  SettingFolderLock settingLock;
  Bound lib;
  ASSERT_TRUE(lib.Load());
  CString ma("ma");
  {
    FakeHost host;
    host.Add("MA", "MA(CLOSE,5);");
    ASSERT_TRUE(IsWindow(reinterpret_cast<HWND>(lib.openCompile(reinterpret_cast<intptr_t>(host.window), 0, 2))));
    EXPECT_NE(0, lib.findExpression(reinterpret_cast<intptr_t>(&ma)));
    lib.closeCompile(0);
  }
  EXPECT_EQ(0, lib.findExpression(reinterpret_cast<intptr_t>(&ma))) << "the host's maps went with its window";
}

// ---- the same code linked in

class ExportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = UseScratchSettingFolder("exports");
    ASSERT_FALSE(folder_.empty());
    ASSERT_TRUE(MarkSettingFolderStarted(folder_ + "/"));
    g_changes.clear();
  }
  void TearDown() override {
    QelCloseCompile(0);
    ReleaseOwnMaps();
    FormularyLibrary& lib = Library();
    PublishSharedMaps(nullptr, nullptr, nullptr);
    // what the binding gave the engine goes with the library's state
    SetHostDefaults(nullptr, nullptr);
    SetRecordReaders(RecordReaders{});
    SetFormulaHost(nullptr);
    lib = FormularyLibrary();
    RemoveScratchFolder(folder_);
  }
  CDlgFormulaMan* Open(FakeHost& host) {
    QelOpenCompile(reinterpret_cast<intptr_t>(host.window), 0, 2);
    return Library().manager;
  }
  std::string folder_;
};

TEST_F(ExportsTest, ShortOrMissingHostTableGivesOwnMaps) {
  struct Case {
    const char* what;
    bool answer;
    int count;
  } cases[] = {{"host answers 0", false, 11}, {"8 entries", true, 8}, {"negative count", true, -3}};
  for (const Case& c : cases) {
    FakeHost host;
    host.answer = c.answer;
    host.table.count = c.count;
    host.Add("MA", "MA(CLOSE,5);");
    ASSERT_NE(nullptr, Open(host)) << c.what;
    EXPECT_TRUE(Library().ownMaps) << c.what;
    EXPECT_NE(&host.formulas, Library().formulas) << c.what;
    EXPECT_GT(Library().functions->GetCount(), 0) << c.what;
    CString name("MA");
    EXPECT_EQ(0, QVFindExpression(reinterpret_cast<intptr_t>(&name))) << c.what;
    TearDown();
    SetUp();
  }
}

// The market program keeps its table in a pointer array object of our
// platform layer: the library reads its element block and count.
TEST_F(ExportsTest, APointerArrayObjectOfTheHostGivesItsMaps) {
  FakeHost host;
  CPtrArray array;
  for (void* element : host.elements) array.Add(element);
  host.array = &array;
  ASSERT_NE(nullptr, Open(host));
  EXPECT_FALSE(Library().ownMaps);
  EXPECT_EQ(&host.formulas, Library().formulas);
  EXPECT_EQ(&host.variables, Library().variables);
  EXPECT_EQ(&host.functions, Library().functions);
  EXPECT_NE(nullptr, Library().changeCallback);
  // Eight entries are too few, as in the bare table.
  TearDown();
  SetUp();
  array.SetSize(8);
  ASSERT_NE(nullptr, Open(host));
  EXPECT_TRUE(Library().ownMaps);
}

TEST_F(ExportsTest, FourKindTabsFilledFromTheHostMap) {
  FakeHost host;
  host.Add("MA", "MA(CLOSE,5);");
  host.Add("XG", "C>O;", KIND_SELECTION);
  host.Add("JY", "C>O;", KIND_TRADING_SYSTEM);
  host.Add("KX", "C>O;", KIND_COLOURED_KLINE);
  CDlgFormulaMan* manager = Open(host);
  ASSERT_NE(nullptr, manager);
  const char* expected[] = {"技术指标 MA", "交易系统 JY", "条件选股 XG", "五彩Ｋ线 KX"};
  for (int tab = 0; tab < kKindTabCount; ++tab) {
    const CFormulaKindTree* tree = manager->GetTab(tab);
    ASSERT_GE(tree->Nodes().size(), 3u);
    EXPECT_EQ(expected[tab], std::string(tree->Nodes()[0].text) + " " + std::string(tree->Nodes()[1].text));
    EXPECT_EQ(kRecycleBinName, std::string(tree->Nodes().back().text));
  }
  EXPECT_EQ(-1, KindTab(16));
}

// The analysis tools' requests reach the opener of their whole code, else of
// the code's 0xF00 bits, else of its 0xF000 bits; none answers 0.
TEST_F(ExportsTest, AnalysisRequestsReachTheOpenerOfTheirCode) {
  FakeHost host;
  CDlgFormulaMan* manager = Open(host);
  ASSERT_NE(nullptr, manager);
  static WORD reached;
  static CDlgFormulaMan* parent;
  auto whole = [](CDlgFormulaMan* m, intptr_t arg, ExpressRequest& r) -> intptr_t {
    reached = r.m_wCode, parent = m;
    return arg + 1;
  };
  auto family = [](CDlgFormulaMan*, intptr_t, ExpressRequest& r) -> intptr_t {
    reached = r.m_wCode;
    return 0x77;
  };
  InstallAnalysisOpener(0x920, whole);
  InstallAnalysisOpener(0x900, family);
  InstallAnalysisOpener(0x1000, family);
  struct Case {
    WORD code;
    intptr_t answer;
  } cases[] = {{0x920, 6}, {0x900, 0x77}, {0x9A0, 0x77}, {0x1003, 0x77}, {0xC00, 0}, {0x3000, 0}};
  for (const Case& c : cases) {
    reached = 0;
    ExpressRequest request;
    request.m_wCode = c.code;
    EXPECT_EQ(c.answer, QelOpenExpress(5, reinterpret_cast<intptr_t>(&request))) << std::hex << c.code;
    EXPECT_EQ(c.answer ? c.code : 0, reached) << std::hex << c.code;
  }
  EXPECT_EQ(manager, parent);
  for (WORD code : {0x920, 0x900, 0x1000}) InstallAnalysisOpener(code, nullptr);
  EXPECT_EQ(nullptr, FindAnalysisOpener(0x920));
}

TEST_F(ExportsTest, RequestsAndHostMessages) {
  FakeHost host;
  CExpression* ma = host.Add("MA", "MA(CLOSE,5);");
  CDlgFormulaMan* manager = Open(host);
  ASSERT_NE(nullptr, manager);
  EXPECT_EQ(0, QelOpenExpress(0, 0));

  ExpressRequest request;
  request.m_wCode = 0x2100;  // dispatched by its 0x100 bits: edit the formula
  request.m_pSecond = ma;
  EXPECT_EQ(0, QelOpenExpress(0, reinterpret_cast<intptr_t>(&request)));
  EXPECT_EQ(ma, manager->GetEditRequest());
  request.m_wCode = 0x3000;  // nothing, no file
  EXPECT_EQ(0, QelOpenExpress(0, reinterpret_cast<intptr_t>(&request)));
  EXPECT_FALSE(platform::NativePath((folder_ + "/技术指标.exp").c_str()).empty());
  std::string none;
  EXPECT_FALSE(ReadFileBytes((folder_ + "/技术指标.exp").c_str(), none));

  UINT drag = RegisteredMessage(MessageId::CompileDragData);
  EXPECT_EQ(0, QelOnMessage(drag, kDragRefreshItem, reinterpret_cast<intptr_t>(ma)));
  EXPECT_EQ(1, manager->GetRefreshCount());
  EXPECT_EQ(0, QelOnMessage(drag, 0, reinterpret_cast<intptr_t>(ma)));

  // A new source: compiled into a new formula that keeps name and kind.
  CString broken("MA(CLOSE,;"), good("EMA(CLOSE,8);");
  EXPECT_EQ(0, QelOnMessage(drag, reinterpret_cast<intptr_t>(&broken), reinterpret_cast<intptr_t>(ma)));
  CValue* value = nullptr;
  ASSERT_TRUE(host.formulas.Lookup("1MA", value));
  EXPECT_EQ(ma, static_cast<CExpValue*>(value)->GetExpression()) << "a failed compile changes nothing";
  CExpression stray;
  stray.SetName("NOPE");
  stray.m_cKind = KIND_TECHNICAL;
  EXPECT_EQ(0, QelOnMessage(drag, reinterpret_cast<intptr_t>(&good), reinterpret_cast<intptr_t>(&stray)));
  EXPECT_EQ(1, QelOnMessage(drag, reinterpret_cast<intptr_t>(&good), reinterpret_cast<intptr_t>(ma)));
  CExpression* fresh = static_cast<CExpValue*>(value)->GetExpression();
  EXPECT_EQ("MA", std::string(fresh->GetName()));
  EXPECT_EQ(KIND_TECHNICAL, fresh->m_cKind);
  EXPECT_TRUE(fresh->IsStyle(0x10));
  EXPECT_EQ("EMA(CLOSE,8);", std::string(fresh->GetText()));

  // Any other message goes to the manager and answers 0.
  EXPECT_EQ(0, QelOnMessage(kMsgEditFormula, 2, reinterpret_cast<intptr_t>(fresh)));
  EXPECT_EQ(fresh, manager->GetEditRequest());
}

TEST_F(ExportsTest, HostIsToldOfChanges) {
  FakeHost host;
  CExpression* ma = host.Add("MA", "MA(CLOSE,5);");
  ASSERT_NE(nullptr, Open(host));
  CValue* value = nullptr;
  host.formulas.Lookup("1MA", value);
  CExpression stray;
  stray.SetName("NOPE");
  EXPECT_EQ(1, NotifyHostFormulaChange(nullptr, 'd'));
  EXPECT_EQ(1, NotifyHostFormulaChange(ma, '&'));
  EXPECT_EQ(1, NotifyHostFormulaChange(ma, '+'));
  EXPECT_EQ(1, NotifyHostFormulaChange(&stray, '+'));  // not in the map: no call
  ASSERT_EQ(3u, g_changes.size());
  EXPECT_TRUE(g_changes[0].item == nullptr && g_changes[0].isNew == 1 && g_changes[0].op == 'd');
  EXPECT_TRUE(g_changes[1].item == ma && g_changes[1].isNew == 0 && g_changes[1].op == '&');
  EXPECT_TRUE(g_changes[2].item == value && g_changes[2].isNew == 1 && g_changes[2].op == '+');
  Library().changeCallback = nullptr;
  EXPECT_EQ(0, NotifyHostFormulaChange(ma, '&'));
}

TEST_F(ExportsTest, ModeOneAnswersTheObjectAndCloseKeepsHostMaps) {
  FakeHost host;
  host.Add("MA", "MA(CLOSE,5);");
  intptr_t first = QelOpenCompile(reinterpret_cast<intptr_t>(host.window), 0, 1);
  ASSERT_EQ(reinterpret_cast<intptr_t>(Library().manager), first);
  EXPECT_EQ(first, QelOpenCompile(0, 0, 1));
  EXPECT_EQ(0x40000000u, (DWORD)GetWindowLongPtr(Library().manager->GetSafeHwnd(), GWL_STYLE) & ~(DWORD)WS_VISIBLE);
  QelCloseCompile(0);
  EXPECT_EQ(nullptr, Library().manager);
  EXPECT_EQ(1, host.formulas.GetCount());
  EXPECT_EQ(&host.formulas, Library().formulas) << "the maps stay bound";
}

// The library's engine is given what the host gives its own: a formula
// calculated in the library's windows, with no data source of its own,
// reads the host's default instrument, asks the host window for the
// real-time record and reads it with the host's reader; once the host's
// window is gone the engine holds none of it.
TEST_F(ExportsTest, TheLibrarysEngineReadsTheHostsDataThroughItsTable) {
  FakeHost host;
  StockRecord stock{};
  memcpy(stock.m_code.code, "AUTD", 4);
  stock.m_code.type = 0x6101;
  CQVDataSource shared(&stock, SOURCE_DEFAULT_STYLE);
  // the host's reader: the price at 12 of its record in the price unit
  static const RecordReaders readers{[](DoubleValue* out, const void* record, int field, double unit, int) {
                                       int32_t price = 0;
                                       memcpy(&price, static_cast<const BYTE*>(record) + 12, sizeof price);
                                       out->m_dValue = field == 7 ? price / unit : kNotAvailable;
                                       return out;
                                     },
                                     nullptr};
  BYTE record[16] = {};
  memcpy(record + 4, &stock.m_code, sizeof stock.m_code);
  const int32_t price = 59825;
  memcpy(record + 12, &price, sizeof price);
  std::vector<std::string> asked;
  host.services = [&](WPARAM code, LPARAM argument) -> LRESULT {
    if (code == HOST_REALTIME) {
      asked.emplace_back(reinterpret_cast<const char*>(argument), 4);
      return memcmp(reinterpret_cast<const char*>(argument), "AUTD", 4) ? 0 : reinterpret_cast<LRESULT>(record);
    }
    return code == HOST_PRICE_UNIT ? 100 : 0;
  };
  CPtrArray array;
  for (void* element : host.elements) array.Add(element);
  array[4] = &shared;
  array.Add(const_cast<RecordReaders*>(&readers));
  host.array = &array;
  auto newest = [](const char* text) {
    CompiledFormula compiled(text);
    CalcContext ctx;
    ctx.Init(0);
    double value = kNoValue;
    compiled.formula.CalcRoot(&value, &ctx);
    return value;
  };
  EXPECT_EQ(kNoValue, newest("DYNAINFO(7)")) << "nothing before the binding";

  ASSERT_NE(nullptr, Open(host));
  EXPECT_EQ(&shared, GetDefaultDataSource());
  EXPECT_DOUBLE_EQ(598.25, newest("DYNAINFO(7)"));
  EXPECT_EQ(std::vector<std::string>{"AUTD"}, asked) << "the default instrument's record, from the host window";

  QelCloseCompile(0);
  DestroyWindow(host.window);
  CString name("MA");
  QVFindExpression(reinterpret_cast<intptr_t>(&name));
  EXPECT_EQ(nullptr, GetDefaultDataSource()) << "the host's source went with its window";
  EXPECT_EQ(nullptr, GetFormulaHost());
  EXPECT_EQ(kNoValue, newest("DYNAINFO(7)"));
}

}  // namespace
