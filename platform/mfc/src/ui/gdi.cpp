// Drawing objects and device contexts.
#include "mfc/ui/wnd.h"

#include <cstdlib>
#include <map>
#include <typeindex>
#include <unordered_map>
#include <utility>

namespace {
// Temporary objects made by FromHandle; they don't own their handle. Each is
// of the class it was asked for, so one handle may have a temporary per class
// (a stock object wrapped as a CGdiObject and as a CBrush, say).
using TempKey = std::pair<std::type_index, HGDIOBJ>;
// Owns the temporary wrappers of one thread, though not the handles inside them.
struct GdiTemps {
  std::map<TempKey, CGdiObject*> objs;
  std::unordered_map<HDC, CDC*> dcs;
  ~GdiTemps() { clear(); }
  void clear() {
    for (auto& kv : objs) {
      // The destructor would delete the GDI object through DeleteObject, so the handle is taken
      // out first. The DC loop below does the same for ~CDC.
      kv.second->m_hObject = nullptr;
      delete kv.second;
    }
    objs.clear();
    for (auto& kv : dcs) {
      kv.second->m_hDC = kv.second->m_hAttribDC = nullptr;
      delete kv.second;
    }
    dcs.clear();
  }
};
// One set per thread, so a wrapper must not be kept past its thread's end or a call that clears
// the set.
thread_local GdiTemps t_gdi;
}  // namespace

HGDIOBJ AFXAPI _AfxGdiHandle(const CGdiObject* p) { return p ? p->m_hObject : nullptr; }
HDC AFXAPI _AfxDCHandle(const CDC* p) { return p ? p->m_hDC : nullptr; }
// Ends all temporary wrappers of the calling thread; pointers from FromHandle dangle afterwards.
void AfxDeleteGdiTemps() { t_gdi.clear(); }

IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CPalette, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)
IMPLEMENT_DYNCREATE(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

CGdiObject::~CGdiObject() { DeleteObject(); }

namespace {
// Returns the same wrapper for the same class and handle until the set is cleared. The class in
// the key is what makes the static_cast valid. Only temporaries are looked up, so the result isn't
// the object that created the handle, and pointers shouldn't be compared for identity.
template <class Object>
Object* temporaryObject(HGDIOBJ h) {
  if (!h) return nullptr;
  const TempKey key{std::type_index(typeid(Object)), h};
  auto it = t_gdi.objs.find(key);
  if (it != t_gdi.objs.end()) return static_cast<Object*>(it->second);
  Object* o = new Object;
  o->m_hObject = h;
  t_gdi.objs[key] = o;
  return o;
}
}  // namespace

CGdiObject* PASCAL CGdiObject::FromHandle(HGDIOBJ h) {
  // the wrapper is of the handle's own class, so callers may treat the
  // object a DC gives back as the pen, brush, font or bitmap it is
  switch (::GetObjectType(h)) {
    case OBJ_PEN:
    case OBJ_EXTPEN:
      return temporaryObject<CPen>(h);
    case OBJ_BRUSH:
      return temporaryObject<CBrush>(h);
    case OBJ_FONT:
      return temporaryObject<CFont>(h);
    case OBJ_BITMAP:
      return temporaryObject<CBitmap>(h);
    case OBJ_PAL:
      return temporaryObject<CPalette>(h);
    case OBJ_REGION:
      return temporaryObject<CRgn>(h);
    default:
      // A null handle has no type and also lands here, where temporaryObject turns it into a null
      // result.
      return temporaryObject<CGdiObject>(h);
  }
}
CPen* PASCAL CPen::FromHandle(HPEN h) { return temporaryObject<CPen>(h); }
CBrush* PASCAL CBrush::FromHandle(HBRUSH h) { return temporaryObject<CBrush>(h); }
CFont* PASCAL CFont::FromHandle(HFONT h) { return temporaryObject<CFont>(h); }
CPalette* PASCAL CPalette::FromHandle(HPALETTE h) { return temporaryObject<CPalette>(h); }
CBitmap* PASCAL CBitmap::FromHandle(HBITMAP h) { return temporaryObject<CBitmap>(h); }
CRgn* PASCAL CRgn::FromHandle(HRGN h) { return temporaryObject<CRgn>(h); }

// Takes ownership and deletes the object held before. A null handle changes nothing, so when a
// create or load call that feeds Attach fails, the result is FALSE and the old object stays.
BOOL CGdiObject::Attach(HGDIOBJ h) {
  if (!h) return FALSE;
  DeleteObject();
  m_hObject = h;
  return TRUE;
}

// The caller owns the handle from here on, and the destructor has nothing left to delete.
HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  m_hObject = nullptr;
  return h;
}

