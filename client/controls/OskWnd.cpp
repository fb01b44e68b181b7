/*
 * Draws and runs a pop-up keyboard that refuses activation and passes pressed character keys to a
 * target window. The keys live in m_keys in a fixed order of groups, and PlaceKeys derives their
 * places from list positions, so the position constants, BuildKeys and PlaceKeys have to agree. A
 * press goes from KeyAt to Press, which switches the Shift or Caps Lock state, hides the window or
 * sends a message to the target. Painting only reads the key states, m_hover and m_pressed.
 * PrepareShow belongs before a showing, as it may reshuffle the keys.
 */
#include "client/controls/OskWnd.h"

#include "client/controls/DrawHelpers.h"
#include "client/controls/ProtectedCharStore.h"
#include "client/controls/SystemRandom.h"
#include "client/foundation/RegisteredMsgs.h"

namespace {
constexpr const char* kFontFace = "Microsoft Sans Serif";
constexpr int kLargeFontHeight = 17;
constexpr int kSmallFontHeight = 12;
constexpr int kLabelFontHeight = 15;
constexpr UINT kCloseImage = 237;
constexpr UINT kCloseHotImage = 238;

// Positions in the key list.
constexpr int kFirstDigit = 0;
constexpr int kDigitCount = 10;
// BuildKeys lays the list out as digits 0 to 9, Backspace 10, Shift 11, eleven symbols 12 to 22,
// Caps Lock 23, letters 24 to 49 and the close key 50.
constexpr int kBackspaceAt = 10;
constexpr int kShiftAt = 11;
constexpr int kCapsLockAt = 23;
constexpr int kFirstLetter = 24;
constexpr int kLetterCount = 26;
// 24 + 12 = 36 is the thirteenth letter, which splits the 26 letters into two rows of 13.
constexpr int kLastOfFirstLetterRow = 36;

// Geometry of the key rows.
constexpr int kRowLeft = 21;
constexpr int kShiftRowLeft = 3;
constexpr int kFirstRowTop = 4;
constexpr int kKeyWidth = 25;
constexpr int kKeyHeight = 24;
constexpr int kKeyGap = 2;
constexpr int kBackspaceWidth = 80;
constexpr int kShiftWidth = 35;
constexpr int kCapsLockWidth = 66;
constexpr int kCloseSize = 10;
constexpr int kCloseMargin = 3;

// Colours.
constexpr COLORREF kWindowFrame = 0x00FFFF00;
constexpr COLORREF kDisabledFill = 0x00DDDDDD;
constexpr COLORREF kHoverFill = 0x00F0C23F;
constexpr COLORREF kPressedFill = 0x00C3965D;
constexpr COLORREF kKeyFill = 0x00FFFFFF;
constexpr COLORREF kLatchedFill = 0x0060CEF8;
constexpr COLORREF kMainText = 0x00000000;
constexpr COLORREF kSecondText = 0x00999999;
constexpr COLORREF kKeyFrame = 0x00EEEEEE;
constexpr double kSmallAreaDivisor = 2.2;

// Paired by index with the shifted string below: '2' at index 1 goes with '@'. Both strings of a
// pair must keep the same length.
const char kDigits[] = "1234567890";
const char kShiftedDigits[] = "!@#$%^&*()";
const char kSymbols[] = "`-=[]\\;',./";
const char kShiftedSymbols[] = "~_+{}|:\"<>?";

COskKey* NewKey(unsigned char kind, unsigned char normal, unsigned char shifted, const char* label = nullptr) {
  auto* key = new COskKey;
  key->kind = kind;
  key->normal = normal;
  key->shifted = shifted;
  key->label = label;
  return key;
}

bool IsSpecial(const COskKey& key) {
  return key.kind == kOskBackspace || key.kind == kOskShift || key.kind == kOskCapsLock || key.kind == kOskClose;
}

RECT KeyRect(int x, int y, int width) { return RECT{x, y, x + width, y + kKeyHeight}; }
}  // namespace

