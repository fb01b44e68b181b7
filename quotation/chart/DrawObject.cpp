/*
 * Gives a drawn object its rectangle, visibility, eight resize handles and own stock record, and
 * maps page commands to option bits. A handle drag starts with HitTestHandle, which finds the
 * handle number, and goes on with MoveHandleTo, which changes a copy of the rectangle and hands it
 * to SetRect for redrawing. Handle numbers run clockwise from 1 at the top left, and GetHandle,
 * GetHandleCursor and MoveRectHandle must agree on them.
 */
#include "quotation/chart/DrawObject.h"

#include <string.h>

#include "quotation/chart/ChartView.h"

IMPLEMENT_DYNCREATE(CQVDrawObj, CQVBase)

void CQVDrawObj::Serialize(CArchive& archive) {
  CQVBase::Serialize(archive);
  // The document pointer is not stored; on loading it is taken from the archive.
  if (archive.IsLoading()) document_ = archive.m_pDocument;
}

// The pointer is cleared so that a second call does nothing and SetStock can allocate a new
// record.
void CQVDrawObj::ReleaseStock() {
  delete ownStock_;
  ownStock_ = nullptr;
}

int CQVDrawObj::SetRect(const RECT& rect, CQVView* view) {
  if (!view) {
    rect_ = rect;
    return 1;
  }
  // The object is redrawn twice, with redrawRect_ holding first the old and then the new
  // rectangle, so that the place it leaves is refreshed too. Without a view only the rectangle
  // changes.
  redrawRect_ = rect_;
  view->RedrawObject(this);
  rect_ = redrawRect_ = rect;
  view->RedrawObject(this);
  return 1;
}

void CQVDrawObj::Show(uint8_t show, CQVView* view) {
  if (visible_ == show) return;
  visible_ = show;
  for (auto child = children_.rbegin(); child != children_.rend(); ++child)
    if (*child) (*child)->CQVBase::Show(show, view);
  CQVView* target = view ? view : ownView_;
  if (!target) return;
  redrawRect_ = rect_;
  target->RedrawObject(this);
}

POINT& CQVDrawObj::GetHandle(POINT& out, int handle) {
  const RECT& r = rect_;
  // For the rectangle {10, 20, 110, 70} the centre is (60, 45), so handle 4 lies at (110, 45).
  int cx = r.left + (r.right - r.left) / 2, cy = r.top + (r.bottom - r.top) / 2;
  switch (handle) {
    case 2:
      out = POINT{cx, r.top};
      break;
    case 3:
      out = POINT{r.right, r.top};
      break;
    case 4:
      out = POINT{r.right, cy};
      break;
    case 5:
      out = POINT{r.right, r.bottom};
      break;
    case 6:
      out = POINT{cx, r.bottom};
      break;
    case 7:
      out = POINT{r.left, r.bottom};
      break;
    case 8:
      out = POINT{r.left, cy};
      break;
    default:
      out = POINT{r.left, r.top};
      break;
  }
  return out;
}

HCURSOR CQVDrawObj::GetHandleCursor(int handle) {
  switch (handle) {
    case 1:
    case 5:
      return LoadCursor(nullptr, IDC_SIZENWSE);
    case 2:
    case 6:
      return LoadCursor(nullptr, IDC_SIZENS);
    case 3:
    case 7:
      return LoadCursor(nullptr, IDC_SIZENESW);
    case 4:
    case 8:
      return LoadCursor(nullptr, IDC_SIZEWE);
    default:
      return nullptr;
  }
}

void CQVDrawObj::DrawTracker(CDC* dc, int state, const RECT& clip) {
  if (!dc || !Intersects(clip) || !IsStyle(ObjectStyle::Selected) || (state != 1 && state != 2)) return;
  for (int handle = 1; handle <= GetHandleCount(); ++handle) {
    POINT point{};
    GetHandle(point, handle);
    if (point.x == NoHandle.x && point.y == NoHandle.y) continue;
    // Each handle is an inverted 5 by 5 square centred on its point. States 1 and 2 do the same,
    // since a second inversion removes the square.
    dc->PatBlt(point.x - 2, point.y - 2, 5, 5, DSTINVERT);
  }
}

int CQVDrawObj::SetSize(SIZE size, CQVView* view) {
  return SetRect(RECT{rect_.left, rect_.top, rect_.left + size.cx, rect_.top + size.cy}, view);
}

namespace {
// MoveHandleTo may drag a side past the opposite one and leave the rectangle reversed, which
// IsRectEmpty would take for empty.
RECT Normalised(RECT rect) {
  if (rect.left > rect.right) std::swap(rect.left, rect.right);
  if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
  return rect;
}
}  // namespace

int CQVDrawObj::Intersects(const RECT& rect) {
  if (IsStyle(ObjectStyle::NoHitTest) || visible_ == 0) return 0;
  RECT own = Normalised(rect_), other = Normalised(rect), common{};
  if (IsRectEmpty(&own)) return 0;
  return IntersectRect(&common, &own, &other) ? 1 : 0;
}

