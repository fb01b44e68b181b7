/*
 * Implements the common base of the chart objects: identity, geometry, redraw requests and saving,
 * together with the helpers that match server answers to an object. Each object draws an id from
 * one shared counter, and redraws go through a view that takes the object and finds the area in
 * its redraw rectangle. An answer is first tested by its head (type, serial, key or code), and
 * then the entry finders walk its variable-sized entries to reach one stock. The finders check
 * lengths before reading, whereas the head tests get no length and need a complete head from the
 * caller.
 */
#include "quotation/chart/ChartBase.h"

#include <string.h>
#include <strings.h>

#include "platform/idtable.h"
#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/RequestBatch.h"
#include "quotation/foundation/helpers/Drawing.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

IMPLEMENT_DYNCREATE(CQVBase, CObject)

namespace {
// Holds the last id handed out by Init. It is raised before use, so the first object gets 1.
uint32_t idCounter = 0;
constexpr int LibrarySwitch = 1;
constexpr int SavedDrawingsFolder = 1;
constexpr int ExportPicture = 2;
constexpr int DragInsetX = 10;
constexpr int DragInsetY = 15;

// Offsets of the quote head that the chart objects read.
constexpr int HeadSerial = 2;
constexpr int HeadKey = 4;
constexpr int HeadCode = 8;
constexpr int AnswerCount = 16;
constexpr int AnswerEntries = 20;
constexpr uint16_t RealTimePush = answertype::Push;
constexpr uint16_t TrendPush = answertype::PushTicks;

// The type is the first two bytes of the answer. Copying them avoids an unaligned read from a raw
// buffer.
uint16_t AnswerType(const void* answer) {
  uint16_t type;
  memcpy(&type, answer, sizeof type);
  return type;
}

// Does no bounds check; the caller must have proved that offset plus the size of T lies inside the
// buffer.
template <class T>
T ReadAt(const uint8_t* bytes, int offset) {
  T value;
  memcpy(&value, bytes + offset, sizeof value);
  return value;
}

const CodeInfo* StockCode(StockUserInfo* stock) { return stock ? &stock->codeInfo : nullptr; }

// Walks entries of `headSize` bytes each followed by `count` records of
// `recordSize` bytes, the count at `countOffset` of the entry.
int FindSizedEntry(const void* answer, int answerLength, const CodeInfo* code, int headSize, int countOffset,
                   int recordSize) {
  // The count at byte 16 takes four bytes, so an answer needs at least 20 bytes before it can be
  // read.
  if (!answer || !code || answerLength < AnswerEntries) return -1;
  const uint8_t* bytes = static_cast<const uint8_t*>(answer);
  int32_t count = ReadAt<int32_t>(bytes, AnswerCount);
  // Offsets are counted from the first entry, not from the start of the answer, and kept in 64
  // bits so that a huge record count can't overflow the sums.
  int64_t offset = 0;
  for (int32_t i = 0; i < count; ++i) {
    int64_t at = AnswerEntries + offset;
    // The fixed head must fit before the record count inside it is read.
    if (at + headSize > answerLength) return -1;
    int32_t records = ReadAt<int32_t>(bytes, static_cast<int>(at + countOffset));
    if (records < 0) return -1;
    // With a head of 12 and records of 24 bytes, an entry holding 3 records takes 12 + 3 * 24 = 84
    // bytes, so the next one has offset 84 and starts at byte 104 of the answer.
    int64_t size = headSize + static_cast<int64_t>(records) * recordSize;
    if (at + size > answerLength) return -1;
    CodeInfo entryCode = ReadAt<CodeInfo>(bytes, static_cast<int>(at));
    // The match is returned only after the whole entry has been found to fit. Offset 0 is a valid
    // hit; -1 means not found or malformed.
    if (IsSameCode(&entryCode, code)) return static_cast<int>(offset);
    offset += size;
  }
  return -1;
}
}  // namespace

uint32_t CQVBase::GetIdCounter() { return idCounter; }
int GetLibrarySwitch() { return LibrarySwitch; }

// Prefers the object's own view and falls back to the active view of the main frame. The result is
// null when there is neither.
CQVView* CQVSuperAsk::GetView() {
  if (ownView_) return ownView_;
  CQVBaseMainFrame* frame = GetBaseMainFrame(nullptr);
  return frame ? frame->GetActiveView() : nullptr;
}

CQVBase::CQVBase() {
  Init();
  rect_ = RECT{};
  ownView_ = nullptr;
  // GetView reads ownView_, so the field had to be cleared first; an uninitialised pointer would
  // otherwise be returned as the view.
  ownView_ = CQVSuperAsk::GetView();
  parent_ = nullptr;
}

// Unlike the default constructor, this one looks up no view. Until ownView_ is set, Relayout and
// RedrawRect do nothing.
CQVBase::CQVBase(const RECT& rect) {
  parent_ = nullptr;
  ownView_ = nullptr;
  rect_ = rect;
  Init();
}

CQVBase::~CQVBase() { platform::ReleaseId(this); }

// Takes a fresh id on each call and leaves rect_, ownView_ and parent_ to the constructors.
void CQVBase::Init() {
  objectId_ = ++idCounter;
  objectType_ = ObjectType::Free;
  state_ = 0;
  redrawRect_ = RECT{};
  user1_ = user2_ = 0;
  style_ = 0;
  area_ = 0;
  visible_ = 1;
  helpId_.Empty();
}

uint32_t CQVBase::GetRequestKey() const { return platform::IdOf(const_cast<CQVBase*>(this)); }

// Accepts only ids above the counter, so an id already handed out by Init is refused: with the
// counter at 5, 5 returns 0 and 6 is taken.
int CQVBase::SetObjectID(uint32_t id, uint8_t type) {
  if (id <= idCounter) return 0;
  objectId_ = id;
  objectType_ = type;
  return 1;
}

// Searches direct children only and skips empty slots.
CQVBase* CQVBase::FindChild(uint32_t id) const {
  for (CQVBase* child : children_)
    if (child && child->objectId_ == id) return child;
  return nullptr;
}

CQVBase* CQVBase::GetChildAt(int16_t index) const {
  if (index < 0 || index >= static_cast<int>(children_.size())) return nullptr;
  return children_[index];
}

// Fields are raw bytes without tags, so both branches must keep the same order and sizes or
// existing archives become unreadable. Loading replaces the id given by Init. EnsureRead throws on
// short data, which can leave the object partly loaded.
void CQVBase::Serialize(CArchive& archive) {
  if (archive.IsStoring()) {
    archive.Write(&objectId_, sizeof objectId_);
    archive.Write(&rect_, sizeof rect_);
    archive.Write(&redrawRect_, sizeof redrawRect_);
    archive.Write(&user1_, sizeof user1_);
    archive.Write(&user2_, sizeof user2_);
    archive.Write(&style_, sizeof style_);
    archive.Write(&visible_, sizeof visible_);
    return;
  }
  archive.EnsureRead(&objectId_, sizeof objectId_);
  archive.EnsureRead(&rect_, sizeof rect_);
  archive.EnsureRead(&redrawRect_, sizeof redrawRect_);
  archive.EnsureRead(&user1_, sizeof user1_);
  archive.EnsureRead(&user2_, sizeof user2_);
  archive.EnsureRead(&style_, sizeof style_);
  archive.EnsureRead(&visible_, sizeof visible_);
}

void CQVBase::Relayout(RECT rect) {
  if (ownView_) SetRect(rect, ownView_);
}

RECT& CQVBase::GetRect(RECT& out) { return GetObjectRect(out); }
RECT& CQVBase::GetObjectRect(RECT& out) const { return out = rect_; }
RECT& CQVBase::GetDrawRect(RECT& out) const { return out = rect_; }
RECT& CQVBase::GetRedrawRect(RECT& out) const { return out = redrawRect_; }

// Compares the raw value, so going from 1 to 2 counts as a change. The redraw rectangle is set to
// the full object and, unlike in RedrawRect, stays that way.
void CQVBase::Show(uint8_t show, CQVView* view) {
  if (visible_ == show) return;
  visible_ = show;
  CQVView* target = view ? view : ownView_;
  if (IsDrawingObject() && target) {
    redrawRect_ = rect_;
    target->RedrawObject(this);
  }
}

// Works in screen coordinates: a window from (100, 100) to (500, 400) gives (110, 115) to (490,
// 385). The point passed in is not used.
int CQVBase::GetDragLimitRect(RECT& out, int x, int y) {
  out = RECT{};
  if (ownView_ && ownView_->GetSafeHwnd()) ::GetWindowRect(ownView_->GetSafeHwnd(), &out);
  out.left += DragInsetX;
  out.right -= DragInsetX;
  out.top += DragInsetY;
  out.bottom -= DragInsetY;
  return 1;
}

// The view receives only the object, so the area is passed through redrawRect_ for the length of
// the call and then put back.
void CQVBase::RedrawRect(int left, int top, int right, int bottom) {
  if (!ownView_) return;
  RECT previous = redrawRect_;
  redrawRect_ = RECT{left, top, right, bottom};
  ownView_->RedrawObject(this);
  redrawRect_ = previous;
}

void CQVBase::Redraw(CQVView* view) {
  CQVView* target = view ? view : ownView_;
  if (target) target->RedrawObject(this);
}

// Returns -1 only when saving fails. An unsupported kind returns 0 as a saved picture does, after
// telling the user.
int CQVBase::Export(const char* fileName, int kind, CWnd* window) {
  if (kind != ExportPicture) {
    AfxMessageBox("对不起，此页面仅支持图形方式的导出！");
    return 0;
  }
  if (!fileName || !window || !SaveWindowBitmap(fileName, window->GetSafeHwnd())) {
    AfxMessageBox("保存失败");
    return -1;
  }
  return 0;
}

