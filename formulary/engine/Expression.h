#pragma once
// The formula record: an indicator formula's texts, kind, periods and style,
// its parameters, and what compiling makes of its text (the parse tree and
// the variables of its named and unnamed lines). The same record is what
// formula files store, what formula maps hold (inside a CExpValue), what the
// compiler fills and what the evaluator runs; a sub-expression is a record
// attached to a parent formula whose names it sees.
//
// In memory the formula text ends with two NUL characters, which count in its
// length; the stored form carries the text without them. Compiling never
// throws: every problem becomes a record in the calling thread's error list.
#include <afx.h>

#include "formulary/engine/FormulaValue.h"
#include "formulary/engine/ParseNodes.h"

class CMapVariabile;
class CValue;
class CNumericValue;
class CExpValue;
class CFunExpresion;
struct FormulaLineData;
struct SeriesCall;

enum FormulaKind : BYTE {
  KIND_TECHNICAL = 1,
  KIND_SELECTION = 2,
  KIND_TRADING_SYSTEM = 4,
  KIND_COLOURED_KLINE = 8,
  KIND_FIFTH = 16,
  KIND_SIXTH = 17,
};

enum FormulaPeriod : WORD {
  PERIOD_TICKS = 0x1,
  PERIOD_MINUTE1 = 0x2,
  PERIOD_MINUTE5 = 0x4,
  PERIOD_MINUTE15 = 0x8,
  PERIOD_MINUTE30 = 0x10,
  PERIOD_MINUTE60 = 0x20,
  PERIOD_DAY = 0x40,
  PERIOD_WEEK = 0x80,
  PERIOD_MONTH = 0x100,
  PERIOD_MULTI_DAY = 0x200,
};

enum FormulaStyle : DWORD {
  STYLE_FAVOURITE = 0x1,
  STYLE_MAIN_CHART = 0x8,
  STYLE_OWN_PANE = 0x10,
  STYLE_EDITOR_SAVED = 0x20,
  STYLE_TEMPORARY = 0x8000,
  STYLE_ARGUMENT = 0x4000000,
  STYLE_HIDDEN = 0x20000000,
};

// Search fields of CExpression::Find.
enum FormulaFindField : DWORD {
  FIND_NAME = 0x200,
  FIND_DESCRIPTION = 0x400,
  FIND_NOTES = 0x800,
  FIND_EIDOLON = 0x1000,
  FIND_TEXT = 0x2000,
};

// What FindSymbol found.
enum SymbolCode {
  SYMBOL_NONE = 0,
  SYMBOL_FORMULA = 1,
  SYMBOL_GLOBAL = 2,
  SYMBOL_FUNCTION = 3,
  SYMBOL_VARIABLE = 4,
  SYMBOL_PARAMETER = 6,
};

// A formula of the foreign formula format, as the formula manager reads it.
struct ForeignTextHolder {
  const char* m_pszText;
};
struct ForeignParam {
  float m_fMin;
  float m_fMax;
  float m_fValue;
  BYTE m_reserved[4];
  char m_szName[16];
};
struct ForeignExpress {
  const BYTE* m_pType;  // the type code is the 32-bit value at byte 4
  const CArray<ForeignParam, const ForeignParam&>* m_pParams;
  const ForeignTextHolder* m_pDescription;
  const ForeignTextHolder* m_pText;
  const ForeignTextHolder* m_pNotes;
  const BYTE* m_pEidolonRecord;  // a ForeignTextHolder begins at byte 9
};

// Tokens of the formula language; each has an ASCII and full-width forms.
enum FormulaToken {
  TOKEN_PLUS,
  TOKEN_MINUS,
  TOKEN_TIMES,
  TOKEN_DIVIDE,
  TOKEN_NOT,
  TOKEN_OPEN,
  TOKEN_CLOSE,
  TOKEN_BAR,
  TOKEN_SEMICOLON,
  TOKEN_COMMA,
  TOKEN_COLON,
  TOKEN_GREATER,
  TOKEN_LESS,
  TOKEN_EQUALS,
  TOKEN_DOT,
  TOKEN_DOLLAR,
  TOKEN_HASH,
  TOKEN_BLANK,
  TOKEN_DOUBLE_QUOTE,
  TOKEN_SINGLE_QUOTE,
  TOKEN_COUNT
};

