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

void CQVView::RemoveObject(CQVBase* object) {
  for (auto at = objects.begin(); at != objects.end();) at = *at == object ? objects.erase(at) : at + 1;
}

bool CQVView::HasObject(const CQVBase* object) const {
  for (CQVBase* entry : objects)
    if (entry == object) return true;
  return false;
}
