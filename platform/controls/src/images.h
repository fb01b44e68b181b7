#pragma once
// Measuring and drawing the images of an image list, for the controls that
// show them beside their items: no list, or no image, measures and draws
// nothing.
#include "common.h"
#include "platform/commctrl/imagelist.h"

namespace ctl {

// The size of one image of the list; 0 by 0 without a list.
inline SIZE imageSize(HIMAGELIST list) {
  int cx = 0, cy = 0;
  if (list) ImageList_GetIconSize(list, &cx, &cy);
  return SIZE{cx, cy};
}

// Draws image `index` of the list at (x, y) with the ILD_* `drawStyle`; a
// negative index draws nothing.
inline void drawImage(HIMAGELIST list, int index, HDC dc, int x, int y, UINT drawStyle) {
  if (list && index >= 0) ImageList_Draw(list, index, dc, x, y, drawStyle);
}

}  // namespace ctl
