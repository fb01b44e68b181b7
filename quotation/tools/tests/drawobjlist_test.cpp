// Line studies on a K-line page as a user makes them: the page view takes
// a drawing command and a stroke of the mouse over the K-line pane, draws
// the study, keeps it in the instrument's study file, moves it with a drag
// and deletes it with the Delete key; the line-study list (command 30114)
// lists the figure's studies and deletes one or all of them.
#include <afxwin.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/present.h"
#include "platform/user_test.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/tests/modal_runner.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/kline/KLineFigure.h"
#include "quotation/kline/LineStudies.h"
#include "quotation/kline/TechAnalysisPane.h"
#include "quotation/tools/DrawObjListDlg.h"
#include "quotation/tools/ToolDialogs.h"
#include "quotation/views/BaseView.h"
#include "quotation/views/PaneDialogs.h"
#include "quotation/views/ViewCutPage.h"
#include "quotation/views/tests/page_frame.h"

namespace {

constexpr COLORREF Pen = RGB(255, 0, 0);

std::vector<uint8_t> DayAnswer(CCutTechAnalysis& pane, int count) {
  std::vector<uint8_t> bytes(20 + 32 * static_cast<size_t>(count), 0);
  const uint16_t type = 0x0400;
  memcpy(bytes.data(), &type, 2);
  bytes[2] = static_cast<uint8_t>(pane.LastSerial());
  const uint32_t key = pane.Road().Key();
  memcpy(bytes.data() + 4, &key, 4);
  memcpy(bytes.data() + 8, &pane.GetStock()->codeInfo, sizeof(CodeInfo));
  memcpy(bytes.data() + 16, &count, 4);
  for (int i = 0; i < count; ++i) {
    KLineBar bar{};
    bar.date = static_cast<uint32_t>(20260000 + (1 + i / 28) * 100 + i % 28 + 1);
    const int mid = 5000 + (i % 40 < 20 ? i % 40 : 40 - i % 40) * 50;
    bar.open = mid - 20;
    bar.close = mid + 20;
    bar.high = mid + 60;
    bar.low = mid - 60;
    bar.volume = 100;
    memcpy(bytes.data() + 20 + 32 * static_cast<size_t>(i), &bar, 32);
  }
  return bytes;
}

class StudyPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallToolDialogs();
    InstallLineStudies();  // as the program's start does
    GetKLineHost().postRequests = [](int, RequestList&, LengthList&, const StockList&, uint32_t) {};
    ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 600, 400), 1));
    gold.codeInfo.type = 0x6100;
    memcpy(gold.codeInfo.code, "AUTD", 4);
    page.currentStock = &gold;
    pane = new CCutTechAnalysis(&page, &gold, 1, 6, 0);
    page.AddObject(pane);
    page.activePane = pane;
    pane->SetRect(RECT{0, 0, 600, 400}, &page);
    const std::vector<uint8_t> answer = DayAnswer(*pane, 120);
    pane->TakeAnswer(answer.data(), answer.size(), &page);
    figure = pane->GetMainFigure();
    // the user's click makes the page the frame's current page
    Click(POINT{590, 390});
  }
  void TearDown() override {
    platform::test::SetModalHandler({});
    page.activePane = nullptr;
    page.RemoveAllObjects();
    delete pane;
    GetKLineHost().postRequests = nullptr;
    panedialogs::SetLineStudyList(nullptr);
    cutpage::SetStatisticsDialog(nullptr);
    SetLineStudyFactory(nullptr);
  }
  static LPARAM At(POINT point) { return MAKELPARAM(point.x, point.y); }
  void Click(POINT at) {
    page.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(at));
    page.SendMessage(WM_LBUTTONUP, 0, At(at));
  }
  void Stroke(POINT from, POINT to) {
    page.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(from));
    for (int step = 1; step <= 4; ++step)
      page.SendMessage(WM_MOUSEMOVE, MK_LBUTTON,
                       MAKELPARAM(from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4));
    page.SendMessage(WM_LBUTTONUP, 0, At(to));
  }
  // The study's pen at most points between the corners of its rectangle,
  // in the page's drawing.
  int PenPointsOf(CLineStudy* study) {
    CBitmap bitmap;
    if (!page.DrawNow(&bitmap)) return -1;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&bitmap);
    const RECT box = study->GetRect();
    int found = 0;
    for (int i = 1; i < 20; ++i) {
      const int x = box.left + (box.right - box.left) * i / 20, y = box.top + (box.bottom - box.top) * i / 20;
      bool near = false;
      for (int dy = -2; dy <= 2 && !near; ++dy)
        for (int dx = -2; dx <= 2 && !near; ++dx) near = dc.GetPixel(x + dx, y + dy) == Pen;
      found += near ? 1 : 0;
    }
    dc.SelectObject(old);
    return found;
  }
  // The list command, given from a window message as the menus give it.
  void OpenList() {
    quotetests::RunInHandler([this] {
      page.SendMessage(WM_COMMAND, 30114, 0);
      return INT_PTR(0);
    });
  }
  std::string StudyFile() const { return std::string(figure->GetLineStudyPath(&gold)); }

  TempProgramFolder program;
  pagetest::PageFrame frame;
  CViewCutPage page;
  StockUserInfo gold;
  CCutTechAnalysis* pane = nullptr;
  CDrawTechKLine* figure = nullptr;
};

}  // namespace

