#pragma once
// The Gann analysis page: CCutGannAnalysis, the pane that fills the view
// and hosts a Gann tool, and the tools, drawing objects on CDrawGannBase.
// The Gann square (CDrawGannSquare, "[江恩正方]", display value 112) lays
// the numbers 1 to n x n out in a grid, as a counter-clockwise spiral from
// the centre or column by column, gives each number a price (the start
// price plus or minus the step per number) and colours the centre, its row
// and column and the diagonals. The Gann hexagon (CDrawGannHexagon,
// "[江恩六角]", value 113) lays the numbers out on sixteen hexagons around
// the centre, with twelve calendar spokes and a cross and a triangle of
// lines turned by the start date. The tools scroll with the arrow keys,
// zoom with Page Up and Page Down and give a data tip for a square's cell.
#include <afxwin.h>
#include <stdint.h>

#include <memory>
#include <vector>

#include "quotation/chart/ChartView.h"
#include "quotation/chart/DisplayRequest.h"
#include "quotation/chart/Pane.h"

namespace gann {
constexpr int32_t SquareKind = 112, HexagonKind = 113;
constexpr uint32_t SquareId = 30087, HexagonId = 30088;
constexpr int TitleHeight = 20;
constexpr int MinZoom = 5, MaxZoom = 20, DefaultZoom = 10;
// The tools' menus and their parameter command ("参数设置...").
constexpr int HexagonMenu = 26090, SquareMenu = 26091;
constexpr UINT ParamsCommand = 30093;
// The square's grid sizes: odd, 7 to 25.
constexpr int MinGrid = 7, MaxGrid = 25;
inline bool IsGridSize(int size) { return size >= MinGrid && size <= MaxGrid && size % 2 == 1; }
}  // namespace gann

// The parameter records the tools hand the view's editor
// (CQVView::EditToolParams) with their kind: the square's (112) and the
// hexagon's (113). The editor fills them with what the user confirmed.
struct GannSquareParams {
  double startPrice = 0;
  double step = 0;
  int32_t gridSize = 0;
  int32_t arrangement = 0;  // 0 counter-clockwise spiral, 1 column by column
  int32_t algorithm = 0;    // 0 resistance, 1 support
  int32_t showNumbers = 0;
};
static_assert(sizeof(GannSquareParams) == 32, "the square's parameter record");
struct GannHexagonParams {
  double startPrice = 0;
  double step = 0;
  int32_t startDate = 0;  // YYYYMMDD
};
static_assert(sizeof(GannHexagonParams) == 24, "the hexagon's parameter record");

class CDrawGannBase : public CQVDrawObj {
 public:
  CDrawGannBase();
  ~CDrawGannBase() override = default;

  virtual int SelectCellAt(int flag, int x, int y) { return 0; }
  virtual CString GetTitle() const { return "江恩分析工具"; }
  // Lays the tool out for its rectangle and parameters; nothing when the
  // layout is valid or the body is empty.
  virtual void Layout();
  virtual void DrawTitle(CDC* dc);
  // Fills the tip for a point; 1 when it did.
  virtual int GetDataTip(DataTipInfo& tip, POINT point);
  virtual int GetContextMenuId() const { return -1; }
  // The title is the top 20 pixels of the rectangle, the body the rest.
  void UpdateRects(const RECT& rect);
  RECT TitleRect() const { return title_; }
  RECT BodyRect() const { return body_; }
  // The body grown by the zoom (tenths) from its top left corner.
  RECT ZoomedBody() const;
  void Draw(CDC* dc, const RECT& clip) override;
  // The drag of the drawing with the left button; a double click in the
  // title edits the parameters, elsewhere selects the cell.
  int OnLButtonDown(UINT flags, int x, int y, CQVView* view) override;
  int OnMouseMove(UINT flags, int x, int y, CQVView* view) override;
  int OnLButtonUp(UINT flags, int x, int y, CQVView* view) override;
  int OnLButtonDblClk(UINT flags, int x, int y, CQVView* view) override;
  // Asks the view to edit the tool's parameters (CQVView::EditToolParams
  // with the tool's kind); what changed is taken, the layout made again and
  // the tool redrawn: 1 when something changed, else 0 (also when the view
  // answers 0). Values out of their range keep the tool's own.
  virtual int EditParams() { return 0; }

  int zoom = gann::DefaultZoom;
  int scrollX = 0, scrollY = 0;
  float step = 0.1f;
  float startPrice = 0;
  int16_t decimals = 2;
  bool layoutValid = false;
  int startDate = 0;
  bool dragging = false;
  int dragX = 0, dragY = 0;
  std::unique_ptr<CFont> font;
  COLORREF textColour, background, lineColour;

 protected:
  virtual void DoLayout() {}
  RECT title_{}, body_{};
};

class CDrawGannSquare : public CDrawGannBase {
 public:
  struct CellParam {
    int number = 0;
    char priceText[24] = {};
    float degrees = 0;
    float percentage = 0;
    RECT rect{};
  };

