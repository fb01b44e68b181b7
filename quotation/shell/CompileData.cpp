#include "quotation/shell/CompileData.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/RequestBatch.h"
#include "quotation/datalink/StoreLock.h"
#include "quotation/kline/FormulaBridge.h"
#include "formulary/engine/DrawItem.h"
#include "formulary/engine/LineRecords.h"
#include "quotation/shell/CalcWorkers.h"
#include "quotation/shell/FrameMarketCommands.h"
#include "quotation/shell/FrameServices.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/FinanceData.h"
#include "quotation/foundation/stocks/StockManager.h"

namespace compiledata {
const char* const AllBlocksName = "所有板块";
const char* const AlarmSoundFile = "AlarmSound.wav";

bool IsAnalysisReportCode(uint32_t code) {
  return code == 29881 || code == 29882 || code == 29907 || code == 29908 || (code >= 29924 && code <= 29928);
}

int ReportDisplayKind(uint32_t command) {
  if (command >= 29875 && command <= 29879) return 137;
  if (command == 29881) return 134;
  if (command == 29883 || command == 29907) return 144;
  if (command == 29908) return 135;
  if (command >= 29924 && command <= 29927) return 136;
  return -1;
}
}  // namespace compiledata

using namespace compiledata;

namespace {
// The block manager's mode that picks a block for a window.
constexpr int BlockPickModeOfTheManager = 64;

// Progress dialog modes: the report calculation, the analysis reports and
// the block statistics.
constexpr int ReportMode = 3;
constexpr int AnalysisReportMode = 6;
constexpr int BlockMode = 4;
// Block progress values from 100 up belong to the block phase.
constexpr int BlockPhase = 100;
// Fields of the report calculation's progress record.
constexpr int ProgressStepsField = 6;
constexpr int ProgressCurrentField = 7;

CompileDataHost& DefaultHost() { return ProgramCompileDataHost(); }
CompileDataHost* g_host = nullptr;

CompileDataHost& Host() { return g_host ? *g_host : DefaultHost(); }

UINT CompileDataMessage() { return RegisteredMessage(MessageId::CompileData); }

LRESULT SendToWindow(HWND window, WPARAM code, LPARAM lParam) {
  if (!window || !::IsWindow(window)) return 0;
  return ::SendMessage(window, CompileDataMessage(), code, lParam);
}

bool HasCombinedCondition(const UnionSelCondition* combined) {
  if (!combined || !combined->m_pMembers) return false;
  for (INT_PTR i = 0; i < combined->m_pMembers->GetSize(); i++)
    if (combined->m_pMembers->GetAt(i) && combined->m_pMembers->GetAt(i)->m_pConditions->GetSize() > 0) return true;
  return false;
}

LRESULT Pointer(const void* pointer) { return reinterpret_cast<LRESULT>(pointer); }

template <class T>
T* As(LPARAM lParam) {
  return reinterpret_cast<T*>(lParam);
}

void ShowSelectedStocks(HWND frame, const std::vector<StockUserInfo*>& stocks, const CString& block);

// The section names (no section) or key names of a section of an ini file.
std::vector<CString> IniNames(const char* section, const CString& file) {
  std::vector<char> buffer(65536, 0);
  DWORD length = section ? GetPrivateProfileStringA(section, nullptr, "", buffer.data(), buffer.size(), file)
                         : GetPrivateProfileSectionNamesA(buffer.data(), buffer.size(), file);
  std::vector<CString> names;
  for (DWORD at = 0; at < length && buffer[at];) {
    names.emplace_back(&buffer[at]);
    at += static_cast<DWORD>(strlen(&buffer[at])) + 1;
  }
  return names;
}

std::unique_ptr<BlockInfo> LoadBlock(const CString& name) {
  auto block = std::make_unique<BlockInfo>();
  block->name = name;
  GetPublicData()->LoadBlockStocks(&block->stocks, name, false, nullptr, nullptr);
  return block;
}

}  // namespace

LRESULT CompileDataHost::OpenKeyboardWizard(HWND window, char key) {
  return static_cast<LRESULT>(qshell::OpenKeyboardWizardAt(window, key));
}

void CompileDataHost::SendQuoteRequests(const std::vector<StockUserInfo*>& stocks) {
  RequestList requests;
  LengthList lengths;
  PostRequestPackets(AdvanceRequestSerial(1), requests, lengths, stocks, BatchFlag::SendNow);
}

int32_t CompileDataHost::Today() {
  CTime now = CTime::GetCurrentTime();
  return now.GetYear() * 10000 + now.GetMonth() * 100 + now.GetDay();
}

CCompileDataService::CCompileDataService() = default;

namespace {

// The lists of records the service keeps, and whether an entry that is no
// longer listed stays (as none) to keep the places of the others.
template <class Visit>
void ForEachKeptList(std::vector<StockUserInfo*>& selected, std::vector<std::unique_ptr<BlockTypeInfo>>& categories,
                     Visit visit) {
  visit(selected, false);
  for (const auto& category : categories) {
    if (!category) continue;
    visit(category->stocks, true);
    for (const auto& block : category->blocks)
      if (block) visit(block->stocks, false);
  }
}

}  // namespace

void CCompileDataService::NoteListedStocks(const ListedStocks& listed) {
  noted_.clear();
  ForEachKeptList(selected_, categories_,
                  [&](std::vector<StockUserInfo*>& list, bool) { NoteListedEntries(list, listed, noted_); });
}