// Returns 0 for keys without a character and for disabled ones; SendChar drops a 0.
unsigned char COskKey::Character() const {
  if (kind != kOskDigit && kind != kOskSymbol && kind != kOskLetter) return 0;
  if (state == kOskNormal) return normal;
  if (state == kOskShifted) return shifted;
  return 0;
}

COskWnd::~COskWnd() {
  // Destroyed here while WindowProc still reaches this class, so that onDestroy frees the fonts
  // and images; in the base destructor it no longer would.
  if (m_hWnd) DestroyWindow();
  DeleteKeys();
}

BOOL COskWnd::CreateKeyboard(HWND owner) {
  // The class style has no CS_DBLCLKS, so the second of two quick clicks on a key arrives as
  // another WM_LBUTTONDOWN and types again.
  const char* className = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW),
                                              static_cast<HBRUSH>(::GetStockObject(HOLLOW_BRUSH)), nullptr);
  return CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, className, "",
                  WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0, owner, nullptr);
}

LRESULT COskWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return onCreate(wParam, lParam);
    case WM_DESTROY:
      onDestroy();
      break;
    case WM_MOUSEACTIVATE:
      // A click must not activate the keyboard, since COskEdit hides it on losing the focus.
      return MA_NOACTIVATE;
    case WM_MOUSEMOVE:
      return onMouseMove(lParam);
    case WM_LBUTTONDOWN:
      return onLButtonDown(lParam);
    case WM_LBUTTONUP:
      return onLButtonUp(lParam);
    case WM_MOUSELEAVE:
      return onMouseLeave();
    case WM_PAINT:
      onPaint();
      return 0;
    case WM_ERASEBKGND:
      // onPaint covers the client area from a memory DC, so erasing first would only cause
      // flicker.
      return TRUE;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

LRESULT COskWnd::onCreate(WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CWnd::WindowProc(WM_CREATE, wParam, lParam);
  BuildKeys();
  m_largeFont = CreateGbFont(kLargeFontHeight, kFontFace);
  m_smallFont = CreateGbFont(kSmallFontHeight, kFontFace);
  m_labelFont = CreateGbFont(kLabelFontHeight, kFontFace);
  m_closeImage = LoadPngResource(kCloseImage, AfxGetInstanceHandle());
  m_closeHotImage = LoadPngResource(kCloseHotImage, AfxGetInstanceHandle());
  // The switches may have been set before the window existed, when there were no keys to change;
  // they are applied to the new keys here.
  if (m_symbolsOff) SetSymbolsOff(m_symbolsOff);
  if (m_lettersOff) SetLettersOff(m_lettersOff);
  PlaceKeys();
  return result;
}

void COskWnd::onDestroy() {
  DeleteKeys();
  for (HFONT* font : {&m_largeFont, &m_smallFont, &m_labelFont}) {
    if (*font) ::DeleteObject(*font);
    *font = nullptr;
  }
  for (HBITMAP* image : {&m_closeImage, &m_closeHotImage}) {
    if (*image) ::DeleteObject(*image);
    *image = nullptr;
  }
  m_tracking = 0;
}

void COskWnd::BuildKeys() {
  DeleteKeys();
  for (int i = 0; i < kDigitCount; ++i) m_keys.push_back(NewKey(kOskDigit, kDigits[i], kShiftedDigits[i]));
  m_keys.push_back(NewKey(kOskBackspace, 0, 0, "←Backspace"));
  m_keys.push_back(NewKey(kOskShift, 0, 0, "Shift"));
  for (int i = 0; kSymbols[i]; ++i) m_keys.push_back(NewKey(kOskSymbol, kSymbols[i], kShiftedSymbols[i]));
  m_keys.push_back(NewKey(kOskCapsLock, 0, 0, "Caps Lock"));
  for (int i = 0; i < kLetterCount; ++i)
    m_keys.push_back(NewKey(kOskLetter, static_cast<unsigned char>('a' + i), static_cast<unsigned char>('A' + i)));
  m_keys.push_back(NewKey(kOskClose, 0, 0));
}

