/*
 * Sets up an engine for the tests and turns its results into text and bytes that can be compared.
 * EngineSetup publishes the shared maps and the memory hooks for as long as it lives, so it has to
 * exist before a test compiles or looks up formulas that need them. Bars go from CSV text through
 * ReadBarsCsv into MakeDataSource; EvaluateLines calculates a compiled formula over that source,
 * and FormatLines prints the outcome. Syntax trees and errors have printers of their own, the byte
 * helpers build the archive layout by hand, and InstrumentHost answers host queries from its own
 * table of instruments.
 */
#include "formulary/engine/tests/support.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "formulary/engine/DrawItem.h"
#include "formulary/engine/LineRecords.h"

namespace {

// Gives null for codes that are not plain operators; PrintTree then prints the code's number.
const char* OperatorName(BYTE code) {
  switch (code) {
    case NODE_NOT:
      return "!";
    case NODE_MULTIPLY:
      return "*";
    case NODE_ADD:
      return "+";
    case NODE_SUBTRACT:
      return "-";
    case NODE_DIVIDE:
      return "/";
    case NODE_LESS:
      return "<";
    case NODE_EQUAL:
      return "=";
    case NODE_GREATER:
      return ">";
    case NODE_POWER:
      return "^";
    case NODE_ABSOLUTE:
      return "abs";
    case NODE_SIN:
      return "sin";
    case NODE_COS:
      return "cos";
    case NODE_EXP:
      return "exp";
    case NODE_SQRT:
      return "sqrt";
    case NODE_LOGX:
      return "logx";
    case NODE_TG:
      return "tg";
    case NODE_CTG:
      return "ctg";
    case NODE_ASIN:
      return "asin";
    case NODE_ACOS:
      return "acos";
    case NODE_ATAN:
      return "atan";
    case NODE_GREATER_EQUAL:
      return ">=";
    case NODE_LESS_EQUAL:
      return "<=";
    case NODE_NOT_EQUAL:
      return "<>";
    case NODE_OR:
      return "or";
    case NODE_AND:
      return "and";
    case NODE_SEQUENCE:
      return ";";
    case NODE_LIST:
      return ",";
    case NODE_INVALID_COMPARE:
      return "!?";
    default:
      return nullptr;
  }
}

// Calls PrintTree for each argument, which in turn calls this for nested calls. A null list prints
// as nothing.
std::string PrintArgs(const FunctionArgs* args) {
  std::string text;
  for (int i = 0; args && i < args->Count(); i++) text += (i ? "," : "") + PrintTree(args->Item(i));
  return text;
}

}  // namespace

// Writes the tree in prefix form with brackets, so that the grouping shows: an addition of the
// call C and the constant 1 gives "(+ C 1)". A missing node prints as "_".
std::string PrintTree(const nodElement* node) {
  if (!node) return "_";
  char number[64];
  // A std::string must not be built from a null pointer, so a node without text counts as empty.
  std::string text = node->GetText() ? node->GetText() : "";
  switch (node->code) {
    case NODE_CONSTANT:
      snprintf(number, sizeof(number), "%g", node->m_dValue);
      return number;
    case NODE_IDENTIFIER:
      // The quotes tell a string constant from a name with the same letters.
      return node->flags & NODE_STRING_CONSTANT ? "'" + text + "'" : text;
    case NODE_VARIABLE:
    case NODE_LINE: {
      const char* mark = node->code == NODE_VARIABLE ? ":=" : ":";
      // Without children the node carries its own name and prints as "DIF:". With children the
      // name is the left child's text and the right child is the expression, as in "(: DIF C)".
      if (!node->left && !node->right) return text + mark;
      return std::string("(") + mark + " " + (node->left && node->left->GetText() ? node->left->GetText() : "_") + " " +
             PrintTree(node->right) + ")";
    }
    case NODE_CALL: {
      const FunctionParam* param = node->GetFunctionParam();
      // A call without arguments prints as its bare name, such as "C", with no empty brackets.
      if (!param || param->m_pArgs->Count() == 0) return text;
      return text + "(" + PrintArgs(param->m_pArgs) + ")";
    }
    case NODE_LINE_REFERENCE: {
      const LineReference* reference = node->GetLineReference();
      // Line, context and arguments appear only where present: formula KDJ, line K, context WEEK
      // and argument 9 give "ref[KDJ.K#WEEK](9)".
      std::string line = reference && !reference->m_strLine.IsEmpty() ? "." + std::string(reference->m_strLine) : "";
      std::string context = node->right ? "#" + std::string(node->right->GetText() ? node->right->GetText() : "") : "";
      std::string args = node->left ? "(" + PrintTree(node->left) + ")" : "";
      return "ref[" + text + line + context + "]" + args;
    }
    case NODE_CONTEXT:
      return "(in " + text + " " + PrintTree(node->right) + ")";
    default:
      break;
  }
  const char* name = OperatorName(node->code);
  if (!name) {
    snprintf(number, sizeof(number), "?%d", node->code);
    return number;
  }
  // NOT keeps its operand on the right, while the other one-operand nodes have theirs on the left.
  // Without this case it would print as "(! _ C)".
  if (node->code == NODE_NOT) return std::string("(! ") + PrintTree(node->right) + ")";
  if (!node->right) return std::string("(") + name + " " + PrintTree(node->left) + ")";
  return std::string("(") + name + " " + PrintTree(node->left) + " " + PrintTree(node->right) + ")";
}

