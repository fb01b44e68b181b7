// A program folder the library has never started in: the technical
// indicators the charts need are entered, shown in the technical tree,
// announced to the host as frequently used and kept in the tree files, and
// so are two trade systems with their parameters in the trade-system tree;
// a later start reads them back like any formula and adds those that joined
// the set since, and a folder whose tree files were never ours gets
// nothing.
#include <gtest/gtest.h>

#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/ValueNodes.h"
#include "formulary/manager/FormulaDefaults.h"
#include "formulary/manager/FormulaManager.h"
#include "formulary/manager/FormulaTree.h"
#include "formulary/manager/Formulary.h"
#include "formulary/manager/SystemFormulas.h"
#include "formulary/manager/tests/support.h"

namespace first_start_tests {

class FirstStart : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = UseScratchSettingFolder("first");
    ASSERT_FALSE(folder_.empty());
    g_changes.clear();
  }
  void TearDown() override {
    Close();
    RemoveScratchFolder(folder_);
  }
  CDlgFormulaMan* Open(FakeHost& host) {
    QelOpenCompile(reinterpret_cast<intptr_t>(host.window), 0, 2);
    return Library().manager;
  }
  void Close() {
    QelCloseCompile(0);
    PublishSharedMaps(nullptr, nullptr, nullptr);
    Library() = FormularyLibrary();
    Library().settingFolder = (folder_ + "/").c_str();
  }
  static CExpression* Held(FakeHost& host, const char* key) {
    CValue* value = nullptr;
    return host.formulas.Lookup(key, value) ? AsFormulaValue(value)->GetExpression() : nullptr;
  }
  // A formula of the set as the map holds it: under its kind's key digit.
  static CExpression* Held(FakeHost& host, const SystemFormula& formula) {
    return Held(host, (std::string(formula.kind == KIND_TRADING_SYSTEM ? "2" : "1") + formula.name).c_str());
  }
  // The formulas of a kind tree, as "name  description".
  static std::vector<std::string> KindFormulas(CDlgFormulaMan* manager, int kind) {
    std::vector<std::string> names;
    for (const TreeNodeRecord& node : manager->GetKindPage(kind)->Nodes())
      if (CExpression* formula = FormulaOfNode(node))
        names.push_back(std::string(formula->GetName()) + "  " + std::string(formula->GetDescription()));
    return names;
  }
  // A formula's parameters as "NAME=value lowest-highest".
  static std::vector<std::string> Params(CExpression* formula) {
    std::vector<std::string> shown;
    CMapVariabile* params = formula ? formula->GetParamVar() : nullptr;
    for (int i = 0; params && i < params->GetOrderCount(); ++i) {
      auto* number = dynamic_cast<CNumericValue*>(params->GetOrderAt(i));
      if (!number) continue;
      char text[96];
      snprintf(text, sizeof text, "%s=%g %g-%g", params->GetKeyByValue(number).GetString(), number->GetValue(nullptr),
               number->GetMin(), number->GetMax());
      shown.push_back(text);
    }
    return shown;
  }
  // The names the host heard added ('+') to its common indicators, with
  // the value its map holds.
  static std::vector<std::string> Announced(FakeHost& host) {
    std::vector<std::string> names;
    for (const ChangeCall& call : g_changes) {
      if (call.op != '+') continue;
      CExpValue* value = AsFormulaValue(static_cast<CValue*>(call.item));
      CValue* held = nullptr;
      if (!value || !value->GetExpression() || !host.formulas.Lookup(value->GetMapKey(), held) || held != value)
        names.push_back("?");
      else names.push_back(std::string(value->GetExpression()->GetName()));
    }
    return names;
  }
  std::string File(const char* name) const { return folder_ + "/" + name; }
  std::string folder_;
};

