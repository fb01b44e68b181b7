// The compiler: trees and error records for the language's edge cases, the
// lines a formula declares, references to other formulas, and re-parsing.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <cstdio>
#include <fstream>

#include "formulary/engine/LineRecords.h"
#include "formulary/engine/tests/support.h"

namespace {

// Compiles short formula texts and checks the printed tree, the error records, and the lines and
// parameters that the compiled formula holds. Tables of text, tree and errors go through one
// helper, while the later tests walk the compiled formula themselves. The fixture registers named
// formulas first, because quoted references look them up, and a registered formula is compiled
// when a reference first needs it. The error records are read through functions that take no
// formula, so a check has to read them before the next text is compiled.
constexpr char kParams[] = "A=1,B=2,X=3,MA5=4";
constexpr char kMacd[] = "DIF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);DEA:EMA(DIF,MID);MACD:(DIF-DEA)*2,COLORSTICK;";

// The two formulas differ in kind on purpose: MACD is technical and is found by its bare name,
// while ABC is a selection formula and is found only with the prefix EXPLORER. The defaults 12, 26
// and 9 are the values a reference gets for parameters it passes no argument for.
class CompileTest : public ::testing::Test {
 protected:
  CompileTest() {
    engine.AddFormula("MACD", kMacd, KIND_TECHNICAL, "SHORT=12,LONG=26,MID=9");
    engine.AddFormula("ABC", "C>O;", KIND_SELECTION);
  }
  EngineSetup engine;
};

// A tree of "_" means that the compilation left no tree. Tree and errors are independent: a text
// can record an error and still keep its tree, so both have to be given for a new case.
struct TreeCase {
  const char* text;
  const char* tree;
  const char* errors;  // PrintErrors(): "code begin end text1 | text2" per line
};

void ExpectCases(const TreeCase* cases, size_t count) {
  for (size_t i = 0; i < count; i++) {
    const TreeCase& c = cases[i];
    // kParams makes A, B, X and MA5 known names, so the tables can use them as operands. It also
    // means MA5 clashes as a line name: "MA5:MA(C,5);" keeps its tree but records -1031, while
    // "M5:MA(C,5);" records nothing.
    CompiledFormula compiled(c.text, kParams);
    EXPECT_EQ(c.tree, compiled.Tree()) << "text: " << c.text;
    EXPECT_EQ(c.errors, PrintErrors()) << "text: " << c.text;
    // The count the compilation returned has to agree with the list of records, also where a
    // record leaves the tree in place.
    EXPECT_EQ(ErrorCount(), compiled.errors) << "text: " << c.text;
  }
}

// The positions count the two NUL characters that end a formula text.
const TreeCase kGrammar[] = {
    {"1+2*3", "(+ 1 (* 2 3))", ""},
    {"2^3^2", "(^ (^ 2 3) 2)", ""},
    {"A-B-X", "(- (- A B) X)", ""},
    {"A<B<X", "(< (< A B) X)", ""},
    {"(-1)+2", "(+ (* -1 1) 2)", ""},
    {"C>O AND V>REF(V,1)", "(and (> C O) (> V REF(V,1)))", ""},
    {"A<>B", "(<> A B)", ""},
    {"A!=B", "(<> A B)", ""},
    {"A==B", "(= A B)", ""},
    {"A=B", "(= A B)", ""},
    {"A>=B", "(>= A B)", ""},
    {"A<=B", "(<= A B)", ""},
    {"A!B", "(!? A B)", ""},
    {"!A", "(! A)", ""},
    {"|A-B|", "(abs (- A B))", ""},
    {"SIN X", "(sin X)", ""},
    {"SQRT(A)+LOGX(B)", "(+ (sqrt A) (logx B))", ""},
    {"'text'", "'text'", ""},
    {"MA5:MA(C,5);", "(; (: MA5 MA(C,5)))", "-1031 0 11 MA5 | \n"},
    {"M5:MA(C,5);", "(; (: M5 MA(C,5)))", ""},
    {"Y:=C; Z:Y*2;", "(; (; (:= Y C) (: Z (* Y 2))))", ""},
    {"MA:MA(C,5);", "(; (: MA MA(C,5)))", "-1031 0 10 MA | \n"},
    {"M:C, COLORRED;", "(; (, (: M C) COLORRED))", ""},
    {"MA(C)", "_", "-1012 0 2 \" MA \"函数参数错误!  | \n-1034 5 7  | \n"},
    {"5:C;", "_", "-1012 0 1 \" 5 \"为非法字符! (\" 5 \"前面必须有字母) | \n-1013 1 6 :C; | \n-1034 1 6 :C; | \n"},
    {"A+", "_", "-1014 2 4 + | \n-1034 2 4  | \n"},
    {"A-", "_", "-1015 2 4 - | \n-1034 2 4  | \n"},
    {"A*", "_", "-1016 2 4 * | \n-1034 2 4  | \n"},
    {"A/", "_", "-1017 2 4 / | \n-1034 2 4  | \n"},
    {"A^", "_", "-1018 2 4 ^ | \n-1034 2 4  | \n"},
    {"A>=", "_", "-1024 3 5 >= | \n-1034 3 5  | \n"},
    {"A,", "_", "-1025 2 4 , | \n-1034 2 4  | \n"},
    {"A or", "_", "-1026 4 6 || | \n-1034 4 6  | \n"},
    {"A&&", "_", "-1027 3 5 && | \n-1034 3 5  | \n"},
    {"Y:=", "_", "-1028 3 5 := | \n-1034 3 5  | \n"},
    {"Y:", "_", "-1029 2 4 : | \n-1034 2 4  | \n"},
    {"!", "_", "-1030 1 3 ! | \n-1034 1 3  | \n"},
    {"(A+B", "_", "-1021 4 6 ( | \n-1034 4 6  | \n"},
    {"A+(B", "_", "-1021 4 6 ( | \n-1014 4 6 + | \n-1034 4 6  | \n"},
    {"|A", "_", "-1023 2 4 | | \n-1034 2 4  | \n"},
    {"NOSUCH+1", "_", "-1010 0 6 NOSUCH | \n-1013 6 10 +1 | \n-1034 6 10 +1 | \n"},
    {"C;", "(; C)", ""},
    {"C;;", "_", "-1013 2 5 ; | \n-1034 2 5 ; | \n"},
    {"C@", "_", "-1013 1 4 @ | \n-1034 1 4 @ | \n"},
    {"", "_", ""},
    {"10/0;", "(; (/ 10 0))", "-1001 -1 -1  | \n"},
    {"10/0; C;", "_", "-1001 -1 -1  | \n-1013 6 10 C; | \n-1034 6 10 C; | \n"},
    {"A!B;", "(; (!? A B))", "-1011 -1 -1  | \n"},
    {"SQRT(-4);", "(; (sqrt (* -1 4)))", "-1004 -1 -1  | \n"},
};

// Errors found in values carry the position -1 -1 and keep the tree when the text ends there:
// "10/0;" gives (/ 10 0) with -1001. With a second statement, "10/0; C;" stops at offset 6, adds
// -1013 and -1034, and leaves no tree. Equal operators group from the left, powers included.
TEST_F(CompileTest, GrammarEdgeCasesGiveTheirTreesAndErrors) { ExpectCases(kGrammar, std::size(kGrammar)); }

const TreeCase kLexer[] = {
    {"Ａ＝１＋２．５", "(= A (+ 1 2.5))", ""},
    {"ma5 and ＭＡ5", "(and MA5 MA5)", ""},
    {"{note}A", "A", ""},
    {"/*note*/A", "A", ""},
    {"{note*/A", "A", ""},
    {"// x\nB", "B", ""},
    {"A // to the end", "A", ""},
    {"A　{x}+B", "(+ A B)", ""},
    {"1.2.3", "1.2", ""},
    {".5", "0.5", ""},
    {"A or B", "(or A B)", ""},
    {"A OR B", "(or A B)", ""},
    {"A 或 B", "(or A B)", ""},
    {"A || B", "(or A B)", ""},
    {"A｜|B", "(or A B)", ""},
    {"A oR(B)", "(or A B)", ""},
    {"A and B", "(and A B)", ""},
    {"A 并且 B", "(and A B)", ""},
    {"A&&B", "(and A B)", ""},
    {"A》B", "(> A B)", ""},
    {"A〈＝B", "(<= A B)", ""},
    {"ＭＡ（Ｃ，５）", "MA(C,5)", ""},
    {"‘x’", "'x'", ""},
    {"/* x", "_", "-1033 0 4  | \n-1034 4 6  | \n"},
    {"A {x", "A", "-1033 2 4  | \n"},
};

TEST_F(CompileTest, TokensReadTheSameInAsciiAndFullWidth) { ExpectCases(kLexer, std::size(kLexer)); }

// The sign of an operand takes the operand with its powers only, as usual,
// wherever an operand is expected; after an operand a minus subtracts.
const TreeCase kUnaryMinus[] = {
    {"-1+2", "(+ (* -1 1) 2)", ""},   {"A*-B+X", "(+ (* A (* -1 B)) X)", ""},
    {"-A*B", "(* (* -1 A) B)", ""},   {"-2^2", "(* -1 (^ 2 2))", ""},
    {"2^-2", "(^ 2 (* -1 2))", ""},   {"A--B", "(- A (* -1 B))", ""},
    {"-(A+B)", "(* -1 (+ A B))", ""}, {" -5", "(* -1 5)", ""},
    {"\r\n-5", "(* -1 5)", ""},       {"Y:=3; -5", "(; (:= Y 3) (* -1 5))", ""},
    {"Y:=-B", "(:= Y (* -1 B))", ""}, {"C -1", "(- C 1)", ""},
    {"C-1", "(- C 1)", ""},           {"MAX(-1,2)", "MAX((* -1 1),2)", ""},
    {"A=-1", "(= A (* -1 1))", ""},   {"－A", "(* -1 A)", ""},
};

TEST_F(CompileTest, UnaryMinusHasTheUsualPrecedence) { ExpectCases(kUnaryMinus, std::size(kUnaryMinus)); }

// The values tell the groupings apart where a wrong tree could still look plausible: "-2^2" is
// -(2^2) = -4 and not 4, and "2^3^2" is (2^3)^2 = 64 and not 2^9 = 512.
TEST_F(CompileTest, UnaryMinusEvaluatesWithTheUsualPrecedence) {
  const struct {
    const char* text;
    double value;
  } cases[] = {{"-1+2", 1}, {"(-1)+2", 1}, {"2*-3+1", -5}, {"-2^2", -4}, {"1+2*3", 7}, {"2^3^2", 64}, {" -5", -5}};
  for (const auto& c : cases) {
    CompiledFormula compiled(c.text);
    double value = 0;
    ASSERT_EQ(0, compiled.formula.CalcRoot(&value, nullptr)) << c.text;
    EXPECT_DOUBLE_EQ(c.value, value) << c.text;
  }
}

// A reference may carry a kind before the formula's name, a line after the dot, a period after
// '#', or a code before '$' that sets the context of the rest. The kind is dropped from the bound
// name, so "TECH.MACD.DEA" prints as MACD.DEA. A bare "ABC" fails with -1010 because that formula
// is registered as a selection. An unknown line gives -1037 and an unknown period -1038.
const TreeCase kReferences[] = {
    {"\"MACD.DIF\"", "ref[MACD.DIF]", ""},
    {"“MACD.DIF”", "ref[MACD.DIF]", ""},
    {"\"MACD\"", "ref[MACD]", ""},
    {"\"MACD.DIF\"(5,10,3)", "ref[MACD.DIF]((, (, 5 10) 3))", ""},
    {"\"TECH.MACD.DEA\"", "ref[MACD.DEA]", ""},
    {"\"MACD.DIF#WEEK\"", "ref[MACD.DIF#WEEK]", ""},
    {"\"MACD#MIN5\"", "ref[MACD#MIN5]", ""},
    {"\"EXPLORER.ABC\"", "ref[ABC]", ""},
    {"\"600000$CLOSE\"", "(in 600000 CLOSE)", ""},
    {"\"600000$MA\"(C,5)", "(in 600000 MA(C,5))", ""},
    {"\"FUN.CLOSE\"", "(in  CLOSE)", ""},
    {"\"MACD.XYZ\"", "_", "-1037 10 12 公式\" MACD \"里无\" XYZ \"变量!  | \n-1034 10 12  | \n"},
    {"\"MACD.DIF#XX\"", "_", "-1038 13 15 XX | \n-1034 13 15  | \n"},
    {"\"ABC\"", "_", "-1010 0 5 ABC | \n-1034 5 7  | \n"},
    {"\"MACD.DIF", "_", "-1036 0 11  | \n-1034 9 11  | \n"},
};

TEST_F(CompileTest, QuotedReferencesBindFormulaLinesFunctionsAndContexts) {
  ExpectCases(kReferences, std::size(kReferences));
}

// One argument is passed for three parameters. A is 1 in kParams, so SHORT becomes 1+1 = 2, while
// LONG and MID keep their defaults 26 and 9.
TEST_F(CompileTest, ReferenceBindsTheCallsArgumentsToTheFormulasParameters) {
  CompiledFormula compiled("\"MACD.DIF\"(A+1)", kParams);
  ASSERT_EQ(0, compiled.errors) << PrintErrors();
  const LineReference* reference = compiled.formula.GetRoot()->GetLineReference();
  ASSERT_NE(nullptr, reference);
  CExpression* bound = reference->GetBoundValue()->GetExpression();
  CMapVariabile* params = bound->GetParamVar();
  ASSERT_EQ(3, params->GetOrderCount());
  // The first parameter is the argument, evaluated in the calling formula.
  CValue* first = params->GetOrderAt(0);
  EXPECT_TRUE(first->IsStyle(VALUE_ARGUMENT));
  EXPECT_DOUBLE_EQ(2.0, first->GetValue(nullptr));
  EXPECT_DOUBLE_EQ(26.0, params->GetOrderAt(1)->GetValue(nullptr));
  EXPECT_DOUBLE_EQ(9.0, params->GetOrderAt(2)->GetValue(nullptr));
}

TEST_F(CompileTest, FormulaReferringToItselfCannotBeBound) {
  engine.AddFormula("SELF", "X:\"SELF.X\";");
  CValue* self = nullptr;
  // The lookup itself succeeds; it is the compilation of the found formula that yields nothing,
  // because X needs SELF finished before SELF can be finished. A reference from outside then finds
  // no line X to bind and reports -1037.
  ASSERT_TRUE(LookupExpression(engine.formulas, "SELF", KIND_TECHNICAL, self));
  EXPECT_EQ(nullptr, self->GetCompiledExpression());
  CompiledFormula compiled("\"SELF.X\"");
  EXPECT_EQ("_", compiled.Tree());
  EXPECT_NE(std::string::npos, PrintErrors().find("-1037")) << PrintErrors();
}

// Unnamed statements still need distinct keys, so the first is NONE and the next NONE(1). A line
// declared with := is kept for other lines to read but is not marked as drawn.
TEST_F(CompileTest, StatementsDeclareTheirLines) {
  CompiledFormula compiled("M5:MA(C,5); MA(C,10); W:=C*2; MA(C,20);");
  ASSERT_EQ(0, compiled.errors) << PrintErrors();
  CMapVariabile* lines = compiled.formula.GetVariables();
  ASSERT_EQ(4, lines->GetOrderCount());
  const struct {
    const char* key;
    bool drawn;
    bool unnamed;
    const char* tree;
  } expected[] = {{"M5", true, false, "MA(C,5)"},
                  {"NONE", true, true, "MA(C,10)"},
                  {"W", false, false, "(* C 2)"},
                  {"NONE(1)", true, true, "MA(C,20)"}};
  for (int i = 0; i < 4; i++) {
    CValue* line = lines->GetOrderAt(i);
    EXPECT_EQ(expected[i].key, std::string(lines->GetKeyByValue(line))) << i;
    EXPECT_EQ(expected[i].drawn, line->IsStyle(VALUE_DRAWN_LINE) != 0) << i;
    EXPECT_EQ(expected[i].unnamed, line->IsStyle(VALUE_UNNAMED_LINE) != 0) << i;
    CExpression* own = static_cast<CExpValue*>(line)->GetExpression();
    EXPECT_EQ(expected[i].tree, PrintTree(own->GetRoot())) << i;
    // A line has an expression of its own, whose parent link must lead back to the formula that
    // declared it.
    EXPECT_EQ(&compiled.formula, own->m_pParent) << i;
  }
  EXPECT_EQ(-1, compiled.formula.m_nPos);
}

// Commas nest to the left, so the last item is the outermost: the parameters must still come out
// as written, COLORRED (255) before LINESTICK (8). The second text checks the same for a line
// without a name.
TEST_F(CompileTest, ExtraItemsOfALineBecomeItsParametersInSourceOrder) {
  const struct {
    const char* text;
    const char* line;
  } cases[] = {{"M:C, COLORRED, LINESTICK;", "M"}, {"C, COLORRED, LINESTICK;", "NONE"}};
  for (const auto& c : cases) {
    CompiledFormula compiled(c.text);
    ASSERT_EQ(0, compiled.errors) << c.text << PrintErrors();
    CExpValue* line = static_cast<CExpValue*>(compiled.formula.FindVariable(c.line));
    ASSERT_NE(nullptr, line) << c.text;
    CMapVariabile* params = line->GetParamMap();
    ASSERT_NE(nullptr, params) << c.text;
    ASSERT_EQ(2, params->GetOrderCount()) << c.text;
    EXPECT_DOUBLE_EQ(255.0, params->GetOrderAt(0)->GetValue(nullptr)) << c.text;
    EXPECT_DOUBLE_EQ(8.0, params->GetOrderAt(1)->GetValue(nullptr)) << c.text;
  }
}

TEST_F(CompileTest, HelpTextOfAFunctionCompletesTheArgumentCountError) {
  // mkdtemp writes the folder's real name over the X's, so this has to be a writable array and not
  // a pointer to a literal.
  char folder[] = "/tmp/formula-help-XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(folder));
  std::string path = std::string(folder) + "/FunctionHelp.cfg";
  // The stream is a temporary, so the file is closed and written out at the end of this statement,
  // before the compilation below reads it.
  std::ofstream(path) << "[MA]\nMA0=MA(X,N) 求X的N日移动平均值\n";
  SetFormulaSettingsFolder((std::string(folder) + "/").c_str());
  CompiledFormula compiled("MA(C)");
  // The settings folder outlives the test, so it is reset and the files are removed before the
  // assertions: a failed ASSERT returns at once and would leave them behind.
  SetFormulaSettingsFolder(nullptr);
  remove(path.c_str());
  rmdir(folder);
  ASSERT_LE(1, ErrorCount());
  // The help text after "MA0=" fills the end of the message, which stays blank in the grammar
  // table, where no help file is set.
  EXPECT_STREQ("\" MA \"函数参数错误! MA(X,N) 求X的N日移动平均值", GetError(0)->GetText1());
}

TEST_F(CompileTest, ReparsingReplacesTheTreeAndTheLines) {
  CompiledFormula compiled("M:MA(C,5); MA(C,10);");
  ASSERT_EQ(0, compiled.errors);
  for (int round = 0; round < 3; round++) {
    // Parse() returns -1 on success. The line count must stay at 2 through the rounds; lines added
    // to the old ones instead of replacing them would make it 4 after the first.
    EXPECT_EQ(-1, compiled.formula.Parse());
    EXPECT_EQ(0, ErrorCount()) << PrintErrors();
    ASSERT_EQ(2, compiled.formula.GetVariables()->GetOrderCount());
    EXPECT_EQ("MA(C,10)",
              PrintTree(static_cast<CExpValue*>(compiled.formula.GetVariableAt(1))->GetExpression()->GetRoot()));
  }
  // On failure the return value is the offset of the error, here 2, just past "C+" where the
  // operand is missing. The earlier tree and lines must be gone as well, not left from the last
  // good text.
  EXPECT_EQ(2, compiled.formula.SetText("C+"));
  EXPECT_EQ(nullptr, compiled.formula.GetRoot());
  EXPECT_EQ(nullptr, compiled.formula.GetVariables());
}

TEST_F(CompileTest, EveryFailingTextLeavesNothingBehind) {
  // Run under the sanitizers: partial trees, payloads and lines of failed
  // compilations are all freed.
  const char* texts[] = {"M:MA(C,5)+", "\"MACD.DIF\"+", "\"600000$MA\"(C)", "X:=C; M:X+(", "MA(C,5),", "|MA(C,5)"};
  // These texts fail only after something has been built: in "M:MA(C,5)+" the call is complete
  // before the operand after '+' turns out to be missing. Without a sanitizer the loop shows only
  // that they are refused.
  for (const char* text : texts) {
    CompiledFormula compiled(text);
    EXPECT_LT(0, compiled.errors) << text;
  }
}

// Nesting is limited: deep brackets, signs, '!' and arguments are refused
// with an error instead of exhausting the stack; the limit itself passes.
TEST_F(CompileTest, NestingPastTheLimitIsACompileError) {
  // Wraps one C in n levels: nest("MAX(C,", ")", 2) gives MAX(C,MAX(C,C)). An empty close suits
  // the prefix signs.
  auto nest = [](const std::string& open, const std::string& close, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += open;
    text += "C";
    for (int i = 0; i < n; ++i) text += close;
    return text;
  };
  const struct {
    std::string open, close;
  } kinds[] = {{"(", ")"}, {"-", ""}, {"!", ""}, {"ABS(", ")"}, {"MAX(C,", ")"}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.open);
    // The limit has to lie between 900 and 1100 for all five kinds of nesting; if it is moved,
    // these depths must stay on either side of it. The depth of 100000 shows that the refusal
    // comes before the stack runs out.
    CompiledFormula fits(nest(k.open, k.close, 900).c_str());
    EXPECT_EQ(0, fits.errors) << PrintErrors();
    for (int n : {1100, 100000}) {
      CompiledFormula deep(nest(k.open, k.close, n).c_str());
      EXPECT_LT(0, deep.errors);
      EXPECT_NE(std::string::npos, PrintErrors().find("-1039")) << PrintErrors().substr(0, 200);
      EXPECT_EQ(nullptr, deep.formula.GetRoot());
    }
  }
}

// A formula of the shared map that several threads refer to at once is
// compiled by one of them; every reference binds to the finished tree (the
// thread sanitizer run checks that nothing races).
TEST_F(CompileTest, ReferencesOnSeveralThreadsCompileTheSharedFormulaOnce) {
  CExpression* shared = engine.AddFormula("MACDX", "DIF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);DEA:EMA(DIF,MID);",
                                          KIND_TECHNICAL, "SHORT=12,LONG=26,MID=9");
  // The threads must find the formula uncompiled, or there would be no first compilation for them
  // to compete for.
  ASSERT_FALSE(shared->IsCompiled());
  // A thread adds only to its own element, so the counts need no lock; they are read after the
  // joins.
  int errors[4] = {};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; t++)
    threads.emplace_back([&errors, t] {
      // The first round may meet the formula uncompiled or in the middle of its compilation, later
      // rounds the finished tree. Two references in one text bind to the same shared formula.
      for (int round = 0; round < 20; round++) {
        CompiledFormula reference("X:\"MACDX.DIF\"+\"MACDX.DEA\";");
        errors[t] += reference.errors;
      }
    });
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 4; t++) EXPECT_EQ(0, errors[t]) << t;
  EXPECT_TRUE(shared->IsCompiled());
}

}  // namespace