// One line for each error, in list order: code, begin, end, then the two texts with a bar between
// them.
std::string PrintErrors() {
  std::string text;
  for (int i = 0; i < ErrorCount(); i++) {
    const nodErrorInfo* error = GetError(i);
    char line[64];
    snprintf(line, sizeof(line), "%d %d %d ", error->m_nCode, error->m_nBegin, error->m_nEnd);
    text += line + std::string(error->GetText1()) + " | " + error->GetText2() + "\n";
  }
  return text;
}

void* TestHostAlloc(INT_PTR source, int kind) { return HeapHostAlloc(source, kind); }
void* TestHostFree(void* block, int kind) { return HeapHostFree(block, kind); }

// Each item needs the form name=number. For "N=5" the sign is at index 1, so the name is the one
// character before it and the value is read from index 2 on. The range is the same for all
// parameters, 0 to 1000.
void AddNumericParams(CExpression* formula, LPCSTR params) {
  CStringArray items;
  SplitText(params ? params : "", ",", items);
  for (INT_PTR i = 0; i < items.GetSize(); i++) {
    int equals = items[i].Find('=');
    CNumericValue* value = new CNumericValue;
    value->SetValue(atof(items[i].Mid(equals + 1)));
    value->SetMin(0);
    value->SetMax(1000);
    formula->AddParam(items[i].Left(equals), value);
  }
}

EngineSetup::EngineSetup() : formulas(new CMapVariabile), globals(new CMapVariabile), functions(new CMapVariabile) {
  // The function map is filled before it is published, so the engine does not meet it empty.
  RegisterBuiltinFunctions(functions);
  PublishSharedMaps(formulas, globals, functions);
  SetHostHooks(TestHostAlloc, TestHostFree);
  ClearErrors();
}

EngineSetup::~EngineSetup() {
  ClearErrors();
  // The maps are withdrawn before they are cleared, so that the shared pointers never lead into a
  // map that is being taken down.
  PublishSharedMaps(nullptr, nullptr, nullptr);
  ClearMap(formulas, TRUE);
  ClearMap(globals, TRUE);
  ClearMap(functions, TRUE);
  // The hooks go last: a block released while the maps are cleared still passes through the pair
  // that was in force.
  SetHostHooks(nullptr, nullptr);
}

// Sets the text directly, with its two closing zeros, and does not call SetText, so no errors are
// reported here. The formula stays in the map, and the returned pointer is for further setup, not
// for deleting.
CExpression* EngineSetup::AddFormula(LPCSTR name, LPCSTR text, BYTE kind, LPCSTR params) {
  CExpression* formula = new CExpression;
  formula->SetName(name);
  formula->m_cKind = kind;
  AddNumericParams(formula, params);
  formula->m_strText = text;
  formula->m_strText.AppendChar('\0');
  formula->m_strText.AppendChar('\0');
  AddExpression(formulas, name, new CExpValue(formula));
  return formula;
}

std::string StoreBytes(const std::function<void(CArchive&)>& store) {
  CMemFile file;
  {
    CArchive archive(&file, CArchive::store);
    store(archive);
    // Closing flushes the archive's buffer into the file; before that the length could miss the
    // last bytes.
    archive.Close();
  }
  // The length has to be read first, because Detach closes the file and gives away its block. That
  // block comes from the C runtime's heap, hence the free below.
  ULONGLONG length = file.GetLength();
  BYTE* data = file.Detach();
  std::string bytes(reinterpret_cast<const char*>(data), (size_t)length);
  free(data);
  return bytes;
}

void LoadBytes(const std::string& bytes, const std::function<void(CArchive&)>& load) {
  // CMemFile wants a writable buffer and does not take ownership of one it is given. The copy is
  // declared first, so it outlives both the file and the archive, even when the load throws.
  std::string copy = bytes;
  CMemFile file(reinterpret_cast<BYTE*>(&copy[0]), (UINT)copy.size());
  CArchive archive(&file, CArchive::load);
  load(archive);
}

std::string Int32Bytes(int value) { return std::string(reinterpret_cast<const char*>(&value), 4); }