void CCompileDataService::RefindListedStocks() {
  std::vector<NotedStock> noted;
  noted.swap(noted_);
  // only the lists still kept; those released since the start are gone
  std::unordered_map<std::vector<StockUserInfo*>*, bool> kept;
  ForEachKeptList(selected_, categories_,
                  [&kept](std::vector<StockUserInfo*>& list, bool keepPlaces) { kept[&list] = keepPlaces; });
  std::unordered_set<std::vector<StockUserInfo*>*> dropped;
  for (const NotedStock& entry : noted) {
    auto list = kept.find(entry.list);
    if (list == kept.end() || !RefindNotedEntry(entry)) continue;
    if (!(*entry.list)[entry.index] && !list->second) dropped.insert(entry.list);
  }
  for (std::vector<StockUserInfo*>* list : dropped)
    list->erase(std::remove(list->begin(), list->end(), nullptr), list->end());
}

LRESULT CCompileDataService::OnCompileData(CWnd* frame, WPARAM wParam, LPARAM lParam) {
  const uint32_t code = static_cast<uint32_t>(wParam);
  if (IsAnalysisReportCode(code)) return OnAnalysisReport(frame, wParam, lParam);
  switch (code) {
    case HostList:
      return Pointer(&GetPublicData()->GetSharedObjects());
    case StockRange:
      // a window of the formula library (its range is asked with code 3),
      // else the areas themselves
      if (lParam && ::IsWindow(reinterpret_cast<HWND>(lParam)))
        Host().RunRangeDialog(CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), 0, nullptr);
      else if (auto* areas = As<std::vector<std::unique_ptr<StockArea>>>(lParam))
        Host().RunRangeDialog(frame, 0, areas);
      return 0;
    case BlockManager:
      // a selection's "选入板块": the block manager picks a block for the
      // window that asked, which it is told by its code 2
      if (lParam && ::IsWindow(reinterpret_cast<HWND>(lParam)))
        if (const auto& run = qshell::GetMarketPageServices().runToolDialog)
          run("CDlgBlockManager", CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), BlockPickModeOfTheManager);
      return 0;
    case ConditionSelection:
    case IndicatorSelection:
    case SelectionBatch:
      return OnSelection(frame, wParam, lParam);
    case ShowStocks:
      // the instruments a strategy of the intelligent selection picked
      if (const auto* picked = As<const CArray<StockUserInfo*, StockUserInfo*>>(lParam)) {
        std::vector<StockUserInfo*> stocks;
        for (INT_PTR i = 0; i < picked->GetSize(); ++i)
          if (picked->GetAt(i)) stocks.push_back(picked->GetAt(i));
        ShowSelectedStocks(frame ? frame->GetSafeHwnd() : nullptr, stocks, CString());
      }
      return 0;
    case SelectionGone:
      // a dialog that goes takes its run with it
      if (selectionDialog_ && Host().FormulaWorkerRunning() && !selectionResults_) Host().RequestFormulaWorkerStop();
      selectionDialog_ = nullptr;
      return 0;
    case StockOfCode:
    case StockOfCodeInfo:
      return OnStockOfCode(lParam);
    case FindStockByCode:
      return OnFindStockByCode(lParam);
    case StockPriceUnit:
      return lParam ? std::max(1, GetPriceUnit(As<CodeInfo>(lParam))) : 0;
    case StockDecimals:
      return lParam ? static_cast<LRESULT>(static_cast<int16_t>(GetPriceDecimals(As<CodeInfo>(lParam)))) : 0;
    case KindPriceUnit:
      return OnKindPriceUnit(lParam);
    case FinanceRecord:
      return lParam ? Pointer(FindHisFinanceData(As<CodeInfo>(lParam))) : 0;
    case QuoteSnapshot:
      return OnQuoteSnapshot(lParam);
    case DayHistory:
      return OnDayHistory(lParam);
    case ExRightsRecords:
      // a code without events gets its empty entry
      return lParam ? Pointer(FindChuQuanArray(As<CodeInfo>(lParam))) : 0;
    case FixedTwo:
      return 2;
    case FixedOne:
      return 1;
    case StopFormulaWorker:
      return OnStopFormulaWorker();
    case BlockCategories:
      return OnBlockCategories(lParam);
    case StartBlockStatistics:
      return OnStartBlockStatistics(frame, lParam);
    case EndBlockStatistics:
      return OnEndBlockStatistics();
    case BlockProgress:
      return OnBlockProgress(lParam);
    case BlockProgressDialog:
      return OnBlockProgressDialog(lParam);
    case BlockResult:
      return OnBlockResult(frame, lParam);
    case ImportProgress:
      return OnImportProgress(lParam);
    case StartReport:
      return OnStartReport(frame, lParam);
    case ReportProgress:
      return OnReportProgress(lParam);
    case EndReport:
      return OnEndReport();
    case CancelReport:
      return OnCancelReport();
    case SingleCalc:
      return Host().RunSingleCalc(reinterpret_cast<void*>(lParam));
    case ExchDataService:
      return Pointer(Host().ExchData());
    case CopyFormulaValue:
      return OnCopyFormulaValue(lParam);
    case FreeFormulaValue:
      return OnFreeFormulaValue(lParam);
    case compiledata::BlockAnalysisWindow:
      blockWindow_ = reinterpret_cast<HWND>(lParam);
      return 0;
    case ListAllBlocks:
      return lParam ? (OnListBlocks(AllBlocks, reinterpret_cast<HWND>(lParam), 0), 0) : 0;
    case ListUserBlocks:
      return OnListBlocks(UserBlocks, blockListWindow_, CategoryLoaded);
    case BlockListWindow:
      blockListWindow_ = reinterpret_cast<HWND>(lParam);
      return 0;
    case CopyBlockStocks:
      return OnCopyBlockStocks(lParam);
    case CountBlockStocks:
      return OnCountBlockStocks(lParam);
    case LoadBlockStocks:
      return OnLoadBlockStocks(lParam);
    case CollectPageStocks:
      return OnCollectPageStocks(frame, lParam);
    case StartAlarms:
      return OnStartAlarms(frame, lParam);
    case StopAlarms:
      return OnStopAlarms(lParam);
    case AlarmHit:
      return OnAlarmHit(lParam);
    case AlarmManagerWindow:
      if (lParam) alarmManager_ = reinterpret_cast<HWND>(lParam);
      return 0;
    case StopAlarmSound:
      return OnStopAlarmSound();
    case ShowAlarmManager:
      return OnShowAlarmManager(frame);
    case SelectStockAreas:
      return OnSelectStockAreas(lParam);
    case CurrentStock:
      return OnCurrentStock(frame);
    case IntervalReport:
      return OnIntervalReport(frame, lParam);
    case AlarmListSwitch:
      return OnAlarmListSwitch(lParam);
    case ShowAlarmList:
      return OnShowAlarmList(lParam);
    case AlarmSettings:
      return OnAlarmSettings(frame, lParam);
    case AlarmListQuotes:
    case AlarmListQuotesAgain:
      return OnAlarmListQuotes();
    case SetCurrentCode:
      return OnSetCurrentCode(lParam);
    case KeyboardWizard:
      return OnKeyboardWizard(lParam);
    default:
      // Codes the program does not serve, or serves elsewhere, change
      // nothing.
      return 0;
  }
}

