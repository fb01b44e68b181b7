#pragma once
// CCutRUserDefine, the cost-distribution pane of the right-bottom pane's
// tab 40008 ("成本分布"): a pane with one figure, the K-line figure in its
// cost-distribution mode (object id 40008), which the K-line charts feed
// with the distribution at their cursor. The pane hosts and lays out the
// figure and publishes it as the main frame's current cost-distribution
// figure; when the pane goes, the frame's figure is cleared, whichever
// pane published it. A layout before the figure exists does nothing.
// Main thread only.
#include "quotation/chart/Pane.h"

class CDrawTechKLine;

// The id of the cost-distribution figure.
constexpr uint32_t CostFigureId = 40008;

class CCutRUserDefine : public CCutBase {
 public:
  CCutRUserDefine(const RECT& record, StockUserInfo* stock, CQVView* view);
  ~CCutRUserDefine() override;

  // The figure (once): drawing options without 0x40 and 0x40000, with
  // 0x100 and 0x20000; it joins the pane's figures and, with an owner, the
  // owner's children. The figure.
  CDrawTechKLine* CreateFigure(uint32_t id, CCutBase* owner);
  CDrawTechKLine* GetFigure() const { return m_pFigure; }
  // With a main frame and a figure the frame's current figure becomes the
  // figure. `publish` non-zero answers the figure (null without one), else
  // the pane.
  CQVBase* GetFigurePane(int publish);
  // The first figure takes the rectangle; 0.
  int LayoutPane(const RECT& rect, RECT* out, CQVView* view, int flag) override;
  int SetRect(const RECT& rect, CQVView* view) override;
  // The figure takes the current colours and the pane is drawn again.
  void NotifyUpdate();

 private:
  CDrawTechKLine* m_pFigure = nullptr;
};
