#pragma once
// A scroll bar drawn entirely from five bitmaps (two arrows, channel, thumb,
// grip) with hot and pressed frames laid side by side, keeping its own
// scroll information and notifying its owner with the standard scroll
// messages. Tables use it instead of the system scroll bars.
#include <afxwin.h>

// Part codes.
namespace ScrollPart {
constexpr int FirstArrow = 0, SecondArrow = 1, Channel = 2, Before = 3, After = 4, Thumb = 5, Grip = 6;
}

// The geometry of a bar, kept apart from the window so it can be checked on
// its own. All divisions guard against an empty range or channel.
struct ScrollGeometry {
  CRect client;
  int arrowCx = 15, arrowCy = 15;
  bool vertical = false;
  int nMin = 0, nMax = 0;
  UINT page = 0;
  int pos = 0;

  int ArrowLength() const { return vertical ? arrowCy : arrowCx; }
  int ChannelLength() const;
  int ThumbLength() const;
  int ThumbOffset() const;
  int MaxPos() const { return nMax - (page > 1 ? int(page) - 1 : 0); }
  CRect PartRect(int part) const;
  int HitTest(CPoint pt) const;
  // The position for a thumb whose leading edge is `d` pixels into the
  // channel (centre instead with `centre`), limited to the range.
  int PositionAt(int d, bool centre) const;
};

class CScrollBarEx : public CScrollBar {
  DECLARE_DYNAMIC(CScrollBarEx)
 public:
  CScrollBarEx();
  void SetBitmaps(HBITMAP first, HBITMAP second, HBITMAP channel, HBITMAP thumb, HBITMAP grip);
  void SetFrames(int frames) { m_frames = frames > 0 ? frames : 1; }
  void SetNotify(CWnd* wnd) { m_notify = wnd; }
  void SetBkColor(COLORREF c) { m_bkColor = c; }
  void SetGrabCentre(BOOL centre) { m_grabCentre = centre; }
  void GetHotState(int& part, int& state) const;
  BOOL SetHotState(int part, int state);
  static SIZE GetBitmapSize(HBITMAP bitmap);
  CRect GetPartRect(int part) const { return Geometry().PartRect(part); }
  int HitTest(int x, int y) const { return Geometry().HitTest(CPoint(x, y)); }
  CRect GetFrameRect(int part, int frame) const;
  void DrawBar();
  void DrawThumbAt(int offset);
  void SendScroll(int part);
  void TrackThumb(int position);
  void EndThumbTrack();
  void DragThumb(int x, int y);
  const SCROLLINFO& Info() const { return m_si; }
  ScrollGeometry Geometry() const;

 protected:
  void PreSubclassWindow() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool Vertical() const { return (GetStyle() & SBS_VERT) != 0; }
  HBITMAP BitmapOf(int part) const;
  void Paint(HDC dc, const CRect& area, int thumbOffset, bool dragging);
  // Paints the area through a bitmap of the client's size, then puts it on the bar.
  void PaintBuffered(const CRect& area, int thumbOffset, bool dragging);
  void DrawSlices(HDC dc, HBITMAP bitmap, const CRect& src, const CRect& dst, bool vertical);

  HBITMAP m_bitmaps[5] = {};
  int m_frames = 1;
  int m_arrowCx = 0, m_arrowCy = 0;
  COLORREF m_bkColor = RGB(240, 240, 240);
  SCROLLINFO m_si{};
  int m_mouseX = -1, m_mouseY = -1;
  int m_grabOffset = -1;
  BYTE m_hot = 0xF0;  // part -1, state 0
  BOOL m_tracking = FALSE;
  BOOL m_buttonDown = FALSE, m_dragging = FALSE;
  BOOL m_scrollParentDirect = FALSE;
  CWnd* m_notify = nullptr;
  BOOL m_grabCentre = FALSE;
};
