// The figure's side of its line studies: placing a study with a drawing
// tool, selecting, copying and deleting, the commands, and the study file
// per contract and period, with a small study type of the test's own made
// through the factory the K-line charts install.
#include <gtest/gtest.h>

#include <string>

#include "platform/paths.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/Figure.h"
#include "quotation/chart/LineStudy.h"
#include "quotation/chart/tests/support.h"
#include "quotation/foundation/helpers/SystemPaths.h"

namespace {

// A study with one setting of its own beside the base record.
class TestStudy : public CLineStudy {
 public:
  using CLineStudy::CLineStudy;
  void Serialize(CArchive& archive) override {
    CLineStudy::Serialize(archive);
    if (archive.IsStoring()) archive << setting;
    else archive >> setting;
  }
  int OnKey(UINT key, UINT, UINT, CQVView*) override { return key == VK_LEFT ? 7 : 0; }
  void Draw(CDC*, const RECT&) override { ++draws; }
  void CopyFrom(const CLineStudy& source) override {
    CLineStudy::CopyFrom(source);
    setting = static_cast<const TestStudy&>(source).setting;
  }
  int32_t setting = 0;
  int draws = 0;
};

CLineStudy* MakeTestStudy(int typeId, const RECT& rect, CQVMinuteFigure* owner, CQVView*) {
  return new TestStudy(typeId, rect, owner);
}

class KLineFigure : public CQVMinuteFigure {
 public:
  using CQVMinuteFigure::CQVMinuteFigure;
  bool IsKLineFigure() const override { return true; }
  CString GetPeriodText() const override { return "日线"; }
};

// 101 slots two pixels apart and a value per pixel row over a plot area as
// large as the figure, so that pixels at even x survive the trip through
// the anchors.
void PrepareFigure(CQVMinuteFigure& figure) {
  figure.slotCount = 101;
  figure.xPos.resize(102);
  for (int i = 0; i < 102; ++i) figure.xPos[i] = SlotPosition{1.0f + 2 * i, i};
  figure.max = 200;
  figure.min = 0;
  figure.SetObjectID(MainPriceFigureId, ObjectType::Free);
  CGraphics* plot = figure.GetPlot();
  plot->m_nMarginLeft = plot->m_nMarginTop = plot->m_nMarginRight = plot->m_nMarginBottom = 0;
  plot->SetPlotRect(RECT{0, 0, 202, 200});
}

class LineStudyTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { GetPublicData()->InitProperties(); }
  void SetUp() override {
    SetLineStudyFactory(MakeTestStudy);
    PrepareFigure(figure);
  }
  void TearDown() override { SetLineStudyFactory(nullptr); }
  // Places a study of a tool with a click.
  int Place(int tool, int x, int y) {
    view.mouseTool = tool;
    view.lastMouseMessage = WM_LBUTTONDOWN;
    return figure.HitTestHandle(x, y, &view, 1, 0);
  }

  ChartTestFolder program;
  CQVView view;
  KLineFigure figure{RECT{0, 0, 202, 200}, FigureMargins{0, 0, 0, 0}};
};

TEST_F(LineStudyTest, ADrawingToolPlacesASelectedStudyOfItsType) {
  RECT round = figure.AnchorsToRect(figure.RectToAnchors(RECT{20, 30, 120, 130}, nullptr));
  ASSERT_EQ(round.left, 20);
  ASSERT_EQ(round.bottom, 130);

  EXPECT_EQ(Place(30097, 20, 30), LineStudyHit);
  ASSERT_EQ(figure.lineStudies.size(), 1u);
  CLineStudy* segment = figure.lineStudies[0];
  EXPECT_EQ(figure.activeLine, segment);
  EXPECT_EQ(figure.activeHit, 2);
  EXPECT_EQ(segment->GetName(), "线段");
  EXPECT_EQ(segment->typeId, 30097);
  RECT made = segment->GetRect();
  EXPECT_EQ(made.left, 20);
  EXPECT_EQ(made.top, 30);
  EXPECT_EQ(made.right, 120);
  EXPECT_EQ(made.bottom, 130);
  EXPECT_EQ(view.mouseTool, PlacedStudyTool);

  struct Case {
    int tool;
    const char* name;
    int handles, width, height;
  } cases[] = {
      {30110, "圆弧", 2, 100, 100},  // the half arc is named like the arc
      {30111, "文本", 5, 100, 20},
      {30113, "向下箭头", 5, 12, 18},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Place(c.tool, 40, 40), LineStudyHit) << c.tool;
    EXPECT_EQ(figure.activeLine->GetName(), c.name) << c.tool;
    EXPECT_EQ(figure.activeHit, c.handles) << c.tool;
    RECT box = figure.activeLine->GetRect();
    EXPECT_EQ(box.right - box.left, c.width) << c.tool;
    EXPECT_EQ(box.bottom - box.top, c.height) << c.tool;
  }
  // An unknown command and a hover with a tool place nothing.
  EXPECT_EQ(Place(30120, 40, 40), 0);
  view.mouseTool = 30097;
  EXPECT_EQ(figure.HitTestHandle(40, 40, &view, 0, 0), 0);
  EXPECT_EQ(figure.lineStudies.size(), 4u);
  // Without a factory no study can be made.
  SetLineStudyFactory(nullptr);
  EXPECT_EQ(Place(30097, 40, 40), 0);
  EXPECT_EQ(figure.lineStudies.size(), 4u);
  EXPECT_EQ(Place(RubberBandTool, 40, 40), -1);
}

