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

CCutRMainManager::CCutRMainManager(int pageType, StockUserInfo* stock, CQVView* view)
    : CCutBase(RECT{}), pageType_(pageType) {
  SetView(view);
  if (stock) ShowPanelStock(stock);
}

void CCutRMainManager::ShowPanelStock(StockUserInfo* stock) {
  SetStock(stock);
  if (stock && stock->codeInfo.type) codeType_ = stock->codeInfo.type;
}

void RegisterPanelPanes() {
  RegisterPaneFactory(PaneClass::BasicInfo, [](const PaneRequest&) -> CCutBase* { return new CDrawRBasicInfo; });
  RegisterPaneFactory(PaneClass::RightManager, [](const PaneRequest& request) -> CCutBase* {
    return new CCutRMainManager(request.pageType, request.stock, request.view);
  });
}
