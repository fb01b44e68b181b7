#pragma once
// The two small objects the chart panes place beside their figures:
// CDrawTip, a blue label box with white text on an axis band (the time tip
// at the bottom, the value tip at the value axis) that sizes itself to its
// text, moves to the other side of its anchor when the text does not fit
// and erases exactly the box it drew; and CDrawTitle, a one-line label in a
// colour read from the chart settings at every drawing.
//
// InstallTrendTips makes the panes' tips CDrawTip objects.
#include "quotation/chart/DrawObject.h"

namespace TipBits {
constexpr uint32_t AlignRight = 0x2;  // with the time tip: end at the rectangle's right edge
constexpr uint32_t Time = 0x2000;
constexpr uint32_t Value = 0x4000;
}  // namespace TipBits

class CDrawTip : public CQVDrawObj {
 public:
  explicit CDrawTip(const RECT& rect) : CQVDrawObj(rect) {}
  // Without a view the tip erases its box (filled with the background) on
  // its own view's window and answers 0; with one it takes the rectangle.
  int SetRect(const RECT& rect, CQVView* view) override;
  void Draw(CDC* dc, const RECT& clip) override;
  // Where Draw puts the box for the object rectangle on this DC.
  RECT MeasureBox(CDC* dc, UINT* textFlags) const;
  // Fills the object rectangle with the background on the DC.
  void Erase(CDC* dc) const;

  CString text;
};

class CDrawTitle : public CQVDrawObj {
 public:
  CDrawTitle() = default;
  CDrawTitle(const RECT& rect, const char* text, const COLORREF* colour, UINT format);
  void Serialize(CArchive&) override {}
  void SetText(const char* text, CQVView* view);
  void Draw(CDC* dc, const RECT& clip) override;

  CString text;
  const COLORREF* colour = nullptr;
  UINT format = 0;
};

void InstallTrendTips();