// Detaching first leaves the member null whatever the system answers, so a second call, or the
// destructor, returns FALSE instead of deleting twice.
BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  return ::DeleteObject(Detach());
}

BOOL CBrush::CreatePatternBrush(CBitmap* bmp) { return Attach(::CreatePatternBrush((HBITMAP)_AfxGdiHandle(bmp))); }

BOOL CFont::CreatePointFont(int pointTenths, LPCSTR face, CDC* dc) {
  LOGFONT lf;
  memset(&lf, 0, sizeof lf);
  lf.lfCharSet = DEFAULT_CHARSET;
  // Holds tenths of a point for now; CreatePointFontIndirect converts it. The other fields stay
  // zero and leave the choice to the font mapper.
  lf.lfHeight = pointTenths;
  // Cuts a longer name to fit and still ends it with a null.
  lstrcpyn(lf.lfFaceName, face, (int)sizeof lf.lfFaceName);
  return CreatePointFontIndirect(&lf, dc);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* in, CDC* dc) {
  // A copy, so the caller's structure keeps its height in tenths.
  LOGFONT lf = *in;
  // Without a DC the screen's resolution is used, and the result stays in pixels. That borrowed DC
  // is released below.
  HDC h = dc ? dc->m_hDC : ::GetDC(nullptr);
  // tenths of a point to device pixels, as a negative (character) height
  POINT pt{0, (LONG)(((long long)::GetDeviceCaps(h, LOGPIXELSY) * lf.lfHeight + 360) / 720)};
  // then into the DC's logical units (a printer DC in MM_LOMETRIC, say)
  POINT org{0, 0};
  if (dc) {
    ::DPtoLP(h, &pt, 1);
    ::DPtoLP(h, &org, 1);
  }
  if (!dc) ::ReleaseDC(nullptr, h);
  // Subtracting the converted origin removes any shift of the DC and leaves the scale alone. In
  // mapping modes where y grows upwards the difference is negative, so abs comes before the minus
  // sign.
  lf.lfHeight = -std::abs((int)(pt.y - org.y));
  return CreateFontIndirect(&lf);
}

BOOL CBitmap::LoadBitmap(UINT id) { return Attach(::LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(id))); }
BOOL CBitmap::LoadBitmap(LPCSTR name) { return Attach(::LoadBitmap(AfxGetResourceHandle(), name)); }
BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int cx, int cy) {
  return Attach(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, cx, cy));
}

// Deletes the DC still held. The window DC classes below detach theirs first, because a DC from
// GetDC or BeginPaint must be released, not deleted.
CDC::~CDC() {
  if (m_hDC) ::DeleteDC(Detach());
}

// Temporaries as for GDI objects, but keyed by handle alone.
CDC* PASCAL CDC::FromHandle(HDC h) {
  if (!h) return nullptr;
  auto it = t_gdi.dcs.find(h);
  if (it != t_gdi.dcs.end()) return it->second;
  CDC* d = new CDC;
  d->m_hDC = d->m_hAttribDC = h;
  t_gdi.dcs[h] = d;
  return d;
}

// Clears only the DC wrappers; those of pens, brushes and the like stay.
void PASCAL CDC::DeleteTempMap() {
  for (auto& kv : t_gdi.dcs) {
    kv.second->m_hDC = kv.second->m_hAttribDC = nullptr;
    delete kv.second;
  }
  t_gdi.dcs.clear();
}

// Unlike CGdiObject::Attach, this doesn't delete a DC held before, so the caller detaches or
// deletes that one first.
BOOL CDC::Attach(HDC h) {
  if (!h) return FALSE;
  m_hDC = m_hAttribDC = h;
  return TRUE;
}

