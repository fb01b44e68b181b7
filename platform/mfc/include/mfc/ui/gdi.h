/*
 * Wraps the GDI handles of Windows in C++ classes whose methods mostly forward straight to the
 * Win32 call of the same name. The inline Create methods hand the new handle to Attach, so success
 * or failure comes back through Attach's result. A drawing object has to hold a handle before it
 * is selected into a CDC. The select call returns the object it displaced, which the caller
 * selects back before the new one is destroyed. The window DC classes at the end tie a device
 * context to one window for the lifetime of a C++ object.
 */
#pragma once
// The drawing objects and device contexts of the framework. Objects created
// here own their handle and delete it when destroyed; FromHandle wraps a
// foreign handle in a temporary object of the class asked for (for
// CGdiObject::FromHandle, the class of the handle's kind) that lives until
// the thread's next idle time.
#include <afx.h>
#include "mfc/ui/geometry.h"

class CWnd;
class CGdiObject;
class CDC;
// Handles of possibly-NULL framework objects (callers pass pointers that may
// be NULL, as the framework allows).
HGDIOBJ AFXAPI _AfxGdiHandle(const CGdiObject* p);
HDC AFXAPI _AfxDCHandle(const CDC* p);

// Base of the pen, brush, font, palette, bitmap and region classes. It stores the handle untyped;
// the derived classes add typed creation and a typed conversion operator, so the objects can be
// passed directly to Win32 functions.
class CGdiObject : public CObject {
  DECLARE_DYNCREATE(CGdiObject)
 public:
  // NULL until a handle is attached. Many methods of the derived classes read this field directly,
  // so they need an object that exists, and a useful result needs an attached handle.
  HGDIOBJ m_hObject = nullptr;
  CGdiObject() = default;
  ~CGdiObject() override;
  operator HGDIOBJ() const { return _AfxGdiHandle(this); }
  HGDIOBJ GetSafeHandle() const { return _AfxGdiHandle(this); }
  static CGdiObject* PASCAL FromHandle(HGDIOBJ h);
  BOOL Attach(HGDIOBJ h);
  HGDIOBJ Detach();
  BOOL DeleteObject();
  // Returns the number of bytes written to p, or 0 on failure. The structure and cb must suit the
  // kind of handle: LOGPEN for a pen, BITMAP for a bitmap.
  int GetObject(int cb, LPVOID p) const { return ::GetObject(m_hObject, cb, p); }
  UINT GetObjectType() const { return (UINT)::GetObjectType(m_hObject); }
  // Stock objects belong to the system and are shared. Windows does no harm when DeleteObject is
  // called on one, so the handle can be held like a created one.
  BOOL CreateStockObject(int i) { return Attach(::GetStockObject(i)); }
};

class CPen : public CGdiObject {
  DECLARE_DYNAMIC(CPen)
 public:
  CPen() = default;
  // The result of CreatePen is dropped here. Code that must notice a failure uses the default
  // constructor and then calls CreatePen itself.
  CPen(int style, int width, COLORREF c) { CreatePen(style, width, c); }
  static CPen* PASCAL FromHandle(HPEN h);
  operator HPEN() const { return (HPEN)GetSafeHandle(); }
  // The width is in logical units, and 0 gives a one-pixel pen whatever the mapping mode. Dashed
  // and dotted styles work only up to a width of 1; wider pens of those styles are drawn solid.
  BOOL CreatePen(int style, int width, COLORREF c) { return Attach(::CreatePen(style, width, c)); }
  BOOL CreatePenIndirect(LPLOGPEN lp) { return Attach(::CreatePenIndirect(lp)); }
  int GetLogPen(LOGPEN* lp) { return GetObject(sizeof(LOGPEN), lp); }
};

class CBrush : public CGdiObject {
  DECLARE_DYNAMIC(CBrush)
 public:
  CBrush() = default;
  // Explicit because COLORREF is a plain integer type: without it any number passed where a CBrush
  // is expected could silently become a brush.
  explicit CBrush(COLORREF c) { CreateSolidBrush(c); }
  CBrush(int hatch, COLORREF c) { CreateHatchBrush(hatch, c); }
  static CBrush* PASCAL FromHandle(HBRUSH h);
  operator HBRUSH() const { return (HBRUSH)GetSafeHandle(); }
  BOOL CreateSolidBrush(COLORREF c) { return Attach(::CreateSolidBrush(c)); }
  BOOL CreateHatchBrush(int hatch, COLORREF c) { return Attach(::CreateHatchBrush(hatch, c)); }
  BOOL CreatePatternBrush(class CBitmap* bmp);
  BOOL CreateBrushIndirect(const LOGBRUSH* lb) { return Attach(::CreateBrushIndirect(lb)); }
  // The system owns and caches these brushes, so repeated calls for one index share a handle
  // instead of making new ones.
  BOOL CreateSysColorBrush(int index) { return Attach(::GetSysColorBrush(index)); }
  int GetLogBrush(LOGBRUSH* lb) { return GetObject(sizeof(LOGBRUSH), lb); }
};

