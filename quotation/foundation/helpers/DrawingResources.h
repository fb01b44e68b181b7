#pragma once
// The shared drawing resources of the skinned controls: the system colours
// and the brushes made of them, eight colour slots the frame recolours from
// its colour scheme, and the regular, bold, underlined and vertical fonts
// made from the menu font. One object per process, built before the first
// window and used from the user-interface thread only.
#include <afxwin.h>

constexpr int ColorSlotCount = 8;

struct ColorSlot {
  COLORREF back = 0;
  COLORREF text = 0;
  DWORD reserved = 0;  // always 0
  CBrush brush;        // of `back`
};

class DrawingResources {
 public:
  DrawingResources();
  ~DrawingResources();
  DrawingResources(const DrawingResources&) = delete;
  DrawingResources& operator=(const DrawingResources&) = delete;

  // Re-reads the system colours, recreates the brushes made of them and
  // resets the colour slots.
  void UpdateSysColors();
  // Replaces the brush of a (non-null) brush object by a solid one.
  static void RecreateBrush(CBrush* brush, COLORREF color);

  HBRUSH highlightBrush = nullptr;
  HBRUSH shadowBrush = nullptr;
  COLORREF btnFace = 0, btnShadow = 0, btnHighlight = 0, btnText = 0, windowFrame = 0, darkShadow = 0, light3d = 0,
           grayText = 0, highlight = 0, highlightText = 0;
  COLORREF faceColor = 0;
  COLORREF textColor = 0;
  CBrush faceBrush;
  ColorSlot colorSlots[ColorSlotCount];
  CBrush btnFaceBrush, highlightColorBrush, ditherBrush, darkShadowBrush;
  CFont regularFont, boldFont, underlineFont, verticalFont, verticalCaptionFont;
  bool isOldNt = false;
  int bitsPerPixel = 0;
  DWORD reserved = 0;  // always 0
  int textHeight = 0;
  int verticalTextHeight = 0;

 private:
  void CreateFonts();
  void CreateDitherBrush();
};

// The process-wide resources, made on first use (on the UI thread).
DrawingResources& GetDrawingResources();

// The colour half-way between two colours, channel by channel.
COLORREF HalfWayColor(COLORREF from, COLORREF to);
