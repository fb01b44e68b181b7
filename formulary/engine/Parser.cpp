// The compiler: a recursive descent over the lexer that turns a formula text
// into its parse tree, declares the formula's lines and variables while it
// reads them, binds every name and records every problem in the error list.
#include <cstring>
#include <vector>

#include <mutex>

#include "formulary/engine/DataSource.h"
#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/ValueNodes.h"

namespace {

struct ErrorText {
  int code;
  const char* text;
};

// GetErrorText searches this table by code, so the order of the entries does not matter, but a
// code listed twice would only ever show its first text.
const ErrorText kErrorTexts[] = {
    {-1001, "被 0 除"},
    {-1002, "未知错误"},
    {-1003, "变量未定义"},
    {-1004, "log 参数错"},
    {-1005, "变量已经存在"},
    {-1006, "函数已经存在"},
    {-1007, "操作单元复制失败"},
    {-1008, "无效变量"},
    {-1009, "函数不存在"},
    {-1010, "变量不存在"},
    {-1011, "操作符错误"},
    {-1012, "函数参数错误"},
    {-1013, "不能识别的字符"},
    {-1014, "+加号右边错误"},
    {-1015, "-减号右边错误"},
    {-1016, "+乘号右边错误"},
    {-1017, "-除号右边错误"},
    {-1018, "^乘方右边错误"},
    {-1019, "(左括号错误"},
    {-1021, ")右括号错误"},
    {-1022, "| |绝对值左边错误"},
    {-1023, "| |绝对值右边错误"},
    {-1024, "逻辑操作符右边错误(< > = == >= <= <> !=)"},
    {-1025, "逗号右边错误"},
    {-1026, "or || 逻辑或右边错误"},
    {-1027, "and && 逻辑并且右边错误"},
    {-1028, ":=赋值表达式右边错误"},
    {-1029, ":绘图操作符右边错误"},
    {-1030, "!取反右边错误"},
    {-1031, "标识符已经存在"},
    {-1032, "标识符未定义"},
    {-1033, "注释错误/**/ //"},
    {-1034, "至少需要一个表达式"},
    {-1035, "至少需要一个绘图表达式"},
    {-1036, "缺少引用符号"},
    {-1037, "缺少引用参数"},
    {-1038, "不能识别的周期"},
    {-1039, "表达式嵌套层数过多"},
};

// The placeholders in these formats are filled by position, so their number and order must match
// the Format calls. kNoSuchLine, for example, takes the formula's name, the line's name and the
// formula's description. kReferenceFails has no placeholder and is reported as it stands.
const char kNumberBeforeColon[] = "\" %s \"为非法字符! (\" %s \"前面必须有字母)";
const char kWrongArgumentCount[] = "\" %s \"函数参数错误! %s";
const char kNoSuchLine[] = "公式\" %s \"里无\" %s \"变量! %s";
const char kReferencedFormulaFails[] = "公式\" %s \"里有错误,具体到\" %s \"查看! ";
const char kReferenceFails[] = " 公式引用失败! ";
const char kUnnamedLineName[] = "NONE";
// A tree that holds either of these codes declares names of its own, so AddUnnamedOutput leaves it
// alone.
const BYTE kDefinitionCodes[] = {NODE_VARIABLE, NODE_LINE};

struct MathOperator {
  const char* key;
  BYTE code;
};
// The keys are compared with the result of MakeKeyName. ParseOperand looks here before it calls
// FindSymbol, so an unquoted operand with one of these names is read as the operator, whatever
// else bears the name. ATG and ATAN are two spellings of one operator.
const MathOperator kMathOperators[] = {{"SIN", NODE_SIN},   {"COS", NODE_COS},  {"EXP", NODE_EXP},  {"SQRT", NODE_SQRT},
                                       {"LOGX", NODE_LOGX}, {"TG", NODE_TG},    {"CTG", NODE_CTG},  {"ASIN", NODE_ASIN},
                                       {"ACOS", NODE_ACOS}, {"ATG", NODE_ATAN}, {"ATAN", NODE_ATAN}};

// Forms of a quoted reference.
enum ReferenceForm { FORM_PLAIN = 1, FORM_CODE = -2, FORM_PERIOD = -3 };
// Category of a quoted reference that names a function.
constexpr int kFunctionCategory = -1;

nodElement* NewNode(BYTE code) {
  nodElement* node = new nodElement;
  node->code = code;
  return node;
}

nodElement* NewConstant(double value) {
  nodElement* node = NewNode(NODE_CONSTANT);
  node->m_dValue = value;
  return node;
}

// SetText stores the name in the union that also holds the constant's value, so a node carries
// either a name or a number, not both.
nodElement* NewNamed(BYTE code, LPCSTR text) {
  nodElement* node = NewNode(code);
  node->SetText(text);
  return node;
}

// A definition head as the operand level makes it: a leaf with the name.
bool IsHead(const nodElement* node) {
  return node && (node->code == NODE_VARIABLE || node->code == NODE_LINE) && !node->left && !node->right &&
         node->GetText();
}

// ParseOperand refuses these words as operands. In C AND O the function C looks for an argument,
// meets AND, backs off and stays without arguments, and ParseAnd then finds the operator in its
// place.
bool IsLogicWord(const CString& key) { return key == "AND" || key == "OR" || key == "并且" || key == "或"; }

// A data source for an instrument or period named in a reference.
ContextReference* NewContext(WORD codeType, const CString& code) {
  StockRecord stock;
  // The zeroed record pads a code shorter than the field, and the copy below is cut at the field's
  // size, so a longer name cannot run over the rest of the record.
  memset(&stock, 0, sizeof(stock));
  stock.m_code.type = static_cast<short>(codeType);
  memcpy(stock.m_code.code, code.GetString(), std::min(code.GetLength(), (int)sizeof(stock.m_code.code)));
  return new ContextReference(new CQVDataSource(&stock, SOURCE_DEFAULT_STYLE));
}

nodElement* NewContextNode(WORD codeType, const CString& code) {
  nodElement* node = NewNamed(NODE_CONTEXT, code);
  node->payload = NewContext(codeType, code);
  // The flag makes the node the owner of its payload. Copies made by CopyTree share the payload
  // without owning it.
  node->flags |= NODE_OWNS_CONTEXT;
  return node;
}

}  // namespace

