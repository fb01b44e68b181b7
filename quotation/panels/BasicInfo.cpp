#include "quotation/panels/BasicInfo.h"

#include "quotation/chart/ChartView.h"
#include "quotation/chart/PaneFactory.h"

IMPLEMENT_DYNCREATE(CDrawRBasicInfo, CQVDrawObj)

int CDrawRBasicInfo::AttachToView(CQVView* view, int) {
  if (!view) return 0;
  SetView(view);
  view->AddObject(this);
  return 1;
}

void RegisterPanelPanes() {
  RegisterPaneFactory(PaneClass::BasicInfo, [](const PaneRequest&) -> CCutBase* { return new CDrawRBasicInfo; });
}
