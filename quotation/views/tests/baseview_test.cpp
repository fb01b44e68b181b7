// The base page view off-screen: hit tests, hover and press selection, the
// rubber band, moving and handle dragging, the draw mode, the keys that go
// to the page frame or the objects, and answers reaching every object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quotation/views/BaseView.h"

#include <string.h>

#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/Figure.h"
#include "quotation/chart/Pane.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/views/TabManagerView.h"
#include "quotation/views/PageFrame.h"
#include "quotation/views/ViewCutPage.h"

#include "platform/user_test.h"
#include "quotation/foundation/config/RegisteredMessages.h"

using namespace baseview;

namespace {

class TestObject : public CQVDrawObj {
 public:
  TestObject(const RECT& rect, uint32_t style) : CQVDrawObj(rect) {
    AddStyle(style);
    Show(1, nullptr);
  }
  int keyAnswer = 0;
  std::vector<UINT> keys;
  int answers = 0;
  int OnKeyDown(UINT key, UINT, UINT, CQVView*) override {
    keys.push_back(key);
    return keyAnswer;
  }
  void OnAnswerData(const void*, CQVView*) override { ++answers; }
  int draws = 0;
  void Draw(CDC*, const RECT&) override { ++draws; }
  CRect Rect() const {
    RECT r;
    GetObjectRect(r);
    return r;
  }
};

class RecordingWindow : public CWnd {
 public:
  RecordingWindow() { CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 800, 600, nullptr, 0); }
  ~RecordingWindow() override { DestroyWindow(); }
  struct Key {
    UINT message;
    WPARAM key;
    LPARAM data;
  };
  std::vector<Key> keys;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CHAR || message == WM_KEYDOWN) keys.push_back({message, wParam, lParam});
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class TestView : public CQVBaseView {
 public:
  CWnd* frame = nullptr;
  CWnd* KeyFrame() override { return frame; }
};

class BaseViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(view.CreateView(&parent, CRect(0, 0, 600, 400), 1));
    view.frame = &pageFrame;
    view.OnActivateView(TRUE);
    // Two overlapping objects: a movable, resizable one and a fixed one
    // drawn after it.
    view.AddObject(&first);
    view.AddObject(&second);
  }
  void TearDown() override { view.RemoveAllObjects(); }
  // Device points of a logical point.
  CPoint At(int x, int y) const { return view.LogicalToDevice(CPoint(x, y)); }
  void Send(UINT message, UINT flags, CPoint device) {
    view.SendMessage(message, flags, MAKELPARAM(device.x, device.y));
  }
  void Press(CPoint device, UINT flags = 0) { Send(WM_LBUTTONDOWN, MK_LBUTTON | flags, device); }
  void Move(CPoint device, UINT flags = MK_LBUTTON) { Send(WM_MOUSEMOVE, flags, device); }
  void Release(CPoint device) { Send(WM_LBUTTONUP, 0, device); }
  std::vector<CQVDrawObj*> Selected() const { return view.Selection(); }

  RecordingWindow parent, pageFrame;
  TestView view;
  TestObject first{RECT{100, 100, 300, 200}, Movable | Resizable};
  TestObject second{RECT{250, 150, 400, 250}, 0};
  TestObject far{RECT{500, 300, 550, 350}, Movable};
};

}  // namespace

namespace {
class RecordingFrameState : public CPageFrameState {
 public:
  void ActivateView(CWnd* view, int notify) override {
    activated.push_back(view);
    CPageFrameState::ActivateView(view, notify);
  }
  std::vector<CWnd*> activated;
};
}  // namespace