// A code that is not in the table gives an empty string.
CString GetErrorText(int errorCode) {
  for (const ErrorText& entry : kErrorTexts)
    if (entry.code == errorCode) return entry.text;
  return CString();
}

// ---------------------------------------------------------------- entry points

int CExpression::Compile() {
  // Clearing first makes the returned count cover this compilation only. Parse's own result is not
  // used, because a tree can stand although errors were recorded: a name declared twice reports
  // -1031 and still leaves its node in the tree.
  ClearErrors();
  Parse();
  return ErrorCount();
}

int CExpression::SetText(LPCSTR text) {
  ClearErrors();
  // Null counts as empty text. The terminators are added before Parse runs, because
  // ParseStatements handles a statement's output and check pass when it meets a semicolon.
  m_strText = text ? text : "";
  AppendTerminators();
  Parse();
  return ErrorCount();
}

int CExpression::Parse() {
  // Returns 0 for empty text, -1 when a tree was built and otherwise the position where parsing
  // stopped.
  if (GetText().IsEmpty()) return 0;
  // Variables of an earlier compilation share the old tree's payloads.
  FreeCompiled();
  // While this is set, ParseLineReference refuses to bind this formula. If A refers to B and B
  // back to A, B's reference finds A compiling and fails, and so does A's reference to B, instead
  // of the two compiling each other without end. No return may come between setting and clearing
  // it.
  m_bCompiling = true;
  m_pRoot = ParseStatements();
  SkipBlanks();
  int textLength = m_strText.GetLength();
  // Text left over means that no grammar level could use the character at m_nPos. The variables go
  // before the tree because their copied trees share payloads that the tree owns.
  if (!AtEnd()) {
    ReportError(-1013, m_nPos, textLength, RestOfText());
    m_pVariables = ClearMap(m_pVariables, TRUE);
    FreeTree(m_pRoot);
    m_pRoot = nullptr;
  }
  m_bCompiling = false;
  if (m_pRoot) {
    // A sequence has had its outputs added by ParseStatements. This covers the lone expression
    // that no semicolon followed, which would otherwise leave the formula with nothing to show.
    if (!m_pVariables && m_pRoot->code != NODE_SEQUENCE) AddUnnamedOutput(m_pRoot);
    m_nPos = -1;
    return -1;
  }
  m_pVariables = ClearMap(m_pVariables, TRUE);
  // This is reached after every failed parse, so -1034 follows the more specific errors in the
  // list and does not replace them.
  ReportError(-1034, m_nPos, textLength, RestOfText());
  return m_nPos;
}

void CExpression::CheckPass(nodElement* node) {
  // Evaluates a freshly parsed statement for the sake of the errors it reports. The value is
  // dropped.
  CalcContext ctx;
  ctx.Init(CALC_REPORT_ERRORS | CALC_CHECK_PASS);
  Calc(node, &ctx);
}

// ---------------------------------------------------------------- grammar levels

