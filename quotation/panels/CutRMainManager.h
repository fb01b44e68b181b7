#pragma once
// CCutRMainManager, the main pane of the right-hand view: it owns the
// panes of the right side (the right-bottom pane, made with the manager,
// and the three index panes, made on first use), shows one of them by the
// panel kind, hands the chosen right-hand tab to the right-bottom pane and
// passes every input, request and answer of the pane protocol on to the
// pane shown. It draws nothing and is never in the view's object list;
// only the pane shown and its objects are.
//
// Panel kinds: 3, 4, 15 and 17 the right-bottom pane (17 only when set at
// run time), 5 the index technical pane (the index trend pane in a view of
// style bit 2), 6 the index trend pane, 7 and 9 the index ADL/BBI pane;
// any other kind shows nothing. An instrument that is not a stock-market
// index always gets the right-bottom pane at construction. Without a pane
// shown, every forwarded query gives its neutral answer.
//
// As the page's role pane it answers the code type of the market it
// serves, its panel kind and the instrument shown. Main thread only.
#include "quotation/chart/Pane.h"
#include "quotation/views/ViewCutPage.h"

class CCutRBottom;
class CCutRMajorIndexTech;
class CCutRMajorIndexTrend;
class CCutRMajorIndexADLBBI;

// The panel kinds.
namespace PanelKind {
constexpr int Default = 3, DefaultTrend = 4, IndexTech = 5, IndexTrend = 6, IndexADL = 7, IndexBBI = 9;
constexpr int DefaultOther = 15, DefaultLate = 17;
}  // namespace PanelKind

// The view's style bit of an embedded, compact host.
constexpr uint32_t RightHostCompact = 0x2;

class CCutRMainManager : public CCutBase, public PanelRolePane {
  DECLARE_DYNCREATE(CCutRMainManager)

 public:
  // Kind 0, no panes: for a page file, whose Serialize restores it.
  CCutRMainManager() = default;
  CCutRMainManager(int kind, StockUserInfo* stock, CQVView* view);
  // Releases and deletes the panes it made.
  ~CCutRMainManager() override;

  // Makes the right-bottom pane when missing and shows the pane of the
  // kind (a plain instrument gets kind 3 unless it has 3, 4 or 15).
  int InitPanel(StockUserInfo* stock);
  // A tab of the right-hand strip: with no pane shown, or in a view of
  // style bit 2, the right-bottom pane comes (none for 40009, 40011 and
  // 40035 to 40038 and ids outside 40000 to 40040); the right-bottom pane
  // shown then selects the tab. 0 otherwise.
  int OnRightTab(int tabId);
  CCutRBottom* GetDefaultCut() const { return m_pDefault; }
  CQVBase* GetSubPane(int id);
  bool IsDefaultKind() const;
  // The 8-byte codes of the shown pane's instrument and `stock`, compared
  // byte by byte: 0 equal (or either missing), 1 or -1.
  int CompareStock(const StockUserInfo* stock);
  int GetPanelKind() const { return m_nKind; }
  CCutBase* GetCurrentPane() const { return m_pCurrent; }
  CCutRMajorIndexTech* GetIndexTech() const { return m_pIndexTech; }
  CCutRMajorIndexTrend* GetIndexTrend() const { return m_pIndexTrend; }
  CCutRMajorIndexADLBBI* GetIndexADLBBI() const { return m_pIndexADLBBI; }

  // The pane base's instrument, then the kind (32 bits); a load shows the
  // pane of the kind for the loaded instrument.
  void Serialize(CArchive& archive) override;
  int SetRect(const RECT& rect, CQVView* view) override;
  int LayoutPane(const RECT& rect, RECT* out, CQVView* view, int flag) override;

  // ---- passed on to the pane shown
  void OnAnswerData(const void* answer, CQVView* view) override;
  void* MakeAskData(void* record, int a, int b, int16_t* length, int c, int d, int e) override;
  void RequestData() override;
  StockUserInfo* GetStock() override;
  void ChangeStock(StockUserInfo* stock) override;
  CString GetHelpID() const override;
  int OnLButtonDown(UINT flags, int x, int y, CQVView* view) override;
  int OnLButtonDblClk(UINT flags, int x, int y, CQVView* view) override;
  int OnRButtonUp(UINT flags, int x, int y, CQVView* view, int extra) override;
  int OnLButtonUp(UINT flags, int x, int y, CQVView* view) override;
  int OnMouseMove(UINT flags, int x, int y, CQVView* view) override;
  int OnMouseWheel(UINT flags, short delta, int x, int y) override;
  int OnSetCursor(UINT flags, int x, int y) override;
  int OnKeyDown(UINT key, UINT repeat, UINT flags, CQVView* view) override;
  int OnCommand(UINT command, CQVView* view) override;
  int GetContextMenuId(UINT flags, int x, int y) override;
  void SetRedraw(int enable) override;
  // The pane shown joins the view without itself; 1.
  int AttachToView(CQVView* view, int addSelf) override;

  // ---- PanelRolePane
  short PanelCodeType() const override { return m_codeType; }
  void SetPanelCodeType(short type) override { m_codeType = type; }
  int PanelType() const override { return m_nKind; }
  // Shows the pane of another kind at run time.
  void SetPanelType(int kind) override;
  const StockUserInfo* PanelStock() const override { return const_cast<CCutRMainManager*>(this)->GetStock(); }
  void ShowPanelStock(StockUserInfo* stock) override { ChangeStock(stock); }

 private:
  // The pane base's view.
  CQVView* HostView() const { return ownView_; }
  bool HostHasCompactStyle() const;
  // Takes the shown pane and the view's objects away.
  void DetachCurrent();
  // The shown pane joins the view and takes the manager's rectangle.
  void AttachCurrent();
  void Own(CCutBase* pane);
  CCutBase* IndexTech(StockUserInfo* stock);
  CCutBase* IndexTrend(StockUserInfo* stock);
  CCutBase* IndexADLBBI(StockUserInfo* stock);

  int m_nKind = 0;
  CCutRBottom* m_pDefault = nullptr;
  CCutRMajorIndexTech* m_pIndexTech = nullptr;
  CCutRMajorIndexTrend* m_pIndexTrend = nullptr;
  CCutRMajorIndexADLBBI* m_pIndexADLBBI = nullptr;
  CCutBase* m_pCurrent = nullptr;
  // The panes it made, released and deleted with it.
  std::vector<CCutBase*> m_owned;
  short m_codeType = 0;
};

// The factory of PaneClass::RightManager.
void RegisterRightManagerPane();
