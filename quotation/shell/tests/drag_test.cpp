// "Compile Drag Data" in a page frame of a main frame: the first stage
// decides by the class of the frame's page view (named as the page views
// name theirs) and the second hands the drag to that view.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "formulary/engine/LineRecords.h"
#include "quotation/chart/ChartView.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/FrameServices.h"
#include "quotation/shell/WizardInput.h"
#include "quotation/shell/tests/main_frame_fixture.h"
#include "quotation/shell/tests/page_view_fixture.h"

using namespace qshell;

namespace {

using shelltest::NamedViewClass;
using DropTestView = shelltest::RecordingPageView;

// A page frame that records its commands.
class DropTestFrame : public CChildFrame {
 public:
  // Holds the low word of each command's WPARAM in order of arrival. The tests compare the whole
  // vector, so one extra command fails them.
  std::vector<UINT> commands;

 protected:
  // Answers TRUE without calling the base class, so a recorded command counts as handled and no
  // handler of CChildFrame runs for it.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    commands.push_back(UINT(LOWORD(wParam)));
    return TRUE;
  }
};

// Builds a drag record from its parts: the tests pass an empty name for a bare instrument, or type
// 0 with an empty code for a bare name.
CompileDragData DragTestDragOf(const char* name, short type, const char* code) {
  CompileDragData record;
  record.SetName(name);
  CodeInfo info{};
  info.type = type;
  // At most six bytes are copied and no terminator; after a shorter code the zeros of info{}
  // remain, and "" copies nothing.
  memcpy(info.code, code, strlen(code) < 6 ? strlen(code) : 6);
  SetDragRecordCode(record, info);
  return record;
}

// Whether a shown window of the program, or a child of one, holds the text.
bool ShownWindowHolds(const char* text) {
  // The callbacks capture nothing, so text and result travel through the LPARAM. A local is enough
  // because EnumWindows returns only after its last callback.
  struct Search {
    const char* text;
    bool found;
  } search = {text, false};
  ::EnumWindows(
      [](HWND top, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        if (!::IsWindowVisible(top)) return TRUE;
        char buffer[256] = {0};
        ::GetWindowText(top, buffer, sizeof buffer);
        if (strcmp(buffer, s->text) == 0) s->found = true;
        if (!s->found)
          ::EnumChildWindows(
              top,
              [](HWND child, LPARAM inner) -> BOOL {
                auto* t = reinterpret_cast<Search*>(inner);
                char text[256] = {0};
                ::GetWindowText(child, text, sizeof text);
                if (strcmp(text, t->text) == 0) t->found = true;
                // FALSE ends the child walk at the first match. The hit is written to the same
                // Search, so the outer callback then ends its walk too.
                return !t->found;
              },
              data);
        return !s->found;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Each test opens a page first, since Drag sends to whatever frame_ points at, and destroys that
// frame before it opens the next.
class DragDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main_ = shelltest::StartMainFrame(app_, FrameHooks(), boxes_);
    ASSERT_NE(nullptr, main_);
  }
  void TearDown() override { shelltest::StopMainFrame(app_, main_); }
  // A page frame whose page view has the class name.
  DropTestView* OpenPage(CRuntimeClass* named) {
    // Replaces the pointer to the page opened before, so that page must have been destroyed by
    // then; nothing in the fixture deletes a frame.
    frame_ = new DropTestFrame;
    FramePage record;
    record.name = "拖放";
    EXPECT_TRUE(frame_->CreatePageFrame(main_, record));
    auto* view = new DropTestView(named);
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value.
    EXPECT_TRUE(view->CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), frame_, 1));
    // The fixture owns the view object, so what it recorded can be read until the test ends, while
    // its window is a child of the frame and goes with it.
    views_.emplace_back(view);
    return view;
  }
  // SendMessage returns after the frame has handled the drag, so the view's records can be checked
  // at once and the record need only live for the call.
  LRESULT Drag(int action, const void* record) {
    return frame_->SendMessage(RegisteredMessage(MessageId::CompileDragData), WPARAM(action),
                               reinterpret_cast<LPARAM>(record));
  }

  CWinApp app_;
  CMainFrame* main_ = nullptr;
  DropTestFrame* frame_ = nullptr;
  std::vector<std::string> boxes_;
  std::vector<std::unique_ptr<DropTestView>> views_;
};