TEST_F(BaseViewTest, KeysTheObjectsLeaveFocusTheFramesCurrentPage) {
  CViewCutPage current;
  ASSERT_TRUE(current.CreateView(&parent, CRect(0, 0, 100, 100), 2));
  RecordingFrameState state;
  state.currentPage = &current;
  RegisterPageFrame(&pageFrame, &state);
  Press(At(120, 120));  // the first object selected
  Release(At(120, 120));
  view.SetFocus();
  // an object takes the key: the page stays where it is
  first.keyAnswer = 1;
  view.SendMessage(WM_KEYDOWN, VK_LEFT, 1);
  EXPECT_EQ(std::vector<UINT>{VK_LEFT}, first.keys);
  EXPECT_TRUE(state.activated.empty());
  EXPECT_TRUE(pageFrame.keys.empty());
  // no object takes it: the frame's current page becomes its active view and takes the focus
  first.keyAnswer = 0;
  view.SendMessage(WM_KEYDOWN, VK_HOME, 1);
  EXPECT_EQ(std::vector<CWnd*>{&current}, state.activated);
  EXPECT_EQ(current.GetSafeHwnd(), ::GetFocus());
  EXPECT_TRUE(pageFrame.keys.empty());
  // taken by an object while another window has the focus: the frame gets it as a character too
  first.keyAnswer = 1;
  view.SendMessage(WM_KEYDOWN, 'K', 1);
  ASSERT_EQ(1u, pageFrame.keys.size());
  EXPECT_EQ(UINT(WM_CHAR), pageFrame.keys[0].message);
  EXPECT_EQ(WPARAM('K'), pageFrame.keys[0].key);
  EXPECT_EQ(1u, state.activated.size());
  // without a page frame nothing is activated and nothing is passed on
  UnregisterPageFrame(&pageFrame);
  view.frame = nullptr;
  first.keyAnswer = 0;
  pageFrame.keys.clear();
  view.SendMessage(WM_KEYDOWN, VK_END, 1);
  EXPECT_EQ(1u, state.activated.size());
  EXPECT_TRUE(pageFrame.keys.empty());
}

TEST_F(BaseViewTest, HitTestsRunFromTheObjectDrawnLast) {
  EXPECT_EQ(&second, view.HitTestObject(CPoint(280, 180)));  // both hold it
  EXPECT_EQ(&first, view.HitTestObject(CPoint(120, 120)));
  EXPECT_EQ(nullptr, view.HitTestObject(CPoint(10, 10)));
  second.Show(0, nullptr);
  EXPECT_EQ(&first, view.HitTestObject(CPoint(280, 180)));
  // One logical unit is a hundredth of an inch.
  HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
  ::ReleaseDC(nullptr, screen);
  EXPECT_EQ(CPoint(dpi, dpi), view.LogicalToDevice(CPoint(100, 100)));
  EXPECT_EQ(CPoint(100, 100), view.DeviceToLogical(CPoint(dpi, dpi)));
}

TEST_F(BaseViewTest, HoverSelectsOnlyWhileNothingIsSelected) {
  Move(At(120, 120), 0);
  EXPECT_EQ(std::vector<CQVDrawObj*>{&first}, Selected());
  Move(At(350, 240), 0);  // over the second object: the selection stays
  EXPECT_EQ(std::vector<CQVDrawObj*>{&first}, Selected());
  // A move to the same point is ignored; an inactive view selects nothing.
  view.ClearSelection();
  view.OnActivateView(FALSE);
  Move(At(121, 121), 0);
  EXPECT_TRUE(Selected().empty());
  Press(At(121, 121));
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(Idle, view.m_nTrackMode);
}

TEST_F(BaseViewTest, ShiftAddsAndTheRubberBandAddsWhatItTouches) {
  view.AddObject(&far);
  Press(At(350, 240));
  Release(At(350, 240));
  EXPECT_EQ(std::vector<CQVDrawObj*>{&second}, Selected());
  Press(At(120, 120), MK_SHIFT);
  Release(At(120, 120));
  EXPECT_EQ((std::vector<CQVDrawObj*>{&second, &first}), Selected());
  // A press on empty space with Shift keeps the selection and starts a band;
  // the band adds every object it touches.
  Press(At(480, 280), MK_SHIFT);
  EXPECT_EQ(RubberBand, view.m_nTrackMode);
  Move(At(520, 320));
  Release(At(520, 320));
  EXPECT_EQ((std::vector<CQVDrawObj*>{&second, &first, &far}), Selected());
  // Without Shift a press on empty space clears it.
  Press(At(20, 20));
  EXPECT_TRUE(Selected().empty());
  Release(At(30, 30));
  EXPECT_TRUE(Selected().empty());
}

