/*
 * Value types that add constructors, arithmetic and comparison to the Windows POINT, SIZE and RECT
 * structures. They add no data members and no virtual functions, so their layout stays that of the
 * structure; this lets a CRect pass where a RECT pointer is wanted and lend out its corners as
 * CPoint references. Points and sizes convert into each other, and rectangles are built from and
 * moved by both. Right and bottom edges lie just outside the rectangle, and reversed edges are
 * kept as they are until NormalizeRect is called.
 */
#pragma once
// CPoint, CSize and CRect: the RECT/POINT/SIZE structures with operators.
#include "mfc/core/afxbase.h"
#include "platform/winuser.h"

#include <utility>

class CSize;
class CRect;

class CPoint : public tagPOINT {
 public:
  CPoint() { x = y = 0; }
  CPoint(int ix, int iy) {
    x = ix;
    y = iy;
  }
  CPoint(POINT p) {
    x = p.x;
    y = p.y;
  }
  CPoint(SIZE s) {
    x = s.cx;
    y = s.cy;
  }
  // Explicit, so that an integer does not silently become a point. The macros sign-extend each
  // 16-bit half: 0x0010FFFB gives (-5, 16), as needed for positions left of or above the origin.
  explicit CPoint(LPARAM lp) {
    x = GET_X_LPARAM(lp);
    y = GET_Y_LPARAM(lp);
  }
  void Offset(int dx, int dy) {
    x += dx;
    y += dy;
  }
  void Offset(POINT p) {
    x += p.x;
    y += p.y;
  }
  void SetPoint(int ix, int iy) {
    x = ix;
    y = iy;
  }
  bool operator==(POINT p) const { return x == p.x && y == p.y; }
  bool operator!=(POINT p) const { return !(*this == p); }
  CPoint& operator+=(POINT p) {
    x += p.x;
    y += p.y;
    return *this;
  }
  CPoint& operator-=(POINT p) {
    x -= p.x;
    y -= p.y;
    return *this;
  }
  CPoint operator+(POINT p) const { return CPoint(x + p.x, y + p.y); }
  CPoint operator-(POINT p) const { return CPoint(x - p.x, y - p.y); }
  CPoint operator-() const { return CPoint(-x, -y); }
  // Only declared here, because CRect is still incomplete; the body follows that class.
  CRect operator+(const RECT* r) const;
};

class CSize : public tagSIZE {
 public:
  CSize() { cx = cy = 0; }
  CSize(int x, int y) {
    cx = x;
    cy = y;
  }
  CSize(SIZE s) {
    cx = s.cx;
    cy = s.cy;
  }
  CSize(POINT p) {
    cx = p.x;
    cy = p.y;
  }
  bool operator==(SIZE s) const { return cx == s.cx && cy == s.cy; }
  bool operator!=(SIZE s) const { return !(*this == s); }
  CSize& operator+=(SIZE s) {
    cx += s.cx;
    cy += s.cy;
    return *this;
  }
  CSize& operator-=(SIZE s) {
    cx -= s.cx;
    cy -= s.cy;
    return *this;
  }
  CSize operator+(SIZE s) const { return CSize(cx + s.cx, cy + s.cy); }
  CSize operator-(SIZE s) const { return CSize(cx - s.cx, cy - s.cy); }
  CSize operator-() const { return CSize(-cx, -cy); }
  void SetSize(int x, int y) {
    cx = x;
    cy = y;
  }
};

// The member operators of CPoint take a POINT or a RECT pointer, so shifting a point by a size
// needs these. They accept a plain POINT on the left too.
inline CPoint operator+(POINT p, SIZE s) { return CPoint(p.x + s.cx, p.y + s.cy); }
inline CPoint operator-(POINT p, SIZE s) { return CPoint(p.x - s.cx, p.y - s.cy); }

class CRect : public tagRECT {
 public:
  CRect() { left = top = right = bottom = 0; }
  CRect(int l, int t, int r, int b) {
    left = l;
    top = t;
    right = r;
    bottom = b;
  }
  CRect(const RECT& r) { CopyRect(r); }
  // The pointer is dereferenced at once and must not be null.
  CRect(const RECT* r) { CopyRect(*r); }
  // Point (10, 20) with size (30, 40) gives right 40 and bottom 60, so Width() returns 30 again.
  CRect(POINT p, SIZE s) {
    left = p.x;
    top = p.y;
    right = p.x + s.cx;
    bottom = p.y + s.cy;
  }
  CRect(POINT tl, POINT br) {
    left = tl.x;
    top = tl.y;
    right = br.x;
    bottom = br.y;
  }