HDC CDC::Detach() {
  HDC h = m_hDC;
  m_hDC = m_hAttribDC = nullptr;
  return h;
}

BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  return ::DeleteDC(Detach());
}

CWnd* CDC::GetWindow() const { return CWnd::FromHandle(::WindowFromDC(m_hDC)); }

// An opaque text output with no text paints the rectangle in the background colour, so no brush
// has to be made. The old colour is put back for later text.
void CDC::FillSolidRect(LPCRECT r, COLORREF c) {
  COLORREF old = ::SetBkColor(m_hDC, c);
  ::ExtTextOut(m_hDC, 0, 0, ETO_OPAQUE, r, nullptr, 0, nullptr);
  ::SetBkColor(m_hDC, old);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF c) {
  // a negative extent runs left or up from (x, y), as Draw3dRect uses it
  CRect r(x, y, x + cx, y + cy);
  // With x = 10 and cx = -1 the edges are 10 and 9; swapped, they cover the single column 9.
  r.NormalizeRect();
  FillSolidRect(&r, c);
}

void CDC::Draw3dRect(LPCRECT r, COLORREF tl, COLORREF br) {
  Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, tl, br);
}

// For a 10 by 10 box at 0, 0 the tl lines cover pixels 0 to 8 along the top and left, and the br
// lines cover column 9 and row 9 in full. The top right and bottom left corners thus belong to br.
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF tl, COLORREF br) {
  FillSolidRect(x, y, cx - 1, 1, tl);
  FillSolidRect(x, y, 1, cy - 1, tl);
  FillSolidRect(x + cx, y, -1, cy, br);
  FillSolidRect(x, y + cy, cx, -1, br);
}

// The last frame is erased first, then the new one drawn. To erase it, last, lastSize and the
// brush must match the earlier call; a null lastBr means br. A null r only erases.
void CDC::DrawDragRect(LPCRECT r, SIZE size, LPCRECT last, SIZE lastSize, CBrush* br, CBrush* lastBr) {
  // each frame is drawn with PATINVERT: a second drawing restores the picture
  auto frame = [&](LPCRECT rc, SIZE sz, CBrush* b) {
    HBRUSH hb = b ? (HBRUSH)_AfxGdiHandle(b) : (HBRUSH)::GetStockObject(GRAY_BRUSH);
    HGDIOBJ old = ::SelectObject(m_hDC, hb);
    // The side bands leave out the corners, since a pixel inverted twice would vanish. For a
    // height of 50 and bands of 2 they are 46 high.
    int w = rc->right - rc->left, h = rc->bottom - rc->top;
    ::PatBlt(m_hDC, rc->left, rc->top, w, sz.cy, PATINVERT);
    ::PatBlt(m_hDC, rc->left, rc->bottom - sz.cy, w, sz.cy, PATINVERT);
    ::PatBlt(m_hDC, rc->left, rc->top + sz.cy, sz.cx, h - 2 * sz.cy, PATINVERT);
    ::PatBlt(m_hDC, rc->right - sz.cx, rc->top + sz.cy, sz.cx, h - 2 * sz.cy, PATINVERT);
    ::SelectObject(m_hDC, old);
  };
  if (last) frame(last, lastSize, lastBr ? lastBr : br);
  if (r) frame(r, size, br);
}

// BeginPaint fills m_ps, which EndPaint needs again in the destructor.
CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd->m_hWnd) { Attach(::BeginPaint(m_hWnd, &m_ps)); }
CPaintDC::~CPaintDC() {
  ::EndPaint(m_hWnd, &m_ps);
  // EndPaint has already given the DC back, so the base destructor must find none.
  Detach();
}
// A null window gives the DC of the whole screen.
CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) { Attach(::GetDC(m_hWnd)); }
// Detach hands over the handle and clears the members before ~CDC runs, which would otherwise
// delete a DC that was only borrowed.
CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }
CWindowDC::CWindowDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) { Attach(::GetWindowDC(m_hWnd)); }
CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }
