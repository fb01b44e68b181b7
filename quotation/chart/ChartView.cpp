#include "quotation/chart/ChartView.h"

#include "quotation/chart/ChartBase.h"

void CQVView::RedrawObject(CQVBase* object) {
  if (!object || !GetSafeHwnd()) return;
  RECT area{};
  object->GetRedrawRect(area);
  ::InvalidateRect(GetSafeHwnd(), &area, FALSE);
}