class CFont : public CGdiObject {
  DECLARE_DYNAMIC(CFont)
 public:
  static CFont* PASCAL FromHandle(HFONT h);
  operator HFONT() const { return (HFONT)GetSafeHandle(); }
  BOOL CreateFontIndirect(const LOGFONT* lf) { return Attach(::CreateFontIndirect(lf)); }
  // A positive h asks for the height of the character cell, a negative one for the height of the
  // characters without internal leading, and 0 for a default height. The angles esc and orient are
  // in tenths of a degree, so 900 is a quarter turn.
  BOOL CreateFont(int h, int w, int esc, int orient, int weight, BYTE italic, BYTE underline, BYTE strike, BYTE charset,
                  BYTE outPrec, BYTE clipPrec, BYTE quality, BYTE pitch, LPCSTR face) {
    return Attach(::CreateFont(h, w, esc, orient, weight, italic, underline, strike, charset, outPrec, clipPrec,
                               quality, pitch, face));
  }
  // Height in tenths of a point for the screen (or the given DC).
  BOOL CreatePointFont(int pointTenths, LPCSTR face, class CDC* dc = nullptr);
  BOOL CreatePointFontIndirect(const LOGFONT* lf, class CDC* dc = nullptr);
  int GetLogFont(LOGFONT* lf) { return GetObject(sizeof(LOGFONT), lf); }
};

class CPalette : public CGdiObject {
  DECLARE_DYNAMIC(CPalette)
 public:
  static CPalette* PASCAL FromHandle(HPALETTE h);
  operator HPALETTE() const { return (HPALETTE)GetSafeHandle(); }
  BOOL CreatePalette(LPLOGPALETTE palette) { return Attach(::CreatePalette(palette)); }
  // With no buffer and a count of 0, GetPaletteEntries copies nothing and returns the number of
  // entries in the palette.
  int GetEntryCount() { return (int)::GetPaletteEntries((HPALETTE)m_hObject, 0, 0, nullptr); }
  UINT GetPaletteEntries(UINT start, UINT count, LPPALETTEENTRY entries) const {
    return ::GetPaletteEntries((HPALETTE)m_hObject, start, count, entries);
  }
};

class CBitmap : public CGdiObject {
  DECLARE_DYNAMIC(CBitmap)
 public:
  static CBitmap* PASCAL FromHandle(HBITMAP h);
  operator HBITMAP() const { return (HBITMAP)GetSafeHandle(); }
  BOOL LoadBitmap(UINT id);
  BOOL LoadBitmap(LPCSTR name);
  // A NULL instance makes LoadBitmap look among the bitmaps predefined by Windows, not in the
  // program's resources, so id has to be an OBM_ value.
  BOOL LoadOEMBitmap(UINT id) { return Attach(::LoadBitmap(nullptr, MAKEINTRESOURCE(id))); }
  // Rows in bits must be padded to a 16-bit boundary. At 1 bit per pixel, a row of 20 pixels takes
  // 4 bytes, not 3. With bits NULL the contents are undefined until something is drawn.
  BOOL CreateBitmap(int cx, int cy, UINT planes, UINT bpp, const void* bits) {
    return Attach(::CreateBitmap(cx, cy, planes, bpp, bits));
  }
  BOOL CreateBitmapIndirect(LPBITMAP bm) { return Attach(::CreateBitmapIndirect(bm)); }
  BOOL CreateCompatibleBitmap(class CDC* dc, int cx, int cy);
  int GetBitmap(BITMAP* bm) { return GetObject(sizeof(BITMAP), bm); }
  // Returns the number of bytes used, or 0 on failure. The bits have the bitmap's own
  // device-dependent layout, so they fit only a bitmap of the same format.
  DWORD SetBitmapBits(DWORD cb, const void* bits) { return (DWORD)::SetBitmapBits((HBITMAP)m_hObject, cb, bits); }
  DWORD GetBitmapBits(DWORD cb, LPVOID bits) const { return (DWORD)::GetBitmapBits((HBITMAP)m_hObject, cb, bits); }
  // This is not the size in pixels, which GetBitmap gives. It is the optional size in tenths of a
  // millimetre that SetBitmapDimensionEx stores, and (0, 0) when none was stored.
  CSize GetBitmapDimension() const {
    SIZE s{0, 0};
    ::GetBitmapDimensionEx((HBITMAP)m_hObject, &s);
    return s;
  }
};

