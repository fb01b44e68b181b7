// Shared drawing resources of the skinned controls.
#include "quotation/foundation/helpers/DrawingResources.h"

#include <string.h>

namespace {

// Builds and owns the colours, brushes and fonts that the controls share. Construction reads the
// system colours, makes the brushes from them, then derives the fonts from the menu font and
// measures two of them. The colour part can be run again when the system colours change; it
// releases each old brush before making the new one. The fonts are made only once, in the
// constructor.
constexpr COLORREF White = 0xFFFFFF;
constexpr LONG BoldWeight = 700;
constexpr LONG Downwards = 2700;
constexpr LONG Upwards = 900;
constexpr int NationalCharsetAbove = 2;
constexpr int PaletteDepth = 8;
constexpr int OldNtMajor = 4;
constexpr int TextMargin = 2;

// The face of the interface fonts when the menu font is of a western set.
const char* WesternFace() {
  char family[LF_FACESIZE * 2] = {};
  // The system may substitute another family for a missing face, so Tahoma is used only when the
  // resolved name is exactly that.
  if (PlatformResolveFace("Tahoma", family, sizeof family) && strcmp(family, "Tahoma") == 0) return "Tahoma";
  return "MS Sans Serif";
}

int MeasureTextHeight(CFont& font) {
  // A font that could not be made gives just the margin of 2, so the heights are never left unset.
  if (!font.GetSafeHandle()) return TextMargin;
  HDC screen = GetDC(nullptr);
  HGDIOBJ previous = SelectObject(screen, font.GetSafeHandle());
  TEXTMETRIC metrics{};
  GetTextMetrics(screen, &metrics);
  SelectObject(screen, previous);
  ReleaseDC(nullptr, screen);
  return metrics.tmHeight + TextMargin;
}

}  // namespace

COLORREF HalfWayColor(COLORREF from, COLORREF to) {
  // The division truncates toward zero, so the order of the colours can matter by one: from 192 to
  // 255 gives 223, from 255 to 192 gives 224.
  auto half = [](int a, int b) { return a + (b - a) / 2; };
  return RGB(half(GetRValue(from), GetRValue(to)), half(GetGValue(from), GetGValue(to)),
             half(GetBValue(from), GetBValue(to)));
}

DrawingResources::DrawingResources() {
  UpdateSysColors();
  CreateFonts();
  DWORD version = GetVersion();
  isOldNt = !(version & 0x80000000u) && LOBYTE(LOWORD(version)) <= OldNtMajor;
}

DrawingResources::~DrawingResources() {
  // These two are plain handles and must be deleted by hand; the CBrush and CFont members release
  // theirs themselves.
  if (highlightBrush) DeleteObject(highlightBrush);
  if (shadowBrush) DeleteObject(shadowBrush);
}

void DrawingResources::RecreateBrush(CBrush* brush, COLORREF color) {
  if (!brush) return;
  // An MFC brush object must hold no handle when a new one is created in it, and the old handle
  // would leak.
  brush->DeleteObject();
  brush->CreateSolidBrush(color);
}

void DrawingResources::UpdateSysColors() {
  faceColor = GetSysColor(COLOR_BTNFACE);
  textColor = GetSysColor(COLOR_BTNTEXT);
  RecreateBrush(&faceBrush, faceColor);
  for (int i = 0; i < ColorSlotCount; ++i) {
    ColorSlot& slot = colorSlots[i];
    // Only the first slot follows the button face; the others go back to white, so colours set
    // from a scheme must be applied again after each update.
    slot.back = i == 0 ? faceColor : White;
    slot.text = textColor;
    slot.reserved = 0;
    RecreateBrush(&slot.brush, slot.back);
  }
  btnFace = GetSysColor(COLOR_BTNFACE);
  btnShadow = GetSysColor(COLOR_BTNSHADOW);
  btnHighlight = GetSysColor(COLOR_BTNHIGHLIGHT);
  btnText = GetSysColor(COLOR_BTNTEXT);
  windowFrame = GetSysColor(COLOR_WINDOWFRAME);
  darkShadow = GetSysColor(COLOR_3DDKSHADOW);
  light3d = GetSysColor(COLOR_3DLIGHT);
  grayText = GetSysColor(COLOR_GRAYTEXT);
  highlight = GetSysColor(COLOR_HIGHLIGHT);
  highlightText = GetSysColor(COLOR_HIGHLIGHTTEXT);
  if (shadowBrush) DeleteObject(shadowBrush);
  shadowBrush = CreateSolidBrush(btnShadow);
  if (highlightBrush) DeleteObject(highlightBrush);
  highlightBrush = CreateSolidBrush(btnHighlight);
  RecreateBrush(&btnFaceBrush, btnFace);
  RecreateBrush(&highlightColorBrush, highlight);
  RecreateBrush(&darkShadowBrush, darkShadow);
  HDC screen = GetDC(nullptr);
  // The colour depth has to be known before the dither brush is made, because it decides between a
  // solid colour and a pattern.
  bitsPerPixel = GetDeviceCaps(screen, BITSPIXEL);
  ReleaseDC(nullptr, screen);
  CreateDitherBrush();
}

