/*
 * Lays out toolbar buttons by marking the ones that end a row, and holds the helpers for label
 * texts and saved settings. WrapButtons sets the TBSTATE_WRAP bits for one width, MeasureButtons
 * reads those bits back as a size, and FitButtons calls the two in turn to search for a width. The
 * layout lives only in the caller's button array, so each wrap overwrites the one before and a
 * search has to end on the wrapping it wants to keep.
 */
#include "quotation/controls/bars/ToolBarLayout.h"

#include <algorithm>

int WrapButtons(TBBUTTON* buttons, int count, int width, const MeasureButtonFn& measure) {
  int rows = 1, x = 0, lastMark = -1;
  for (int i = 0; i < count; ++i) {
    TBBUTTON& b = buttons[i];
    b.fsState &= ~TBSTATE_WRAP;
    if (IsHiddenButton(b) && !IsControlPlaceholder(b)) continue;
    int cx = measure(buttons, i).cx;
    if (x + cx <= width) {
      x += cx;
      continue;
    }
    // Prefer the last visible plain separator of this row, this button included.
    int mark = -1;
    for (int j = i; j > lastMark; --j) {
      const TBBUTTON& c = buttons[j];
      if (IsSeparator(c) && !IsControlPlaceholder(c) && !IsHiddenButton(c)) {
        mark = j;
        break;
      }
    }
    // Else the last visible button before this one that is no placeholder.
    if (mark < 0) {
      for (int j = i - 1; j > lastMark; --j) {
        const TBBUTTON& c = buttons[j];
        if (!IsHiddenButton(c) && !IsControlPlaceholder(c)) {
          mark = j;
          break;
        }
      }
    }
    // With nothing to break at since the last mark, the button stays and overhangs the row. At
    // width 0, three 23-pixel buttons therefore give three rows of one button each.
    if (mark < 0) {
      x += cx;
      continue;
    }
    buttons[mark].fsState |= TBSTATE_WRAP;
    ++rows;
    lastMark = mark;
    x = 0;
    // The buttons after the mark are measured again for the new row. A mark always lies beyond
    // lastMark, so the scan cannot loop.
    i = mark;  // continue after the mark
  }
  return rows;
}

CSize MeasureButtons(const TBBUTTON* buttons, int count, int buttonHeight, const MeasureButtonFn& measure) {
  CSize result(0, 0);
  int before = 0, rowWidth = 0, rowHeight = 0, rowVisible = 0;
  bool rowOnlySeparator = false;
  for (int i = 0; i < count; ++i) {
    const TBBUTTON& b = buttons[i];
    if (IsHiddenButton(b) && !IsControlPlaceholder(b)) continue;
    CSize size = measure(buttons, i);
    rowHeight = std::max<int>(rowHeight, size.cy);
    rowWidth += size.cx;
    ++rowVisible;
    rowOnlySeparator = rowVisible == 1 && IsSeparator(b);
    result.cx = std::max<int>(result.cx, rowWidth);
    result.cy = std::max<int>(result.cy, before + size.cy);
    if (b.fsState & TBSTATE_WRAP) {
      if (rowVisible == 1 && rowOnlySeparator) rowHeight = buttonHeight;
      before += rowHeight;
      // A separator that ends a row also adds its own height as a gap: after 22-pixel buttons, a
      // separator 8 high puts the next row at 30.
      if (IsSeparator(b)) before += size.cy;
      rowWidth = rowHeight = rowVisible = 0;
    }
  }
  return result;
}

void FitButtons(TBBUTTON* buttons, int count, int length, bool vertical, int buttonHeight,
                const MeasureButtonFn& measure) {
  auto wrapAndMeasure = [&](int width) {
    WrapButtons(buttons, count, width, measure);
    return MeasureButtons(buttons, count, buttonHeight, measure);
  };
  if (!vertical) {
    int target = WrapButtons(buttons, count, length, measure);
    // Halving finds the narrowest width that keeps the row count. Three 23-pixel buttons in a
    // length of 60 need two rows, and the search ends at 46.
    int min = 0, max = length;
    if (WrapButtons(buttons, count, 0, measure) != target) {
      while (min < max) {
        int mid = (min + max) / 2;
        if (WrapButtons(buttons, count, mid, measure) == target) {
          max = mid;
        } else if (min == mid) {
          WrapButtons(buttons, count, max, measure);
          break;
        } else {
          min = mid;
        }
      }
    }
    CSize size = MeasureButtons(buttons, count, buttonHeight, measure);
    WrapButtons(buttons, count, size.cx, measure);
    return;
  }
  // The bounds are measured sizes, not the widths tried. Meeting a bound's size again means the
  // search has stalled, and it ends with a wrap at the other bound.
  CSize min = wrapAndMeasure(0), max = wrapAndMeasure(32767);
  while (min.cx < max.cx) {
    int midWidth = (min.cx + max.cx) / 2;
    CSize mid = wrapAndMeasure(midWidth);
    if (length < mid.cy) {
      if (min == mid) {
        WrapButtons(buttons, count, max.cx, measure);
        return;
      }
      min = mid;
    } else if (length > mid.cy) {
      if (max == mid) {
        WrapButtons(buttons, count, min.cx, measure);
        return;
      }
      max = mid;
    } else {
      return;
    }
  }
}

CString ToolbarLabelFromString(const CString& text) {
  int nl = text.Find('\n');
  if (nl < 0) return text;
  CString rest = text.Mid(nl + 1);
  int second = rest.Find('\n');
  return second < 0 ? rest : rest.Mid(second + 1);
}

namespace {
const char* const LabelSection = "工具条";
const char* const LabelKey = "工具条-DispText";
}  // namespace

int ReadToolbarLabelMode() {
  // GetProfileInt returns an unsigned value; the cast turns a stored -1 negative again, so the
  // range check below catches it.
  const int mode = AfxGetApp() ? static_cast<int>(AfxGetApp()->GetProfileInt(LabelSection, LabelKey, kLabelsNone))
                               : static_cast<int>(kLabelsNone);
  return mode < kLabelsShown || mode > kLabelsNone ? kLabelsNone : mode;
}

void WriteToolbarLabelMode(int mode) {
  if (AfxGetApp()) AfxGetApp()->WriteProfileInt(LabelSection, LabelKey, mode);
}

void WriteToolbarStateHead(BYTE* head, int iconSize, int labelMode) {
  // Size 1 and mode 2 give the bytes 01 00 00 00 02 00 00 00.
  for (int i = 0; i < 4; ++i) {
    head[i] = BYTE(DWORD(iconSize) >> (8 * i));
    head[4 + i] = BYTE(DWORD(labelMode) >> (8 * i));
  }
}
