#pragma once
// CCutBase, the base of the panes of a chart page, and the splitter bars
// between their objects. A pane owns its bars and figures, passes mouse
// messages, answers and notifications on to them, enters its figures in the
// view's object list when it is attached, can zoom one child over the whole
// pane and shows two tips. An X bar is dragged left and right, a Y bar up
// and down; each keeps the ids of its neighbours, keeps every neighbour at
// least 10 pixels wide and moves their edges after a drag.
#include <functional>
#include <vector>

#include "quotation/chart/DrawObject.h"

struct DisplayRequest;

// Makes the tips of the panes (the trend charts install theirs); a plain
// drawing object until then.
void SetTipFactory(std::function<CQVDrawObj*(const RECT&)> factory);

// Makes and fills the panes' information box (a text box of the detail
// views, which install their maker at start); without one no box is made.
class CQVMinuteFigure;

class InfoBoxMaker {
 public:
  virtual ~InfoBoxMaker() = default;
  // A box with the rectangle, set up for the view and the box kind.
  virtual CQVDrawObj* MakeInfoBox(const RECT& rect, CQVView* view, uint32_t kind) = 0;
  virtual void FillInfoBox(CQVDrawObj* box, void* source, void* data) {}
};
void SetInfoBoxMaker(InfoBoxMaker* maker);

// Makes the K-line panes' zoom box (the detail panels' box in the program,
// which install their maker at start) and gives the picture the pane draws
// the magnified bars into; without a maker no box is made.
class ZoomBoxMaker {
 public:
  virtual ~ZoomBoxMaker() = default;
  // A hidden box with the rectangle.
  virtual CQVDrawObj* MakeZoomBox(const RECT& rect) = 0;
  // The box's picture (of the box's size), made anew with `create`; null
  // without one.
  virtual CBitmap* ZoomBoxPicture(CQVDrawObj* box, CQVView* view, bool create) = 0;
  // The box shows its picture again.
  virtual void RefreshZoomBox(CQVDrawObj* box, CQVView* view) = 0;
};
void SetZoomBoxMaker(ZoomBoxMaker* maker);
ZoomBoxMaker* GetZoomBoxMaker();

// The information box kind bit that places the box at the right edge (with
// display option 0x100000).
constexpr uint32_t InfoBoxRightEdge = 0x4;

namespace TipStyle {
constexpr uint32_t First = 0x2000;
constexpr uint32_t Second = 0x4000;
}  // namespace TipStyle

class CCutBase : public CQVDrawObj {
 public:
  using CQVDrawObj::CQVDrawObj;
  ~CCutBase() override;

  void Serialize(CArchive& archive) override;
  void ReleaseStock() override;
  void OnDragged() override;
  void UpdateCursor(CQVView* view, int value, int flag) override;
  int OnLButtonDown(UINT flags, int x, int y, CQVView* view) override;
  int OnLButtonDblClk(UINT flags, int x, int y, CQVView* view) override;
  int OnSetCursor(UINT flags, int x, int y) override;
  int AttachToView(CQVView* view, int addSelf) override;
  int TakeNotify() override;
  int GetCurrentIndex() override { return currentIndex; }
  void Notify(int value) override { notifyValue_ = value; }
  void OnAnswerData(const void* answer, CQVView* view) override;
  void OnNotifyData(const void* notification, CQVView* view) override;
  // Moves the information box (keeping its height) when the rectangle is
  // not empty, then shows or hides it.
  void PlaceInfoBox(int show, int left, int top, int right, int bottom) override;
  // A box of another kind (or the first one) is made anew with the pane
  // attached again; with data the box is shown and filled, else redrawn.
  virtual void ShowInfoBox(void* source, int, uint32_t kind, void* data, int);
  CQVDrawObj* GetInfoBox() const { return infoBox_; }

  virtual int LayoutPane(const RECT& rect, RECT* out, CQVView* view, int flag);
  virtual bool HasZoomed() const { return zoomed_ != nullptr; }
  virtual void HideOthers(CQVBase* child);
  virtual void ToggleZoom(CQVDrawObj* child);
  virtual int AttachZoomedChild(CQVDrawObj* child);
  virtual void DetachFromView(bool skip, bool removeSelf);
  virtual int RouteRButtonUp(UINT flags, int x, int y);
  virtual void DrawMark(int, int, CQVView* view) {}
  // What the views hand a cached pane of theirs: a new stock, a trend mode,
  // a period with a stock (the pane classes give them meaning).
  virtual void ChangeStock(StockUserInfo* stock) { SetStock(stock); }
  virtual void ChangeTrendMode(int mode) {}
  virtual void ChangePeriod(int period, StockUserInfo* stock) { ChangeStock(stock); }
  // A copy of the view's request (the star field and Gann panes take it at
  // every showing), and the Gann pane's set-up for a stock.
  virtual void ChangeRequest(const DisplayRequest& request) {}
  virtual void SetUpPane(StockUserInfo* stock, CQVView* view) {}
  // What a page view hands its active pane (a navigation step, a figure
  // list, a dropped record; the pane classes give the first argument its
  // meaning); 0 here.
  virtual int ApplyDropData(int first, const void* second) { return 0; }
  // Fills and marks the menu the pane named for a point before it shows;
  // 0 without a menu or nothing to do.
  virtual int InitMenu(CMenu* menu) { return 0; }

