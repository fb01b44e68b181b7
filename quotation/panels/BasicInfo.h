#pragma once
// The basic-information table (CDrawRBasicInfo) a view shows for display
// kind 132: an empty text table on CDrawRTable, creatable by its class
// name, that joins the view's drawing objects. The views keep what they
// show for a kind as a pane, so the table comes inside CCutRBasicInfo, the
// pane that holds it over its own rectangle, hands it the instrument and
// frees it with the page; RegisterPanelPanes installs the pane's factory.
// Main thread only.
#include "quotation/chart/Pane.h"
#include "quotation/panels/QuoteTableBase.h"

class CDrawRBasicInfo : public CDrawRTable {
  DECLARE_DYNCREATE(CDrawRBasicInfo)
 public:
  CDrawRBasicInfo() = default;
  // With a view: the table's view becomes it and the table joins its
  // drawing objects (1); without one nothing happens (0).
  int AttachToView(CQVView* view, int addSelf) override;
};

class CCutRBasicInfo : public CCutBase {
 public:
  explicit CCutRBasicInfo(StockUserInfo* stock);
  ~CCutRBasicInfo() override;

  CDrawRBasicInfo* GetTable() const { return table_; }
  // The table joins the view with the pane (the pane itself when addSelf).
  int AttachToView(CQVView* view, int addSelf) override;
  void DetachFromView(bool skip, bool removeSelf) override;
  // The table takes the pane's whole rectangle.
  int SetRect(const RECT& rect, CQVView* view) override;
  int LayoutPane(const RECT& rect, RECT* out, CQVView* view, int flag) override;
  // The instrument goes to the table too.
  void ChangeStock(StockUserInfo* stock) override;
  void SetStock(const StockUserInfo* stock) override;

 private:
  CDrawRBasicInfo* table_ = nullptr;
};

// The factory of PaneClass::BasicInfo.
void RegisterPanelPanes();
