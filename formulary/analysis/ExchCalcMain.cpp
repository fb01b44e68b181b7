/*
 * Simulates trading on a formula's buy and sell signals over stored day bars, once for each
 * parameter combination, and keeps the runs with their deals and statistics. Start collects the
 * host's data on the calling thread and creates a worker, in which CaclMain adds a run, sets its
 * parameters and evaluates it stock by stock or over the whole market. Both models load bars with
 * LoadStock, decide with IsBuy and IsSell and book with Buy and Sell into the newest run. The
 * threads share g_RunState, which the loops poll for a stop, and the owner hears of the outcome by
 * notification.
 */
#include "formulary/analysis/ExchCalcMain.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/ValueNodes.h"
#include "formulary/analysis/ExchResource.h"
#include "formulary/manager/DialogTemplates.h"
#include "formulary/manager/FormularyState.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/SystemPaths.h"

// 1 while a worker evaluates, 0 when a stop is asked for or a start is pending, -1 when the run
// has ended. It is shared by all evaluation objects, so they cannot run side by side.
CExchRunState g_RunState;
// Not owned. Set by the constructor and by CaclMain, and cleared by the destructor of the object
// it points to.
CExchCalcMain* g_pRunningCalc = nullptr;

namespace {
// The workers that have not ended yet.
std::atomic<int> g_nWorkers{0};
}  // namespace

namespace {

constexpr char kModuleTag[] = "Formulary";
constexpr char kSourceName[] = "ExchCalcMain";
constexpr char kSettingsFile[] = "exchsetting.cfg";
constexpr DWORD kLockTimeout = 3000;
// Buys are rounded down to whole lots of this many shares.
constexpr int kLot = 100;
// Start waits up to 10000 × 20 ms for the worker, Stop up to 100 × 100 ms.
constexpr int kStartPolls = 10000;
constexpr DWORD kStartPoll = 20;
constexpr int kStopPolls = 100;
constexpr DWORD kStopPoll = 100;
constexpr int kFailPolls = 100;
constexpr DWORD kFailPoll = 200;
constexpr COLORREF kImageMask = RGB(255, 255, 255);

// Waits while handling the messages other threads send to this one, so a
// worker that sends to this thread's windows is not kept waiting.
void WaitHandlingSent(DWORD ms) { ::MsgWaitForMultipleObjects(0, nullptr, FALSE, ms, 0); }

CString ExceptionText(CException* e) {
  char text[512] = {};
  if (e) e->GetErrorMessage(text, sizeof(text));
  return text;
}

// Writes what was caught to the run log after `what` and deletes it.
void LogException(int line, const char* what, CException* e) {
  CString text;
  text.Format("%s%s", what, ExceptionText(e).GetString());
  ExchLog(line, text);
  e->Delete();
}

// Compares the code characters without the type, which FactsKey does include; a null code equals
// nothing.
bool SameCode(const CodeInfo& a, const CodeInfo* b) { return b && memcmp(a.code, b->code, kExchCodeChars) == 0; }

// The type and the six code characters.
std::string FactsKey(const CodeInfo& code) {
  // The type goes in as raw bytes, which may contain zeros, so the key is built with explicit
  // lengths and is not meant to be shown.
  std::string key(reinterpret_cast<const char*>(&code.type), sizeof(code.type));
  return key.append(code.code, kExchCodeChars);
}

CString CodeKey(const CodeInfo* code) {
  // The additional zero byte ends the text even when all code characters are used.
  char text[kExchCodeChars + 1] = {};
  if (code) memcpy(text, code->code, kExchCodeChars);
  return text;
}

// An operand: the value of its line at j (a text not starting with a digit)
// or its number.
bool Operand(const TCaclTemp& temp, const CString& text, int line, int j, double& value) {
  // "5" gives 5 at any bar, while "MA2" gives that line's value at bar j and false where it has
  // none. An empty text, or one starting with a minus sign, is treated as a line too. The cast
  // keeps isdigit defined for characters above 127, such as those of Chinese line names.
  CString trimmed = text;
  trimmed.Trim();
  if (trimmed.IsEmpty() || !isdigit((unsigned char)trimmed[0])) return temp.m_lines.Value(line, j, value);
  value = atof(trimmed);
  return true;
}

// The name of a formula's first drawn line, "" when it has none or it is
// unnamed.
CString FirstLineName(CExpression* formula) {
  // A formula not compiled yet is compiled first, and a failure counts as unnamed.
  // CollectLineProperties hands over its objects, so the name is copied before they are deleted.
  if (!formula) return "";
  if (!formula->IsCompiled() && formula->Compile() != 0) return "";
  CArray<CFormulaDrawParam*, CFormulaDrawParam*> lines;
  CollectLineProperties(formula, nullptr, &lines);
  CString name = lines.GetSize() ? CString(lines[0]->m_szName) : CString();
  for (INT_PTR i = 0; i < lines.GetSize(); i++) delete lines[i];
  return name;
}

bool IsLineName(const CString& text) {
  // Must follow the same digit rule as Operand: LoadStock requests a line by this answer, and
  // Operand later reads that line. It differs in that an empty text is no name to request.
  CString trimmed = text;
  trimmed.Trim();
  return !trimmed.IsEmpty() && !isdigit((unsigned char)trimmed[0]);
}

}  // namespace

void ExchLog(int line, const char* text) {
  CString entry;
  entry.Format("模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s", kModuleTag, kSourceName, line, text ? text : "");
  WriteRunLog(entry);
}

CString ExchResultText(int code) {
  switch (code) {
    // A run ended by a stop is no error, so it has no text, just like a success.
    case EXCH_OK:
    case EXCH_FAIL_STOPPED:
      return "";
    case EXCH_FAIL_NO_DATA:
      return "计算失败:没有用于计算的数据!";
    case EXCH_FAIL_BAD_PARAM:
      return "计算失败:传入无效的参数!";
    case EXCH_FAIL_FORMULA:
      return "计算失败:没有指定公式或公式不正确!";
    case EXCH_FAIL_STOCK:
      return "计算失败:单支股票的计算不成功!";
    case EXCH_FAIL_MEMORY:
      return "计算失败:系统内存不足或其它内存错误!";
    case EXCH_FAIL_STATISTICS:
      return "计算失败:对各股票评测结果的统计不成功!";
    default:
      return "计算失败:未知的原因!";
  }
}

// ---- run state

CExchRunState::CExchRunState() : m_hMutex(::CreateMutex(nullptr, FALSE, nullptr)) {}

CExchRunState::~CExchRunState() {
  if (m_hMutex) ::CloseHandle(m_hMutex);
}

namespace {
struct StateLock {
  // Waits at most kLockTimeout instead of forever, so a stuck owner cannot hang the window.
  // Callers must look at `locked` before relying on the state.
  explicit StateLock(HANDLE mutex) : mutex(mutex) {
    locked = mutex && ::WaitForSingleObject(mutex, kLockTimeout) == WAIT_OBJECT_0;
    if (!locked) ExchLog(__LINE__, "加锁失败");
  }
  ~StateLock() {
    if (locked) ::ReleaseMutex(mutex);
  }
  HANDLE mutex;
  bool locked;
};
}  // namespace

BOOL CExchRunState::Set(int state) {
  StateLock lock(m_hMutex);
  if (!lock.locked) return FALSE;
  m_nState = state;
  return TRUE;
}

BOOL CExchRunState::Is(int state) {
  StateLock lock(m_hMutex);
  return lock.locked && m_nState == state;
}

// Not the exact opposite of Is: when the lock fails both answer FALSE.
BOOL CExchRunState::IsNot(int state) {
  StateLock lock(m_hMutex);
  return lock.locked && m_nState != state;
}

int CExchRunState::Get() {
  StateLock lock(m_hMutex);
  return m_nState;
}

LRESULT ExchNotifyTarget::Send(WPARAM wParam, LPARAM lParam) const {
  // 1 means that nobody was told. A posted message gives 0, and a sent one gives the handler's own
  // answer.
  if (!m_bEnable || !m_hWnd || !::IsWindow(m_hWnd)) return 1;
  // on the window's own thread (the batch's steps) the owner answers at
  // once; any other thread (the worker) only posts
  if (::GetWindowThreadProcessId(m_hWnd, nullptr) == ::GetCurrentThreadId())
    return ::SendMessage(m_hWnd, m_nMessage, wParam, lParam);
  return ::PostMessage(m_hWnd, m_nMessage, wParam, lParam) ? 0 : 1;
}

// ---- lines