  // Redraws the figures whose indicator marks a change (its top three
  // flag bits), whose plot has a selected line, or that are stale (the
  // whole view then), and clears those marks.
  virtual void RefreshFigures();
  // On the plot of every figure: style |= set, then style &= ~clear.
  virtual void SetFigureAxisFlags(uint32_t set, uint32_t clear);
  // The clock time of a data index in the pane's stock's trading day:
  // kinds 3 and 4 "hh:mm", kind 1 "MM/DD-hh:mm", others "MMDDhhmm"; both
  // texts empty when it has none.
  CString GetTimeText(CString& out, int index, CString& second, int kind) override;

  // Owned bars and figures, also entered as children.
  void AddBar(CQVDrawObj* bar);
  void AddFigure(CQVDrawObj* figure);
  CQVDrawObj* FindFigureAt(POINT point) const;
  const std::vector<CQVDrawObj*>& GetFigures() const { return figures_; }
  // The figure that keeps the pane's line-study file (the main price
  // figure, object 0x20000), or null; and whether a figure is the pane's.
  // Panes with figure lists of their own answer from those.
  virtual CQVMinuteFigure* GetLineStudyFigure() const;
  virtual bool HoldsFigure(const void* figure) const;
  CQVDrawObj* GetTip(int which) const { return which == 0 ? firstTip_ : secondTip_; }

  int currentIndex = -1;
  bool tipsWanted = false;
  uint32_t infoBoxKind = 0;  // 0: no box

 private:
  // The first visible child (with one of `states`, 0: any) under the point.
  CQVBase* ChildAt(int x, int y, int16_t states) const;
  void CreateTips(CQVView* view);
  void CreateInfoBox(CQVView* view);

  CQVDrawObj* firstTip_ = nullptr;
  CQVDrawObj* secondTip_ = nullptr;
  CQVDrawObj* zoomed_ = nullptr;
  CQVDrawObj* infoBox_ = nullptr;
  int notifyValue_ = 0;
  std::vector<CQVDrawObj*> bars_;
  std::vector<CQVDrawObj*> figures_;
};

// The bars' minimum neighbour size.
constexpr int SplitterMinimum = 10;

// What the two bars between panes share: the ids of the neighbours before
// (left, above) and after (right, below) the bar, which move with it.
class CDrawSplitter : public CQVDrawObj {
 public:
  CDrawSplitter(const RECT& rect, CQVView* view, CCutBase* pane, uint8_t objectType);
  void ReleaseStock() override { ClearLinks(); }
  void ClearLinks() override;
  int GetDragLimitRect(RECT& out, int x, int y) override;
  void EraseBackground(CDC* dc) override;
  bool HasLinks() const { return !before_.empty() || !after_.empty(); }
  bool IsLinked(uint32_t id, bool before) const;
  // The limit in logical coordinates (GetDragLimitRect turns it to the screen).
  virtual bool GetLogicalLimit(RECT& out) const = 0;

 protected:
  // Sets one edge of each neighbour before the bar and one of each after it.
  void MoveNeighbours(LONG RECT::*beforeEdge, LONG beforeValue, LONG RECT::*afterEdge, LONG afterValue);

  std::vector<uint32_t> before_, after_;
};

class CDrawXSplitter : public CDrawSplitter {
 public:
  CDrawXSplitter(const RECT& rect, CQVView* view, CCutBase* pane);
  int AddLeftLink(uint32_t id) override;
  int AddRightLink(uint32_t id) override;
  void OnDragged() override;
  int OnSetCursor(UINT flags, int x, int y) override;
  // The bar's drag loop: an inverted line, then the neighbours move.
  int OnLButtonDown(UINT flags, int x, int y, CQVView* view) override;
  bool GetLogicalLimit(RECT& out) const override;
};

class CDrawYSplitter : public CDrawSplitter {
 public:
  CDrawYSplitter(const RECT& rect, CQVView* view, CCutBase* pane);
  int TestState(int16_t) const override { return HasLinks() ? 1 : 0; }
  int AddTopLink(uint32_t id) override;
  int AddBottomLink(uint32_t id) override;
  void OnDragged() override;
  int OnSetCursor(UINT flags, int x, int y) override;
  int OnLButtonDown(UINT flags, int x, int y, CQVView* view) override;
  int GetFirstLink(bool top) const;
  bool GetLogicalLimit(RECT& out) const override;
};
