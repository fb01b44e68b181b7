/*
 * Holds a bitmap and paints it stretched over the box, with white edge lines on top. The box
 * starts hidden and empty, so Draw paints nothing until CreatePicture has run and the box is made
 * visible. Refresh draws at once when given a device context and otherwise asks the view to
 * redraw.
 */
#include "quotation/panels/ZoomBox.h"

#include "quotation/chart/ChartView.h"

CAmpliferBox::CAmpliferBox(const RECT& record) : CQVDrawObj(record) {
  AddStyle(ZoomBoxStyle::Frame | ZoomBoxStyle::Extra);
  visible_ = 0;
}

CAmpliferBox::~CAmpliferBox() {
  if (m_picture.GetSafeHandle()) m_picture.DeleteObject();
}

int CAmpliferBox::CreatePicture(CQVView*, uint32_t flags) {
  m_flags |= flags;
  if (m_picture.GetSafeHandle()) m_picture.DeleteObject();
  HWND desktop = ::GetDesktopWindow();
  HDC screen = ::GetDC(desktop);
  CDC* dc = CDC::FromHandle(screen);
  m_picture.CreateCompatibleBitmap(dc, rect_.right - rect_.left, rect_.bottom - rect_.top);
  ::ReleaseDC(desktop, screen);
  return 1;
}

void CAmpliferBox::Refresh(CQVView* view, CDC* dc) {
  if (!view) return;
  if (dc) {
    Draw(dc, redrawRect_);
    return;
  }
  view->RedrawObject(nullptr);
}

void CAmpliferBox::Draw(CDC* dc, const RECT&) {
  if (!dc || !visible_ || !m_picture.GetSafeHandle()) return;
  const int mode = dc->SetBkMode(TRANSPARENT);
  CDC memory;
  memory.CreateCompatibleDC(dc);
  CBitmap* old = memory.SelectObject(&m_picture);
  BITMAP info{};
  m_picture.GetBitmap(&info);
  dc->StretchBlt(rect_.left, rect_.top, rect_.right - rect_.left + ZoomBoxOverhang,
                 rect_.bottom - rect_.top + ZoomBoxOverhang, &memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
  // A bitmap can be selected into just one device context at a time, so it must leave this one
  // before anyone draws into it again.
  memory.SelectObject(old);
  DrawFrame(dc);
  dc->SetBkMode(mode);
}

// LineTo leaves out its end point. For a box 0,0 to 100,50 the right line covers x 101, rows 0 to
// 51, and the bottom line row 52, x 0 to 101.
void CAmpliferBox::DrawFrame(CDC* dc) {
  if (!IsStyle(ZoomBoxStyle::Frame)) return;
  CPen pen(PS_SOLID, 1, RGB(255, 255, 255));
  CPen* old = dc->SelectObject(&pen);
  int x0 = rect_.left, y0 = rect_.top, x1 = rect_.right, y1 = rect_.bottom;
  if (IsStyle(ZoomBoxStyle::Left)) {
    dc->MoveTo(x0, y0);
    dc->LineTo(x0, y1 + 2);
    x0 += 1;
  }
  if (IsStyle(ZoomBoxStyle::Right)) {
    dc->MoveTo(x1 + 1, y0);
    dc->LineTo(x1 + 1, y1 + 2);
    x1 -= 1;
  }
  if (IsStyle(ZoomBoxStyle::Top)) {
    dc->MoveTo(x0, y0);
    dc->LineTo(x1 + 2, y0);
  }
  if (IsStyle(ZoomBoxStyle::Bottom)) {
    dc->MoveTo(x0 - 1, y1 + 2);
    dc->LineTo(x1 + 3, y1 + 2);
  }
  dc->SelectObject(old);
}