TEST_F(FirstStart, AFreshFolderStartsWithTheIndicatorsOfTheChartsKeptInItsTreeFiles) {
  FakeHost host;
  // the user's own MA, brought by the host, stays as it is
  CExpression* own = host.Add("MA", "MA(CLOSE,7);");
  CDlgFormulaMan* manager = Open(host);
  ASSERT_NE(nullptr, manager);

  int count = 0;
  const SystemFormula* set = SystemFormulas(&count);
  ASSERT_EQ(7, count);
  std::vector<std::string> expected{"技术指标", "技术指标/MA"};
  std::vector<std::string> entered;
  for (int i = 0; i < count; ++i) {
    CExpression* formula = Held(host, set[i]);
    ASSERT_NE(nullptr, formula) << set[i].name;
    if (formula == own) continue;
    entered.push_back(set[i].name);
    const bool indicator = set[i].kind == KIND_TECHNICAL;
    EXPECT_EQ(set[i].kind, formula->m_cKind) << set[i].name;
    if (indicator) expected.push_back(std::string("技术指标/") + set[i].name + "  " + set[i].description);
    EXPECT_EQ(set[i].source, std::string(formula->GetText())) << set[i].name;
    EXPECT_EQ(indicator, formula->IsStyle(STYLE_FAVOURITE)) << set[i].name << ": only the indicators";
    if (indicator) EXPECT_TRUE(formula->IsStyle(STYLE_OWN_PANE)) << set[i].name << " has a chart of its own";
    // the source compiles with the library's functions and the parameters it names
    CExpression check;
    for (const SystemParam& param : set[i].params)
      if (param.name) {
        auto* value = new CNumericValue;
        value->SetValue(param.value);
        check.AddParam(param.name, value);
      }
    EXPECT_EQ(0, check.SetText(set[i].source)) << set[i].name;
  }
  expected.push_back("回收站");
  EXPECT_EQ((std::vector<std::string>{"VOL", "MACD", "KDJ", "OPI", "MATS", "BRKTS"}), entered);
  EXPECT_EQ("MA(CLOSE,7);", std::string(own->GetText()));
  EXPECT_FALSE(own->IsStyle(STYLE_FAVOURITE));
  EXPECT_EQ((std::vector<std::string>{"VOL", "MACD", "KDJ", "OPI"}), Announced(host))
      << "each new indicator joins the host's common indicators";
  EXPECT_EQ(expected, formulary_test::TreePaths(manager->GetTreeView(0)->GetSafeHwnd()));
  // the trade systems, with the parameters they are optimised over
  EXPECT_EQ((std::vector<std::string>{"MATS  均线交叉系统", "BRKTS  通道突破系统"}),
            KindFormulas(manager, KIND_TRADING_SYSTEM));
  EXPECT_EQ((std::vector<std::string>{"SHORT=5 2-60", "LONG=20 5-250"}), Params(Held(host, "2MATS")));
  EXPECT_EQ((std::vector<std::string>{"N=20 2-120"}), Params(Held(host, "2BRKTS")));

  // the tree files are written at once, and "恢复缺省" has the sources
  for (const char* tree : {"技术指标.exp", "交易系统.exp", "条件选股.exp", "五彩Ｋ线.exp"}) {
    std::string image;
    EXPECT_TRUE(ReadFileBytes(File(tree).c_str(), image)) << tree;
  }
  EXPECT_FALSE(IsFirstStart((folder_ + "/").c_str()));
  FormulaDefaultStore defaults(File("FomulaDefault.cfg").c_str());
  EXPECT_EQ(set[2].source, std::string(defaults.Read("1MACD", "")));
  EXPECT_EQ("", std::string(defaults.Read("1MA", ""))) << "the user's own formula has no default of ours";
}

TEST_F(FirstStart, ALaterStartReadsThemBackAndAnnouncesTheFrequentlyUsedOnes) {
  {
    FakeHost host;
    ASSERT_NE(nullptr, Open(host));
    ASSERT_NE(nullptr, Held(host, "1KDJ"));
    // the user drops KDJ from the common indicators before the end
    Held(host, "1KDJ")->RemoveStyle(STYLE_FAVOURITE);
    Close();
  }
  g_changes.clear();
  FakeHost host;
  CDlgFormulaMan* manager = Open(host);
  ASSERT_NE(nullptr, manager);
  EXPECT_EQ(7, host.formulas.GetCount()) << "nothing entered twice";
  EXPECT_EQ((std::vector<std::string>{"MA", "VOL", "MACD", "OPI"}), Announced(host));
  EXPECT_EQ((std::vector<std::string>{"MATS  均线交叉系统", "BRKTS  通道突破系统"}),
            KindFormulas(manager, KIND_TRADING_SYSTEM));
  EXPECT_EQ((std::vector<std::string>{"N=20 2-120"}), Params(Held(host, "2BRKTS"))) << "the parameters kept";
  EXPECT_EQ(
      (std::vector<std::string>{"技术指标", "技术指标/MA  均线", "技术指标/VOL  成交量", "技术指标/MACD  平滑异同平均",
                                "技术指标/KDJ  随机指标", "技术指标/OPI  持仓量", "回收站"}),
      formulary_test::TreePaths(manager->GetTreeView(0)->GetSafeHwnd()));
}