nodElement* CExpression::ParseStatements() {
  // Like the levels below it, this one gives up as soon as an error is recorded, so no new parsing
  // starts after a failure. Sequences lean left: A;B; becomes SEQUENCE(SEQUENCE(A, B), none).
  if (HasErrors()) return nullptr;
  nodElement* result = ParseList();
  if (!result) return nullptr;
  SkipBlanks();
  while (int length = MatchToken(TOKEN_SEMICOLON)) {
    nodElement* sequence = NewNode(NODE_SEQUENCE);
    sequence->left = result;
    // From the second semicolon on, result is the sequence built so far, whose statements already
    // have their outputs. Adding one again would declare the same output twice.
    if (result->code != NODE_SEQUENCE) AddUnnamedOutput(result);
    CheckPass(result);
    m_nPos += length;
    nodElement* right = ParseList();
    // A null here is normal after the last semicolon, so the sequence is returned with an empty
    // right side. If the statement failed instead, the recorded error or the unread text tells
    // Parse.
    if (!right) return sequence;
    sequence->right = right;
    AddUnnamedOutput(right);
    CheckPass(right);
    result = sequence;
    SkipBlanks();
  }
  return result;
}

nodElement* CExpression::ParseList() {
  // Lists lean left as well: a,b,c becomes LIST(LIST(a, b), c). AttachLineParams relies on this
  // shape. The same level reads a statement's comma items, the arguments of a call and the
  // contents of brackets.
  if (HasErrors()) return nullptr;
  nodElement* left = ParseDefinition();
  if (!left) return nullptr;
  SkipBlanks();
  while (int length = MatchToken(TOKEN_COMMA)) {
    nodElement* node = NewNode(NODE_LIST);
    node->left = left;
    m_nPos += length;
    node->right = ParseDefinition();
    if (!node->right) {
      ReportError(-1025, m_nPos, m_strText.GetLength(), ",");
      // The new node already holds the left operand, so freeing it frees both. The operator levels
      // below do the same.
      FreeTree(node);
      return nullptr;
    }
    left = node;
    SkipBlanks();
  }
  return left;
}

nodElement* CExpression::ParseDefinition() {
  if (HasErrors()) return nullptr;
  SkipBlanks();
  int start = m_nPos;
  nodElement* left = ParseOr();
  if (!left) return nullptr;
  SkipBlanks();
  // For A:=1+2 the operand level returns only the leaf A, which the levels between pass up
  // untouched. It is wrapped here as VARIABLE(A, 1+2). The right side is read by ParseOr, so a
  // comma ends the definition, and the name is declared only after its right side was parsed.
  if (!IsHead(left)) return left;
  nodElement* node = NewNode(left->code);
  node->left = left;
  node->right = ParseOr();
  if (!node->right) {
    bool variable = node->code == NODE_VARIABLE;
    ReportError(variable ? -1028 : -1029, m_nPos, m_strText.GetLength(), variable ? ":=" : ":");
    FreeTree(node);
    return nullptr;
  }
  // Evaluating the marked definition declares its name.
  m_nDefinitionStart = start;
  node->flags |= NODE_CHECK_MARK;
  Calc(node, nullptr);
  // Declare ignores nodes without the mark, so later evaluations of the same tree do not try to
  // declare the name again.
  node->flags &= ~NODE_CHECK_MARK;
  return node;
}

nodElement* CExpression::ParseOr() {
  if (HasErrors()) return nullptr;
  nodElement* left = ParseAnd();
  // A definition head goes straight up to ParseDefinition. Looking for an operator here would take
  // the start of the right side for a continuation of the name.
  if (!left || IsHead(left)) return left;
  SkipBlanks();
  // MatchOr and MatchAnd move past the operator themselves. MatchToken only returns its length, so
  // its callers advance m_nPos.
  while (MatchOr()) {
    nodElement* node = NewNode(NODE_OR);
    node->left = left;
    node->right = ParseAnd();
    if (!node->right) {
      ReportError(-1026, m_nPos, m_strText.GetLength(), "||");
      FreeTree(node);
      return nullptr;
    }
    left = node;
    SkipBlanks();
  }
  return left;
}

nodElement* CExpression::ParseAnd() {
  if (HasErrors()) return nullptr;
  nodElement* left = ParseCompare();
  if (!left || IsHead(left)) return left;
  SkipBlanks();
  while (MatchAnd()) {
    nodElement* node = NewNode(NODE_AND);
    node->left = left;
    node->right = ParseCompare();
    if (!node->right) {
      ReportError(-1027, m_nPos, m_strText.GetLength(), "&&");
      FreeTree(node);
      return nullptr;
    }
    left = node;
    SkipBlanks();
  }
  return left;
}

