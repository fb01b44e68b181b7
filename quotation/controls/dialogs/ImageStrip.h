#pragma once
// The rebar that hosts the auto-scaling toolbar's bands (it paints nothing
// itself), and image strips: one bitmap of equal-sized images side by side,
// drawn one image at a time, stretched or with a transparent colour. The
// library keeps one strip of 9 x 9 glyphs that buttons draw beside their
// captions.
#include <afxext.h>
#include <afxwin.h>

class CQelReBar : public CReBar {
 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CQelToolBarImages : public CObject {
 public:
  // What one drawing pass selected into the shared DCs.
  struct DrawState {
    HGDIOBJ oldImage = nullptr;
    HGDIOBJ oldMask = nullptr;
    HBITMAP mono = nullptr;
  };

  CQelToolBarImages();
  ~CQelToolBarImages() override;

  // Loads the strip from `module` (null: the current resource module) with
  // the 3-D colours mapped; FALSE when the bitmap cannot be loaded.
  BOOL LoadStrip(UINT resourceId, HINSTANCE module);
  // Takes a bitmap the caller made; the strip owns it from then on.
  void SetStrip(HBITMAP bitmap);
  // 1 done, 0 no strip, -1 no work bitmap.
  int MapToSystemColors();
  BOOL PrepareDraw(DrawState& state, int destCx, int destCy);
  BOOL DrawImage(CDC* dc, int x, int y, int index);
  void EndDraw(DrawState& state);
  static void TransparentCopy(CDC* dest, int x, int y, int width, int height, CDC* src, int xSrc, int ySrc,
                              COLORREF transparent, int destWidth, int destHeight);

  void SetImageSize(CSize size) { m_sizeImage = size; }
  void SetTransparentColor(COLORREF color) { m_clrTransparent = color; }
  CSize GetImageSize() const { return m_sizeImage; }
  int GetCount() const { return m_count; }
  HBITMAP GetStrip() const { return m_hbmImages; }

 private:
  void Recount();

  CSize m_sizeImage{16, 15};
  CSize m_sizeDest{0, 0};
  HBITMAP m_hbmImages = nullptr;
  HINSTANCE m_hinstImages = nullptr;
  int m_count = 0;
  BOOL m_stretch = FALSE;
  CDC m_dcMem;
  CBitmap m_bmpMem;
  HGDIOBJ m_oldMem = nullptr;
  COLORREF m_clrTransparent = COLORREF(-1);
};

// The glyph strip: bitmap 16129 of the current resource module, 9 x 9
// images on magenta. Loaded once; FALSE while it cannot be.
constexpr UINT GlyphStripBitmap = 16129;
BOOL EnsureGlyphs();
void DrawGlyph(CDC* dc, int index, const POINT* pt);