class CRgn : public CGdiObject {
  DECLARE_DYNAMIC(CRgn)
 public:
  static CRgn* PASCAL FromHandle(HRGN h);
  operator HRGN() const { return (HRGN)GetSafeHandle(); }
  // The right and bottom edges are excluded: (0, 0, 10, 10) covers pixels 0 to 9 in both
  // directions.
  BOOL CreateRectRgn(int l, int t, int r, int b) { return Attach(::CreateRectRgn(l, t, r, b)); }
  BOOL CreateRectRgnIndirect(LPCRECT r) { return Attach(::CreateRectRgnIndirect(r)); }
  BOOL CreateEllipticRgn(int l, int t, int r, int b) { return Attach(::CreateEllipticRgn(l, t, r, b)); }
  BOOL CreateEllipticRgnIndirect(LPCRECT r) { return Attach(::CreateEllipticRgnIndirect(r)); }
  // w and h are the full width and height of the ellipse that rounds the corners, not its radii.
  BOOL CreateRoundRectRgn(int l, int t, int r, int b, int w, int h) {
    return Attach(::CreateRoundRectRgn(l, t, r, b, w, h));
  }
  BOOL CreatePolygonRgn(LPPOINT pts, int n, int mode) { return Attach(::CreatePolygonRgn(pts, n, mode)); }
  // Writes into the region this object already holds, so create one first, even an empty one. The
  // result is the kind of region (NULLREGION, SIMPLEREGION, COMPLEXREGION) or ERROR, not a plain
  // success flag. The destination may also be one of the sources.
  int CombineRgn(CRgn* a, CRgn* b, int mode) {
    return ::CombineRgn((HRGN)m_hObject, (HRGN)_AfxGdiHandle(a), (HRGN)_AfxGdiHandle(b), mode);
  }
  // RGN_COPY reads only the first source, hence the NULL for the second. As with CombineRgn, this
  // object needs a region beforehand.
  int CopyRgn(CRgn* src) { return ::CombineRgn((HRGN)m_hObject, (HRGN)_AfxGdiHandle(src), nullptr, RGN_COPY); }
  // Changes the existing region in place and keeps its handle, where CreateRectRgn would make a
  // new one.
  void SetRectRgn(int l, int t, int r, int b) { ::SetRectRgn((HRGN)m_hObject, l, t, r, b); }
  void SetRectRgn(LPCRECT r) { ::SetRectRgn((HRGN)m_hObject, r->left, r->top, r->right, r->bottom); }
  int OffsetRgn(int x, int y) { return ::OffsetRgn((HRGN)m_hObject, x, y); }
  int OffsetRgn(POINT p) { return OffsetRgn(p.x, p.y); }
  BOOL PtInRegion(int x, int y) const { return ::PtInRegion((HRGN)m_hObject, x, y); }
  BOOL PtInRegion(POINT p) const { return PtInRegion(p.x, p.y); }
  BOOL RectInRegion(LPCRECT r) const { return ::RectInRegion((HRGN)m_hObject, r); }
  int GetRgnBox(LPRECT r) const { return ::GetRgnBox((HRGN)m_hObject, r); }
  BOOL EqualRgn(CRgn* o) const { return ::EqualRgn((HRGN)m_hObject, (HRGN)_AfxGdiHandle(o)); }
};

