// The Gann square: its two arrangements, the prices, degrees and percentages
// of its cells, the tip of a cell, and the pane's keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/wingdi_record.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/kline/GannAnalysis.h"

namespace {

CDrawGannSquare* LaidOut(CDrawGannSquare& square, float start, float step, uint8_t algorithm, uint8_t arrangement) {
  square.startPrice = start;
  square.step = step;
  square.algorithm = algorithm;
  square.arrangement = arrangement;
  square.layoutValid = false;
  square.CQVDrawObj::SetRect(RECT{0, 0, 920, 920}, nullptr);
  square.UpdateRects(RECT{0, 0, 920, 920});
  square.Layout();
  return &square;
}

// The numbers of a 5 x 5 square, top row first.
std::vector<int> Grid(const CDrawGannSquare& square) {
  std::vector<int> numbers;
  for (int y = 0; y < square.rows; ++y)
    for (int x = 0; x < square.columns; ++x) numbers.push_back(square.NumberOfCell(x, y));
  return numbers;
}

class PaneView : public CQVView {
 public:
  std::vector<std::string> tips;
  int redraws = 0;
  void RedrawObject(CQVBase*) override { ++redraws; }
  int OnObjectCommand(UINT command, void* argument) override {
    if (command != 30021) return 0;
    const auto* tip = static_cast<const DataTipInfo*>(argument);
    tips.push_back(std::string(tip->title) + "|" + std::string(tip->text));
    return 1;
  }
};

}  // namespace

TEST(GannSquare, TheSpiralAndTheOrdinaryArrangement) {
  GetPublicData()->InitProperties();
  CDrawGannSquare square;
  square.columns = square.rows = 5;
  LaidOut(square, 100, 0.1f, 0, 0);
  EXPECT_EQ(Grid(square), (std::vector<int>{17, 16, 15, 14, 13, 18, 5,  4,  3,  12, 19, 6, 1,
                                            2,  11, 20, 7,  8,  9,  10, 21, 22, 23, 24, 25}));
  LaidOut(square, 100, 0.1f, 0, 1);
  EXPECT_EQ(Grid(square), (std::vector<int>{5,  10, 15, 20, 25, 4,  9,  14, 19, 24, 3,  8, 13,
                                            18, 23, 2,  7,  12, 17, 22, 1,  6,  11, 16, 21}));
  CDrawGannSquare nine;
  LaidOut(nine, 100, 0.1f, 0, 1);
  EXPECT_EQ(nine.NumberOfCell(0, 8), 1);
  EXPECT_EQ(nine.NumberOfCell(0, 0), 9);
  EXPECT_EQ(nine.NumberOfCell(8, 0), 81);
}

TEST(GannSquare, CellsCarryTheirPriceDegreesAndPercentage) {
  GetPublicData()->InitProperties();
  CDrawGannSquare square;
  LaidOut(square, 100, 0.1f, 0, 0);
  ASSERT_EQ(square.Cells().size(), 81u);
  EXPECT_EQ(square.NumberOfCell(4, 4), 1);
  EXPECT_EQ(square.NumberOfCell(5, 4), 2);
  EXPECT_EQ(square.NumberOfCell(8, 8), 81);
  EXPECT_STREQ(square.Cells()[0].priceText, "100.000");
  EXPECT_FLOAT_EQ(square.Cells()[0].degrees, 0);
  EXPECT_STREQ(square.Cells()[1].priceText, "100.100");
  EXPECT_STREQ(square.Cells()[80].priceText, "108.000");
  EXPECT_NEAR(square.Cells()[80].degrees, 28.80, 1e-4);
  EXPECT_NEAR(square.Cells()[80].percentage, 8.00, 1e-3);
  LaidOut(square, 100, 1, 1, 0);
  EXPECT_STREQ(square.Cells()[4].priceText, "96.000");
  EXPECT_NEAR(square.Cells()[4].percentage, -4.00, 1e-3);
  LaidOut(square, 0, 0.1f, 0, 0);  // the base of a start price 0 is 1
  EXPECT_STREQ(square.Cells()[20].priceText, "2.000");
  EXPECT_NEAR(square.Cells()[20].percentage, 100.00, 1e-3);
  // the tip of the centre cell; nothing outside the drawing
  LaidOut(square, 100, 0.1f, 0, 0);
  DataTipInfo tip;
  const RECT centre = square.Cells()[0].rect;
  ASSERT_EQ(square.GetDataTip(tip, POINT{(centre.left + centre.right) / 2, (centre.top + centre.bottom) / 2}), 1);
  EXPECT_EQ(tip.title, "江恩工具");
  EXPECT_EQ(tip.text, "编号：1\r\n数据：100.000\r\n度数：0.00\r\n百分比：0.00%");
  EXPECT_EQ(square.GetDataTip(tip, POINT{5000, 5000}), 0);
  EXPECT_NE(square.GetTitle().Find("江恩正方   起始价格:100.00   变换系数:0.100   格数:9   阻力位   逆时针螺旋排列"),
            -1)
      << square.GetTitle().GetString();
}