// ---- formula value records

// The record is the engine's drawing record of a cell (its four flag bytes,
// a price, a host text, a count and the host array of sub-values), copied
// and freed by the program's host allocator, the one the formula library
// was given with the host list, so either side may free what the other made.
LRESULT CCompileDataService::OnCopyFormulaValue(LPARAM lParam) {
  if (!lParam) return 0;
  formulabridge::EnsureEngine();
  return Pointer(formulabridge::HostAllocate(lParam, kHostDrawItem));
}

LRESULT CCompileDataService::OnFreeFormulaValue(LPARAM lParam) {
  if (!lParam) return 0;
  formulabridge::EnsureEngine();
  formulabridge::HostRelease(As<void>(lParam), kHostDrawItem);
  return 0;
}

// ---- instruments

LRESULT CCompileDataService::OnStockOfCode(LPARAM lParam) {
  if (!lParam) return 0;
  const CodeInfo* code = As<CodeInfo>(lParam);
  // a code type that names no market (the intelligent selection takes the
  // first letter of the code it reads back for one) is looked up by the
  // code alone, not answered with the default entry
  const uint16_t type = static_cast<uint16_t>(code->type);
  if (type != 0 && (type & 0xF000) == 0 && code->code[0]) {
    char text[7] = {0};
    strncpy(text, code->code, 6);
    if (StockUserInfo* found = FindStockAnyMarket(text, 0, FindFlag::Code)) return Pointer(found);
  }
  return Pointer(GetStockByCodeInfo(code, 1));
}

LRESULT CCompileDataService::OnFindStockByCode(LPARAM lParam) {
  const char* const* text = As<const char* const>(lParam);
  if (!text || !*text) return 0;
  char code[7] = {0};
  strncpy(code, *text, 6);
  // an unknown code is none: a formula naming it reads no other
  // instrument's data
  return Pointer(FindStockAnyMarket(code, 0, FindFlag::Code));
}

LRESULT CCompileDataService::OnQuoteSnapshot(LPARAM lParam) {
  const char* text = As<const char>(lParam);
  if (!text) return 0;
  char code[7] = {0};
  strncpy(code, text, 6);
  StockUserInfo* found = FindStockAnyMarket(code, 0, FindFlag::Code);
  if (!found) return 0;
  snapshot_ = store::StockSnapshot();
  // an install on a worker thread writes the market's files meanwhile
  std::lock_guard<std::recursive_mutex> files(store::StoreFilesLock());
  return store::GetStockSnapshot(found->codeInfo, snapshot_) ? Pointer(&snapshot_) : 0;
}

LRESULT CCompileDataService::OnDayHistory(LPARAM lParam) {
  // the data source's record: a 20-byte head, then the instrument's CodeInfo
  history_.clear();
  historyList_ = DayList();
  if (!lParam) return 0;
  std::lock_guard<std::recursive_mutex> files(store::StoreFilesLock());
  CQVDisk disk;
  if (!disk.ReadAllHistory(reinterpret_cast<const void*>(lParam), history_) || history_.empty()) return 0;
  historyList_.bars = history_.data();
  historyList_.count = static_cast<int32_t>(history_.size());
  return Pointer(&historyList_);
}

LRESULT CCompileDataService::OnKindPriceUnit(LPARAM lParam) {
  int unit = GetKindPriceUnit(static_cast<short>(LOWORD(lParam)));
  return unit > 0 ? unit : 1;
}

// ---- blocks

LRESULT CCompileDataService::OnListBlocks(int kind, HWND window, WPARAM answerCode) {
  blockNames_.RemoveAll();
  GetPublicData()->GetBlockNames(kind, &blockNames_, nullptr);
  if (window) SendToWindow(window, answerCode, Pointer(&blockNames_));
  return static_cast<LRESULT>(blockNames_.GetSize());
}

LRESULT CCompileDataService::OnCopyBlockStocks(LPARAM lParam) {
  BlockRequest* request = As<BlockRequest>(lParam);
  if (!request || !request->name || !request->stocks) return 0;
  std::vector<StockUserInfo*> stocks;
  GetPublicData()->LoadBlockStocks(&stocks, request->name, false, nullptr, nullptr);
  if (stocks.size() > request->stocks->size()) return 0;
  std::copy(stocks.begin(), stocks.end(), request->stocks->begin());
  return 1;
}