nodElement* CExpression::ParseCompare() {
  if (HasErrors()) return nullptr;
  nodElement* left = ParseSum();
  if (!left || IsHead(left)) return left;
  SkipBlanks();
  enum { LESS = 0, GREATER = 1, EQUALS = 2, NOT = 3 };
  // The code by the first character and the second (none, '=', '>').
  static const BYTE codes[4][3] = {
      {NODE_LESS, NODE_LESS_EQUAL, NODE_NOT_EQUAL},
      {NODE_GREATER, NODE_GREATER_EQUAL, NODE_GREATER},
      {NODE_EQUAL, NODE_EQUAL, NODE_EQUAL},
      {NODE_INVALID_COMPARE, NODE_NOT_EQUAL, NODE_INVALID_COMPARE},
  };
  static const FormulaToken firsts[4] = {TOKEN_LESS, TOKEN_GREATER, TOKEN_EQUALS, TOKEN_NOT};
  for (;;) {
    // The first character selects the row and the optional second one the column: for <= they are
    // 0 and 1, which gives NODE_LESS_EQUAL, and for <> they are 0 and 2, which gives
    // NODE_NOT_EQUAL. All comparisons share one level and group from the left, so a<b<c is
    // (a<b)<c.
    int first = -1, length = 0;
    for (int i = 0; i < 4 && first < 0; i++)
      if ((length = MatchToken(firsts[i]))) first = i;
    if (first < 0) return left;
    int start = m_nPos;
    m_nPos += length;
    int second = 0;
    if ((length = MatchToken(TOKEN_EQUALS))) {
      second = 1;
    } else if ((length = MatchToken(TOKEN_GREATER))) {
      second = 2;
    }
    if (second) m_nPos += length;
    // Keeps the operator as it was typed, since several spellings lead to one code and the error
    // should show the user's own.
    CString written = m_strText.Mid(start, m_nPos - start);
    nodElement* node = NewNode(codes[first][second]);
    node->left = left;
    node->right = ParseSum();
    if (!node->right) {
      ReportError(-1024, m_nPos, m_strText.GetLength(), written);
      FreeTree(node);
      return nullptr;
    }
    left = node;
    SkipBlanks();
  }
}

nodElement* CExpression::ParseSum() {
  if (HasErrors()) return nullptr;
  nodElement* left = ParseProduct();
  if (!left || IsHead(left)) return left;
  SkipBlanks();
  // Looping instead of recursing on the right groups from the left: A-B+C becomes ADD(SUBTRACT(A,
  // B), C). ParseProduct does the same for A/B*C.
  for (;;) {
    int length = MatchToken(TOKEN_PLUS);
    bool plus = length != 0;
    if (!plus) length = MatchToken(TOKEN_MINUS);
    if (!length) return left;
    nodElement* node = NewNode(plus ? NODE_ADD : NODE_SUBTRACT);
    node->left = left;
    m_nPos += length;
    node->right = ParseProduct();
    if (!node->right) {
      ReportError(plus ? -1014 : -1015, m_nPos, m_strText.GetLength(), plus ? "+" : "-");
      FreeTree(node);
      return nullptr;
    }
    left = node;
    SkipBlanks();
  }
}

nodElement* CExpression::ParseProduct() {
  if (HasErrors()) return nullptr;
  nodElement* left = ParsePower();
  if (!left || IsHead(left)) return left;
  SkipBlanks();
  for (;;) {
    int length = MatchToken(TOKEN_TIMES);
    bool times = length != 0;
    if (!times) length = MatchToken(TOKEN_DIVIDE);
    if (!length) return left;
    nodElement* node = NewNode(times ? NODE_MULTIPLY : NODE_DIVIDE);
    node->left = left;
    m_nPos += length;
    node->right = ParsePower();
    if (!node->right) {
      ReportError(times ? -1016 : -1017, m_nPos, m_strText.GetLength(), times ? "*" : "/");
      FreeTree(node);
      return nullptr;
    }
    left = node;
    SkipBlanks();
  }
}

nodElement* CExpression::ParsePower() {
  if (HasErrors()) return nullptr;
  nodElement* left = ParseNot();
  if (!left || IsHead(left)) return left;
  SkipBlanks();
  // Powers group from the left too: 2^3^2 is (2^3)^2, which is 64 and not 512.
  while (ByteAt(m_nPos) == '^') {
    nodElement* node = NewNode(NODE_POWER);
    node->left = left;
    m_nPos++;
    node->right = ParseNot();
    if (!node->right) {
      ReportError(-1018, m_nPos, m_strText.GetLength(), "^");
      FreeTree(node);
      return nullptr;
    }
    left = node;
    SkipBlanks();
  }
  return left;
}

nodElement* CExpression::ParseNot() {
  if (HasErrors()) return nullptr;
  // Every nesting (brackets, signs, '!', arguments) passes here: past the
  // limit the formula is refused instead of exhausting the stack.
  struct Nesting {
    int& depth;
    explicit Nesting(int& d) : depth(d) { ++depth; }
    ~Nesting() { --depth; }
  } nesting(m_nNesting);
  // The depth is counted before the test, so exactly kMaxNesting levels are allowed. The
  // destructor of nesting lowers it again on whichever path the method returns.
  if (m_nNesting > kMaxNesting) {
    ReportError(-1039, m_nPos, m_strText.GetLength(), RestOfText());
    return nullptr;
  }
  SkipBlanks();
  if (ByteAt(m_nPos) != '!') return ParsePrimary();
  nodElement* node = NewNode(NODE_NOT);
  m_nPos++;
  // The operand is another ParseNot and not a power, so !A^2 is (!A)^2. The operand hangs on the
  // right link, whereas NODE_ABSOLUTE and the mathematical operators use the left.
  node->right = ParseNot();
  if (!node->right) {
    ReportError(-1030, m_nPos, m_strText.GetLength(), "!");
    FreeTree(node);
    return nullptr;
  }
  return node;
}