TEST_F(BaseViewTest, OnlyMovableObjectsMoveAndAHandleResizesTheSingleSelection) {
  Press(At(120, 120));
  Press(At(350, 240), MK_SHIFT);
  EXPECT_EQ(Moving, view.m_nTrackMode);
  Move(At(350 + 50, 240 + 50));
  Release(At(400, 290));
  EXPECT_EQ(CRect(150, 150, 350, 250), first.Rect());
  EXPECT_EQ(CRect(250, 150, 400, 250), second.Rect());  // not movable

  // The single selected object's top-left handle drags its corner.
  Press(At(20, 20));
  Release(At(20, 20));
  Press(At(200, 200));
  Release(At(200, 200));
  ASSERT_EQ(std::vector<CQVDrawObj*>{&first}, Selected());
  Press(At(151, 151));
  EXPECT_EQ(DraggingHandle, view.m_nTrackMode);
  EXPECT_EQ(1, view.m_nHitHandle);
  Move(At(100, 120));
  Release(At(100, 120));
  EXPECT_EQ(CRect(100, 120, 350, 250), first.Rect());
}

TEST_F(BaseViewTest, ADrawModeLastsForOnePressAndIsRefusedWhilePanning) {
  view.SendMessage(WM_COMMAND, 30097, 0);
  EXPECT_EQ(30097, view.m_nDrawMode);
  Press(At(20, 20));
  EXPECT_NE(RubberBand, view.m_nTrackMode);  // no band while drawing
  Release(At(40, 40));
  EXPECT_EQ(0, view.m_nDrawMode);

  int boxes = 0;
  platform::test::SetMessageBoxHandler([&](const std::string&, const std::string&, UINT) {
    ++boxes;
    return IDOK;
  });
  TestObject pane(RECT{0, 0, 10, 10}, PanState);
  view.activePane = &pane;
  view.SendMessage(WM_COMMAND, 30111, 0);
  view.activePane = nullptr;
  platform::test::SetMessageBoxHandler(nullptr);
  EXPECT_EQ(1, boxes);
  EXPECT_EQ(0, view.m_nDrawMode);
  view.SendMessage(WM_COMMAND, 30121, 0);  // not a tool
  EXPECT_EQ(0, view.m_nDrawMode);
}

TEST_F(BaseViewTest, CharactersGoToTheFrameOrTheObjects) {
  Press(At(120, 120));
  Release(At(120, 120));
  struct Case {
    UINT key;
    int objectAnswer;
    bool objectAsked;
    bool frameGets;
  } cases[] = {
      {'+', 0, false, false},                                                // dropped
      {96, 1, false, true},   {'a', 1, false, true}, {135, 1, false, true},  // straight to the frame
      {'A', 1, true, false},  {'A', 0, true, true},  {136, 0, true, true},
  };
  for (const Case& c : cases) {
    first.keys.clear();
    second.keys.clear();
    pageFrame.keys.clear();
    first.keyAnswer = c.objectAnswer;
    view.SendMessage(WM_CHAR, c.key, 1);
    EXPECT_EQ(c.objectAsked, !first.keys.empty()) << c.key;
    ASSERT_EQ(c.frameGets ? 1u : 0u, pageFrame.keys.size()) << c.key;
    if (c.frameGets) {
      EXPECT_EQ(UINT(WM_CHAR), pageFrame.keys[0].message) << c.key;
      EXPECT_EQ(c.key, pageFrame.keys[0].key) << c.key;
      EXPECT_EQ(ForwardedKeyData, pageFrame.keys[0].data) << c.key;
    }
  }
  // A selected object that does not answer leaves the others asked.
  first.keyAnswer = 0;
  second.keyAnswer = 2;
  second.keys.clear();
  pageFrame.keys.clear();
  view.SendMessage(WM_CHAR, 'B', 1);
  EXPECT_EQ(std::vector<UINT>{'B'}, second.keys);
  EXPECT_TRUE(pageFrame.keys.empty());
  // F10 goes to the objects, then to the frame as a key.
  second.keyAnswer = 0;
  view.SendMessage(WM_SYSKEYDOWN, VK_F10, 1);
  ASSERT_EQ(1u, pageFrame.keys.size());
  EXPECT_EQ(UINT(WM_KEYDOWN), pageFrame.keys[0].message);
}

TEST_F(BaseViewTest, AnAnswerReachesEveryObjectAndPaintingDrawsThem) {
  int notification = 0;
  view.SendMessage(RegisteredMessage(MessageId::CommData), 0, reinterpret_cast<LPARAM>(&notification));
  EXPECT_EQ(1, first.answers);
  EXPECT_EQ(1, second.answers);
  view.Invalidate();
  view.UpdateWindow();  // paints through the back buffer without failing
}