LRESULT CCompileDataService::OnCountBlockStocks(LPARAM lParam) {
  const char* name = As<const char>(lParam);
  if (!name) return 0;
  std::vector<StockUserInfo*> stocks;
  return GetPublicData()->LoadBlockStocks(&stocks, name, false, nullptr, nullptr);
}

LRESULT CCompileDataService::OnLoadBlockStocks(LPARAM lParam) {
  BlockRequest* request = As<BlockRequest>(lParam);
  if (!request || !request->name || !request->stocks) return 0;
  request->stocks->clear();
  return GetPublicData()->LoadBlockStocks(request->stocks, request->name, false, nullptr, nullptr);
}

LRESULT CCompileDataService::OnCollectPageStocks(CWnd* frame, LPARAM lParam) {
  CWnd* page = Host().ActivePage(frame);
  if (!page) return 0;
  pageStocks_.clear();
  if (StockUserInfo* stock = Host().CurrentStock(page)) pageStocks_.push_back(stock);
  HWND window = lParam == -1 ? nullptr : reinterpret_cast<HWND>(lParam);
  if (!pageStocks_.empty() && window) SendToWindow(window, 0, Pointer(&pageStocks_));
  return static_cast<LRESULT>(pageStocks_.size());
}

LRESULT CCompileDataService::OnSelectStockAreas(LPARAM lParam) {
  auto* areas = As<std::vector<std::unique_ptr<StockArea>>>(lParam);
  if (!areas) return 0;
  selected_ = Host().ResolveStockAreas(*areas);
  return Pointer(&selected_);
}

namespace {
bool WriteSelectionBlock(const CString& path, const std::vector<StockUserInfo*>& stocks) {
  CFile file;
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite)) return false;
  const int32_t magic = 888;
  file.Write(&magic, sizeof magic);
  for (StockUserInfo* stock : stocks)
    if (stock) file.Write(&stock->codeInfo, sizeof(CodeInfo));
  return true;
}

// Selected instruments: written as the block "条件选股" (and the target
// block a request named) and shown by the frame on the market quote page.
void ShowSelectedStocks(HWND frame, const std::vector<StockUserInfo*>& stocks, const CString& block) {
  if (stocks.empty()) return;
  const CString folder = GetSystemPath(FolderKind::Block);
  if (!WriteSelectionBlock(folder + "条件选股.blk", stocks)) return;
  if (!block.IsEmpty()) WriteSelectionBlock(folder + block + ".blk", stocks);
  CompileDragData drag;
  drag.Reset();
  drag.SetName("条件选股");
  if (frame && ::IsWindow(frame))
    ::SendMessage(frame, RegisteredMessage(MessageId::CompileDragData), qshell::DragAction::Block,
                  reinterpret_cast<LPARAM>(&drag));
}
}  // namespace

// The receiver of an indicator selection's reports: the selected
// instruments, shown at the end (`ShowSelectedStocks`).
class SelectionResultWindow : public CWnd {
 public:
  SelectionResultWindow(HWND frame, const CString& block) : frame_(frame), block_(block) {
    CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, CRect(0, 0, 0, 0), nullptr, 0);
  }
  ~SelectionResultWindow() override {
    if (GetSafeHwnd()) DestroyWindow();
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != CompileDataMessage()) return CWnd::WindowProc(message, wParam, lParam);
    if (wParam == indicators::CalcReportCode::Progress && lParam) {
      const auto* progress = reinterpret_cast<const indicators::CalcProgress*>(lParam);
      if (progress->result && progress->result->item)
        stocks_.push_back(static_cast<StockUserInfo*>(const_cast<void*>(progress->result->item)));
    } else if (wParam == indicators::CalcReportCode::End) {
      ShowSelectedStocks(frame_, stocks_, block_);
      stocks_.clear();
    }
    return 0;
  }

 private:
  HWND frame_;
  CString block_;
  std::vector<StockUserInfo*> stocks_;
};