void COskWnd::DeleteKeys() {
  for (COskKey* key : m_keys) delete key;
  m_keys.clear();
  m_hover = nullptr;
  m_pressed = nullptr;
}

// Walks the list with a pen position. Columns are 27 apart and rows 26, so the rows start at y 4,
// 30, 56 and 82. The tenth digit stands at x 264 and Backspace at 291; Shift is at 3, the symbols
// start at 40 and Caps Lock is at 337.
void COskWnd::PlaceKeys() {
  if (m_hWnd) SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  int x = kRowLeft;
  int y = kFirstRowTop;
  const int step = kKeyWidth + kKeyGap;
  const int rowStep = kKeyHeight + kKeyGap;
  for (int at = 0; at < int(m_keys.size()); ++at) {
    COskKey& key = *m_keys[size_t(at)];
    if (key.kind == kOskClose) {
      key.rect =
          RECT{kWidth - kCloseMargin - kCloseSize, kCloseMargin, kWidth - kCloseMargin, kCloseMargin + kCloseSize};
    } else if (at == kBackspaceAt) {
      key.rect = KeyRect(x, y, kBackspaceWidth);
      x = kShiftRowLeft;
      y += rowStep;
    } else if (at == kShiftAt) {
      key.rect = KeyRect(x, y, kShiftWidth);
      x += kShiftWidth + kKeyGap;
    } else if (at == kCapsLockAt) {
      key.rect = KeyRect(x, y, kCapsLockWidth);
      x = kRowLeft;
      y += rowStep;
    } else {
      key.rect = KeyRect(x, y, kKeyWidth);
      x += step;
      if (at == kLastOfFirstLetterRow) {
        x = kRowLeft;
        y += rowStep;
      }
    }
  }
}

void COskWnd::PrepareShow() {
  bool shuffled = false;
  // The count test keeps the iterators inside the list, which is empty before the window is
  // created. Only pointers change places within their group; PlaceKeys must follow to give the
  // keys the rectangles of their new positions.
  if (m_shuffleDigits && int(m_keys.size()) == kKeyCount) {
    SystemShuffle(m_keys.begin() + kFirstDigit, m_keys.begin() + kFirstDigit + kDigitCount);
    shuffled = true;
  }
  if (m_shuffleLetters && !m_lettersOff && int(m_keys.size()) == kKeyCount) {
    SystemShuffle(m_keys.begin() + kFirstLetter, m_keys.begin() + kFirstLetter + kLetterCount);
    shuffled = true;
  }
  if (shuffled) PlaceKeys();
}

// Shift and Caps Lock cancel out on letters: with both on, a letter key shows and sends its lower
// case. Digits and symbols follow Shift alone. The flag is stored as the key state, so 0 has to
// stay kOskNormal and 1 kOskShifted.
void COskWnd::SetShift(int on) {
  if (m_symbolsOff) return;
  for (COskKey* key : m_keys) {
    if (key->state == kOskDisabled || IsSpecial(*key)) {
      if (key->kind == kOskShift) {
        key->state = on;
        m_shift = on;
      }
      continue;
    }
    if (key->kind == kOskLetter) {
      if (!m_lettersOff) key->state = m_caps ? !on : on;
    } else {
      key->state = on;
    }
  }
}

void COskWnd::SetCaps(int on) {
  on = on ? 1 : 0;
  if (m_lettersOff) return;
  for (COskKey* key : m_keys) {
    if (key->state == kOskDisabled || key->kind != kOskLetter) {
      if (key->kind == kOskCapsLock) {
        key->state = on;
        m_caps = on;
      }
      continue;
    }
    key->state = m_shift ? !on : on;
  }
}