std::string Int16Bytes(int value) {
  // Keeps the low 16 bits, so 0xFFFD and 0xFFFF come out with their bit patterns intact.
  short word = (short)value;
  return std::string(reinterpret_cast<const char*>(&word), 2);
}

// The length counts bytes, not characters. In hex, 254 gives the prefix FE, 255 gives FF FF 00,
// and 65534 gives FF FF FF FE FF 00 00.
std::string StringBytes(const std::string& text) {
  std::string prefix;
  size_t length = text.size();
  if (length < 0xFF) {
    prefix = std::string(1, (char)length);
  } else if (length < 0xFFFE) {
    prefix = std::string(1, (char)0xFF) + Int16Bytes((int)length);
  } else {
    prefix = std::string(1, (char)0xFF) + Int16Bytes(0xFFFF) + Int32Bytes((int)length);
  }
  return prefix + text;
}

CompiledFormula::CompiledFormula(LPCSTR text, LPCSTR params) {
  // The parameters must be there before the text is compiled, or their names would not resolve.
  AddNumericParams(&formula, params);
  errors = formula.SetText(text);
}

namespace {

constexpr int kMissing = 2147483647;
constexpr int kCsvColumns = 7;

// An empty field or a dash is a missing value, not a failure. Numbers are scaled and rounded half
// away from zero: with a scale of 100, -1.256 becomes -125.6, then -126.1, and the cast cuts it to
// -126.
bool ParseField(const std::string& field, double scale, int* out) {
  if (field.empty() || field == "-") {
    *out = kMissing;
    return true;
  }
  char* end = nullptr;
  double value = strtod(field.c_str(), &end);
  // Characters left over after the number, as in "12x", make the field fail.
  if (!end || *end) return false;
  *out = (int)(value * scale + (value < 0 ? -0.5 : 0.5));
  return true;
}

}  // namespace

// Bars read before a bad line stay in the list when this returns false, and the error pointer may
// be null.
bool ReadBarsCsv(const std::string& text, std::vector<StockDay>& bars, std::string* error) {
  std::istringstream input(text);
  std::string line;
  int number = 0;
  bars.clear();
  while (std::getline(input, line)) {
    number++;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The first line is taken as the header whatever it holds. Skipped lines are counted too, so
    // the number in an error message matches the text.
    if (number == 1 || line.empty()) continue;
    std::vector<std::string> fields;
    std::istringstream split(line);
    std::string field;
    while (std::getline(split, field, ',')) fields.push_back(field);
    // getline yields no field after a final comma, so a row whose amount is empty would come out
    // one column short.
    if (line.back() == ',') fields.push_back("");
    StockDay bar;
    memset(&bar, 0, sizeof(bar));
    int values[kCsvColumns];
    const double scales[kCsvColumns] = {1, kCsvPriceUnit, kCsvPriceUnit, kCsvPriceUnit, kCsvPriceUnit, 1, 1};
    bool ok = fields.size() == (size_t)kCsvColumns;
    // Stops at the first field that fails; the values are used only after all seven were filled.
    for (int i = 0; ok && i < kCsvColumns; i++) ok = ParseField(fields[(size_t)i], scales[i], &values[i]);
    if (!ok) {
      if (error) *error = "line " + std::to_string(number) + ": expected date,open,high,low,close,volume,amount";
      return false;
    }
    bar.m_lDate = values[0];
    bar.m_lOpenPrice = values[1];
    bar.m_lMaxPrice = values[2];
    bar.m_lMinPrice = values[3];
    bar.m_lClosePrice = values[4];
    bar.m_lTotal = (DWORD)values[5];
    bar.m_lMoney = values[6];
    // The CSV has no column for this, so it is marked missing and not left at zero.
    bar.m_lNationalDebtRatio = kMissing;
    bars.push_back(bar);
  }
  return true;
}

std::unique_ptr<CQVDataSource> MakeDataSource(const std::vector<StockDay>& bars) {
  std::unique_ptr<CQVDataSource> source(new CQVDataSource(nullptr, SOURCE_DAY_DATES));
  // The price unit must be the one ReadBarsCsv multiplied by, or the source would see prices on
  // another scale.
  source->LoadBars(bars.data(), (int)bars.size(), 1, 1, 0, kCsvPriceUnit, 2, SERIES_ALL, FALSE);
  return source;
}

