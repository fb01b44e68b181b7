// The command base: which window objects are order-entry panels, by the
// class the panels' folder names (here a dialog class stands in for it).
#include <afxwin.h>
#include <gtest/gtest.h>

#include "client/business/CommandBase.h"

namespace {

class CPanelLike : public CDialog {
 public:
  CPanelLike() : CDialog(0u) {}
};

TEST(CommandBase, OrderPanelsByTheNamedRunTimeClass) {
  const CRuntimeClass* before = CCommandMgr::SetOrderPanelClass(nullptr);
  CDialog dialog(0u);
  CPanelLike derived;
  CWnd window;
  const CCommandMgr mgr;
  const CCommandBase base;
  EXPECT_FALSE(mgr.IsOrderPanel(&dialog)) << "no class named: no order panel";

  CCommandMgr::SetOrderPanelClass(RUNTIME_CLASS(CDialog));
  struct {
    const char* name;
    const CObject* object;
    bool orderPanel;
  } cases[] = {
      {"the named class", &dialog, true},
      {"a class derived from it", &derived, true},
      {"a plain window", &window, false},
      {"no object", nullptr, false},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(mgr.IsOrderPanel(row.object), row.orderPanel) << row.name;
    EXPECT_FALSE(base.IsOrderPanel(row.object)) << row.name;
  }
  CCommandMgr::SetOrderPanelClass(before);
}

}  // namespace
