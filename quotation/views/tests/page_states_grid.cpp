// A table grid for the page-state test.
#include "quotation/grid/QVGridTable.h"

CWnd* MakeAutoScrollGrid(CWnd* parent, int mode) {
  auto* table = new CQVGridTable;
  if (!table->Create(CRect(0, 0, 200, 100), parent, 0)) {
    delete table;
    return nullptr;
  }
  table->SetAutoScroll(mode);
  return table;  // goes with its window
}
