#pragma once
// The parts of the technical-analysis pane its figures depend on: the
// placement of its regions, the period cycle of F8, the bar-width levels
// and the zoom stack. Zoom records reach the pane by a direct call from its
// figures, never as a pointer inside a window message.
#include <afxwin.h>

#include <memory>
#include <vector>

#include "quotation/kline/KLineFigure.h"

// Region rectangles from top to bottom for n regions (1 fills the
// rectangle; 2 splits at 5/8; 3 and more give the first region the most).
std::vector<RECT> LayoutRegions(const RECT& rect, int n);
// The period after `kind` for F8, or the kind low and high name together.
int NextPeriodKind(int kind, int low = 0, int high = 0);

class KLinePaneCore {
 public:
  ~KLinePaneCore() { ClearZoomStack(); }
  void AddFigure(CDrawTechKLine* figure) { figures_.push_back(figure); }
  void ClearFigures() { figures_.clear(); }
  void SetMode(int mode) { mode_ = mode; }
  int BarWidthLevel() const { return level_; }
  void SetBarWidthLevel(int level) { level_ = level; }

  // Steps the bar-width level (-1 is the default, level 7); answers the
  // largest count the figures report, 0 when nothing changed.
  int ChangeBarWidth(int step, bool force = false);
  // A zoom record from a figure: kinds 1 and 2 (a range and its way back,
  // which is stacked), 3 and 4 (a delta), 5 (clear the stack).
  void ApplyZoom(const ZoomInAndOutData& record);
  // Back one zoom state: 1 when one was undone.
  int GoBack();
  void ClearZoomStack();
  size_t ZoomDepth() const { return stack_.size(); }

 private:
  void ApplyToFigures(const ZoomInAndOutData& record);
  std::vector<CDrawTechKLine*> figures_;  // not owned
  std::vector<std::unique_ptr<ZoomInAndOutData>> stack_;
  int level_ = -1;
  int mode_ = 0;
};
