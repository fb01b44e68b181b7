/*
 * Exchanges screen colours for print colours as a pen, brush, text colour or fill is passed on to
 * CDC. The pen and brush swaps hand over two shared objects, so CreatePrintObjects has to run
 * first; until then pens and brushes pass through as given. Text and solid fills take a plain
 * colour and need no such preparation.
 */
#include "quotation/chart/BaseDC.h"

namespace {
constexpr COLORREF ScreenWhite = 0xFFFFFF;
constexpr COLORREF ScreenBlack = 0x000000;

CBrush printBrush;
CPen printPen;

bool ColourOfPen(CPen* pen, COLORREF& colour) {
  LOGPEN description{};
  if (!pen || !pen->GetSafeHandle() || !pen->GetLogPen(&description)) return false;
  colour = description.lopnColor;
  return true;
}

bool ColourOfBrush(CBrush* brush, COLORREF& colour) {
  LOGBRUSH description{};
  if (!brush || !brush->GetSafeHandle() || !brush->GetLogBrush(&description)) return false;
  colour = description.lbColor;
  return true;
}
}  // namespace

int CreatePrintObjects() {
  // The handle tests make repeated calls harmless: an object that already exists is kept.
  if (!printBrush.GetSafeHandle()) printBrush.CreateSolidBrush(PrintBackground);
  if (!printPen.GetSafeHandle()) printPen.CreatePen(PS_SOLID, 1, PrintDrawing);
  return 1;
}

CBrush* GetPrintBrush() { return &printBrush; }
CPen* GetPrintPen() { return &printPen; }

CQVBaseDC::CQVBaseDC(CDC* other) : ownsHandles_(false) {
  if (!other) return;
  m_hDC = other->m_hDC;
  m_hAttribDC = other->m_hAttribDC;
  m_bPrinting = other->m_bPrinting;
}

CQVBaseDC::~CQVBaseDC() {
  // CDC's destructor deletes the context it still holds, so a wrapper has to drop both borrowed
  // handles first.
  if (!ownsHandles_) {
    m_hDC = nullptr;
    m_hAttribDC = nullptr;
  }
}

COLORREF CQVBaseDC::SetTextColor(COLORREF colour) {
  if (IsPrinting() && colour == ScreenWhite) colour = PrintDrawing;
  return CDC::SetTextColor(colour);
}

CPen* CQVBaseDC::SelectObject(CPen* pen) {
  COLORREF colour = 0;
  // A null pen or one whose colour cannot be read is passed on as it came; 0xFFFFFE, for instance,
  // is not swapped either.
  if (IsPrinting() && printPen.GetSafeHandle() && ColourOfPen(pen, colour) && colour == ScreenWhite) pen = &printPen;
  return CDC::SelectObject(pen);
}

CBrush* CQVBaseDC::SelectObject(CBrush* brush) {
  COLORREF colour = 0;
  if (IsPrinting() && printBrush.GetSafeHandle() && ColourOfBrush(brush, colour) && colour == ScreenBlack)
    brush = &printBrush;
  return CDC::SelectObject(brush);
}

void CQVBaseDC::FillRect(LPCRECT rect, CBrush* brush) {
  COLORREF colour = 0;
  if (IsPrinting() && printBrush.GetSafeHandle() && ColourOfBrush(brush, colour) && colour == ScreenBlack)
    brush = &printBrush;
  CDC::FillRect(rect, brush);
}

void CQVBaseDC::FillSolidRect(LPCRECT rect, COLORREF colour) {
  if (IsPrinting() && colour == ScreenBlack) colour = PrintBackground;
  CDC::FillSolidRect(rect, colour);
}
