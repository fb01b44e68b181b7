/*
 * Draws toolbars whose buttons come from image lists or from picture strips in place of the
 * control's own look. CNewToolBar builds a normal and a greyed image list from one strip, and on
 * WM_PAINT PaintButtons works out each button's state and hands it to DrawButton. CPicToolBar has
 * its own DrawButton, which picks from three strips for normal, pressed and hot. Sizes may be set
 * before the window exists: they wait in the pending fields until WM_CREATE applies them.
 */
#include "quotation/controls/bars/PicToolBar.h"

#include <cstring>

#include "quotation/foundation/helpers/Drawing.h"

IMPLEMENT_DYNAMIC(CNewToolBar, CToolBar)
IMPLEMENT_DYNAMIC(CPicToolBar, CNewToolBar)

COLORREF DisabledLook(COLORREF pixel, COLORREF face) {
  const int grey = (GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel)) / 3;
  // The weights add up to 255 of 256, so a channel cannot overflow. On a face value of 240, white
  // becomes (110 * 255 + 145 * 240) / 256 = 245 and black becomes 135.
  auto channel = [grey](int f) { return BYTE((110 * grey + 145 * f) / 256); };
  return RGB(channel(GetRValue(face)), channel(GetGValue(face)), channel(GetBValue(face)));
}

// ---- picture strips -----------------------------------------------------------------------
int CPngImageList::Create(CSize imageSize, HBITMAP strip) {
  // Clearing comes before the checks, so a failed Create leaves an empty list and not the earlier
  // pictures.
  Clear();
  int cx = 0, cy = 0;
  if (!strip || imageSize.cx < 1 || imageSize.cy < 1 || !GetBitmapExtent(strip, cx, cy)) return 0;
  if (cx < imageSize.cx || cy < imageSize.cy) return 0;
  m_imageWidth = imageSize.cx;
  m_imageHeight = imageSize.cy;
  // Only whole pictures count: a strip 100 wide cut at 24 gives four, and the last 4 pixels are
  // left out. Each entry holds the same strip handle, so the strip must live as long as the list
  // uses it.
  for (int x = 0; x + imageSize.cx <= cx; x += imageSize.cx)
    m_images.push_back(new Entry{strip, CRect(x, 0, x + imageSize.cx, imageSize.cy)});
  return int(m_images.size());
}

BOOL CPngImageList::GetImage(int index, CRect& rect, HBITMAP& bitmap) const {
  if (index < 0 || index >= int(m_images.size())) return FALSE;
  rect = m_images[size_t(index)]->rect;
  bitmap = m_images[size_t(index)]->bitmap;
  return TRUE;
}

void CPngImageList::Clear() {
  // Just the entries are freed here; the strip bitmap stays with the caller.
  for (Entry* e : m_images) delete e;
  m_images.clear();
  m_imageWidth = m_imageHeight = 0;
}

// ---- the dark toolbar ---------------------------------------------------------------------
CNewToolBar::~CNewToolBar() {
  imageList.DeleteImageList();
  disabledImageList.DeleteImageList();
  extraImageList.DeleteImageList();
  for (auto& tip : m_tipTexts) delete[] tip.second;
}

