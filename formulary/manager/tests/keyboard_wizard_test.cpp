// Requests 0x500 and 0x600: the keyboard wizard the tools install is made,
// fed, primed with the typed character, placed against the host's rectangle
// and shown; without an installed wizard both answer 0.
#include <gtest/gtest.h>

#include <vector>

#include "formulary/engine/LineRecords.h"
#include "formulary/manager/KeyboardWizard.h"
#include "formulary/manager/tests/own_library.h"
#include "platform/idtable.h"

namespace {

// A recording wizard: a hidden 200 x 150 pop-up.
class RecordingWizard : public IKeyboardWizard, public CWnd {
 public:
  // The library creates the wizard through the factory, so a test has no pointer of its own. The
  // constructor leaves the newest instance here, and takes its style from nextStyle, which must
  // therefore be set before the request that makes the wizard.
  static RecordingWizard* last;
  static DWORD nextStyle;
  explicit RecordingWizard(HWND host) : host_(host) {
    CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 200, 150, nullptr, nullptr);
    style_ = nextStyle;
    last = this;
  }
  ~RecordingWizard() override {
    // The window is destroyed in the derived destructor, while the WindowProc override and the
    // vector it writes to still exist. By the time the base destructor runs, both are gone.
    DestroyWindow();
    // The pointer is cleared only if it still names this object, because a newer wizard may have
    // been made before this one is deleted.
    if (last == this) last = nullptr;
  }
  HWND Window() const override { return m_hWnd; }
  DWORD Style() const override { return style_; }
  void* List() override { return &list_; }
  void ClearTyped() override { cleared++; }
  void SetReportWindow(HWND window) override { reportTo = window; }
  // Value and request code go into two parallel vectors, so entry i of both belongs to the same
  // call.
  void Feed(intptr_t value, const ExpressRequest& request) override {
    fed.push_back(value);
    fedCodes.push_back(request.m_wCode);
  }

  HWND host_;
  DWORD style_ = 0x220;
  int list_ = 0;
  int cleared = 0;
  HWND reportTo = nullptr;
  std::vector<intptr_t> fed;
  std::vector<WORD> fedCodes;
  std::vector<std::pair<WPARAM, LPARAM>> chars;

 protected:
  // The typed character arrives as a window message and not through the interface. It is recorded
  // and then still passed on to the base class.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kMsgKeyboardChar) chars.push_back({wParam, lParam});
    return CWnd::WindowProc(message, wParam, lParam);
  }
};
RecordingWizard* RecordingWizard::last = nullptr;
DWORD RecordingWizard::nextStyle = 0x220;

IKeyboardWizard* MakeRecordingWizard(HWND host) { return new RecordingWizard(host); }

class KeyboardWizardRequests : public OwnLibraryTest {
 protected:
  // A fatal assertion inside the helper only returns from the helper. The wrapper makes SetUp stop
  // as well, so that no test runs without an opened library.
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenOwnLibrary("wizard")); }
  void TearDown() override {
    // The factory and nextStyle are not members of the fixture, so they outlive the test and have
    // to be put back for the next one.
    InstallKeyboardWizardFactory(nullptr);
    RecordingWizard::nextStyle = 0x220;
    OwnLibraryTest::TearDown();
  }
  // The request travels as an address in an integer parameter. It lives on this stack frame, so
  // whoever handles it must copy what is to be kept before the call returns.
  intptr_t Request(WORD code, intptr_t arg, void* text = nullptr, void* object = nullptr) {
    ExpressRequest request;
    request.Init(code);
    request.m_pFirst = text;
    request.m_pSecond = object;
    return QelOpenExpress(arg, reinterpret_cast<intptr_t>(&request));
  }
};

// The 0x600 request carries a text and a position with a set flag, so its answer of 0 comes from
// the absent wizard and not from an empty request.
TEST_F(KeyboardWizardRequests, WithoutAnInstalledWizardBothRequestsAnswerZero) {
  CString text("6");
  KeyboardPosition position;
  position.left = 100;
  position.flags = KeyboardPosition::LEFT;
  EXPECT_EQ(0, Request(0x500, 7));
  EXPECT_EQ(0, Request(0x600, SW_SHOW, &text, &position));
  EXPECT_EQ(nullptr, Library().keyboardWizard.get());
}

