// "Static": text, icon, bitmap, rectangles and frames, etched lines, owner draw.
#include "common.h"

namespace ctl {
namespace {
// Runs the WC_STATIC window class. proc hangs one Stc on each window at WM_NCCREATE and hands it
// to releaseState at WM_NCDESTROY; in between, messages store a font or an image there and
// invalidate the window. paint then reads the style and the state afresh, so nothing drawn is
// cached. The type bits of the style pick the branch: owner draw leaves first, the shapes and
// images return from the switch, and the text kinds fall through to the end.
struct Stc {
  // Null stands for the default font, which paint looks up each time; WM_GETFONT answers the
  // stored null.
  HFONT font = nullptr;
  // Nothing here destroys this handle: a setter gives the previous one back to its sender.
  HANDLE image = nullptr;
  UINT imageType = IMAGE_ICON;
};

UINT kind(HWND h) { return style(h) & SS_TYPEMASK; }

void paint(HWND h, HDC dc) {
  Stc* s = state<Stc>(h);
  RECT rc;
  GetClientRect(h, &rc);
  LONG st = style(h);
  UINT k = kind(h);
  // Checked before ctlColor and the fills, because the parent draws the entire area itself.
  if (k == SS_OWNERDRAW) {
    DRAWITEMSTRUCT di{
        ODT_STATIC, (UINT)GetDlgCtrlID(h), 0, ODA_DRAWENTIRE, IsWindowEnabled(h) ? 0u : (UINT)ODS_DISABLED, h, dc, rc,
        0};
    SendMessage(GetParent(h), WM_DRAWITEM, GetDlgCtrlID(h), (LPARAM)&di);
    return;
  }
  HBRUSH br = ctlColor(h, dc, WM_CTLCOLORSTATIC);
  switch (k) {
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT: {
      int c = k == SS_BLACKRECT ? COLOR_WINDOWFRAME : k == SS_GRAYRECT ? COLOR_BTNSHADOW : COLOR_WINDOW;
      FillRect(dc, &rc, GetSysColorBrush(c));
      return;
    }
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME: {
      int c = k == SS_BLACKFRAME ? COLOR_WINDOWFRAME : k == SS_GRAYFRAME ? COLOR_BTNSHADOW : COLOR_WINDOW;
      FrameRect(dc, &rc, GetSysColorBrush(c));
      return;
    }
    case SS_ETCHEDHORZ: {
      RECT r = rc;
      DrawEdge(dc, &r, EDGE_ETCHED, BF_TOP);
      return;
    }
    case SS_ETCHEDVERT: {
      RECT r = rc;
      DrawEdge(dc, &r, EDGE_ETCHED, BF_LEFT);
      return;
    }
    case SS_ETCHEDFRAME: {
      RECT r = rc;
      DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT);
      return;
    }
    case SS_ICON:
    case SS_BITMAP: {
      FillRect(dc, &rc, br);
      if (!s->image) return;
      int w = 0, hgt = 0;
      HBITMAP bmp = nullptr;
      // An SS_ICON control that was given IMAGE_BITMAP through STM_SETIMAGE takes the bitmap
      // branch, while an SS_BITMAP control treats its handle as a bitmap whatever imageType says.
      if (k == SS_ICON && s->imageType != IMAGE_BITMAP) {
        ICONINFO ii{};
        BITMAP bm{};
        if (GetIconInfo((HICON)s->image, &ii) && ii.hbmColor) GetObject(ii.hbmColor, sizeof bm, &bm);
        w = bm.bmWidth, hgt = bm.bmHeight;
      } else {
        bmp = (HBITMAP)s->image;
        BITMAP bm{};
        GetObject(bmp, sizeof bm, &bm);
        w = bm.bmWidth, hgt = bm.bmHeight;
      }
      int x = 0, y = 0;
      // A client width of 100 and an image of 32 give x = 34. An image larger than the client gets
      // a negative origin, 20 and 32 give -6, so both sides are cut evenly.
      if (st & SS_CENTERIMAGE) {
        x = (rc.right - w) / 2;
        y = (rc.bottom - hgt) / 2;
      }
      if (bmp) {
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ o = SelectObject(mem, bmp);
        BitBlt(dc, x, y, w, hgt, mem, 0, 0, SRCCOPY);
        // The bitmap has to leave the memory DC before the DC goes, as it stays in use for later
        // paints.
        SelectObject(mem, o);
        DeleteDC(mem);
      } else {
        DrawIconEx(dc, x, y, (HICON)s->image, 0, 0, 0, nullptr, 3 /* DI_NORMAL */);
      }
      return;
    }
  }
  FillRect(dc, &rc, br);
  std::string t = text(h);
  UINT fmt = DT_EXPANDTABS;
  switch (k) {
    case SS_CENTER:
      fmt |= DT_CENTER | DT_WORDBREAK;
      break;
    case SS_RIGHT:
      fmt |= DT_RIGHT | DT_WORDBREAK;
      break;
    case SS_SIMPLE:
      // Assigned, not added: simple text drops DT_EXPANDTABS and does not wrap.
      fmt = DT_SINGLELINE | DT_NOCLIP;
      break;
    case SS_LEFTNOWORDWRAP:
      fmt |= DT_LEFT;
      break;
    default:
      fmt |= DT_LEFT | DT_WORDBREAK;
      break;
  }
  if (st & SS_NOPREFIX) fmt |= DT_NOPREFIX;
  // DT_VCENTER works on single-line text, so word breaking has to go when the text is centred
  // vertically.
  if (st & SS_CENTERIMAGE) fmt = (fmt & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
  // The ellipsis styles are values of one two-bit field. SS_WORDELLIPSIS has the bits of both
  // others set, so the field is compared whole instead of testing single bits.
  if ((st & SS_ELLIPSISMASK) == SS_ENDELLIPSIS) fmt |= DT_END_ELLIPSIS;
  if ((st & SS_ELLIPSISMASK) == SS_PATHELLIPSIS) fmt |= DT_PATH_ELLIPSIS;
  if ((st & SS_ELLIPSISMASK) == SS_WORDELLIPSIS) fmt |= DT_WORD_ELLIPSIS;
  HGDIOBJ old = SelectObject(dc, s->font ? s->font : platform::ui::DefaultFont());
  SetBkMode(dc, TRANSPARENT);
  if (!IsWindowEnabled(h)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  DrawText(dc, t.c_str(), (int)t.size(), &rc, fmt);
  SelectObject(dc, old);
}

LRESULT CALLBACK proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  Stc* s = state<Stc>(h);
  switch (m) {
    case WM_NCCREATE: {
      setState(h, new Stc);
      LONG st = style(h);
      if (st & SS_SUNKEN) SetWindowLong(h, GWL_EXSTYLE, GetWindowLong(h, GWL_EXSTYLE) | WS_EX_STATICEDGE);
      auto cs = (CREATESTRUCTA*)lp;
      UINT k = st & SS_TYPEMASK;
      // For icon and bitmap controls the window name is a resource name, not a text to show.
      if ((k == SS_ICON || k == SS_BITMAP) && cs->lpszName && cs->lpszName[0] && cs->lpszName[0] != '#') {
        // Fetched again because s was read before setState and is still null here.
        Stc* n = state<Stc>(h);
        if (k == SS_ICON) n->image = LoadIcon(cs->hInstance, cs->lpszName);
        else n->image = LoadBitmap(cs->hInstance, cs->lpszName), n->imageType = IMAGE_BITMAP;
      }
      if ((k == SS_ICON || k == SS_BITMAP) && cs->lpszName && cs->lpszName[0] == '#') {
        Stc* n = state<Stc>(h);
        // "#101" means the resource with the number 101.
        LPCSTR id = MAKEINTRESOURCE(atoi(cs->lpszName + 1));
        if (k == SS_ICON) n->image = LoadIcon(cs->hInstance, id);
        else n->image = LoadBitmap(cs->hInstance, id), n->imageType = IMAGE_BITMAP;
      }
      return DefWindowProc(h, m, wp, lp);
    }
    case WM_NCDESTROY:
      return releaseState(h, s, m, wp, lp);
  }
  // Messages sent before WM_NCCREATE find no state yet.
  if (!s) return DefWindowProc(h, m, wp, lp);
  switch (m) {
    case WM_NCHITTEST:
      // Without SS_NOTIFY the mouse goes through to the window beneath, such as the parent dialog.
      return (style(h) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_ERASEBKGND:
      // paint fills the background itself; erasing it beforehand would add flicker.
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return paintMessage(h, m, wp, paint);
    case WM_LBUTTONDOWN:
      if (style(h) & SS_NOTIFY) notify(h, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (style(h) & SS_NOTIFY) notify(h, STN_DBLCLK);
      return 0;
    case WM_ENABLE:
      if (style(h) & SS_NOTIFY) notify(h, wp ? STN_ENABLE : STN_DISABLE);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_SETFONT:
      s->font = (HFONT)wp;
      if (lp) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return (LRESULT)s->font;
    case WM_SETTEXT: {
      // The default handling stores the text first, and the repaint then reads it back through
      // text(h).
      LRESULT r = DefWindowProc(h, m, wp, lp);
      InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case STM_SETICON: {
      HANDLE old = s->image;
      s->image = (HANDLE)wp;
      s->imageType = IMAGE_ICON;
      InvalidateRect(h, nullptr, TRUE);
      return (LRESULT)old;
    }
    case STM_GETICON:
      return (LRESULT)s->image;
    case STM_SETIMAGE: {
      HANDLE old = s->image;
      s->image = (HANDLE)lp;
      s->imageType = (UINT)wp;
      InvalidateRect(h, nullptr, TRUE);
      return (LRESULT)old;
    }
    case STM_GETIMAGE:
      // A handle is answered just for the type it was set with: after setting IMAGE_BITMAP, a
      // request for IMAGE_ICON gets 0.
      return (UINT)wp == s->imageType ? (LRESULT)s->image : 0;
  }
  return DefWindowProc(h, m, wp, lp);
}
}  // namespace

void registerStatic() { registerControlClass(WC_STATIC, proc, CS_PARENTDC, IDC_ARROW); }
}  // namespace ctl