TEST_F(StudyPageTest, ASegmentIsDrawnWithTheMouseKeptMovedAndDeleted) {
  ASSERT_NE(nullptr, figure);
  ASSERT_GT(figure->DataCount(), 100);
  page.SendMessage(WM_COMMAND, 30097, 0);
  EXPECT_EQ(30097, page.mouseTool);
  Stroke(POINT{150, 80}, POINT{350, 250});
  EXPECT_EQ(0, page.mouseTool) << "the tool lasts for one stroke";
  ASSERT_EQ(1u, figure->lineStudies.size());
  CLineStudy* segment = figure->lineStudies[0];
  EXPECT_EQ(30097, segment->typeId);
  // the anchors are the bars under the stroke's ends
  EXPECT_NEAR(figure->IndexOfPoint(150, 80, false), segment->anchors.start.index, 2);
  EXPECT_NEAR(figure->IndexOfPoint(350, 250, false), segment->anchors.end.index, 2);
  EXPECT_GE(PenPointsOf(segment), 17);
  EXPECT_GE(PenPointsOf(segment), 17) << "and again at the next repaint";
  // stored for the instrument and period at the release
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(StudyFile().c_str())) << StudyFile();
  EXPECT_NE(std::string::npos, StudyFile().find("AUTD_日线.dawline"));

  // a drag of the line moves it along
  const LineAnchors before = segment->anchors;
  const RECT box = segment->GetRect();
  Stroke(POINT{(box.left + box.right) / 2, (box.top + box.bottom) / 2},
         POINT{(box.left + box.right) / 2 + 60, (box.top + box.bottom) / 2 + 30});
  ASSERT_EQ(1u, figure->lineStudies.size());
  EXPECT_GT(segment->anchors.start.index, before.start.index);
  EXPECT_LT(segment->anchors.start.value, before.start.value) << "lower on the chart";

  // a new figure reads the studies back from the file
  CDrawTechKLine other(RECT{0, 0, 600, 400}, FigureMargins{0, 0, 0, 0}, 7);
  other.SetObjectID(KLineFigureId::KLine, ObjectType::Free);
  other.SetPeriodText("日线");
  ASSERT_EQ(1, other.SerializeLineStudies(&gold, false));
  ASSERT_EQ(1u, other.lineStudies.size());
  EXPECT_EQ(segment->anchors.start.index, other.lineStudies[0]->anchors.start.index);

  // 属性 (30116) opens the line sheet over the selected study: the pen it
  // gives is the study's and, in the program's profile, its type's default
  { std::ofstream(program.Native("Setting/Orionel.ini")) << "[Tip]\r\nStartUp=1\r\n"; }
  baseview::SetLinePropertySheet([](CWnd*, baseview::LinePropertyValues& values) {
    EXPECT_EQ(static_cast<uint32_t>(Pen), values.style.colour);
    values.style.colour = RGB(0, 0, 255);
    values.style.width = 2;
    return true;
  });
  page.SendMessage(WM_COMMAND, 30116, 0);
  baseview::SetLinePropertySheet(nullptr);
  EXPECT_EQ(RGB(0, 0, 255), segment->GetPen().lopnColor);
  EXPECT_EQ(2, segment->GetPen().lopnWidth.x);
  CLineStudy* next = MakeLineStudy(30097, RECT{10, 10, 60, 60}, figure, &page);
  EXPECT_EQ(RGB(0, 0, 255), next->GetPen().lopnColor) << "the default of the type";
  delete next;

  // Delete removes the selected study and stores the empty list
  page.SendMessage(WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_TRUE(figure->lineStudies.empty());
  CDrawTechKLine emptied(RECT{0, 0, 600, 400}, FigureMargins{0, 0, 0, 0}, 7);
  emptied.SetObjectID(KLineFigureId::KLine, ObjectType::Free);
  emptied.SetPeriodText("日线");
  emptied.SerializeLineStudies(&gold, false);
  EXPECT_TRUE(emptied.lineStudies.empty());
}