nodElement* CExpression::ParsePrimary() {
  if (HasErrors()) return nullptr;
  SkipBlanks();
  // Where an operand is expected a minus is its sign, and the sign takes the
  // operand with its powers only: -1+2 is (-1)+2 and A*-B+C is A*(-B)+C.
  if (int length = MatchToken(TOKEN_MINUS)) {
    // The sign becomes a multiplication by -1, so no separate node code is needed. Because the
    // operand is a whole power, -2^2 is -1*(2^2), that is -4.
    nodElement* node = NewNode(NODE_MULTIPLY);
    node->left = NewConstant(-1.0);
    m_nPos += length;
    node->right = ParsePower();
    if (!node->right) {
      FreeTree(node);
      return nullptr;
    }
    return node;
  }
  if (int length = MatchToken(TOKEN_OPEN)) {
    m_nPos += length;
    nodElement* inner = ParseList();
    if (!inner) return nullptr;
    SkipBlanks();
    if (int close = MatchToken(TOKEN_CLOSE)) {
      m_nPos += close;
      // Brackets leave no node of their own. For (a,b) the list chain itself is returned, which is
      // how ParseCall receives several arguments.
      return inner;
    }
    ReportError(-1021, m_nPos, m_strText.GetLength(), "(");
    FreeTree(inner);
    return nullptr;
  }
  if (int length = MatchToken(TOKEN_BAR)) {
    int save = m_nPos;
    m_nPos += length;
    // Two bars are the logical or, not an absolute value. In C || O the function C probes for an
    // argument and lands here; with the position put back, the call ends up without arguments and
    // ParseOr can take the operator.
    if (MatchToken(TOKEN_BAR)) {
      m_nPos = save;
      return ParseOperand();
    }
    nodElement* inner = ParseList();
    if (!inner) return nullptr;
    SkipBlanks();
    if (int close = MatchToken(TOKEN_BAR)) {
      nodElement* node = NewNode(NODE_ABSOLUTE);
      node->left = inner;
      m_nPos += close;
      return node;
    }
    ReportError(-1023, m_nPos, m_strText.GetLength(), "|");
    FreeTree(inner);
    return nullptr;
  }
  return ParseOperand();
}

nodElement* CExpression::ParseOperand() {
  if (HasErrors()) return nullptr;
  SkipBlanks();
  int start = m_nPos;
  if (StartsNumber()) {
    double value = ReadNumber();
    CString written = NormalizeDigits(m_strText.Mid(start, m_nPos - start));
    SkipBlanks();
    // A number before a colon looks like a line name without a letter. It is refused here with its
    // own message, as the plain constant would only lead to a vague error later.
    if (MatchToken(TOKEN_COLON)) {
      CString text;
      text.Format(kNumberBeforeColon, written.GetString(), written.GetString());
      ReportError(-1012, start, m_nPos, text);
      return nullptr;
    }
    return NewConstant(value);
  }
  if (MatchToken(TOKEN_DOUBLE_QUOTE)) return ParseQuotedReference();
  if (int quote = MatchToken(TOKEN_SINGLE_QUOTE)) {
    m_nPos += quote;
    int textStart = m_nPos;
    while (!AtEnd()) {
      if (int close = MatchToken(TOKEN_SINGLE_QUOTE)) {
        nodElement* node = NewNamed(NODE_IDENTIFIER, m_strText.Mid(textStart, m_nPos - textStart));
        node->flags |= NODE_STRING_CONSTANT;
        m_nPos += close;
        return node;
      }
      // Steps by whole characters, so the second byte of a two-byte character is not mistaken for
      // the closing quote.
      m_nPos += CharLengthAt(m_nPos);
    }
    // Without a closing quote nothing is consumed and no error is recorded here. The position
    // returns to the opening quote and the caller sees a missing operand.
    m_nPos = start;
    return nullptr;
  }
  if (!StartsIdentifier()) return nullptr;
  CString written = ReadIdentifier();
  int nameEnd = m_nPos;
  CString key = MakeKeyName(written);
  if (IsLogicWord(key)) {
    m_nPos = start;
    return nullptr;
  }
  SkipBlanks();
  // This test precedes every lookup, because a name being defined need not exist yet. The head
  // keeps the name as written, while lookups use the key. Blanks between the colon and the equals
  // sign are accepted, so A : = 1 also defines a variable.
  if (int colon = MatchToken(TOKEN_COLON)) {
    int afterName = m_nPos;
    m_nPos += colon;
    SkipBlanks();
    if (int equals = MatchToken(TOKEN_EQUALS)) {
      m_nPos += equals;
      SkipBlanks();
      return NewNamed(NODE_VARIABLE, written);
    }
    m_nPos = afterName + colon;
    SkipBlanks();
    return NewNamed(NODE_LINE, written);
  }
  for (const MathOperator& math : kMathOperators)
    if (key == math.key) return ParseMathOperator(key);
  int code = SYMBOL_NONE;
  // For a plain name only the key goes into the node. The value found here merely proves that the
  // name exists.
  CValue* value = FindSymbol(key, code, -1);
  switch (code) {
    case SYMBOL_FUNCTION:
      return ParseCall(static_cast<CFunExpresion*>(value), key, start, nameEnd);
    case SYMBOL_GLOBAL:
    case SYMBOL_VARIABLE:
    case SYMBOL_PARAMETER:
      return NewNamed(NODE_IDENTIFIER, key);
    default:
      ReportError(-1010, start, nameEnd, key);
      return nullptr;
  }
}

