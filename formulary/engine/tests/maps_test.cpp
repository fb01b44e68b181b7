// Formula maps and text utilities, parse-node trees and the error list, value
// nodes, line records, the function registry and the calculation context.
#include <gtest/gtest.h>

#include "formulary/engine/DrawItem.h"
#include "formulary/engine/LineRecords.h"
#include "formulary/engine/SelectionCondition.h"
#include "formulary/engine/tests/support.h"

namespace {

// Returns a heap node with no owner yet. A map takes it over on AddValue or InsertValue; the tests
// delete by hand just those nodes they have taken out of a map again, and leave the rest to
// ClearMap.
CNumericValue* Number(double value) {
  CNumericValue* number = new CNumericValue;
  number->SetValue(value);
  return number;
}

TEST(FormulaMapTest, AddingUnderATakenKeyReplacesAndDeletesTheOldValue) {
  CMapVariabile map;
  map.AddValue("A", Number(1));
  CNumericValue* second = Number(2);
  // The old node is gone after this call, so no pointer to it is kept; the replacement shows in
  // the order count staying at 1 and the slot holding the second node.
  map.AddValue("A", second);
  ASSERT_EQ(1, map.GetOrderCount());
  EXPECT_EQ(second, map.GetOrderAt(0));
  // An index of -1 stands for the last entry, while an index one past the end gives nullptr.
  EXPECT_EQ(second, map.GetOrderAt(-1));
  EXPECT_EQ(nullptr, map.GetOrderAt(1));
  CNumericValue* third = Number(3);
  // The last argument is the position in the order array, so "B" lands ahead of "A" although it
  // was added later.
  map.InsertValue("B", third, 0);
  EXPECT_EQ(third, map.GetOrderAt(0));
  EXPECT_TRUE(map.RemoveKey("B"));
  EXPECT_EQ(third, map.GetOrderAt(0)) << "removing a key leaves the order array";
  EXPECT_TRUE(map.GetKeyByValue(third).IsEmpty());
  // RemoveKey has dropped the key but left the node in the order array. It has to leave that array
  // before the delete, or ClearMap would meet a dangling pointer.
  map.RemoveFromOrder(third);
  delete third;
  ClearMap(&map, FALSE);
  EXPECT_EQ(0, map.GetOrderCount());
}

TEST(FormulaMapTest, FormulaKeysAndUniqueNames) {
  CMapVariabile map;
  CExpression* formula = new CExpression;
  formula->SetName("MACD");
  formula->m_cKind = KIND_TECHNICAL;
  CExpValue* value = new CExpValue(formula);
  // The text passed as key is not used for a formula: the lookups below find it under its own name
  // together with its kind, and kind 0 misses.
  EXPECT_EQ(value, AddExpression(&map, "ignored", value));
  CValue* found = nullptr;
  EXPECT_TRUE(LookupExpression(&map, "MACD", KIND_TECHNICAL, found));
  EXPECT_FALSE(LookupExpression(&map, "MACD", 0, found));
  CExpression* twin = new CExpression;
  twin->SetName("MACD");
  twin->m_cKind = KIND_TECHNICAL;
  CExpValue* taken = new CExpValue(twin);
  // A second formula of the same name and kind is refused with nullptr, not swapped in as AddValue
  // does with plain values. The refused node stays with the caller, hence the delete.
  EXPECT_EQ(nullptr, AddExpression(&map, "MACD", taken));
  delete taken;
  map.AddValue("1MACD(1)", Number(0));
  // The first argument is the key text searched for in the map, the second the name handed back
  // with the suffix. "1MACD(1)" is taken, so the count goes on to 2 and the result is "MACD(2)",
  // without the leading digit. With an empty first argument the name itself is the key, and with
  // no map the name comes back as it is.
  EXPECT_EQ("MACD(2)", std::string(MakeUniqueName("1MACD", "MACD", &map)));
  EXPECT_EQ("NONE", std::string(MakeUniqueName("", "NONE", &map)));
  map.AddValue("NONE", Number(0));
  EXPECT_EQ("NONE(1)", std::string(MakeUniqueName("", "NONE", &map)));
  EXPECT_EQ("X", std::string(MakeUniqueName("1X", "X", nullptr)));
  int drawn = 0;
  value->AddStyle(VALUE_DRAWN_LINE);
  // The map holds three values here: the formula, which now has the drawn-line style, and two
  // plain numbers. The call returns 2 and passes 1 back through its argument.
  EXPECT_EQ(2, map.CountFlagged(drawn));
  EXPECT_EQ(1, drawn);
  // Takes the formula out of the map without deleting it, so the caller frees it. Unlike after
  // RemoveKey, no separate RemoveFromOrder is made before the delete.
  EXPECT_TRUE(RemoveExpression(&map, "MACD", KIND_TECHNICAL));
  delete value;
  ClearMap(&map, FALSE);
}

TEST(FormulaMapTest, TextUtilities) {
  // Zeros at the end go only after a decimal point, so "10" stays whole, and a leading zero goes
  // unless the point follows it. The odd pair is "0", which is kept, against "0.000", which trims
  // down to an empty string; callers must be ready for that.
  const struct {
    const char* text;
    const char* trimmed;
  } trims[] = {{"2.500", "2.5"}, {"1.000", "1"}, {"05", "5"}, {"10", "10"}, {"0", "0"}, {"0.000", ""}, {"0.5", "0.5"}};
  for (const auto& c : trims) EXPECT_EQ(c.trimmed, std::string(FormatTrimZeros(c.text))) << c.text;
  EXPECT_TRUE(IsPeriodKeyword("min15"));
  EXPECT_TRUE(IsPeriodKeyword("WEEK"));
  EXPECT_FALSE(IsPeriodKeyword("MIN2"));
  CStringArray list;
  // Empty pieces are dropped: the text between the two commas yields no entry, so "b" has index 1,
  // not 2.
  EXPECT_EQ(2, SplitText("a,,b", ",", list));
  EXPECT_EQ("b", std::string(list[1]));
  // The zero character counts towards the length, so the result is 2 long although strlen would
  // stop at 1.
  CString terminated = AppendChar("A", '\0');
  EXPECT_EQ(2, terminated.GetLength());
}

TEST(LexerTextTest, NamesAndCuts) {
  EXPECT_EQ("MA5", std::string(MakeKeyName(" ma5 ")));
  // Full-width letters and digits fold to the same key as plain ones, so both spellings find the
  // same entry. NormalizeDigits below is narrower: it turns digits and the full stop into ASCII
  // but leaves a full-width letter alone.
  EXPECT_EQ("MA5", std::string(MakeKeyName("ＭＡ５")));
  EXPECT_EQ("1.5", std::string(NormalizeDigits("１。５")));
  EXPECT_EQ("Ａ", std::string(NormalizeDigits("Ａ")));
  int limit = 3;
  CString rest;
  // A limit of 3 bytes would split the first Chinese character, which takes bytes 3 and 4. The cut
  // moves up to include it whole, the limit is rewritten to 4, and the remainder goes to the third
  // argument.
  EXPECT_EQ("ab中", std::string(CutAtCharBoundary("ab中文", limit, &rest)));
  EXPECT_EQ(4, limit);
  EXPECT_EQ("文", std::string(rest));
  limit = 10;
  // Tab, carriage return and line feed are left out of the result, and the last argument may be
  // null when the remainder is not wanted.
  EXPECT_EQ("ab", std::string(CutAtCharBoundary("a\tb\r\n", limit, nullptr)));
  // Each non-empty piece is followed by the new separator, the last one too, while the leading and
  // the doubled comma add nothing. A null replacement simply joins the pieces.
  EXPECT_EQ("a;b;", std::string(ReplaceSeparators(",a,,b", ",", ";")));
  EXPECT_EQ("ab", std::string(ReplaceSeparators("a b", " ", nullptr)));
}

TEST(ParseNodeTest, CopiedTreeSharesPayloadsWithoutOwningThem) {
  EngineSetup engine;
  CompiledFormula compiled("MA(C,5)+\"600000$CLOSE\"");
  ASSERT_EQ(0, compiled.errors) << PrintErrors();
  // The nodes are new but the payload pointers are the same as in the source. The copy therefore
  // must not carry the owner flags, or FreeTree would free the call and the context that the
  // source frees again later. It also must not outlive the source.
  nodElement* copy = CopyTree(compiled.formula.GetRoot());
  EXPECT_EQ(PrintTree(compiled.formula.GetRoot()), PrintTree(copy));
  EXPECT_EQ(compiled.formula.GetRoot()->left->payload, copy->left->payload);
  EXPECT_EQ(0, copy->left->flags & NODE_OWNS_CALL);
  EXPECT_EQ(0, copy->right->flags & NODE_OWNS_CONTEXT);
  FreeTree(copy);
  // The source still owns and frees its payloads (the sanitizers watch).
  EXPECT_EQ("MA(C,5)", PrintTree(compiled.formula.GetRoot()->left));
}

TEST(ParseNodeTest, TreeSearches) {
  EngineSetup engine;
  CompiledFormula compiled("X:=C; M:X*2;");
  nodElement* root = compiled.formula.GetRoot();
  const BYTE line[] = {NODE_LINE};
  EXPECT_TRUE(TreeContainsCode(root, line, 1)) << "found in the right subtree";
  const BYTE power[] = {NODE_POWER};
  EXPECT_FALSE(TreeContainsCode(root, power, 1));
  nodElement* head = new nodElement;
  head->code = NODE_LINE;
  head->SetText("Name");
  nodElement* definition = new nodElement;
  // A definition node holds its name in the left child, and the search returns that child, not the
  // definition. Case is ignored. An empty name finds nothing, even though the definition node was
  // given no text.
  definition->code = NODE_LINE;
  definition->left = head;
  EXPECT_EQ(head, FindNamedNode(definition, "NAME"));
  EXPECT_EQ(nullptr, FindNamedNode(definition, ""));
  // Freeing the root takes the left child with it, so head needs no delete of its own.
  FreeTree(definition);
}

TEST(ParseNodeTest, ArgumentsFlattenInSourceOrderAndAreCounted) {
  EngineSetup engine;
  // Only commas of the outer list separate arguments: "A+B" remains one operator tree, and the
  // comma inside MA(C,5) stays with its call, so "(MA(C,5),2)" gives two entries.
  const struct {
    const char* text;
    const char* arguments;
  } cases[] = {{"(A+B,X)", "(+ A B)|X|"}, {"(A+B)", "(+ A B)|"}, {"(A,B,X)", "A|B|X|"}, {"(MA(C,5),2)", "MA(C,5)|2|"}};
  for (const auto& c : cases) {
    CompiledFormula compiled(c.text, "A=1,B=2,X=3");
    FunctionArgs list;
    FlattenArguments(compiled.formula.GetRoot(), &list);
    std::string printed;
    for (int i = 0; i < list.Count(); i++) printed += PrintTree(list.Item(i)) + "|";
    EXPECT_EQ(c.arguments, printed) << c.text;
    // Reading one past the last argument gives nullptr, so handlers can probe for an argument that
    // was not written.
    EXPECT_EQ(nullptr, list.Item(list.Count()));
  }
  CFunExpresion two(1, "F", 2, nullptr);
  FunctionArgs three;
  // These nodes live on the stack, which works because an argument list points at its nodes
  // without owning them.
  nodElement a, b, c;
  three.Append(&a);
  three.Append(&b);
  three.Append(&c);
  EXPECT_FALSE(CheckArgumentCount(&two, &three));
  // Three arguments fail against a declared count of two until the function carries this style. A
  // missing function fails in either case.
  two.AddStyle(VALUE_VARIABLE_ARGUMENTS);
  EXPECT_TRUE(CheckArgumentCount(&two, &three));
  EXPECT_FALSE(CheckArgumentCount(nullptr, &three));
  // A null node is ignored and does not take up a slot, so the count stays 3.
  three.Append(nullptr);
  EXPECT_EQ(3, three.Count());
}

TEST(ParseNodeTest, ErrorListBelongsToTheThreadAndScope) {
  // The list outlives a single test on the same thread, so it is emptied first and again before
  // the end.
  ClearErrors();
  EXPECT_EQ(0, ErrorCount());
  ReportError(-1010, 1, 2, "A", "");
  EXPECT_TRUE(HasErrors());
  // An empty text is stored as a null pointer, so readers of an error's texts must check before
  // using them.
  EXPECT_EQ(nullptr, GetError(0)->m_pText2);
  {
    // While the scope lives, errors go to a fresh list. On leaving the block the outer list is
    // back with its -1010 entry, and the -1001 reported inside is not added to it.
    ErrorListScope scope;
    EXPECT_EQ(0, ErrorCount());
    ReportError(-1001, -1, -1);
  }
  ASSERT_EQ(1, ErrorCount());
  EXPECT_EQ(-1010, GetError(0)->m_nCode);
  ClearErrors();
  EXPECT_EQ(0, ErrorCount());
  EXPECT_EQ("被 0 除", std::string(GetErrorText(-1001)));
  EXPECT_EQ("or || 逻辑或右边错误", std::string(GetErrorText(-1026)));
  // Codes without a message give an empty string, whether they fall between known codes or next to
  // them.
  EXPECT_TRUE(GetErrorText(-1020).IsEmpty());
  EXPECT_TRUE(GetErrorText(-1000).IsEmpty());
}

TEST(ValueNodeTest, NumericValueStoresUnsetNumbersAsZero) {
  CNumericValue value;
  value.SetValue(5);
  std::string bytes = StoreBytes([&](CArchive& ar) { value.Serialize(ar); });
  double five = 5, zero = 0;
  auto number = [](double x) { return std::string(reinterpret_cast<const char*>(&x), 8); };
  // The stored layout is three doubles, a string and one more double. Just the first number was
  // set; the others are written as 0, so after loading an unset maximum or step reads as a real 0.
  EXPECT_EQ(number(five) + number(zero) + number(zero) + StringBytes("") + number(zero), bytes);
  CNumericValue loaded;
  LoadBytes(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
  EXPECT_DOUBLE_EQ(5, loaded.GetValue(nullptr));
  EXPECT_DOUBLE_EQ(0, loaded.GetMax());
  EXPECT_DOUBLE_EQ(0, loaded.GetStep());
  CNumericValue copy;
  copy.CopyFrom(&loaded);
  EXPECT_DOUBLE_EQ(5, copy.GetValue(nullptr));
  CValue plain;
  // Copying from a node that is not numeric leaves the number as it was, so the 5 survives.
  copy.CopyFrom(&plain);
  EXPECT_DOUBLE_EQ(5, copy.GetValue(nullptr));
}

TEST(ValueNodeTest, FunctionCategoriesAndInsertTexts) {
  // The category follows from the id alone. Ids 221 and 222 sit on either side of a group's edge,
  // and an id outside the groups gives 0.
  const struct {
    WORD id;
    int category;
  } categories[] = {{203, 1}, {221, 1}, {222, 0}, {246, 3}, {383, 13}, {394, 11}, {150, 12}, {65535, 0}};
  for (const auto& c : categories) EXPECT_EQ(c.category, CFunExpresion::CategoryOf(c.id)) << c.id;
  // With a folder that does not exist, the texts below come from the name and argument count. The
  // setting outlasts this test, so it is put back to null at the end.
  SetFormulaSettingsFolder("/nonexistent/");
  // The caret is an offset into the text. For "F(  )" it is 3, between the two blanks inside the
  // brackets; three arguments give two commas and the same caret. Without arguments it is 2, one
  // more than the length of "F".
  const struct {
    short arguments;
    const char* text;
    int caret;
  } inserts[] = {{0, "F", 2}, {1, "F(  )", 3}, {3, "F( , , )", 3}};
  for (const auto& c : inserts) {
    CFunExpresion function(300, "F", c.arguments, nullptr);
    CString text;
    EXPECT_EQ(c.caret, function.GetInsertText(text)) << c.arguments;
    EXPECT_EQ(c.text, std::string(text)) << c.arguments;
  }
  CFunExpresion unnamed(300, "", 1, nullptr);
  CString text;
  EXPECT_EQ(0, unnamed.GetInsertText(text));
  double result = 1;
  EXPECT_EQ(0, unnamed.Invoke(nullptr, nullptr, nullptr, &result)) << "no handler, no value";
  SetFormulaSettingsFolder(nullptr);
}

TEST(ValueNodeTest, FormulaValueRenamesInsideItsMap) {
  EngineSetup engine;
  CExpression* formula = engine.AddFormula("ABC", "C;");
  CValue* value = nullptr;
  ASSERT_TRUE(LookupExpression(engine.formulas, "ABC", KIND_TECHNICAL, value));
  CExpValue* held = static_cast<CExpValue*>(value);
  // The new name is compared without regard to case, and the formula's own name is recognised
  // before the check for taken names, so "abc" is not reported as a clash with itself.
  EXPECT_EQ(CExpValue::RENAME_SAME_NAME, held->Rename("abc", engine.formulas));
  engine.AddFormula("XYZ", "C;");
  EXPECT_EQ(CExpValue::RENAME_TAKEN, held->Rename("xyz", engine.formulas));
  EXPECT_EQ(CExpValue::RENAME_NOTHING, held->Rename("", engine.formulas));
  CMapVariabile other;
  // The formula must already be stored in the map passed in. A failed rename changes nothing,
  // which lets the next call start from "ABC".
  EXPECT_EQ(CExpValue::RENAME_NOT_IN_MAP, held->Rename("NEW", &other));
  // Success changes the formula's name, in upper case, and its key in the map together; the old
  // key no longer finds it.
  EXPECT_EQ(CExpValue::RENAME_DONE, held->Rename("new", engine.formulas));
  EXPECT_EQ("NEW", std::string(formula->GetName()));
  EXPECT_TRUE(LookupExpression(engine.formulas, "NEW", KIND_TECHNICAL, value));
  EXPECT_FALSE(LookupExpression(engine.formulas, "ABC", KIND_TECHNICAL, value));
}

// Builds a condition with two members of three single conditions each. Every Add hands the child
// to its parent, so the caller owns and deletes just the root. The third word and the int get
// non-zero values so that the copy test can show they are not carried over.
UnionSelCondition* MakeCondition() {
  UnionSelCondition* condition = new UnionSelCondition;
  condition->m_strName = "组合";
  for (int m = 0; m < 2; m++) {
    UnionSelConditionSub* member = new UnionSelConditionSub;
    member->m_strName.Format("member%d", m);
    member->m_wValues[0] = (WORD)(m + 1);
    member->m_wValues[2] = 7;
    member->m_nValue = 9;
    member->m_cValue = 1;
    for (int i = 0; i < 3; i++) {
      SingleSelCondition* single = new SingleSelCondition;
      single->m_strName = "MACD";
      single->m_nKind = KIND_TECHNICAL;
      single->m_wPeriod = (WORD)(i + 1);
      single->m_strLine = "DIF";
      single->m_item.m_cType = COMPARE_BETWEEN;
      single->m_item.m_strValue1.Format("%d", i);
      single->m_item.m_strValue2 = "12.500";
      member->m_pConditions->Add(single);
    }
    condition->m_pMembers->Add(member);
  }
  return condition;
}

TEST(ValueNodeTest, StoredValuesCarryTheirMarker) {
  EngineSetup engine;
  CExpValue condition;
  // The value takes over the condition, so the test keeps no pointer to it and deletes nothing.
  condition.SetCondition(MakeCondition());
  EXPECT_EQ("5组合", std::string(condition.GetMapKey()));
  std::string bytes = StoreBytes([&](CArchive& ar) { condition.Serialize(ar); });
  ASSERT_EQ(EXPVALUE_CONDITION, (BYTE)bytes[0]);
  CExpValue* loaded = nullptr;
  LoadBytes(bytes, [&](CArchive& ar) { loaded = CExpValue::LoadFromArchive(ar); });
  ASSERT_NE(nullptr, loaded);
  EXPECT_EQ((DWORD)VALUE_CONDITION, loaded->GetStyle());
  // Storing the loaded value again and comparing bytes covers each stored field at once, without
  // naming them.
  EXPECT_EQ(bytes, StoreBytes([&](CArchive& ar) { loaded->Serialize(ar); }));
  EXPECT_EQ(2, loaded->GetCondition()->m_pMembers->GetSize());
  EXPECT_DOUBLE_EQ(-1.0, loaded->GetValue(nullptr));
  delete loaded;

  CExpValue formula(new CExpression);
  formula.GetExpression()->SetName("T");
  EXPECT_EQ(EXPVALUE_FORMULA, (BYTE)StoreBytes([&](CArchive& ar) { formula.Serialize(ar); })[0]);
  formula.GetExpression()->AddStyle(STYLE_TEMPORARY);
  // A temporary formula is written as a single zero byte, and loading that byte gives nullptr.
  // Code that reads stored values must therefore expect a null result.
  EXPECT_EQ(std::string(1, '\0'), StoreBytes([&](CArchive& ar) { formula.Serialize(ar); }));
  LoadBytes(std::string(1, '\0'), [&](CArchive& ar) { EXPECT_EQ(nullptr, CExpValue::LoadFromArchive(ar)); });
  // Clear drops the formula but keeps the style that says which kind of value this is.
  formula.Clear();
  EXPECT_EQ((DWORD)VALUE_FORMULA, formula.GetStyle());
  EXPECT_EQ(nullptr, formula.GetExpression());
}

TEST(ValueNodeTest, ConditionCopiesAreDeep) {
  UnionSelCondition* source = MakeCondition();
  UnionSelCondition copy;
  copy.Copy(source);
  // The source goes before the copy is read, so any list or text still shared between them would
  // show up as a use after free.
  delete source;
  ASSERT_EQ(2, copy.m_pMembers->GetSize());
  UnionSelConditionSub* member = copy.m_pMembers->GetAt(1);
  EXPECT_EQ("member1", std::string(member->m_strName));
  EXPECT_EQ(2, member->m_wValues[0]);
  EXPECT_EQ(0, member->m_wValues[2]) << "the third word and the int keep the copy's own values";
  EXPECT_EQ(0, member->m_nValue);
  ASSERT_EQ(3, member->m_pConditions->GetSize());
  EXPECT_EQ("12.500", std::string(member->m_pConditions->GetAt(2)->m_item.m_strValue2));
}

TEST(LineRecordTest, SizesAndClearing) {
  EngineSetup engine;
  FormulaLineData line;
  // The second argument is the size the line had before, so callers must track it: 0 for a new
  // line, then 10 for both later calls.
  line.SetSize(10, 0);
  DoubleValue* values = line.m_pValues;
  ASSERT_NE(nullptr, values);
  int block = 0;
  // Each cell gets a number and an attached pointer, so the refill can be seen to reset the one
  // and leave the other.
  for (int i = 0; i < 10; i++) values[i] = DoubleValue{(double)i, &block};
  line.SetSize(10, 10);
  EXPECT_EQ(values, line.m_pValues) << "the same size keeps the array";
  for (int i = 0; i < 10; i++) {
    EXPECT_EQ(kNoValue, values[i].m_dValue) << "cell " << i;
    EXPECT_EQ(&block, values[i].m_pAttached) << "a refill writes the values alone, cell " << i;
    // The block is a local int, so the pointers are cleared before the array is given up below.
    values[i].m_pAttached = nullptr;
  }
  line.SetSize(0, 10);
  EXPECT_TRUE(line.IsEmpty());
  CompileDragData drag;
  drag.SetName(std::string(300, 'x').c_str());
  // A name of 300 characters is cut to 255, leaving the last byte for the terminator.
  EXPECT_EQ(255u, strlen(drag.m_szName));
  drag.m_item.m_bytes[20] = 5;
  drag.m_item.m_bytes[79] = 5;
  // Clear does not zero the whole item: byte 20 keeps its 5 while byte 79 becomes 0.
  drag.m_item.Clear();
  EXPECT_EQ(5, drag.m_item.m_bytes[20]);
  EXPECT_EQ(0, drag.m_item.m_bytes[79]);
  drag.Reset();
  EXPECT_EQ(-1, drag.m_nType);
  IndexedValue indexed;
  EXPECT_EQ(-1, indexed.m_nIndex);
  EXPECT_DOUBLE_EQ(-1.0, indexed.m_value.m_dValue);
}

// A host freeing a series releases the blocks its cells carry, each once,
// in order: cells looked at eight at a time, and the tail one by one.
TEST(LineRecordTest, EveryAttachedBlockOfASeriesIsReleased) {
  // Each case lists the cells that carry a block. With 21 cells there are two groups of eight and
  // a tail of five: 7 and 8 straddle the first border, 15 and 16 the step into the tail, and 20 is
  // the very last cell.
  const std::vector<std::vector<size_t>> cases = {
      {},     {0},
      {7, 8}, {1, 15, 16, 17},
      {20},   {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}};
  for (const std::vector<size_t>& carried : cases) {
    std::vector<DoubleValue> cells(21);
    std::vector<int> blocks(21);
    for (size_t i : carried) cells[i].m_pAttached = &blocks[i];
    std::vector<size_t> released;
    ForEachAttached(cells.data(), cells.size(),
                    [&](void* block) { released.push_back((size_t)(static_cast<int*>(block) - blocks.data())); });
    EXPECT_EQ(carried, released) << carried.size() << " cells carry a block";
  }
}

TEST(RegistryTest, EveryBuiltinNameIsRegistered) {
  CMapVariabile functions;
  RegisterBuiltinFunctions(&functions);
  // Both counts must agree: if a name occurred twice in the table, the later node would replace
  // the earlier one and the map would end up smaller.
  EXPECT_EQ(182, BuiltinFunctionCount());
  EXPECT_EQ(182, functions.GetCount());
  EXPECT_STREQ("NETVALUE", static_cast<CFunExpresion*>(functions.GetOrderAt(0))->GetName());
  EXPECT_STREQ("PLAYSOUND", static_cast<CFunExpresion*>(functions.GetOrderAt(-1))->GetName());
  // An alias is an entry of its own with the same id, as with "C" and its Chinese name, both 210.
  const struct {
    const char* name;
    WORD id;
    short arguments;
  } rows[] = {{"C", 210, 0},   {"收盘价", 210, 0},   {"MA", 246, 2},
              {"SMA", 248, 3}, {"DRAWLINE", 395, 5}, {"CM", 65535, 6}};
  for (const auto& row : rows) {
    CValue* value = nullptr;
    ASSERT_TRUE(functions.Lookup(row.name, value)) << row.name;
    CFunExpresion* function = static_cast<CFunExpresion*>(value);
    EXPECT_EQ(row.id, function->m_wId) << row.name;
    EXPECT_EQ(row.arguments, function->m_nArgumentCount) << row.name;
    EXPECT_TRUE(function->IsStyle(VALUE_FUNCTION));
  }
  // Registering a name again keeps only the later node.
  CFunExpresion* later = new CFunExpresion(1, "MA", 4, nullptr);
  functions.AddValue("MA", later);
  CValue* found = nullptr;
  ASSERT_TRUE(functions.Lookup("MA", found));
  EXPECT_EQ(later, found);
  EXPECT_EQ(182, functions.GetOrderCount());
  // The new node goes to the end of the order array instead of taking the old slot of "MA", so
  // registering again changes the order though not the count.
  EXPECT_EQ(later, functions.GetOrderAt(-1));
  ClearMap(&functions, FALSE);
}

TEST(CalcContextTest, FirstValidIndexAtEveryPosition) {
  for (int count : {0, 3, 4, 5, 9}) {
    // The loop runs up to first == count, where no cell is valid and the count itself is returned.
    // A result of 0 can mean a valid first cell or no cells at all, so callers have to check the
    // count as well.
    for (int first = 0; first <= count; first++) {
      // At least one cell is made, so that an empty series still passes a real pointer; null is
      // checked separately at the end.
      std::vector<DoubleValue> cells((size_t)std::max(count, 1));
      for (int i = first; i < count; i++) cells[(size_t)i].m_dValue = i;
      int expected = count == 0 ? 0 : first;
      EXPECT_EQ(expected, FirstValidIndex(cells.data(), count)) << count << " " << first;
    }
  }
  EXPECT_EQ(0, FirstValidIndex(nullptr, 5));
}

TEST(CalcContextTest, ResultSeriesIsKeptRenewedOrFreed) {
  EngineSetup engine;
  CalcContext ctx;
  ctx.Init(0);
  ctx.SetResultSeries(4, DoubleValue{1.0, nullptr});
  DoubleValue* first = ctx.series;
  ctx.series[2].m_dValue = 5;
  // The same length keeps the array and refills it, so the 5 written above is gone. A different
  // length changes the array, and 0 frees it.
  ctx.SetResultSeries(4, DoubleValue{kNoValue, nullptr});
  EXPECT_EQ(first, ctx.series);
  EXPECT_EQ(kNoValue, ctx.series[2].m_dValue);
  ctx.SetResultSeries(6, DoubleValue{kNoValue, nullptr});
  EXPECT_EQ(6, ctx.length);
  ctx.SetResultSeries(0, DoubleValue{kNoValue, nullptr});
  EXPECT_EQ(nullptr, ctx.series);
  EXPECT_EQ(0, ctx.length);
  // A borrowed series is neither freed nor written.
  DoubleValue owned[3] = {{1, nullptr}, {2, nullptr}, {3, nullptr}};
  ctx.BorrowSeries(owned, 3);
  // The length matches the borrowed array, yet it must not be reused, since a refill would
  // overwrite the lender's numbers. A new array is made and the borrowed flag is cleared.
  ctx.SetResultSeries(3, DoubleValue{kNoValue, nullptr});
  EXPECT_NE(owned, ctx.series);
  EXPECT_DOUBLE_EQ(2, owned[1].m_dValue);
  EXPECT_EQ(0u, ctx.flags & CALC_BORROWED_SERIES);
  ctx.BorrowSeries(owned, 3);
  // For a borrowed series this just lets go of the pointer; the array is on the stack and must not
  // be freed.
  ctx.FreeSeries();
  EXPECT_EQ(nullptr, ctx.series);
}

}  // namespace

namespace {

TEST(ValueOperationTest, CopiesOwnTheirDrawingBlocks) {
  {
    // The hooks last as long as this inner block, so the second half of the test runs without
    // them.
    EngineSetup engine;
    DrawItem item = {};
    item.m_cKind = DRAW_TEXT;
    item.SetText("甲");
    DoubleValue source{5, nullptr}, copy{0, nullptr};
    AttachDrawItem(&source, item);
    // Clearing the text straight after attaching shows that the attached block has its own copy of
    // it.
    item.ClearText();
    CopyDoubleValue(&copy, &source);
    ASSERT_NE(source.m_pAttached, copy.m_pAttached);
    // The source is freed first, so the text read from the copy below has to come from a separate
    // block.
    FreeHostBuffer(&source);
    EXPECT_EQ(nullptr, source.m_pAttached);
    ASSERT_NE(nullptr, GetDrawItem(copy));
    EXPECT_STREQ("甲", GetDrawItem(copy)->GetText());
    EXPECT_DOUBLE_EQ(5, copy.m_dValue);
    FreeHostBuffer(&copy);
  }
  // Without hooks nothing is attached, and freeing only clears the pointer.
  DrawItem item = {};
  DoubleValue cell{1, nullptr};
  AttachDrawItem(&cell, item);
  EXPECT_EQ(nullptr, cell.m_pAttached);
  cell.m_pAttached = &item;
  // The pointer that was attached is handed back to the caller, and the local item it points to is
  // not released.
  EXPECT_EQ(&item, FreeHostBuffer(&cell));
  EXPECT_EQ(nullptr, cell.m_pAttached);
}

TEST(ValueOperationTest, ForeignParameterBlockChecks) {
  struct Block {
    int count;
    float values[7];
  };
  // A negative value, or one as close to zero as 0.00000001, gives 32. The floats 1 and 5 pass
  // with a count of 2 but give 1 with a count of 1, and an empty block passes.
  const struct {
    Block block;
    int result;
  } cases[] = {
      {{2, {1.0f, 5.0f}}, 0}, {{2, {1.0f, -1.0f}}, 32}, {{1, {1.0f, 5.0f}}, 1}, {{0, {}}, 0}, {{1, {0.00000001f}}, 32}};
  for (const auto& c : cases) EXPECT_EQ(c.result, IsParamBlockMismatch(&c.block)) << c.block.count;
  int nine = 9, eight = 8;
  EXPECT_TRUE(IsKindNine(&nine));
  EXPECT_FALSE(IsKindNine(&eight));
  EXPECT_FALSE(IsKindNine(nullptr));
  DoubleValue v{7, nullptr}, out;
  MultiplyValue(&out, &v, 3);
  EXPECT_DOUBLE_EQ(21, out.m_dValue);
  DivideValue(&out, &v, 2);
  EXPECT_DOUBLE_EQ(3.5, out.m_dValue);
  DoubleValue cells[3];
  FillValues(cells, 3, DoubleValue{4, nullptr});
  EXPECT_DOUBLE_EQ(4, cells[2].m_dValue);
}

}  // namespace
