// The view services of CQVView: periods, paging, and turning a display
// request into the panes of a page.
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/PaneFactory.h"
#include "quotation/chart/Pane.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/foundation/stocks/StockManager.h"

namespace {
// Made on the first call, so a pane class can be registered while the program's statics are still
// being constructed.
std::map<PaneClass, PaneFactoryFunction>& Factories() {
  static std::map<PaneClass, PaneFactoryFunction> factories;
  return factories;
}

// The periods form a ring from 1 to 9 for NextPeriod and PreviousPeriod; a period outside it leads
// to DayPeriod.
constexpr int FirstPeriod = 1, LastPeriod = 9, DayPeriod = 6;
constexpr int ChartBackgroundItem = 4;  // "背景"
constexpr int SecondMultiIndexKind = 33, BasicInfoKind = 132;
// With this option an index asked for under a stock trend kind keeps that kind in ShowRequest
// instead of taking its index kind.
constexpr uint32_t StockTrendOption = 0x10000;
constexpr uint32_t HiddenShowFlag = 0x400;

bool InRange(int value, int low, int high) { return value >= low && value <= high; }

// The page of the kinds every chart page shows; PageType::None for the others.
int ChartPageOfKind(int kind) {
  // Kinds 24, 33, 34 and 40 have pages too but are not listed here; ClassOfPageKind and
  // PageTypeOfKind test them before they come to this table.
  switch (kind) {
    case 16:
    case 17:
    case 19:
    case 20:
    case 25:
    case 26:
    case 28:
    case 29:
      return PageType::IndexTrend;
    case 18:
    case 27:
      return PageType::MajorIndexTrend;
    case 21:
    case 22:
    case 23:
    case 30:
    case 31:
    case 32:
      return PageType::IndexADLBBI;
    case 36:
      return PageType::IndexKLine;
    case 96:
    case 113:
    case 115:
      return PageType::StockTrend;
    case 105:
      return PageType::KLine;
    case 114:
      return PageType::StarField;
    case 116:
      return PageType::Gann;
    default:
      return PageType::None;
  }
}

// Compares the text without regard to case and leaves the type out, so equal codes of two markets
// count as the same.
bool SameCodeText(const CodeInfo& a, const CodeInfo& b) { return strncasecmp(a.code, b.code, sizeof a.code) == 0; }
}  // namespace

// A later registration replaces the earlier one of the class; an empty function removes it.
void RegisterPaneFactory(PaneClass paneClass, PaneFactoryFunction factory) {
  if (factory) Factories()[paneClass] = std::move(factory);
  else Factories().erase(paneClass);
}

// Null when the class has no factory, or when the factory itself gives none. The callers here take
// both as "not shown".
CCutBase* CreatePane(PaneClass paneClass, const PaneRequest& request) {
  auto found = Factories().find(paneClass);
  return found == Factories().end() ? nullptr : found->second(request);
}

// ---- the market lists rebuilt under the views and the other holders

// Each held pointer of a view that was a listed record, with its code (the
// record may be deleted before the rebuild ends, so only the code is read
// afterwards).
struct CQVView::NotedStocks {
  // After the rebuild this pointer serves for comparison alone: it tells whether the view still
  // holds the noted record or was given another one meanwhile.
  StockUserInfo* current = nullptr;
  CodeInfo currentCode{};
  NotedList paging;
  // The created entry, then the stock it held and that stock's code.
  std::vector<std::pair<CreatedDrawObjInfo*, std::pair<StockUserInfo*, CodeInfo>>> created;
};

namespace {
// Never destroyed: a holder (a view) may end after the program's statics.
// The holders alive, those asked first ahead of the others, and the ones
// the rebuild under way had note their records.
struct Holders {
  // The first askedFirst elements are the holders asked first, in the order they were made;
  // inserting and erasing have to keep that count right.
  std::vector<StockListHolder*> live;
  size_t askedFirst = 0;  // the first ones of `live`
  std::vector<StockListHolder*> noted;
};
Holders& AllHolders() {
  static auto* holders = new Holders;
  return *holders;
}

// Rebuilds may nest. Only the step from 0 to 1 notes the records and only the step back to 0 looks
// them up again.
int rebuildDepth = 0;
}  // namespace

// The set of listed records is local and ends with this constructor, so a holder may use it during
// NoteListedStocks but must not keep a reference to it.
StockListRebuild::StockListRebuild() {
  if (rebuildDepth++) return;
  StockListHolder::ListedStocks listed;
  for (CQVBourseInfo* market : AllBourseInfo())
    if (market && market->stocks)
      for (const StockUserInfo* stock : *market->stocks)
        if (stock) listed.insert(stock);
  Holders& holders = AllHolders();
  // A copy of the present holders: one made later during the rebuild is in `live` but not here, so
  // the end passes it by.
  holders.noted = holders.live;
  for (StockListHolder* holder : holders.noted) holder->NoteListedStocks(listed);
}

// Runs after the lists are whole again, so the object has to outlive the work on them.
StockListRebuild::~StockListRebuild() {
  if (--rebuildDepth) return;
  // The former names are copies of the instruments' records: an instrument
  // the lists dropped takes its former names along.
  CPublicData::DropUnlistedFormerNames();
  // Taken into a local list, so that a holder ending inside the loop, whose destructor erases from
  // the shared lists, cannot disturb the iteration.
  std::vector<StockListHolder*> noted;
  noted.swap(AllHolders().noted);
  // A holder may end while another looks its records up again.
  for (StockListHolder* holder : noted) {
    const auto& live = AllHolders().live;
    // The pointer is looked for in the live list before it is used; a holder that has ended is
    // compared by address and never called.
    if (std::find(live.begin(), live.end(), holder) != live.end()) holder->RefindListedStocks();
  }
}

StockListHolder::StockListHolder() { AllHolders().live.push_back(this); }

// Goes in behind the holders already asked first and ahead of the others: with askedFirst at 2 it
// lands at index 2 and the count becomes 3.
StockListHolder::StockListHolder(AskedFirst) {
  Holders& holders = AllHolders();
  holders.live.insert(holders.live.begin() + static_cast<std::ptrdiff_t>(holders.askedFirst++), this);
}