// The receiver of the ranking the condition dialog asks for in its sorting
// mode (a technical sort by the dialog's indicator line): it tells the
// dialog the run's progress, keeps each instrument's value of the ranked
// line and, at the run's end, hands the dialog every instrument as its
// results, the largest value first and those without a value last in the
// order of the run, before the end itself. The instruments are kept by
// their codes (a rebuild of the market lists may run meanwhile) and looked
// up again when they are handed over.
class SelectionRankingWindow : public CWnd {
 public:
  SelectionRankingWindow(HWND dialog, const SingleSelCondition& ranked) : dialog_(dialog) {
    column_ = ranked.m_strName;
    if (!ranked.m_strLine.IsEmpty()) column_ += "." + ranked.m_strLine;
    CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, CRect(0, 0, 0, 0), nullptr, 0);
  }
  ~SelectionRankingWindow() override {
    if (GetSafeHwnd()) DestroyWindow();
  }

  // The ranked line's value in a report's holders: the column of the line,
  // else the first column of the sort item.
  static bool RankedValue(const indicators::CalcResultBlock& result, const CString& column, double* value) {
    if (!result.holders) return false;
    const indicators::FormulaIndicatorSortResult* first = nullptr;
    int32_t firstId = 0;
    for (const indicators::FormulaIndicatorSortResult* holder : *result.holders) {
      if (!holder) continue;
      for (const auto& entry : holder->Columns()) {
        if (!entry) continue;
        if (!first) {
          first = holder;
          firstId = entry->id;
        }
        if (entry->name.CompareNoCase(column) != 0) continue;
        first = holder;
        firstId = entry->id;
        break;
      }
    }
    const indicators::QelDrawData* found = first ? first->FindValue(firstId) : nullptr;
    if (!found || found->value.m_dValue == kNoValue) return false;
    *value = found->value.m_dValue;
    return true;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != CompileDataMessage()) return CWnd::WindowProc(message, wParam, lParam);
    if (wParam == indicators::CalcReportCode::Progress && lParam) {
      const auto* progress = reinterpret_cast<const indicators::CalcProgress*>(lParam);
      const auto* stock = progress->result ? static_cast<const StockUserInfo*>(progress->result->item) : nullptr;
      if (stock) {
        Entry entry{stock->codeInfo, false, 0.0};
        entry.valued = RankedValue(*progress->result, column_, &entry.value);
        entries_.push_back(entry);
      }
      // the dialog's progress; its results come at the end
      indicators::CalcProgress told = *progress;
      told.selected = 0;
      told.current = nullptr;
      told.result = nullptr;
      SendToWindow(dialog_, indicators::CalcReportCode::Progress, reinterpret_cast<LPARAM>(&told));
    } else if (wParam == indicators::CalcReportCode::End) {
      std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        if (a.valued != b.valued) return a.valued;
        return a.valued && a.value > b.value;
      });
      std::vector<StockUserInfo*> ranked;
      for (const Entry& entry : entries_)
        if (StockUserInfo* stock = GetStockByCodeInfo(&entry.code, 0)) ranked.push_back(stock);
      entries_.clear();
      for (size_t i = 0; i < ranked.size(); ++i) {
        indicators::CalcResultBlock result;
        result.item = ranked[i];
        indicators::CalcProgress told;
        told.selected = static_cast<int32_t>(i + 1);
        told.current = ranked[i];
        told.total = static_cast<int32_t>(ranked.size());
        told.index = static_cast<int32_t>(i + 1);
        told.result = &result;
        SendToWindow(dialog_, indicators::CalcReportCode::Progress, reinterpret_cast<LPARAM>(&told));
      }
      SendToWindow(dialog_, indicators::CalcReportCode::End, lParam);
    }
    return 0;
  }

 private:
  struct Entry {
    CodeInfo code;
    bool valued;
    double value;
  };
  HWND dialog_;
  CString column_;
  std::vector<Entry> entries_;
};

CCompileDataService::~CCompileDataService() = default;

// The formula library's condition selection, selection by indicator and
// intelligent selection: its request (the engine's record) becomes the
// calculation's on copies of its conditions and range, over the
// instruments of the range (every listed instrument without one). The run
// reports to the selection dialog that runs, or, for the selection by
// indicator, whose dialog ends at once, to the program's own receiver.
LRESULT CCompileDataService::OnSelection(CWnd* frame, WPARAM code, LPARAM lParam) {
  // the condition selection and the batch need their published dialog
  auto* dialog = static_cast<CWnd*>(selectionDialog_);
  if (code != IndicatorSelection && (!dialog || !::IsWindow(dialog->GetSafeHwnd()))) return 0;
  const auto* request = As<const ConditionCalcRequest>(lParam);
  if (!request || Host().FormulaWorkerRunning()) return 0;
  // the condition dialog's sorting mode ranks by its single condition's line
  const bool ranking =
      code == ConditionSelection && (request->m_wFlags & indicators::CalcFlag::TechSort) && request->m_pSingle;
  HWND notify = nullptr;
  selectionRanking_.reset();
  if (code == IndicatorSelection) {
    const CString block = request->m_pBlockName ? *request->m_pBlockName : CString();
    selectionResults_ = std::make_unique<SelectionResultWindow>(frame ? frame->GetSafeHwnd() : nullptr, block);
    notify = selectionResults_->GetSafeHwnd();
  } else if (ranking) {
    selectionResults_.reset();
    selectionRanking_ = std::make_unique<SelectionRankingWindow>(dialog->GetSafeHwnd(), *request->m_pSingle);
    notify = selectionRanking_->GetSafeHwnd();
  } else {
    notify = dialog->GetSafeHwnd();
    selectionResults_.reset();
  }
  if (!notify || !::IsWindow(notify)) return 0;
  selectionSingle_.reset();
  selectionCombined_.reset();
  if (request->m_pSingle) {
    selectionSingle_ = std::make_unique<SingleSelCondition>();
    selectionSingle_->Copy(request->m_pSingle);
  }
  if (request->m_pCombined) {
    selectionCombined_ = std::make_unique<UnionSelCondition>();
    selectionCombined_->Copy(request->m_pCombined);
  }
  selectionRanges_.clear();
  if (request->m_pRanges)
    for (const auto& area : *request->m_pRanges)
      if (area) selectionRanges_.push_back(std::make_unique<StockArea>(*area));
  indicators::FormulaCalcRequest& run = selectionRequest_;
  run = indicators::FormulaCalcRequest();
  run.flags = code == SelectionBatch ? indicators::CalcFlag::IntelligentSelect : request->m_wFlags;
  // a combined condition of the selection by indicator goes before its
  // single one
  if (code == IndicatorSelection && HasCombinedCondition(selectionCombined_.get()))
    run.flags &= static_cast<uint16_t>(~indicators::CalcFlag::Single);
  run.range = &selectionRanges_;
  run.single = selectionSingle_.get();
  run.groups = selectionCombined_.get();
  run.rangeEnd = request->m_nEndDate;
  run.rangeStart = request->m_nStartDate;
  if (ranking) {
    // one sort item, no formula columns; an end date after the last stored
    // day (the dialog's today) ranks by the last day
    run.flags =
        static_cast<uint16_t>((run.flags & ~indicators::CalcFlag::Single) | indicators::CalcFlag::EndAtInsertPosition);
    selectionColumns_ = indicators::FormulaColumns();
    selectionColumns_.sortItems.push_back(selectionSingle_.get());
    run.columns = &selectionColumns_;
  }
  std::vector<StockUserInfo*> stocks;
  if (!selectionRanges_.empty()) {
    stocks = Host().ResolveStockAreas(selectionRanges_);
  } else {
    for (CQVBourseInfo* market : AllBourseInfo())
      for (int i = 0; market && i < market->GetStockCount(); ++i)
        if (StockUserInfo* stock = market->GetStock(i)) stocks.push_back(stock);
  }
  return Host().StartSelectionWorker(run, stocks, notify) ? 1 : 0;
}

