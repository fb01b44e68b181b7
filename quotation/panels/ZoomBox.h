#pragma once
// CAmpliferBox, the zoom box of the technical-analysis pane: a drawing
// object that shows an off-screen picture stretched into its rectangle
// (4 pixels wider and taller) and framed by white lines on the sides its
// style names (0x100 left, 0x200 right, 0x400 top, 0x800 bottom). The pane
// makes it hidden in a corner of its view, has it make a picture of its
// size (CreatePicture), draws a reduced chart into the picture through a
// memory device context and shows and refreshes it. A hidden box, or one
// without a picture, draws nothing. Main thread only.
#include <stdint.h>

#include "quotation/chart/DrawObject.h"

namespace ZoomBoxStyle {
constexpr uint32_t Left = 0x100, Right = 0x200, Top = 0x400, Bottom = 0x800;
constexpr uint32_t Frame = Left | Right | Top | Bottom;
constexpr uint32_t Extra = 0x40 | 0x2;
}  // namespace ZoomBoxStyle

// The box's flag word at construction.
constexpr uint32_t ZoomBoxInitialFlags = 2048;
// How much wider and taller than the box the picture is drawn.
constexpr int ZoomBoxOverhang = 4;

class CAmpliferBox : public CQVDrawObj {
 public:
  explicit CAmpliferBox(const RECT& record);
  ~CAmpliferBox() override;

  // Adds the flags and makes a new picture compatible with the screen of
  // the box's size (the earlier one is freed); 1.
  int CreatePicture(CQVView* view, uint32_t flags);
  CBitmap* GetPicture() { return m_picture.GetSafeHandle() ? &m_picture : nullptr; }
  uint32_t GetFlags() const { return m_flags; }
  // Nothing without a view; with a device context the box is drawn into it
  // at once (clipped to its update rectangle), else the view redraws.
  void Refresh(CQVView* view, CDC* dc);
  void Draw(CDC* dc, const RECT& clip) override;

 private:
  void DrawFrame(CDC* dc);
  uint32_t m_flags = ZoomBoxInitialFlags;
  CBitmap m_picture;
};