  // Needs no +1, as the right edge is exclusive; negative while the edges are reversed.
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(Width(), Height()); }
  // Views left and top as the x and y of a CPoint, which relies on RECT's field order. Writing
  // through the reference moves that corner only, so the size changes.
  CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(&left); }
  CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
  const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(&left); }
  const CPoint& BottomRight() const { return *reinterpret_cast<const CPoint*>(&right); }
  // Integer division rounds toward zero: edges 0 and 5 give 2, edges -5 and 0 give -2.
  CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
  operator LPRECT() { return this; }
  operator LPCRECT() const { return this; }

  // Wider than IsRectNull: (5, 5, 5, 9) has no width and is empty, but it is not null.
  BOOL IsRectEmpty() const { return left >= right || top >= bottom; }
  BOOL IsRectNull() const { return left == 0 && right == 0 && top == 0 && bottom == 0; }
  // (0, 0, 10, 10) contains (9, 9) but not (10, 10). An empty or reversed rectangle contains no
  // point.
  BOOL PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  void SetRect(int l, int t, int r, int b) {
    left = l;
    top = t;
    right = r;
    bottom = b;
  }
  void SetRect(POINT tl, POINT br) { SetRect(tl.x, tl.y, br.x, br.y); }
  void SetRectEmpty() { left = top = right = bottom = 0; }
  void CopyRect(const RECT& r) {
    left = r.left;
    top = r.top;
    right = r.right;
    bottom = r.bottom;
  }
  void CopyRect(LPCRECT r) { CopyRect(*r); }
  BOOL EqualRect(LPCRECT r) const {
    return left == r->left && top == r->top && right == r->right && bottom == r->bottom;
  }
  // Moves both opposite edges, so the width grows by twice dx: 10..20 with dx 3 becomes 7..23.
  void InflateRect(int dx, int dy) {
    left -= dx;
    top -= dy;
    right += dx;
    bottom += dy;
  }
  void InflateRect(SIZE s) { InflateRect(s.cx, s.cy); }
  // The fields of r are four separate outward distances, not a position.
  void InflateRect(LPCRECT r) {
    left -= r->left;
    top -= r->top;
    right += r->right;
    bottom += r->bottom;
  }
  void InflateRect(int l, int t, int r, int b) {
    left -= l;
    top -= t;
    right += r;
    bottom += b;
  }
  // Nothing clamps the result: deflating by more than half the width leaves left greater than
  // right.
  void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
  void DeflateRect(SIZE s) { InflateRect(-s.cx, -s.cy); }
  void DeflateRect(LPCRECT r) {
    left += r->left;
    top += r->top;
    right -= r->right;
    bottom -= r->bottom;
  }
  void DeflateRect(int l, int t, int r, int b) {
    left += l;
    top += t;
    right -= r;
    bottom -= b;
  }
  void OffsetRect(int dx, int dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
  }
  void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
  void OffsetRect(SIZE s) { OffsetRect(s.cx, s.cy); }
  // The right edge comes first because Width() still needs the old left. With 10..30, MoveToX(100)
  // sets right to 120, then left to 100.
  void MoveToX(int x) {
    right = Width() + x;
    left = x;
  }
  void MoveToY(int y) {
    bottom = Height() + y;
    top = y;
  }
  void MoveToXY(int x, int y) {
    MoveToX(x);
    MoveToY(y);
  }
  void MoveToXY(POINT p) { MoveToXY(p.x, p.y); }
  // Each axis is put in order by itself, for instance after a selection was dragged up or
  // leftwards.
  void NormalizeRect() {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
  }
  // Empty results become all zeros, as the system functions leave them.
  BOOL IntersectRect(LPCRECT a, LPCRECT b) { return ::IntersectRect(this, a, b); }
  // The smallest rectangle around both; an empty source is ignored.
  BOOL UnionRect(LPCRECT a, LPCRECT b) { return ::UnionRect(this, a, b); }
  // Takes b away only where a rectangle remains, that is when b spans a fully in one direction;
  // otherwise the result is a.
  BOOL SubtractRect(LPCRECT a, LPCRECT b) { return ::SubtractRect(this, a, b); }

  CRect& operator=(const RECT& r) {
    CopyRect(r);
    return *this;
  }
  bool operator==(const RECT& r) const { return EqualRect(&r) != FALSE; }
  bool operator!=(const RECT& r) const { return !(*this == r); }
  void operator+=(POINT p) { OffsetRect(p); }
  void operator+=(SIZE s) { OffsetRect(s); }
  void operator-=(POINT p) { OffsetRect(-p.x, -p.y); }
  void operator-=(SIZE s) { OffsetRect(-s.cx, -s.cy); }
  // The old edges are copied first, so the rectangle is not source and destination of the same
  // call.
  void operator&=(const RECT& r) {
    CRect a(*this);
    IntersectRect(&a, &r);
  }
  void operator|=(const RECT& r) {
    CRect a(*this);
    UnionRect(&a, &r);
  }
  CRect operator+(POINT p) const {
    CRect r(*this);
    r.OffsetRect(p);
    return r;
  }
  CRect operator-(POINT p) const {
    CRect r(*this);
    r.OffsetRect(-p.x, -p.y);
    return r;
  }
  CRect operator+(SIZE s) const {
    CRect r(*this);
    r.OffsetRect(s);
    return r;
  }
  CRect operator-(SIZE s) const {
    CRect r(*this);
    r.OffsetRect(-s.cx, -s.cy);
    return r;
  }
  CRect operator&(const RECT& o) const {
    CRect r;
    r.IntersectRect(this, &o);
    return r;
  }
  CRect operator|(const RECT& o) const {
    CRect r;
    r.UnionRect(this, &o);
    return r;
  }
};

// Returns a moved copy; the rectangle behind r, which must not be null, stays unchanged.
inline CRect CPoint::operator+(const RECT* r) const {
  CRect c(r);
  c.OffsetRect(x, y);
  return c;
}
