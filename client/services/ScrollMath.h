#pragma once
// The arithmetic of the wizard's scrolling pages: which of the two drawn
// bars (17 pixels thick) the content needs, each bar's range in units of
// its step, the content's move back when the window grows, and the wheel.
constexpr int kScrollBarThickness = 17;

struct BarsShown {
  bool horizontal = false;
  bool vertical = false;
  bool operator==(const BarsShown& o) const { return horizontal == o.horizontal && vertical == o.vertical; }
};

// The bars needed for a client area (without the bars now shown) and a
// content size, given the bars shown now: a bar that appears takes 17
// pixels from the other direction, one that goes gives them back.
BarsShown NeededBars(int clientWidth, int clientHeight, int contentWidth, int contentHeight, BarsShown now);

struct BarRange {
  int page = 0;
  int min = 0;
  int max = 0;
  int pos = 0;
  bool operator==(const BarRange& o) const { return page == o.page && min == o.min && max == o.max && pos == o.pos; }
};

// The range of a bar in units of `step` for a client and a content extent;
// a position of 0 or more (pixels) becomes ceil(position / step). All zero
// when the content fits.
BarRange MakeBarRange(int client, int content, int position, int step);

// The scroll offset (0 or negative) after the client grew: the content
// moves back so that no empty band remains, never past 0.
int GrownOffset(int offset, int client, int content, int step);

// A position kept inside [min, max - page + 1].
int ClampPosition(int pos, const BarRange& range);

// The vertical position after a wheel turn (away: 3 up, towards: 3 down);
// the same position at the top turning away or the bottom turning towards.
int WheelPosition(const BarRange& range, bool away);