// The boundary moves down only when the leaving holder stood before it; otherwise an ordinary
// holder would slip into, or a view out of, the group asked first. Leaving `noted` too keeps the
// end of a running rebuild from calling it.
StockListHolder::~StockListHolder() {
  Holders& holders = AllHolders();
  auto found = std::find(holders.live.begin(), holders.live.end(), this);
  if (found != holders.live.end()) {
    if (static_cast<size_t>(found - holders.live.begin()) < holders.askedFirst) --holders.askedFirst;
    holders.live.erase(found);
  }
  holders.noted.erase(std::remove(holders.noted.begin(), holders.noted.end(), this), holders.noted.end());
}

CQVView::CQVView() : StockListHolder(AskedFirst{}) {}

// The order matters: DeleteCreatedEntry strikes an owned basic-information pane from the members
// that DeleteBasicInfoPanes walks. The other way round, the created entries would still point to
// deleted panes.
CQVView::~CQVView() {
  ReleaseAll();  // an owned created entry takes its basic-information pane along
  DeleteBasicInfoPanes();
}

// A held pointer is looked up in `listed` before its code is read. A pointer that is not a listed
// record is not noted and keeps its value through the rebuild.
void CQVView::NoteListedStocks(const ListedStocks& listed) {
  auto noted = std::make_unique<NotedStocks>();
  if (currentStock && listed.count(currentStock)) {
    noted->current = currentStock;
    noted->currentCode = currentStock->codeInfo;
  }
  noted->paging.Note(pagingList, listed);
  for (CreatedDrawObjInfo* entry : createdList)
    if (entry && entry->stock && listed.count(entry->stock))
      noted->created.emplace_back(entry, std::make_pair(entry->stock, entry->stock->codeInfo));
  notedStocks_ = std::move(noted);
}

// The notes are moved out first, so they serve one rebuild only and a second call without new
// notes changes nothing.
void CQVView::RefindListedStocks() {
  std::unique_ptr<NotedStocks> noted = std::move(notedStocks_);
  if (!noted) return;
  // The lookup with 0 gives no default instrument for an unknown code, so a stock dropped from the
  // lists becomes null here.
  if (noted->current && currentStock == noted->current) currentStock = GetStockByCodeInfo(&noted->currentCode, 0);
  noted->paging.Refind(pagingList);
  // The index is a position in the paging list and has to follow what Refind did to that list,
  // hence this order.
  pagingIndex = static_cast<int16_t>(noted->paging.IndexAfter(pagingIndex));
  // An entry may have been deleted during the rebuild, so its address is searched in the created
  // list before the entry is read. One given another stock meanwhile keeps that stock.
  for (const auto& entry : noted->created)
    if (std::find(createdList.begin(), createdList.end(), entry.first) != createdList.end() &&
        entry.first->stock == entry.second.first)
      entry.first->stock = GetStockByCodeInfo(&entry.second.second, 0);
}