nodElement* CExpression::ParseMathOperator(const CString& key) {
  for (const MathOperator& math : kMathOperators) {
    if (key != math.key) continue;
    // The operand is a single primary, so SIN X+1 is (SIN X)+1 and SIN(X)^2 is (SIN(X))^2.
    nodElement* operand = ParsePrimary();
    if (!operand) return nullptr;
    nodElement* node = NewNode(math.code);
    node->left = operand;
    SkipBlanks();
    return node;
  }
  return nullptr;
}

nodElement* CExpression::ParseCallArguments() {
  // After a function's name a minus subtracts: C -1 is C minus 1.
  SkipBlanks();
  if (MatchToken(TOKEN_MINUS)) return nullptr;
  // Takes a bracketed list or one bare operand. Null is not an error in itself: the function may
  // need no arguments, and ParseCall checks the count.
  return ParsePrimary();
}

nodElement* CExpression::ParseCall(CFunExpresion* function, const CString& key, int nameStart, int nameEnd) {
  nodElement* args = ParseCallArguments();
  FunctionParam* param = new FunctionParam;
  param->m_pFunction = function;
  if (args) {
    // A function with fewer than two parameters receives the whole argument tree as one item. The
    // others get the list chain split into separate items.
    if (function->IsStyle(VALUE_VARIABLE_ARGUMENTS) || function->m_nArgumentCount >= 2)
      FlattenArguments(args, param->m_pArgs);
    else param->m_pArgs->Append(args);
  }
  if (!CheckArgumentCount(function, param->m_pArgs)) {
    CString text;
    text.Format(kWrongArgumentCount, key.GetString(), function->GetHelpText().GetString());
    ReportError(-1012, nameStart, nameEnd, text);
    delete param;
    FreeTree(args);
    return nullptr;
  }
  nodElement* node = NewNamed(NODE_CALL, key);
  // The argument tree belongs to the call node through its left link, and the list in param only
  // refers to it. That is why the failure path above deletes param and frees the tree separately.
  node->left = args;
  node->payload = param;
  node->flags |= NODE_OWNS_CALL;
  return node;
}