bool TCaclLines::Alloc(int capacity) {
  // The buffers are allocated at full size because the data source writes directly into them. The
  // counts stay 0 until LoadStock sets them, and a failed allocation leaves all lines empty with
  // capacity 0.
  m_nCapacity = 0;
  for (Line& line : m_lines) {
    line.m_nCount = 0;
    line.m_values.clear();
  }
  if (capacity < 0) return false;
  try {
    for (Line& line : m_lines) line.m_values.assign((size_t)capacity, DoubleValue());
  } catch (const std::bad_alloc&) {
    for (Line& line : m_lines) line.m_values.clear();
    return false;
  }
  m_nCapacity = capacity;
  return true;
}

bool TCaclLines::Value(int line, int j, double& value) const {
  if (line < 0 || line > 2 || j < 0 || j >= m_lines[line].m_nCount || j >= (int)m_lines[line].m_values.size())
    return false;
  value = m_lines[line].m_values[(size_t)j].m_dValue;
  // The value is written even when it is kNoValue, so callers must go by the result and not by the
  // number.
  return value != kNoValue;
}

// ---- lifecycle and settings

CExchCalcMain::CExchCalcMain() : m_mapHeld(10) {
  // The object made last becomes the current one, so FindHostStock already works through it while
  // the settings are loaded below.
  g_pRunningCalc = this;
  m_bEditable = 1;
  // the images of the library's module (or, linked into a program, of any)
  HIMAGELIST images = ImageList_LoadBitmap(FormularyModule(), MAKEINTRESOURCE(IDB_EXCH_IMAGES), 16, 2, kImageMask);
  if (!images && FormularyModule())
    images = ImageList_LoadBitmap(nullptr, MAKEINTRESOURCE(IDB_EXCH_IMAGES), 16, 2, kImageMask);
  if (images) m_ImageList.Attach(images);
  else m_ImageList.Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 2);
  // Set before LoadSettings, so that the stock look-up is in place when the model record is read.
  m_Model.m_pfnFindStock = FindHostStock;
  m_strSettingsPath = DefaultSettingsPath();
  LoadSettings(m_strSettingsPath, Library().formulas);
}

CExchCalcMain::~CExchCalcMain() {
  // A worker still on this evaluation is stopped, and its end awaited: it
  // works on this object's records until it has reported.
  if (g_pRunningCalc == this && g_nWorkers.load() > 0) {
    Stop();
    // At most 500 rounds of 20 ms, about 10 seconds, after which destruction goes on. The worker
    // count is watched rather than the run state, because the state already changes before the
    // worker has reported.
    for (int i = 0; i < kStopPolls * 5 && g_nWorkers.load() > 0; i++) WaitHandlingSent(kStartPoll);
  }
  if (g_pRunningCalc == this) g_pRunningCalc = nullptr;
  SaveSettings(m_strSettingsPath);
  ClearData();
}

CString CExchCalcMain::DefaultSettingsPath() { return SettingFolder() + kSettingsFile; }

// 0 is returned for an unknown record type alone. A null record, or one passed while editing is
// off, is ignored and still answers 1.
int CExchCalcMain::SetParam(TExchHead* p) {
  if (!p || m_bEditable != 1) return 1;
  switch (p->m_cType) {
    case EXCH_EXP:
      m_Exp = *static_cast<TExchExp*>(p);
      return 1;
    case EXCH_MODEL:
      m_Model = *static_cast<TExchModel*>(p);
      // The funds are copied to the shared globals as well: g_dInitFunds is the amount that
      // whole-market runs start from again, g_dCash what is left during one.
      g_dInitFunds = m_Model.m_dFunds;
      g_dCash = m_Model.m_dFunds;
      return 1;
    case EXCH_BUY:
      m_Buy = *static_cast<TExchBuy*>(p);
      g_bCountForcedClose = !m_Buy.m_bNoForcedClose;
      return 1;
    case EXCH_SELL:
      m_Sell = *static_cast<TExchSell*>(p);
      return 1;
    case EXCH_OPTIMIZE:
      m_Optimize.Copy(*static_cast<TExchOptimize*>(p));
      return 1;
    default:
      return 0;
  }
}

CString CExchCalcMain::GetModelText() const {
  return m_Exp.m_pExpression ? ExchKindText(m_Exp.m_pExpression->m_cKind) : CString();
}

CString CExchCalcMain::GetParamText() const {
  CExpression* formula = m_Exp.m_pExpression;
  if (!formula || !formula->GetParamVar()) return "";
  CString text = "(";
  const int count = ExchParamCount(formula);
  for (int i = 0; i < count; i++) {
    if (i) text += ",";
    CNumericValue* param = ExchParamAt(formula, i);
    text += param ? ExchFormatParam(param->GetValue(nullptr)) : CString("0");
  }
  return text + ")";
}

CString CExchCalcMain::GetOptimizeParamText(int nRun, BOOL bMarkOptimized) const {
  if (m_Optimize.GetSelectedCount() <= 0) return GetParamText();
  // Without marking, the text holds the values of the run asked for, or the formula's current ones
  // if there is no such run.
  if (!bMarkOptimized) {
    TExchCaclResult* run = GetResult(nRun);
    return run ? run->GetParamText() : GetParamText();
  }
  // Marks the optimised parameters with a dash by cutting the text at its commas. "(5,10,20)"
  // becomes "(5", "10" and "20)"; with the second selected the result is "(5,-,20)". The brackets
  // belong to the first and last piece, so a replaced end piece must bring its bracket along.
  CString text = GetParamText();
  CStringArray pieces;
  for (int start = 0;;) {
    const int comma = text.Find(',', start);
    if (comma < 0) {
      pieces.Add(text.Mid(start));
      break;
    }
    pieces.Add(text.Mid(start, comma - start));
    start = comma + 1;
  }
  const int last = (int)pieces.GetSize() - 1;
  for (int i = 0; i <= last; i++) {
    if (!m_Optimize.IsSelected(i)) continue;
    // a single parameter keeps both brackets
    pieces[i] = i == 0 ? (last == 0 ? "(-)" : "(-") : (i == last ? "-)" : "-");
  }
  CString joined;
  for (int i = 0; i <= last; i++) joined += pieces[i] + ",";
  if (joined.Right(1) == ",") joined = joined.Left(joined.GetLength() - 1);
  return joined;
}

int CExchCalcMain::SetFormula(CExpression* pExpression) {
  m_Exp.m_pExpression = pExpression;
  return pExpression ? 1 : 0;
}

int CExchCalcMain::SetOptimizeFormula(CExpression* pExpression, BOOL bSelectAll) {
  if (!pExpression) return 0;
  return m_Optimize.SetFromExpression(pExpression, bSelectAll);
}

// The formula is stored by name and kind, since a pointer means nothing in another session.
// Loading looks it up in `formulas`; with no map, an empty name or no match the evaluation is left
// without a formula.
void CExchCalcMain::SerializeHeader(CArchive& ar, CMapVariabile* formulas) {
  if (ar.IsStoring()) {
    CExpression* formula = m_Exp.m_pExpression;
    CString name = formula ? formula->GetName() : CString();
    BYTE kind = formula ? formula->m_cKind : 0;
    ar << name << kind << m_Exp.m_bExactExRight << m_Exp.m_nPeriod;
    return;
  }
  CString name;
  BYTE kind = 0;
  ar >> name >> kind >> m_Exp.m_bExactExRight >> m_Exp.m_nPeriod;
  m_Exp.m_pExpression = nullptr;
  CValue* value = nullptr;
  if (formulas && !name.IsEmpty() && LookupExpression(formulas, name, kind, value) && value) {
    auto* holder = dynamic_cast<CExpValue*>(value);
    m_Exp.m_pExpression = holder ? holder->GetExpression() : nullptr;
  }
}

// Loading and storing share this order, which is the file format. Moving a record would make
// existing settings files unreadable.
void CExchCalcMain::SerializeSettings(CArchive& ar, CMapVariabile* formulas) {
  SerializeHeader(ar, formulas);
  m_Buy.Serialize(ar);
  m_Sell.Serialize(ar);
  m_Model.Serialize(ar);
  m_Optimize.Serialize(ar);
}

BOOL CExchCalcMain::LoadSettings(const CString& path, CMapVariabile* formulas) {
  if (path.IsEmpty() || ::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return FALSE;
  try {
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) return FALSE;
    CArchive ar(&file, CArchive::load);
    SerializeSettings(ar, formulas);
    ar.Close();
  } catch (CException* e) {
    LogException(__LINE__, "Read seting other Exception: ", e);
    return FALSE;
  }
  // The shared globals follow the loaded records, as SetParam does for records set by hand.
  g_dInitFunds = g_dCash = m_Model.m_dFunds;
  g_bCountForcedClose = !m_Buy.m_bNoForcedClose;
  return TRUE;
}