TEST_F(LineStudyTest, ClicksSelectAndAMoveKeepsTheSelection) {
  Place(30097, 20, 30);
  CLineStudy* study = figure.activeLine;
  view.mouseTool = 0;
  view.lastMouseMessage = WM_LBUTTONDOWN;
  // A click beside every study: nothing selected, the slot + 1.
  EXPECT_EQ(figure.HitTestHandle(180, 190, &view, 1, 0), figure.HitTestIndex(180, 190, true) + 1);
  EXPECT_EQ(figure.activeLine, nullptr);
  EXPECT_EQ(figure.HitTestHandle(60, 60, &view, 1, 0), LineStudyHit);
  EXPECT_EQ(figure.activeLine, study);
  // While the view handles a mouse move, a button-down keeps the study.
  view.lastMouseMessage = WM_MOUSEMOVE;
  EXPECT_EQ(figure.HitTestHandle(180, 190, &view, 1, 0), LineStudyHit);
  EXPECT_EQ(figure.activeLine, study);
  // Hovering: over the selected study it takes the input, beside it not.
  EXPECT_EQ(figure.HitTestHandle(60, 60, &view, 0, 0), LineStudyHit);
  EXPECT_EQ(figure.HitTestHandle(180, 190, &view, 0, 0), 0);
  EXPECT_EQ(figure.activeHit, 0);

  figure.activeHit = 2;
  EXPECT_EQ(figure.MoveLineStudyHandle(LineStudyHit, 160, 150, 0, 0), 1);
  EXPECT_EQ(study->GetRect().right, 160);
  EXPECT_EQ(figure.MoveLineStudyHandle(5, 100, 100, 0, 0), 0);
  EXPECT_TRUE(figure.IsOnActiveLineStudy(100, 100));
  figure.ReleaseActiveIfOutside(100, 100);
  EXPECT_EQ(figure.activeLine, study);
  figure.ReleaseActiveIfOutside(190, 10);
  EXPECT_EQ(figure.activeLine, nullptr);
}

TEST_F(LineStudyTest, CopyDeleteAndTheCommands) {
  EXPECT_EQ(figure.LineStudyCommand(&view, 6, 1), 0);
  EXPECT_EQ(figure.OnKeyDown(46, 1, 0, &view), 0) << "Delete without a selection";
  Place(30097, 20, 30);
  TestStudy* source = static_cast<TestStudy*>(figure.activeLine);
  source->setting = 77;
  EXPECT_EQ(figure.LineStudyCommand(&view, 1, 0), 1);
  ASSERT_EQ(figure.lineStudies.size(), 2u);
  TestStudy* copy = static_cast<TestStudy*>(figure.lineStudies[1]);
  EXPECT_EQ(figure.activeLine, copy);
  EXPECT_EQ(copy->setting, 77);
  EXPECT_EQ(copy->GetName(), "线段");
  RECT from = source->GetRect(), to = copy->GetRect();
  EXPECT_EQ(to.left, from.left + 10);
  EXPECT_EQ(to.top, from.top + 10);
  EXPECT_EQ(to.right, from.right + 10);
  EXPECT_EQ(to.bottom, from.bottom + 10);

  EXPECT_EQ(figure.OnKeyDown(VK_LEFT, 1, 0, &view), 7) << "other keys go to the study";
  EXPECT_EQ(figure.LineStudyCommand(nullptr, 6, 1), 0);
  EXPECT_EQ(figure.LineStudyCommand(&view, 6, 0), 2);
  EXPECT_EQ(figure.OnKeyDown(46, 1, 0, &view), 1);
  ASSERT_EQ(figure.lineStudies.size(), 1u);
  EXPECT_EQ(figure.lineStudies[0], source);
  EXPECT_EQ(figure.activeLine, nullptr);
  EXPECT_EQ(figure.LineStudyCommand(&view, 2, 0), 0) << "nothing selected";
  EXPECT_EQ(figure.SetActiveLineStudy(source, &view, 2, 0), 1);
  EXPECT_TRUE(figure.lineStudies.empty());
  EXPECT_EQ(figure.LineStudyCommand(&view, 3, 1), 0) << "no study to delete";
  Place(30097, 20, 30);
  Place(30098, 40, 40);
  EXPECT_EQ(figure.LineStudyCommand(&view, 3, 1), 1);
  EXPECT_TRUE(figure.lineStudies.empty());
  EXPECT_EQ(figure.activeLine, nullptr);
  EXPECT_EQ(figure.CopyLineStudy(nullptr, &view), 0);
}