nodElement* CExpression::ParseQuotedReference() {
  int start = m_nPos;
  m_nPos += MatchToken(TOKEN_DOUBLE_QUOTE);
  struct Segment {
    CString text;
    int end;  // '.', '$', '#', or -1 for the closing quote
  };
  // The text is first cut into segments, each stored with the separator that ended it, since a
  // name's meaning depends on what follows it. "TECH.MACD.DIFF" gives TECH and MACD ended by a dot
  // and DIFF ended by the closing quote.
  std::vector<Segment> segments;
  int segmentStart = m_nPos;
  for (;;) {
    if (AtEnd()) {
      ReportError(-1036, start, m_strText.GetLength());
      return nullptr;
    }
    static const struct {
      FormulaToken token;
      int end;
    } separators[] = {{TOKEN_DOUBLE_QUOTE, -1}, {TOKEN_DOT, '.'}, {TOKEN_DOLLAR, '$'}, {TOKEN_HASH, '#'}};
    int matched = 0, end = 0;
    for (const auto& separator : separators) {
      if ((matched = MatchToken(separator.token))) {
        end = separator.end;
        break;
      }
    }
    if (!matched) {
      m_nPos += CharLengthAt(m_nPos);
      continue;
    }
    segments.push_back({m_strText.Mid(segmentStart, m_nPos - segmentStart), end});
    m_nPos += matched;
    segmentStart = m_nPos;
    if (end == -1) break;
  }
  // An empty last segment is dropped, so "MACD." is read like "MACD.
  if (!segments.empty() && segments.back().text.IsEmpty()) segments.pop_back();

  CString formulaName, lineName, context;
  int category = 0, form = FORM_PLAIN;
  // In "TECH.MACD.DIFF" TECH sets the category, MACD becomes the formula and DIFF the line. In
  // "X$CLOSE" X is the instrument and CLOSE the formula name. In "MACD.DIFF#WEEK" the mark ends
  // the line name, and the closing segment WEEK is the period.
  for (const Segment& segment : segments) {
    CString key = MakeKeyName(segment.text);
    switch (segment.end) {
      case '.':
        if (key == "TECH") {
          category = KIND_TECHNICAL;
        } else if (key == "EXPLORER") {
          category = KIND_SELECTION;
        } else if (key == "SYSTEM") {
          category = KIND_TRADING_SYSTEM;
        } else if (key == "KCOLOR") {
          category = KIND_COLOURED_KLINE;
        } else if (key == "FUN") {
          category = kFunctionCategory;
          form = FORM_CODE;
        } else if (formulaName.IsEmpty()) {
          formulaName = key;
        } else {
          lineName = key;
        }
        break;
      case '$':
        context = key;
        form = FORM_CODE;
        break;
      case '#':
        (formulaName.IsEmpty() ? formulaName : lineName) = key;
        form = FORM_PERIOD;
        break;
      default:
        if (form == FORM_PERIOD) context = key;
        else if (formulaName.IsEmpty()) formulaName = key;
        else if (!lineName.IsEmpty()) context = key;
        else lineName = key;
        break;
    }
  }
  if (form == FORM_PERIOD && !IsPeriodKeyword(context)) {
    ReportError(-1038, m_nPos, m_strText.GetLength(), context);
    return nullptr;
  }
  // Chooses the kind of formula to look up. A plain reference without a category means a technical
  // one, and a period reference is technical whatever its category. With -1 the search runs as it
  // does for unquoted names.
  int kind = -1;
  if (category == kFunctionCategory) kind = -1;
  else if (form == FORM_CODE) kind = category ? KIND_TECHNICAL : -1;
  else if (form == FORM_PERIOD) kind = KIND_TECHNICAL;
  else kind = category ? category : KIND_TECHNICAL;

  int code = SYMBOL_NONE;
  CValue* value = FindSymbol(formulaName, code, kind);
  switch (code) {
    case SYMBOL_FORMULA:
      return ParseLineReference(static_cast<CExpValue*>(value), formulaName, lineName, form, context);
    case SYMBOL_FUNCTION: {
      nodElement* call = ParseCall(static_cast<CFunExpresion*>(value), formulaName, start, m_nPos);
      if (!call || form != FORM_CODE) return call;
      // The call runs on the named instrument's data; its arguments stay with
      // the call node.
      nodElement* node = NewContextNode(kOtherStockCodeType, context);
      node->right = call;
      return node;
    }
    case SYMBOL_GLOBAL:
    case SYMBOL_VARIABLE:
    case SYMBOL_PARAMETER:
      return NewNamed(NODE_IDENTIFIER, formulaName);
    default:
      ReportError(-1010, start, m_nPos, formulaName);
      return nullptr;
  }
}

nodElement* CExpression::ParseLineReference(CExpValue* formulaValue, const CString& formulaName,
                                            const CString& lineName, int form, const CString& context) {
  int textLength = m_strText.GetLength();
  CExpression* source = nullptr;
  {
    // A formula that is being compiled (a reference to itself, directly or
    // through others) cannot be bound.
    std::lock_guard<std::recursive_mutex> lock(CompileMutex());
    // The scope keeps errors of the referenced formula out of this list. It must end before the
    // ReportError calls below, or this formula's own error would go into the list that is thrown
    // away.
    CExpression* held = formulaValue ? formulaValue->GetExpression() : nullptr;
    ErrorListScope ownErrors;
    if (held && !held->m_bCompiling) source = formulaValue->GetCompiledExpression();
  }
  CString text;
  if (!source) {
    text.Format(kReferencedFormulaFails, formulaName.GetString(), formulaName.GetString());
    ReportError(-1037, m_nPos, textLength, text);
    return nullptr;
  }
  // A reference without a line name is accepted as it is. A named line must exist among the
  // source's variables.
  if (!lineName.IsEmpty() && !source->FindVariable(lineName)) {
    text.Format(kNoSuchLine, formulaName.GetString(), lineName.GetString(), source->GetDescription().GetString());
    ReportError(-1037, m_nPos, textLength, text);
    return nullptr;
  }
  nodElement* args = ParseCallArguments();
  LineReference* reference = new LineReference;
  reference->m_pTarget = source;
  reference->m_strLine = lineName;
  // Arguments given to a formula without parameters are not passed on, though they stay in the
  // tree below the node.
  if (args && source->GetParamCount() > 0) FlattenArguments(args, &reference->m_args);
  CExpression* copy = new CExpression;
  copy->SetName(formulaName);
  CExpValue* bound = new CExpValue(copy);
  // The reference gets an instance of its own, so its arguments do not affect the shared formula.
  // Instantiate needs the target to be the source and the arguments to be in place. Afterwards the
  // target becomes the bound value, which the record owns, so deleting the record on failure
  // releases the instance too.
  copy->Instantiate(this, reference);
  reference->m_pTarget = bound;
  reference->m_bBound = true;
  reference->m_args.RemoveAll();
  CExpression* compiled = nullptr;
  {
    ErrorListScope ownErrors;
    compiled = bound->GetCompiledExpression();
  }
  if (!compiled) {
    ReportError(-1037, m_nPos, textLength, kReferenceFails);
    delete reference;
    FreeTree(args);
    return nullptr;
  }
  nodElement* node = NewNamed(NODE_LINE_REFERENCE, formulaName);
  node->left = args;
  node->payload = reference;
  node->flags |= NODE_OWNS_LINE_REFERENCE;
  // Here the context hangs on the right of the reference, with the arguments on the left. For a
  // function call it is the other way round: the context node is the parent and the call its right
  // child.
  if (form == FORM_CODE || form == FORM_PERIOD) node->right = NewContextNode(0, context);
  return node;
}