BOOL CExchCalcMain::SaveSettings(const CString& path) {
  if (path.IsEmpty()) return FALSE;
  try {
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive)) return FALSE;
    CArchive ar(&file, CArchive::store);
    // Storing writes just the formula's name and kind, so no formula map is needed.
    SerializeSettings(ar, nullptr);
    ar.Close();
  } catch (CException* e) {
    LogException(__LINE__, "Exch : Write seting other Exception: ", e);
    return FALSE;
  }
  return TRUE;
}

// ---- parameters

TExchCaclResult* CExchCalcMain::NewRun(int k, TExchCaclResult* pPrevious, void* pOwner) {
  // Creates the run for combination k and appends it, which makes it the newest one that
  // GetResult(-1) and thereby all bookings use. With a previous run its parameters are copied.
  // Otherwise a selected parameter starts at its minimum and the rest at the formula's current
  // value. m_arResults owns the run; ClearData deletes it.
  CExpression* formula = m_Exp.m_pExpression;
  if (!formula || (k != -1 && !m_Optimize.IsValid())) return nullptr;
  auto* run = new (std::nothrow) TExchCaclResult;
  if (!run) return nullptr;
  if (pPrevious) {
    if (!run->AllocParams(pPrevious->m_nParams)) {
      delete run;
      return nullptr;
    }
    if (pPrevious->m_pParams) std::copy(pPrevious->m_pParams, pPrevious->m_pParams + run->m_nParams, run->m_pParams);
    run->m_pOwner = pOwner ? pOwner : pPrevious->m_pOwner;
    run->m_nIndex = k;
    AddRun(run);
    return run;
  }
  run->m_pOwner = pOwner;
  // -1 stands for a run without optimisation, which is stored under index 0.
  run->m_nIndex = k == -1 ? 0 : k;
  const int count = ExchParamCount(formula);
  if (!run->AllocParams(count)) {
    delete run;
    return nullptr;
  }
  for (int i = 0; i < count; i++) {
    CNumericValue* param = ExchParamAt(formula, i);
    if (m_Optimize.IsSelected(i)) run->m_pParams[i] = m_Optimize.m_pItems[i].m_dMin;
    else run->m_pParams[i] = param ? param->GetValue(nullptr) : 0;
  }
  AddRun(run);
  return run;
}

int CExchCalcMain::ApplyParams(TExchCaclResult* run) {
  // Writes to the formula of the running evaluation, which need not be this object's. A run whose
  // parameter count differs from the formula's is refused, as its values would land on the wrong
  // parameters.
  CExchCalcMain* calc = g_pRunningCalc ? g_pRunningCalc : this;
  CExpression* formula = calc->m_Exp.m_pExpression;
  if (!run || !formula || ExchParamCount(formula) != run->m_nParams) return 0;
  for (int i = 0; i < run->m_nParams; i++)
    if (CNumericValue* param = ExchParamAt(formula, i)) param->SetValue(run->m_pParams[i]);
  return 1;
}

int CExchCalcMain::ReadParams(ExchParamHolder& holder, CExpression* pExpression) const {
  if (!pExpression) return 0;
  const int count = ExchParamCount(pExpression);
  holder.m_values.assign((size_t)count, 0.0);
  for (int i = 0; i < count; i++)
    if (CNumericValue* param = ExchParamAt(pExpression, i)) holder.m_values[(size_t)i] = param->GetValue(nullptr);
  return 1;
}

int CExchCalcMain::WriteParams(const ExchParamHolder& holder, CExpression* pExpression) const {
  // A formula whose parameter count changed since ReadParams is left alone.
  if (!pExpression || ExchParamCount(pExpression) != (int)holder.m_values.size()) return 0;
  for (int i = 0; i < (int)holder.m_values.size(); i++)
    if (CNumericValue* param = ExchParamAt(pExpression, i)) param->SetValue(holder.m_values[(size_t)i]);
  return 1;
}

// The pair around a run: ApplyParams changes the values inside the formula object itself, so they
// are saved before the worker starts and can be written back from here.
void CExchCalcMain::SaveParams() { ReadParams(m_SavedParams, m_Exp.m_pExpression); }

void CExchCalcMain::RestoreParams() { WriteParams(m_SavedParams, m_Exp.m_pExpression); }

// ---- running

namespace {
// The count drops after CaclMain has returned, hence after its last notification, so a count of 0
// means that no worker uses an evaluation object any more.
DWORD WINAPI WorkerEntry(LPVOID argument) {
  CExchCalcMain::CaclMain(static_cast<CExchCalcMain*>(argument));
  g_nWorkers--;
  return 0;
}
}  // namespace

// Returns 0 once the worker has started or has already ended, and 1 if the previous run does not
// stop, the thread cannot be created or the wait runs out. A null pCalc means the current
// evaluation.
int CExchCalcMain::Start(CExchCalcMain* pCalc) {
  if (Stop() != 0) return 1;
  if (CExchCalcMain* calc = pCalc ? pCalc : g_pRunningCalc) {
    // Done here and not in the worker, which then reads the copies without sending messages to the
    // host's window. It must be complete before the thread exists, because nothing locks these
    // members.
    calc->GatherHostData();
    // the owner gets the formula's own values back at the end of the run
    calc->SaveParams();
  }
  // A -1 left by the last run would look to the loop below like a worker that had already ended,
  // so the state is reset before the thread is created.
  g_RunState.Set(0);
  // Counted before the thread exists, so that the destructor cannot miss a worker that is just
  // starting; a failed creation takes it back.
  g_nWorkers++;
  HANDLE thread = ::CreateThread(nullptr, 0, WorkerEntry, pCalc, 0, nullptr);
  if (!thread) {
    g_nWorkers--;
    g_RunState.Set(-1);
    return 1;
  }
  ::CloseHandle(thread);
  for (int i = 0; i < kStartPolls; i++) {
    if (g_RunState.Is(1)) return 0;
    // a worker that already ended (it reported, and the state is idle)
    if (g_RunState.Is(-1)) return 0;
    WaitHandlingSent(kStartPoll);
  }
  return 1;
}

int CExchCalcMain::Stop() {
  // Asks by setting the state to 0, which the worker's loops poll, and returns at once if nothing
  // runs. A result of 0 says that the state is no longer 1; the end of the thread itself is
  // tracked by g_nWorkers.
  for (int i = 0; i < kStopPolls; i++) {
    if (!g_RunState.Is(1)) return 0;
    g_RunState.Set(0);
    WaitHandlingSent(kStopPoll);
  }
  return g_RunState.Is(1) ? 1 : 0;
}

int CExchCalcMain::Fail(int code) {
  // The state is idle before the owner is told, since a batch starts its next formula from the
  // notification. A Stop on another thread may write 0 in between, so -1 is set again until it
  // reads back, for at most 100 rounds of 200 ms.
  g_RunState.Set(-1);
  for (int i = 0; i < kFailPolls && g_RunState.IsNot(-1); i++) {
    g_RunState.Set(-1);
    ::Sleep(kFailPoll);
  }
  // The runs are deleted before the notification, so the receiver finds no partial results.
  ClearData();
  Notify(EXCH_NOTIFY_FAILED, code);
  return code;
}