struct KeptAverage;
struct KeptCall;
class CExpressionBase : public CObject {
  DECLARE_DYNCREATE(CExpressionBase)
 public:
  virtual double Calc(nodElement* node, CalcContext* ctx) { return kNoValue; }
  virtual CQVDataSource* GetOwnDataSource() { return nullptr; }
};

class CExpression : public CExpressionBase {
  DECLARE_DYNCREATE(CExpression)
 public:
  CExpression();
  ~CExpression() override;

  void Serialize(CArchive& ar) override;
  double Calc(nodElement* node, CalcContext* ctx) override;
  CQVDataSource* GetOwnDataSource() override;
  virtual void CopyFrom(CExpression* source);
  virtual void ImportForeign(const ForeignExpress* source);
  virtual void Instantiate(CExpression* caller, LineReference* call);

  CString GetKey() const;
  CString GetName() const { return m_strName; }
  void SetName(LPCSTR text) { m_strName = text; }
  CString GetDescription() const { return m_strDescription; }
  void SetDescription(LPCSTR text) { m_strDescription = text; }
  CString GetNotes() const { return m_strNotes; }
  void SetNotes(LPCSTR text) { m_strNotes = text; }
  CString GetEidolon() const { return m_strEidolon; }
  void SetEidolon(LPCSTR text) { m_strEidolon = text; }
  CString GetPassword() const { return m_strPassword; }
  void SetPassword(LPCSTR text) { m_strPassword = text; }
  // The text as written (without the two NUL characters).
  CString GetText() const;
  int SetText(LPCSTR text);
  int CheckPassword(LPCSTR text) const;

  DWORD IsStyle(DWORD mask) const { return m_dwStyle & mask; }
  void AddStyle(DWORD mask) { m_dwStyle |= mask; }
  void RemoveStyle(DWORD mask) { m_dwStyle &= ~mask; }
  DWORD GetStyle() const { return m_dwStyle; }
  int GetFavouriteImage() const { return IsStyle(STYLE_FAVOURITE) ? 3 : 4; }

  CMapVariabile* GetParamVar() const { return m_pParams ? m_pParams : m_pParentParams; }
  int GetParamCount() const;
  void AddParam(LPCSTR name, CValue* value);
  static CString GetParamValuesText(CExpression* formula);
  CString GetFirstOutputParamsText() const;

  CValue* FindVariable(LPCSTR name) const;
  CValue* GetVariableAt(int index) const;
  CMapVariabile* GetVariables() const { return m_pVariables; }
  void AddVariable(LPCSTR name, CValue* value);

  nodElement* GetRoot() const { return m_pRoot; }
  void SetSourceRef(DataSourceHolder* holder) { m_pSourceRef = holder; }
  BOOL IsCompiled() const { return m_pRoot != nullptr || m_nPos == -1; }
  void FreeCompiled();
  void AttachToParent(CExpression* parent, nodElement* root);
  CValue* FindSymbol(LPCSTR name, int& code, int kind);
  int Find(LPCSTR searchText, CString& fullText, DWORD fields);

  // Compiling.
  int Compile();
  int Parse();
  nodElement* ParseStatements();
  nodElement* ParseList();
  nodElement* ParseDefinition();
  nodElement* ParseOr();
  nodElement* ParseAnd();
  nodElement* ParseCompare();
  nodElement* ParseSum();
  nodElement* ParseProduct();
  nodElement* ParsePower();
  nodElement* ParseNot();
  nodElement* ParsePrimary();
  nodElement* ParseOperand();
  nodElement* ParseMathOperator(const CString& key);
  void AddUnnamedOutput(nodElement* node);
  double DeclareLine(nodElement* node, CalcContext* ctx);
  double DeclareVariable(nodElement* node, CalcContext* ctx);
  void AttachLineParams(CExpValue* line, nodElement* node, CalcContext* ctx);
  int FindItemStart() const;

  // Lexer: recognisers at the cursor, each giving the token's length (0 when
  // there is none).
  int MatchToken(FormulaToken token) const;
  void SkipBlanks();
  void SkipComments();
  // Whether an OR (AND) operator starts at the cursor; on success the cursor
  // is left after it, else unchanged.
  bool MatchOr();
  bool MatchAnd();
  int CharLengthAt(int position) const;
  bool AtEnd() const;
  BYTE ByteAt(int position) const;