TEST_F(BaseViewTest, RedrawingAnObjectInvalidatesItsGrownAreaInsideTheDrawingArea) {
  parent.ShowWindow(SW_SHOW);
  view.ShowWindow(SW_SHOW);
  view.ValidateRect(nullptr);
  auto updated = [&] {
    CRect rect;
    view.GetUpdateRect(&rect, FALSE);
    view.ValidateRect(nullptr);
    return rect;
  };
  const CRect device = view.LogicalToDeviceRect(CRect(100, 100, 300, 200));
  view.RedrawObject(&first);
  EXPECT_EQ(CRect(device.left - 4, device.top - 4, device.right + 4, device.bottom + 4), updated());
  // Selected in the active view: room for the handles.
  view.SelectObject(&first, false);
  view.ValidateRect(nullptr);
  far.SetRect(RECT{1, 1, 2, 2}, nullptr);
  view.RedrawObject(&far);  // another rectangle, so the first is converted again
  view.ValidateRect(nullptr);
  view.RedrawObject(&first);
  EXPECT_EQ(CRect(device.left - 8, device.top - 9, device.right + 9, device.bottom + 8), updated());
  // The drawing area clips it: the free strip at the top.
  TestObject top{RECT{0, 0, 50, 50}, 0};
  view.m_dwViewStyle |= FreeTopStrip;
  view.RedrawObject(&top);
  EXPECT_EQ(20, updated().top);
  // A hidden object, or a hidden view, invalidates nothing.
  top.Show(0, nullptr);
  view.RedrawObject(&top);
  EXPECT_TRUE(updated().IsRectEmpty());
}

TEST_F(BaseViewTest, EnterClearsTheTypedInputOnlyWhenItReachesThePageFrame) {
  CViewCutPage current;
  ASSERT_TRUE(current.CreateView(&parent, CRect(0, 0, 100, 100), 2));
  RecordingFrameState state;
  state.currentPage = &current;
  RegisterPageFrame(&pageFrame, &state);
  auto type = [] {
    strcpy(GetTypedInput().text, "61");
    GetTypedInput().first = 3;
  };
  type();
  view.SendMessage(WM_KEYDOWN, VK_HOME, 1);  // another key keeps it
  EXPECT_STREQ("61", GetTypedInput().text);
  view.SendMessage(WM_KEYDOWN, VK_RETURN, 1);
  EXPECT_STREQ("", GetTypedInput().text);
  EXPECT_EQ(0, GetTypedInput().first);
  // an object that takes Enter keeps what was typed
  type();
  Press(At(120, 120));
  Release(At(120, 120));
  first.keyAnswer = 1;
  view.SendMessage(WM_KEYDOWN, VK_RETURN, 1);
  EXPECT_STREQ("61", GetTypedInput().text);
  UnregisterPageFrame(&pageFrame);
  GetTypedInput().Clear();
}

TEST_F(BaseViewTest, TheDrawModesShowTheirCursors) {
  const HCURSOR arrow = ::LoadCursor(nullptr, IDC_ARROW);
  struct Case {
    int mode;
    BOOL ends;
    LPCSTR cursor;  // null: left as it was
  } cases[] = {
      {1, TRUE, nullptr},        {2, TRUE, nullptr},        {4, TRUE, nullptr},        {3, FALSE, IDC_SIZEALL},
      {30095, FALSE, IDC_CROSS}, {30110, FALSE, IDC_CROSS}, {30111, FALSE, IDC_IBEAM}, {30094, FALSE, nullptr},
      {30112, FALSE, nullptr},   {0, FALSE, nullptr},
  };
  for (const Case& c : cases) {
    ::SetCursor(arrow);
    view.m_nDrawMode = c.mode;
    view.m_bFlag = 1;
    EXPECT_EQ(c.ends, view.SetDrawModeCursor(0, CPoint(10, 10))) << c.mode;
    EXPECT_EQ(c.cursor ? ::LoadCursor(nullptr, c.cursor) : arrow, ::GetCursor()) << c.mode;
    EXPECT_EQ(c.mode == 3 ? 0 : 1, view.m_bFlag) << c.mode;
  }
  view.m_nDrawMode = 0;
}