// ---------------------------------------------------------------- declarations

void CExpression::AddUnnamedOutput(nodElement* node) {
  // Gives a bare expression such as C+1 a drawn line of its own. The line works on a copy of the
  // tree, and MakeUniqueName keeps several such outputs apart in the map.
  if (!node || TreeContainsCode(node, kDefinitionCodes, 2)) return;
  if (!m_pVariables) m_pVariables = new CMapVariabile;
  CExpression* line = new CExpression;
  line->AttachToParent(this, CopyTree(node));
  CExpValue* value = new CExpValue(line);
  value->AddStyle(VALUE_UNNAMED_LINE | VALUE_DRAWN_LINE);
  AddVariable(MakeUniqueName("", kUnnamedLineName, m_pVariables), value);
}

double CExpression::DeclareLine(nodElement* node, CalcContext* ctx) { return Declare(node, ctx, true); }

double CExpression::DeclareVariable(nodElement* node, CalcContext* ctx) { return Declare(node, ctx, false); }

double CExpression::Declare(nodElement* node, CalcContext* ctx, bool drawnLine) {
  // Both kinds of definition come through here, and only the marked evaluation from
  // ParseDefinition declares anything. The result is kNoValue on every path, since a declaration
  // has no value.
  if (!node || !(node->flags & NODE_CHECK_MARK) || !IsHead(node->left)) return kNoValue;
  CString written = node->left->GetText();
  bool reports = CalcContext::ReportsErrors(ctx);
  int code = SYMBOL_NONE;
  // Any symbol found under the name blocks the declaration, be it a variable, a function or a
  // parameter. In A:1;A:2 the second definition is reported and the first line stays as it was.
  if (FindSymbol(MakeKeyName(written), code, -1)) {
    if (reports) ReportError(-1031, m_nDefinitionStart, m_nPos, written);
    return kNoValue;
  }
  nodElement* copy = CopyTree(node->right);
  if (!copy) {
    if (reports) ReportError(-1007, m_nPos, m_strText.GetLength());
    return kNoValue;
  }
  if (!m_pVariables) m_pVariables = new CMapVariabile;
  CExpression* line = new CExpression;
  line->AttachToParent(this, copy);
  CExpValue* value = new CExpValue(line);
  if (drawnLine) value->AddStyle(VALUE_DRAWN_LINE);
  AddVariable(written, value);
  return kNoValue;
}

void CExpression::AttachLineParams(CExpValue* line, nodElement* node, CalcContext* ctx) {
  if (!line) return;
  CExpression* owner = line->GetExpression();
  // Walks the left-leaning chain from the outside, so the items arrive last first: for A:1,b,c the
  // line gets c and then b. The leftmost item is the definition itself, where the loop stops.
  // Should a copy fail, the parameters added before it remain.
  for (; node && node->code == NODE_LIST; node = node->left) {
    nodElement* copy = CopyTree(node->right);
    if (!copy) {
      if (CalcContext::ReportsErrors(ctx)) ReportError(-1007, m_nPos, m_strText.GetLength());
      return;
    }
    CExpression* extra = new CExpression;
    extra->AttachToParent(owner, copy);
    line->AddParam(new CExpValue(extra));
  }
}

int CExpression::FindItemStart() const {
  // Searches backwards from the current position and returns the index just behind the nearest
  // separator, or 0 if there is none. In A:1;B:2 with m_nPos at 6 the semicolon at 3 is found and
  // the result is 4.
  for (int i = m_nPos - 1; i >= 0; i--) {
    BYTE b = ByteAt(i);
    if (b == ';' || b == ',' || b == '\r' || b == '\n' || b == '/') return i + 1;
    // Some separators take two bytes, the first being 0xA3. The scan meets the second byte first,
    // so i + 1 already lies behind the whole character.
    if (i > 0 && ((ByteAt(i - 1) == 0xA3 && (b == 0xBB || b == 0xAC)))) return i + 1;
  }
  return 0;
}
