#pragma once
// How a page frame is shown and laid out: the show mode chosen from the
// other page frames when none is asked for, and the right information
// column of a frame's splitter shown, hidden or toggled. Main thread only.
#include <afxwin.h>

#include <vector>

namespace qshell {

// What the show-mode choice sees of one MDI child, in the MDI client's order.
struct MdiChildShape {
  bool pageFrame = false;  // a page child frame
  bool self = false;       // the frame being shown
  bool maximised = false;  // shown maximised
  bool rememberedView = false;
  bool maximiseStyle = false;
  bool minimiseStyle = false;
};
// The show mode for a frame shown with -1: -1 when the walk decides
// nothing (the frame's own default then holds).
int ChooseShowMode(const std::vector<MdiChildShape>& children, bool activeMaximised, bool selfMaximiseStyle,
                   bool selfMinimiseStyle);

// The right information column: 200 pixels wide (at least 100) when shown.
constexpr int RightPanelWidth = 200;
constexpr int RightPanelMinimum = 100;
struct PanelLayout {
  int state = 0;  // 0 hidden, 1 shown
  int leftWidth = 0;
  int rightWidth = 0;
  bool relayout = false;
};
// Mode 2 toggles; a mode equal to the state only reports it (1 when a
// right column is present); another mode becomes the state.
PanelLayout RightPanelLayout(int mode, int state, bool rightColumnPresent, int clientWidth);

// The texts of the page-setting switch.
const char* PageSettingText(bool wasSet);

}  // namespace qshell