namespace {
class Bar : public CWnd {
 public:
  Bar(CWnd* parent, int height) {
    CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD, 0, 0, 600, height, parent->GetSafeHwnd(), 0);
  }
};
class BarView : public TestView {
 public:
  CWnd* side = nullptr;
  CWnd* companion = nullptr;
  CWnd* GetSideBar() override { return side; }
  CWnd* GetToolBarCompanion() override { return companion; }
};
CRect PlaceOf(CWnd* bar) {
  CRect rect;
  bar->GetWindowRect(&rect);
  bar->GetParent()->ScreenToClient(&rect);
  return rect;
}
}  // namespace

TEST_F(BaseViewTest, TheBarsAroundTheDrawingAreaTakeTheirRoom) {
  BarView bars;
  ASSERT_TRUE(bars.CreateView(&parent, CRect(0, 0, 600, 400), 3));
  Bar top(&bars, 20), side(&bars, 30), tools(&bars, 24), companion(&bars, 24);
  struct Case {
    bool top, topShown, side, tools, companion;
    uint32_t style;
    CRect draw;
    uint32_t styleAfter;
  } cases[] = {
      {false, false, false, false, false, 0x30, CRect(0, 0, 600, 400), 0x20},  // no tool bar: not shown
      {true, false, false, false, false, 0, CRect(0, 0, 600, 400), 0},         // a top bar that takes no room
      {true, true, false, false, false, 0, CRect(0, 20, 600, 400), 0},
      {true, true, true, false, false, SideBarAtTop, CRect(0, 50, 600, 400), SideBarAtTop},
      {false, false, true, false, false, 0, CRect(0, 0, 600, 370), 0},
      {false, false, false, true, false, ToolBarShown, CRect(0, 0, 600, 376), ToolBarShown},
      {false, false, false, true, false, ToolBarShown | ToolBarAtTop, CRect(0, 24, 600, 400),
       ToolBarShown | ToolBarAtTop},
      {false, false, false, true, false, 0, CRect(0, 0, 600, 400), 0},  // a hidden tool bar
      {true, true, false, true, false, ToolBarShown | FreeTopStrip, CRect(0, 40, 600, 376),
       ToolBarShown | FreeTopStrip},
  };
  for (const Case& c : cases) {
    bars.m_pTopBar = c.top ? &top : nullptr;
    bars.m_bTopBarShown = c.topShown;
    bars.side = c.side ? &side : nullptr;
    bars.m_pToolBar = c.tools ? &tools : nullptr;
    bars.m_dwViewStyle = c.style;
    CRect draw;
    bars.GetDrawRect(draw);
    EXPECT_EQ(c.draw, draw) << c.style << " " << c.top << c.side << c.tools;
    EXPECT_EQ(c.styleAfter, bars.m_dwViewStyle) << c.style;
  }
  // the layout: the top bar on top, the side bar under it, the tool bar at the top below them
  bars.m_pTopBar = &top;
  bars.side = &side;
  bars.m_pToolBar = &tools;
  bars.m_dwViewStyle = SideBarAtTop | ToolBarShown | ToolBarAtTop;
  bars.RelayoutToolBar();
  EXPECT_EQ(CRect(0, 0, 600, 20), PlaceOf(&top));
  EXPECT_EQ(CRect(0, 20, 600, 50), PlaceOf(&side));
  EXPECT_EQ(CRect(0, 50, 600, 74), PlaceOf(&tools));
  EXPECT_TRUE(tools.GetStyle() & WS_VISIBLE);
  // at the bottom: the side bar at the bottom, the tool bar shares its room with its companion
  bars.m_dwViewStyle = ToolBarShown;
  bars.companion = &companion;
  bars.RelayoutToolBar();
  EXPECT_EQ(CRect(0, 370, 600, 400), PlaceOf(&side));
  EXPECT_EQ(CRect(0, 376, 600, 388), PlaceOf(&companion));
  EXPECT_EQ(CRect(0, 388, 600, 400), PlaceOf(&tools));
}

namespace {
// A pane that records the line-study operations it is asked for, with a
// main price figure that keeps the studies.
class StudyPane : public CCutBase {
 public:
  StudyPane() {
    auto* figure = new CQVMinuteFigure();
    figure->SetObjectID(MainPriceFigureId, ObjectType::Free);
    AddFigure(figure);
  }
  int OnPaneCommand(CQVView*, int number, int flag) override {
    operations.push_back(number * 10 + flag);
    return 1;
  }
  std::vector<int> operations;
};
class StockView : public TestView {
 public:
  StockUserInfo* stock = nullptr;
  StockUserInfo* GetCurrentStock() override { return stock; }
};
}  // namespace