// The mapping may turn an axis round, so the corners are put in order again: device points (10,
// 90) and (50, 20) give left 10, top 20, right 50, bottom 90.
RECT CQVView::LPtoDPRect(RECT rect) const {
  POINT a = LPtoDPPoint(POINT{rect.left, rect.top}), b = LPtoDPPoint(POINT{rect.right, rect.bottom});
  return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Asks in turn the active pane, the view's currentStock and the code of the display request. On a
// report or special page with HasPage true, the page's stock takes the place of the pane's, even
// when it is null; the search then goes on.
StockUserInfo* CQVView::GetCurrentStock() {
  StockUserInfo* stock = activePane ? activePane->GetStock() : nullptr;
  if ((pageType == PageType::Report || pageType == PageType::Special) && HasPage()) stock = GetPageStock();
  if (!stock) stock = currentStock;
  // Only a stock the tables know: the default entry would stand in for a
  // code not listed yet, and pages would store its code instead.
  if (!stock) stock = GetStockByCodeInfo(&displayRequest.code, 0);
  return stock && IsQuotedCode(&stock->codeInfo) ? stock : nullptr;
}

// An object is listed once at most; ReleasePanes relies on that, as it may delete each listed
// object.
void CQVView::AddObject(CQVBase* object) {
  if (object && !HasObject(object)) objects.push_back(object);
}

// An object already listed is moved rather than listed twice.
void CQVView::InsertObjectAtHead(CQVBase* object) {
  if (!object) return;
  RemoveObject(object);
  objects.insert(objects.begin(), object);
}

// The period fills the low 16 bits and the style the byte above them. From flags 0x12000000,
// period 5 gives 0x12030005; a part view drops the top byte and takes style 1, giving 0x00010005.
void CQVView::SetPeriod(int16_t period) {
  uint32_t flags = (displayRequest.flags & 0xFF000000u) | static_cast<uint16_t>(period);
  if (IsPartView()) flags = (1u << 16) | static_cast<uint16_t>(period);
  else flags |= 3u << 16;
  displayRequest.flags = flags;
}

// -1 stands for the view's own period. Nothing is stored; the caller passes the answer to
// SetPeriod. 9 is followed by 1, and a value such as 0 or 12 gives 6.
int CQVView::NextPeriod(int16_t period) const {
  int current = period == -1 ? GetPeriod() : period;
  if (!InRange(current, FirstPeriod, LastPeriod)) return DayPeriod;
  return current == LastPeriod ? FirstPeriod : current + 1;
}

// The ring of NextPeriod the other way round: 1 is followed by 9.
int CQVView::PreviousPeriod(int16_t period) const {
  int current = period == -1 ? GetPeriod() : period;
  if (!InRange(current, FirstPeriod, LastPeriod)) return DayPeriod;
  return current == FirstPeriod ? LastPeriod : current - 1;
}

// Takes the given stocks, or asks the frame for a list when there are none, and answers the index.
// An index of -1 asks for the place of the request's code to be looked up; it stays -1 when the
// code is not in the list.
int CQVView::SetPagingList(const DisplayRequest* current, const std::vector<StockUserInfo*>* stocks, int16_t index) {
  // GetPagingList hands out the member itself. Given back here, it would be cleared before it
  // could be copied.
  if (stocks == &pagingList) return pagingIndex;
  pagingList.clear();
  pagingIndex = index;
  if (!current) return 0;
  if (stocks && !stocks->empty()) {
    pagingList = *stocks;
  } else if (frame) {
    // The flags are changed on a copy, so the caller's request stays as it was.
    DisplayRequest listed = *current;
    listed.flags = 0x100;
    int count = 0;
    frame->GetStockList(&listed, &count, &pagingList, nullptr);
  }
  // The search does not stop at a match, so of several entries with the same code text the last
  // one counts.
  if (pagingIndex == -1)
    for (size_t i = 0; i < pagingList.size(); ++i)
      if (pagingList[i] && SameCodeText(pagingList[i]->codeInfo, current->code)) pagingIndex = static_cast<int16_t>(i);
  return pagingIndex;
}

// With a paging list and a valid index the list alone decides and `current` is not looked at.
// Otherwise the frame gives the neighbour of `current`, or null comes back when either is missing.
StockUserInfo* CQVView::NextPagingStock(StockUserInfo* current, bool forward) {
  if (!pagingList.empty() && pagingIndex != -1) {
    int count = static_cast<int>(pagingList.size());
    int next = pagingIndex + (forward ? 1 : -1);
    // The ends join: in a list of 3, forward from 2 gives 3 and so 0, and backward from 0 gives -1
    // and so 2.
    if (next >= count) next = 0;
    if (next < 0) next = count - 1;
    pagingIndex = static_cast<int16_t>(next);
    return pagingList[next];
  }
  if (!current || !frame) return nullptr;
  CString code = current->GetCode();
  return forward ? frame->GetNextStock(code, current->codeInfo.type, 1)
                 : frame->GetPrevStock(code, current->codeInfo.type, 1);
}

// Without a request this is the page shown now. A kind outside the chart table gives None, also
// for 24, 33, 34 and 40, which PageTypeOfKind does place.
int CQVView::GetPageTypeOf(const DisplayRequest* request) const {
  if (!request) return pageType;
  return ChartPageOfKind(request->kind);
}

int CQVView::CanShowInPlace(const DisplayRequest* request) const {
  return request && (request->kind == DisplayKind::IndexKLine || request->kind == DisplayKind::KLine) ? 1 : 0;
}

// Brings a wanted trend mode in line with the instrument's market, read from the high digits of
// the type. A night market forces the night mode; elsewhere a night mode falls back to the default
// and other modes stay. Type 0x5200 thus gives night, while 0x5100 turns night into the default.
// Without a stock it counts as a day market.
int CQVView::TrendModeFor(const StockUserInfo* stock, int mode) {
  if (!stock) return mode == TrendModeNight ? TrendModeDefault : mode;
  uint16_t type = static_cast<uint16_t>(stock->codeInfo.type);
  uint16_t marketClass = type & 0xF000, bourse = type & 0xFF00;
  bool night = marketClass == 0x4000 || (marketClass == 0x5000 && bourse != 0x5100);
  if (marketClass == 0x6000) {
    // The listed spot contracts trade by day ("AG999" exactly, the others
    // by their first characters), as does the international gold bourse.
    night = !(bourse == 0x6300 || IsListedSpotCode(stock->codeInfo));
  }
  if (night) return TrendModeNight;
  return mode == TrendModeNight ? TrendModeDefault : mode;
}

// The view's own pane goes before a borrowed one of the same class. A borrowed pane belongs to
// another view, so a caller that means to delete or keep a pane has to know which list it came
// from.
CCutBase* CQVView::GetCachedPane(PaneClass paneClass) const {
  for (auto& entry : panes_)
    if (entry.first == paneClass) return entry.second;
  for (auto& entry : borrowedPanes_)
    if (entry.first == paneClass) return entry.second;
  return nullptr;
}

CCutBase* CQVView::GetOwnPane(PaneClass paneClass) const {
  for (auto& entry : panes_)
    if (entry.first == paneClass) return entry.second;
  return nullptr;
}

CCutBase* CQVView::GetRightManager() const { return GetCachedPane(PaneClass::RightManager); }

// Stock and index candle pages share the one TechAnalysis pane; other page types have none.
CCutBase* CQVView::GetKLinePane(int type) const {
  if (type != PageType::KLine && type != PageType::IndexKLine) return nullptr;
  return GetCachedPane(PaneClass::TechAnalysis);
}

// Compares with the view's own pane, not a borrowed one. Null counts as the page's pane while that
// pane has not been made, and on a page type not listed here.
int CQVView::IsPaneOfPage(const CQVBase* pane) const {
  PaneClass paneClass;
  switch (pageType) {
    case PageType::StockTrend:
      paneClass = PaneClass::StockTrend;
      break;
    case PageType::KLine:
    case PageType::IndexKLine:
      paneClass = PaneClass::TechAnalysis;
      break;
    case PageType::IndexTrend:
    case PageType::MajorIndexTrend:
      paneClass = PaneClass::IndexTrend;
      break;
    case PageType::IndexADLBBI:
      paneClass = PaneClass::IndexADLBBI;
      break;
    default:
      return pane == nullptr;
  }
  return pane == GetOwnPane(paneClass);
}

// A null `pane` stands for the active one. With no active pane either, a null `a` or `b` matches.
int CQVView::IsActivePaneOneOf(const CQVBase* a, const CQVBase* b, const CQVBase* pane) const {
  if (!pane) pane = activePane;
  return pane == a || pane == b;
}

void CQVView::NotifyActivePane(int value) {
  if (activePane) activePane->Notify(value);
}

void CQVView::NotifyActivePaneEx(int value) {
  if (activePane) activePane->Notify(value);
}

// An active pane that is not a CQVDrawObj, or none at all, lets the call pass without effect.
void CQVView::ForwardToActivePane(int a, int b) {
  if (auto* pane = dynamic_cast<CQVDrawObj*>(activePane)) pane->Hook88(a, b);
}

int CQVView::NotifyObjects(int value) {
  std::vector<CQVBase*> listed = objects;  // an object may leave the list
  for (CQVBase* object : listed)
    if (auto* drawing = dynamic_cast<CQVDrawObj*>(object)) drawing->Hook90(value);
  return 1;
}

// Changes the active pane's stock and the code of the display request; the member currentStock
// stays as it was. GetCurrentStock asks the pane before that member. Null is ignored.
void CQVView::SetCurrentStock(StockUserInfo* stock) {
  if (!stock) return;
  if (auto* pane = dynamic_cast<CQVDrawObj*>(activePane)) pane->SetStock(stock);
  displayRequest.code = stock->codeInfo;
}

// Answers the size of the list afterwards, not whether a stock was added.
int CQVView::AppendCurrentStock(std::vector<StockUserInfo*>* stocks) {
  if (!stocks) return 0;
  if (StockUserInfo* stock = GetActiveStock()) stocks->push_back(stock);
  return static_cast<int>(stocks->size());
}

// An index of -1 marks the list as having no current place, and it is emptied before being handed
// out. The pointer is to the member, so the caller does not own it and later changes show through
// it.
std::vector<StockUserInfo*>* CQVView::GetPagingList() {
  if (pagingIndex == -1) pagingList.clear();
  return &pagingList;
}

// The id serves both as the page kind and as the key of the index. When no stock is found for it
// the kind has changed already and the code stays.
void CQVView::SetMajorIndex(int id) {
  if (!frame) return;
  displayRequest.kind = id;
  if (StockUserInfo* index = GetMajorIndexStock(id)) displayRequest.code = index->codeInfo;
}

// ---- created objects

CreatedDrawObjInfo* CQVView::AddCreatedObject(CQVBase* object, const DisplayRequest& request, StockUserInfo* stock,
                                              bool owned) {
  // The created list owns the entry. `owned` settles whether DeleteCreatedEntry deletes the object
  // along with it. Nothing checks for an entry of the same object.
  CreatedDrawObjInfo* entry = new CreatedDrawObjInfo;
  entry->object = object;
  entry->request = request;
  entry->stock = stock;
  entry->owned = owned;
  createdList.push_back(entry);
  return entry;
}

// Gives the first entry that matches the object or the request; either may be null. Without a
// match the search goes on in the borrowed list, and a null `list` means the view's own.
CreatedDrawObjInfo* CQVView::FindCreatedObject(std::vector<CreatedDrawObjInfo*>* list, const CQVBase* object,
                                               const DisplayRequest* request) {
  if (!list) list = &createdList;
  for (CreatedDrawObjInfo* entry : *list) {
    if (object && entry->object == object) return entry;
    // All bytes of the request count, also those behind a terminator in its text fields, so two
    // requests that read the same may still differ here.
    if (request && memcmp(&entry->request, request, sizeof *request) == 0) return entry;
  }
  // In the second call the list is the borrowed one, so this condition fails there and the
  // recursion ends.
  if (borrowedCreated && borrowedCreated != list) return FindCreatedObject(borrowedCreated, object, request);
  return nullptr;
}

// Removes the object's entry and answers one by `which`: 0 the entry after it, 1 the one before
// it, 2 the entry itself. For the middle one of A, B, C that is C, A or B. With 0 or 1 and no such
// neighbour the entry stays in the list. Entries are not deleted here; that is left to the caller.
CreatedDrawObjInfo* CQVView::TakeCreatedObject(std::vector<CreatedDrawObjInfo*>* list, const CQVBase* object,
                                               CreatedDrawObjInfo** found, int which) {
  if (!list) list = &createdList;
  if (found) *found = nullptr;
  for (size_t i = 0; i < list->size(); ++i) {
    CreatedDrawObjInfo* entry = (*list)[i];
    if (entry->object != object) continue;
    if (found) *found = entry;
    const bool last = i + 1 == list->size(), first = i == 0;
    if (which == 0 && !last) {
      list->erase(list->begin() + i);
      // After the erase, the entry that followed stands at index i.
      return (*list)[i];
    }
    if (which == 1 && !first) {
      list->erase(list->begin() + i);
      return (*list)[i - 1];
    }
    if (which == 2) {
      list->erase(list->begin() + i);
      return entry;
    }
    break;
  }
  if (borrowedCreated && borrowedCreated != list) TakeCreatedObject(borrowedCreated, object, found, which);
  return nullptr;
}

// Ends an entry taken out of its list, together with its object when the entry owns it. An object
// that is not owned stays alive and listed.
void CQVView::DeleteCreatedEntry(CreatedDrawObjInfo* entry) {
  if (!entry) return;
  if (entry->owned && entry->object) {
    CQVBase* object = entry->object;
    // The view's lists and its cache forget the pane before it goes.
    RemoveObject(object);
    if (activePane == object) activePane = nullptr;
    // ReleaseAll deletes what is left in the cache after the entries, so a pane still cached here
    // would be deleted a second time.
    for (auto at = panes_.begin(); at != panes_.end(); ++at)
      if (at->second == object) {
        panes_.erase(at);
        break;
      }
    if (object == basicInfoPane_) basicInfoPane_ = nullptr;
    moreBasicInfoPanes_.erase(std::remove(moreBasicInfoPanes_.begin(), moreBasicInfoPanes_.end(), object),
                              moreBasicInfoPanes_.end());
    object->ReleaseStock();
    delete object;
  }
  delete entry;
}

namespace {
// An index keeps the code the request was made with; for other instruments the stock shown by now
// replaces it.
void RefreshCode(DisplayRequest& request, const StockUserInfo* stock) {
  if (stock && !IsIndexCode(request.code.type)) request.code = stock->codeInfo;
}
}  // namespace

// Answers 1 whenever there was an active pane. Without an entry in the created list nothing is
// deleted, as DeleteCreatedEntry accepts null.
int CQVView::CloseActivePane() {
  if (!activePane) return 0;
  CreatedDrawObjInfo* found = nullptr;
  CreatedDrawObjInfo* taken = TakeCreatedObject(&createdList, activePane, &found, 2);
  DeleteCreatedEntry(taken);
  return 1;
}

// The active pane may first go back within itself. Otherwise the entry before its own is shown
// again; when there is none the list stays unchanged and the answer is 0.
int CQVView::GoBack() {
  if (!activePane) {
    HasPage();
    return 0;
  }
  if (activePane->GoBack()) return 1;
  CreatedDrawObjInfo* current = nullptr;
  CreatedDrawObjInfo* previous = TakeCreatedObject(&createdList, activePane, &current, 1);
  if (!previous) return 0;
  // ShowRequest may change the kind and flags through its pointer, so it gets a copy and the entry
  // keeps the request as refreshed.
  DisplayRequest request = previous->request;
  RefreshCode(request, previous->stock);
  previous->request = request;
  ShowRequest(&request, true, true, 0, false);
  Relayout(0, 0, 0, 0, -1);
  RelayoutDone();
  // Its entry left the list above, but the pane is deleted only after the previous page is shown
  // and laid out, as until then it may still be in use.
  DeleteCreatedEntry(current);
  return 1;
}

// The pointer leads into the entry or the view, not to a copy: it ends with the entry, and what a
// caller writes through it stays.
DisplayRequest* CQVView::GetActiveRequest() {
  if (activePane) {
    if (CreatedDrawObjInfo* entry = FindCreatedObject(&createdList, activePane, nullptr)) {
      RefreshCode(entry->request, entry->stock);
      return &entry->request;
    }
  }
  if (currentStock) displayRequest.code = currentStock->codeInfo;
  return &displayRequest;
}

// The other view's own panes replace borrowed ones of the same class, while the panes it borrowed
// itself fill gaps only. Ownership stays where it was, as ReleaseAll deletes from panes_ alone.
// The pointers lead into `other`, which therefore has to outlive their use.
int CQVView::ShareCachedPanes(CQVView* other) {
  if (!other) return 0;
  for (auto& own : other->panes_) {
    bool replaced = false;
    for (auto& borrowed : borrowedPanes_)
      if (borrowed.first == own.first) borrowed.second = own.second, replaced = true;
    if (!replaced) borrowedPanes_.push_back(own);
  }
  for (auto& theirs : other->borrowedPanes_) {
    bool have = false;
    for (auto& borrowed : borrowedPanes_) have = have || borrowed.first == theirs.first;
    if (!have) borrowedPanes_.push_back(theirs);
  }
  borrowedCreated = &other->createdList;
  return 1;
}

// The created entries go first, since deleting an owned one takes its pane out of the cache; the
// loop over the cache then meets only panes still alive. The list is swapped out so that nothing
// reaches the entries during their deletion.
void CQVView::ReleaseAll() {
  std::vector<CreatedDrawObjInfo*> entries;
  entries.swap(createdList);
  for (CreatedDrawObjInfo* entry : entries) DeleteCreatedEntry(entry);
  for (auto& entry : panes_) {
    RemoveObject(entry.second);
    if (activePane == entry.second) activePane = nullptr;
    entry.second->ReleaseStock();
    delete entry.second;
  }
  panes_.clear();
  pagingList.clear();
  pagingIndex = -1;
  InitMembers();
}

// Sets values only and deletes nothing; ReleaseAll calls it once the panes are gone.
void CQVView::InitMembers() {
  viewFlag = 0;
  pageType = 0;
  viewMode = 1;
  activePane = nullptr;
  options = 0x30;
  viewRect = RECT{};
}

// An empty rectangle stands for the whole chart, and a missing colour item gives black. Nothing is
// painted while printing, so the paper keeps its own ground.
void CQVView::EraseBackground(CDC* dc, RECT rect) {
  if (!dc || IsPrinting()) return;
  if (IsRectEmpty(&rect)) rect = GetChartRect();
  ColorProperty* background = GetPublicData()->GetColorItem(ChartBackgroundItem);
  CBrush brush(background ? background->colour : RGB(0, 0, 0));
  dc->FillRect(&rect, &brush);
}

// With keepObjects the view merely forgets its objects, and cached panes can be attached again by
// ShowPane. Without it, objects that nothing else holds are deleted as well.
void CQVView::ReleasePanes(bool keepObjects) {
  if (!keepObjects) {
    // Only what nobody else owns goes: the cached panes stay with the view,
    // a pane's children with their pane, created entries' panes with them.
    for (CQVBase* object : objects) {
      bool kept = object->GetParentCut() != nullptr;
      for (auto& entry : panes_) kept = kept || entry.second == object;
      for (auto& entry : borrowedPanes_) kept = kept || entry.second == object;
      for (CreatedDrawObjInfo* entry : createdList) kept = kept || entry->object == object;
      kept = kept || IsBasicInfoPane(object);
      if (!kept) delete object;
    }
  }
  objects.clear();
  activePane = nullptr;
}

// The hooks run after the copy, so they find the new request in displayRequest.
void CQVView::StoreRequest(DisplayRequest* request) {
  displayRequest = *request;
  OnRequestStored(request);
  OnRequestApplied();
}

// `paneClass` chooses the factory and the treatment, `slot` the place in the cache. They differ
// for kind 33, which is built as a MultiIndex pane but kept under SecondMultiIndex, so the two
// pairs do not displace each other. Answers 0 when no pane can be made; the active pane then stays
// as it was.
int CQVView::ShowPane(PaneClass paneClass, StockUserInfo* stock, PaneClass slot) {
  // The multi-index pairs use only their own panes.
  CCutBase* pane = paneClass == PaneClass::MultiIndex ? GetOwnPane(slot) : GetCachedPane(slot);
  int mode = TrendModeFor(stock, displayRequest.flags & 0xFF);
  // Replaces the whole flags word, not just the low byte the mode was read from.
  if (paneClass == PaneClass::StockTrend) displayRequest.flags = mode;
  // A cached pane is attached again and told what changed. The star field and Gann panes get
  // nothing here because the common steps below serve them whether new or cached.
  if (pane && paneClass != PaneClass::IndexADLBBI) {
    pane->AttachToView(this, 1);
    if (paneClass == PaneClass::TechAnalysis) pane->ChangePeriod(displayRequest.flags & 0xFF, stock);
    else if (paneClass == PaneClass::StockTrend) {
      pane->ChangeTrendMode(mode);
      pane->ChangeStock(stock);
    } else if (paneClass != PaneClass::StarField && paneClass != PaneClass::GannAnalysis) {
      pane->ChangeStock(stock);
    }
  } else {
    if (pane) {  // an ADL/BBI pane is built anew for its kind
      for (auto at = panes_.begin(); at != panes_.end(); ++at)
        if (at->second == pane) {
          panes_.erase(at);
          break;
        }
      RemoveObject(pane);
      delete pane;
    }
    PaneRequest request;
    request.view = this;
    request.stock = stock;
    // The reverse of SetPeriod's packing: 0x00030006 gives period 6 and style 3.
    request.period = displayRequest.flags & 0xFF;
    request.periodStyle = (displayRequest.flags >> 16) & 0xFF;
    request.pageTypeByte = pageType & 0xFF;
    request.kind = displayRequest.kind & 0xFFFF;
    request.pageType = GetPageTypeOf(&displayRequest);
    pane = CreatePane(paneClass, request);
    if (!pane) {
      if (paneClass == PaneClass::GannAnalysis) {
        CString entry;
        entry.Format("模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s", "DrawBaseLib", "QVViewObj", 1013, "无可分配内存");
        WriteRunLog(entry);
      }
      return 0;
    }
    // From here on the view owns the pane, and ReleaseAll deletes it. A failed creation is not
    // cached, so the next showing tries again.
    panes_.emplace_back(slot, pane);
    pane->AttachToView(this, 1);
    if (paneClass == PaneClass::StockTrend) pane->ChangeTrendMode(mode);
  }
  // The star field and the Gann pane are made once; every showing hands
  // them the request (the star field's with the flags 0x8100 when it has
  // none), the Gann pane its set-up and the stock too.
  if (paneClass == PaneClass::StarField) {
    if (displayRequest.flags == 0) displayRequest.flags = 0x8100;
    pane->ChangeRequest(displayRequest);
  } else if (paneClass == PaneClass::GannAnalysis) {
    pane->ChangeRequest(displayRequest);
    pane->SetUpPane(stock, this);
    pane->ChangeStock(stock);
  }
  activePane = pane;
  // Passes the stock the pane holds now, which need not be the one asked for.
  OnPaneShown(pane, pane->GetStock());
  return 1;
}

// When `known` comes back false the returned class is a mere filler and must not be used. Kinds 24
// and 33 share a class; ShowRequest gives 33 a slot of its own. Kind 105, for example, passes
// through the KLine page to TechAnalysis.
PaneClass ClassOfPageKind(int kind, bool& known) {
  known = true;
  switch (kind) {
    case 40:
      return PaneClass::IndexTrend;
    case 24:
    case 33:
      return PaneClass::MultiIndex;
    case 34:
      return PaneClass::TwoIndex;
    case 132:
      return PaneClass::BasicInfo;
    default:
      break;
  }
  switch (ChartPageOfKind(kind)) {
    case PageType::IndexTrend:
    case PageType::MajorIndexTrend:
      return PaneClass::IndexTrend;
    case PageType::IndexADLBBI:
      return PaneClass::IndexADLBBI;
    case PageType::IndexKLine:
    case PageType::KLine:
      return PaneClass::TechAnalysis;
    case PageType::StockTrend:
      return PaneClass::StockTrend;
    case PageType::StarField:
      return PaneClass::StarField;
    case PageType::Gann:
      return PaneClass::GannAnalysis;
    default:
      known = false;
      return PaneClass::TechAnalysis;
  }
}

namespace {

// Kinds 256, 80, 112 and 288 leave the page type as it is. Other kinds without a chart page count
// as reports.
int PageTypeOfKind(int kind, int current) {
  switch (kind) {
    case 40:
      return PageType::IndexTrend;
    case 24:
    case 33:
    case 34:
      return PageType::MultiIndex;
    case 272:
      return PageType::Special;
    case 256:
    case 80:
    case 112:
    case 288:
      return current;
    default:
      break;
  }
  int page = ChartPageOfKind(kind);
  return page == PageType::None ? PageType::Report : page;
}

// The page hook of the kinds the page views build themselves; 0 for none.
int HookOfKind(int kind, uint32_t flags) {
  // The low byte of the flags separates the two hooks of kind 272, while kind 80 compares the
  // whole word: with flags of exactly 104 it has no hook. Kind 100 falls between the two ranges
  // below and has none either.
  if (kind == 272) return (flags & 0xFF) == 'J' ? 141 : 133;
  if (InRange(kind, 97, 99) || InRange(kind, 101, 104)) return 134;
  if (InRange(kind, 134, 137) || kind == 144) return 135;
  if (kind == 130) return 136;
  if (kind == 131) return 137;
  if (kind == 153) return 139;
  if (kind == 256) return 143;
  if (kind == 80 && flags != 104) return 144;
  return 0;
}

// For these kinds ShowRequest neither needs an instrument nor adapts the kind to one. The first
// range takes in 132, for which it makes a lookup of its own that may find nothing.
bool BuildsWithoutStock(int kind) {
  return InRange(kind, 130, 153) || InRange(kind, 97, 104) || kind == 272 || kind == 256 || kind == 114 || kind == 80;
}
}  // namespace

// Each way out answers 0, so the result does not tell whether a page was shown. The request is
// changed in place: its kind may be turned into the one that fits the instrument, and the caller
// sees that.
int CQVView::ShowRequest(DisplayRequest* request, bool build, bool notifyFrame, int value, bool forceStock) {
  if (!request) return 0;
  PrepareRequest(request, build, notifyFrame, value);
  if (viewMode != 2) {
    NotifyActivePaneEx(0);
    CWnd* history = GetHistoryWindow();
    if (history && history->GetSafeHwnd() && ::IsWindowVisible(history->GetSafeHwnd())) history->ShowWindow(SW_HIDE);
  }
  if (!frame) return 0;
  StockUserInfo* stock = nullptr;
  if (build && !BuildsWithoutStock(request->kind)) {
    // Two lookups are tried; when both fail the call ends before the request is stored or panes
    // are released, so the former page remains.
    stock = GetStockByCodeInfo(&request->code, 1);
    if (!stock) stock = FindStock(request->code.GetCode(), request->code.type, 1, 1);
    if (!stock) return 0;
    bool index = IsIndexCode(stock->codeInfo.type);
    int& kind = request->kind;
    // The first branch that fits decides. The hidden flag forces the stock trend; a candle kind
    // follows the instrument, so KLine asked for an index becomes IndexKLine; a stock trend kind
    // becomes the index's own kind unless the option keeps it.
    if (TestShowFlag(HiddenShowFlag)) {
      kind = DisplayKind::StockTrend;
    } else if (kind == DisplayKind::IndexKLine || kind == DisplayKind::KLine) {
      kind = index ? DisplayKind::IndexKLine : DisplayKind::KLine;
    } else if (kind == 96 || kind == 113 || kind == 115) {
      if (index && !HasOption(StockTrendOption)) kind = GetIndexId(&stock->codeInfo);
    } else if (kind != 114 && kind != 116 && kind != 272 && !InRange(kind, 16, 34)) {
      // Any other kind stays for a stock and is turned for an index. Kinds 16 to 34 name index
      // pages already and are excluded above, with 114, 116 and 272.
      if (index) {
        kind = GetIndexId(&stock->codeInfo);
        if (kind == 96 || kind == 113 || kind == 115) request->flags |= 0x30;
      }
    }
  }
  if (build && request->kind == BasicInfoKind) {
    // the table shows the request's instrument; an unknown code leaves it
    // without one rather than showing the default instrument in its place
    stock = GetStockByCodeInfo(&request->code, 0);
    if (!stock) stock = FindStock(request->code.GetCode(), request->code.type, 1, 0);
  }
  // Comes after the instrument's rules, so it overrides the kind they chose.
  if (forceStock) request->kind = DisplayKind::StockTrend;
  if (!CanShowInPlace(request)) {
    if (!HasPage() && !activePane) {
      request->kind = DisplayKind::KLine;
      StoreRequest(request);
      return 0;
    }
    if (pageType == PageType::KLine || pageType == PageType::IndexKLine) {
      ReleasePanes(true);
      StoreRequest(request);
      FreeStockList();
      if (stock) ShowPane(PaneClass::TechAnalysis, stock);
      return 0;
    }
    return 0;
  }
  pageType = PageType::None;
  // The panes are only forgotten as shown objects; they stay in the cache, from which ShowPane
  // attaches them again.
  ReleasePanes(true);
  StoreRequest(request);
  // A blocked view has stored the request by now but builds nothing, and lastShown keeps the
  // earlier request.
  if (IsShowBlocked()) return 0;
  BeforeBuild();
  if (build) {
    // Read from the stored request, since the hooks called after storing work on that one and not
    // on the caller's.
    int kind = displayRequest.kind;
    int hook = HookOfKind(kind, displayRequest.flags);
    bool known = false;
    PaneClass paneClass = ClassOfPageKind(kind, known);
    pageType = PageTypeOfKind(kind, pageType);
    // The order decides: kinds 132 and 33 are known to ClassOfPageKind as well, and in the general
    // branch they would miss the basic-information handling and the second slot.
    if (hook) {
      PageHook(hook);
    } else if (kind == BasicInfoKind) {
      ShowBasicInfo(stock);
    } else if (kind == SecondMultiIndexKind) {
      ShowPane(PaneClass::MultiIndex, stock, PaneClass::SecondMultiIndex);
    } else if (known) {
      if (paneClass == PaneClass::TechAnalysis || paneClass == PaneClass::StockTrend ||
          paneClass == PaneClass::StarField || paneClass == PaneClass::GannAnalysis)
        FreeStockList();
      ShowPane(paneClass, stock);
    } else if (kind != 112 && kind != 288) {
      // An unknown kind ends here without the closing hooks. Kinds 112 and 288 go on to them
      // though no pane is built.
      return 0;
    }
    if (notifyFrame) frame->OnPageShown(nullptr, 0);
  }
  OnRequestApplied();
  OnShown(1);
  // Keeps the caller's request with the kind as adapted above.
  lastShown = *request;
  return 0;
}

// ---- the right-side manager, pane commands and the view's archive

namespace {
constexpr uint32_t RightManagerAgainOption = 0x1000000;
constexpr int RightManagerHook = 142;
}  // namespace

// The pane is made once. When it is in the cache, a further call shows it only under the option
// and otherwise answers 0 with the view unchanged. Without a stock the display request's code
// supplies one.
int CQVView::ShowRightManager(StockUserInfo* stock) {
  if (CCutBase* pane = GetCachedPane(PaneClass::RightManager)) {
    if (!HasOption(RightManagerAgainOption)) return 0;
    pane->AttachToView(this, 1);
    activePane = pane;
    pageType = PageType::RightManager;
    return 1;
  }
  if (!stock) {
    if (!frame) return 0;
    stock = FindStockInfo(&displayRequest.code, true);
    if (!stock) return 0;
  }
  PageHook(RightManagerHook);
  // Stored before the pane is made, so the request names this stock even if the creation below
  // fails.
  displayRequest.code = stock->codeInfo;
  PaneRequest request;
  request.view = this;
  request.stock = stock;
  request.pageType = GetPageTypeOf(&displayRequest);
  CCutBase* pane = CreatePane(PaneClass::RightManager, request);
  if (!pane) return 0;
  panes_.emplace_back(PaneClass::RightManager, pane);
  pane->AttachToView(this, 1);
  activePane = pane;
  pageType = PageType::RightManager;
  return 1;
}

// Basic-information panes are not in panes_, so ReleasePanes needs this test to leave them alone.
bool CQVView::IsBasicInfoPane(const CQVBase* object) const {
  return object && (object == basicInfoPane_ || std::find(moreBasicInfoPanes_.begin(), moreBasicInfoPanes_.end(),
                                                          object) != moreBasicInfoPanes_.end());
}

// The members are emptied before the first delete, so the view no longer refers to a pane that is
// going.
void CQVView::DeleteBasicInfoPanes() {
  std::vector<CCutBase*> panes;
  panes.swap(moreBasicInfoPanes_);
  if (basicInfoPane_) panes.push_back(basicInfoPane_);
  basicInfoPane_ = nullptr;
  for (CCutBase* pane : panes) {
    RemoveObject(pane);
    if (activePane == pane) activePane = nullptr;
    pane->ReleaseStock();
    delete pane;
  }
}

// In view mode 1 there may be several panes: one whose created entry has the very same request is
// shown again, and otherwise a new one is added. In other modes there is one pane, made anew each
// time. Answers 0 when nothing could be shown.
int CQVView::ShowBasicInfo(StockUserInfo* stock) {
  PaneRequest request;
  request.view = this;
  request.stock = stock;
  request.pageType = GetPageTypeOf(&displayRequest);
  CQVBase* shown = nullptr;
  if (viewMode == 1) {
    if (CreatedDrawObjInfo* entry = FindCreatedObject(&createdList, nullptr, &displayRequest)) {
      shown = entry->object;
      if (auto* pane = dynamic_cast<CCutBase*>(shown)) {
        pane->AttachToView(this, 1);
        if (stock) pane->ChangeStock(stock);
      } else if (shown) {
        // An object that is no CCutBase cannot be attached or given a stock here; it just joins
        // the view's objects.
        AddObject(shown);
      }
    } else if (CCutBase* pane = CreatePane(PaneClass::BasicInfo, request)) {
      pane->AttachToView(this, 1);
      if (!basicInfoPane_) basicInfoPane_ = pane;
      else moreBasicInfoPanes_.push_back(pane);
      shown = pane;
    }
  } else {
    if (basicInfoPane_) {
      // The old pane goes before the new one is made, and the view drops each reference to it
      // before the delete. If the creation then fails, the view has no such pane.
      CCutBase* old = basicInfoPane_;
      basicInfoPane_ = nullptr;
      RemoveObject(old);
      if (activePane == old) activePane = nullptr;
      old->ReleaseStock();
      delete old;
    }
    if (CCutBase* pane = CreatePane(PaneClass::BasicInfo, request)) {
      basicInfoPane_ = pane;
      pane->AttachToView(this, 1);
      shown = pane;
    }
  }
  if (!shown) return 0;
  activePane = shown;
  OnPaneShown(dynamic_cast<CCutBase*>(shown), shown->GetStock());
  return 1;
}

// Numbers 0 to 5 are passed on, with 1 as the last argument from 3 upwards: 2 goes as (2, 0) and 4
// as (4, 1). Without a suitable active pane the answer is 0.
int CQVView::PaneCommand(int number) {
  if (number < 0 || number > 5 || !activePane || !activePane->IsKindOf(RUNTIME_CLASS(CQVBase))) return 0;
  return activePane->OnPaneCommand(this, number, number >= 3 ? 1 : 0);
}

// Both directions keep one order: page type, view flag, request. The two values go through int, so
// the archive's layout does not depend on the width of the members.
void CQVView::Serialize(CArchive& archive) {
  if (archive.IsStoring()) {
    archive << static_cast<int>(pageType) << static_cast<int>(viewFlag);
  } else {
    int type = 0, flag = 0;
    archive >> type >> flag;
    pageType = type;
    viewFlag = flag;
  }
  SerializeRequest(archive, displayRequest);
}

// A byte in front tells whether pane data follows. Reading makes no pane, so the matching one has
// to be active before this is called.
void CQVView::SerializeActivePane(CArchive& archive) {
  if (archive.IsStoring()) {
    archive << static_cast<BYTE>(activePane ? 1 : 0);
    if (activePane) activePane->Serialize(archive);
    return;
  }
  BYTE present = 0;
  archive >> present;
  if (present && activePane) activePane->Serialize(archive);
}

// Writing puts out kind, flags, type, code text, name and values, and reading has to keep that
// order. With readValues false the values are not read: the request keeps its own, and the archive
// stands where they would begin.
void ArchiveDisplayRequest(CArchive& archive, DisplayRequest& request, bool readValues) {
  if (archive.IsStoring()) {
    archive << static_cast<int>(request.kind) << static_cast<DWORD>(request.flags)
            << static_cast<WORD>(request.code.type);
    archive << FixedText(request.code.code, sizeof request.code.code);
    char name[sizeof request.name] = {0};  // nothing after the terminator leaks
    // strncpy fills the rest with zeros, so the full field is always written with defined bytes.
    strncpy(name, request.name, sizeof name);
    archive.Write(name, sizeof name);
    for (int16_t value : request.values) archive << static_cast<short>(value);
    return;
  }
  int kind = 0;
  DWORD flags = 0;
  WORD type = 0;
  CString code;
  archive >> kind >> flags >> type >> code;
  request.kind = kind;
  request.flags = flags;
  // The type travels as an unsigned word and gets its sign back here: -32512 is stored as 0x8100
  // and read as -32512 again.
  request.code.type = static_cast<short>(type);
  SetFixedText(request.code.code, sizeof request.code.code, code);
  archive.EnsureRead(request.name, sizeof request.name);
  if (readValues)
    for (int16_t& value : request.values) archive >> value;
}

void CQVView::SerializeRequest(CArchive& archive, DisplayRequest& request) { ArchiveDisplayRequest(archive, request); }