  CDrawGannSquare();
  CString GetTitle() const override;
  int SelectCellAt(int flag, int x, int y) override;
  int GetDataTip(DataTipInfo& tip, POINT point) override;
  int GetContextMenuId() const override { return gann::SquareMenu; }
  CString GetHelpID() const override { return "[江恩正方]"; }
  int EditParams() override;
  void Draw(CDC* dc, const RECT& clip) override;
  // The number of the cell under a point (of the view), or 0.
  int NumberAt(int x, int y) const;
  const std::vector<CellParam>& Cells() const { return cells_; }
  int NumberOfCell(int column, int row) const { return numbers_[column][row]; }

  int columns = 9, rows = 9;
  uint8_t algorithm = 0;    // 0 resistance (prices rise), 1 support
  uint8_t arrangement = 0;  // 0 counter-clockwise spiral from the centre, 1 column by column
  int selected = -1;
  // Shared by every square: numbers shown instead of prices; set by each
  // drawing: the prices fit their cells.
  static int showNumbers;
  static int pricesFit;

 protected:
  void DoLayout() override;

 private:
  bool MakeCell(int number);
  int numbers_[25][25] = {};
  std::vector<CellParam> cells_;
};

class CDrawGannHexagon : public CDrawGannBase {
 public:
  struct Cell {
    int number = 0;
    int state = 0;  // bit 0 framed rising, bit 1 framed falling, 0x10 the marked number
    RECT rect{};
  };
  struct Side {
    std::vector<Cell> cells;
    POINT start{}, end{};
  };
  struct Ring {
    Side sides[6];
  };
  static constexpr int RingCount = 16;
  static constexpr int LastDrawnNumber = 720;

  CDrawGannHexagon();
  CString GetTitle() const override;
  // The first cell whose text rectangle holds the point turns 0 -> framed
  // rising -> framed falling -> 0; 1 when there was one.
  int SelectCellAt(int flag, int x, int y) override;
  int GetDataTip(DataTipInfo&, POINT) override { return 0; }
  int GetContextMenuId() const override { return gann::HexagonMenu; }
  CString GetHelpID() const override { return "[江恩六角]"; }
  int EditParams() override;
  void Draw(CDC* dc, const RECT& clip) override;
  POINT Centre() const { return POINT{centre_.x + scrollX, centre_.y + scrollY}; }
  const Ring& RingAt(int i) const { return rings_[i]; }
  int DateOffset() const { return dateOffset_; }
  int MarkedNumber() const { return marked_; }
  int Radius() const { return radius_; }

  int startAngle = 0;

 protected:
  void DoLayout() override;

 private:
  void SetRing(Ring& ring, double radius, int sideLength, int first);
  void DrawSpokes(CDC* dc);
  void DrawDateLines(CDC* dc);
  Ring rings_[RingCount];
  POINT centre_{};
  int radius_ = 0;
  int dateOffset_ = 0;
  int marked_ = 0;
};

class CCutGannAnalysis : public CCutBase {
 public:
  CCutGannAnalysis(CQVView* view, StockUserInfo* stock);
  // The whole record; null changes nothing.
  void SetDisplayRequest(const DisplayRequest* request);
  // Shows the tool of the request's value (112 the square) with its start
  // price from the stock: a tool made once stays a child of the pane.
  void ShowTool(StockUserInfo* stock);
  CDrawGannBase* GetTool() const { return tool_; }
  // What the view hands the pane at every showing: its request, the set-up
  // (the tool for the stock) and the stock.
  void ChangeRequest(const DisplayRequest& request) override { SetDisplayRequest(&request); }
  void SetUpPane(StockUserInfo* stock, CQVView* view) override {
    if (view) SetView(view);
    ShowTool(stock);
  }
  void Draw(CDC* dc, const RECT& clip) override;
  int SetRect(const RECT& rect, CQVView* view) override;
  // Page Up and Down zoom (5 to 20), End back to 10, Home clears the
  // scroll, the arrows scroll by 2; 0 without view or tool, else 1.
  int OnKeyDown(UINT key, UINT repeat, UINT flags, CQVView* view) override;
  int OnLButtonDown(UINT flags, int x, int y, CQVView* view) override;
  int OnLButtonUp(UINT flags, int x, int y, CQVView* view) override;
  int OnLButtonDblClk(UINT flags, int x, int y, CQVView* view) override;
  int OnMouseMove(UINT flags, int x, int y, CQVView* view) override;
  // The menu of the tool shown (26091 the square's, 26090 the hexagon's),
  // -1 without one.
  int GetContextMenuId(UINT flags, int x, int y) override;
  // "参数设置..." (30093) edits the tool's parameters and is taken (1) even
  // when nothing changed; other commands are not the pane's (0).
  int OnCommand(UINT command, CQVView* view) override;
  // The tool's tip for the point, shown by the view (command 30021).
  int ShowTip(POINT point);
  CString GetHelpID() const override;
  const DataTipInfo& Tip() const { return tip_; }

 private:
  DataTipInfo tip_;
  CDrawGannBase* tool_ = nullptr;  // a child of the pane
  DisplayRequest request_;
};

// The factory of PaneClass::GannAnalysis.
void RegisterGannPanes();