LRESULT CCompileDataService::OnCurrentStock(CWnd* frame) {
  CWnd* page = Host().ActivePage(frame);
  return page ? Pointer(Host().CurrentStock(page)) : 0;
}

// ---- calculations and progress

LRESULT CCompileDataService::OnStopFormulaWorker() {
  if (Host().FormulaWorkerRunning()) Host().RequestFormulaWorkerStop();
  return 0;
}

void CCompileDataService::ShowReportProgress(CWnd* frame, int mode) {
  if (!reportProgress_ || !reportProgress_->IsWindow()) {
    reportProgress_.reset();
    reportProgress_ = Host().CreateReportProgress(frame);
  }
  if (!reportProgress_) return;
  reportProgress_->SetText("进行中...");
  reportProgress_->SetMode(mode);
}

LRESULT CCompileDataService::OnStartReport(CWnd* frame, LPARAM lParam) {
  if (lParam && Host().StartReportWorker(reinterpret_cast<void*>(lParam), frame)) {
    ShowReportProgress(frame, ReportMode);
    return 1;
  }
  return OnCompileData(frame, EndReport, 0);
}

LRESULT CCompileDataService::OnReportProgress(LPARAM lParam) {
  const int32_t* record = As<const int32_t>(lParam);
  if (!record || !reportProgress_ || !reportProgress_->IsWindow()) return 0;
  const int32_t steps = record[ProgressStepsField], current = record[ProgressCurrentField];
  if (steps == 0) return 0;
  CString text;
  text.Format("进行中: %i / %i", current, steps);
  reportProgress_->SetText(text);
  reportProgress_->SetPosition(static_cast<double>(current) / steps);
  return 0;
}

LRESULT CCompileDataService::OnEndReport() {
  reportProgress_.reset();
  return 0;
}

LRESULT CCompileDataService::OnCancelReport() {
  if (!reportProgress_ || !reportProgress_->IsWindow()) return 0;
  reportProgress_->MarkCancelled();
  // the report that asked may go only once its run has ended, not only been
  // asked to, as the run reads the report's rows: until then it stays
  return Host().FormulaWorkerRunning() ? 0 : 1;
}

LRESULT CCompileDataService::OnAnalysisReport(CWnd* frame, WPARAM code, LPARAM lParam) {
  CWnd* page = Host().ActivePage(frame);
  if (!page || !Host().IsReportAnalysisPage(page)) {
    if (frame) frame->SendMessage(WM_COMMAND, code, 0);
    page = Host().OpenReportAnalysisPageFor(frame, code);
    if (!page || !Host().IsReportAnalysisPage(page)) return 0;
  }
  CWnd* grid = Host().ReportGridFor(page, code);
  if (!grid) return 0;
  LRESULT request = grid->SendMessage(CompileDataMessage(), code, lParam);
  if (!request) return 0;
  if (!Host().StartAnalysisReportWorker(reinterpret_cast<void*>(request), frame, grid)) {
    // the report counts itself running once it handed out its request: a
    // run that never started ends for it here
    grid->SendMessage(CompileDataMessage(), indicators::CalcReportCode::End, 0);
    return 0;
  }
  ShowReportProgress(frame, AnalysisReportMode);
  return 1;
}

// ---- alarms

LRESULT CCompileDataService::OnStartAlarms(CWnd* frame, LPARAM lParam) {
  return Host().StartAlarmWorker(reinterpret_cast<void*>(lParam), frame) ? 0 : 1;
}

LRESULT CCompileDataService::OnStopAlarms(LPARAM lParam) {
  if (lParam == 0) Host().RequestAlarmWorkerStop();
  Host().TellAlarmNotice(1);
  return 0;
}

LRESULT CCompileDataService::OnAlarmHit(LPARAM lParam) {
  if (!lParam) return -1;
  LRESULT answer = SendToWindow(alarmManager_, AlarmToManager, lParam);
  if ((LOWORD(answer) & AlarmWantsSound) && !alarmSound_) {
    Host().PlaySoundLoop(GetSystemPath(FolderKind::Setting) + AlarmSoundFile);
    alarmSound_ = true;
  }
  Host().TellAlarmNotice(0);
  return answer & AlarmAnswerFlag;
}

LRESULT CCompileDataService::OnStopAlarmSound() {
  if (alarmSound_) {
    Host().StopSound();
    alarmSound_ = false;
  }
  return 0;
}

LRESULT CCompileDataService::OnShowAlarmManager(CWnd* frame) {
  if (alarmManager_ && ::IsWindow(alarmManager_) && ::IsWindowVisible(alarmManager_))
    SendToWindow(alarmManager_, RaiseAlarmManager, 0);
  else if (frame) frame->SendMessage(WM_COMMAND, OpenAlarmManagerCommand, 0);
  return 0;
}

// ---- the alarm list