TEST_F(DragDataTest, AFormulaGoesToAPageViewWithPanesOrOfAChartKindOnlyAndItsAnswerIsTheFrames) {
  CRuntimeClass cut = NamedViewClass("CViewCutPage"), tabs = NamedViewClass("CQVTabManagerView"),
                menu = NamedViewClass("CViewMenuPage");
  CRuntimeClass report = NamedViewClass("CViewReport");
  // The class chain is linked by hand. Report and tabs both get cut as base, yet only report takes
  // the formula, so descent from cut alone does not decide.
  report.m_pBaseClass = &cut;
  tabs.m_pBaseClass = &cut;
  int formula = 0;
  // viewAnswer is what the view would reply, reached how many drags it should get, result what the
  // frame returns. With {&cut, 0, 1, 0} the drag arrives and the view's 0 comes back; with {&menu,
  // 1, 0, 0} the view is not asked, so its 1 never shows.
  struct Case {
    CRuntimeClass* named;
    LRESULT viewAnswer;
    size_t reached;
    LRESULT result;
  } cases[] = {{&cut, 1, 1, 1}, {&report, 1, 1, 1}, {&cut, 0, 1, 0}, {&menu, 1, 0, 0}, {&tabs, 1, 0, 0}};
  for (const Case& c : cases) {
    DropTestView* view = OpenPage(c.named);
    view->dragAnswer = c.viewAnswer;
    EXPECT_EQ(c.result, Drag(DragAction::ToPanes, &formula)) << c.named->m_lpszClassName;
    // Fatal on a mismatch, because drags[0] is read next.
    ASSERT_EQ(c.reached, view->drags.size()) << c.named->m_lpszClassName;
    if (c.reached) {
      EXPECT_EQ(WPARAM(DragAction::ToPanes), view->drags[0].first);
      EXPECT_EQ(reinterpret_cast<LPARAM>(&formula), view->drags[0].second);
    }
    frame_->DestroyWindow();
  }
  // the library's formulas (the manager tree's drop among them) go on to a
  // page of a chart kind only; its view mode alone makes no chart
  const struct {
    int pageType, viewMode;
    bool reached;
  } kinds[] = {{0, 0, false}, {0, 4, false}, {3, 0, true}, {4, 0, true}, {5, 0, true}, {6, 4, false}};
  for (int action : {DragAction::Formula, DragAction::FormulaOther})
    for (const auto& k : kinds) {
      SCOPED_TRACE(testing::Message() << action << " page " << k.pageType << " mode " << k.viewMode);
      DropTestView* view = OpenPage(&cut);
      // The view's class is cut in all these cases, so the page type is what separates them: 3, 4
      // and 5 pass, while 0 and 6 do not, even with view mode 4.
      view->SetPageType(k.pageType);
      view->SetViewMode(k.viewMode);
      // The answer is 0 whether or not the view was reached, so the recorded drags have to tell
      // the cases apart.
      EXPECT_EQ(0, Drag(action, &formula));
      ASSERT_EQ(k.reached ? 1u : 0u, view->drags.size());
      if (k.reached) {
        EXPECT_EQ(WPARAM(action), view->drags[0].first);
        EXPECT_EQ(reinterpret_cast<LPARAM>(&formula), view->drags[0].second);
      }
      frame_->DestroyWindow();
    }
}

TEST_F(DragDataTest, ACodeBecomesThePageViewsRequestAndEnterAndTheLineStudyNumberOpensItsBar) {
  CRuntimeClass cut = NamedViewClass("CViewCutPage"), detail = NamedViewClass("CViewDetail");
  detail.m_pBaseClass = &cut;
  for (CRuntimeClass* named : {&cut, &detail}) {
    DropTestView* view = OpenPage(named);
    CompileDragData record = DragTestDragOf("", 0x1101, "600001");
    EXPECT_EQ(1, Drag(DragAction::ShowCode, &record)) << named->m_lpszClassName;
    EXPECT_STREQ("600001", view->GetDisplayRequest()->code.GetCode());
    EXPECT_EQ(0x1101, view->GetDisplayRequest()->code.type);
    ASSERT_EQ(1u, view->keys.size());
    EXPECT_EQ(WPARAM(VK_RETURN), view->keys[0].first);
    EXPECT_EQ(LPARAM(DragAction::ShowCode), view->keys[0].second);
    // "09" is the line-study bar's number: the frame's command, nothing to the view
    CompileDragData study = DragTestDragOf("09", 0x1101, "600001");
    // This record carries the code 600001 as well, but its name "09" wins: the answer is 0 and the
    // key count stays at 1.
    EXPECT_EQ(0, Drag(DragAction::ShowCode, &study));
    // The exact comparison also shows that the plain code dragged before sent the frame no
    // command.
    EXPECT_EQ(std::vector<UINT>{UINT(LineStudyBar)}, frame_->commands);
    EXPECT_EQ(1u, view->keys.size());
    frame_->DestroyWindow();
  }
}