// Base of the device contexts. Drawing, state and text calls go to m_hDC, and the overloads taking
// POINT, RECT or CString unpack their argument and call the basic form.
class CDC : public CObject {
  DECLARE_DYNCREATE(CDC)
 public:
  HDC m_hDC = nullptr;
  // The inline queries, such as GetTextColor and GetDeviceCaps, read m_hDC, so changing this
  // handle alone does not redirect them.
  HDC m_hAttribDC = nullptr;
  CDC() = default;
  ~CDC() override;
  operator HDC() const { return _AfxDCHandle(this); }
  HDC GetSafeHdc() const { return _AfxDCHandle(this); }
  static CDC* PASCAL FromHandle(HDC h);
  static void PASCAL DeleteTempMap();
  BOOL Attach(HDC h);
  HDC Detach();
  BOOL DeleteDC();
  // A NULL dc gives a memory DC that matches the screen. A new memory DC holds a monochrome bitmap
  // of one pixel, so select a bitmap of the wanted size before drawing.
  BOOL CreateCompatibleDC(CDC* dc) { return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr)); }
  // printing (the layer's "PDF" printer)
  BOOL m_bPrinting = FALSE;
  // Reads a flag that neither StartDoc overload touches, so by itself it does not tell that a job
  // was started.
  BOOL IsPrinting() const { return m_bPrinting; }
  // init is a DEVMODE with printer settings; NULL takes the device's defaults. It must be the ANSI
  // structure, since the ANSI function is called by name.
  BOOL CreateDC(LPCSTR drv, LPCSTR dev, LPCSTR out, const void* init) {
    return Attach(::CreateDCA(drv, dev, out, (const DEVMODEA*)init));
  }
  // Returns a job number above 0, or 0 or less on failure. The order is StartDoc, then StartPage
  // and EndPage around the drawing of a page, then EndDoc.
  int StartDoc(LPDOCINFO di) { return ::StartDoc(m_hDC, di); }
  int StartDoc(LPCSTR name) {
    // The first member is the structure's size, which Windows checks. The NULL output name sends
    // the job to the device the DC was created for.
    DOCINFO di{sizeof(DOCINFO), name, nullptr, nullptr, 0};
    return ::StartDoc(m_hDC, &di);
  }
  int StartPage() { return ::StartPage(m_hDC); }
  int EndPage() { return ::EndPage(m_hDC); }
  // Ends the job; a printout the print dialog placed in the user's folder
  // is named to the user in a message.
  int EndDoc();
  int AbortDoc() { return ::AbortDoc(m_hDC); }
  CWnd* GetWindow() const;

  // Returns the number of the saved state, or 0 on failure; saves can be nested.
  int SaveDC() { return ::SaveDC(m_hDC); }
  // A positive n names a state returned by SaveDC; a negative one counts back, so -1 is the
  // latest. Restoring an older state discards the newer ones: after saves 1, 2 and 3, RestoreDC(1)
  // removes all three.
  BOOL RestoreDC(int n) { return ::RestoreDC(m_hDC, n); }

  // selection returns the previous object as a (temporary) framework object
  CGdiObject* SelectStockObject(int i) { return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(i))); }
  // The object put out of the DC comes back wrapped in its own class.
  CPen* SelectObject(CPen* p) { return CPen::FromHandle((HPEN)SelectHandle(p)); }
  // Keep the returned object and select it back before the new one is destroyed: GDI does not
  // delete a pen, brush or font that is still selected, and its handle would leak.
  CBrush* SelectObject(CBrush* p) { return CBrush::FromHandle((HBRUSH)SelectHandle(p)); }
  CFont* SelectObject(CFont* p) { return CFont::FromHandle((HFONT)SelectHandle(p)); }
  // A bitmap can be selected only into a memory DC, and into one DC at a time. In other cases the
  // selection fails.
  CBitmap* SelectObject(CBitmap* p) { return CBitmap::FromHandle((HBITMAP)SelectHandle(p)); }
  // Palettes need their own call because SelectObject does not accept them. The colours take
  // effect only after RealizePalette.
  CPalette* SelectPalette(CPalette* palette, BOOL forceBackground) {
    return CPalette::FromHandle(
        ::SelectPalette(m_hDC, palette ? (HPALETTE)palette->GetSafeHandle() : nullptr, forceBackground));
  }
  UINT RealizePalette() { return ::RealizePalette(m_hDC); }
  CGdiObject* SelectObject(CGdiObject* p) { return SelectGdiObject(p); }
  // For a region, GDI returns the kind of the new clip region and not the previous object, so
  // there is nothing to select back. GDI uses a copy, so r may be destroyed afterwards. The cast
  // through INT_PTR narrows the pointer-sized result in an explicit step.
  int SelectObject(CRgn* r) { return (int)(INT_PTR)::SelectObject(m_hDC, _AfxGdiHandle(r)); }
  HGDIOBJ SelectObject(HGDIOBJ h) { return ::SelectObject(m_hDC, h); }
  CPen* GetCurrentPen() const { return CPen::FromHandle((HPEN)::GetCurrentObject(m_hDC, OBJ_PEN)); }
  CBrush* GetCurrentBrush() const { return CBrush::FromHandle((HBRUSH)::GetCurrentObject(m_hDC, OBJ_BRUSH)); }
  CFont* GetCurrentFont() const { return CFont::FromHandle((HFONT)::GetCurrentObject(m_hDC, OBJ_FONT)); }
  CBitmap* GetCurrentBitmap() const { return CBitmap::FromHandle((HBITMAP)::GetCurrentObject(m_hDC, OBJ_BITMAP)); }
  int GetDeviceCaps(int i) const { return ::GetDeviceCaps(m_hDC, i); }

  COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
  COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
  COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
  COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
  int SetBkMode(int m) { return ::SetBkMode(m_hDC, m); }
  int GetBkMode() const { return ::GetBkMode(m_hDC); }
  int SetROP2(int r) { return ::SetROP2(m_hDC, r); }
  int GetROP2() const { return ::GetROP2(m_hDC); }
  UINT SetTextAlign(UINT a) { return ::SetTextAlign(m_hDC, a); }
  UINT GetTextAlign() const { return ::GetTextAlign(m_hDC); }
  int SetPolyFillMode(int m) { return ::SetPolyFillMode(m_hDC, m); }
  int SetStretchBltMode(int m) { return ::SetStretchBltMode(m_hDC, m); }
  int SetMapMode(int m) { return ::SetMapMode(m_hDC, m); }
  int GetMapMode() const { return ::GetMapMode(m_hDC); }
  CPoint SetBrushOrg(int x, int y) {
    // The point starts at zero so that a failed call returns (0, 0), not an undefined value. The
    // origin, position and extent methods below follow the same pattern, and the setters among
    // them return the previous value.
    POINT p{0, 0};
    ::SetBrushOrgEx(m_hDC, x, y, &p);
    return p;
  }
  CPoint SetBrushOrg(POINT p) { return SetBrushOrg(p.x, p.y); }
  // The viewport origin is in device units, the window origin in logical ones. In MM_TEXT, with
  // viewport origin (100, 50) and window origin (10, 20), the logical point (15, 25) lands on
  // device point (105, 55).
  CPoint SetViewportOrg(int x, int y) {
    POINT p{0, 0};
    ::SetViewportOrgEx(m_hDC, x, y, &p);
    return p;
  }
  CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
  CPoint GetViewportOrg() const {
    POINT p{0, 0};
    ::GetViewportOrgEx(m_hDC, &p);
    return p;
  }
  // Moves the origin relative to its current place but returns the old origin, so passing the
  // result to SetViewportOrg undoes the move.
  CPoint OffsetViewportOrg(int dx, int dy) {
    POINT p{0, 0};
    ::OffsetViewportOrgEx(m_hDC, dx, dy, &p);
    return p;
  }
  CPoint SetWindowOrg(int x, int y) {
    POINT p{0, 0};
    ::SetWindowOrgEx(m_hDC, x, y, &p);
    return p;
  }
  CPoint SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
  CPoint GetWindowOrg() const {
    POINT p{0, 0};
    ::GetWindowOrgEx(m_hDC, &p);
    return p;
  }
  // Extents take effect only in MM_ISOTROPIC and MM_ANISOTROPIC; the other mapping modes ignore
  // them. In MM_ISOTROPIC set the window extent first, because Windows adjusts the viewport extent
  // to keep both axes at one scale.
  CSize SetViewportExt(int x, int y) {
    SIZE s{0, 0};
    ::SetViewportExtEx(m_hDC, x, y, &s);
    return s;
  }
  // The scale is viewport extent divided by window extent. With a window extent of 1000 and a
  // viewport extent of 200, a logical length of 500 becomes 100 device units.
  CSize SetWindowExt(int x, int y) {
    SIZE s{0, 0};
    ::SetWindowExtEx(m_hDC, x, y, &s);
    return s;
  }
  void LPtoDP(LPPOINT p, int n = 1) const { ::LPtoDP(m_hDC, p, n); }
  void DPtoLP(LPPOINT p, int n = 1) const { ::DPtoLP(m_hDC, p, n); }
  // A RECT is laid out as two POINTs, left/top and right/bottom, so it is converted as an array of
  // 2. If the mapping mode has y pointing up, top and bottom can come out in swapped order.
  void LPtoDP(LPRECT r) const { ::LPtoDP(m_hDC, (LPPOINT)r, 2); }
  void DPtoLP(LPRECT r) const { ::DPtoLP(m_hDC, (LPPOINT)r, 2); }

  // lines and shapes
  CPoint MoveTo(int x, int y) {
    POINT p{0, 0};
    ::MoveToEx(m_hDC, x, y, &p);
    return p;
  }
  CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
  // Draws from the current position up to, but not including, the end point, then makes that point
  // the current position.
  BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
  BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
  CPoint GetCurrentPosition() const {
    POINT p{0, 0};
    ::GetCurrentPositionEx(m_hDC, &p);
    return p;
  }
  // Neither uses nor moves the current position, unlike LineTo. At least two points are needed.
  BOOL Polyline(const POINT* p, int n) { return ::Polyline(m_hDC, p, n); }
  // c holds the number of points in each line and n the number of lines. With c = {3, 2} and n =
  // 2, five points are read from p.
  BOOL PolyPolyline(const POINT* p, const DWORD* c, int n) { return ::PolyPolyline(m_hDC, p, c, n); }
  // The last point is joined to the first, and the inside is filled by the current brush according
  // to SetPolyFillMode.
  BOOL Polygon(const POINT* p, int n) { return ::Polygon(m_hDC, p, n); }
  BOOL PolyPolygon(const POINT* p, const INT* c, int n) { return ::PolyPolygon(m_hDC, p, c, n); }
  // Takes one start point plus three points per curve, so n is 4, 7, 10 and so on.
  BOOL PolyBezier(const POINT* p, int n) { return ::PolyBezier(m_hDC, p, n); }
  // Outlines with the current pen and fills with the current brush. For an outline alone, select
  // the stock NULL_BRUSH first.
  BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
  BOOL Rectangle(LPCRECT r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
  BOOL RoundRect(int l, int t, int r, int b, int w, int h) { return ::RoundRect(m_hDC, l, t, r, b, w, h); }
  BOOL RoundRect(LPCRECT r, POINT p) { return RoundRect(r->left, r->top, r->right, r->bottom, p.x, p.y); }
  BOOL Ellipse(int l, int t, int r, int b) { return ::Ellipse(m_hDC, l, t, r, b); }
  BOOL Ellipse(LPCRECT r) { return Ellipse(r->left, r->top, r->right, r->bottom); }
  // The two points only give the directions from the centre at which the arc starts and ends; they
  // need not lie on the ellipse. The arc runs counterclockwise unless the DC's arc direction was
  // changed.
  BOOL Arc(int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    return ::Arc(m_hDC, l, t, r, b, x1, y1, x2, y2);
  }
  BOOL Arc(LPCRECT r, POINT a, POINT b) { return Arc(r->left, r->top, r->right, r->bottom, a.x, a.y, b.x, b.y); }
  BOOL Pie(int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    return ::Pie(m_hDC, l, t, r, b, x1, y1, x2, y2);
  }
  BOOL Chord(int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    return ::Chord(m_hDC, l, t, r, b, x1, y1, x2, y2);
  }
  // Angles are in degrees, counterclockwise from the positive x axis: a is the start and s the
  // sweep. A line is also drawn from the current position to the start of the arc. The radius is
  // cast to unsigned, so it must not be negative.
  BOOL AngleArc(int x, int y, int r, float a, float s) { return ::AngleArc(m_hDC, x, y, (DWORD)r, a, s); }
  // Gives CLR_INVALID for a point outside the clip region, so compare with that before using the
  // colour.
  COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
  COLORREF GetPixel(POINT p) const { return GetPixel(p.x, p.y); }
  COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
  COLORREF SetPixel(POINT p, COLORREF c) { return SetPixel(p.x, p.y, c); }
  // Does not return the colour actually set, which lets it be quicker than SetPixel.
  BOOL SetPixelV(int x, int y, COLORREF c) { return ::SetPixelV(m_hDC, x, y, c); }

  // rectangles
  void FillRect(LPCRECT r, CBrush* b) { ::FillRect(m_hDC, r, (HBRUSH)_AfxGdiHandle(b)); }
  void FrameRect(LPCRECT r, CBrush* b) { ::FrameRect(m_hDC, r, (HBRUSH)_AfxGdiHandle(b)); }
  void InvertRect(LPCRECT r) { ::InvertRect(m_hDC, r); }
  void FillSolidRect(LPCRECT r, COLORREF c);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF c);
  void Draw3dRect(LPCRECT r, COLORREF topLeft, COLORREF bottomRight);
  void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
  // Drawn with XOR, so a second call with the same rectangle removes it.
  void DrawFocusRect(LPCRECT r) { ::DrawFocusRect(m_hDC, r); }
  // The rectangle is not const because BF_ADJUST in flags shrinks it to the area inside the edge.
  BOOL DrawEdge(LPRECT r, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, r, edge, flags); }
  BOOL DrawFrameControl(LPRECT r, UINT type, UINT state) { return ::DrawFrameControl(m_hDC, r, type, state); }
  // A rectangle drawn with XOR so that drawing it again restores the picture
  // (a rubber band); `last` is the previous one to erase, or NULL.
  void DrawDragRect(LPCRECT r, SIZE size, LPCRECT last, SIZE lastSize, CBrush* br = nullptr, CBrush* lastBr = nullptr);
  BOOL DrawIcon(int x, int y, HICON h) { return ::DrawIcon(m_hDC, x, y, h); }
  BOOL DrawIcon(POINT p, HICON h) { return DrawIcon(p.x, p.y, h); }
  BOOL FillRgn(CRgn* r, CBrush* b) { return ::FillRgn(m_hDC, (HRGN)_AfxGdiHandle(r), (HBRUSH)_AfxGdiHandle(b)); }
  // w is the thickness of the vertical parts of the frame and h that of the horizontal ones.
  BOOL FrameRgn(CRgn* r, CBrush* b, int w, int h) {
    return ::FrameRgn(m_hDC, (HRGN)_AfxGdiHandle(r), (HBRUSH)_AfxGdiHandle(b), w, h);
  }
  BOOL InvertRgn(CRgn* r) { return ::InvertRgn(m_hDC, (HRGN)_AfxGdiHandle(r)); }
  BOOL PaintRgn(CRgn* r) { return ::PaintRgn(m_hDC, (HRGN)_AfxGdiHandle(r)); }

  // bitmaps
  BOOL PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop); }
  // src may be NULL for raster operations that read no source, such as BLACKNESS.
  BOOL BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD rop) {
    return ::BitBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, rop);
  }
  // Opposite signs of w and sw, or of h and sh, mirror the picture. SetStretchBltMode decides how
  // pixels are merged when it shrinks.
  BOOL StretchBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, DWORD rop) {
    return ::StretchBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, sw, sh, rop);
  }
  // Unlike BitBlt, this reads src without a check, so it must not be NULL. With AC_SRC_ALPHA in
  // bf, the source colours must already be multiplied by their alpha.
  BOOL AlphaBlend(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, BLENDFUNCTION bf) {
    return ::AlphaBlend(m_hDC, x, y, w, h, src->m_hDC, sx, sy, sw, sh, bf);
  }
  // Pixels of the source that have the colour clr are left out. src is required here too.
  BOOL TransparentBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, UINT clr) {
    return ::TransparentBlt(m_hDC, x, y, w, h, src->m_hDC, sx, sy, sw, sh, clr);
  }
  // mode decides whether mesh is an array of GRADIENT_RECT or GRADIENT_TRIANGLE, and nm counts
  // those elements, not vertices. Vertex colours are 16 bits wide, so full red is 0xff00.
  BOOL GradientFill(TRIVERTEX* v, ULONG nv, void* mesh, ULONG nm, DWORD mode) {
    return ::GradientFill(m_hDC, v, nv, mesh, nm, mode);
  }

  // text
  BOOL TextOut(int x, int y, LPCSTR s, int n) { return ::TextOut(m_hDC, x, y, s, n); }
  BOOL TextOut(int x, int y, const CString& s) { return TextOut(x, y, s, s.GetLength()); }
  // dx gives the distance from one character to the next, or NULL for the font's own spacing. With
  // ETO_OPAQUE the rectangle is filled in the background colour even when n is 0.
  BOOL ExtTextOut(int x, int y, UINT opt, LPCRECT r, LPCSTR s, UINT n, LPINT dx) {
    return ::ExtTextOut(m_hDC, x, y, opt, r, s, n, dx);
  }
  BOOL ExtTextOut(int x, int y, UINT opt, LPCRECT r, const CString& s, LPINT dx) {
    return ExtTextOut(x, y, opt, r, s, (UINT)s.GetLength(), dx);
  }
  CSize TabbedTextOut(int x, int y, LPCSTR s, int n, int nTabs, LPINT tabs, int origin) {
    LONG r = ::TabbedTextOut(m_hDC, x, y, s, n, nTabs, tabs, origin);
    // The size comes packed into one value, width in the low word and height in the high word:
    // 0x00100040 is 64 wide and 16 high.
    return CSize(LOWORD(r), HIWORD(r));
  }
  // Returns the height of the text. With DT_CALCRECT nothing is drawn and r is changed to fit the
  // text instead.
  int DrawText(LPCSTR s, int n, LPRECT r, UINT fmt) { return ::DrawText(m_hDC, s, n, r, fmt); }
  int DrawText(const CString& s, LPRECT r, UINT fmt) { return DrawText(s, s.GetLength(), r, fmt); }
  // The text is not const because DT_MODIFYSTRING writes the shortened text back. Windows may add
  // up to four characters, so the buffer needs room for them.
  int DrawTextEx(LPSTR s, int n, LPRECT r, UINT fmt, LPDRAWTEXTPARAMS p) {
    return ::DrawTextEx(m_hDC, s, n, r, fmt, p);
  }
  // Measures a single line in the selected font; line breaks do not start a new one. Select the
  // font first, or the size belongs to another one.
  CSize GetTextExtent(LPCSTR s, int n) const {
    SIZE z{0, 0};
    ::GetTextExtentPoint32(m_hDC, s, n, &z);
    return z;
  }
  CSize GetTextExtent(const CString& s) const { return GetTextExtent(s, s.GetLength()); }
  CSize GetOutputTextExtent(LPCSTR s, int n) const { return GetTextExtent(s, n); }
  CSize GetOutputTextExtent(const CString& s) const { return GetTextExtent(s); }
  BOOL GetTextMetrics(LPTEXTMETRIC tm) const { return ::GetTextMetrics(m_hDC, tm); }
  // n is the size of the buffer, including the terminating zero.
  int GetTextFace(int n, LPSTR face) const { return ::GetTextFace(m_hDC, n, face); }
  int SetTextCharacterExtra(int e) { return ::SetTextCharacterExtra(m_hDC, e); }
  // The range includes both ends, so w needs b - a + 1 elements: 26 for 'A' to 'Z'.
  BOOL GetCharWidth(UINT a, UINT b, LPINT w) const { return ::GetCharWidth32(m_hDC, a, b, w); }

  // clipping
  int SelectClipRgn(CRgn* r) { return ::SelectClipRgn(m_hDC, r ? (HRGN)_AfxGdiHandle(r) : nullptr); }
  // The region is in device units, unlike the logical coordinates of the drawing calls, and is
  // copied. A NULL region is allowed only with RGN_COPY, which removes the clipping.
  int SelectClipRgn(CRgn* r, int mode) { return ::ExtSelectClipRgn(m_hDC, r ? (HRGN)_AfxGdiHandle(r) : nullptr, mode); }
  // Can only shrink the clip region. To widen it again, use SelectClipRgn or a SaveDC and
  // RestoreDC pair around the change.
  int IntersectClipRect(int l, int t, int r, int b) { return ::IntersectClipRect(m_hDC, l, t, r, b); }
  int IntersectClipRect(LPCRECT r) { return IntersectClipRect(r->left, r->top, r->right, r->bottom); }
  int ExcludeClipRect(int l, int t, int r, int b) { return ::ExcludeClipRect(m_hDC, l, t, r, b); }
  int ExcludeClipRect(LPCRECT r) { return ExcludeClipRect(r->left, r->top, r->right, r->bottom); }
  int OffsetClipRgn(int x, int y) { return ::OffsetClipRgn(m_hDC, x, y); }
  int GetClipBox(LPRECT r) const { return ::GetClipBox(m_hDC, r); }
  BOOL PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
  // True as soon as some part of the rectangle lies within the clip region, so painting code can
  // skip items for which it is false.
  BOOL RectVisible(LPCRECT r) const { return ::RectVisible(m_hDC, r); }

 private:
  // Common step of the SelectObject overloads that return an object. A NULL object selects
  // nothing, and the NULL result then goes to FromHandle.
  HGDIOBJ SelectHandle(CGdiObject* p) { return ::SelectObject(m_hDC, p ? _AfxGdiHandle(p) : nullptr); }
  CGdiObject* SelectGdiObject(CGdiObject* p) { return CGdiObject::FromHandle(SelectHandle(p)); }
};