RECT CQVDrawObj::GetHandleRect(int handle, CQVView* view) {
  POINT point{};
  GetHandle(point, handle);
  if (point.x == NoHandle.x && point.y == NoHandle.y) return RECT{};
  if (view) point = view->LPtoDPPoint(point);
  // The square is made in device units and only then converted back, so its size on the screen
  // does not depend on the view's scale.
  RECT square{point.x - 3, point.y - 3, point.x + 3, point.y + 3};
  return view ? view->DPtoLPRect(square) : square;
}

int CQVDrawObj::HitTestHandle(int x, int y, CQVView* view, int mode, UINT flags) {
  for (int handle = 1; handle <= GetHandleCount(); ++handle) {
    // A handle that does not exist has an empty rectangle, which contains no point. Where squares
    // of a small object overlap, the lowest handle number wins.
    RECT square = GetHandleRect(handle, view);
    if (PtInRect(&square, POINT{x, y})) return handle;
  }
  return 0;
}

// Changes only the sides that belong to the handle and does not reorder them. Any number outside 1
// to 8 leaves the rectangle untouched and returns false.
bool MoveRectHandle(RECT& rect, int handle, int x, int y) {
  switch (handle) {
    case 1:
      rect.left = x, rect.top = y;
      return true;
    case 2:
      rect.top = y;
      return true;
    case 3:
      rect.right = x, rect.top = y;
      return true;
    case 4:
      rect.right = x;
      return true;
    case 5:
      rect.right = x, rect.bottom = y;
      return true;
    case 6:
      rect.bottom = y;
      return true;
    case 7:
      rect.left = x, rect.bottom = y;
      return true;
    case 8:
      rect.left = x;
      return true;
    default:
      return false;
  }
}

void CQVDrawObj::MoveHandleTo(int handle, int x, int y, CQVView* view, int ignored) {
  RECT rect = rect_;
  // any other handle is the top left corner
  if (!MoveRectHandle(rect, handle, x, y)) MoveRectHandle(rect, 1, x, y);
  SetRect(rect, view);
}

// The object keeps a record of its own, allocated on the first call and reused later. A null
// argument leaves the present one unchanged.
void CQVDrawObj::SetStock(const StockUserInfo* stock) {
  if (!stock) return;
  if (!ownStock_) ownStock_ = new StockUserInfo;
  ownStock_->codeInfo = stock->codeInfo;
  memcpy(ownStock_->name, stock->name, sizeof ownStock_->name);
  memcpy(ownStock_->pyjc, stock->pyjc, sizeof ownStock_->pyjc);
  ownStock_->prevClose = stock->prevClose;
  ownStock_->reserved = stock->reserved;
  ownStock_->fiveDayVolume = stock->fiveDayVolume;
}

int CQVDrawObj::UpdateSameStock(StockUserInfo* stock) {
  if (!ownStock_ || !stock) return 0;
  // All bytes of the code record must match, so a stock with any difference in it is left alone.
  if (memcmp(&ownStock_->codeInfo, &stock->codeInfo, sizeof(CodeInfo)) != 0) return 0;
  SetStock(stock);
  return 1;
}

namespace {
struct PageBit {
  unsigned command;
  int byte, bit;
};
// Command, byte and bit. The commands do not follow the bit order, so the position cannot be
// computed from the number: 40030 is bit 4 of byte 0, 40005 bit 5.
const PageBit PageBits[] = {{40001, 0, 0}, {40002, 0, 1}, {40003, 0, 2}, {40004, 0, 3}, {40030, 0, 4}, {40005, 0, 5},
                            {40006, 0, 6}, {40007, 0, 7}, {40008, 1, 0}, {40032, 1, 1}, {40034, 1, 2}, {40031, 1, 3}};
const PageBit* FindPageBit(unsigned command) {
  for (const PageBit& entry : PageBits)
    if (entry.command == command) return &entry;
  return nullptr;
}
constexpr uint32_t AllPagesOption = 0x800000;
}  // namespace

// Nonzero means shown: 1 when the view's option shows all pages, even for an unknown command, and
// -1 when the page's own bit is set.
int RBottomPageOptions::IsPageShown(unsigned command, const CQVView* view) const {
  if (view && view->HasOption(AllPagesOption)) return 1;
  const PageBit* entry = FindPageBit(command);
  if (!entry) return 0;
  return (bytes[entry->byte] >> entry->bit) & 1 ? -1 : 0;
}

void RBottomPageOptions::SetPageShown(unsigned command, int value, const CQVView* view) {
  const PageBit* entry = FindPageBit(command);
  if (!entry) return;
  uint8_t mask = static_cast<uint8_t>(1 << entry->bit);
  // Only the lowest bit of `value` counts, so 1 and -1 both set the page and 2 clears it. Command
  // 40034 changes mask 0x04 of byte 1.
  bytes[entry->byte] = (value & 1) ? (bytes[entry->byte] | mask) : (bytes[entry->byte] & ~mask);
}