TEST(GannPane, KeysZoomAndScrollTheToolAndTheTipGoesToTheView) {
  GetPublicData()->InitProperties();
  PaneView view;
  StockUserInfo stock;
  stock.prevClose = 12500;
  CCutGannAnalysis pane(&view, &stock);
  DisplayRequest request;
  request.kind = 116;
  request.flags = gann::SquareKind;
  EXPECT_EQ(pane.OnKeyDown(VK_PRIOR, 1, 0, &view), 0) << "no tool yet";
  // as the view shows the page: its request, the set-up, the stock
  pane.ChangeRequest(request);
  pane.SetUpPane(&stock, &view);
  pane.ChangeStock(&stock);
  CDrawGannBase* tool = pane.GetTool();
  ASSERT_NE(tool, nullptr);
  EXPECT_FLOAT_EQ(tool->startPrice, 12.5f);
  EXPECT_EQ(pane.GetHelpID(), "[江恩正方]");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(pane.OnKeyDown(VK_PRIOR, 1, 0, &view), 1);
  EXPECT_EQ(tool->zoom, 5);
  pane.OnKeyDown(VK_PRIOR, 1, 0, &view);
  EXPECT_EQ(tool->zoom, 5);
  pane.OnKeyDown(VK_END, 1, 0, &view);
  EXPECT_EQ(tool->zoom, 10);
  pane.OnKeyDown(VK_RIGHT, 1, 0, &view);
  pane.OnKeyDown(VK_DOWN, 1, 0, &view);
  EXPECT_EQ(tool->scrollX, 2);
  EXPECT_EQ(tool->scrollY, 2);
  pane.OnKeyDown(VK_HOME, 1, 0, &view);
  EXPECT_EQ(tool->scrollX, 0);
  EXPECT_EQ(tool->scrollY, 0);
  // the same tool comes back for its kind
  pane.SetRect(RECT{0, 0, 920, 940}, &view);
  pane.Draw(nullptr, RECT{0, 0, 920, 940});
  auto* square = dynamic_cast<CDrawGannSquare*>(tool);
  ASSERT_NE(square, nullptr);
  ASSERT_EQ(square->Cells().size(), 81u);
  const RECT centre = square->Cells()[0].rect;
  EXPECT_EQ(pane.ShowTip(POINT{(centre.left + centre.right) / 2, (centre.top + centre.bottom) / 2}), 1);
  ASSERT_EQ(view.tips.size(), 1u);
  EXPECT_EQ(view.tips[0].find("江恩工具|编号：1\r\n数据：12.500"), 0u) << view.tips[0];
  request.flags = gann::HexagonKind;
  pane.SetDisplayRequest(&request);
  pane.ShowTool(&stock);
  ASSERT_NE(dynamic_cast<CDrawGannHexagon*>(pane.GetTool()), nullptr);
  EXPECT_EQ(pane.GetHelpID(), "[江恩六角]");
  EXPECT_FALSE(tool->IsVisible());
  request.flags = gann::SquareKind;
  pane.SetDisplayRequest(&request);
  pane.ShowTool(&stock);
  EXPECT_EQ(pane.GetTool(), tool);
}

