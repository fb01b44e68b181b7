/*
 * Resolves display requests into stock lists and holds the chart library's shared state: the
 * current frame, the local store object and the latest drag code. GetStockList calls itself for
 * requests that cover several code types, until each part is a single kind read from its bourse's
 * list. GetBaseMainFrame is the way from a view, or from no view, to a frame, and CopyActiveStock
 * goes through it to find the active stock. The pointers and the drag code are kept without locks.
 */
#include "quotation/chart/BaseMainFrame.h"

#include <strings.h>

#include <new>

#include "quotation/chart/ChartBase.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/RequestBatch.h"
#include "quotation/datalink/QuoteStore.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/BlockFiles.h"
#include "quotation/foundation/stocks/BourseInfo.h"

namespace {
CQVBaseMainFrame* currentFrame = nullptr;
CQVDisk* diskInstance = nullptr;
DragDataCode dragData;

constexpr short NoCodeType = static_cast<short>(0xFFFF);
constexpr uint16_t StocksClass = 0x1000;
constexpr uint16_t CombinedKindBit = 0x40;
constexpr short ShanghaiBase = 0x1100;
constexpr short ShenzhenBase = 0x1200;
constexpr short ShanghaiAShares = 0x1101;
constexpr short ShenzhenExtra = 0x1206;

// The comparison ignores case and is bounded by the field size, so a code that fills its field
// needs no terminator.
bool SameCodeText(const CodeInfo& first, const CodeInfo& second) {
  return strncasecmp(first.code, second.code, sizeof first.code) == 0;
}

// A fresh cleared request for one code type and list kind.
DisplayRequest KindRequest(short type, uint32_t listKind) {
  DisplayRequest request;
  request.code.type = type;
  request.flags = listKind;
  return request;
}
}  // namespace

CQVBaseMainFrame::CQVBaseMainFrame() : frameSelf(this) {
  currentFrame = this;
  // An already installed hook is kept, so a frame built later does not replace it.
  if (!GetDefaultStockHook()) SetDefaultStockHook(&CopyActiveStock);
}

CQVBaseMainFrame::~CQVBaseMainFrame() {
  frameSelf = nullptr;
  currentFrame = nullptr;
}

StockUserInfo* CQVBaseMainFrame::GetNextStock(const char* code, short type, int flags) {
  return ::GetNextStock(code, type, flags);
}

StockUserInfo* CQVBaseMainFrame::GetPrevStock(const char* code, short type, int flags) {
  return ::GetPrevStock(code, type, flags);
}

DisplayRequest* CQVBaseMainFrame::GetViewRequest() {
  CQVView* view = GetActiveChartView();
  return view ? view->GetDisplayRequest() : nullptr;
}