LRESULT CCompileDataService::OnAlarmListSwitch(LPARAM lParam) {
  CWnd* list = Host().AlarmList(true);
  if (!list || !::IsWindow(list->GetSafeHwnd())) return 0;
  if (lParam == 1) {
    SendToWindow(list->GetSafeHwnd(), AlarmsOn, 0);
    Host().TellAlarmNotice(0);
  } else if (lParam == 0) {
    SendToWindow(list->GetSafeHwnd(), AlarmsOff, 0);
  }
  return 0;
}

LRESULT CCompileDataService::OnShowAlarmList(LPARAM lParam) {
  CWnd* list = Host().AlarmList(true);
  if (!list || !::IsWindow(list->GetSafeHwnd())) return 0;
  if (lParam == 1 || Host().AlarmListPopsUp()) list->ShowWindow(SW_SHOW);
  else Host().TellAlarmNotice(0);
  return 0;
}

LRESULT CCompileDataService::OnAlarmSettings(CWnd* frame, LPARAM lParam) {
  CWnd* list = Host().AlarmList(true);
  if (!list || !::IsWindow(list->GetSafeHwnd())) return 0;
  CWnd* parent = lParam ? CWnd::FromHandle(reinterpret_cast<HWND>(lParam)) : frame;
  Host().RunAlarmSettings(parent, list);
  return 0;
}

LRESULT CCompileDataService::OnAlarmListQuotes() {
  // the list's instruments receive live quotes
  CWnd* list = Host().AlarmList(false);
  alarmStocks_.clear();
  if (list && ::IsWindow(list->GetSafeHwnd()))
    SendToWindow(list->GetSafeHwnd(), AlarmListInstruments, Pointer(&alarmStocks_));
  alarmStocks_.erase(std::remove(alarmStocks_.begin(), alarmStocks_.end(), nullptr), alarmStocks_.end());
  if (!alarmStocks_.empty()) Host().SendQuoteRequests(alarmStocks_);
  return 1;
}

LRESULT CCompileDataService::OnSetCurrentCode(LPARAM lParam) {
  const char* const* text = As<const char* const>(lParam);
  if (text && *text) currentCode_.Format("%s", *text);
  return OnAlarmListQuotes();
}

// ---- the keyboard wizard

