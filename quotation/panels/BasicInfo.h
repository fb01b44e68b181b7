#pragma once
// The stand-ins of the quote detail panels that the chart views create
// before the panels themselves are built:
// - CDrawRBasicInfo, the basic-information table a view shows for display
//   kind 132: an empty table that joins the view's drawing objects;
// - CCutRMainManager, the manager pane of the right-side panels, made for
//   a page type and a stock; it shows no panel yet, but keeps what a chart
//   page asks of its panel (the code type whose market the panel serves,
//   the panel type, -1 for none, and the instrument shown).
// Both are panes to the view (it keeps them with its panes and frees them
// with the page); RegisterPanelPanes installs their factories.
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

class CCutRMainManager : public CCutBase, public PanelRolePane {
 public:
  CCutRMainManager(int pageType, StockUserInfo* stock, CQVView* view);
  int GetPageType() const { return pageType_; }

  short PanelCodeType() const override { return codeType_; }
  void SetPanelCodeType(short type) override { codeType_ = type; }
  int PanelType() const override { return panelType_; }
  void SetPanelType(int type) override { panelType_ = type; }
  const StockUserInfo* PanelStock() const override { return const_cast<CCutRMainManager*>(this)->GetStock(); }
  void ShowPanelStock(StockUserInfo* stock) override;

 private:
  int pageType_ = 0;
  short codeType_ = 0;
  int panelType_ = -1;
};

// The factories of PaneClass::BasicInfo and PaneClass::RightManager.
void RegisterPanelPanes();
