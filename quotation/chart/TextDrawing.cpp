// The glyph, aligned-text and underline-font helpers of the chart settings.
#include <string.h>

#include "quotation/chart/ChartSettings.h"

namespace {
// DrawArrowGlyph finds an entry by the pair of set and number. Points are pixel offsets and are
// not scaled, so a glyph keeps its size whatever the rectangle's.
struct Glyph {
  int set;  // 0, or 1 for "not 0"
  int number;
  std::vector<POINT> points;  // offsets from the rectangle's top-left
  bool outline;
};

// Built on the first call and shared by later ones, so a caller copies the points before shifting
// them.
const std::vector<Glyph>& Glyphs() {
  static const std::vector<Glyph> glyphs = {
      {0, 0, {{0, 2}, {8, 2}, {4, 10}}, true},
      {0, 1, {{8, 0}, {8, 4}, {11, 4}, {6, 9}, {1, 4}, {4, 4}, {4, 0}}, false},
      {0, 2, {{0, 0}, {4, 4}, {0, 8}}, true},
      {0, 3, {{0, 6}, {6, 12}, {12, 6}, {9, 6}, {9, 0}, {3, 0}, {3, 6}}, false},
      {1, 0, {{0, 8}, {8, 8}, {4, 0}}, true},
      {1, 1, {{4, 10}, {4, 6}, {0, 6}, {6, 0}, {12, 6}, {8, 6}, {8, 10}}, false},
      {1, 2, {{0, 0}, {4, 4}, {0, 8}}, true},
      {1, 3, {{0, 6}, {3, 6}, {3, 12}, {9, 12}, {9, 6}, {12, 6}, {6, 0}}, false},
      {1, 4, {{2, 2}, {2, 8}, {8, 8}, {8, 1}}, true},
  };
  return glyphs;
}

constexpr UINT AlignmentBits = 0x0F;
constexpr int PercentWidening = 4;
}  // namespace

// The low word of the style picks the set (zero or not), the high word the number: 0x00020001
// gives set 1, number 2. A pair without an entry, such as 0x00040000 (set 0, number 4), draws
// nothing.
void CPublicData::DrawArrowGlyph(CDC* dc, const RECT& rect, COLORREF colour, uint32_t style) {
  if (!dc) return;
  int set = (style & 0xFFFF) ? 1 : 0;
  int number = static_cast<int>(style >> 16);
  for (const Glyph& glyph : Glyphs()) {
    if (glyph.set != set || glyph.number != number) continue;
    std::vector<POINT> points = glyph.points;
    for (POINT& point : points) {
      point.x += rect.left;
      point.y += rect.top;
    }
    // The pen serves Polyline alone, as FillRgn takes the brush. The former pen goes back before
    // this one is destroyed, because GDI cannot delete an object still selected in a device
    // context.
    CPen pen(PS_SOLID, 1, colour);
    CPen* previous = dc->SelectObject(&pen);
    CRgn region;
    region.CreatePolygonRgn(points.data(), static_cast<int>(points.size()), ALTERNATE);
    CBrush brush(colour);
    dc->FillRgn(&region, &brush);
    if (glyph.outline) dc->Polyline(points.data(), static_cast<int>(points.size()));
    dc->SelectObject(previous);
    return;
  }
}

namespace {
// Right is tested before centre. A text wider than the rectangle starts at its left edge: for 10
// to 50 and width 60, centring gives 10 + (40 - 60) / 2 = 0, which is raised to 10.
int AlignLeft(const RECT& rect, int width, UINT format) {
  int left = rect.left;
  if (format & DT_RIGHT) left = rect.right - width;
  else if (format & DT_CENTER) left = rect.left + (rect.right - rect.left - width) / 2;
  return left < rect.left ? rect.left : left;
}

int AlignTop(const RECT& rect, int height, UINT format) {
  int top = rect.top;
  if (format & DT_BOTTOM) top = rect.bottom - height;
  else if (format & DT_VCENTER) top = rect.top + (rect.bottom - rect.top - height) / 2;
  return top < rect.top ? rect.top : top;
}

// Measures with the font selected at the moment, so the caller selects the right one first. An
// empty piece measures 0 by 0.
SIZE Extent(HDC dc, const char* text, int length) {
  SIZE size{0, 0};
  if (length > 0) GetTextExtentPoint32A(dc, text, length, &size);
  return size;
}

// TextOutA ignores the rectangle and the format. DrawTextA gets a rectangle that begins at the
// computed position and ends at the given right and bottom.
void DrawPiece(HDC dc, const char* text, int length, int x, int y, const RECT& rect, UINT format, bool useTextOut) {
  if (length <= 0) return;
  if (useTextOut) {
    TextOutA(dc, x, y, text, length);
    return;
  }
  RECT piece{x, y, rect.right, rect.bottom};
  DrawTextA(dc, text, length, &piece, format);
}
}  // namespace

