/*
 * Hosts a single K-line figure and publishes it through the main frame. CreateFigure must run
 * before the pane has anything to lay out or publish; GetFigurePane then stores the figure in the
 * frame, where code outside the pane can reach it. Rectangles given to the pane go on to its first
 * figure.
 */
#include "quotation/panels/CostDistribution.h"

#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/ChartView.h"
#include "quotation/kline/KLineFigure.h"

namespace {
// The figure's drawing options the pane clears and sets.
constexpr uint32_t ClearedOptions = 0x40 | 0x40000;
constexpr uint32_t SetOptions = 0x100 | 0x20000;

CQVBaseMainFrame* FrameOf(CQVView* view) { return view ? view->frame : nullptr; }
}  // namespace

CCutRUserDefine::CCutRUserDefine(const RECT& record, StockUserInfo* stock, CQVView* view) : CCutBase(record) {
  SetView(view);
  if (stock) SetStock(stock);
}

CCutRUserDefine::~CCutRUserDefine() {
  if (CQVBaseMainFrame* frame = FrameOf(ownView_)) frame->costDistributionFigure = nullptr;
}

CDrawTechKLine* CCutRUserDefine::CreateFigure(uint32_t id, CCutBase* owner) {
  // A repeated call returns the existing figure, and its `id` and `owner` are ignored.
  if (m_pFigure) return m_pFigure;
  m_pFigure = new CDrawTechKLine();
  m_pFigure->SetObjectID(id, ObjectType::Free);
  // Starts from no options, so the result is 0x100 | 0x20000 = 0x20100.
  m_pFigure->SetChartOptions((0u & ~ClearedOptions) | SetOptions);
  m_pFigure->SetView(ownView_);
  AddFigure(m_pFigure);
  if (owner && owner != this) owner->AddChild(m_pFigure);
  // The figure joins the view here only if the pane is already among the view's objects.
  if (ownView_ && ownView_->HasObject(this)) ownView_->AddObject(m_pFigure);
  return m_pFigure;
}

CQVBase* CCutRUserDefine::GetFigurePane(int publish) {
  if (CQVBaseMainFrame* frame = FrameOf(ownView_))
    if (m_pFigure) frame->costDistributionFigure = m_pFigure;
  if (publish) return m_pFigure;
  return this;
}

int CCutRUserDefine::SetRect(const RECT& rect, CQVView* view) {
  CQVDrawObj::SetRect(rect, view);
  return LayoutPane(rect, nullptr, view, 0);
}

int CCutRUserDefine::LayoutPane(const RECT& rect, RECT*, CQVView* view, int) {
  const std::vector<CQVDrawObj*>& figures = GetFigures();
  if (figures.empty() || !figures.front()) return 0;
  figures.front()->SetRect(rect, view ? view : ownView_);
  return 0;
}

void CCutRUserDefine::NotifyUpdate() {
  if (ownView_) ownView_->RedrawObject(this);
}
