// The page table's mode for the frames' command states.
#include "quotation/grid/QVGridTable.h"
#include "quotation/views/PageCommandStates.h"

namespace qviews {

int TableAutoScrollMode(CWnd* grid) {
  auto* table = dynamic_cast<CQVGridTable*>(grid);
  return table && ::IsWindow(table->GetSafeHwnd()) ? table->GetAutoScrollMode() : -1;
}

bool TableHasLargeText(CWnd* grid) {
  auto* table = dynamic_cast<CQVGridCtrl*>(grid);
  return table && ::IsWindow(table->GetSafeHwnd()) && (table->GetGridStyle() & GridStyle::LargeText) != 0;
}

}  // namespace qviews
