// The command base: which window objects are order-entry panels.
#include <gtest/gtest.h>

#include "client/business/CommandBase.h"
#include "client/panels/TradeDlg.h"

namespace {

class CDerivedTradeDlg : public CTradeDlg {};

TEST(CommandBase, OrderPanelsByRunTimeClass) {
  CTradeDlg panel;
  CDerivedTradeDlg derived;
  CDialog other(0u);
  CWnd window;
  const CCommandMgr mgr;
  const CCommandBase base;
  struct {
    const char* name;
    const CObject* object;
    bool orderPanel;
  } cases[] = {
      {"the order panel", &panel, true}, {"a class derived from it", &derived, true},
      {"another dialog", &other, false}, {"a plain window", &window, false},
      {"no object", nullptr, false},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(mgr.IsOrderPanel(row.object), row.orderPanel) << row.name;
    EXPECT_FALSE(base.IsOrderPanel(row.object)) << row.name;
  }
}

}  // namespace
