/*
 * Hosts an instrument's basic-information table inside a pane. The pane allocates the table, frees
 * it, and keeps it registered with one view at a time, so view changes and destruction take it out
 * of the old view's objects first. Instrument and rectangle changes arrive at the pane and are
 * forwarded to the table. The registered factory builds the pane for a page request.
 */
#include "quotation/panels/BasicInfo.h"

#include <stdio.h>
#include <stdlib.h>

#include "quotation/chart/ChartView.h"
#include "quotation/chart/PaneFactory.h"

IMPLEMENT_DYNCREATE(CDrawRBasicInfo, CDrawRTable)

int CDrawRBasicInfo::AttachToView(CQVView* view, int) {
  if (!view) return 0;
  SetView(view);
  view->AddObject(this);
  return 1;
}

CCutRBasicInfo::CCutRBasicInfo(StockUserInfo* stock) : CCutBase(RECT{}), table_(new CDrawRBasicInfo) {
  table_->SetParentCut(this);  // the pane's, not the view's to free
  if (stock) SetStock(stock);
}

CCutRBasicInfo::~CCutRBasicInfo() {
  // The view keeps a pointer to the table, so it leaves the view's objects before the delete.
  if (ownView_) ownView_->RemoveObject(table_);
  delete table_;
}

int CCutRBasicInfo::AttachToView(CQVView* view, int addSelf) {
  if (!view) return 0;
  // Must run before SetView replaces `ownView_`, or the old view would keep the table.
  if (ownView_) ownView_->RemoveObject(table_);
  SetView(view);
  view->RemoveObject(table_);  // once in the view's objects
  table_->AttachToView(view, 1);
  if (addSelf) view->AddObject(this);
  return 1;
}

void CCutRBasicInfo::DetachFromView(bool skip, bool removeSelf) {
  if (!ownView_ || skip) return;
  ownView_->RemoveObject(table_);
  if (removeSelf) ownView_->RemoveObject(this);
}

int CCutRBasicInfo::SetRect(const RECT& rect, CQVView* view) {
  if (!CQVDrawObj::SetRect(rect, view)) return 0;
  return LayoutPane(rect, nullptr, view, 1);
}

int CCutRBasicInfo::LayoutPane(const RECT& rect, RECT*, CQVView* view, int) {
  table_->SetRect(rect, view ? view : ownView_);
  if (getenv("QUOTATION_TRACE") && rect.right > rect.left && rect.bottom > rect.top) {
    const StockUserInfo* stock = table_->GetStock();
    printf("Quotation: the basic information table of %s takes %ldx%ld of its view, %d cells\n",
           stock ? FixedText(stock->codeInfo.code, sizeof stock->codeInfo.code).GetString() : "nothing",
           long(rect.right - rect.left), long(rect.bottom - rect.top), table_->CellCount());
    fflush(stdout);
  }
  return 1;
}

void CCutRBasicInfo::ChangeStock(StockUserInfo* stock) { SetStock(stock); }

void CCutRBasicInfo::SetStock(const StockUserInfo* stock) {
  CCutBase::SetStock(stock);
  // A null instrument is passed on as a list of zero stocks.
  table_->SetStocks(stock, stock ? 1 : 0, ownView_);
}

void RegisterPanelPanes() {
  RegisterPaneFactory(PaneClass::BasicInfo,
                      [](const PaneRequest& request) -> CCutBase* { return new CCutRBasicInfo(request.stock); });
}