// The DC of a paint cycle: BeginPaint in the constructor, EndPaint in the
// destructor.
class CPaintDC : public CDC {
  DECLARE_DYNAMIC(CPaintDC)
 public:
  // Belongs in the handling of WM_PAINT: BeginPaint also marks the update region as painted, and
  // without that Windows keeps sending the message.
  explicit CPaintDC(CWnd* wnd);
  ~CPaintDC() override;
  // Filled by BeginPaint and needed unchanged by EndPaint. Its rcPaint member is the area that
  // needs painting.
  PAINTSTRUCT m_ps;

 protected:
  HWND m_hWnd;
};

// Has the same form as CPaintDC but without a PAINTSTRUCT, so it does not stand in for one when
// WM_PAINT is handled.
class CClientDC : public CDC {
  DECLARE_DYNAMIC(CClientDC)
 public:
  explicit CClientDC(CWnd* wnd);
  ~CClientDC() override;

 protected:
  // Windows takes back a window's DC through ReleaseDC, which needs the window handle as well as
  // the DC.
  HWND m_hWnd;
};

class CWindowDC : public CDC {
  DECLARE_DYNAMIC(CWindowDC)
 public:
  explicit CWindowDC(CWnd* wnd);
  ~CWindowDC() override;

 protected:
  HWND m_hWnd;
};