// The worker's whole job. Any failure ends in Fail, which reports it; a complete job sets the
// state to idle and reports the end. No exception may leave this function, because nothing above
// it in the thread would catch one.
int CExchCalcMain::CaclMain(CExchCalcMain* pCalc) {
  g_RunState.Set(1);
  if (pCalc) g_pRunningCalc = pCalc;
  CExchCalcMain* calc = g_pRunningCalc;
  if (!calc) {
    g_RunState.Set(-1);
    return EXCH_FAIL_NO_DATA;
  }
  try {
    calc->ClearData();
    if (!calc->m_Exp.m_pExpression) return calc->Fail(EXCH_FAIL_NO_DATA);
    calc->m_nLastProgress = -1;
    calc->Notify(EXCH_NOTIFY_STARTED, 0);
    const int n = calc->m_Optimize.GetCombinationCount();
    const bool stockByStock = calc->m_Model.m_bStockByStock != 0;
    int result = 0;
    // No combination means no optimisation: a single run with the formula's own values.
    if (n < 1) {
      // The whole-market model spends from the one shared g_dCash, which must be full again for
      // each run. Stock by stock, the cash sits in each flow and starts full when GetFlowFormCode
      // creates it.
      if (!stockByStock) g_dCash = g_dInitFunds;
      if (!calc->NewRun(-1)) return calc->Fail(EXCH_FAIL_MEMORY);
      result = stockByStock ? calc->RunStockByStock(0, 1) : calc->RunWholeMarket(0, 1);
    } else {
      TExchCaclResult* previous = nullptr;
      for (int k = 0; k < n && result == 0; k++) {
        // A stop noticed between two combinations leaves result at 0, so the runs made so far are
        // kept and reported as finished. A stop inside a run comes back as EXCH_FAIL_STOPPED and
        // goes through Fail, which deletes them.
        if (g_RunState.Is(0)) break;
        TExchCaclResult* run = nullptr;
        if (stockByStock) {
          run = calc->NewRun(k, previous);
        } else {
          g_dCash = g_dInitFunds;
          run = calc->NewRun(k);
        }
        if (!run) return calc->Fail(EXCH_FAIL_MEMORY);
        // The combination has to be written into the formula before the calculation, since
        // LoadStock passes on the formula's name and kind but not its parameter values.
        if (!calc->m_Optimize.GetCombination(k, run) || !calc->ApplyParams(run)) {
          ExchLog(__LINE__, "参数优化错误");
          return calc->Fail(EXCH_FAIL_UNKNOWN);
        }
        previous = run;
        result = stockByStock ? calc->RunStockByStock(k, n) : calc->RunWholeMarket(k, n);
      }
    }
    if (result != 0) {
      CString text;
      text.Format("单股票计算错误-%d ", result);
      ExchLog(__LINE__, text);
      return calc->Fail(result);
    }
    // Idle first, then the notification, because the receiver may start the next run from it.
    g_RunState.Set(-1);
    calc->Notify(EXCH_NOTIFY_FINISHED, 0);
    return 0;
  } catch (CException* e) {
    LogException(__LINE__, "CaclMain() other Exception: ", e);
  } catch (...) {
    ExchLog(__LINE__, "CaclMain() other Exception: ");
  }
  return calc->Fail(EXCH_FAIL_UNKNOWN);
}

void CExchCalcMain::Progress(int percent) {
  // Called for each bar, so a notification goes out only when the whole percentage changes.
  // CaclMain resets the last value to -1, which lets a new run report 0.
  if (percent == m_nLastProgress) return;
  m_nLastProgress = percent;
  Notify(EXCH_NOTIFY_PROGRESS, percent);
}

// ---- the host

void CExchCalcMain::GatherHostData() {
  // Copies all that the worker needs from the host: the data service, the codes, and each code's
  // name and price units. The entries of m_runCodes must not move during a run, since each
  // TCaclTemp points to its code in there.
  m_pData = reinterpret_cast<indicators::ExchDataService*>(SendToHost(EXCH_HOST_DATA_SERVICE, 0));
  m_facts.clear();
  m_runCodes.clear();
  for (INT_PTR i = 0; i < m_Model.m_arStocks.GetSize(); i++) {
    const StockUserInfo* stock = m_Model.m_arStocks[i];
    if (stock) m_runCodes.emplace_back(stock->codeInfo);
    else m_runCodes.emplace_back();
    // An empty entry keeps its place in m_runCodes and is skipped by both models. A code listed
    // twice is asked about once.
    if (!stock || FindFacts(&stock->codeInfo)) continue;
    ExchStockFacts facts;
    facts.m_code = stock->codeInfo;
    // the name of the host's record of this code, when it has one
    auto* found = reinterpret_cast<StockUserInfo*>(SendToHost(EXCH_HOST_STOCK_OF_CODE, (LPARAM)&facts.m_code));
    // The answer counts only if code and type both match. Its name is measured within the field's
    // size, as it may lack an ending zero.
    if (found && SameCode(found->codeInfo, &facts.m_code) && found->codeInfo.type == facts.m_code.type &&
        found->name[0])
      facts.m_strName = CString(found->name, (int)strnlen(found->name, sizeof(found->name)));
    // A host that does not answer returns 0, which is raised to a unit of 1.
    facts.m_nCodePriceUnit = std::max<int>(1, (int)SendToHost(EXCH_HOST_CODE_PRICE_UNIT, (LPARAM)&facts.m_code));
    facts.m_nPriceUnit = std::max<int>(1, (int)SendToHost(EXCH_HOST_KIND_PRICE_UNIT, (WORD)facts.m_code.type));
    m_facts.emplace(FactsKey(facts.m_code), facts);
  }
}

const ExchStockFacts* CExchCalcMain::FindFacts(const CodeInfo* code) const {
  if (!code) return nullptr;
  auto found = m_facts.find(FactsKey(*code));
  return found == m_facts.end() ? nullptr : &found->second;
}

LRESULT CExchCalcMain::SendToHost(WPARAM code, LPARAM lParam) const {
  // Answers 0 without a window. SendMessage waits for the thread that owns the host window, so a
  // call from another thread stands still until that thread handles messages.
  HWND host = m_hHost ? m_hHost : Library().hostWindow;
  if (!host || !::IsWindow(host)) return 0;
  return ::SendMessage(host, RegisteredMessage(MessageId::CompileData), code, lParam);
}

StockUserInfo* CExchCalcMain::FindHostStock(const CodeInfo* code) {
  // Serves as the model's look-up callback, which carries no object; it therefore goes through the
  // current evaluation and uses the library's host window when there is none.
  CExchCalcMain* calc = g_pRunningCalc;
  if (!code) return nullptr;
  if (calc) return reinterpret_cast<StockUserInfo*>(calc->SendToHost(EXCH_HOST_STOCK_OF_CODE, (LPARAM)code));
  HWND host = Library().hostWindow;
  if (!host || !::IsWindow(host)) return nullptr;
  return reinterpret_cast<StockUserInfo*>(
      ::SendMessage(host, RegisteredMessage(MessageId::CompileData), EXCH_HOST_STOCK_OF_CODE, (LPARAM)code));
}

void CExchCalcMain::PrepareRequest(TCaclTemp& temp) const {
  temp.m_nDataCount = m_Buy.m_nDataCount;
  temp.m_nBeginDate = g_nBeginDate;
  temp.m_nEndDate = g_nEndDate;
  temp.m_nPeriod = m_Exp.m_nPeriod;
  temp.m_bExactExRight = m_Exp.m_bExactExRight;
  temp.m_pExpression = m_Exp.m_pExpression;
  // the formula's first line by its name, which the host's calculation asks for
  temp.m_strLine = m_Buy.m_strLine == kExchFirstLine ? CString() : m_Buy.m_strLine;
  // Reached for the placeholder line as well as for an empty one; the name stays empty if the
  // first line is unnamed.
  if (temp.m_strLine.IsEmpty()) temp.m_strLine = FirstLineName(m_Exp.m_pExpression);
  temp.m_strParam1 = m_Buy.m_strParam1;
  temp.m_strParam2 = m_Buy.m_strParam2;
  // The bars from the first one on or after the start to the end date: at
  // most one a calendar day, both ends included.
  temp.m_nBarSlots = std::max(temp.m_nDataCount, 0) + 1;
}

int CExchCalcMain::LoadStock(TCaclTemp& temp) {
  temp.m_bars.clear();
  if (!temp.m_lines.Alloc(temp.m_nBarSlots)) return EXCH_FAIL_MEMORY;
  if (!temp.m_pCode || !temp.m_pExpression) return EXCH_FAIL_BAD_PARAM;
  // The data source writes straight into the buffers of temp, so these must not be reallocated
  // until Calc has returned.
  indicators::ExchCalcResultLine results[3];
  for (int line = 0; line < 3; line++) {
    results[line].values = temp.m_lines.m_lines[line].m_values.data();
    results[line].capacity = temp.m_lines.m_nCapacity;
  }
  indicators::ExchCalcRequest request;
  request.code = temp.m_pCode;
  request.formulaName = temp.m_pExpression->GetName();
  request.formulaKind = temp.m_pExpression->m_cKind;
  request.lineNames[0] = temp.m_strLine;
  // An operand that is a number needs no line, so its name is left empty and Operand reads the
  // number itself.
  request.lineNames[1] = IsLineName(temp.m_strParam1) ? temp.m_strParam1 : CString();
  request.lineNames[2] = IsLineName(temp.m_strParam2) ? temp.m_strParam2 : CString();
  request.endDate = temp.m_nEndDate;
  request.startDate = temp.m_nBeginDate;
  request.barCount = temp.m_nDataCount;
  request.periodId = temp.m_nPeriod;
  request.results = results;
  request.historyOption = temp.m_bExactExRight != 0;
  if (!m_pData) return EXCH_FAIL_NO_DATA;
  const int answer = m_pData->Calc(request);
  if (answer != 0) return answer;
  for (int line = 0; line < 3; line++)
    temp.m_lines.m_lines[line].m_nCount = std::min(std::max(results[line].count, 0), temp.m_lines.m_nCapacity);
  const int values = temp.m_lines.m_lines[0].m_nCount;
  if (values <= 0) return 0;
  // The stored bars the lines were calculated on, from the first bar used.
  static_assert(sizeof(StockDay) == indicators::ExchBarBytes, "the store's bars are the data source's");
  std::vector<uint8_t> bytes;
  if (!m_pData->DayHistory(*temp.m_pCode, bytes) || bytes.size() < sizeof(StockDay)) {
    temp.m_lines.m_lines[0].m_nCount = 0;
    return 0;
  }
  // Whole bars only; a shorter rest at the end is dropped. The bytes are copied instead of cast,
  // as the byte buffer need not be aligned for StockDay.
  std::vector<StockDay> stored(bytes.size() / sizeof(StockDay));
  memcpy(stored.data(), bytes.data(), stored.size() * sizeof(StockDay));
  const int stockBars = (int)stored.size();
  // Finds the first bar used by its date, relying on stored bars in ascending order. Line value 0
  // must belong to exactly this bar, so a date that is not found discards the lines.
  int first = 0;
  while (first < stockBars && stored[(size_t)first].m_lDate < request.firstDate) first++;
  if (first >= stockBars || stored[(size_t)first].m_lDate != request.firstDate) {
    // the lines belong to bars of another period than the stored day bars
    temp.m_lines.m_lines[0].m_nCount = 0;
    return 0;
  }
  // With 250 stored bars, the first used at position 240 and 12 values, 10 bars remain.
  const int count = std::min(values, stockBars - first);
  temp.m_bars.assign(stored.begin() + first, stored.begin() + first + count);
  // Cutting the lines to the same count lets one index j address both a bar and its line values.
  for (auto& line : temp.m_lines.m_lines) line.m_nCount = std::min(line.m_nCount, count);
  return 0;
}

