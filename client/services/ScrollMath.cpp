/*
 * Works out bar visibility, ranges and positions from plain numbers, with no window involved.
 * MakeBarRange yields the range that WheelPosition and ClampPosition then work on, in steps rather
 * than pixels, while GrownOffset works on the content's pixel offset, which is zero or negative.
 */
#include "client/services/ScrollMath.h"

#include <algorithm>

namespace {
int CeilDiv(int a, int b) { return b <= 0 ? 0 : (a + b - 1) / b; }
}  // namespace

BarsShown NeededBars(int clientWidth, int clientHeight, int contentWidth, int contentHeight, BarsShown now) {
  BarsShown need;
  need.horizontal = clientWidth < contentWidth;
  need.vertical = clientHeight < contentHeight;
  if (need.horizontal != now.horizontal) {
    if (need.horizontal && clientHeight - kScrollBarThickness < contentHeight) need.vertical = true;
    if (!need.horizontal && clientHeight + kScrollBarThickness >= contentHeight) need.vertical = false;
  } else if (need.vertical != now.vertical) {
    if (need.vertical && clientWidth - kScrollBarThickness < contentWidth) need.horizontal = true;
    if (!need.vertical && clientWidth + kScrollBarThickness >= contentWidth) need.horizontal = false;
  }
  return need;
}

BarRange MakeBarRange(int client, int content, int position, int step) {
  BarRange range;
  step = std::max(step, 1);
  if (client >= content) return range;
  range.page = client / step;
  range.min = 0;
  // For client 100, content 250 and step 20 the page is 5 and max is 5 + 8 - 1 = 12, so the last
  // position is 12 - 5 + 1 = 8, and 8 * 20 = 160 pixels cover the hidden 150.
  range.max = range.page + CeilDiv(content - client, step) - 1;
  if (position >= 0) range.pos = CeilDiv(position, step);
  return range;
}

int GrownOffset(int offset, int client, int content, int step) {
  if (offset < 0 && client - offset >= content + step) {
    const int move = client - (offset + content);
    offset = std::min(0, offset + move);
  }
  return offset;
}

int ClampPosition(int pos, const BarRange& range) {
  const int top = std::max(range.min, range.max - range.page + 1);
  return std::max(range.min, std::min(pos, top));
}

int WheelPosition(const BarRange& range, bool away) {
  const int top = std::max(range.min, range.max - range.page + 1);
  if (away && range.pos <= range.min) return range.pos;
  if (!away && range.pos >= top) return range.pos;
  return ClampPosition(range.pos + (away ? -3 : 3), range);
}