void COskWnd::SetLettersOff(int on) {
  // Must come before the flag is stored, since SetCaps does nothing once m_lettersOff is set.
  if (on) SetCaps(0);
  m_lettersOff = on;
  for (COskKey* key : m_keys) {
    if (key->kind == kOskLetter) key->state = on ? kOskDisabled : (m_shift ? kOskShifted : kOskNormal);
    else if (key->kind == kOskCapsLock) key->state = on ? kOskDisabled : kOskNormal;
  }
  RepaintIfVisible();
}

void COskWnd::SetSymbolsOff(int on) {
  if (on) SetShift(0);
  m_symbolsOff = on;
  // Digits stay usable but unshifted, because their shifted characters are symbols. With Shift
  // gone, letters follow Caps Lock alone.
  for (COskKey* key : m_keys) {
    if (key->kind == kOskSymbol) key->state = on ? kOskDisabled : kOskNormal;
    else if (key->kind == kOskDigit) key->state = kOskNormal;
    else if (key->kind == kOskLetter && on && !m_lettersOff) key->state = m_caps ? kOskShifted : kOskNormal;
    else if (key->kind == kOskShift) key->state = on ? kOskDisabled : kOskNormal;
  }
  RepaintIfVisible();
}

void COskWnd::RepaintIfVisible() {
  if (m_hWnd && IsWindowVisible()) Invalidate(FALSE);
}

COskKey* COskWnd::KeyAt(LPARAM lParam) const {
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  for (COskKey* key : m_keys)
    if (::PtInRect(&key->rect, point)) return key;
  return nullptr;
}

LRESULT COskWnd::onMouseMove(LPARAM lParam) {
  // Leave tracking ends with each WM_MOUSELEAVE, so it is requested again on the first move
  // afterwards.
  if (!m_tracking) {
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
    m_tracking = ::TrackMouseEvent(&track) ? 1 : 0;
  }
  if (COskKey* key = KeyAt(lParam)) {
    // The test of m_pressed ends the pressed look on the first move after a press, even on the
    // same key.
    if (key != m_hover || m_pressed) {
      m_hover = key;
      m_pressed = nullptr;
      Invalidate(FALSE);
    }
    return 0;
  }
  if (m_hover) {
    m_hover = nullptr;
    Invalidate(FALSE);
  }
  return CWnd::WindowProc(WM_MOUSEMOVE, 0, lParam);
}

LRESULT COskWnd::onLButtonDown(LPARAM lParam) {
  if (COskKey* key = KeyAt(lParam)) {
    Press(key);
    if (m_hWnd) Invalidate(FALSE);
  }
  return 0;
}

LRESULT COskWnd::onLButtonUp(LPARAM lParam) {
  if (COskKey* key = KeyAt(lParam)) {
    m_hover = key;
    m_pressed = nullptr;
    Invalidate(FALSE);
  }
  return 0;
}

LRESULT COskWnd::onMouseLeave() {
  m_tracking = 0;
  if (m_hover) {
    m_hover = nullptr;
    Invalidate(FALSE);
  }
  return 0;
}

void COskWnd::Press(COskKey* key) {
  m_pressed = key;
  m_hover = nullptr;
  if (key->state == kOskDisabled) return;
  switch (key->kind) {
    case kOskShift:
      // The key's state doubles as the latch: Shift stays on until it is pressed again, and
      // sending a character does not release it.
      SetShift(!key->state);
      break;
    case kOskCapsLock:
      SetCaps(!key->state);
      break;
    case kOskBackspace:
      if (::IsWindow(m_target)) ::SendMessage(m_target, RegisteredMsgs::PopWndBackspace(), 0, 0);
      break;
    case kOskClose:
      ShowWindow(SW_HIDE);
      // Cleared so that the close key is not drawn hot at the next showing.
      m_hover = nullptr;
      m_pressed = nullptr;
      break;
    default:
      SendChar(key->Character());
      break;
  }
}