std::vector<LineOutput> EvaluateLines(CExpression& formula, CQVDataSource* source) {
  std::vector<LineOutput> lines;
  CMapVariabile* variables = formula.GetVariables();
  if (!variables) return lines;
  // Every record lives until all lines are done: later lines read the
  // series of earlier ones.
  std::vector<std::unique_ptr<FormulaLineData>> records;
  // Variables are calculated in their stored order, each into a record of its own.
  for (int i = 0; i < variables->GetOrderCount(); i++) {
    CValue* variable = variables->GetOrderAt(i);
    records.emplace_back(new FormulaLineData);
    FormulaLineData* record = records.back().get();
    record->m_pDataSource = source;
    variable->CalcSeries(&record, 0, 0, nullptr);
    // Lines that are not drawn are left out of the result, but only after their calculation, since
    // a later line may read them.
    if (!variable->IsStyle(VALUE_DRAWN_LINE)) continue;
    LineOutput output;
    output.name = variables->GetKeyByValue(variable).GetString();
    for (int bar = 0; bar < source->GetBarCount(); bar++) {
      // Bars that the record does not cover get kNoValue, so each line has one cell for every bar.
      // The pointer in a cell is dropped, because the records die when this function returns.
      DoubleValue cell{kNoValue, nullptr};
      if (record->m_pValues && bar < record->m_nCount) cell = record->m_pValues[bar];
      output.cells.push_back(DoubleValue{cell.m_dValue, nullptr});
    }
    lines.push_back(output);
  }
  return lines;
}

std::string FormatNumber(double value) {
  if (value == kNoValue) return "-";
  if (value == 0) value = 0;  // no negative zero
  // Four decimals are written and the trailing zeros trimmed, so 12.5 prints without its padding.
  // If trimming leaves nothing, the number is given as 0.
  CString text;
  text.Format("%.4f", value);
  CString trimmed = FormatTrimZeros(text);
  return trimmed.IsEmpty() ? "0" : std::string(trimmed);
}

std::string FormatLines(const std::vector<LineOutput>& lines, const std::vector<StockDay>& bars) {
  std::string text;
  for (const LineOutput& line : lines) {
    text += line.name + "\n";
    for (size_t bar = 0; bar < bars.size(); bar++) {
      // A line with fewer cells than there are bars is filled up with "-" and not cut short.
      double value = bar < line.cells.size() ? line.cells[bar].m_dValue : kNoValue;
      text += std::to_string(bars[bar].m_lDate) + " " + FormatNumber(value) + "\n";
    }
  }
  return text;
}

InstrumentHost::Instrument& InstrumentHost::Add(const char* code, WORD type, int capitalHundreds, int previousClose) {
  Instrument& instrument = instruments[code];
  CodeInfo info{static_cast<short>(type), {}};
  // The code field has a fixed size and may lack a closing zero when full; a shorter code leaves
  // the rest zero from the initialiser above.
  memcpy(info.code, code, strnlen(code, sizeof(info.code)));
  instrument.record.codeInfo = info;
  instrument.record.prevClose = previousClose;
  // The finance and realtime blocks are raw bytes with fixed offsets: the flag at 0 and the
  // capital at 4 in the first, the code info at 4 in the second.
  const int flag = 1;
  memcpy(instrument.finance, &flag, sizeof(flag));
  memcpy(instrument.finance + 4, &capitalHundreds, sizeof(capitalHundreds));
  memcpy(instrument.realtime + 4, &info, sizeof(info));
  return instrument;
}

// The request decides what the argument points to: a code info, a pointer to a string, the string
// itself or a stock record. An unknown code or request gives 0.
INT_PTR InstrumentHost::Query(UINT code, LPARAM argument) {
  Instrument* found = nullptr;
  switch (code) {
    case HOST_INSTRUMENT:
      found = Find(reinterpret_cast<const CodeInfo*>(argument)->code);
      return found ? (INT_PTR)&found->record : 0;
    case HOST_INSTRUMENT_BY_CODE:
      found = Find(*reinterpret_cast<const char* const*>(argument));
      return found ? (INT_PTR)&found->record : 0;
    case HOST_FINANCE:
      found = Find(reinterpret_cast<const CodeInfo*>(argument)->code);
      return found ? (INT_PTR)found->finance : 0;
    case HOST_REALTIME:
      found = Find(reinterpret_cast<const char*>(argument));
      return found ? (INT_PTR)found->realtime : 0;
    case HOST_DAY_HISTORY:
      found = Find(reinterpret_cast<const StockRecord*>(argument)->m_code.code);
      if (!found) return 0;
      // The list is rebuilt at each query, because a test may have added bars since and so moved
      // the vector's storage. It stays valid only until the bars change again.
      found->list = {found->bars.data(), (int)found->bars.size()};
      return (INT_PTR)&found->list;
    case HOST_PRICE_UNIT:
      return kCsvPriceUnit;
    case HOST_PRICE_DECIMALS:
      return 2;
    default:
      return 0;
  }
}

InstrumentHost::Instrument* InstrumentHost::Find(const char* code) {
  // At most six characters are read, so a full field without a closing zero is fine. Add uses the
  // whole code as its key, so a longer one would not be found here.
  auto it = instruments.find(std::string(code, strnlen(code, 6)));
  return it == instruments.end() ? nullptr : &it->second;
}