TEST_F(StudyPageTest, TheListShowsTheStudiesAndDeletesOneOrAll) {
  for (int tool : {30097, 30102, 30108}) {
    page.SendMessage(WM_COMMAND, static_cast<WPARAM>(tool), 0);
    Stroke(POINT{100 + tool % 10 * 20, 80}, POINT{300, 200});
  }
  ASSERT_EQ(3u, figure->lineStudies.size());
  CLineStudy* percent = figure->lineStudies[1];

  // the list of the figure: a row per study in order; 删除 removes the
  // second row and the second study
  std::vector<std::string> rows;
  platform::test::SetModalHandler([&](HWND modal) {
    auto* dialog = dynamic_cast<CDlgDrawObjList*>(CWnd::FromHandlePermanent(modal));
    if (!dialog) {
      ::PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    CDrawObjListBox& list = dialog->List();
    rows.clear();
    for (int i = 0; i < list.RowCount(); ++i) rows.push_back(std::string(list.RowAt(i)->name));
    EXPECT_EQ(list.RowCount(), list.GetCount());
    list.SetCurSel(1);
    if (const char* folder = getenv("STUDY_PICTURE_DIR")) {
      dialog->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      PresentSavePNG(PresentFindSurface(modal), nullptr, (std::string(folder) + "/study_list.png").c_str());
    }
    dialog->SendMessage(WM_COMMAND, CDlgDrawObjList::DeleteId, 0);
    EXPECT_EQ(2, list.GetCount());
    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
  });
  OpenList();
  EXPECT_EQ((std::vector<std::string>{"线段", "百分比线", "矩形"}), rows);
  ASSERT_EQ(2u, figure->lineStudies.size());
  EXPECT_EQ(figure->lineStudies.end(), std::find(figure->lineStudies.begin(), figure->lineStudies.end(), percent));
  EXPECT_EQ(30108, figure->lineStudies[1]->typeId);

  // 删除所有 empties the list and the figure
  platform::test::SetModalHandler([&](HWND modal) {
    auto* dialog = dynamic_cast<CDlgDrawObjList*>(CWnd::FromHandlePermanent(modal));
    if (!dialog) return;
    dialog->SendMessage(WM_COMMAND, CDlgDrawObjList::DeleteAllId, 0);
    EXPECT_EQ(0, dialog->List().GetCount());
    // without a selected row the other buttons do nothing
    dialog->SendMessage(WM_COMMAND, CDlgDrawObjList::DeleteId, 0);
    dialog->SendMessage(WM_COMMAND, CDlgDrawObjList::PropertiesId, 0);
    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
  });
  OpenList();
  EXPECT_TRUE(figure->lineStudies.empty());
  // without studies the command opens nothing
  bool opened = false;
  platform::test::SetModalHandler([&](HWND modal) {
    opened = true;
    ::PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
  });
  OpenList();
  EXPECT_FALSE(opened);
}

// The text study opens its editor on a key; the editor's text becomes the
// study's when it loses the focus, and the studies are stored at once.
TEST_F(StudyPageTest, ATextStudyIsTypedInItsEditorAndKept) {
  page.SendMessage(WM_COMMAND, 30111, 0);
  Stroke(POINT{200, 100}, POINT{200, 100});
  ASSERT_EQ(1u, figure->lineStudies.size());
  auto* text = dynamic_cast<CDrawLText*>(figure->lineStudies[0]);
  ASSERT_NE(nullptr, text);
  EXPECT_STREQ(CDrawLText::Prompt, text->Text());
  EXPECT_EQ(1, text->OnKey('A', 1, 0, &page)) << "a letter opens the editor";
  ASSERT_NE(nullptr, text->Editor());
  EXPECT_TRUE(text->Editor()->GetStyle() & WS_VISIBLE);
  CString shown;
  text->Editor()->GetWindowText(shown);
  EXPECT_EQ("", shown) << "the prompt is not edited";
  // the key's character reaches the page, which leaves it alone
  EXPECT_TRUE(KeystrokeTaken());
  page.SendMessage(WM_CHAR, 'a', 0);
  EXPECT_FALSE(KeystrokeTaken());
  EXPECT_EQ(1, text->OnKey(VK_ADD, 1, 0, &page)) << "plus edits too";
  text->Editor()->SetWindowText("突破");
  ::DeleteFileA(StudyFile().c_str());
  text->Editor()->SendMessage(WM_KILLFOCUS, 0, 0);
  EXPECT_STREQ("突破", text->Text());
  EXPECT_FALSE(text->Editor()->GetStyle() & WS_VISIBLE);
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(StudyFile().c_str()));
  // an empty commit keeps the text
  text->SetText("", &page);
  EXPECT_STREQ("突破", text->Text());
  EXPECT_GE(PenPointsOf(text), 0);
}

TEST(DrawObjList, AFigureWithoutStudiesGivesAnEmptyListAndDeleteAllStillAsksIt) {
  CDrawTechKLine figure(RECT{0, 0, 600, 400}, FigureMargins{0, 0, 0, 0}, 7);
  CQVView view;
  CDlgDrawObjList dialog(&figure, &view, nullptr);
  dialog.FillList();
  EXPECT_EQ(0, dialog.List().RowCount());
  dialog.OnDeleteAll();
  dialog.OnDelete();
  dialog.OnProperties();
  EXPECT_TRUE(figure.lineStudies.empty());
  // without a figure nothing happens
  CDlgDrawObjList none(nullptr, &view, nullptr);
  none.FillList();
  none.OnDeleteAll();
  EXPECT_EQ(0, none.List().RowCount());
}