LRESULT CCompileDataService::OnKeyboardWizard(LPARAM lParam) {
  const auto* request = As<const KeyboardWizardRequest>(lParam);
  if (!request || !request->message) return 0;
  auto held = [](int key) { return (::GetKeyState(key) & 0x8000) != 0; };
  const MSG& message = *request->message;
  const bool plain = !held(VK_MENU) && !held(VK_SHIFT) && !held(VK_CONTROL);
  // a character is itself; a key's keypad codes become digits
  const char key =
      message.message == WM_CHAR
          ? (plain && message.wParam <= 127 ? static_cast<char>(message.wParam) : 0)
          : qshell::WizardKeyForMessage(message.message, static_cast<UINT>(message.wParam), !plain, false, false);
  // a plain letter or digit only
  if (!((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z'))) return 0;
  return Host().OpenKeyboardWizard(request->window, key);
}

// ---- the interval report

LRESULT CCompileDataService::OnIntervalReport(CWnd* frame, LPARAM lParam) {
  if (!lParam) return 0;
  CWnd* active = Host().ActivePage(frame);
  if (!active) return 0;
  const int32_t reportCode = As<const int32_t>(lParam)[2];
  CWnd* page = Host().OpenIntervalReportPage(frame, active, reportCode);
  if (!page || !Host().IsReportAnalysisPage(page)) return 0;
  if (CWnd* grid = Host().ReportGridFor(page, IntervalReportCommand))
    grid->SendMessage(CompileDataMessage(), static_cast<WPARAM>(reportCode), lParam);
  return 0;
}

// ---- block statistics

LRESULT CCompileDataService::OnBlockCategories(LPARAM lParam) {
  if (lParam != 0) {
    if (lParam < 0 || static_cast<size_t>(lParam) >= categories_.size()) return 0;
    LoadCategoryBlocks(*categories_[static_cast<size_t>(lParam)]);
    SendToWindow(blockWindow_, CategoryLoaded, lParam);
    return 0;
  }
  CStringArray names;
  GetPublicData()->GetBlockNames(AllBlocks, &names, nullptr);
  categories_.clear();
  auto all = std::make_unique<BlockTypeInfo>();
  all->name = AllBlocksName;
  for (INT_PTR index = 0; index < names.GetSize(); ++index) all->blocks.push_back(LoadBlock(names[index]));
  categories_.push_back(std::move(all));
  for (bool system : {false, true}) {
    for (const CString& section : IniNames(nullptr, CPublicData::GetBlockDefPath(system))) {
      auto category = std::make_unique<BlockTypeInfo>();
      category->name = section;
      categories_.push_back(std::move(category));
    }
  }
  SendToWindow(blockWindow_, CategoriesBuilt, Pointer(&categories_));
  return 0;
}

void CCompileDataService::LoadCategoryBlocks(BlockTypeInfo& category) {
  for (bool system : {false, true})
    for (const CString& key : IniNames(category.name, CPublicData::GetBlockDefPath(system)))
      category.blocks.push_back(LoadBlock(key));
}

LRESULT CCompileDataService::OnStartBlockStatistics(CWnd* frame, LPARAM lParam) {
  if (lParam < 0 || static_cast<size_t>(lParam) >= categories_.size()) return 0;
  const char* preparing = "准备...";
  OnCompileData(frame, BlockProgressDialog, Pointer(&preparing));
  selectedCategory_ = static_cast<int>(lParam);
  BlockTypeInfo& category = *categories_[static_cast<size_t>(lParam)];
  areas_.clear();
  for (const auto& block : category.blocks) {
    auto area = std::make_unique<StockArea>();
    area->name = block->name;
    areas_.push_back(std::move(area));
  }
  if (areas_.empty()) return 0;
  selected_ = Host().ResolveStockAreas(areas_);
  category.stocks = selected_;
  category.summaries.clear();
  category.results.clear();
  conditions_ = category.columns;
  stopReported_ = false;
  StatisticsRequest request;
  request.areas = &areas_;
  request.conditions = &conditions_;
  request.date = Host().Today();
  if (!Host().StartFormulaWorker(request, frame)) {
    // nothing runs (another calculation still does, or there is no
    // instrument or column to compute): the progress goes, and the tool's
    // buttons come back as after a stopped run
    OnBlockProgressDialog(0);
    SendToWindow(blockWindow_, StatisticsStopped, 0);
  }
  return 0;
}

LRESULT CCompileDataService::OnEndBlockStatistics() {
  // The worker reads the areas and conditions until it has stopped.
  if (Host().FormulaWorkerRunning()) Host().StopFormulaWorkerAndWait();
  categories_.clear();
  selectedCategory_ = -1;
  blockWindow_ = nullptr;
  conditions_.clear();
  areas_.clear();
  return 0;
}

LRESULT CCompileDataService::OnBlockResult(CWnd* frame, LPARAM lParam) {
  const BlockResultRecord* record = As<const BlockResultRecord>(lParam);
  if (!record || selectedCategory_ < 0 || static_cast<size_t>(selectedCategory_) >= categories_.size()) return 0;
  BlockTypeInfo& category = *categories_[static_cast<size_t>(selectedCategory_)];
  const int32_t count = static_cast<int32_t>(category.stocks.size());
  if (record->position > count) {
    SendToWindow(blockWindow_, StatisticsFinished, selectedCategory_);
    return 0;
  }
  std::vector<double> values = record->values;
  double summary = 0;
  if (!values.empty()) {
    summary = values.back();
    values.pop_back();
  }
  category.results.push_back(std::move(values));
  category.summaries.push_back(summary);
  if (count > 0) OnCompileData(frame, BlockProgress, record->position * 100 / count);
  return 0;
}

LRESULT CCompileDataService::OnBlockProgress(LPARAM lParam) {
  if (!blockProgress_) return 0;
  if (!blockProgress_->IsWindow()) {
    // The user closed the dialog: the run stops, and the tool hears it once.
    if (stopReported_) return 0;
    stopReported_ = true;
    if (Host().FormulaWorkerRunning()) Host().RequestFormulaWorkerStop();
    SendToWindow(blockWindow_, StatisticsStopped, 0);
    return 0;
  }
  const int value = static_cast<int>(lParam);
  if (value < BlockPhase) {
    blockProgress_->SetText("单股计算...");
    blockProgress_->SetPosition(value / 100.0);
  } else {
    blockProgress_->SetText("板块统计...");
    blockProgress_->SetPosition((value - BlockPhase) / 100.0);
  }
  return 0;
}

LRESULT CCompileDataService::OnBlockProgressDialog(LPARAM lParam) {
  const char* const* text = As<const char* const>(lParam);
  if (!text || !*text) {
    if (blockProgress_ && blockProgress_->IsWindow()) blockProgress_->SetText("终止...");
    blockProgress_.reset();
    return 0;
  }
  if (!blockProgress_ || !blockProgress_->IsWindow()) {
    blockProgress_.reset();
    blockProgress_ = Host().CreateProgress(blockWindow_ ? CWnd::FromHandle(blockWindow_) : nullptr);
  }
  if (!blockProgress_) return 0;
  blockProgress_->SetText(*text);
  blockProgress_->SetMode(BlockMode);
  return 0;
}

LRESULT CCompileDataService::OnImportProgress(LPARAM lParam) {
  if (!blockProgress_ || !blockProgress_->IsWindow()) return 0;
  const int value = std::min(100, std::max(0, static_cast<int>(lParam)));
  CString text;
  text.Format("导入中: %d%%...", value);
  blockProgress_->SetText(text);
  blockProgress_->SetPosition(value / 100.0);
  return 0;
}

CCompileDataService* GetCompileDataService() {
  static CCompileDataService service;
  return &service;
}

void InstallCompileDataHost(CompileDataHost* host) { g_host = host; }

namespace {
std::function<CWnd*(bool)>& AlarmListMaker() {
  static std::function<CWnd*(bool)> maker;
  return maker;
}
}  // namespace

void SetAlarmListMaker(std::function<CWnd*(bool create)> maker) { AlarmListMaker() = std::move(maker); }

CWnd* CompileDataHost::AlarmList(bool create) { return AlarmListMaker() ? AlarmListMaker()(create) : nullptr; }

namespace {
// made on first use: the tool dialogs install them while the program's
// statics are still being made
std::function<bool()>& AlarmPopsUp() {
  static std::function<bool()> popsUp;
  return popsUp;
}
std::function<void(CWnd*, CWnd*)>& AlarmSettingsSheet() {
  static std::function<void(CWnd*, CWnd*)> run;
  return run;
}
}  // namespace

void SetAlarmSettingsHooks(std::function<bool()> popsUp, std::function<void(CWnd* parent, CWnd* list)> run) {
  AlarmPopsUp() = std::move(popsUp);
  AlarmSettingsSheet() = std::move(run);
}

bool CompileDataHost::AlarmListPopsUp() { return AlarmPopsUp() && AlarmPopsUp()(); }

void CompileDataHost::RunAlarmSettings(CWnd* parent, CWnd* list) {
  if (AlarmSettingsSheet()) AlarmSettingsSheet()(parent, list);
}
CompileDataHost* GetCompileDataHost() { return &Host(); }