// A page view that notes the typed input when a key reaches it.
class TypedInputView : public DropTestView {
 public:
  using DropTestView::DropTestView;
  std::vector<std::string> typed;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Copies the text while the key is being handled, before the base class sees it; once the drag
    // has returned the text is empty.
    if (message == WM_KEYDOWN) typed.push_back(GetTypedInput().text);
    return DropTestView::WindowProc(message, wParam, lParam);
  }
};

// The keyboard wizard's choice is the typed input while the page takes it
// (as its Enter): a shortcut number's text for a report page, read once;
// the chosen instrument stays for a lookup without a code.
TEST_F(DragDataTest, TheWizardsChoiceIsTheTypedInputWhileThePageTakesIt) {
  CRuntimeClass cut = NamedViewClass("CViewCutPage"), report = NamedViewClass("CViewReport");
  report.m_pBaseClass = &cut;
  // Set up by hand because OpenPage makes a plain DropTestView; frame_ must still be set for Drag.
  frame_ = new DropTestFrame;
  FramePage page;
  page.name = "报价";
  ASSERT_TRUE(frame_->CreatePageFrame(main_, page));
  auto* view = new TypedInputView(&report);
  ASSERT_TRUE(view->CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), frame_, 1));
  views_.emplace_back(view);
  CompileDragData shortcut = DragTestDragOf("06", 0, "");
  Drag(DragAction::ShowCode, &shortcut);
  ASSERT_EQ(std::vector<std::string>{"06"}, view->typed);
  EXPECT_STREQ("", GetTypedInput().text) << "read once";
  CompileDragData instrument = DragTestDragOf("", 0x1101, "600001");
  Drag(DragAction::ShowCode, &instrument);
  // The instrument's Enter also reaches the view, but with no text, hence the second, empty entry.
  EXPECT_EQ((std::vector<std::string>{"06", ""}), view->typed);
  CodeInfo kept{};
  memcpy(&kept, &GetTypedInput().first, sizeof kept);
  EXPECT_STREQ("600001", kept.GetCode());
  frame_->DestroyWindow();
}

TEST_F(DragDataTest, ABlockIsShownAsABlockReportAnUnknownIndexCodeIsRefusedAndATipTextShows) {
  CRuntimeClass cut = NamedViewClass("CViewCutPage");
  DropTestView* view = OpenPage(&cut);
  CompileDragData block = DragTestDragOf("有色金属", 0, "");
  EXPECT_EQ(1, Drag(DragAction::Block, &block));
  ASSERT_EQ(1u, view->shown.size());
  EXPECT_EQ(130, view->shown[0].kind);
  EXPECT_EQ(0x8200u, view->shown[0].flags) << "no user block of that name";
  EXPECT_EQ(CString("有色金属"), view->shown[0].GetName());
  EXPECT_EQ(1, view->showValues[0]);
  CompileDragData unknown = DragTestDragOf("", 0x1100, "999999");
  // An unknown code and a null record both give -1, and neither sends the view a key.
  EXPECT_EQ(-1, Drag(DragAction::IndexCode, &unknown));
  EXPECT_EQ(-1, Drag(DragAction::IndexCode, nullptr));
  EXPECT_TRUE(view->keys.empty());
  // a text of the data-tip action shows in the floating tip
  CompileDragData tip = DragTestDragOf("拖放的提示", 0, "");
  // Checked before the drag, so that the match afterwards can only come from the tip.
  EXPECT_FALSE(ShownWindowHolds("拖放的提示"));
  EXPECT_EQ(0, Drag(DragAction::DataTip, &tip));
  EXPECT_TRUE(ShownWindowHolds("拖放的提示"));
  frame_->DestroyWindow();
}

// Windows hands out WM_QUIT only once no posted messages are left, so command 30023 runs first and
// the call then returns the exit code 5.
TEST_F(DragDataTest, TheAllMessagesCallRunsTheQueueToTheQuitAndLeavesTheQuitForTheThreadsLoop) {
  CRuntimeClass cut = NamedViewClass("CViewCutPage");
  OpenPage(&cut);
  frame_->PostMessage(WM_COMMAND, 30023);
  ::PostQuitMessage(5);
  EXPECT_EQ(5, frame_->SendMessage(RegisteredMessage(MessageId::AllMsgData), 0, 0));
  EXPECT_EQ(std::vector<UINT>{30023u}, frame_->commands) << "the queue ran";
  MSG quit = {};
  // PM_REMOVE also takes the quit out of the queue, so it can't end a message loop that runs later
  // on this thread.
  ASSERT_TRUE(::PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit is there again";
  EXPECT_EQ(5u, quit.wParam);
  frame_->DestroyWindow();
}

}  // namespace