void CExchCalcMain::AskPriceUnits(const CodeInfo* code) {
  // The units are members and not part of a bar, so the whole-market loops call this again
  // whenever they turn to another stock. An unknown code gets 1.
  const ExchStockFacts* facts = FindFacts(code);
  m_nCodePriceUnit = facts ? facts->m_nCodePriceUnit : 1;
  m_nPriceUnit = facts ? facts->m_nPriceUnit : 1;
}

// ---- the stock-by-stock model

int CExchCalcMain::RunStockByStock(int k, int n) {
  // Evaluates each stock alone, with its own full funds, from its first bar to its last. It fails
  // with EXCH_FAIL_STOPPED as soon as it sees a stop.
  if (!m_Exp.m_pExpression) {
    ExchLog(__LINE__, "传入数据不正确");
    return EXCH_FAIL_NO_DATA;
  }
  if (n < 1) n = 1;
  // Run k of n fills its own part of the progress bar: for k 1 of 4 the base is 25 and the share
  // 25, so after the first of two stocks 37 is shown.
  const double base = (double)k / n * 100, share = 100.0 / n;
  const int stocks = (int)m_runCodes.size();
  const double perStock = share / std::max(stocks, 1);
  // a run in which no test stock had bars to evaluate says so, as the
  // whole-market model does, rather than showing empty results
  int evaluated = 0;
  for (int i = 0; i < stocks; i++) {
    if (!m_runCodes[i]) continue;
    if (g_RunState.Is(0)) return EXCH_FAIL_STOPPED;
    TCaclTemp temp;
    PrepareRequest(temp);
    temp.m_pCode = &*m_runCodes[i];
    const CodeInfo* code = temp.m_pCode;
    // Creates the flow before loading, so a stock without data still appears in the run.
    GetFlowFormCode(code);
    const int answer = LoadStock(temp);
    if (g_RunState.Is(0)) return EXCH_FAIL_STOPPED;
    if (answer != 0 || temp.m_lines.m_lines[0].m_nCount <= 0 || temp.BarCount() == 0) continue;
    evaluated++;
    AskPriceUnits(code);
    const int bars = temp.BarCount();
    const StockDay* day = temp.m_bars.data();
    SetFirstClose(code, day[0]);
    SetLastClose(code, day[bars - 1], bars);
    // `signals` counts buy and sell signals, `repeat` the affordable buy signals since the last
    // sell signal, and `holding` tells whether a sell signal has something to close.
    int signals = 0, repeat = 0, holding = 0;
    for (int j = 0; j < bars; j++) {
      if (g_RunState.Is(0)) return EXCH_FAIL_STOPPED;
      // Comes before the decisions, so that IsSell sees the holding time including this bar. A buy
      // made on this bar starts at 0 and reaches 1 on the next one.
      UpdateOpenBuys(code, day[j]);
      if (IsBuy(temp, j)) {
        if (g_RunState.Is(0)) return EXCH_FAIL_STOPPED;
        signals++;
        RecordBuySignal(code, day, j, bars);
        // One lot at the close must be affordable. Otherwise the signal is counted but does not
        // start or extend a series of buys.
        if (GetAvailableFunds(code) >= PriceOf(day[j].m_lClosePrice) * kLot) {
          if (repeat <= 0) {
            repeat = 1;
            Buy(code, day, j, TRUE);
            holding = 1;
          } else {
            repeat++;
            // With 3 periods to ignore, the first signal buys, the second makes repeat 2 and is
            // passed over, and the third makes it 3 and buys again, as do those after it.
            if (!m_Buy.m_bIgnoreRepeat || repeat >= m_Buy.m_nIgnorePeriods) {
              Buy(code, day, j, FALSE);
              holding = 1;
            }
          }
        }
      }
      const int reason = IsSell(temp, j);
      if (reason > 0) {
        if (g_RunState.Is(0)) return EXCH_FAIL_STOPPED;
        signals++;
        // A sell signal ends the series even when nothing is held, so the next buy signal counts
        // as a first one.
        repeat = 0;
        if (holding) {
          Sell(code, day, j, reason);
          holding = 0;
        }
      }
      Progress((int)((int)(j * perStock / bars) + i * share / stocks + base));
    }
    if (g_RunState.Is(0)) return EXCH_FAIL_STOPPED;
    // A position still open is closed at the last bar, so the statistics see its profit.
    if (holding) Sell(code, day, bars - 1, DEAL_FORCED_CLOSE);
    if (TDealFlowStock* flow = GetFlowFormCode(code)) flow->m_nAllSignals = signals;
    Progress((int)((i + 1) * share / stocks + base));
  }
  if (evaluated == 0) return EXCH_FAIL_NO_DATA;
  if (ComputeStatistics()) return 0;
  // A failure after a stop is reported as the stop, which shows no error text.
  return g_RunState.Is(0) ? EXCH_FAIL_STOPPED : EXCH_FAIL_STATISTICS;
}

// ---- the whole-market model

