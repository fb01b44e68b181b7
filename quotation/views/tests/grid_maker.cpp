// Makes a grid control window for the page view's tests.
#include "quotation/grid/QVGridCtrl.h"

CWnd* MakeGridWindow(CWnd* parent, UINT id) {
  auto* grid = new CQVGridCtrl;
  if (!grid->CWnd::CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD, CRect(0, 0, 90, 90), parent, id)) {
    delete grid;
    return nullptr;
  }
  return grid;
}
