#pragma once
// The initial market data of a connection and the keyboard order: the
// initial-data answer (0x0101) describes every market of the connection
// (its head, kinds and contracts); ApplyInitData walks it into the stock
// manager, the local store and the market files, renumbers the kind menus
// and rebuilds the ordered list of contract ranges that the formula
// library's keyboard wizard searches, in the order of "KeyboardOrder.ini".
// Main thread only: the answer deletes the records of the contracts it
// drops, which the open views and tables may hold, so it is applied where
// they live, under one StockListRebuild: once every market is in, each
// view and table (their row lists and rows, the analysis reports' rows)
// looks its stocks up again by code, and a row whose contract is gone
// leaves its table.
#include <afx.h>
#include <stdint.h>

#include <functional>
#include <map>
#include <vector>

#include "formulary/engine/LineRecords.h"
#include "quotation/datalink/LibraryBinders.h"
#include "quotation/datalink/QuotePackets.h"

class CQVBourseInfo;
class StockUserInfo;

namespace qshell {

// The status word of the notification: working, done, refused.
constexpr int32_t InitStatusWorking = -2;
constexpr int32_t InitStatusDone = 0;
constexpr int32_t InitStatusRefused = -1;
constexpr int MaxInitMarkets = 30;
// Offsets of the answer and of a market block.
constexpr int InitMarketsAt = 20;
constexpr int InitMarketHeadSize = 32;
constexpr int InitKindSize = 80;
constexpr int InitContractSize = 32;
// The code of the keyboard wizard's range list.
constexpr intptr_t KeyboardListCode = 0x500;

// A progress window (the download progress of the start-up).
class InitProgress {
 public:
  virtual ~InitProgress() = default;
  virtual void SetMessage(const CString& text) = 0;
  // Shown at once (redrawn before the next market is processed).
  virtual void SetPosition(double fraction) = 0;
};

// What applying the answer needs around it; each has a default that calls
// the program's own (the stock manager, the market files, the data link).
struct InitDataServices {
  // The name of the connection of a session; empty when none.
  std::function<CString(uint32_t session)> connectionName;
  // Stores one market block of `length` bytes with `contracts` contracts; the
  // market object or null when refused.
  std::function<CQVBourseInfo*(const uint8_t* block, int length, int contracts)> applyMarket;
  // Renumbers the kind command ids of a market class (by a code type of it).
  std::function<void(short codeType)> numberKinds;
  std::function<void()> buildDerivedKinds;
  // Prepares the market's intraday trend file with a reset and writes its
  // information file.
  std::function<void(CQVBourseInfo* market)> prepareTrendFile;
  std::function<void(CQVBourseInfo* market)> saveMarket;
  // Whether a connection still waits for its initial data, and the close of
  // the start-up progress dialog.
  std::function<bool()> anyConnectionWaiting;
  std::function<void()> closeStartupProgress;
  // After a walk that applied markets, once the views and tables have
  // looked their stocks up again (the program writes its trace line).
  std::function<void()> marketsApplied;
};
void SetInitDataServices(const InitDataServices& services);
// The defaults for every member left empty.
InitDataServices DefaultInitDataServices();

// Applies one initial-data answer (`total` bytes of `data`; `done` must not
// be 0). `status` is set to InitStatusWorking while it runs, then to
// InitStatusDone, or to InitStatusRefused when the answer is refused: a
// market count outside 1-30, a negative kind or contract count, or a block
// running past the answer's end refuse the whole answer before any market
// is applied, with the run-log line "非法初始化包". Returns 0.
int ApplyInitData(const uint8_t* data, int32_t total, int32_t done, uint32_t session, int32_t* status,
                  InitProgress* progress);
// The same for a notification of "QEL Comm Data" (data as an id).
int ProcessInitPacket(quotepackets::CommNotifyData* notify, InitProgress* progress);

// The formula library the frames talk to: made and bound by the first
// frame's start request; null before.
binders::CApiCompile* GetFormulary();
binders::CApiCompile* CreateFormulary();
void ReleaseFormulary();
// Forwards a request to the formula library; 0 without it.
intptr_t CallOpenExpress(intptr_t code, void* request);

// A range of contracts handed to the keyboard wizard: the formula
// library's record.
using ::QVStockPosition;
// The request record of the formula library's OpenExpress (its layout).
struct FormulaRequestRecord {
  void* first = nullptr;
  void* second = nullptr;  // the data of the request
  uint16_t code = 0;
  int32_t values[2] = {};
};

using ::KeyboardListRecord;

// The ranges of one market: kinds 1 to n-1 (with contracts, not of the
// excluded types), then kind 0. A kind whose key ("%X" of its code type)
// has a free ordered position goes there; the others go to the next slot
// of `unordered` and their key is written with the kind's name.
void CollectBourseRanges(std::vector<QVStockPosition*>& unordered, CQVBourseInfo* market, const CString& file,
                         const CString& section, std::map<int, QVStockPosition*>& ordered,
                         const std::map<CString, int>& keyOrder);
// Builds the merged list and hands it to the formula library; 0 without
// it, else the library's answer. `sink` (tests) sees the merged list.
int UpdateKeyboardOrder();
using KeyboardListSink = std::function<void(const std::vector<QVStockPosition*>& list)>;
void SetKeyboardListSink(KeyboardListSink sink);
// The merge of the ordered and unordered ranges.
std::vector<QVStockPosition*> MergeKeyboardRanges(std::vector<QVStockPosition*>& unordered,
                                                  std::map<int, QVStockPosition*>& ordered);

}  // namespace qshell