TEST_F(BaseViewTest, TheLineStudyCommandsAskTheActivePaneAndStoreWhatChanged) {
  TempProgramFolder program;
  StockView page;
  ASSERT_TRUE(page.CreateView(&parent, CRect(0, 0, 300, 200), 2));
  page.OnActivateView(TRUE);
  StudyPane pane;
  pane.Show(1, nullptr);
  page.activePane = &pane;
  StockUserInfo stock;
  stock.codeInfo.type = 0x6101;
  memcpy(stock.codeInfo.code, "AU9999", 6);
  page.stock = &stock;
  const CString path = static_cast<CQVMinuteFigure*>(pane.GetFigures()[0])->GetLineStudyPath(&stock);
  struct Case {
    UINT command;
    int operation;  // number × 10 + redraw flag; -1 none
    bool stores;
  } cases[] = {
      {30114, 41, false}, {30115, 31, true}, {30116, 0, false},  {30117, 10, false}, {30118, 20, true},
      {30119, -1, true},  {30120, 20, true}, {30121, -1, false}, {30124, -1, false},
  };
  for (const Case& c : cases) {
    pane.operations.clear();
    ::DeleteFileA(path);
    page.SendMessage(WM_COMMAND, c.command, 0);
    EXPECT_EQ(c.operation < 0 ? std::vector<int>{} : std::vector<int>{c.operation}, pane.operations) << c.command;
    EXPECT_EQ(c.stores, ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) << c.command;
  }
  // Without a current stock nothing is stored.
  ::DeleteFileA(path);
  page.stock = nullptr;
  page.SendMessage(WM_COMMAND, 30119, 0);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(path));
  page.stock = &stock;

  // The release of a study's own point and a key a selected study took
  // store the studies too; another key answer does not.
  TestObject study(RECT{10, 10, 60, 60}, Movable);
  page.AddObject(&study);
  page.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
  page.m_nHitHandle = LineStudyHandle;
  page.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(path));
  for (int answer : {2, 1}) {
    ::DeleteFileA(path);
    study.keyAnswer = answer;
    EXPECT_EQ(answer, page.DispatchKeyToObjects(VK_DELETE, 1, 0));
    EXPECT_EQ(answer == 1, ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) << answer;
  }
  page.RemoveAllObjects();
  page.activePane = nullptr;
}

namespace {
class Receiver : public LinePropertyReceiver {
 public:
  void OnLineProperties(int32_t id, const double* levels) override {
    ids.push_back(id);
    got.assign(levels, levels ? levels + LevelCount : levels);
  }
  std::vector<int32_t> ids;
  std::vector<double> got;
};
}  // namespace

