// What the report page test asks of the grid (its headers and the page
// views' do not meet in one file).
#include <cstring>
#include <memory>

#include "quotation/chart/BaseMainFrame.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/grid/QVGridTable.h"
#include "quotation/grid/tests/support.h"

namespace reportpage {

std::shared_ptr<void> ListGoldMarket() {
  struct Listed {
    TempProgramFolder folder;
    CQVBaseMainFrame mainFrame;  // names the kinds
    TestLook look;
    TestMarket market{0x6100, {"AU9999", "AU9995", "AG9999"}};
  };
  auto listed = std::make_shared<Listed>();
  if (CQVBourseInfo* gold = GetBourseInfoOfType(static_cast<short>(0x6100))) strcpy(gold->kinds[0].name, "现货");
  return listed;
}

int GridRows(CWnd* grid) {
  auto* table = dynamic_cast<CQVGridTable*>(grid);
  return table ? table->GetRowCount() - table->GetFixedRowCount() : -1;
}

}  // namespace reportpage