// The hexagon's rings hold 1 to 6, 7 to 18, ... 721 to 816 (the last ring
// laid out but not drawn); start price 12.5 and step 2 mark 25 in red; the
// start date turns the date lines: 21 March by 0, 21 December by 270; a
// number clicked three times is framed rising, falling, then not.
TEST(GannHexagon, RingsTheMarkedNumberTheDateOffsetAndTheFramesOfAClickedNumber) {
  GetPublicData()->InitProperties();
  CDrawGannHexagon hexagon;
  hexagon.startPrice = 12.5f;
  hexagon.step = 2;
  hexagon.startDate = 20260321;
  hexagon.CQVDrawObj::SetRect(RECT{0, 0, 800, 820}, nullptr);
  HDC recorder = PlatformCreateRecordingDC(nullptr);
  CDC dc;
  dc.Attach(recorder);
  hexagon.Draw(&dc, RECT{0, 0, 800, 820});
  EXPECT_EQ(hexagon.DateOffset(), 0);
  EXPECT_EQ(hexagon.MarkedNumber(), 25);
  EXPECT_EQ(hexagon.RingAt(0).sides[0].cells[0].number, 1);
  EXPECT_EQ(hexagon.RingAt(0).sides[5].cells[0].number, 6);
  EXPECT_EQ(hexagon.RingAt(1).sides[0].cells[0].number, 7);
  EXPECT_EQ(hexagon.RingAt(1).sides[5].cells[1].number, 18);
  EXPECT_EQ(hexagon.RingAt(15).sides[0].cells[0].number, 721);
  EXPECT_EQ(hexagon.RingAt(15).sides[5].cells[15].number, 816);
  int texts720 = 0, texts721 = 0, marked = 0, labels = 0;
  for (const GdiRecord& record : PlatformTakeRecords(recorder)) {
    if (record.call != "TextOut") continue;
    texts720 += record.text == "720";
    texts721 += record.text == "721";
    if (record.text == "25") marked += record.textColor == 0x0000FF;
    labels += record.text == "21/3" || record.text == "21/12";
  }
  EXPECT_EQ(texts720, 1);
  EXPECT_EQ(texts721, 0) << "the last ring is not drawn";
  EXPECT_EQ(marked, 1);
  EXPECT_EQ(labels, 2);
  // a number's three clicks
  CDrawGannHexagon::Cell first = hexagon.RingAt(0).sides[0].cells[0];
  const POINT at{(first.rect.left + first.rect.right) / 2, (first.rect.top + first.rect.bottom) / 2};
  for (int expected : {0x1, 0x2, 0x0}) {
    EXPECT_EQ(hexagon.SelectCellAt(1, at.x, at.y), 1);
    EXPECT_EQ(hexagon.RingAt(0).sides[0].cells[0].state & 0x3, expected);
  }
  EXPECT_EQ(hexagon.SelectCellAt(1, -50, -50), 0);
  hexagon.startDate = 20261221;
  hexagon.layoutValid = false;
  hexagon.Draw(&dc, RECT{0, 0, 800, 820});
  EXPECT_EQ(hexagon.DateOffset(), 270);
  EXPECT_NE(hexagon.GetTitle().Find("江恩六角  起始时间:20261221   起始价格:12.50   变换系数:2.000"), -1)
      << hexagon.GetTitle().GetString();
  dc.Detach();
  ::DeleteDC(recorder);
}

namespace gann_params_edit_tests {

// A view whose tool editor answers with the record the test gives it.
class EditingView : public CQVView {
 public:
  int answer = 1;
  std::vector<int> kinds;
  GannSquareParams square;
  GannHexagonParams hexagon;
  GannSquareParams squareShown;
  GannHexagonParams hexagonShown;
  int redraws = 0;
  void RedrawObject(CQVBase*) override { ++redraws; }
  int EditToolParams(int kind, void* record) override {
    kinds.push_back(kind);
    if (kind == gann::SquareKind) {
      squareShown = *static_cast<GannSquareParams*>(record);
      if (answer) *static_cast<GannSquareParams*>(record) = square;
    } else if (kind == gann::HexagonKind) {
      hexagonShown = *static_cast<GannHexagonParams*>(record);
      if (answer) *static_cast<GannHexagonParams*>(record) = hexagon;
    }
    return answer;
  }
};

// The pane shown with a tool of the kind for the stock.
void Show(CCutGannAnalysis& pane, CQVView& view, StockUserInfo& stock, int32_t kind) {
  DisplayRequest request;
  request.kind = 116;
  request.flags = kind;
  pane.ChangeRequest(request);
  pane.SetUpPane(&stock, &view);
  pane.SetRect(RECT{0, 0, 600, 620}, &view);
  pane.Draw(nullptr, RECT{0, 0, 600, 620});
}

}  // namespace gann_params_edit_tests