TEST_F(BaseViewTest, ALinesPropertySheetGivesBackItsStyleThePositiveLevelsAndTellsTheReceiver) {
  LineStyleRecord style{2, 3, 0, 0x00FF00};
  double levels[LevelCount] = {0.382, 0.5};
  int32_t id = 7;
  Receiver receiver;
  const LinePropertyItem items[] = {{RedrawItem, &first, 0},
                                    {StyleItem, &style, sizeof style},
                                    {LineIdItem, &id, sizeof id},
                                    {LevelsItem, levels, sizeof levels},
                                    {UnusedItem, &id, 0},
                                    {ReceiverItem, &receiver, 0},
                                    {0, nullptr, 0}};
  // Without the settings' sheet nothing is shown and nothing changes.
  EXPECT_EQ(0, view.ShowLineProperties(items));
  EXPECT_EQ(3, style.width);
  EXPECT_TRUE(receiver.ids.empty());

  std::vector<LinePropertyValues> shown;
  bool ok = false;
  SetLinePropertySheet([&](CWnd* parent, LinePropertyValues& values) {
    EXPECT_EQ(&view, parent);
    shown.push_back(values);
    values.style = LineStyleRecord{1, 5, 0, 0x0000FF};
    const double edited[LevelCount] = {0, 0.618, -2, 1.5};
    memcpy(values.levels, edited, sizeof edited);
    return ok;
  });
  // Cancel changes nothing.
  EXPECT_EQ(0, view.ShowLineProperties(items));
  ASSERT_EQ(1u, shown.size());
  EXPECT_EQ(2, shown[0].style.penStyle);
  EXPECT_EQ(0x00FF00u, shown[0].style.colour);
  EXPECT_TRUE(shown[0].hasLevels);
  EXPECT_EQ(0.5, shown[0].levels[1]);
  EXPECT_EQ(3, style.width);
  EXPECT_EQ(0.382, levels[0]);
  // OK: the style back, the positive levels first, the receiver told.
  ok = true;
  EXPECT_EQ(0, view.ShowLineProperties(items));
  EXPECT_EQ(5, style.width);
  EXPECT_EQ(0x0000FFu, style.colour);
  const std::vector<double> expected{0.618, 1.5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(expected, std::vector<double>(levels, levels + LevelCount));
  EXPECT_EQ(std::vector<int32_t>{7}, receiver.ids);
  EXPECT_EQ(expected, receiver.got);
  // A line without levels: no level page, the receiver gets none.
  const LinePropertyItem plain[] = {
      {StyleItem, &style, sizeof style}, {LineIdItem, &id, sizeof id}, {ReceiverItem, &receiver, 0}, {0, nullptr, 0}};
  EXPECT_EQ(0, view.ShowLineProperties(plain));
  EXPECT_FALSE(shown.back().hasLevels);
  EXPECT_EQ(2u, receiver.ids.size());
  EXPECT_TRUE(receiver.got.empty());
  SetLinePropertySheet(nullptr);
}

namespace {
class Splitter : public CSplitterWnd {
 public:
  Splitter(CWnd* parent) { CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD, CRect(0, 0, 100, 100), parent, 9); }
};
}  // namespace

TEST_F(BaseViewTest, AViewKnowsWhetherItIsEmbeddedAndInWhichSplitView) {
  EXPECT_FALSE(view.IsEmbeddedView());
  EXPECT_FALSE(view.IsInSplitView());
  view.m_dwViewStyle |= 0x2;
  EXPECT_TRUE(view.IsEmbeddedView());
  view.m_dwViewStyle &= ~0x2u;

  // A page inside a split view, below a splitter of that view.
  CQVSplitViewBase unit;
  ASSERT_TRUE(unit.CreateView(&parent, CRect(0, 0, 300, 200), 3));
  CViewCutPage direct, deeper;
  ASSERT_TRUE(direct.CreateView(&unit, CRect(0, 0, 100, 100), 4));
  Splitter bars(&unit);
  ASSERT_TRUE(deeper.CreateView(&bars, CRect(0, 0, 100, 100), 5));
  EXPECT_TRUE(direct.IsInSplitView());
  EXPECT_TRUE(direct.IsEmbeddedView());
  EXPECT_EQ(&unit, direct.GetSplitViewParent());
  EXPECT_FALSE(deeper.IsInSplitView());
  EXPECT_TRUE(deeper.IsEmbeddedView());  // a splitter inside a base view
  EXPECT_EQ(&unit, deeper.GetSplitViewParent());
  EXPECT_TRUE(unit.IsEmbeddedView());
  EXPECT_EQ(nullptr, view.GetSplitViewParent());  // not a page view
  // A splitter whose parent is no view embeds nothing.
  Splitter loose(&parent);
  TestView inLoose;
  ASSERT_TRUE(inLoose.CreateView(&loose, CRect(0, 0, 50, 50), 6));
  EXPECT_FALSE(inLoose.IsEmbeddedView());
  for (CWnd* w : std::initializer_list<CWnd*>{&inLoose, &deeper, &direct, &bars, &loose, &unit}) w->DestroyWindow();
}