namespace {
// The bitmap as 32-bit pixels (top-down), converted in place and written back.
// The bitmap's size and a header of 32-bit top-down pixels of that size;
// false when the handle reads as no bitmap or an empty one.
bool TopDown32(HBITMAP bitmap, int* cx, int* cy, BITMAPINFO* bi) {
  BITMAP info{};
  if (!bitmap || !::GetObject(bitmap, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight == 0) return false;
  *cx = info.bmWidth;
  *cy = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
  *bi = BITMAPINFO{};
  bi->bmiHeader.biSize = sizeof bi->bmiHeader;
  bi->bmiHeader.biWidth = *cx;
  // The negative height asks for rows from the top down, which makes the first pixel of the buffer
  // the top left one.
  bi->bmiHeader.biHeight = -*cy;
  bi->bmiHeader.biPlanes = 1;
  bi->bmiHeader.biBitCount = 32;
  bi->bmiHeader.biCompression = BI_RGB;
  return true;
}

// Greys the bitmap in place and hands back its top left colour after the change, for use as the
// mask of the greyed strip. When the pixels cannot be read, topLeft is left as it was.
bool ConvertToDisabled(HBITMAP bitmap, COLORREF face, COLORREF* topLeft) {
  int cx = 0, cy = 0;
  BITMAPINFO bi;
  if (!TopDown32(bitmap, &cx, &cy, &bi)) return false;
  std::vector<DWORD> pixels(size_t(cx) * size_t(cy));
  HDC screen = ::GetDC(nullptr);
  bool ok = ::GetDIBits(screen, bitmap, 0, UINT(cy), pixels.data(), &bi, DIB_RGB_COLORS) != 0;
  if (ok) {
    // a picture without alpha reads as alpha 0 and stays opaque
    bool alpha = false;
    // The whole picture is searched before any pixel is changed, because one pixel with alpha
    // decides how all of them are written.
    for (DWORD p : pixels) alpha = alpha || (p >> 24) != 0;
    for (DWORD& p : pixels) {
      // DIB pixels are blue, green, red from the low byte
      COLORREF c = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
      COLORREF d = DisabledLook(c, face);
      p = (alpha ? p & 0xFF000000u : 0xFF000000u) | (DWORD(GetRValue(d)) << 16) | (DWORD(GetGValue(d)) << 8) |
          GetBValue(d);
    }
    *topLeft = RGB((pixels[0] >> 16) & 0xFF, (pixels[0] >> 8) & 0xFF, pixels[0] & 0xFF);
    ok = ::SetDIBits(screen, bitmap, 0, UINT(cy), pixels.data(), &bi, DIB_RGB_COLORS) != 0;
  }
  ::ReleaseDC(nullptr, screen);
  return ok;
}

COLORREF TopLeft(HBITMAP bitmap) {
  HDC dc = ::CreateCompatibleDC(nullptr);
  // A bitmap can be selected into one device context at a time, so the strip must not be in use
  // elsewhere when this is called.
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  COLORREF c = ::GetPixel(dc, 0, 0);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  return c;
}
}  // namespace

BOOL CNewToolBar::LoadToolbarBitmap(LPCSTR resource, COLORREF mask) {
  CBitmap bitmap, fresh;
  // The resource is loaded twice because AddStrips changes both bitmaps, each in its own way.
  if (!bitmap.LoadBitmap(resource) || !fresh.LoadBitmap(resource)) return FALSE;
  return AddStrips(bitmap, fresh, mask);
}

namespace {
// A 32-bit copy of the bitmap; null when it cannot be read.
HBITMAP CopyStrip(HBITMAP source) {
  int cx = 0, cy = 0;
  BITMAPINFO bi;
  if (!TopDown32(source, &cx, &cy, &bi)) return nullptr;
  void* bits = nullptr;
  HBITMAP copy = PlatformCreateBitmap32(cx, cy, &bits);
  if (!copy || !bits) return copy;
  HDC screen = ::GetDC(nullptr);
  const bool read = ::GetDIBits(screen, source, 0, UINT(cy), bits, &bi, DIB_RGB_COLORS) != 0;
  ::ReleaseDC(nullptr, screen);
  if (read) return copy;
  ::DeleteObject(copy);
  return nullptr;
}
}  // namespace

BOOL CNewToolBar::SetToolbarBitmap(HBITMAP strip, COLORREF mask) {
  CBitmap normal, fresh;
  // Both working bitmaps are copies, so the caller's strip is not altered and stays the caller's
  // to delete. A strip that cannot be read gives a null copy, Attach fails and the image lists
  // stay as they were.
  if (!normal.Attach(CopyStrip(strip)) || !fresh.Attach(CopyStrip(strip))) return FALSE;
  return AddStrips(normal, fresh, mask);
}

BOOL CNewToolBar::AddStrips(CBitmap& bitmap, CBitmap& fresh, COLORREF mask) {
  HBITMAP h = HBITMAP(bitmap.m_hObject);
  // The mask colour has to be read before the Add below, which alters the bitmap.
  const COLORREF normalMask = mask == MaskFromTopLeft ? TopLeft(h) : mask;
  CSize image = m_sizeImage.cx > 0 ? m_sizeImage : CSize(16, 15);
  imageList.DeleteImageList();
  imageList.Create(image.cx, image.cy, ILC_COLOR32 | ILC_MASK, 0, 10);
  imageList.Add(&bitmap, normalMask);
  // adding with a mask blackens the mask colour in the bitmap: the disabled
  // look starts from a fresh copy, so black pixels stay visible in it
  COLORREF convertedTopLeft = 0;
  ConvertToDisabled(HBITMAP(fresh.m_hObject), ::GetSysColor(COLOR_BTNFACE), &convertedTopLeft);
  // The mask must go through the same change as the pixels or it would match none of them. On a
  // face of 240, 240, 240, magenta 255, 0, 255 has grey 170 and becomes 208, 208, 208.
  const COLORREF disabledMask =
      mask == MaskFromTopLeft ? convertedTopLeft : DisabledLook(mask, ::GetSysColor(COLOR_BTNFACE));
  disabledImageList.DeleteImageList();
  disabledImageList.Create(image.cx, image.cy, ILC_COLOR32 | ILC_MASK, 0, 10);
  disabledImageList.Add(&fresh, disabledMask);
  // The extra list is created once and keeps its contents when the strips are replaced.
  if (!extraImageList.m_hImageList) extraImageList.Create(image.cx, image.cy, ILC_COLOR32 | ILC_MASK, 0, 10);
  return TRUE;
}

void CNewToolBar::SetButtonSize(CSize size) {
  buttonSize = size;
  SetSizes(size.cx, size.cy, 1, 1);
}

void CNewToolBar::SetSizes(int buttonCx, int buttonCy, int imageCx, int imageCy) {
  // With no window to send messages to, the sizes are kept and WM_CREATE calls this method again
  // with them.
  if (!m_hWnd) {
    m_pendingButton = CSize(buttonCx, buttonCy);
    m_pendingImage = CSize(imageCx, imageCy);
    return;
  }
  CToolBar::SetSizes(CSize(buttonCx, buttonCy), CSize(imageCx, imageCy));
  // The control may settle on another size than the one asked for, so the size it reports, width
  // in the low word and height in the high word, is stored in m_sizeButton.
  DWORD real = DWORD(SendMessage(TB_GETBUTTONSIZE));
  if (real) m_sizeButton = CSize(LOWORD(real), HIWORD(real));
  Invalidate();
}

int CNewToolBar::DeleteButtonAt(int index) {
  if (index < 0) return 0;
  // Separators are refused with 0, the same result as for a negative index.
  if (GetButtonStyle(index) & TBSTYLE_SEP) return 0;
  return int(SendMessage(TB_DELETEBUTTON, WPARAM(index)));
}

// Texts are kept by button position, not by command. The map owns each copy: a replaced one is
// freed here and the rest in the destructor. The extra byte holds the closing zero.
void CNewToolBar::SetTipText(int index, const CString& text) {
  auto at = m_tipTexts.find(index);
  if (at != m_tipTexts.end()) delete[] at->second;
  char* copy = new char[size_t(text.GetLength()) + 1];
  memcpy(copy, LPCSTR(text), size_t(text.GetLength()) + 1);
  m_tipTexts[index] = copy;
}

CString CNewToolBar::GetTipText(int index) const {
  auto at = m_tipTexts.find(index);
  return at == m_tipTexts.end() ? CString() : CString(at->second);
}

void CNewToolBar::DrawGripper(CDC* dc, const CRect& bar) {
  CPen pen(PS_SOLID, 1, gripperColor);
  CPen* old = dc->SelectObject(&pen);
  // LineTo leaves out its end point, so each dash is 3 pixels wide. A bar from 0 to 28 gets dashes
  // at y = 4, 6 and so on up to 26, twelve in all.
  for (int y = bar.top + 4; y < bar.bottom; y += 2) {
    dc->MoveTo(bar.left + 3, y);
    dc->LineTo(bar.left + 6, y);
  }
  dc->SelectObject(old);
}

void CNewToolBar::DrawButton(CDC* dc, const CRect& rect, int index, BOOL disabled, BOOL hot, BOOL pressed) {
  CImageList& list = disabled ? disabledImageList : imageList;
  if (!list.m_hImageList) return;
  int cx = 0, cy = 0;
  ImageList_GetIconSize(list.m_hImageList, &cx, &cy);
  UINT id = 0, style = 0;
  int image = index;
  GetButtonInfo(index, id, style, image);
  // The picture is centred, and max keeps one larger than the button from starting outside its top
  // left corner: 16 in 24 starts at 4, 32 in 24 starts at 0.
  CPoint at(rect.left + std::max(0, (rect.Width() - cx) / 2), rect.top + std::max(0, (rect.Height() - cy) / 2));
  if (!disabled && hot) {
    CBrush fill(hotBackColor);
    dc->FillRect(&rect, &fill);
    CBrush frame(::GetSysColor(COLOR_HIGHLIGHT));
    dc->FrameRect(&rect, &frame);
    // A pressed button skips the silhouette and the shift, so it looks pushed down from its hot
    // position.
    if (!pressed) {
      // the hot button lifts above its silhouette
      ImageList_DrawEx(list.m_hImageList, image, dc->m_hDC, at.x, at.y, 0, 0, CLR_NONE, ::GetSysColor(COLOR_BTNSHADOW),
                       ILD_TRANSPARENT | ILD_BLEND50);
      at.Offset(-2, -2);
    }
  }
  ImageList_Draw(list.m_hImageList, image, dc->m_hDC, at.x, at.y, ILD_TRANSPARENT);
}

bool CNewToolBar::BelongsToActiveWindow() const {
  HWND active = ::GetActiveWindow();
  // GetParent gives the owner of a popup, so the walk goes on from a floating bar's frame to the
  // window that owns it. Any non-child window on the way may be the active one.
  for (HWND h = m_hWnd; h; h = ::GetParent(h))
    if (!(::GetWindowLong(h, GWL_STYLE) & WS_CHILD) && h == active) return true;
  return false;
}

void CNewToolBar::PaintButtons(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  CBrush back(backColor);
  dc->FillRect(&client, &back);
  POINT cursor;
  ::GetCursorPos(&cursor);
  ScreenToClient(&cursor);
  const bool active = BelongsToActiveWindow();
  // A bar with no alignment flags at all counts as horizontal.
  const bool horizontal = (GetBarStyle() & CBRS_ORIENT_HORZ) != 0 || !(GetBarStyle() & CBRS_ALIGN_ANY);
  const int count = int(SendMessage(TB_BUTTONCOUNT));
  CPen separator(PS_SOLID, 1, separatorColor);
  for (int i = 0; i < count; i++) {
    TBBUTTON b{};
    if (!SendMessage(TB_GETBUTTON, WPARAM(i), LPARAM(&b)) || (b.fsState & TBSTATE_HIDDEN)) continue;
    CRect r;
    GetItemRect(i, &r);
    if (b.fsStyle & TBSTYLE_SEP) {
      CPen* old = dc->SelectObject(&separator);
      // A wrapping separator ends its row, so its line runs across the bar below the row and not
      // between two buttons.
      if (b.fsState & TBSTATE_WRAP) {
        dc->MoveTo(4, r.bottom + 1);
        dc->LineTo(client.right - 2, r.bottom + 1);
      } else if (horizontal) {
        dc->MoveTo(r.CenterPoint().x, r.top + 3);
        dc->LineTo(r.CenterPoint().x, r.bottom - 3);
      } else {
        dc->MoveTo(r.left + 3, r.CenterPoint().y);
        dc->LineTo(r.right - 3, r.CenterPoint().y);
      }
      dc->SelectObject(old);
      continue;
    }
    const BOOL disabled = !(b.fsState & TBSTATE_ENABLED);
    const BOOL pressedState = (b.fsState & TBSTATE_PRESSED) != 0;
    const BOOL checked = (b.fsState & TBSTATE_CHECKED) != 0;
    const BOOL over = r.PtInRect(cursor);
    // In an inactive window the mouse position does not light up a button; just a button the
    // control holds as pressed is drawn hot there.
    BOOL hot = active ? over : pressedState;
    BOOL selected = active && over && pressedState;
    if (checked) {
      // a checked button is drawn hot, and pressed unless the mouse is on it
      hot = TRUE;
      selected = over ? pressedState : TRUE;
    }
    // Disabled buttons lose both hot and pressed here, even when checked.
    DrawButton(dc, r, i, disabled, !disabled && hot, !disabled && selected);
  }
}

BOOL CNewToolBar::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  if (message == WM_NOTIFY && hdr && hdr->code == TBN_GETINFOTIPA) {
    auto* tip = reinterpret_cast<NMTBGETINFOTIPA*>(lParam);
    // The notification names the button by command, while the texts are kept by position. With no
    // text stored, the control's buffer is left alone, but the message still counts as handled.
    const int index = int(SendMessage(TB_COMMANDTOINDEX, WPARAM(tip->iItem)));
    auto at = m_tipTexts.find(index);
    if (at != m_tipTexts.end() && tip->pszText && tip->cchTextMax > 0)
      lstrcpyn(tip->pszText, at->second, tip->cchTextMax);
    if (result) *result = 0;
    return TRUE;
  }
  return CToolBar::OnChildNotify(message, wParam, lParam, result);
}