TEST_F(KeyboardWizardRequests, FeedingMakesTheWizardOnceAndShowingPrimesPlacesAndShowsIt) {
  InstallKeyboardWizardFactory(MakeRecordingWizard);
  // The factory is already installed here, so the order of the requests matters: showing before
  // the first feed answers 0, and only a feed creates the wizard.
  EXPECT_EQ(0, Request(0x600, SW_SHOW)) << "0x600 makes no wizard";
  EXPECT_EQ(0, Request(0x500, 7));
  // A second code of the same family is fed to the existing wizard. The code reaches the wizard
  // unchanged, which is how it can tell 0x500 from 0x501.
  EXPECT_EQ(0, Request(0x501, 8));
  RecordingWizard* wizard = RecordingWizard::last;
  ASSERT_NE(nullptr, wizard);
  EXPECT_EQ(wizard, Library().keyboardWizard.get()) << "one wizard";
  EXPECT_EQ((std::vector<intptr_t>{7, 8}), wizard->fed);
  EXPECT_EQ((std::vector<WORD>{0x500, 0x501}), wizard->fedCodes);
  EXPECT_FALSE(::IsWindowVisible(wizard->m_hWnd));

  CWnd report;
  report.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
  CString text("6");
  KeyboardPosition position;
  position.left = 300;
  position.top = 200;
  position.right = 700;
  position.bottom = 600;
  // The record carries the report window as an id and not as a handle. The library has to turn it
  // back, since the wizard is expected to receive the handle itself.
  position.window = platform::IdOf(report.m_hWnd);
  position.flags = KeyboardPosition::RIGHT | KeyboardPosition::BOTTOM;
  EXPECT_EQ(reinterpret_cast<intptr_t>(wizard->m_hWnd), Request(0x600, SW_SHOW, &text, &position));
  EXPECT_EQ(1, wizard->cleared) << "shown from hidden with a plain character: the typed text starts again";
  ASSERT_EQ(1u, wizard->chars.size());
  EXPECT_EQ(WPARAM('6'), wizard->chars[0].first);
  EXPECT_EQ(reinterpret_cast<LPARAM>(wizard->List()), wizard->chars[0].second);
  EXPECT_EQ(report.m_hWnd, wizard->reportTo);
  CRect rect;
  wizard->GetWindowRect(&rect);
  // The wizard keeps its 200 x 150 size: left is 700 - 200 = 500 and top is 600 - 150 = 450. The
  // record's own left and top, 300 and 200, play no part with these two flags.
  EXPECT_EQ(CRect(500, 450, 700, 600), rect) << "the wizard's corner at the rectangle's bottom right";
  EXPECT_TRUE(::IsWindowVisible(wizard->m_hWnd));
  EXPECT_EQ(0, memcmp(&position, &Library().keyboardPosition, sizeof position)) << "the record is kept";

  // While it is visible a further character is only passed on.
  CString more("0");
  // The wizard is visible now, so the count of clears stays at 1 while the character count rises
  // to 2. A null position is accepted here too.
  Request(0x600, SW_SHOW, &more, nullptr);
  EXPECT_EQ(1, wizard->cleared);
  EXPECT_EQ(2u, wizard->chars.size());
  report.DestroyWindow();
  platform::ReleaseId(report.m_hWnd);
}

TEST_F(KeyboardWizardRequests, AFixedWizardOrARecordAtTheOriginStaysWhereItIs) {
  // The two rounds reach the same result for different reasons: the first wizard has the fixed
  // style, the second a record whose left and top are both 0.
  for (DWORD style : {DWORD(0x220 | kKeyboardFixedPosition), DWORD(0x220)}) {
    RecordingWizard::nextStyle = style;
    InstallKeyboardWizardFactory(MakeRecordingWizard);
    Request(0x500, 0);
    RecordingWizard* wizard = RecordingWizard::last;
    ASSERT_NE(nullptr, wizard);
    KeyboardPosition position;
    position.right = 700;
    position.bottom = 600;
    position.flags = KeyboardPosition::RIGHT | KeyboardPosition::BOTTOM;
    // In the fixed round a left of 300 takes the record away from the origin, so only the style
    // can hold the wizard in place. In the other round the right and bottom edges alone would have
    // moved it to 500, 450.
    if (style & kKeyboardFixedPosition) position.left = 300;  // placed, but fixed
    Request(0x600, SW_SHOWNA, nullptr, &position);
    CRect rect;
    wizard->GetWindowRect(&rect);
    EXPECT_EQ(CRect(0, 0, 200, 150), rect) << std::hex << style;
    EXPECT_EQ(0, wizard->cleared) << "not SW_SHOW: the typed text stays";
    EXPECT_TRUE(wizard->chars.empty()) << "no text, no character";
    // Dropping the wizard makes the next round's feed create a new one, which picks up that
    // round's style.
    Library().keyboardWizard.reset();
  }
}

// Each flag moves one axis and leaves the other as it was. A result that would start below 0 is
// shifted to 0 with its size kept: a right edge of 120 gives 120 - 200 = -80, so the wizard spans
// 0 to 200, and a bottom edge of 100 gives -50, so it spans 0 to 150. Without flags the current
// rectangle comes back.
TEST(KeyboardWizardPlacement, EachFlagKeepsTheWizardsSizeAgainstOneEdge) {
  const CRect current(10, 20, 210, 170);  // 200 x 150
  struct Case {
    uint32_t flags;
    int left, top, right, bottom;
    CRect expected;
  } cases[] = {
      {KeyboardPosition::LEFT, 50, 60, 0, 0, CRect(50, 20, 250, 170)},
      {KeyboardPosition::LEFT, -5, 60, 0, 0, CRect(0, 20, 200, 170)},
      {KeyboardPosition::TOP, 50, 60, 0, 0, CRect(10, 60, 210, 210)},
      {KeyboardPosition::LEFT | KeyboardPosition::TOP, 50, 60, 0, 0, CRect(50, 60, 250, 210)},
      {KeyboardPosition::RIGHT, 1, 1, 500, 0, CRect(300, 20, 500, 170)},
      {KeyboardPosition::RIGHT, 1, 1, 120, 0, CRect(0, 20, 200, 170)},
      {KeyboardPosition::BOTTOM, 1, 1, 0, 400, CRect(10, 250, 210, 400)},
      {KeyboardPosition::BOTTOM, 1, 1, 0, 100, CRect(10, 0, 210, 150)},
      {0, 50, 60, 500, 400, current},
  };
  for (const Case& c : cases) {
    KeyboardPosition position;
    position.flags = c.flags;
    position.left = c.left;
    position.top = c.top;
    position.right = c.right;
    position.bottom = c.bottom;
    EXPECT_EQ(c.expected, PlaceKeyboardWizard(current, position)) << c.flags << " " << c.left << "," << c.right;
  }
}

}  // namespace
