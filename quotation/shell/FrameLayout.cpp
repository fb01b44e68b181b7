/*
 * Makes the show-mode and right-column decisions from plain values the caller gathers, touching no
 * window and keeping no state between calls.
 */
#include "quotation/shell/FrameLayout.h"

namespace qshell {

int ChooseShowMode(const std::vector<MdiChildShape>& children, bool activeMaximised, bool selfMaximiseStyle,
                   bool selfMinimiseStyle) {
  // The first child alone decides whether the walk runs; within it, a maximised child wins if met
  // before a remembered page frame.
  if (!children.empty() && children.front().pageFrame) {
    for (const MdiChildShape& child : children) {
      if (child.maximised) return SW_MAXIMIZE;
      if (!child.self && child.pageFrame && child.rememberedView)
        return child.maximised || child.maximiseStyle ? SW_MAXIMIZE : SW_SHOWNORMAL;
    }
    return -1;
  }
  if (activeMaximised && selfMaximiseStyle) return SW_MAXIMIZE;
  if (selfMinimiseStyle) return SW_SHOWMINIMIZED;
  return SW_SHOWNORMAL;
}

PanelLayout RightPanelLayout(int mode, int state, bool rightColumnPresent, int clientWidth) {
  PanelLayout out;
  if (mode != 2 && mode == state) {
    out.state = rightColumnPresent ? 1 : 0;
    return out;
  }
  // Toggling state 1 at width 1000 gives state 0 and leftWidth 1000; toggling back gives 800 and
  // 200.
  out.state = mode == 2 ? (state ? 0 : 1) : (mode ? 1 : 0);
  out.relayout = true;
  if (out.state) {
    out.rightWidth = RightPanelWidth;
    out.leftWidth = clientWidth > RightPanelWidth ? clientWidth - RightPanelWidth : 0;
  } else {
    out.leftWidth = clientWidth;
  }
  return out;
}

const char* PageSettingText(bool wasSet) { return wasSet ? "打开页面设置！" : "关闭页面设置！"; }

}  // namespace qshell
