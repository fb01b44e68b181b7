/*
 * Cuts a rectangle out of a still picture of the screen and saves it with a title and a source
 * text. The constructor takes the picture; after that WindowProc turns mouse messages into changes
 * of m_rect, which can be reversed during a drag, so hit testing, painting and saving go through
 * Normalised. The flags m_down, m_drawing and m_hasSelection, with m_grip, decide the hint, what a
 * mouse move does and what Paint adds over the background. Save must read the edits before it
 * calls CaptureRect, which sizes its bands from m_strTitle and m_strSource.
 */
#include "quotation/tools/CatchScreen.h"

#include <stdio.h>
#include <string.h>

#include <vector>

#include "quotation/controls/dialogs/Edits.h"

namespace {

constexpr int HandleSize = 6;

// The handles: corners 0 to 3 (top-left, top-right, bottom-right,
// bottom-left) and sides 4 to 7 (top, right, bottom, left).
CRect HandleRect(const CRect& r, int handle) {
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  const CPoint at[8] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom},
                        {cx, r.top},     {r.right, cy},    {cx, r.bottom},      {r.left, cy}};
  return CRect(at[handle].x - HandleSize / 2, at[handle].y - HandleSize / 2, at[handle].x + HandleSize / 2,
               at[handle].y + HandleSize / 2);
}

// Draws the source into a new bitmap that the caller owns. The source must not be selected into
// another device context meanwhile, because GDI allows a bitmap in one memory context at a time.
HBITMAP CopyBitmap(HBITMAP source, int width, int height) {
  HDC display = ::CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  if (!display) return nullptr;
  HBITMAP copy = ::CreateCompatibleBitmap(display, width, height);
  HDC from = ::CreateCompatibleDC(display), to = ::CreateCompatibleDC(display);
  HGDIOBJ oldFrom = ::SelectObject(from, source), oldTo = ::SelectObject(to, copy);
  ::BitBlt(to, 0, 0, width, height, from, 0, 0, SRCCOPY);
  ::SelectObject(from, oldFrom);
  ::SelectObject(to, oldTo);
  ::DeleteDC(from);
  ::DeleteDC(to);
  ::DeleteDC(display);
  return copy;
}

}  // namespace

CCatchScreenDlg::CCatchScreenDlg(CWnd* parent) : CQelBaseDialog(TemplateId, parent) {
  m_width = ::GetSystemMetrics(SM_CXSCREEN);
  m_height = ::GetSystemMetrics(SM_CYSCREEN);
  // Needs m_width and m_height, to which CaptureRect clips. The dialog's window does not exist
  // yet, so it cannot appear in the picture.
  m_screen = CaptureRect(CRect(0, 0, m_width, m_height), false);
}

CCatchScreenDlg::~CCatchScreenDlg() {
  if (m_screen) ::DeleteObject(m_screen);
}

// The whole-number division comes before the multiplication, so the height grows in steps of 25:
// 40 bytes over 200 pixels give 25, 450 bytes give 2 * 25 + 25 = 75. The test on the width avoids
// a division by zero.
int CCatchScreenDlg::BandHeight(int bytes, int width) { return width > 0 ? bytes / width * 25 + 25 : 25; }

