#pragma once
// The stand-in of the basic-information table (CDrawRBasicInfo) a view
// shows for display kind 132: an empty table that joins the view's
// drawing objects. It is a pane to the view (it keeps it with its panes
// and frees it with the page); RegisterPanelPanes installs its factory.
#include "quotation/chart/Pane.h"
#include "quotation/views/ViewCutPage.h"

class CDrawRBasicInfo : public CCutBase {
  DECLARE_DYNCREATE(CDrawRBasicInfo)
 public:
  CDrawRBasicInfo() = default;
  // With a view: the table's view becomes it and the table joins its
  // drawing objects (1); without one nothing happens (0).
  int AttachToView(CQVView* view, int addSelf) override;
};

// The factory of PaneClass::BasicInfo.
void RegisterPanelPanes();