void COskWnd::SendChar(unsigned char character) {
  if (!character || !::IsWindow(m_target)) return;
  CProtectedChar* record = CProtectedCharStore::MakeRecord(character);
  // The receiver owns the record from here on; COskEdit stores or deletes it in InsertRecord. The
  // message carries a bare pointer, so the target must belong to this process.
  if (record) ::SendMessage(m_target, RegisteredMsgs::PopWndMsgChar(), reinterpret_cast<WPARAM>(record), 0);
}

void COskWnd::onPaint() {
  PAINTSTRUCT paint;
  HDC windowDc = ::BeginPaint(m_hWnd, &paint);
  {
    // The inner scope ends the memory DC before EndPaint releases windowDc.
    CMDC memory(m_hWnd, 0, 0);
    HDC dc = memory.GetSafeHdc();
    RECT client;
    GetClientRect(&client);
    memory.FillSolid(m_background);
    FrameRectColor(dc, client, kWindowFrame);
    for (const COskKey* key : m_keys) DrawKey(dc, *key);
    memory.BitBltTo(windowDc, client);
  }
  ::EndPaint(m_hWnd, &paint);
}

void COskWnd::DrawKey(HDC dc, const COskKey& key) {
  if (key.kind == kOskClose) {
    HBITMAP image = (&key == m_hover || &key == m_pressed) ? m_closeHotImage : m_closeImage;
    if (image)
      DrawBitmapAlpha(dc, key.rect.left, key.rect.top, key.rect.right - key.rect.left, key.rect.bottom - key.rect.top,
                      &image, 0, 0, -1, -1, 255);
    return;
  }
  COLORREF fill = kKeyFill;
  COLORREF mainColor = kMainText;
  COLORREF secondColor = kSecondText;
  // Disabled is tested first because Press and onMouseMove mark disabled keys as well.
  if (key.state == kOskDisabled) {
    fill = kDisabledFill;
    mainColor = kSecondText;
  } else if (&key == m_hover) {
    fill = kHoverFill;
  } else if (&key == m_pressed) {
    fill = kPressedFill;
  }
  FillRectColor(dc, key.rect, fill);
  if (key.label) {
    if (key.state == kOskShifted) FillRectColor(dc, key.rect, kLatchedFill);
    DrawTextCentered(dc, key.label, key.rect, mainColor, m_labelFont);
  } else if (key.kind == kOskLetter) {
    const char text[2] = {char(key.state == kOskShifted ? key.shifted : key.normal), 0};
    DrawTextCentered(dc, text, key.rect, mainColor, m_largeFont);
  } else {
    DrawCharacterKey(dc, key, mainColor, secondColor);
  }
  FrameRectColor(dc, key.rect, kKeyFrame);
}

void COskWnd::DrawCharacterKey(HDC dc, const COskKey& key, COLORREF mainColor, COLORREF secondColor) {
  const RECT& r = key.rect;
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  // A key 25 wide and 24 high at the origin gives 25 / 2.2 = 11.36, so split is 11: the small
  // character gets (2, 8, 11, 24) and the large one (11, 0, 25, 22).
  const int split = r.left + int(width / kSmallAreaDivisor);
  const RECT smallArea{r.left + 2, r.top + height / 3, split, r.bottom};
  const RECT largeArea{split, r.top, r.right, r.bottom - 2};
  const bool shifted = key.state == kOskShifted;
  // Shift swaps the two, so the large character is the one a press sends.
  const char large[2] = {char(shifted ? key.shifted : key.normal), 0};
  const char little[2] = {char(shifted ? key.normal : key.shifted), 0};
  DrawTextCentered(dc, large, largeArea, mainColor, m_largeFont);
  DrawTextCentered(dc, little, smallArea, secondColor, m_smallFont);
}