LRESULT CNewToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      if (CToolBar::WindowProc(message, wParam, lParam) == -1) return -1;
      struct {
        DWORD size;
        COLORREF highlight, shadow;
      } scheme{sizeof scheme, CLR_DEFAULT, RGB(0xFF, 0x00, 0xFF)};
      SendMessage(TB_SETCOLORSCHEME, 0, LPARAM(&scheme));
      // A width above 0 marks sizes that were set before the window existed. They are applied
      // after the base class has handled WM_CREATE and m_hWnd is set, or SetSizes would just store
      // them again.
      if (m_pendingButton.cx > 0) {
        CSize button = m_pendingButton, image = m_pendingImage;
        m_pendingButton = CSize(0, 0);
        SetSizes(button.cx, button.cy, image.cx, image.cy);
      }
      return 0;
    }
    case WM_ERASEBKGND: {
      CDC* dc = CDC::FromHandle(HDC(wParam));
      CRect r;
      GetClientRect(&r);
      CBrush back(backColor);
      dc->FillRect(&r, &back);
      return TRUE;
    }
    case WM_PAINT: {
      CPaintDC dc(this);
      PaintButtons(&dc);
      return 0;
    }
    case WM_NCPAINT: {
      // The base class paints first, since the gripper and the two rows of background colour at
      // the top have to cover what it drew.
      LRESULT r = CToolBar::WindowProc(message, wParam, lParam);
      CWindowDC dc(this);
      CRect window;
      GetWindowRect(&window);
      // A window device context starts at the window's own corner, so the screen rectangle is
      // moved to 0, 0.
      window.OffsetRect(-window.left, -window.top);
      if (GetBarStyle() & CBRS_GRIPPER) DrawGripper(&dc, window);
      CRect top(window.left, window.top, window.right, window.top + 2);
      CBrush back(backColor);
      dc.FillRect(&top, &back);
      return r;
    }
    default:
      break;
  }
  return CToolBar::WindowProc(message, wParam, lParam);
}

