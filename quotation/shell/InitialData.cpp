/*
 * Turns the quote server's initial data answer into the program's market tables, then rebuilds the
 * keyboard wizard's instrument list. ProcessInitPacket unpacks the notification for ApplyInitData,
 * which checks the whole answer, applies it market by market through replaceable services and
 * finishes with UpdateKeyboardOrder. That function collects a range per instrument kind, arranges
 * the ranges by KeyboardOrder.ini and passes them to the list sink and the formula library. The
 * services, the library object and the sink are shared module state, so they have to be set before
 * an answer arrives for it to use them.
 */
#include "quotation/shell/InitialData.h"

#include <string.h>

#include <memory>

#include "platform/idtable.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/datalink/CommManager.h"
#include "quotation/datalink/QuoteStore.h"
#include "quotation/foundation/config/StandardConfig.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/shell/ShellRules.h"

namespace qshell {

namespace {

InitDataServices g_services;
std::unique_ptr<binders::CApiCompile> g_formulary;
KeyboardListSink g_listSink;

constexpr int InitAnswerLine = 1973;
// Kinds that the keyboard wizard never searches (apart from kind 0).
const uint16_t ExcludedKindTypes[] = {0x210C, 0x210B, 0x2302, 0x2303, 0x510B, 0x5903, 0x5207, 0x5403};

int16_t I16(const uint8_t* p) {
  // Copied bytewise because the counts sit at offsets of a byte buffer that need not be aligned
  // for a 16-bit read.
  int16_t v;
  memcpy(&v, p, 2);
  return v;
}

void LogAnswerLine(const char* text) {
  CString line;
  line.Format("模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s", "Tessel", ".\\QVChildFrame2", InitAnswerLine, text);
  WriteRunLog(line);
}

const InitDataServices& Services() {
  static InitDataServices defaults = DefaultInitDataServices();
  static InitDataServices merged;
  // Starting from the defaults at each call lets a member left empty in g_services fall back to
  // its default, and lets a changed set take effect at the next call.
  merged = defaults;
  if (g_services.connectionName) merged.connectionName = g_services.connectionName;
  if (g_services.applyMarket) merged.applyMarket = g_services.applyMarket;
  if (g_services.numberKinds) merged.numberKinds = g_services.numberKinds;
  if (g_services.buildDerivedKinds) merged.buildDerivedKinds = g_services.buildDerivedKinds;
  if (g_services.prepareTrendFile) merged.prepareTrendFile = g_services.prepareTrendFile;
  if (g_services.saveMarket) merged.saveMarket = g_services.saveMarket;
  if (g_services.anyConnectionWaiting) merged.anyConnectionWaiting = g_services.anyConnectionWaiting;
  if (g_services.closeStartupProgress) merged.closeStartupProgress = g_services.closeStartupProgress;
  if (g_services.marketsApplied) merged.marketsApplied = g_services.marketsApplied;
  return merged;
}

// One market block of the answer.
struct MarketSpan {
  // Offset from the start of the answer; the size covers the head, the kinds, the four-byte count
  // field and the contracts.
  int at;
  int size;
  int contracts;
  short codeType;
};

// Walks the blocks without applying any; false when a count or a block
// does not fit the answer.
bool WalkMarkets(const uint8_t* data, int32_t total, int count, std::vector<MarketSpan>& spans) {
  // 64-bit, so that adding the sizes computed from the answer's own counts cannot overflow before
  // they are compared with the total.
  int64_t at = InitMarketsAt;
  for (int i = 0; i < count; ++i) {
    if (at + InitMarketHeadSize > total) return false;
    const int16_t kinds = I16(data + at + 22);
    if (kinds < 0) return false;
    // The contract count lies behind the kinds, so its place is known only once the kind count has
    // been read and found not negative. With 2 kinds it is at the head size plus 2 * InitKindSize.
    // Four bytes are reserved for it, of which the first two are read.
    const int64_t countAt = at + InitMarketHeadSize + int64_t(kinds) * InitKindSize;
    if (countAt + 4 > total) return false;
    const int16_t contracts = I16(data + countAt);
    if (contracts < 0) return false;
    const int64_t size = InitMarketHeadSize + int64_t(kinds) * InitKindSize + 4 + int64_t(contracts) * InitContractSize;
    if (at + size > total) return false;
    // The casts lose nothing, since the block's end was just found to be within the 32-bit total.
    // Bytes left over behind the last block are accepted.
    spans.push_back({int(at), int(size), contracts, I16(data + at + 20)});
    at += size;
  }
  return true;
}

}  // namespace

InitDataServices DefaultInitDataServices() {
  InitDataServices s;
  s.connectionName = [](uint32_t session) {
    commlink::CommConnection* connection = commlink::GetManager().FindBySession(session);
    return connection ? CString(connection->info.name) : CString();
  };
  s.applyMarket = [](const uint8_t* block, int length, int contracts) -> CQVBourseInfo* {
    CQVBourseInfo* market = nullptr;
    if (!BuildMarketFromAnswer(block, length, contracts, &market, nullptr, 1)) return nullptr;
    // A build that succeeds without handing back a market is resolved by the type in the block's
    // head; the result may still be null, which the caller counts as not taken.
    if (!market) market = GetBourseInfoOfType(reinterpret_cast<const MarketAnswerHead*>(block)->type);
    return market;
  };
  s.numberKinds = [](short type) { AssignKindCommandIds(type); };
  s.buildDerivedKinds = [] { SetupAllKinds(0x1140); };
  s.prepareTrendFile = [](CQVBourseInfo* market) { store::OpenMarketTrendFile(market, TRUE); };
  // A market file the disk does not take leaves the market applied in
  // memory (its previous file, if any, stays as it was); the run log says so.
  s.saveMarket = [](CQVBourseInfo* market) {
    if (market->stocks && !SaveMarketFile(market))
      LogAnswerLine("代码表文件 " + GetMarketFilePath(market, "int") + " 写入失败");
  };
  s.anyConnectionWaiting = [] { return false; };
  s.closeStartupProgress = [] {};
  s.marketsApplied = [] {};
  return s;
}

void SetInitDataServices(const InitDataServices& services) { g_services = services; }

int ApplyInitData(const uint8_t* data, int32_t total, int32_t done, uint32_t session, int32_t* status,
                  InitProgress* progress) {
  // These early returns leave the status as the caller set it. From here on the outcome is
  // reported through the status, as the return value is 0 on every path.
  if (!data || total <= InitMarketsAt || done == 0) return 0;
  const InitDataServices& services = Services();
  try {
    const CString name = services.connectionName ? services.connectionName(session) : CString();
    const CString prefix = name.IsEmpty() ? CString() : name + ":";
    if (progress) progress->SetMessage(prefix + "正在处理代码表...");
    if (status) *status = InitStatusWorking;
    const int16_t count = I16(data + 16);
    std::vector<MarketSpan> spans;
    // All blocks are measured before the first is applied, so an answer with a bad last block
    // changes no market.
    if (count < 1 || count > MaxInitMarkets || !WalkMarkets(data, total, count, spans)) {
      LogAnswerLine("非法初始化包");
      if (status) *status = InitStatusRefused;
      return 0;
    }
    if (progress) progress->SetPosition(0.05);
    int taken = 0;
    // The kind ids of a market class are numbered once its markets of the
    // run are in, so every market of the class gets its ids. They are the
    // menus' and commands' (main thread) alone: no calculation thread reads
    // them, so the last class's may follow the rebuild's end.
    short pendingClassType = 0;
    {
      // A market's records of contracts the answer drops are deleted: the
      // open views and tables look their stocks up again by code once every
      // market is in.
      StockListRebuild rebuild;
      for (int i = 0; i < count; ++i) {
        const MarketSpan& span = spans[size_t(i)];
        CQVBourseInfo* market = services.applyMarket(data + span.at, span.size, span.contracts);
        if (market) {
          // With markets of classes A, A, B, class A is numbered when B arrives, and B after the
          // loop. A market that was not taken does not touch the pending class.
          if (pendingClassType && GetMarketClass(pendingClassType) != GetMarketClass(span.codeType))
            services.numberKinds(pendingClassType);
          if (!pendingClassType || GetMarketClass(pendingClassType) != GetMarketClass(span.codeType))
            pendingClassType = span.codeType;
          ++taken;
          services.prepareTrendFile(market);
          services.saveMarket(market);
        }
        // Runs from 0.05 to 0.65: with four markets the steps are 0.20, 0.35, 0.50 and 0.65. A
        // market that was not taken advances it too.
        if (progress) progress->SetPosition(0.05 + 0.6 * (i + 1) / count);
      }
    }
    if (pendingClassType) services.numberKinds(pendingClassType);
    const bool all = taken == count;
    // Derived kinds are built only from a complete set; after a partial run they are left as they
    // were.
    if (all) services.buildDerivedKinds();
    if (progress) {
      progress->SetPosition(0.7);
      if (all) {
        progress->SetPosition(0.85);
        progress->SetPosition(0.95);
      }
      progress->SetPosition(1.0);
      progress->SetMessage(prefix + "处理代码表完成");
    }
    if (!services.anyConnectionWaiting()) services.closeStartupProgress();
    if (taken) services.marketsApplied();
    // Has to follow the market loop, because the ranges point into the markets' stock tables and
    // copy their kind positions.
    UpdateKeyboardOrder();
    // Also reached when some markets were not taken; refusal is kept for a malformed answer or an
    // exception.
    if (status) *status = InitStatusDone;
  } catch (CException* e) {
    // MFC exceptions are thrown as pointers and must be deleted by the catcher. Markets applied
    // before the throw are not taken back here.
    e->Delete();
    if (status) *status = InitStatusRefused;
  } catch (...) {
    if (status) *status = InitStatusRefused;
  }
  return 0;
}

int ProcessInitPacket(quotepackets::CommNotifyData* notify, InitProgress* progress) {
  if (!notify || !notify->data) return 0;
  // The notification carries an id instead of a raw pointer; the platform table turns it back into
  // the address.
  const uint8_t* data = platform::ResolveAs<uint8_t>(notify->data);
  return ApplyInitData(data, notify->total, notify->done, notify->session, &notify->status, progress);
}

binders::CApiCompile* GetFormulary() { return g_formulary.get(); }

binders::CApiCompile* CreateFormulary() {
  if (!g_formulary) g_formulary.reset(new binders::CApiCompile);
  return g_formulary.get();
}

void ReleaseFormulary() { g_formulary.reset(); }

intptr_t CallOpenExpress(intptr_t code, void* request) {
  return g_formulary ? g_formulary->OpenExpress(code, reinterpret_cast<intptr_t>(request)) : 0;
}

// The ranges a sink receives are deleted when UpdateKeyboardOrder ends, so it must copy what it
// wants to keep.
void SetKeyboardListSink(KeyboardListSink sink) { g_listSink = std::move(sink); }

void CollectBourseRanges(std::vector<QVStockPosition*>& unordered, CQVBourseInfo* market, const CString& file,
                         const CString& section, std::map<int, QVStockPosition*>& ordered,
                         const std::map<CString, int>& keyOrder) {
  if (!market) return;
  const int n = market->kindCount < KindSlotCount ? market->kindCount : KindSlotCount;
  if (n < 1) return;
  std::vector<int> visit;
  for (int k = 1; k < n; ++k) visit.push_back(k);
  // Kind 0 goes last within its market, and it skips the empty and excluded tests below.
  visit.push_back(0);
  for (int k : visit) {
    const KindRecord& kind = market->kinds[k];
    if (k != 0) {
      if (static_cast<int16_t>(kind.stockCount) <= 0) continue;
      bool excluded = false;
      for (uint16_t type : ExcludedKindTypes) excluded |= static_cast<uint16_t>(kind.type) == type;
      if (excluded) continue;
    }
    auto* range = new QVStockPosition;
    range->first = kind.firstIndex;
    range->count = kind.stockCount;
    range->codeType = static_cast<uint16_t>(kind.type);
    range->table = market->stocks;
    // The slot is reserved even when the range goes to the ordered map, so the length of this list
    // equals the number of ranges collected, which MergeKeyboardRanges uses as its count of
    // positions.
    const size_t slot = unordered.size();
    unordered.push_back(nullptr);
    CString key;
    // The cast to unsigned 16 bits keeps a type with the top bit set at four digits: 0x8101 gives
    // "8101", not "FFFF8101".
    key.Format("%X", static_cast<unsigned>(static_cast<uint16_t>(kind.type)));
    auto found = keyOrder.find(key);
    // A file position is given once: a second range of the same type, say from another market,
    // stays in the unordered list.
    if (found != keyOrder.end() && !ordered.count(found->second)) {
      ordered[found->second] = range;
      continue;
    }
    unordered[slot] = range;
    // One byte more than the field, so a name filling all 20 bytes is still terminated.
    char name[21] = {0};
    memcpy(name, kind.name, 20);
    // Adds the kind to the page style's section, so it has a position when the file is next read.
    // An empty name gives an empty value, which UpdateKeyboardOrder passes over.
    if ((k != 0 || name[0]) && !section.IsEmpty()) WriteIniString(section, key, name, file);
  }
}

// Places ranges with a file position first and fills the gaps with the others. For unordered {A,
// B, null} and ordered {0: C}, C takes place 0, B keeps place 1, and the displaced A follows,
// giving C, B, A. Positions beyond the count come last in ascending order. Both inputs end empty,
// so the result alone holds the ranges, and its receiver must delete them.
std::vector<QVStockPosition*> MergeKeyboardRanges(std::vector<QVStockPosition*>& unordered,
                                                  std::map<int, QVStockPosition*>& ordered) {
  std::vector<QVStockPosition*> merged;
  const int n = static_cast<int>(unordered.size());
  for (int j = 0; j < n; ++j) {
    auto found = ordered.find(j);
    if (found != ordered.end()) {
      merged.push_back(found->second);
      ordered.erase(found);
    } else if (unordered[size_t(j)]) {
      merged.push_back(unordered[size_t(j)]);
      unordered[size_t(j)] = nullptr;
    }
  }
  for (QVStockPosition*& range : unordered)
    if (range) {
      merged.push_back(range);
      range = nullptr;
    }
  for (auto& entry : ordered) merged.push_back(entry.second);
  ordered.clear();
  unordered.clear();
  return merged;
}

int UpdateKeyboardOrder() {
  // Without a receiver the ini file is neither read nor extended.
  if (!g_formulary && !g_listSink) return 0;
  const CString file = GetSystemPath(FolderKind::Setting) + "KeyboardOrder.ini";
  const CString section = GetPublicData()->GetPageStyle().name;
  std::map<CString, int> keyOrder;
  if (!section.IsEmpty()) {
    CStringArray keys;
    CPublicData::GetIniSectionKeys(section, keys, file, nullptr);
    for (INT_PTR p = 0; p < keys.GetSize(); ++p) {
      CString value;
      CPublicData::ReadIniString(section, keys[p], value, file, nullptr);
      // The position counts every key of the section, so keys without a value leave gaps, which
      // the merge fills. Of a repeated key the first counts.
      if (!value.IsEmpty() && !keyOrder.count(keys[p])) keyOrder[keys[p]] = static_cast<int>(p);
    }
  }
  std::vector<QVStockPosition*> unordered;
  std::map<int, QVStockPosition*> ordered;
  for (CQVBourseInfo* market : AllBourseInfo())
    CollectBourseRanges(unordered, market, file, section, ordered, keyOrder);
  std::vector<QVStockPosition*> merged = MergeKeyboardRanges(unordered, ordered);
  if (g_listSink) g_listSink(merged);
  intptr_t result = 0;
  if (g_formulary) {
    KeyboardListRecord record{};
    record.ranges = platform::IdOf(&merged);
    FormulaRequestRecord request;
    request.code = static_cast<uint16_t>(KeyboardListCode);
    request.second = &record;
    result = g_formulary->OpenExpress(KeyboardListCode, reinterpret_cast<intptr_t>(&request));
    // The id stands for a local vector, so it must be given back before this function returns.
    platform::ReleaseId(&merged);
  }
  for (QVStockPosition* range : merged) delete range;
  return static_cast<int>(result);
}

}  // namespace qshell
