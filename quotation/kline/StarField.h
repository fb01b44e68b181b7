#pragma once
// The star field: every stock of a category (a market kind, a block or a
// list of codes) as a star at the point of two report columns of the
// user's choice, coloured by its rise or fall; a crosshair with the values
// under it and the stars near it, the axes chosen from the context menu and
// kept in the profile ("星空图X", "星空图Y"), and a text export.
#include <afxwin.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "quotation/chart/DisplayRequest.h"
#include "quotation/chart/Pane.h"
#include "quotation/kline/KLineFigure.h"

// One stock of the field: its two column values, its state (0 rising or no
// quote, 1 falling, 2 unchanged), its flags (0x100 selected) and its record
// of the stock table (not owned).
struct StarFieldItem {
  double x = 0, y = 0;
  uint8_t state = 0;
  uint16_t flags = 0;
  StockUserInfo* stock = nullptr;
  static constexpr uint16_t Selected = 0x100;
  // The star's image in the chart's image list: 91 to 93 by state, 94 to
  // 96 selected; 91 for another state.
  int GetImageIndex() const;
};

struct StarFieldTip {
  CString title, detail, xText, yText;
};

// The report columns the star field offers: their titles and the fields of
// the report answer (0x202) they are computed from.
namespace starfield {
constexpr uint16_t Price = 10049, Change = 10050, TotalVolume = 10051, CurrentVolume = 10052, Buy = 10055, Sell = 10056,
                   ChangePercent = 10057, Amount = 10067, Swing = 10070, BidRatio = 10071, BidDifference = 10072,
                   TotalShares = 11151, CirculatingShares = 11157, CirculatingShares2 = 11155;
constexpr uint16_t DefaultX = CirculatingShares, DefaultY = Price;
// The quote fields of a report record by their bit of the first mask.
namespace Field {
constexpr int Open = 0, High = 1, Low = 2, Newest = 3, Volume = 4, AmountValue = 5, Current = 6, BuyPrice = 7,
              SellPrice = 8, BidVolume = 9, AskVolume = 10;
}
// The column's title ("现价"); empty for a column the field does not know.
CString ColumnTitle(uint16_t column);
// The two field masks a column needs (0 and 0 for a finance column).
void ColumnMasks(uint16_t column, uint32_t& first, uint32_t& second);
// The column's value of a stock: from its report fields (`quote` by the
// bit of the first mask; null: no quote), its previous close and its
// finance data, in the stock's price unit; the amount is the record's float.
double ColumnValue(const int32_t* quote, const StockUserInfo* stock, int priceUnit, uint16_t column);
// The menu commands and their default columns.
constexpr UINT FirstXCommand = 29190, LastXCommand = 29209, FirstYCommand = 29211, LastYCommand = 29230;
constexpr UINT PriceField = 29179, RiseField = 29180;
constexpr int Menu = 26039;
}  // namespace starfield

class CCutStarField;

// The figure of the star field: the value ranges, the grid, the stars and
// the titles, pixel and value conversions, the stars near a point and the
// data tip.
class CDrawTStarField : public CDrawTechKLine {
 public:
  CDrawTStarField(const RECT& rect, const FigureMargins& margins);
  int SetRect(const RECT& rect, CQVView* view) override;
  void Draw(CDC* dc, const RECT& clip) override;
  void Recalc() override;
  // Shown count 4, 10 divisions, the four range values cleared.
  void ResetAxes();
  // The ranges of stars first .. end - 1 (a negative or inverted pair: all):
  // Y compared at the figure's decimals, "涨幅%" cut to ±11.1, equal
  // extremes widened by 1; all 0 without stars.
  void ComputeRange(int first, int end);
  // Between a pixel of the plot (deflated by 8) and the values.
  virtual void PointToValue(double& x, double& y, int px, int py) const;
  virtual void ValueToPoint(POINT& point, double x, double y) const;
  // The stars within 8 pixels of the values (the stars pressed to a
  // clamped "涨幅%" edge too); their number. A star may be listed twice.
  int FindStarsNear(std::vector<StarFieldItem*>& list, double x, double y) const;
  // The stars near a point of the plot; 0 outside it.
  int HitTest(std::vector<StarFieldItem*>& list, int px, int py) const;
  // A press selects the nearest star near the point; 0 when none is.
  int OnButtonDown(int px, int py);
  // The values of the point and, inside the plot, the stars near it.
  int DataTip(StarFieldTip* tip, POINT point) const;
  void SetTitle(const CString& title) { title_ = title; }
  const CString& GetTitle() const { return title_; }
  void SetPane(CCutStarField* pane) { pane_ = pane; }
  RECT PlotArea() const { return area_; }
  double MinX() const { return minX_; }
  double MaxX() const { return maxX_; }
  double MinY() const { return minY_; }
  double MaxY() const { return maxY_; }
  int Decimals() const { return decimals_; }
  void SetDecimals(int decimals) { decimals_ = decimals; }
  // The number of distinct X values of the (sorted) stars.
  int DistinctX() const { return distinct_; }
  // Where the last drawing put each star (its image's top-left corner).
  const std::vector<POINT>& DrawnStars() const { return drawn_; }