// The pane names its tool's menu; "参数设置..." hands the tool's record to
// the view's editor and takes what it answers: a change lays the tool out
// anew, a refusal, an unchanged record or values out of range change nothing.
TEST(GannPane, TheMenuAndTheParameterCommandEditTheToolThroughTheView) {
  using gann_params_edit_tests::EditingView;
  GetPublicData()->InitProperties();
  EditingView view;
  StockUserInfo stock;
  stock.prevClose = 12500;
  CCutGannAnalysis pane(&view, &stock);
  EXPECT_EQ(pane.GetContextMenuId(0, 10, 10), -1) << "no tool yet";
  EXPECT_EQ(pane.OnCommand(gann::ParamsCommand, &view), 0) << "no tool yet";
  gann_params_edit_tests::Show(pane, view, stock, gann::SquareKind);
  auto* square = dynamic_cast<CDrawGannSquare*>(pane.GetTool());
  ASSERT_NE(square, nullptr);
  EXPECT_EQ(pane.GetContextMenuId(0, 10, 10), 26091);
  EXPECT_EQ(pane.OnCommand(30023, &view), 0) << "the other commands are the page's";

  // the record shown is the tool's
  view.answer = 0;
  CDrawGannSquare::showNumbers = 0;
  EXPECT_EQ(pane.OnCommand(gann::ParamsCommand, &view), 1) << "taken, though refused";
  EXPECT_DOUBLE_EQ(view.squareShown.startPrice, 12.5);
  EXPECT_FLOAT_EQ(static_cast<float>(view.squareShown.step), 0.1f);
  EXPECT_EQ(view.squareShown.gridSize, 9);
  EXPECT_TRUE(square->layoutValid);

  // a new record: every value taken, the layout made anew
  view.answer = 1;
  view.square = GannSquareParams{100, 1, 11, 1, 1, 0};
  const int redraws = view.redraws;
  EXPECT_EQ(square->EditParams(), 1);
  EXPECT_FALSE(square->layoutValid);
  EXPECT_GT(view.redraws, redraws);
  pane.Draw(nullptr, RECT{0, 0, 600, 620});
  EXPECT_EQ(square->columns, 11);
  EXPECT_EQ(square->rows, 11);
  ASSERT_EQ(square->Cells().size(), 121u);
  EXPECT_EQ(square->NumberOfCell(0, 10), 1) << "column by column from the bottom left";
  EXPECT_STREQ(square->Cells()[4].priceText, "96.000") << "support";
  // the same record again changes nothing
  EXPECT_EQ(square->EditParams(), 0);
  EXPECT_TRUE(square->layoutValid);
  // values out of their ranges keep the tool's own
  struct Case {
    GannSquareParams record;
    int columns;
    float start, step;
  } cases[] = {
      {{100, 1, 8, 1, 1, 0}, 11, 100, 1},   // an even grid size
      {{100, 1, 27, 1, 1, 0}, 11, 100, 1},  // beyond 25
      {{100, 0, 11, 1, 1, 0}, 11, 100, 1},  // no step
      {{-5, -1, 5, 1, 1, 0}, 11, 100, 1},   // a negative price and step
      {{100, 1, 25, 1, 1, 0}, 25, 100, 1},  // the largest grid
      {{0, 10, 7, 1, 1, 0}, 7, 0, 10},      // the smallest, start 0
  };
  for (const Case& c : cases) {
    view.square = c.record;
    square->EditParams();
    EXPECT_EQ(square->columns, c.columns) << c.record.gridSize;
    EXPECT_EQ(square->rows, c.columns) << c.record.gridSize;
    EXPECT_FLOAT_EQ(square->startPrice, c.start) << c.record.startPrice;
    EXPECT_FLOAT_EQ(square->step, c.step) << c.record.step;
  }
  view.square = GannSquareParams{0, 10, 7, 1, 1, 1};
  EXPECT_EQ(square->EditParams(), 1) << "the numbers shown";
  EXPECT_EQ(CDrawGannSquare::showNumbers, 1);
  CDrawGannSquare::showNumbers = 0;

  // the hexagon: its menu, its record, a date of the calendar
  gann_params_edit_tests::Show(pane, view, stock, gann::HexagonKind);
  auto* hexagon = dynamic_cast<CDrawGannHexagon*>(pane.GetTool());
  ASSERT_NE(hexagon, nullptr);
  EXPECT_EQ(pane.GetContextMenuId(0, 10, 10), 26090);
  view.hexagon = GannHexagonParams{12.5, 2, 20261221};
  EXPECT_EQ(pane.OnCommand(gann::ParamsCommand, &view), 1);
  EXPECT_EQ(view.kinds.back(), gann::HexagonKind);
  EXPECT_DOUBLE_EQ(view.hexagonShown.startPrice, 12.5);
  pane.Draw(nullptr, RECT{0, 0, 600, 620});
  EXPECT_EQ(hexagon->DateOffset(), 270);
  EXPECT_EQ(hexagon->MarkedNumber(), 25);
  view.hexagon = GannHexagonParams{12.5, 2, 20261341};  // no such day
  EXPECT_EQ(hexagon->EditParams(), 0);
  EXPECT_EQ(hexagon->startDate, 20261221);
  // a double click in the title edits the parameters too
  const size_t asked = view.kinds.size();
  const RECT title = hexagon->TitleRect();
  hexagon->OnLButtonDblClk(0, title.left + 5, title.top + 5, &view);
  EXPECT_EQ(view.kinds.size(), asked + 1);
}