void* CQVBase::MakeAskData(void*, int, int, int16_t* length, int, int, int) {
  if (length) *length = 0;
  return nullptr;
}

int CQVBase::FindEntry12(const void* answer, int answerLength, StockUserInfo* stock) {
  const CodeInfo* code = StockCode(stock ? stock : GetStock());
  return FindSizedEntry(answer, answerLength, code, 12, 8, 24);
}

int CQVBase::FindEntry20(const void* answer, int answerLength, StockUserInfo* stock) {
  const CodeInfo* code = StockCode(stock ? stock : GetStock());
  return FindSizedEntry(answer, answerLength, code, 20, 16, 8);
}

// Without a list it stops at the first match and returns its index, with 0 a valid hit. With a
// list it collects the matches, leaves entry untouched and returns the list's size, including what
// it held before.
int CQVBase::FindRealTimeEntry(const void* answer, int answerLength, const void** entry, StockUserInfo* stock,
                               std::vector<const void*>* entries) {
  const CodeInfo* code = StockCode(stock ? stock : GetStock());
  if (!answer || !code || answerLength < AnswerEntries) return -1;
  const uint8_t* bytes = static_cast<const uint8_t*>(answer);
  int32_t count = ReadAt<int32_t>(bytes, AnswerCount);
  int64_t at = AnswerEntries;
  for (int32_t i = 0; i < count; ++i) {
    if (at + static_cast<int64_t>(sizeof(CodeInfo)) > answerLength) break;
    CodeInfo entryCode = ReadAt<CodeInfo>(bytes, static_cast<int>(at));
    if (!IsQuotedCode(&entryCode)) break;  // Hong Kong entries are stepped over too
    int size = GetRealTimeDataSize(&entryCode, 32);
    // A size of 32 or less ends the walk, which also guarantees that each step moves forward.
    if (size <= 32 || at + size > answerLength) break;
    if (IsSameCode(&entryCode, code)) {
      if (entries) {
        entries->push_back(bytes + at);
      } else {
        if (entry) *entry = bytes + at;
        return i;
      }
    }
    at += size;
  }
  return entries ? static_cast<int>(entries->size()) : -1;
}

int CQVBase::IsAnswerForStock(const void* answer, StockUserInfo* stock) {
  StockUserInfo* own = stock ? stock : GetStock();
  if (!answer || !own) return 0;
  CodeInfo code = ReadAt<CodeInfo>(static_cast<const uint8_t*>(answer), HeadCode);
  static const CodeInfo zero{};
  // A blank code names no stock, so it is refused before the lookup.
  if (memcmp(&code, &zero, sizeof code) == 0) return 0;
  StockUserInfo* registered = code.GetStock();
  return registered && IsSameCode(&registered->codeInfo, &own->codeInfo) ? 1 : 0;
}

// Resolves the key in the answer head back to an object and compares addresses; key 0 belongs to
// nobody.
int CQVBase::IsOwnerOf(const void* answer) const {
  if (!answer) return 0;
  uint32_t key = ReadAt<uint32_t>(static_cast<const uint8_t*>(answer), HeadKey);
  return key != 0 && platform::Resolve(key) == static_cast<const void*>(this) ? 1 : 0;
}

CString& CQVBase::GetSaveFolder(CString& out) { return out = GetSystemPath(SavedDrawingsFolder); }

CString CQVBase::GetTimeText(CString& out, int, CString& second, int) {
  second.Empty();
  out.Empty();
  return CString();
}

// A type of 0 stands for the real-time push.
int IsAnswerType(const void* answer, uint16_t type) {
  if (!answer) return 0;
  return AnswerType(answer) == (type ? type : RealTimePush) ? 1 : 0;
}

// Only the high byte counts: 0x0A01 is a push, 0x0B01 is not.
int IsPushAnswer(const void* answer) { return answer && (AnswerType(answer) >> 8) == 0x0A ? 1 : 0; }
int IsTrendPushAnswer(const void* answer) { return answer && AnswerType(answer) == TrendPush ? 1 : 0; }

// Pushes pass whatever their serial; other answers must carry the serial byte that
// AdvanceRequestSerial(0) returns.
int IsCurrentAnswer(const void* answer) {
  if (!answer) return 0;
  if (IsPushAnswer(answer)) return 1;
  return static_cast<const uint8_t*>(answer)[HeadSerial] == AdvanceRequestSerial(0) ? 1 : 0;
}

// The serial in the head is one byte, so a negative value or one above 255 never matches.
int IsAnswerOfSerial(const void* answer, int serial) {
  return answer && serial >= 0 && static_cast<const uint8_t*>(answer)[HeadSerial] == serial ? 1 : 0;
}

int IsSameCode(const CodeInfo* first, const CodeInfo* second) {
  if (!first || !second || first->type != second->type) return 0;
  // Letter case is ignored, and the length limit keeps the comparison inside the field when a code
  // fills it without a terminator.
  return strncasecmp(first->code, second->code, sizeof first->code) == 0 ? 1 : 0;
}