// ---- the picture toolbar ------------------------------------------------------------------
BOOL CPicToolBar::SetPngImages(HBITMAP normal, HBITMAP pressed, HBITMAP hot, CSize imageSize) {
  // All three strips are needed. The lists keep the handles without copying, so the caller must
  // keep the bitmaps alive while the toolbar draws.
  if (!normal || !pressed || !hot) return FALSE;
  if (!normalImages.Create(imageSize, normal) || !pressedImages.Create(imageSize, pressed) ||
      !hotImages.Create(imageSize, hot))
    return FALSE;
  SetButtonSize(imageSize);
  return TRUE;
}

void CPicToolBar::SetButtonSize(CSize size) {
  // buttonSize is set first because WindowProc puts it into each TB_SETBUTTONSIZE message; in the
  // other order the old size would be sent again.
  buttonSize = size;
  SetSizes(size.cx, size.cy, 1, 1);
}

void CPicToolBar::DrawButton(CDC* dc, const CRect& rect, int index, BOOL disabled, BOOL hot, BOOL pressed) {
  // Pressed goes before hot, since a button can be both. A disabled button gets the normal
  // picture, as PaintButtons passes neither state for it.
  const CPngImageList& list = pressed ? pressedImages : hot ? hotImages : normalImages;
  UINT id = 0, style = 0;
  int image = index;
  GetButtonInfo(index, id, style, image);
  CRect source;
  HBITMAP strip = nullptr;
  // A strip with fewer pictures than the image number asks for draws nothing, and the bar's
  // background shows.
  if (!list.GetImage(image, source, strip)) return;
  const int x = rect.left + std::max(0, (rect.Width() - source.Width()) / 2);
  const int y = rect.top + std::max(0, (rect.Height() - source.Height()) / 2);
  DrawBitmapAlpha(dc->m_hDC, x, y, source.Width(), source.Height(), strip, source.left, source.top, source.Width(),
                  source.Height(), 255);
}

LRESULT CPicToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // the picture buttons keep their size
  if (message == TB_SETBUTTONSIZE && buttonSize.cx > 0) lParam = MAKELPARAM(buttonSize.cx, buttonSize.cy);
  return CNewToolBar::WindowProc(message, wParam, lParam);
}
