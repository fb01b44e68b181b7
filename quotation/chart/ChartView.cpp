#include "quotation/chart/ChartView.h"

#include "quotation/chart/ChartBase.h"

void CQVView::RedrawObject(CQVBase* object) {
  if (!object || !GetSafeHwnd()) return;
  RECT area{};
  object->GetRedrawRect(area);
  ::InvalidateRect(GetSafeHwnd(), &area, FALSE);
}

bool CQVView::ActivePaneHasStyle(uint32_t bits) const { return activePane && activePane->IsStyle(bits); }

void CQVView::AddObjectStyle(uint32_t bits) {
  if (activePane) activePane->AddStyle(bits);
}