// Stacks title band, picture and source band in one bitmap, which the caller must delete. The
// rectangle has to be normalised, since a reversed one counts as empty and gives null.
HBITMAP CCatchScreenDlg::CaptureRect(const CRect& given, bool compose) {
  if (given.IsRectEmpty()) return nullptr;
  CRect r = given;
  // A selection can be dragged partly off the screen: left -20 and right 80 become 0 and 80, a
  // width of 80. One wholly outside is left without width or height and gives null.
  if (r.left < 0) r.left = 0;
  if (r.top < 0) r.top = 0;
  if (r.right > m_width) r.right = m_width;
  if (r.bottom > m_height) r.bottom = m_height;
  const int w = r.Width();
  if (w <= 0 || r.Height() <= 0) return nullptr;
  HDC display = ::CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  if (!display) return nullptr;
  const int titleBand = BandHeight(m_strTitle.GetLength(), w), sourceBand = BandHeight(m_strSource.GetLength(), w);
  const int height = titleBand + r.Height() + sourceBand;
  HBITMAP bitmap = ::CreateCompatibleBitmap(display, w, height);
  HDC memory = ::CreateCompatibleDC(display);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::SetBkColor(memory, RGB(255, 255, 255));
  ::SetTextColor(memory, RGB(0, 0, 0));
  if (compose) {
    RECT band = {0, 0, w, titleBand};
    ::FillRect(memory, &band, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    // Reads the pixels from m_screen and not from the live display, where the dialog with its
    // frame and handles now shows.
    HDC frozen = ::CreateCompatibleDC(display);
    HGDIOBJ oldFrozen = ::SelectObject(frozen, m_screen);
    ::BitBlt(memory, 0, titleBand, w, r.Height(), frozen, r.left, r.top, SRCCOPY);
    ::SelectObject(frozen, oldFrozen);
    ::DeleteDC(frozen);
    band = {0, titleBand + r.Height(), w, height};
    ::FillRect(memory, &band, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  } else {
    ::BitBlt(memory, 0, 0, w, height, display, r.left, r.top, SRCCOPY);
  }
  ::SetBkMode(memory, TRANSPARENT);
  RECT titleRect = {0, 0, w, titleBand}, sourceRect = {0, titleBand + r.Height(), w, height};
  ::DrawText(memory, m_strTitle, m_strTitle.GetLength(), &titleRect, DT_LEFT | DT_NOCLIP);
  ::DrawText(memory, m_strSource, m_strSource.GetLength(), &sourceRect, DT_LEFT | DT_NOCLIP);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
  ::DeleteDC(display);
  if (compose && ::OpenClipboard(m_hWnd)) {
    ::EmptyClipboard();
    // the clipboard owns a copy
    HBITMAP copy = CopyBitmap(bitmap, w, height);
    if (copy) ::SetClipboardData(CF_BITMAP, copy);
    ::CloseClipboard();
  }
  return bitmap;
}

// Writes the file header, the info header with its colour table, then the rows. The bitmap must
// not be selected into a device context, as GetDIBits requires.
bool CCatchScreenDlg::SaveBitmapFile(HBITMAP bitmap, const char* path) {
  BITMAP info{};
  if (!bitmap || !::GetObject(bitmap, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0) return false;
  HDC display = ::CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  const int bits = display ? ::GetDeviceCaps(display, PLANES) * ::GetDeviceCaps(display, BITSPIXEL) : 24;
  // Rounds the display's depth up to 1, 4 or 8 bits and takes 24 for the rest, so 16 and 32 both
  // become 24. Up to 8 bits a colour table is needed, with 256 entries at 8.
  const int depth = bits <= 1 ? 1 : bits <= 4 ? 4 : bits <= 8 ? 8 : 24;
  const int colours = depth <= 8 ? (1 << depth) : 0;
  // Rows are padded to four bytes: 5 pixels at 24 bits give (120 + 31) / 32 * 4 = 16 bytes for 15
  // bytes of colour.
  const int rowBytes = (depth * info.bmWidth + 31) / 32 * 4;
  const int pixels = rowBytes * info.bmHeight;
  std::vector<uint8_t> header(sizeof(BITMAPINFOHEADER) + 4 * static_cast<size_t>(colours), 0);
  auto* head = reinterpret_cast<BITMAPINFOHEADER*>(header.data());
  head->biSize = sizeof(BITMAPINFOHEADER);
  head->biWidth = info.bmWidth;
  head->biHeight = info.bmHeight;
  head->biPlanes = 1;
  head->biBitCount = static_cast<WORD>(depth);
  head->biCompression = BI_RGB;
  std::vector<uint8_t> data(static_cast<size_t>(pixels), 0);
  if (display) {
    ::GetDIBits(display, bitmap, 0, static_cast<UINT>(info.bmHeight), data.data(),
                reinterpret_cast<BITMAPINFO*>(header.data()), DIB_RGB_COLORS);
    ::DeleteDC(display);
  }
  // GetDIBits may fill in the fields it leaves to the writer; the file keeps 0
  head->biSize = 40;
  head->biSizeImage = 0;
  head->biXPelsPerMeter = head->biYPelsPerMeter = 0;
  head->biClrUsed = head->biClrImportant = 0;
  FILE* file = fopen(path, "wb");
  if (!file) return false;
  // The pixels start after 14 bytes of file header, 40 of info header and 4 for each table entry:
  // 54 at 24 bits, 54 + 4 * 256 = 1078 at 8 bits.
  const uint32_t offset = 54 + 4 * static_cast<uint32_t>(colours);
  const uint32_t size = offset + static_cast<uint32_t>(pixels);
  uint8_t fileHeader[14] = {'B', 'M'};
  memcpy(fileHeader + 2, &size, 4);
  memcpy(fileHeader + 10, &offset, 4);
  const bool written = fwrite(fileHeader, 1, 14, file) == 14 &&
                       fwrite(header.data(), 1, header.size(), file) == header.size() &&
                       fwrite(data.data(), 1, data.size(), file) == data.size();
  fclose(file);
  return written;
}

// A button pressed but not yet moved means drawing without a selection; that state falls through
// to the empty text, and UpdateHint hides the box then anyway.
CString CCatchScreenDlg::HintText() const {
  if (!m_hasSelection && !m_drawing) return "\r\n\r\n\r\n·按下鼠标左键不放选择截取\r\n 范围\r\n·按ESC键退出";
  if (m_drawing && m_hasSelection) return "\r\n\r\n\r\n·松开鼠标左键确定截取范围\r\n·按ESC键退出";
  if (m_hasSelection && !m_drawing)
    return "\r\n\r\n\r\n·用鼠标左键调整截取范围的\r\n 大小和位置\r\n·截取范围内双击鼠标左键保存\r\n "
           "图像，结束操作\r\n·点击鼠标右键重新选择";
  return "";
}

BOOL CCatchScreenDlg::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, m_width, m_height, SWP_SHOWWINDOW);
  if (CWnd* hint = GetDlgItem(HintBox)) {
    CRect rect;
    hint->GetWindowRect(&rect);
    hint->MoveWindow(10, 10, rect.Width(), rect.Height());
  }
  UpdateHint();
  SetDlgItemText(TitleEdit, m_strTitle);
  SetDlgItemText(SourceEdit, m_strSource);
  ShowEdits(false);
  return TRUE;
}

void CCatchScreenDlg::ShowEdits(bool show) {
  for (UINT id : {TitleEdit, SourceEdit, Prompt, SaveButton})
    if (CWnd* control = GetDlgItem(id)) control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CCatchScreenDlg::UpdateHint() {
  CWnd* hint = GetDlgItem(HintBox);
  if (!hint) return;
  hint->SetWindowText(HintText());
  hint->ShowWindow(m_down ? SW_HIDE : SW_SHOW);
}

// TRUE asks for an erase, which puts the frozen screen back before Paint runs. Without it the XOR
// frame would be drawn over the previous one.
void CCatchScreenDlg::InvalidateAll() { Invalidate(TRUE); }

// Drawing up or to the left leaves m_rect with its sides swapped; this sorts them in a copy and
// leaves m_rect as dragged.
CRect CCatchScreenDlg::Normalised() const {
  CRect r = m_rect;
  r.NormalizeRect();
  return r;
}

// Handles are tried before the inside because they overlap it by half their size. Where handles
// overlap each other on a small rectangle, the lowest number wins, so corners beat sides.
int CCatchScreenDlg::HitTest(CPoint point) const {
  if (!m_hasSelection) return None;
  const CRect r = Normalised();
  for (int handle = 0; handle < 8; ++handle)
    if (HandleRect(r, handle).PtInRect(point)) return handle;
  return r.PtInRect(point) ? Inside : None;
}

// Without a selection a new rectangle starts; on a handle or inside, a grip starts; a press
// outside an existing selection starts neither. The grip keeps a normalised rectangle, so that
// handle numbers match the sides they move.
void CCatchScreenDlg::OnButtonDown(CPoint point) {
  m_down = true;
  const int hit = HitTest(point);
  if (hit == None && !m_hasSelection) {
    m_anchor = point;
    m_drawing = true;
  } else if (hit != None) {
    // moving or resizing the selection until the button comes up
    m_grip = hit;
    m_gripFrom = point;
    m_gripRect = Normalised();
  }
  UpdateHint();
  InvalidateAll();
}

void CCatchScreenDlg::OnMouseMove(CPoint point) {
  if (m_drawing) {
    m_rect = CRect(m_anchor.x + 1, m_anchor.y + 1, point.x, point.y);
    m_hasSelection = true;
    InvalidateAll();
  } else if (m_down && m_grip != None) {
    // The offset is counted from the press and applied to the rectangle saved then, so small moves
    // do not add up. Handle 1 pressed at (100, 100) with the mouse at (110, 95) gives dx 10 and dy
    // -5: the right side goes 10 right, the top 5 up.
    const int dx = point.x - m_gripFrom.x, dy = point.y - m_gripFrom.y;
    CRect r = m_gripRect;
    switch (m_grip) {
      case Inside:
        r.OffsetRect(dx, dy);
        break;
      case 0:
        r.left += dx, r.top += dy;
        break;
      case 1:
        r.right += dx, r.top += dy;
        break;
      case 2:
        r.right += dx, r.bottom += dy;
        break;
      case 3:
        r.left += dx, r.bottom += dy;
        break;
      case 4:
        r.top += dy;
        break;
      case 5:
        r.right += dx;
        break;
      case 6:
        r.bottom += dy;
        break;
      case 7:
        r.left += dx;
        break;
      default:
        break;
    }
    m_rect = r;
    InvalidateAll();
  }
  UpdateHint();
  // the hint box jumps away from the mouse
  if (CWnd* hint = GetDlgItem(HintBox)) {
    CRect box;
    hint->GetWindowRect(&box);
    if (box.PtInRect(point)) {
      hint->MoveWindow(m_hintLeft ? 10 : m_width - 180, 10, box.Width(), box.Height());
      m_hintLeft = !m_hintLeft;
    }
  }
}

void CCatchScreenDlg::OnButtonUp() {
  m_down = false;
  m_drawing = false;
  m_grip = None;
  // a press without a move leaves no selection
  if (m_hasSelection && Normalised().IsRectEmpty()) {
    // This also drops a drag that ends one pixel beside its start: pressed at x 50 and released at
    // 51, the rectangle runs from 51 to 51 and has no width.
    m_hasSelection = false;
    m_rect = CRect(-1, -1, -1, -1);
  }
  UpdateHint();
  InvalidateAll();
}

// Esc works in two steps: with a selection it clears that and stays open, without one it ends the
// dialog.
void CCatchScreenDlg::OnCancel() {
  ShowEdits(false);
  if (m_hasSelection) {
    m_hasSelection = false;
    m_drawing = false;
    m_rect = CRect(-1, -1, -1, -1);
    UpdateHint();
    InvalidateAll();
    return;
  }
  EndDialog(IDCANCEL);
}

void CCatchScreenDlg::DrawInfoBox(CDC& dc, CPoint cursor) {
  CFont font;
  font.CreatePointFont(90, "宋体");
  CFont* old = dc.SelectObject(&font);
  TEXTMETRIC metric{};
  dc.GetTextMetrics(&metric);
  const int line = metric.tmHeight + metric.tmExternalLeading;
  const int width = dc.GetTextExtent("顶点位置  ").cx;
  const int height = line * 6;
  // The box stands 3 pixels right of and above the cursor. Near the right edge, width + 6 moves it
  // to 3 pixels left of the cursor; near the top, height + 6 moves it below. With 12-pixel lines
  // the height is 72, so a cursor at y 50 gives top -25, then 53.
  CRect box(cursor.x + 3, cursor.y - 3 - height, cursor.x + 3 + width, cursor.y - 3);
  if (cursor.x + width >= m_width) box.OffsetRect(-(width + 6), 0);
  if (cursor.y - height < 1) box.OffsetRect(0, height + 6);
  dc.FillSolidRect(&box, RGB(255, 255, 255));
  dc.Draw3dRect(&box, RGB(0, 0, 0), RGB(0, 0, 0));
  const CRect r = Normalised();
  CString lines[6] = {" 顶点位置 ", "", " 矩形大小 ", "", " 光标坐标 ", ""};
  lines[1].Format(" (%d,%d)", r.left, r.top);
  lines[3].Format(" (%d,%d)", r.Width(), r.Height());
  lines[5].Format(" (%d,%d)", cursor.x, cursor.y);
  dc.SetTextColor(RGB(147, 147, 147));
  dc.SetBkMode(TRANSPARENT);
  for (int i = 0; i < 6; ++i) dc.TextOut(box.left, box.top + 2 + i * line, lines[i]);
  dc.SelectObject(old);
}

void CCatchScreenDlg::Paint(CDC& dc) {
  if (m_down && m_hasSelection) {
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    DrawInfoBox(dc, cursor);
  }
  if (!m_hasSelection) return;
  CRect r = Normalised();
  // Widened by one so that the frame lies just outside the captured pixels: with left 10 and right
  // 20 it is drawn on columns 9 and 20.
  r.InflateRect(1, 1);
  CPen pen(PS_SOLID, 1, RGB(255, 255, 255));
  CPen* oldPen = dc.SelectObject(&pen);
  const int oldMode = dc.SetROP2(R2_XORPEN);
  CGdiObject* oldBrush = dc.SelectStockObject(NULL_BRUSH);
  dc.Rectangle(&r);
  dc.SetROP2(oldMode);
  dc.SelectObject(oldPen);
  dc.SelectObject(oldBrush);
  for (int handle = 0; handle < 8; ++handle) dc.FillSolidRect(HandleRect(Normalised(), handle), RGB(0, 0, 0));
}

void CCatchScreenDlg::Save() {
  GetDlgItemText(TitleEdit, m_strTitle);
  GetDlgItemText(SourceEdit, m_strSource);
  // The picture is offered to the clipboard here, before the file dialog, so cancelling that
  // dialog does not take it back.
  HBITMAP picture = CaptureRect(Normalised(), true);
  CQelFileDialogBase dialog(FALSE, "bmp", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "*.bmp|*.bmp||", this);
  if (picture && dialog.DoModal() == IDOK && SaveBitmapFile(picture, dialog.GetPathName()))
    MessageBox("保存完毕！", "提示", MB_OK);
  if (picture) ::DeleteObject(picture);
  EndDialog(IDOK);
}

LRESULT CCatchScreenDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The casts keep the sign of the 16-bit halves; a position left of the window would otherwise
  // become a number near 65000.
  const CPoint point(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
  switch (message) {
    case WM_ERASEBKGND: {
      // the frozen screen is the background
      HDC dc = reinterpret_cast<HDC>(wParam);
      HDC frozen = ::CreateCompatibleDC(dc);
      HGDIOBJ old = ::SelectObject(frozen, m_screen);
      ::BitBlt(dc, 0, 0, m_width, m_height, frozen, 0, 0, SRCCOPY);
      ::SelectObject(frozen, old);
      ::DeleteDC(frozen);
      return 1;
    }
    case WM_PAINT: {
      // The base goes first, because the usual paint handling erases the background and would wipe
      // a frame drawn earlier.
      const LRESULT result = CQelBaseDialog::WindowProc(message, wParam, lParam);
      CClientDC dc(this);
      Paint(dc);
      return result;
    }
    case WM_LBUTTONDOWN:
      OnButtonDown(point);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(point);
      return 0;
    case WM_LBUTTONUP:
      OnButtonUp();
      return 0;
    case WM_RBUTTONDOWN:
      if (m_hasSelection) {
        m_hasSelection = false;
        m_rect = CRect(-1, -1, -1, -1);
        InvalidateAll();
      }
      ShowEdits(false);
      UpdateHint();
      return 0;
    case WM_LBUTTONDBLCLK:
      if (HitTest(point) == Inside) {
        const CRect r = Normalised();
        // Two controls go above the selection and two below, in the order of ids: top 200 and
        // bottom 400 give 170, 190, 410 and 430.
        const int tops[4] = {r.top - 30, r.top - 10, r.bottom + 10, r.bottom + 30};
        const UINT ids[4] = {Prompt, TitleEdit, SourceEdit, SaveButton};
        for (int i = 0; i < 4; ++i)
          if (CWnd* control = GetDlgItem(ids[i])) {
            CRect rect;
            control->GetWindowRect(&rect);
            control->MoveWindow(r.left, tops[i], rect.Width(), rect.Height());
            control->ShowWindow(SW_SHOW);
          }
      }
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == SaveButton && HIWORD(wParam) == BN_CLICKED) {
        Save();
        return 0;
      }
      break;
    default:
      break;
  }
  return CQelBaseDialog::WindowProc(message, wParam, lParam);
}