int CExchCalcMain::RunWholeMarket(int k, int n) {
  // All stocks share one purse here. Their bars are loaded first; then bar j of each stock is
  // handled in one step before any stock moves on to bar j + 1.
  if (!m_Exp.m_pExpression) return EXCH_FAIL_NO_DATA;
  if (n < 1) n = 1;
  const double base = (double)k / n * 100, share = 100.0 / n;
  const int stocks = (int)m_runCodes.size();
  std::vector<std::unique_ptr<TCaclTemp>> kept;
  int longest = 0;
  // MayBuy counts the entries of this map, so stocks held in an earlier run must not remain in it.
  m_mapHeld.RemoveAll();
  for (int i = 0; i < stocks; i++) {
    if (!m_runCodes[i]) continue;
    if (g_RunState.Is(0)) return EXCH_FAIL_STOPPED;
    auto temp = std::make_unique<TCaclTemp>();
    PrepareRequest(*temp);
    temp->m_pCode = &*m_runCodes[i];
    const int answer = LoadStock(*temp);
    GetFlowFormCode(temp->m_pCode);
    // a stock whose calculation failed takes no part
    if (answer == 0 && temp->m_lines.m_lines[0].m_nCount > 0 && temp->BarCount() > 0) {
      longest = std::max(longest, temp->BarCount());
      kept.push_back(std::move(temp));
    }
    Progress((int)(i * share / std::max(stocks, 1) * 0.3 + base));
  }
  if (longest == 0) return EXCH_FAIL_NO_DATA;
  // The state of one stock between bars: mark is this bar's decision, either a sell reason or
  // DEAL_BUY; holding is 0 without a position; signals adds up both kinds.
  struct Slot {
    int mark = 0;
    unsigned char holding = 0;
    int signals = 0;
  };
  std::vector<Slot> slots;
  try {
    slots.resize(kept.size());
  } catch (const std::bad_alloc&) {
    return EXCH_FAIL_MEMORY;
  }
  for (int j = 0; j < longest; j++) {
    // The first pass only decides and the second one books. The decisions thus all see the cash as
    // it was at the start of the bar, not what earlier stocks in the list have left over.
    for (size_t s = 0; s < kept.size(); s++) {
      TCaclTemp& temp = *kept[s];
      if (temp.BarCount() <= j) continue;
      if (g_RunState.Is(0)) return EXCH_FAIL_STOPPED;
      const CodeInfo* code = temp.m_pCode;
      const StockDay* day = temp.m_bars.data();
      AskPriceUnits(code);
      SetFirstClose(code, day[0]);
      SetLastClose(code, day[temp.BarCount() - 1], temp.BarCount());
      UpdateOpenBuys(code, day[j]);
      Slot& slot = slots[s];
      slot.mark = 0;
      // The sell is tested first and an affordable buy then overwrites its mark, so on a bar with
      // both signals the buy wins. Both are counted.
      const int reason = IsSell(temp, j);
      if (reason > 0) {
        slot.signals++;
        slot.mark = reason;
      }
      if (IsBuy(temp, j)) {
        slot.signals++;
        RecordBuySignal(code, day, j, temp.BarCount());
        // Only the price of a single share is tested here; Buy later rounds to whole lots and
        // books nothing if none is affordable.
        if (PriceOf(day[j].m_lClosePrice) <= GetAvailableFunds(code)) slot.mark = DEAL_BUY;
      }
    }
    // Starts again at each bar, which makes the model's buy limit a limit per bar.
    int bought = 0;
    for (size_t s = 0; s < kept.size(); s++) {
      TCaclTemp& temp = *kept[s];
      if (temp.BarCount() <= j) continue;
      if (g_RunState.Is(0)) return EXCH_FAIL_STOPPED;
      const CodeInfo* code = temp.m_pCode;
      const StockDay* day = temp.m_bars.data();
      AskPriceUnits(code);
      Slot& slot = slots[s];
      if (slot.mark == DEAL_BUY) {
        // a buy mark that the limits refuse books nothing (it is no close)
        if (!MayBuy(m_Model, code, bought)) continue;
        if (slot.holding == 0) {
          if (Buy(code, day, j, TRUE)) slot.holding = 1;
          bought++;
        } else if (!m_Buy.m_bIgnoreRepeat || slot.holding >= m_Buy.m_nIgnorePeriods) {
          Buy(code, day, j, FALSE);
          bought++;
          // The counter is one byte; stopping at 255 keeps it from wrapping to 0, which would read
          // as not held.
          if (slot.holding < 255) slot.holding++;
        }
      } else if (slot.mark > 0 && slot.holding != 0) {
        Sell(code, day, j, slot.mark);
        slot.holding = 0;
      }
    }
    // Loading takes 30 percent of the run's share and the bars the rest: halfway through the bars
    // of a single run, 65 is shown.
    Progress((int)(base + share * (0.3 + 0.7 * j / longest)));
  }
  // Positions left open are closed at each stock's own last bar, which may lie before the longest
  // stock's last one.
  for (size_t s = 0; s < kept.size(); s++) {
    TCaclTemp& temp = *kept[s];
    const CodeInfo* code = temp.m_pCode;
    TDealFlowStock* flow = GetFlowFormCode(code);
    if (flow) flow->m_nAllSignals = slots[s].signals;
    if (flow && flow->m_nVolume > 0) {
      AskPriceUnits(code);
      Sell(code, temp.m_bars.data(), temp.BarCount() - 1, DEAL_FORCED_CLOSE);
    }
  }
  return ComputeStatistics() ? 0 : EXCH_FAIL_STATISTICS;
}

// ---- the simulation's services

TDealFlowStock* CExchCalcMain::GetFlowFormCode(const CodeInfo* code) {
  try {
    // Finds the stock's flow in the newest run or creates it with the model's full funds. Null
    // comes back without a run or code and after an exception, so callers check for it.
    TExchCaclResult* run = GetResult(-1);
    if (!run || !code) return nullptr;
    for (INT_PTR i = 0; i < run->m_arFlows.GetSize(); i++)
      if (SameCode(run->m_arFlows[i]->m_Code, code)) return run->m_arFlows[i];
    auto* flow = new TDealFlowStock;
    flow->m_Code = *code;
    // the name of the host's record of this code, else the code itself
    const ExchStockFacts* facts = FindFacts(code);
    flow->m_strName = facts && !facts->m_strName.IsEmpty() ? facts->m_strName : CodeKey(code);
    flow->m_dCash = m_Model.m_dFunds;
    g_nLastFlowCount = 0;
    run->m_arFlows.Add(flow);
    return flow;
  } catch (CException* e) {
    LogException(__LINE__, "CExchCalcMain::GetFlowFormCode other Exception: ", e);
  } catch (...) {
    ExchLog(__LINE__, "CExchCalcMain::GetFlowFormCode other Exception: ");
  }
  return nullptr;
}

BOOL CExchCalcMain::IsBuy(const TCaclTemp& temp, int j) {
  try {
    double x = 0;
    if (j >= m_Buy.m_nDataCount || !temp.m_lines.Value(0, j, x)) return FALSE;
    double a = 0, b = 0;
    const bool hasA = Operand(temp, m_Buy.m_strParam1, 1, j, a);
    const bool hasB = Operand(temp, m_Buy.m_strParam2, 2, j, b);
    double previous = 0;
    const bool hasPrevious = j >= 1 && temp.m_lines.Value(0, j - 1, previous);
    switch (m_Buy.m_cCond) {
      case EXCH_COND_GREATER:
        return hasA && x > a;
      case EXCH_COND_LESS:
        return hasA && x < a;
      case EXCH_COND_EQUAL:
        // A tolerance, because calculated doubles rarely match exactly.
        return hasA && std::fabs(x - a) < 0.0001;
      case EXCH_COND_BETWEEN:
        // The first operand has to be the lower bound: with 5 and 3 no value fits. The bounds
        // themselves are excluded.
        return hasA && hasB && a < x && x < b;
      case EXCH_COND_CROSS_ABOVE:
        // Both bars are compared with the operand's value at j: with a at 5, going from 4.8 to 5.2
        // is a signal, while going from exactly 5 to 5.2 is none.
        return hasA && hasPrevious && x > a && previous < a;
      case EXCH_COND_CROSS_BELOW:
        return hasA && hasPrevious && x < a && previous > a;
      case EXCH_COND_ABOVE_AFTER:
      case EXCH_COND_BELOW_AFTER: {
        // Here a is a number of bars and b the level. With a 3 and b 5, a value of 5.1 is a signal
        // if the two bars before were both below 5; the downward case mirrors this. A missing
        // earlier value means no signal.
        if (!hasA || !hasB || j < a) return FALSE;
        const bool above = m_Buy.m_cCond == EXCH_COND_ABOVE_AFTER;
        if (above ? !(x >= b) : !(x <= b)) return FALSE;
        for (int m = 1; m <= (int)a - 1; m++) {
          double earlier = 0;
          if (!temp.m_lines.Value(0, j - m, earlier)) return FALSE;
          if (above ? !(earlier < b) : !(earlier > b)) return FALSE;
        }
        return TRUE;
      }
      case EXCH_COND_SELECTION:
      case EXCH_COND_TRADE_SYSTEM:
      case EXCH_COND_COLOURED_KLINE:
        // The fraction is cut off, so 0.5 counts as no signal.
        return (long long)x != 0;
      default:
        return m_Buy.m_cCond > EXCH_COND_COLOURED_KLINE;
    }
  } catch (...) {
    ExchLog(__LINE__, "CExchCalcMain::IsBuy other Exception: ");
  }
  return FALSE;
}