TEST_F(LineStudyTest, StudiesAreKeptPerContractAndPeriodAndDamagedFilesAreKeptAside) {
  StockUserInfo stock;
  stock.codeInfo = MakeCode(0x6101, "AU9999");
  const CString path = figure.GetLineStudyPath(&stock);
  EXPECT_EQ(path, GetSystemPath(1) + "AU9999_日线.dawline");
  const std::string native = platform::NativePath(path);

  // No studies: only the count.
  ASSERT_EQ(figure.SerializeLineStudies(&stock, true), 1);
  EXPECT_EQ(ReadFileBytes(native), std::string(4, '\0'));

  Place(30097, 20, 30);
  static_cast<TestStudy*>(figure.activeLine)->setting = 5;
  Place(30108, 60, 70);
  ASSERT_EQ(figure.SerializeLineStudies(&stock, true), 1);
  const std::string stored = ReadFileBytes(native);
  EXPECT_EQ(stored.size(), 4u + 2 * (4 + 32 + 32 + 4));

  KLineFigure loaded{RECT{0, 0, 202, 200}, FigureMargins{0, 0, 0, 0}};
  PrepareFigure(loaded);
  ASSERT_EQ(loaded.SerializeLineStudies(&stock, false), 1);
  ASSERT_EQ(loaded.lineStudies.size(), 2u);
  EXPECT_EQ(loaded.lineStudies[0]->typeId, 30097);
  EXPECT_EQ(loaded.lineStudies[1]->GetName(), "矩形");
  EXPECT_EQ(loaded.lineStudies[1]->owner, &loaded);
  EXPECT_EQ(static_cast<TestStudy*>(loaded.lineStudies[0])->setting, 5);
  EXPECT_EQ(loaded.lineStudies[1]->GetRect().left, 60);

  // A cut file: the studies read stay, the file is kept aside, not deleted.
  WriteFileBytes(native, stored.substr(0, stored.size() - 10));
  KLineFigure cut{RECT{0, 0, 202, 200}, FigureMargins{0, 0, 0, 0}};
  cut.SetObjectID(MainPriceFigureId, ObjectType::Free);
  EXPECT_EQ(cut.SerializeLineStudies(&stock, false), 0);
  EXPECT_EQ(cut.lineStudies.size(), 1u);
  EXPECT_FALSE(FileExists(native));
  EXPECT_EQ(ReadFileBytes(native + ".bad"), stored.substr(0, stored.size() - 10));

  // An unknown type id ends the read instead of reading a record as
  // another study's.
  std::string unknown = stored;
  int32_t bad = 30200;
  memcpy(&unknown[4], &bad, 4);
  WriteFileBytes(native, unknown);
  KLineFigure strange{RECT{0, 0, 202, 200}, FigureMargins{0, 0, 0, 0}};
  strange.SetObjectID(MainPriceFigureId, ObjectType::Free);
  EXPECT_EQ(strange.SerializeLineStudies(&stock, false), 0);
  EXPECT_TRUE(strange.lineStudies.empty());
  EXPECT_EQ(ReadFileBytes(native + ".bad"), unknown);

  // Only the main price figure, and only with a code, keeps a file.
  CQVMinuteFigure other{RECT{0, 0, 10, 10}, FigureMargins{0, 0, 0, 0}};
  EXPECT_EQ(other.GetLineStudyPath(&stock), "");
  other.SetObjectID(MainPriceFigureId, ObjectType::Free);
  EXPECT_EQ(other.GetLineStudyPath(&stock), GetSystemPath(1) + "AU9999.dawline");
  StockUserInfo empty;
  EXPECT_EQ(other.GetLineStudyPath(&empty), "");
  EXPECT_EQ(other.SerializeLineStudies(&empty, true), 0);
}

TEST_F(LineStudyTest, EveryStudyDrawsWithTheFigure) {
  Place(30097, 20, 30);
  Place(30098, 40, 40);
  MemorySurface surface(202, 200);
  figure.DrawLineStudies(&surface.dc(), RECT{0, 0, 202, 200});
  EXPECT_EQ(static_cast<TestStudy*>(figure.lineStudies[0])->draws, 1);
  EXPECT_EQ(static_cast<TestStudy*>(figure.lineStudies[1])->draws, 1);
}

}  // namespace