StockUserInfo* CQVBaseMainFrame::GetStockList(const DisplayRequest* request, int* count, StockList* list,
                                              int* position) {
  int scratch = 0;
  // The code below writes and reads through count freely, so a caller's null is replaced by a
  // local.
  if (!count) count = &scratch;
  *count = 0;
  if (!request) return nullptr;
  short type = request->code.type;
  uint32_t kind = request->GetListKind();
  if (kind == ListKind::CodeTypes) {
    if (request->values[0] > 0 && list) {
      // The types end at the first value that is not above zero. Each part is appended to the same
      // list, and position is not passed down, so the caller's value stays as it was.
      for (int i = 0; i < DisplayValueCount && request->values[i] > 0; ++i) {
        DisplayRequest part = KindRequest(request->values[i], 0);
        int partCount = 0;
        GetStockList(&part, &partCount, list, nullptr);
        *count = static_cast<int>(list->size());
      }
      return nullptr;
    }
    if (GetMarketClass(type) == StocksClass && (type & CombinedKindBit)) {
      if (!list) return nullptr;
      // The low four bits pick the kind in both markets: 0x1141 gives 0x1101 and 0x1201, and
      // because 0x1141 without the 0x40 bit is 0x1101, the extra 0x1206 as well. 0x1142 gives just
      // 0x1102 and 0x1202.
      short parts[3] = {static_cast<short>((type & 0xF) | ShanghaiBase),
                        static_cast<short>((type & 0xF) | ShenzhenBase), ShenzhenExtra};
      int partTotal = (static_cast<short>(type & ~CombinedKindBit) == ShanghaiAShares) ? 3 : 2;
      for (int p = 0; p < partTotal; ++p) {
        // The part types lack the 0x40 bit, so the nested call takes the single-kind path and the
        // recursion ends there.
        DisplayRequest part = KindRequest(parts[p], ListKind::CodeTypes);
        StockList partList;
        int partCount = 0;
        GetStockList(&part, &partCount, &partList, nullptr);
        for (size_t i = 0; i < partList.size(); ++i) {
          // The combined type is no stock's own: the code text decides.
          if (position && *position == -1 && partList[i] && SameCodeText(partList[i]->codeInfo, request->code))
            *position = static_cast<int>(list->size()) + 1;
          list->push_back(partList[i]);
        }
        *count = static_cast<int>(list->size());
      }
      return nullptr;
    }
  } else if (kind == ListKind::Block || kind == ListKind::UserBlock) {
    CString name = request->GetName();
    if (list && !name.IsEmpty()) *count = ReadBlockStocks(list, name);
    return nullptr;
  } else if (kind == ListKind::Nothing) {
    return nullptr;
  }
  if (type == NoCodeType) return nullptr;
  // Clearing the low byte leaves the bourse: 0x1101 becomes 0x1100.
  short bourse = static_cast<short>(static_cast<int>(type) & 0xFFFFFF00);
  CQVBourseInfo* record = GetBourseInfo(bourse);
  if (!record || !record->stocks) return nullptr;
  const std::vector<StockUserInfo*>& stocks = *record->stocks;
  int size = static_cast<int>(stocks.size());
  *count = (static_cast<uint16_t>(bourse) == Bourse::ForeignWhole) ? size : GetKindStockCount(type);
  int16_t first = static_cast<int16_t>(GetKindFirstIndex(type));
  if (first < 0) return nullptr;
  // Without a list the caller gets the first stock of the kind, and count keeps the kind's size.
  if (!list) return first < size ? stocks[first] : nullptr;
  for (int s = 0; s < *count; ++s) {
    int i = first + s;
    if (i < 0 || i >= size) continue;
    // The place counts within the kind, not within the bourse: with first at 100, the stock at
    // index 104 has s = 4 and gets position 5. Once set, it is no longer -1, so a later match
    // leaves it alone.
    if (position && *position == -1 && stocks[i] && IsSameCode(&stocks[i]->codeInfo, &request->code)) *position = s + 1;
    // count is the loop's bound and must not change in here. Afterwards it becomes the size of the
    // whole list, entries the caller had put there before included.
    list->push_back(stocks[i]);
  }
  *count = static_cast<int>(list->size());
  return nullptr;
}

CQVBaseMainFrame* GetBaseMainFrame(CQVView* view) {
  if (view) return view->frame;
  CWinThread* thread = AfxGetThread();
  CWnd* main = thread ? thread->m_pMainWnd : nullptr;
  if (main && main->GetSafeHwnd()) {
    // The main window answers with the frame's address as the message result; zero falls through
    // to the frame built last.
    LRESULT answer = ::SendMessage(main->GetSafeHwnd(), RegisteredMessage(MessageId::GetQelMain), 0, 0);
    if (answer) return reinterpret_cast<CQVBaseMainFrame*>(answer);
  }
  return currentFrame;
}

void SetBaseMainFrame(CQVView* view, CQVBaseMainFrame* frame) {
  if (view) view->frame = frame;
}

CQVDisk* GetDiskInstance() {
  // A failed allocation leaves the pointer null, so the next call tries again.
  if (!diskInstance) diskInstance = new (std::nothrow) CQVDisk;
  return diskInstance;
}

void ReleaseDiskInstance() {
  delete diskInstance;
  diskInstance = nullptr;
}

StockUserInfo* FindStockInfo(const CodeInfo* code, bool useDefault) {
  if (code) return GetStockByCodeInfo(code, useDefault ? 1 : 0);
  // An empty code text means that no drag data is held.
  if (!dragData.code.code[0]) return nullptr;
  return GetStockByCodeInfo(&dragData.code, useDefault ? 1 : 0);
}

void CopyDragData(const CodeInfo* code) {
  if (code) dragData.code = *code;
  else dragData.code = CodeInfo{};
}

void CopyActiveStock(StockUserInfo* target) {
  CQVBaseMainFrame* frame = GetBaseMainFrame(nullptr);
  CQVView* view = frame ? frame->GetActiveView() : nullptr;
  StockUserInfo* stock = view ? view->GetActiveStock() : nullptr;
  // The test against target avoids copying a stock onto itself.
  if (stock && target && stock != target) target->Copy(stock);
}