// A folder given the set before a formula joined it (MATS here) gets that
// formula at its next start, at the end of its kind's tree, kept in the tree
// file from then on; the user's own formulas stay as they are, one of the
// set the user deleted (KDJ) stays deleted, and a formula of the set's name
// the user wrote himself (BRKTS) is his.
TEST_F(FirstStart, ALaterStartAddsTheFormulasThatJoinedTheSetAndLeavesTheUsersAsTheyAre) {
  const char* const ownSource = "ENTERLONG:C>O;EXITLONG:C<O;";
  {
    FakeHost host;
    host.Add("MYTS", "ENTERLONG:C>REF(C,1);EXITLONG:C<REF(C,1);", KIND_TRADING_SYSTEM);
    host.Add("BRKTS", ownSource, KIND_TRADING_SYSTEM);
    CDlgFormulaMan* manager = Open(host);
    ASSERT_NE(nullptr, manager);
    // the folder as an earlier program left it: no MATS in its trees or its
    // default store, and KDJ deleted by the user
    for (const char* key : {"2MATS", "1KDJ"}) {
      CValue* value = nullptr;
      ASSERT_TRUE(host.formulas.Lookup(key, value)) << key;
      CFormulaKindTree* tree = manager->GetKindPage(AsFormulaValue(value)->GetExpression()->m_cKind);
      tree->Remove({tree->FindValue(value)});
    }
    ASSERT_TRUE(
        WritePrivateProfileStringA(kFormulaDefaultSection, "2MATS", nullptr, File("FomulaDefault.cfg").c_str()));
    Close();
  }
  {
    FakeHost host;
    CDlgFormulaMan* manager = Open(host);
    ASSERT_NE(nullptr, manager);
    EXPECT_EQ((std::vector<std::string>{"MYTS  ", "BRKTS  ", "MATS  均线交叉系统"}),
              KindFormulas(manager, KIND_TRADING_SYSTEM));
    EXPECT_EQ((std::vector<std::string>{"SHORT=5 2-60", "LONG=20 5-250"}), Params(Held(host, "2MATS")));
    ASSERT_NE(nullptr, Held(host, "2BRKTS"));
    EXPECT_EQ(ownSource, std::string(Held(host, "2BRKTS")->GetText()));
    EXPECT_TRUE(Params(Held(host, "2BRKTS")).empty());
    EXPECT_EQ(nullptr, Held(host, "1KDJ")) << "deleted by the user";
    EXPECT_EQ((std::vector<std::string>{"MA  均线", "VOL  成交量", "MACD  平滑异同平均", "OPI  持仓量"}),
              KindFormulas(manager, KIND_TECHNICAL));
    Close();
  }
  // kept in the tree file, and given: nothing is entered again
  FakeHost host;
  CDlgFormulaMan* manager = Open(host);
  ASSERT_NE(nullptr, manager);
  EXPECT_EQ((std::vector<std::string>{"MYTS  ", "BRKTS  ", "MATS  均线交叉系统"}),
            KindFormulas(manager, KIND_TRADING_SYSTEM));
  EXPECT_EQ(7, host.formulas.GetCount());
  FormulaDefaultStore defaults(File("FomulaDefault.cfg").c_str());
  EXPECT_NE("", std::string(defaults.Read("2MATS", "")));
  EXPECT_EQ("", std::string(defaults.Read("2BRKTS", ""))) << "the user's own formula has no default of ours";
}

// Any tree file marks a folder the library has started in: its formulas are
// the user's, however few.
TEST_F(FirstStart, AFolderWithATreeFileOfAnyKindGetsNoFormulasOfItsOwn) {
  for (const char* name : {"技术指标.exp", "交易系统.exp", "条件选股.exp", "五彩Ｋ线.exp"}) {
    FILE* file = fopen(platform::NativePath(File(name).c_str()).c_str(), "wb");
    ASSERT_NE(nullptr, file);
    fclose(file);
    FakeHost host;
    ASSERT_NE(nullptr, Open(host));
    EXPECT_EQ(0, host.formulas.GetCount()) << name;
    EXPECT_TRUE(Announced(host).empty()) << name;
    Close();
    for (const char* made : {"技术指标.exp", "交易系统.exp", "条件选股.exp", "五彩Ｋ线.exp"})
      remove(platform::NativePath(File(made).c_str()).c_str());
  }
}

}  // namespace first_start_tests

namespace {

// The file the build wrote into the program folder's Setting, next to the
// test program.
std::string ShippedFile(const char* name) {
  char self[4096] = {};
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string folder(self, length > 0 ? size_t(length) : 0);
  folder.erase(folder.rfind('/') + 1);
  FILE* file = fopen((folder + "Setting/" + name).c_str(), "rb");
  std::string text;
  if (!file) return text;
  char buffer[4096];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, got);
  fclose(file);
  return text;
}

}  // namespace

// The program folder's indicator lists are the set's indicators, each in
// its list under its name with its own description as the value, in the
// set's order; a trade system is in none.
TEST(IndicatorLists, TheShippedListsHoldEachIndicatorOfTheSetWithItsOwnDescription) {
  const std::string text = ShippedFile("TechList.ini");
  ASSERT_FALSE(text.empty()) << "the build writes Setting/TechList.ini";
  std::vector<std::string> read, expected;
  std::string section;
  for (size_t from = 0; from < text.size();) {
    size_t end = text.find("\r\n", from);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(from, end - from);
    from = end + 2;
    if (line.size() > 2 && line.front() == '[' && line.back() == ']') section = line.substr(1, line.size() - 2);
    else if (!line.empty()) read.push_back(section + "/" + line);
  }
  int count = 0;
  const SystemFormula* set = SystemFormulas(&count);
  for (const char* list : {"趋势指标", "摆动指标", "量仓指标"})
    for (int i = 0; i < count; ++i)
      if (set[i].list && std::string(set[i].list) == list) {
        EXPECT_EQ(KIND_TECHNICAL, set[i].kind) << set[i].name;
        expected.push_back(std::string(list) + "/" + set[i].name + "=" + set[i].description);
      }
  EXPECT_EQ(expected, read);
  EXPECT_EQ(5u, read.size()) << "MA, MACD, KDJ, VOL and OPI";
}
