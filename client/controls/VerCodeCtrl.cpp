/*
 * Makes a random code and a field of noise pixels, and paints both through a memory bitmap. Init
 * fixes the picture size and the pixel buffer, which later refreshes reuse. A timer tick or a
 * click goes through Refresh and replaces the code, while WM_PAINT only redraws the stored one, so
 * uncovering the window does not change what the user is reading. CheckCode leaves the code in
 * place; a caller that wants a new one after an attempt calls Refresh.
 */
#include "client/controls/VerCodeCtrl.h"

#include <cstring>

#include "client/controls/SystemRandom.h"

namespace {
// The ten digits, then the letters without l and o (which look like 1 and 0).
constexpr char kCharacters[] = "0123456789abcdefghijkmnpqrstuvwxyz";
// These counts must match kCharacters: digits at indexes 0 to 9, letters at 10 to 33.
constexpr unsigned int kCodeDigitCount = 10;
constexpr unsigned int kCodeLetterCount = 24;
constexpr int kFontHeight = 20;
constexpr int kFontWidth = 16;
constexpr const char* kCodeFontFace = "新宋体";
constexpr COLORREF kTextColor = 0x00FFFFFF;
constexpr DWORD kWhitePixel = 0x00FFFFFF;
// Noise keeps the look of a 15-bit generator: blue and green, no red.
constexpr unsigned int kNoiseBits = 0x7FFF;
constexpr double kWhiteShare = 0.1;
}  // namespace

BEGIN_MESSAGE_MAP(CVerCodeCtrl, CStatic)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_TIMER()
ON_CONTROL_REFLECT_EX(STN_CLICKED, OnClicked)
ON_WM_DESTROY()
END_MESSAGE_MAP()

void CVerCodeCtrl::Init(int showCommand, int mode, int length) {
  SetWindowText("");
  // Every Init resets this, including the one made by OnCreate, so SetCaseSensitive has to be
  // called after Init.
  m_caseSensitive = false;
  m_mode = mode;
  m_length = length;
  RECT client{};
  GetClientRect(&client);
  m_width = client.right - client.left;
  m_height = client.bottom - client.top;
  m_pixels.assign(size_t(m_width > 0 ? m_width : 0) * size_t(m_height > 0 ? m_height : 0), 0);
  m_header = BITMAPINFOHEADER{};
  m_header.biSize = sizeof(BITMAPINFOHEADER);
  m_header.biWidth = m_width;
  // A positive height means that the first pixels belong to the bottom row. With 32 bits a pixel
  // the rows need no padding, so one DWORD in m_pixels is one pixel.
  m_header.biHeight = m_height;
  m_header.biPlanes = 1;
  m_header.biBitCount = 32;
  m_header.biCompression = BI_RGB;
  m_font = LOGFONT{};
  m_font.lfHeight = kFontHeight;
  m_font.lfWidth = kFontWidth;
  // The structure was zeroed above, so the byte left over keeps the name terminated.
  std::strncpy(m_font.lfFaceName, kCodeFontFace, sizeof m_font.lfFaceName - 1);
  Refresh(false);
  ShowWindow(showCommand);
  SetTimer(kRefreshTimer, kRefreshMs, nullptr);
}

void CVerCodeCtrl::Refresh(bool draw) {
  MakeCode();
  MakeNoise();
  if (draw) Draw();
}

// The code holds lower-case letters only, so the case-sensitive comparison refuses typed capitals.
// Null never matches.
bool CVerCodeCtrl::CheckCode(const char* typed) const {
  if (!typed) return false;
  if (m_caseSensitive) return m_code == typed;
  return m_code.size() == std::strlen(typed) && _stricmp(m_code.c_str(), typed) == 0;
}

void CVerCodeCtrl::MakeCode() {
  std::string code;
  for (int i = 0; i < m_length; ++i) {
    unsigned int index = 0;
    if (m_mode == kDigitsOnly) index = SystemRandomBelow(kCodeDigitCount);
    else if (m_mode == kLettersOnly) index = kCodeDigitCount + SystemRandomBelow(kCodeLetterCount);
    else index = SystemRandomBelow(kCodeDigitCount + kCodeLetterCount);
    code += kCharacters[index];
  }
  m_code = code;
}

void CVerCodeCtrl::MakeNoise() {
  SystemRandom random;
  // A bit stays set only when both draws have it, which keeps the noise mostly dark behind the
  // white text.
  for (DWORD& pixel : m_pixels) pixel = (random() & kNoiseBits) & (random() & kNoiseBits);
  // With no pixels, size() - 1 would wrap to a huge number; with one, the random bound would be
  // zero.
  if (m_pixels.size() <= 1) return;
  const unsigned int last = unsigned(m_pixels.size() - 1);
  const unsigned int whiteCount = unsigned(last * kWhiteShare);
  // Draws may repeat, so the count is an upper limit: 1001 pixels give 100 draws and at most 100
  // white pixels.
  for (unsigned int i = 0; i < whiteCount; ++i) m_pixels[SystemRandomBelow(last)] = kWhitePixel;
}

void CVerCodeCtrl::Draw() {
  if (!m_hWnd || m_width <= 0 || m_height <= 0) return;
  HDC windowDc = ::GetDC(m_hWnd);
  HDC memoryDc = ::CreateCompatibleDC(windowDc);
  HBITMAP bitmap = ::CreateCompatibleBitmap(windowDc, m_width, m_height);
  // The old bitmap is kept to be selected back, because GDI objects must be out of the device
  // context before they are deleted.
  HGDIOBJ oldBitmap = ::SelectObject(memoryDc, bitmap);
  ::SetBkMode(memoryDc, TRANSPARENT);
  BITMAPINFO info{};
  info.bmiHeader = m_header;
  ::SetDIBits(memoryDc, bitmap, 0, UINT(m_height), m_pixels.data(), &info, DIB_RGB_COLORS);
  HFONT font = ::CreateFontIndirect(&m_font);
  HGDIOBJ oldFont = ::SelectObject(memoryDc, font);
  ::SetTextColor(memoryDc, kTextColor);
  ::TextOut(memoryDc, 0, 0, m_code.c_str(), int(m_code.size()));
  ::BitBlt(windowDc, 0, 0, m_width, m_height, memoryDc, 0, 0, SRCCOPY);
  ::SelectObject(memoryDc, oldFont);
  ::SelectObject(memoryDc, oldBitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(memoryDc);
  ::ReleaseDC(m_hWnd, windowDc);
  ::DeleteObject(font);
}

int CVerCodeCtrl::OnCreate(LPCREATESTRUCT create) {
  if (CStatic::OnCreate(create) == -1) return -1;
  // Starts hidden with the size at creation. Later resizing is not followed; calling Init again
  // takes the new size and restarts the same timer.
  Init(SW_HIDE, kDigitsAndLetters, 4);
  return 0;
}

void CVerCodeCtrl::OnPaint() {
  // BeginPaint and EndPaint only mark the window as painted, without which WM_PAINT would keep
  // coming; Draw then paints the whole picture through its own device context.
  PAINTSTRUCT paint;
  ::BeginPaint(m_hWnd, &paint);
  ::EndPaint(m_hWnd, &paint);
  Draw();
}

void CVerCodeCtrl::OnTimer(UINT_PTR id) {
  Refresh(true);
  CStatic::OnTimer(id);
}

BOOL CVerCodeCtrl::OnClicked() {
  Refresh(true);
  // FALSE lets the parent receive the click too.
  return FALSE;
}

void CVerCodeCtrl::OnDestroy() {
  KillTimer(kRefreshTimer);
  CStatic::OnDestroy();
}