  // Evaluation.
  int CalcRoot(double* out, CalcContext* ctx);
  int CalcSeries(FormulaLineData** line, int start, int end, CalcContext* caller, SeriesCall* last);
  double CalcIdentifier(nodElement* node, CalcContext* ctx);
  double CalcCall(nodElement* node, CalcContext* ctx);
  double CalcLineReference(nodElement* node, CalcContext* ctx);
  double CalcInContext(nodElement* node, CalcContext* ctx);
  double CalcList(nodElement* node, CalcContext* ctx);
  // The parameter prompt, in the calling thread's prompt list.
  CStringArray& GetParamPrompt();

  CMapVariabile* m_pVariables;
  CMapVariabile* m_pParams;
  CMapVariabile* m_pParentVariables;
  void* m_pReserved;
  CMapVariabile* m_pParentParams;
  CExpression* m_pParent;
  CString m_strText;
  int m_nPos;
  nodElement* m_pRoot;
  CString m_strName;
  CString m_strDescription;
  CString m_strNotes;
  CString m_strEidolon;
  CString m_strPassword;
  CString m_strExtra;
  WORD m_wDisabledPeriods;
  WORD m_wDefaultPeriod;
  BYTE m_cKind;
  DWORD m_dwStyle;
  DataSourceHolder* m_pSourceRef;
  // The cells of this line's running average made ahead, while the line
  // it averages was made (Recurrences.h); null when none is kept.
  KeptAverage* m_pKept = nullptr;
  // A call's series made ahead for this line (ArithmeticTree.h), or null.
  KeptCall* m_pKeptCall = nullptr;

 private:
  void ResetRuntime();
  void DeleteParams();
  // Appends a numeric parameter that copies value's numbers.
  void AddNumericCopy(LPCSTR name, CValue* value);
  void AppendTerminators() {
    m_strText.AppendChar('\0');
    m_strText.AppendChar('\0');
  }
  CString RestOfText() const;
  // Lexer pieces.
  bool StartsNumber() const;
  double ReadNumber();
  bool StartsIdentifier() const;
  CString ReadIdentifier();
  bool MatchKeyword(const char* ascii, const char* wide, int doubleToken);
  // Parser pieces.
  nodElement* ParseCall(CFunExpresion* function, const CString& key, int nameStart, int nameEnd);
  nodElement* ParseQuotedReference();
  nodElement* ParseLineReference(CExpValue* formulaValue, const CString& formulaName, const CString& lineName, int form,
                                 const CString& context);
  nodElement* ParseCallArguments();
  void CheckPass(nodElement* node);
  int m_nDefinitionStart = 0;
  bool m_bCompiling = false;
  // Operand levels open in the parser, and their limit.
  static constexpr int kMaxNesting = 1000;
  int m_nNesting = 0;
  double Declare(nodElement* node, CalcContext* ctx, bool drawnLine);
};

// The record at the start of every formula archive file.
class FormulaArchiveHeader {
 public:
  static constexpr int kCurrentVersion = 100001001;
  FormulaArchiveHeader();
  void Serialize(CArchive& ar);
  BOOL IsCurrentVersion() const { return m_nVersion == kCurrentVersion; }
  int m_nCount;
  int m_nVersion;
  CString m_strMarker;
};

// One drawn line of a formula, for the analysis tools.
struct CFormulaDrawParam {
  char m_szName[256];
  BYTE m_reserved[256];
  DWORD m_dwFlags;
  int m_nValues[3];
};

// Appends one record per drawn line of formula; paramValues gets the
// parameter values of the first line's formula. Returns the array's size.
int CollectLineProperties(CExpression* formula, CString* paramValues,
                          CArray<CFormulaDrawParam*, CFormulaDrawParam*>* lines);

// The tree image of a formula kind in formula lists.
int GetTypeImageIndex(int kind);
// The one comparison of a formula's password with a given text.
bool PasswordMatches(const CString& stored, LPCSTR given);
// The text of an error code; empty for codes without one.
CString GetErrorText(int errorCode);

// Text functions of the lexer.
CString NormalizeDigits(const CString& text);
CString NormalizeName(const CString& text);
CString MakeKeyName(const CString& text);
CString CutAtCharBoundary(const CString& text, int& limit, CString* rest);
CString ReplaceSeparators(const CString& text, LPCSTR separators, LPCSTR joiner);