// Returns the reason of the first rule that applies, or -1. The order sets the reason recorded for
// the deal: close signal, holding time, profit, loss, fall back, sideways.
int CExchCalcMain::IsSell(const TCaclTemp& temp, int j) {
  try {
    if (j >= m_Buy.m_nDataCount || j < 0 || j >= temp.BarCount()) return -1;
    double signal = 0;
    if (temp.m_pExpression && temp.m_pExpression->m_cKind == KIND_TRADING_SYSTEM && temp.m_lines.Value(1, j, signal) &&
        (long long)signal != 0)
      return DEAL_CLOSE_SIGNAL;
    TDealFlowStock* flow = GetFlowFormCode(temp.m_pCode);
    TDealFlowItem* last = flow ? flow->LastItem() : nullptr;
    // The bars since the last buy, or -1 if the last deal was a close or there is none; this
    // switches off the rules that need a position.
    const int held = last && last->m_nKind == DEAL_BUY ? last->m_nPeriods : -1;
    if (m_Sell.m_bHoldPeriods && held != -1 && m_Sell.m_fHoldPeriods <= held) return DEAL_CLOSE_PERIODS;
    const double cost = last ? last->m_dPrice : -1;
    const StockDay* day = temp.m_bars.data();
    const double price = PriceOf(day[j].m_lClosePrice);
    // The gain is measured against the current price, not the cost: from 10 to 12 it is 2 / 12,
    // about 16.7 percent, so a limit of 15 applies and one of 17 does not.
    if (m_Sell.m_bStopProfit && cost != -1 && price != 0 && (price - cost) / price > m_Sell.m_fStopProfit * 0.01)
      return DEAL_STOP_PROFIT;
    // The same measure for a loss: from 10 to 9 it is -1 / 9, about -11.1 percent, which passes a
    // limit of 10.
    if (m_Sell.m_bStopLoss && cost != -1 && price != 0 && (price - cost) / price < -m_Sell.m_fStopLoss * 0.01)
      return DEAL_STOP_LOSS;
    if (held != -1) {
      // The highest close since the last buy. At bar 10 with 4 bars held, bars 7 to 10 are
      // searched, so the bar of the buy is not included.
      double top = -1;
      for (int m = std::max(0, j - held + 1); held > 0 && m <= j; m++)
        top = std::max(top, (double)day[m].m_lClosePrice);
      // Both closes are raw stored numbers, whose unit cancels out: from a top of 1200 to 1070 the
      // fall is about 10.8 percent, enough for a limit of 10. The rule ends once the position is
      // older than its periods.
      if (m_Sell.m_bFallBack && j - held >= 0 && held <= m_Sell.m_nFallBackPeriods && top > 0 &&
          (day[j].m_lClosePrice - top) / top <= -m_Sell.m_nFallBackPercent * 0.01)
        return DEAL_FALL_BACK;
      // Tested at exactly one bar of the holding time. With a cost of 10 and a top of 10.3 the
      // distance is about 2.9 percent, which counts as sideways for a limit of 3.
      if (m_Sell.m_bSideways && held == m_Sell.m_nSidewaysPeriods && top > 0) {
        const double high = PriceOf((int)top);
        if (std::fabs((high - cost) / high) < m_Sell.m_nSidewaysPercent * 0.01) return DEAL_SIDEWAYS;
      }
    }
  } catch (...) {
    ExchLog(__LINE__, "CExchCalcMain::IsSell other Exception: ");
  }
  return -1;
}

int CExchCalcMain::GetBuyDivisor() const {
  // The number of stocks the shared funds are split among: a limit of 5 with 3 stocks gives 3. At
  // least 1, since Buy divides by it.
  if (m_Model.m_bStockByStock) return 1;
  const int stocks = (int)m_runCodes.size();
  int n = m_Model.m_nMaxBuyStocks;
  if (stocks > 0 && stocks < n) n = stocks;
  return std::max(n, 1);
}

int CExchCalcMain::Buy(const CodeInfo* code, const StockDay* bars, int j, BOOL bFirst) {
  // Books a buy at the close and returns 1, or returns 0 if the date is invalid, there is no flow
  // or not one whole lot can be bought.
  if (!bars || !ValidDate(bars[j].m_lDate)) return 0;
  TDealFlowStock* flow = GetFlowFormCode(code);
  if (!flow) return 0;
  const int n = GetBuyDivisor();
  const double funds = GetAvailableFunds(code);
  double price = PriceOf(bars[j].m_lClosePrice);
  // Keeps the divisions below from dividing by zero or by a tiny price.
  if (price <= 0.0001) price = 1;
  TDealFlowItem* last = flow->LastItem();
  int shares = 0;
  if (!bFirst && last && last->m_nKind == DEAL_BUY) {
    // A repeated buy is sized by the last one: after 1000 shares at 10, a reduction of 20 percent
    // gives an amount of 8000, an increase gives 12000.
    const double previous = last->m_nVolume * last->m_dPrice;
    double amount = previous;
    switch (m_Buy.m_nRepeatMethod) {
      case 0:
        amount = 0;
        break;
      case 1:
        break;
      case 2:
        amount = previous * (1 - m_Buy.m_fRepeatPercent / 100);
        break;
      case 3:
        amount = previous * (1 + m_Buy.m_fRepeatPercent / 100);
        break;
      default:
        shares = (int)(previous / price);
        // -1 marks that the shares are already worked out, so the step after the switch leaves
        // them alone.
        amount = -1;
        break;
    }
    if (amount >= 0 && m_Buy.m_nRepeatMethod != 0)
      shares = amount < funds ? (int)(amount / price) : (int)(funds / price);
  } else {
    switch (m_Buy.m_nBuyMethod) {
      case 0:
        // Funds of 100000, a price of 10 and a split among 3 stocks give 3333 shares, which the
        // rounding below turns into 3300.
        shares = (int)(funds / price) / n;
        break;
      case 1:
        shares = (int)(funds * m_Buy.m_fBuyParam / 100 / n / price);
        break;
      case 2:
        // Methods 2 and 3 buy nothing unless the funds cover the full amount before the split,
        // rather than buying a smaller part.
        shares = funds < m_Buy.m_fBuyParam ? 0 : (int)(m_Buy.m_fBuyParam / n / price);
        break;
      case 3:
        shares = funds < price * m_Buy.m_fBuyParam ? 0 : (int)(m_Buy.m_fBuyParam / n);
        break;
      default:
        shares = 0;
        break;
    }
  }
  const int volume = shares / kLot * kLot;
  if (volume <= 0) return 0;
  auto* item = new TDealFlowItem;
  item->m_nKind = DEAL_BUY;
  item->m_nDate = bars[j].m_lDate;
  item->m_dPrice = price;
  item->m_nVolume = volume;
  flow->m_arFlow.Add(item);
  Book(price * volume, 1, code);
  flow->m_nVolume += volume;
  // The cost is kept without the fee, which Book takes from the cash and Sell includes in the
  // profit.
  flow->m_dCost += price * volume;
  if (bFirst) MarkHeld(code);
  return 1;
}

// Closes the whole position; partial sales do not exist. Without volume it returns 0, so a surplus
// call books nothing.
int CExchCalcMain::Sell(const CodeInfo* code, const StockDay* bars, int j, int nReason) {
  if (!bars || !ValidDate(bars[j].m_lDate)) return 0;
  TExchCaclResult* run = GetResult(-1);
  TDealFlowStock* flow = run ? GetFlowFormCode(code) : nullptr;
  if (!flow || flow->m_nVolume <= 0) return 0;
  // the bars held: the mean of the counters of this position's buys
  int periods = 0, buys = 0;
  // Walking back ends at the previous close, so only the buys of the current position count.
  for (INT_PTR i = flow->m_arFlow.GetSize() - 1; i >= 0 && flow->m_arFlow[i]->m_nKind == DEAL_BUY; i--) {
    periods += flow->m_arFlow[i]->m_nPeriods;
    buys++;
  }
  const double price = PriceOf(bars[j].m_lClosePrice);
  const int volume = flow->m_nVolume;
  auto* item = new TDealFlowItem;
  item->m_nKind = (short)nReason;
  item->m_nDate = bars[j].m_lDate;
  item->m_dPrice = price;
  item->m_nVolume = volume;
  // Both fees are deducted. With a fee rate of 0.01, buying for 10000 and selling for 12000 leaves
  // 11880 - 10100 = 1780.
  item->m_dProfit = price * volume * (1 - g_dFeeRate) - (1 + g_dFeeRate) * flow->m_dCost;
  // Whole bars only: two buys held 6 and 3 bars give 4.
  item->m_nPeriods = buys ? periods / buys : 0;
  flow->m_arFlow.Add(item);
  g_nLastFlowCount = (int)flow->m_arFlow.GetSize();
  flow->m_nVolume = 0;
  Book(price * volume, 0, code);
  // Reset after the profit has been worked out from it, so the next position starts at zero.
  flow->m_dCost = 0;
  UnmarkHeld(code);
  return 1;
}

// Kind 1 takes a buy's amount plus the fee, kind 2 sets the cash outright, and any other kind adds
// a sale's amount less the fee. Stock by stock the cash belongs to the flow; otherwise g_dCash is
// the purse and the flow merely follows.
void CExchCalcMain::Book(double amount, int nKind, const CodeInfo* code) {
  TDealFlowStock* flow = GetFlowFormCode(code);
  double change = 0;
  if (nKind == 1) change = -amount * (1 + g_dFeeRate);
  else if (nKind != 2) change = amount * (1 - g_dFeeRate);
  if (m_Model.m_bStockByStock) {
    if (!flow) return;
    if (nKind == 2) flow->m_dCash = amount;
    else flow->m_dCash += change;
    return;
  }
  if (nKind == 2) {
    g_dCash = amount;
    if (flow) flow->m_dCash = amount;
  } else {
    g_dCash += change;
    if (flow) flow->m_dCash += change;
  }
}