void DrawingResources::CreateDitherBrush() {
  ditherBrush.DeleteObject();
  if (bitsPerPixel > PaletteDepth) {
    ditherBrush.CreateSolidBrush(HalfWayColor(btnFace, btnHighlight));
    return;
  }
  // A checkerboard, drawn in the button face and highlight colours by the
  // text and background colours of the device context it is used in.
  static const WORD rows[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
  // Rows of a one-bit bitmap are aligned to 16 bits, hence one WORD for 8 pixels. 0x55 and 0xAA
  // are alternating bits shifted by one, which makes the checkerboard.
  HBITMAP pattern = CreateBitmap(8, 8, 1, 1, rows);
  if (!pattern) return;
  ditherBrush.Attach(CreatePatternBrush(pattern));
  // The pattern brush keeps its own copy, so the bitmap can go at once.
  DeleteObject(pattern);
}

void DrawingResources::CreateFonts() {
  NONCLIENTMETRICS metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  const LOGFONT& menu = metrics.lfMenuFont;
  LOGFONT font{};
  font.lfHeight = menu.lfHeight;
  font.lfWeight = menu.lfWeight;
  font.lfItalic = menu.lfItalic;
  font.lfCharSet = DEFAULT_CHARSET;
  // A menu font with a character set above 2, such as GB2312 (134), keeps its own face so that
  // national characters can be shown.
  strncpy(font.lfFaceName, menu.lfCharSet > NationalCharsetAbove ? menu.lfFaceName : WesternFace(), LF_FACESIZE - 1);
  regularFont.CreateFontIndirect(&font);
  font.lfUnderline = 1;
  underlineFont.CreateFontIndirect(&font);
  // One description serves all three fonts, so the underline must be cleared again or the bold
  // font would inherit it.
  font.lfUnderline = 0;
  font.lfWeight = BoldWeight;
  boldFont.CreateFontIndirect(&font);

  LOGFONT vertical{};
  HGDIOBJ interfaceFont = GetStockObject(DEFAULT_GUI_FONT);
  // If the stock font cannot be read, both vertical fonts stay empty and the vertical text height
  // comes out as 2.
  if (interfaceFont && GetObject(interfaceFont, sizeof vertical, &vertical)) {
    vertical.lfOrientation = Upwards;
    // Angles are in tenths of a degree counter-clockwise: 2700 runs the line of text down the
    // screen, while 900 for the caption font runs it up.
    vertical.lfEscapement = Downwards;
    vertical.lfHeight = menu.lfHeight;
    vertical.lfWeight = menu.lfWeight;
    vertical.lfItalic = menu.lfItalic;
    strncpy(vertical.lfFaceName, "Arial", LF_FACESIZE - 1);
    verticalFont.CreateFontIndirect(&vertical);
    vertical.lfEscapement = Upwards;
    verticalCaptionFont.CreateFontIndirect(&vertical);
  }
  // Measuring comes last because it needs the finished fonts.
  textHeight = MeasureTextHeight(regularFont);
  verticalTextHeight = MeasureTextHeight(verticalFont);
}

DrawingResources& GetDrawingResources() {
  static DrawingResources resources;
  return resources;
}
