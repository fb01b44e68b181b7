// "msctls_progress32": a bar that fills with the position in its range, in
// blocks or smoothly, horizontal or vertical.
#include "notify.h"

namespace ctl {
namespace {

// Message handlers store values in one Bar record per window and invalidate, and painting works
// out everything on screen from that record. proc attaches the record at WM_NCCREATE, passes it to
// releaseState at WM_NCDESTROY, and leaves messages to DefWindowProc while there is none. Position
// changes go through setPos, which holds pos between low and high. A new range clamps pos again,
// so the fill computed in painting stays within the bar.
struct Bar {
  int low = 0, high = 100, pos = 0, step = 10;
  COLORREF bar = CLR_DEFAULT, bk = CLR_DEFAULT;
  UINT state = PBST_NORMAL;
};

void paint(HWND h, HDC dc) {
  Bar* b = state<Bar>(h);
  RECT rc;
  GetClientRect(h, &rc);
  HBRUSH bk = CreateSolidBrush(b->bk == CLR_DEFAULT ? GetSysColor(COLOR_BTNFACE) : b->bk);
  FillRect(dc, &rc, bk);
  DeleteObject(bk);
  RECT in = rc;
  InflateRect(&in, -1, -1);
  bool vert = (style(h) & PBS_VERTICAL) != 0;
  int len = vert ? in.bottom - in.top : in.right - in.left;
  int range = b->high - b->low;
  // An empty range or a window too small for the inner area leaves only the background, and the
  // division below never sees zero.
  if (len <= 0 || range <= 0) return;
  // The product is taken in 64 bits because a wide range times the length can exceed an int. With
  // range 0..100, pos 50 and len 198 the fill is 99 pixels.
  int fill = (int)((long long)(b->pos - b->low) * len / range);
  COLORREF c = b->bar == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : b->bar;
  if (b->state == PBST_ERROR) c = RGB(200, 0, 0);
  else if (b->state == PBST_PAUSED) c = RGB(200, 200, 0);
  HBRUSH br = CreateSolidBrush(c);
  if (style(h) & PBS_SMOOTH) {
    RECT f = in;
    if (vert) f.top = f.bottom - fill;
    else f.right = f.left + fill;
    FillRect(dc, &f, br);
  } else {
    // whole blocks as far as the position reaches
    int thick = vert ? in.right - in.left : in.bottom - in.top;
    // A bar 15 pixels thick gets blocks of 10 with a pitch of 12.
    int block = std::max(2, thick * 2 / 3), gap = 2;
    for (int at = 0; at < fill; at += block + gap) {
      // A block that begins before the fill ends is drawn whole, cut only by the bar's end: a fill
      // of 25 with blocks of 10 draws 0..10, 12..22 and 24..34.
      int end = std::min(at + block, len);
      RECT f = in;
      if (vert) {
        f.bottom = in.bottom - at;
        f.top = in.bottom - end;
      } else {
        f.left = in.left + at;
        f.right = in.left + end;
      }
      FillRect(dc, &f, br);
    }
  }
  DeleteObject(br);
}

void setPos(HWND h, Bar* b, int p) {
  p = std::max(b->low, std::min(b->high, p));
  if (p != b->pos) {
    b->pos = p;
    InvalidateRect(h, nullptr, FALSE);
  }
}

LRESULT CALLBACK proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  Bar* b = state<Bar>(h);
  switch (m) {
    case WM_NCCREATE:
      setState(h, new Bar);
      // the bar always has the thin sunken frame of a static edge
      SetWindowLong(h, GWL_EXSTYLE,
                    (GetWindowLong(h, GWL_EXSTYLE) & ~(WS_EX_CLIENTEDGE | WS_EX_WINDOWEDGE)) | WS_EX_STATICEDGE);
      return DefWindowProc(h, m, wp, lp);
    case WM_NCDESTROY:
      return releaseState(h, b, m, wp, lp);
  }
  if (!b) return DefWindowProc(h, m, wp, lp);
  switch (m) {
    case WM_ERASEBKGND:
      // Painting fills the whole client area itself, so erasing first would only add flicker.
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return paintMessage(h, m, wp, paint);
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
      LRESULT old = MAKELONG(b->low, b->high);
      if (m == PBM_SETRANGE) {
        b->low = LOWORD(lp);
        b->high = HIWORD(lp);
      } else {
        b->low = (int)wp;
        b->high = (int)lp;
      }
      // Swapping reversed limits keeps low <= high, which the clamping here and in setPos relies
      // on.
      if (b->high < b->low) std::swap(b->low, b->high);
      b->pos = std::max(b->low, std::min(b->high, b->pos));
      InvalidateRect(h, nullptr, FALSE);
      return old;
    }
    case PBM_GETRANGE: {
      if (lp) {
        ((PBRANGE*)lp)->iLow = b->low;
        ((PBRANGE*)lp)->iHigh = b->high;
      }
      return wp ? b->low : b->high;
    }
    case PBM_SETPOS: {
      int old = b->pos;
      setPos(h, b, (int)wp);
      return old;
    }
    case PBM_DELTAPOS: {
      int old = b->pos;
      setPos(h, b, b->pos + (int)wp);
      return old;
    }
    case PBM_GETPOS:
      return b->pos;
    case PBM_SETSTEP: {
      int old = b->step;
      b->step = (int)wp;
      return old;
    }
    case PBM_GETSTEP:
      return b->step;
    case PBM_STEPIT: {
      int old = b->pos;
      int p = b->pos + b->step;
      // In 0..100 with step 10, position 95 gives 105 and wraps to 5. With step -10, position 5
      // gives -5 and wraps to 95; the added range is what turns the negative remainder positive.
      int range = b->high - b->low;
      // past the end it starts over from the beginning
      if (range > 0 && (p > b->high || p < b->low)) p = b->low + ((p - b->low) % range + range) % range;
      setPos(h, b, p);
      return old;
    }
    case PBM_SETBARCOLOR:
      return replaceAndRepaint(h, b->bar, lp, FALSE);
    case PBM_GETBARCOLOR:
      return (LRESULT)b->bar;
    case PBM_SETBKCOLOR:
      return replaceAndRepaint(h, b->bk, lp, FALSE);
    case PBM_GETBKCOLOR:
      return (LRESULT)b->bk;
    case PBM_SETSTATE: {
      UINT old = b->state;
      if (wp >= PBST_NORMAL && wp <= PBST_PAUSED) b->state = (UINT)wp;
      InvalidateRect(h, nullptr, FALSE);
      return old;
    }
    case PBM_GETSTATE:
      return b->state;
    case PBM_SETMARQUEE:
      return TRUE;
  }
  return DefWindowProc(h, m, wp, lp);
}
}  // namespace

void registerProgress() { registerControlClass(PROGRESS_CLASS, proc, CS_HREDRAW | CS_VREDRAW, IDC_ARROW); }
}  // namespace ctl