double CExchCalcMain::GetAvailableFunds(const CodeInfo* code) {
  // The fee is held back, so a buy within this sum cannot overdraw the cash: with 10000 and a rate
  // of 0.01, 9900 may be spent and costs 9999 with its fee.
  if (!m_Model.m_bStockByStock) return (1 - g_dFeeRate) * g_dCash;
  TDealFlowStock* flow = nullptr;
  if (code) {
    flow = GetFlowFormCode(code);
  } else if (TExchCaclResult* run = GetResult(-1)) {
    if (run->m_arFlows.GetSize()) flow = run->m_arFlows[run->m_arFlows.GetSize() - 1];
  }
  return flow ? (1 - g_dFeeRate) * flow->m_dCash : 0;
}

void CExchCalcMain::UpdateOpenBuys(const CodeInfo* code, const StockDay& bar) {
  TDealFlowStock* flow = GetFlowFormCode(code);
  if (!flow) return;
  for (INT_PTR i = flow->m_arFlow.GetSize() - 1; i >= 0; i--) {
    TDealFlowItem* item = flow->m_arFlow[i];
    // The walk ends at the last close, so earlier positions keep their counters.
    if (item->m_nKind != DEAL_BUY) break;
    item->m_nPeriods++;
    // The extremes are taken per buy, not per position: 1000 shares bought at 10 on a bar between
    // 9.8 and 10.5 give 500 and -200.
    const double up = (PriceOf(bar.m_lMaxPrice) - item->m_dPrice) * item->m_nVolume;
    const double down = (PriceOf(bar.m_lMinPrice) - item->m_dPrice) * item->m_nVolume;
    flow->m_dMaxFloatProfit = std::max(flow->m_dMaxFloatProfit, up);
    flow->m_dMaxFloatLoss = std::min(flow->m_dMaxFloatLoss, down);
  }
}

// Looks at later bars to see whether the signal would have paid. These counters serve the
// statistics and take no part in the decision to buy. A signal too near the end still counts as a
// signal but cannot count as a win.
void CExchCalcMain::RecordBuySignal(const CodeInfo* code, const StockDay* bars, int j, int nBars) {
  TDealFlowStock* flow = GetFlowFormCode(code);
  if (!flow || !bars) return;
  flow->m_nSignals++;
  const int c = bars[j].m_lClosePrice;
  if (j + 5 < nBars && c < bars[j + 5].m_lClosePrice) flow->m_nWin5++;
  if (j + 10 < nBars && c < bars[j + 10].m_lClosePrice) flow->m_nWin10++;
  if (j + 20 < nBars && c < bars[j + 20].m_lClosePrice) flow->m_nWin20++;
  const double target = m_Sell.m_fHoldPeriods;
  if (j + target < nBars) {
    // A holding time with a fraction is cut to whole bars.
    const int t = bars[j + (int)target].m_lClosePrice;
    if (c < t) {
      flow->m_nWinTarget++;
      // Measured against the later price, as the profit rule in IsSell does: from 1000 to 1100 it
      // is about 9.09 percent.
      if ((double)(t - c) * 100 / t > m_Sell.m_fStopProfit) flow->m_nSignalWins++;
    }
  }
}

void CExchCalcMain::SetFirstClose(const CodeInfo* code, const StockDay& bar) {
  if (!ValidDate(bar.m_lDate)) return;
  if (TDealFlowStock* flow = GetFlowFormCode(code)) flow->m_dFirstClose = PriceOf(bar.m_lClosePrice);
}

void CExchCalcMain::SetLastClose(const CodeInfo* code, const StockDay& bar, int nBars) {
  if (!ValidDate(bar.m_lDate)) return;
  if (TDealFlowStock* flow = GetFlowFormCode(code)) {
    flow->m_dLastClose = PriceOf(bar.m_lClosePrice);
    flow->m_nBars = nBars;
  }
}

BOOL CExchCalcMain::MayBuy(const TExchModel& model, const CodeInfo* code, int nBought) {
  // The number of buys per bar is limited unless the model buys all stocks.
  if (!model.m_bBuyAllStocks && nBought >= model.m_nMaxBuyStocks) return FALSE;
  // Below the holding limit any stock may be bought; at the limit only one that is already held,
  // which is a repeated buy.
  if (m_mapHeld.GetCount() < model.m_nMaxHoldStocks) return TRUE;
  return IsHeld(code);
}

void CExchCalcMain::MarkHeld(const CodeInfo* code) {
  // Only the presence of the key counts, not the text. Stock by stock there is no holding limit,
  // so the map stays unused.
  if (!m_Model.m_bStockByStock && code) m_mapHeld.SetAt(CodeKey(code), "H");
}

void CExchCalcMain::UnmarkHeld(const CodeInfo* code) {
  if (!m_Model.m_bStockByStock && code) m_mapHeld.RemoveKey(CodeKey(code));
}

BOOL CExchCalcMain::IsHeld(const CodeInfo* code) const {
  CString value;
  return !m_Model.m_bStockByStock && code && m_mapHeld.Lookup(CodeKey(code), value);
}

// ---- runs

void CExchCalcMain::AddRun(TExchCaclResult* run) {
  if (run) m_arResults.Add(run);
}

// -1 asks for the newest run. Other numbers are compared with the run's own index, not with its
// place in the array.
TExchCaclResult* CExchCalcMain::GetResult(int nIndex) const {
  if (nIndex == -1) return m_arResults.GetSize() ? m_arResults[m_arResults.GetSize() - 1] : nullptr;
  for (INT_PTR i = 0; i < m_arResults.GetSize(); i++)
    if (m_arResults[i] && m_arResults[i]->m_nIndex == nIndex) return m_arResults[i];
  return nullptr;
}

TCaclOneStockResult* CExchCalcMain::GetTotal(int nIndex) const {
  TExchCaclResult* run = GetResult(nIndex);
  return run ? &run->m_Total : nullptr;
}

CArray<TDealFlowStock*, TDealFlowStock*>* CExchCalcMain::GetFlows(int nIndex) const {
  TExchCaclResult* run = GetResult(nIndex);
  return run ? &run->m_arFlows : nullptr;
}

TDealFlowStock* CExchCalcMain::FindFlow(const CodeInfo* code) const {
  TExchCaclResult* run = GetResult(-1);
  if (!run || !code) return nullptr;
  for (INT_PTR i = 0; i < run->m_arFlows.GetSize(); i++)
    if (SameCode(run->m_arFlows[i]->m_Code, code)) return run->m_arFlows[i];
  return nullptr;
}

TExchCaclResult* CExchCalcMain::GetBest(int nKind) const {
  TExchCaclResult* best = nullptr;
  double top = -1000000;
  for (INT_PTR i = 0; i < m_arResults.GetSize(); i++) {
    TExchCaclResult* run = m_arResults[i];
    if (!run) continue;
    const double value = run->GetValue(nKind);
    // The first run is taken whatever its value, even below the starting bound. Among equal runs
    // the earliest stays.
    if (!best || value > top) {
      best = run;
      top = value;
    }
  }
  return best;
}

int CExchCalcMain::Compare(int i, int j, int nKind) const {
  TExchCaclResult* a = GetResult(i);
  TExchCaclResult* b = GetResult(j);
  // A missing first run gives 1 and a missing second one -1, before any values are compared.
  if (!a) return 1;
  if (!b) return -1;
  const double x = a->GetValue(nKind), y = b->GetValue(nKind);
  return x > y ? 1 : (x == y ? 0 : -1);
}

int CExchCalcMain::ComputeStatistics() {
  try {
    TExchCaclResult* run = GetResult(-1);
    if (!run) return 0;
    // Earlier results are dropped first, so a second call does not count the stocks twice.
    run->m_Total.DeleteStocks();
    for (INT_PTR i = 0; i < run->m_arFlows.GetSize(); i++) {
      auto* result = new (std::nothrow) TCaclOneStockResult;
      if (!result) continue;
      ComputeStockResult(*run->m_arFlows[i], *result);
      run->m_Total.m_arStocks.Add(result);
    }
    return SummariseResults(run->m_Total, m_Model.m_bStockByStock);
  } catch (...) {
    ExchLog(__LINE__, " other Exception: ");
  }
  return 0;
}

// Deletes all runs, which invalidates the pointers that GetResult, GetTotal, GetFlows and FindFlow
// have handed out. CaclMain calls it at the start of a job and Fail at a bad end.
int CExchCalcMain::ClearData() {
  try {
    for (INT_PTR i = 0; i < m_arResults.GetSize(); i++) delete m_arResults[i];
    m_arResults.RemoveAll();
    return 1;
  } catch (...) {
    ExchLog(__LINE__, "CExchCalcMain::ClearData other Exception: ");
  }
  return 0;
}