// Answers the x where the text starts. With a point, a small font and DT_SINGLELINE the text is
// drawn in pieces; otherwise DrawTextA draws it whole and useTextOut plays no part. A negative
// length means up to the terminator.
int CPublicData::DrawAlignedText(HDC dc, const char* text, int length, const RECT& rect, UINT format, CFont* smallFont,
                                 bool useTextOut) {
  if (!dc || !text) return rect.left;
  if (length < 0) length = static_cast<int>(strlen(text));
  SIZE whole = Extent(dc, text, length);
  int left = AlignLeft(rect, whole.cx, format);
  int top = AlignTop(rect, whole.cy, format);
  const char* point = static_cast<const char*>(memchr(text, '.', length));
  if (!point || !smallFont || !(format & DT_SINGLELINE)) {
    RECT target = rect;
    DrawTextA(dc, text, length, &target, format);
    return left;
  }
  int integerLength = static_cast<int>(point - text);
  const char* decimals = point + 1;
  int decimalLength = length - integerLength - 1;
  // The last character is taken off for the sign, so a '%' has to end the text. "12.34%" splits
  // into "12", "34" and "%"; the point is neither measured nor drawn.
  bool percent = memchr(decimals, '%', decimalLength) != nullptr;
  if (percent) --decimalLength;
  int integerWidth = Extent(dc, text, integerLength).cx;
  int percentWidth = percent ? Extent(dc, "%", 1).cx : 0;
  // The decimals are measured in the font they are drawn with, or the pieces would not meet. The
  // former font is restored because the integer part and the '%' use it.
  HGDIOBJ previous = SelectObject(dc, smallFont->GetSafeHandle());
  int decimalWidth = Extent(dc, decimals, decimalLength).cx;
  SelectObject(dc, previous);
  left = AlignLeft(rect, integerWidth + decimalWidth + percentWidth, format);
  // The position is already computed; with these bits left in, DrawTextA would align each piece
  // again within the space that remains.
  format &= ~AlignmentBits;
  DrawPiece(dc, text, integerLength, left, top, rect, format, useTextOut);
  previous = SelectObject(dc, smallFont->GetSafeHandle());
  DrawPiece(dc, decimals, decimalLength, left + integerWidth, top, rect, format, useTextOut);
  SelectObject(dc, previous);
  if (percent) {
    RECT wider = rect;
    wider.right += PercentWidening;
    DrawPiece(dc, "%", 1, left + integerWidth + decimalWidth, top, wider, format, useTextOut);
  }
  return left;
}

// The result is the member font, valid until the next call replaces it; the caller does not delete
// it. Null when the font cannot be read or created.
CFont* CPublicData::GetUnderlineFont(HFONT font) {
  LOGFONT description{};
  if (!font || GetObjectA(font, sizeof description, &description) == 0) return nullptr;
  underlineFont_.DeleteObject();
  if (description.lfHeight == 0) {
    LOGFONT system{};
    if (GetObjectA(GetStockObject(SYSTEM_FONT), sizeof system, &system) == 0) return nullptr;
    description.lfHeight = system.lfHeight;
  }
  // The replacement face gets the height with its sign turned, as GDI reads a positive height as
  // the cell's and a negative one as the character's: 16 becomes -16, and -14 after the step
  // below.
  if (!description.lfFaceName[0] || strcasecmp(description.lfFaceName, "System") == 0) {
    strncpy(description.lfFaceName, "宋体", LF_FACESIZE - 1);
    description.lfWidth = 0;
    description.lfCharSet = DEFAULT_CHARSET;
    description.lfHeight = -description.lfHeight;
  }
  // Both signs move two units towards zero, which makes the font smaller: -12 becomes -10 and 16
  // becomes 14.
  description.lfHeight += description.lfHeight < 0 ? 2 : -2;
  description.lfUnderline = 1;
  if (!underlineFont_.CreateFontIndirect(&description)) return nullptr;
  return &underlineFont_;
}