TEST_F(BaseViewTest, AViewMenuIsTrackedForItsOwnerAndDrawingNowPaintsAtOnce) {
  EXPECT_FALSE(view.TrackViewMenu(nullptr, &view));
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.AppendMenu(MF_STRING, 30116, "属性");
  EXPECT_FALSE(view.TrackViewMenu(&menu, nullptr));
  CMenu* tracked = nullptr;
  int idles = 0;
  platform::test::SetModalHandler([&](HWND) {
    if (idles++ == 0) {
      tracked = CQVBaseView::TrackedMenu();
    }
    ::EndMenu();
  });
  EXPECT_TRUE(view.TrackViewMenu(&menu, &view));
  platform::test::SetModalHandler(nullptr);
  EXPECT_EQ(&menu, tracked);
  EXPECT_EQ(nullptr, CQVBaseView::TrackedMenu());
  menu.DestroyMenu();

  // Drawing now draws every visible object into the given bitmap.
  CBitmap bitmap;
  const int before = first.draws;
  EXPECT_TRUE(view.DrawNow(&bitmap));
  EXPECT_EQ(before + 1, first.draws);
  BITMAP info{};
  ASSERT_TRUE(bitmap.GetBitmap(&info));
  EXPECT_EQ(600, info.bmWidth);
  EXPECT_EQ(400, info.bmHeight);
}

TEST_F(BaseViewTest, APaintThatMissesTheDrawingAreaDrawsNothing) {
  view.m_dwViewStyle |= FreeTopStrip;  // the top 20 pixels are no drawing area
  parent.ShowWindow(SW_SHOWNA);
  platform::test::Pump();
  const int before = first.draws;
  CRect strip(0, 0, 200, 15);
  view.InvalidateRect(&strip, FALSE);
  view.UpdateWindow();
  EXPECT_EQ(before, first.draws);
  CRect inside(0, 30, 200, 60);
  view.InvalidateRect(&inside, FALSE);
  view.UpdateWindow();
  EXPECT_EQ(before + 1, first.draws);
  parent.ShowWindow(SW_HIDE);
}

TEST_F(BaseViewTest, TheMoveShowsTheHandleCursorsAndTheHandsWhilePanning) {
  const HCURSOR arrow = ::LoadCursor(nullptr, IDC_ARROW);
  const HCURSOR corner = ::LoadCursor(nullptr, IDC_SIZENWSE);
  // the single selection: the first object, its top-left handle at 100, 100
  Press(At(120, 120));
  Release(At(120, 120));
  ASSERT_EQ(std::vector<CQVDrawObj*>{&first}, Selected());
  ::SetCursor(nullptr);
  Move(At(101, 101), 0);  // over the top-left handle
  EXPECT_EQ(corner, ::GetCursor());
  Move(At(130, 130), 0);  // inside, no handle
  EXPECT_EQ(arrow, ::GetCursor());
  // dragging the handle keeps its cursor
  Press(At(101, 101));
  ASSERT_EQ(DraggingHandle, view.m_nTrackMode);
  ::SetCursor(arrow);
  Move(At(90, 95));
  EXPECT_EQ(corner, ::GetCursor());
  Release(At(90, 95));

  // Panning: the closed hand with one button, else the open one (the
  // system's, as the program carries no hand cursors); without a held
  // handle nothing moves.
  TestObject pane(RECT{0, 0, 10, 10}, PanState);
  view.activePane = &pane;
  view.m_nHitHandle = 0;
  const CRect before = first.Rect();
  Move(At(200, 150), MK_LBUTTON);
  EXPECT_EQ(::LoadCursor(nullptr, IDC_SIZEALL), ::GetCursor());
  Move(At(210, 150), MK_LBUTTON | MK_SHIFT);
  EXPECT_EQ(::LoadCursor(nullptr, IDC_HAND), ::GetCursor());
  EXPECT_EQ(before, first.Rect());
  view.activePane = nullptr;
}

// The view is drawn on the chart background of the colour settings, and a
// changed colour is there at the next drawing.
TEST_F(BaseViewTest, TheViewIsDrawnOnTheChartBackgroundOfTheColourSettings) {
  if (!GetPublicData()->GetColorItem(4)) GetPublicData()->InitProperties();
  ColorProperty* background = GetPublicData()->GetColorItem(4);
  ASSERT_NE(nullptr, background);
  const COLORREF kept = background->colour;
  for (COLORREF colour : {RGB(0, 0, 160), RGB(240, 240, 224), RGB(0, 0, 0)}) {
    background->colour = colour;
    CBitmap bitmap;
    ASSERT_TRUE(view.DrawNow(&bitmap));
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    CBitmap* old = memory.SelectObject(&bitmap);
    for (CPoint cell : {CPoint(2, 2), CPoint(590, 390), CPoint(300, 5)})
      EXPECT_EQ(colour, memory.GetPixel(cell)) << cell.x << "," << cell.y;
    memory.SelectObject(old);
  }
  background->colour = kept;
}