 private:
  CCutStarField* pane_ = nullptr;
  CString title_;
  RECT area_{};  // the plot: the rectangle less the margins
  int maxXIndex_ = -1, minXIndex_ = -1;
  double maxX_ = 0, minX_ = 0, minY_ = 0, maxY_ = 0;
  int decimals_ = 2;
  int distinct_ = 0;
  std::vector<POINT> drawn_;
  FigureMargins margins_;
};

class CCutStarField : public CCutBase {
 public:
  CCutStarField(CQVView* view, StockUserInfo* stock);
  ~CCutStarField() override;

  int SetRect(const RECT& rect, CQVView* view) override;
  void Draw(CDC* dc, const RECT& clip) override;
  StockUserInfo* GetStock() override { return stock_; }
  // The view's request at every showing: the category the field shows.
  void ChangeRequest(const DisplayRequest& request) override;
  // The category's stocks (the view's request without one), the title, the
  // selection of the request's stock; nothing without a view.
  virtual void SetCategory(const DisplayRequest* request);
  // The report request of the category's stocks for the two columns (type
  // 0x202); empty when the columns need no fields (the stars are then made
  // from the stock list) or a list request has no stocks.
  std::vector<uint8_t> BuildRequest(uint8_t serial);
  void* MakeAskData(void* record, int serial, int b, int16_t* length, int c, int d, int e) override;
  void RequestData() override;
  void OnAnswerData(const void* answer, CQVView* view) override;
  // A 0x202 answer or a quote push; 1 when stars changed.
  int TakeAnswer(const uint8_t* data, size_t length);
  // The stars of the stock list, with the report records of the answer
  // (null: none), sorted by X.
  void SetItems(const uint8_t* data, size_t length, uint32_t firstMask, uint32_t secondMask);
  void UpdateItem(StarFieldItem* star, const int32_t* quote, StockUserInfo* stock);
  // Selects the star of the stock (or the star given): the pane's and the
  // view's stock.
  void SelectStock(StockUserInfo* stock, StarFieldItem* star = nullptr);
  // A stock notification: a record of kind 13 (CutDropRecord) that carries
  // an instrument selects the star of that instrument's code; before the
  // report made the stars, a stock of the category becomes the pane's, so
  // that the stars select it when they come. 1 when taken; 0 for another
  // record, no instrument or a code the field does not hold (nothing
  // changes then).
  int OnStockNotify(const void* notification);
  // The page hands the notification through the pane's data entry.
  int ApplyDropData(int first, const void* second) override { return OnStockNotify(second); }
  int OnKeyDown(UINT key, UINT repeat, UINT flags, CQVView* view) override;
  int OnMouseMove(UINT flags, int x, int y, CQVView* view) override;
  int OnLButtonDown(UINT flags, int x, int y, CQVView* view) override;
  // The axis commands (29190 to 29209 X, 29211 to 29230 Y, 29179 and
  // 29180 the price and rise fields): the columns stored under "Current"
  // and the category asked again; 0 for another command.
  int OnCommand(UINT command, CQVView* view) override;
  int GetContextMenuId(UINT flags, int x, int y) override;
  // The axis entries of the profile in place of the placeholders, the
  // current columns marked.
  int InitMenu(CMenu* menu) override;
  // Kind 2 a picture, else the text file of the stars; -1 when the file
  // cannot be written or there is nothing to write ("没有任何星空图数据").
  int Export(const char* path, int kind, CWnd* parent) override;
  // The crosshair, drawn inverted (a second drawing takes it away).
  void DrawCrosshair(CDC* dc, POINT point);
  void MoveCrosshair(int x, int y);
  POINT Crosshair() const { return crosshair_; }

  std::vector<StarFieldItem>& Items() { return stars_; }
  const std::vector<StockUserInfo*>& Stocks() const { return stocks_; }
  void GetAxisKinds(uint16_t& x, uint16_t& y) const {
    x = xColumn_;
    y = yColumn_;
  }
  CDrawTStarField* Figure() const { return figure_; }
  const StarFieldTip& Tip() const { return tip_; }
  const DisplayRequest& Request() const { return request_; }
  // The stock list of a request: a list request's (0x300) the view's
  // paging list, a block's (0x200) its stocks, else the listed stocks of
  // the code type's kind (every kind of its bourse with bit 0x40); stocks
  // of the stock market only, without indexes.
  static void CollectStocks(const DisplayRequest& request, CQVView* view, std::vector<StockUserInfo*>& out);

 private:
  void InitMembers();
  void CreateFigure();
  void ReadAxes();

  std::vector<StarFieldItem> stars_;
  uint16_t xColumn_ = starfield::DefaultX, yColumn_ = starfield::DefaultY;
  DisplayRequest request_;
  std::vector<StockUserInfo*> stocks_;
  POINT crosshair_{-1, -1};
  CDrawTStarField* figure_ = nullptr;
  StockUserInfo* stock_ = nullptr;  // owned copy
  StarFieldTip tip_;
};

// The factory of PaneClass::StarField.
void RegisterStarFieldPane();
