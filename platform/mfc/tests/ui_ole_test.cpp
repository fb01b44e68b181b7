// Drag and drop between two windows with the test interface's mouse, and
// data sources and objects on the clipboard.
#include <gtest/gtest.h>

#include <afxdlgs.h>
#include <afxole.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "probe/probe_target.h"

using namespace platform::test;

namespace {

using oleprobe::BlockText;
using oleprobe::TextBlock;

// Registering the same name gives the same id throughout the session, and registered ids lie in
// 0xC000 to 0xFFFF, so the casts to the 16-bit CLIPFORMAT below lose nothing.
const UINT kQuoteFormat = RegisterClipboardFormat("Quotation Row");

// Logs each callback; asks for a copy with Ctrl held, a move otherwise.
class CLogTarget : public COleDropTarget {
 public:
  std::vector<std::string> log;
  std::string dropped, droppedRow;
  DROPEFFECT answer = DROPEFFECT_MOVE;  // what a plain drag asks for
  bool useDropEx = false;
  // A refusing target refuses even with Ctrl held, as NONE is tested first. The answer takes no
  // account of what the source allows: for a copy-only source a plain drag still gets MOVE from
  // here, and the framework has to settle on the copy.
  DROPEFFECT want(DWORD keys) const {
    return answer == DROPEFFECT_NONE ? DROPEFFECT_NONE : (keys & MK_CONTROL) ? DROPEFFECT_COPY : answer;
  }
  static std::string at(CPoint p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
  DROPEFFECT OnDragEnter(CWnd*, COleDataObject* d, DWORD keys, CPoint p) override {
    // The " text" suffix shows that the data object can already be queried on entering, before
    // anything is dropped.
    log.push_back("enter " + at(p) + (d->IsDataAvailable(CF_TEXT) ? " text" : ""));
    return want(keys);
  }
  DROPEFFECT OnDragOver(CWnd*, COleDataObject*, DWORD keys, CPoint p) override {
    // Consecutive overs collapse into one entry, since the number of OnDragOver calls depends on
    // how often the drag loop turns. Tests can then expect exactly "enter, over, drop".
    if (log.empty() || log.back().compare(0, 4, "over") != 0) log.push_back("over");
    return want(keys);
  }
  void OnDragLeave(CWnd*) override { log.push_back("leave"); }
  // The effect is logged as a number: copy is 1 and move is 2, so a move dropped at client point
  // (57,42) reads "drop 2 57,42".
  BOOL OnDrop(CWnd*, COleDataObject* d, DROPEFFECT e, CPoint p) override {
    log.push_back("drop " + std::to_string(e) + " " + at(p));
    HGLOBAL h = d->GetGlobalData(CF_TEXT);
    dropped = BlockText(h);
    // GetGlobalData hands out a block that the caller owns, so it is freed once its text has been
    // taken.
    GlobalFree(h);
    STGMEDIUM m;
    // Asking for this format is what makes a source with delayed data render it. If the source
    // doesn't offer the format, droppedRow keeps its former value.
    if (d->GetData((CLIPFORMAT)kQuoteFormat, &m)) {
      droppedRow = BlockText(m.hGlobal);
      ReleaseStgMedium(&m);
    }
    return TRUE;
  }
  // The framework calls this before OnDrop. The base version returns -1, which means "not handled,
  // go on to OnDrop"; any other value is taken as the drop's result, so with useDropEx set OnDrop
  // is not reached. With copy, move and link allowed and move as the default, the entry reads
  // "dropex 2 7" (1 + 2 + 4 = 7).
  DROPEFFECT OnDropEx(CWnd* w, COleDataObject* d, DROPEFFECT dflt, DROPEFFECT list, CPoint p) override {
    if (!useDropEx) return COleDropTarget::OnDropEx(w, d, dflt, list, p);
    log.push_back("dropex " + std::to_string(dflt) + " " + std::to_string(list));
    return DROPEFFECT_LINK;
  }
};

// Starts a drag of its text when pressed.
class CSourceWnd : public CWnd {
 public:
  DWORD allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  // 12345 is no drop effect, so a value left untouched shows that DoDragDrop never returned.
  DROPEFFECT result = 12345;
  int renders = 0;
  // The press's handler waits on something first, handling what comes
  // meanwhile (the release of a click among it).
  bool pumpFirst = false;
  // The whole drag runs inside the handling of the press: DoDragDrop loops over messages itself
  // and returns only when the drag is over. That is why the data source can live on the stack and
  // why `result` is set by the time the press has been dispatched.
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_LBUTTONDOWN) {
      if (pumpFirst) {
        MSG queued;
        while (PeekMessage(&queued, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&queued);
      }
      struct CSource : COleDataSource {
        // A local struct cannot reach the window's members by itself, so it counts through a
        // pointer, which must be set before the drag starts.
        int* renders;
        BOOL OnRenderGlobalData(LPFORMATETC f, HGLOBAL* ph) override {
          // Returning FALSE tells the framework that this source cannot render the format. Only
          // requests for the row format are counted.
          if (f->cfFormat != kQuoteFormat) return FALSE;
          ++*renders;
          *ph = TextBlock("AU9999\t412.30");
          return TRUE;
        }
      } src;
      src.renders = &renders;
      // The text is stored at once, while the row format below is only promised and gets its bytes
      // in OnRenderGlobalData when a target asks.
      src.CacheGlobalData(CF_TEXT, TextBlock("黄金 T+D"));
      src.DelayRenderData((CLIPFORMAT)kQuoteFormat);
      result = src.DoDragDrop(allowed);
      return 0;
    }
    return CWnd::WindowProc(m, w, l);
  }
};

// Two windows side by side, a drag source and a registered drop target, with helpers that take
// client coordinates and drive the mouse in screen coordinates.
class OleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // OLE has to be initialised on this thread before a drop target can be registered.
    ASSERT_TRUE(AfxOleInit());
    LPCSTR cls = AfxRegisterWndClass(0);
    // The source covers x 0 to 200 and the target x 300 to 500, both 150 high. They don't overlap,
    // and a screen point such as (700,400) lies outside both.
    ASSERT_TRUE(source.CreateEx(0, cls, "来源", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 150, nullptr, nullptr));
    ASSERT_TRUE(targetWnd.CreateEx(0, cls, "目标", WS_OVERLAPPED | WS_VISIBLE, 300, 0, 200, 150, nullptr, nullptr));
    ASSERT_TRUE(target.Register(&targetWnd));
    Pump();
  }
  void TearDown() override {
    SetModalHandler(nullptr);
    // The registration belongs to the window, so it is taken back while the window still exists.
    target.Revoke();
    source.DestroyWindow();
    targetWnd.DestroyWindow();
    AfxDeleteTempMaps();
  }
  POINT screen(CWnd& w, int x, int y) {
    POINT p{x, y};
    w.ClientToScreen(&p);
    return p;
  }
  // Presses the mouse in the source and lets `during` act inside the drag.
  void Drag(std::function<void()> during) {
    // The modal handler is a lambda without captures, so what it needs is kept in statics.
    static std::function<void()> step;
    static bool done;
    step = std::move(during);
    done = false;
    SetModalHandler([](HWND) {
      if (done) return;
      // Set before the step runs, so that the handler doing its work again, later in the loop or
      // from within the step, cannot replay the mouse moves.
      done = true;
      step();
    });
    POINT p = screen(source, 20, 20);
    MouseDown(p.x, p.y);
    // Pump dispatches the press, whose handler runs the drag to its end, so `during` has been run
    // and the result stored when this returns. `during` may therefore capture the caller's locals
    // by reference.
    Pump();
    SetModalHandler(nullptr);
  }
  void MoveTo(CWnd& w, int x, int y) {
    POINT p = screen(w, x, y);
    MouseMove(p.x, p.y);
  }
  void UpAt(CWnd& w, int x, int y) {
    POINT p = screen(w, x, y);
    MouseUp(p.x, p.y);
  }
  CSourceWnd source;
  CWnd targetWnd;
  CLogTarget target;
};

}  // namespace

TEST_F(OleTest, DragCarriesTheDataToTheWindowUnderTheMouse) {
  Drag([&] {
    // The press was at (20,20), so this moves 40 pixels, enough to start the drag without reaching
    // the target.
    MoveTo(source, 60, 20);  // out of the start rectangle, still over the source
    MoveTo(targetWnd, 50, 40);
    MoveTo(targetWnd, 55, 41);
    UpAt(targetWnd, 57, 42);
  });
  EXPECT_EQ(source.result, (DROPEFFECT)DROPEFFECT_MOVE);
  // Stops the test here if the log is too short for the index below.
  ASSERT_GE(target.log.size(), 3u);
  EXPECT_EQ(target.log.front(), "enter 50,40 text");
  EXPECT_EQ(target.log[1], "over");
  EXPECT_EQ(target.log.back(), "drop 2 57,42");
  EXPECT_EQ(target.dropped, "黄金 T+D");
  EXPECT_EQ(target.droppedRow, "AU9999\t412.30");  // rendered when asked for
  // Only the row format was left to be rendered, and the target asked for it once; the cached text
  // needs no rendering.
  EXPECT_EQ(source.renders, 1);
  EXPECT_EQ(GetCapture(), nullptr);
}

// Each row drags between the same two windows and varies what the source allows, what the target
// answers and how the gesture ends. It checks both sides: the effect DoDragDrop returns and the
// last callback the target had.
TEST_F(OleTest, HowADragEnds) {
  struct Case {
    const char* name;
    DWORD allowed;
    DROPEFFECT answer;
    bool ctrl, escape, outside, dropEx, noMove;
    DROPEFFECT result;
    const char* last;  // the target's last callback ("" none)
  } cases[] = {
      {"escape cancels", DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_MOVE, false, true, false, false, false,
       DROPEFFECT_NONE, "leave"},
      {"ctrl asks for a copy", DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_MOVE, true, false, false, false, false,
       DROPEFFECT_COPY, "drop 1 57,42"},
      {"a move the source forbids becomes a copy", DROPEFFECT_COPY, DROPEFFECT_MOVE, false, false, false, false, false,
       DROPEFFECT_COPY, "drop 1 57,42"},
      {"a refusing target hears a leave", DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_NONE, false, false, false,
       false, false, DROPEFFECT_NONE, "leave"},
      {"no target under the mouse", DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_MOVE, false, false, true, false,
       false, DROPEFFECT_NONE, ""},
      {"OnDropEx answers instead of OnDrop", DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, DROPEFFECT_MOVE,
       false, false, false, true, false, DROPEFFECT_LINK, "dropex 2 7"},
      {"a click without moving is no drag", DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_MOVE, false, false, false,
       false, true, DROPEFFECT_NONE, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    target.log.clear();
    target.answer = c.answer;
    target.useDropEx = c.dropEx;
    source.allowed = c.allowed;
    Drag([&] {
      if (c.noMove) {
        // The release is at the very point of the press, so the drag never starts and the target
        // hears nothing.
        UpAt(source, 20, 20);
        return;
      }
      MoveTo(source, 60, 20);
      if (c.outside) {
        MouseMove(700, 400);
        MouseUp(700, 400);
        return;
      }
      MoveTo(targetWnd, 50, 40);
      // Pressed between two moves over the target, so the next callback sees MK_CONTROL and the
      // answer changes from move to copy in mid-drag.
      if (c.ctrl) KeyDown(VK_CONTROL);
      MoveTo(targetWnd, 55, 41);
      if (c.escape) {
        KeyDown(VK_ESCAPE);  // Key() would pump the queue itself
        KeyUp(VK_ESCAPE);
        // Esc has ended the drag but the button is still down; letting it go keeps the next case
        // from starting with a pressed button.
        MouseUp(0, 0);
        return;
      }
      UpAt(targetWnd, 57, 42);
      // Let go only after the button, so that Ctrl is held for the drop and yet is up again for
      // the next case.
      if (c.ctrl) KeyUp(VK_CONTROL);
    });
    Pump();
    EXPECT_EQ(source.result, c.result);
    // Making `last` a std::string compares the characters and not the pointers.
    EXPECT_EQ(target.log.empty() ? "" : target.log.back(), std::string(c.last));
    // Where the target was called at all, the first call must be an enter, even if the drag was
    // then cancelled or refused.
    if (*c.last) {
      EXPECT_EQ(target.log.front().compare(0, 5, "enter"), 0);
    }
  }
}

// The loop looks at the buttons and the capture whenever it wakes, not
// only at the messages it sees: a release that another handler took, or a
// capture another window took, ends it at once. The loop's idle steps
// run `steps` in turn; an idle beyond them means the loop waited for what
// had already happened (it is then ended with Esc).
TEST_F(OleTest, TheLoopEndsOnAReleaseOrACaptureThatWentElsewhere) {
  // Static for the same reason as in Drag: the handler has no captures. `idles` is both the index
  // of the next step and the count checked at the end.
  static std::vector<std::function<void()>> steps;
  static size_t idles;
  // WM_NULL does nothing when handled but gets a waiting loop to return. Without it, taking a
  // message away or moving the capture would leave nothing in the queue to wake the loop.
  const auto wake = [this] { ::PostMessage(source.GetSafeHwnd(), WM_NULL, 0, 0); };
  struct Case {
    const char* name;
    bool clickFirst;  // press and release queued before the press is handled
    std::vector<std::function<void()>> steps;
    DROPEFFECT result;
    const char* last;
  } cases[] = {
      {"a click whose release the press's handler took", true, {}, DROPEFFECT_NONE, ""},
      {"a release another loop took drops where the mouse is",
       false,
       {[&] {
          MoveTo(source, 60, 20);
          MoveTo(targetWnd, 57, 42);
        },
        [&] {
          UpAt(targetWnd, 57, 42);
          MSG up;
          // Takes just the release out of the queue. The button is then up, but the drag loop gets
          // no message saying so and has to find out from the button's state.
          EXPECT_TRUE(PeekMessage(&up, nullptr, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE));
          wake();
        }},
       DROPEFFECT_MOVE,
       "drop 2 57,42"},
      {"a capture another window took cancels",
       false,
       {[&] {
          MoveTo(source, 60, 20);
          MoveTo(targetWnd, 57, 42);
        },
        [&] {
          // The button stays down here; only the capture has left the source's window.
          targetWnd.SetCapture();
          wake();
        }},
       DROPEFFECT_NONE,
       "leave"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    target.log.clear();
    target.answer = DROPEFFECT_MOVE;
    target.useDropEx = false;
    // Reset so that a result from the case before cannot pass for this one.
    source.result = 12345;
    source.pumpFirst = c.clickFirst;
    steps = c.steps;
    idles = 0;
    SetModalHandler([](HWND) {
      // The index moves on before the step runs. With two steps, the first two idles run them and
      // leave `idles` at 2, the expected value; a third makes it 3, and the check after the drag
      // fails.
      if (idles < steps.size()) return steps[idles++]();
      ++idles;
      // Esc and a release end the loop, so a failing case is reported instead of hanging the test.
      KeyDown(VK_ESCAPE);
      KeyUp(VK_ESCAPE);
      POINT at;
      GetCursorPos(&at);
      MouseUp(at.x, at.y);
    });
    const POINT p = screen(source, 20, 20);
    // The case before may have left the mouse over the target, so it is put back on the press
    // point first.
    MouseMove(p.x, p.y);
    MouseDown(p.x, p.y);
    // Press and release are both queued before Pump. With pumpFirst set, the press's handler
    // dispatches the release itself, and DoDragDrop starts with the button already up.
    if (c.clickFirst) MouseUp(p.x, p.y);
    Pump();
    SetModalHandler(nullptr);
    // The last case gives the capture to the target window, which would otherwise keep it after
    // the test.
    if (GetCapture()) ReleaseCapture();
    EXPECT_EQ(idles, c.steps.size()) << "the loop waited for what had happened";
    EXPECT_EQ(source.result, c.result);
    EXPECT_EQ(target.log.empty() ? "" : target.log.back(), std::string(c.last));
  }
  source.pumpFirst = false;
}

TEST_F(OleTest, ClipboardRoundTrip) {
  // Static because a local struct's destructor cannot use the function's automatic variables; set
  // to zero separately so that a repeated run starts afresh.
  static int deleted;
  deleted = 0;
  struct CCounted : COleDataSource {
    ~CCounted() override { deleted++; }
  };
  auto* first = new CCounted;
  first->CacheGlobalData(CF_TEXT, TextBlock("第一"));
  // From here the clipboard owns the source and deletes it, so it has to come from new and the
  // test doesn't delete it.
  first->SetClipboard();
  EXPECT_EQ(COleDataSource::GetClipboardOwner(), first);

  auto* src = new CCounted;
  src->CacheGlobalData(CF_TEXT, TextBlock("白银\t5.1"));
  src->CacheGlobalData((CLIPFORMAT)kQuoteFormat, TextBlock("AG(T+D)"));
  src->SetClipboard();  // replaces the first source, which goes
  EXPECT_EQ(deleted, 1);

  COleDataObject obj;
  ASSERT_TRUE(obj.AttachClipboard());
  EXPECT_TRUE(obj.IsDataAvailable(CF_TEXT));
  EXPECT_TRUE(obj.IsDataAvailable((CLIPFORMAT)kQuoteFormat));
  EXPECT_FALSE(obj.IsDataAvailable(CF_BITMAP));
  HGLOBAL h = obj.GetGlobalData(CF_TEXT);
  EXPECT_EQ(BlockText(h), "白银\t5.1");
  GlobalFree(h);  // a copy: the clipboard keeps its own
  EXPECT_EQ(BlockText(obj.GetGlobalData(CF_TEXT)), "白银\t5.1");
  EXPECT_EQ(obj.GetGlobalData(CF_BITMAP), nullptr);
  // The caller owns the file object returned, hence the unique_ptr.
  std::unique_ptr<CFile> f(obj.GetFileData((CLIPFORMAT)kQuoteFormat));
  ASSERT_TRUE(f);
  char buf[16] = {};
  // The text has 7 characters and the block also holds the terminating zero, so 8 bytes come back
  // although 16 were asked for.
  EXPECT_EQ(f->Read(buf, sizeof buf), 8u);
  EXPECT_STREQ(buf, "AG(T+D)");
  std::vector<CLIPFORMAT> seen;
  FORMATETC fe;
  obj.BeginEnumFormats();
  while (obj.GetNextFormat(&fe)) seen.push_back(fe.cfFormat);
  // Just the two formats cached above are listed, with no further ones derived from the text.
  EXPECT_EQ(seen.size(), 2u);

  // the same data through the plain clipboard functions, and back
  ASSERT_TRUE(OpenClipboard(nullptr));
  // This handle stays the clipboard's property, so it must not be freed here.
  EXPECT_EQ(BlockText((HGLOBAL)GetClipboardData(kQuoteFormat)), "AG(T+D)");
  EmptyClipboard();
  // Once this succeeds the system owns the block.
  SetClipboardData(CF_TEXT, TextBlock("from Win32"));
  CloseClipboard();
  // The object was attached before the contents changed, yet it reads the new ones: it follows the
  // clipboard and holds no snapshot.
  EXPECT_EQ(BlockText(obj.GetGlobalData(CF_TEXT)), "from Win32");
  EXPECT_FALSE(obj.IsDataAvailable((CLIPFORMAT)kQuoteFormat));

  COleDataSource::FlushClipboard();
  // One deletion for the source that was replaced and one for `src`, which must be gone by the
  // time the flush returns.
  EXPECT_EQ(deleted, 2);
  EXPECT_EQ(COleDataSource::GetClipboardOwner(), nullptr);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));  // the data stays
}

TEST(SharedFileTest, DetachHandsOverTheBytesWritten) {
  CSharedFile f;
  f.Write("CodeInfo", 8);
  HGLOBAL h = f.Detach();
  ASSERT_NE(h, nullptr);
  // The block is exactly as long as what was written, whatever the file allocated while growing.
  EXPECT_EQ(GlobalSize(h), 8u);
  // Compared as bytes, because no terminating zero was written.
  EXPECT_EQ(memcmp(GlobalLock(h), "CodeInfo", 8), 0);
  GlobalUnlock(h);
  // Detaching gives up the block and leaves the file empty.
  EXPECT_EQ(f.GetLength(), 0u);
  CSharedFile g;
  g.SetHandle(h);
  char b[9] = {};
  EXPECT_EQ(g.Read(b, 8), 8u);
  EXPECT_STREQ(b, "CodeInfo");
  GlobalFree(h);
}

// ---- the program and the libraries it loads, each with its own copy of
// the framework, drag onto each other's targets and share one clipboard

namespace {

// A test library loaded by its Windows name for one test, and unloaded
// after it.
struct OleProbe {
  explicit OleProbe(const char* name) : module(LoadLibraryA(name)) {}
  ~OleProbe() {
    if (module) FreeLibrary(module);
  }
  // A copy would free the same module a second time.
  OleProbe(const OleProbe&) = delete;
  OleProbe& operator=(const OleProbe&) = delete;
  template <typename F>
  F Bind(const char* name) const {
    // The cast checks nothing: F must match the exported function's real signature. A name that
    // isn't exported gives null, which ProbeCalls::bound() looks for.
    return reinterpret_cast<F>(GetProcAddress(module, name));
  }
  HMODULE module;
};

// The probes' own functions, bound.
struct ProbeCalls {
  explicit ProbeCalls(const OleProbe& p)
      : createTarget(p.Bind<HWND (*)(int, int, int, int)>("ProbeCreateTarget")),
        targetLog(p.Bind<const char* (*)()>("ProbeTargetLog")),
        createSource(p.Bind<HWND (*)(const char*, int, int, int, int)>("ProbeCreateSource")),
        sourceResult(p.Bind<DROPEFFECT (*)()>("ProbeSourceResult")),
        destroyWindows(p.Bind<void (*)()>("ProbeDestroyWindows")),
        setClipboard(p.Bind<COleDataSource* (*)(const char*, int*)>("ProbeSetClipboard")),
        clipboardOwner(p.Bind<COleDataSource* (*)()>("ProbeClipboardOwner")) {}
  bool bound() const {
    return createTarget && targetLog && createSource && sourceResult && destroyWindows && setClipboard &&
           clipboardOwner;
  }
  HWND (*createTarget)(int, int, int, int);
  const char* (*targetLog)();
  HWND (*createSource)(const char*, int, int, int, int);
  DROPEFFECT (*sourceResult)();
  void (*destroyWindows)();
  COleDataSource* (*setClipboard)(const char*, int*);
  COleDataSource* (*clipboardOwner)();
};

// The program's target, logging as the probes' do.
using CProgramTarget = oleprobe::CLoggingTarget;

// The program and two libraries each have a source and a target window, and the tests work across
// them by way of the functions bound from each library.
class OleAcrossLibrariesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AfxOleInit());
    ASSERT_TRUE(a.module && b.module) << "the probe libraries are not beside the test program";
    ASSERT_TRUE(callsA.bound() && callsB.bound());
    LPCSTR cls = AfxRegisterWndClass(0);
    // The windows form three columns at x 0, 200 and 400, with sources at y 0 and targets at y
    // 150. Each is 150 by 100, so none overlaps another and a window's centre belongs to it alone.
    ASSERT_TRUE(source.CreateEx(0, cls, "程序来源", WS_POPUP | WS_VISIBLE, 0, 0, 150, 100, nullptr, nullptr));
    ASSERT_TRUE(targetWnd.CreateEx(0, cls, "程序目标", WS_POPUP | WS_VISIBLE, 0, 150, 150, 100, nullptr, nullptr));
    target.own = &targetWnd;
    ASSERT_TRUE(target.Register(&targetWnd));
    ASSERT_NE(sourceA = callsA.createSource("A 的公式", 200, 0, 150, 100), nullptr);
    ASSERT_NE(targetA = callsA.createTarget(200, 150, 150, 100), nullptr);
    ASSERT_NE(sourceB = callsB.createSource("B 的合约", 400, 0, 150, 100), nullptr);
    ASSERT_NE(targetB = callsB.createTarget(400, 150, 150, 100), nullptr);
    Pump();
  }
  void TearDown() override {
    SetModalHandler(nullptr);
    target.Revoke();
    source.DestroyWindow();
    targetWnd.DestroyWindow();
    // TearDown also runs when an assertion in SetUp has failed, so the functions may not have been
    // bound.
    if (callsA.destroyWindows) callsA.destroyWindows();
    if (callsB.destroyWindows) callsB.destroyWindows();
    // A source put on the clipboard by a library runs that library's code, so it has to go before
    // the modules are unloaded with the fixture.
    COleDataSource::FlushClipboard();
    AfxDeleteTempMaps();
  }
  // In screen coordinates: A's source at (200,0), 150 by 100, has its centre at (275,50).
  static POINT Centre(HWND h) {
    RECT r = ScreenRect(h);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // Presses the mouse in `from`, moves out of the start rectangle and over
  // `to`, and lets go there.
  static void DragFromTo(HWND from, HWND to) {
    static POINT start, end;
    static bool done;
    start = Centre(from);
    end = Centre(to);
    done = false;
    SetModalHandler([](HWND) {
      if (done) return;
      done = true;
      // 20 pixels from the centre is far enough to begin the drag and still inside the 150 pixel
      // wide source.
      MouseMove(start.x + 20, start.y);
      MouseMove(end.x, end.y);
      // A second move within the target, so that it gets an over after its enter.
      MouseMove(end.x + 2, end.y + 1);
      MouseUp(end.x + 2, end.y + 1);
    });
    MouseDown(start.x, start.y);
    Pump();
    SetModalHandler(nullptr);
  }

  // The order of these members matters: the modules are loaded before the functions are bound from
  // them, and being destroyed in reverse order they are unloaded after everything declared below.
  OleProbe a{"OleProbeA.dll"}, b{"OleProbeB.dll"};
  ProbeCalls callsA{a}, callsB{b};
  CSourceWnd source;
  CWnd targetWnd;
  CProgramTarget target;
  HWND sourceA = nullptr, targetA = nullptr, sourceB = nullptr, targetB = nullptr;
};

}  // namespace

// Whichever copy started the drag, the target under the mouse is found and
// called with the window object of its own copy; the source learns the
// effect the target carried out.
TEST_F(OleAcrossLibrariesTest, ADragFindsTheTargetOfEveryCopyAndHandsItItsOwnWindow) {
  // The values double as indexes into the `before` and `after` arrays, which list program, A and B
  // in this order.
  enum Side { Program, A, B };
  struct Case {
    const char* name;
    Side from, to;
    const char* log;
  } cases[] = {
      {"a library onto another library", B, A, "enter,over,drop B 的合约"},
      {"the program onto a library", Program, B, "enter,over,drop 黄金 T+D"},
      {"a library onto the program", A, Program, "enter,over,drop A 的公式"},
      {"a library onto itself", A, A, "enter,over,drop A 的公式"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    target.log.clear();
    const HWND from = c.from == Program ? source.m_hWnd : c.from == A ? sourceA : sourceB;
    const HWND to = c.to == Program ? targetWnd.m_hWnd : c.to == A ? targetA : targetB;
    // the logs of the targets not aimed at stay as they were
    const std::string before[] = {target.log, callsA.targetLog(), callsB.targetLog()};
    DragFromTo(from, to);
    const std::string after[] = {target.log, callsA.targetLog(), callsB.targetLog()};
    for (int side = Program; side <= B; ++side) {
      // The libraries' logs are not cleared between cases, so the new entries are expected after
      // the old ones. A is the target in the first and last case: the last expects
      // "enter,over,drop B 的合约" followed by a comma and "enter,over,drop A 的公式".
      if (side == c.to) EXPECT_EQ(after[side], before[side] + (before[side].empty() ? "" : ",") + c.log);
      else EXPECT_EQ(after[side], before[side]) << "side " << side;
    }
    const DROPEFFECT result = c.from == Program ? source.result
                              : c.from == A     ? callsA.sourceResult()
                                                : callsB.sourceResult();
    EXPECT_EQ(result, (DROPEFFECT)DROPEFFECT_COPY);
    EXPECT_EQ(GetCapture(), nullptr);
  }
}

// The clipboard has one source whoever put it there: the next one deletes
// it, every copy names the same owner, and a flush from any copy ends it.
TEST_F(OleAcrossLibrariesTest, TheProgramAndItsLibrariesShareOneClipboardSource) {
  static int deletedHere;
  deletedHere = 0;
  // The libraries' sources count their deletion through pointers to these locals, so they must be
  // gone before the test returns; the flush at the end sees to the last one.
  int deletedA = 0, deletedB = 0;
  struct CCounted : COleDataSource {
    ~CCounted() override { deletedHere++; }
  };
  COleDataSource* fromA = callsA.setClipboard("A 的公式", &deletedA);
  EXPECT_EQ(COleDataSource::GetClipboardOwner(), fromA);
  EXPECT_EQ(callsB.clipboardOwner(), fromA);

  COleDataSource* fromB = callsB.setClipboard("B 的合约", &deletedB);
  EXPECT_EQ(deletedA, 1) << "the library's source outlived its turn";
  EXPECT_EQ(callsA.clipboardOwner(), fromB);

  auto* mine = new CCounted;
  mine->CacheGlobalData(CF_TEXT, TextBlock("黄金 T+D"));
  mine->SetClipboard();
  EXPECT_EQ(deletedB, 1);
  // The libraries return the very pointer the program created, so the owner is held once for the
  // process and not per copy of the framework.
  EXPECT_EQ(callsA.clipboardOwner(), mine);
  EXPECT_EQ(callsB.clipboardOwner(), mine);
  COleDataObject data;
  ASSERT_TRUE(data.AttachClipboard());
  EXPECT_EQ(BlockText(data.GetGlobalData(CF_TEXT)), "黄金 T+D");

  delete mine;  // a source deleted by its owner leaves the clipboard ownerless
  EXPECT_EQ(deletedHere, 1);
  EXPECT_EQ(callsA.clipboardOwner(), nullptr);
  // Deleting the source ends the ownership but leaves its data on the clipboard.
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  callsB.setClipboard("B 的合约", &deletedB);
  COleDataSource::FlushClipboard();
  // The count goes on from 1, when the program's source replaced B's first one. This time the
  // program's flush deletes a source that a library made.
  EXPECT_EQ(deletedB, 2);
  EXPECT_EQ(callsB.clipboardOwner(), nullptr);
}

// Read by this file's start-up, which may run before the framework's own.
const int g_settingsAtStartUp[] = {(int)COleDropSource::nDragMinDist, (int)COleDropSource::nDragDelay,
                                   COleDropTarget::nScrollInset, (int)COleDropTarget::nScrollDelay,
                                   (int)COleDropTarget::nScrollInterval};

// The order in which files run their start-up code is not fixed, so the defaults must be in place
// before any of it runs. The array above was filled at that stage, and this test compares it
// later.
TEST(OleSettingsTest, StartUpCodeOfAnyFileReadsTheDefaults) {
  const int defaults[] = {DD_DEFDRAGMINDIST, DD_DEFDRAGDELAY, DD_DEFSCROLLINSET, DD_DEFSCROLLDELAY,
                          DD_DEFSCROLLINTERVAL};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(defaults[i], g_settingsAtStartUp[i]) << i;
}

// The drag and scroll settings and the colour dialog's custom colours are
// the process's: what one copy sets, every other one reads.
TEST_F(OleAcrossLibrariesTest, DragSettingsAndCustomColoursAreOneSetForEveryCopy) {
  using Settings = std::array<int, 5>;
  // A null first argument reads the settings without changing them. If the function isn't exported
  // the result is all zeros, which matches none of the sets expected below.
  auto settingsOf = [](HMODULE module) {
    auto call = reinterpret_cast<void (*)(const int*, int*)>(GetProcAddress(module, "ProbeDragSettings"));
    Settings got{};
    if (call) call(nullptr, got.data());
    return got;
  };
  auto here = [] {
    return Settings{(int)COleDropSource::nDragMinDist, (int)COleDropSource::nDragDelay, COleDropTarget::nScrollInset,
                    (int)COleDropTarget::nScrollDelay, (int)COleDropTarget::nScrollInterval};
  };
  const Settings defaults = here();
  EXPECT_EQ(defaults,
            (Settings{DD_DEFDRAGMINDIST, DD_DEFDRAGDELAY, DD_DEFSCROLLINSET, DD_DEFSCROLLDELAY, DD_DEFSCROLLINTERVAL}));

  COleDropSource::nDragMinDist = 9;
  COleDropTarget::nScrollInterval = 70;
  // Only the first and last values were changed, so the three between must still be the defaults.
  const Settings fromProgram{9, DD_DEFDRAGDELAY, DD_DEFSCROLLINSET, DD_DEFSCROLLDELAY, 70};
  EXPECT_EQ(settingsOf(a.module), fromProgram);
  EXPECT_EQ(settingsOf(b.module), fromProgram);

  // In the order used throughout: drag distance 4, drag delay 300, scroll inset 15, scroll delay
  // 80, scroll interval 25.
  const Settings fromA{4, 300, 15, 80, 25};
  Settings got{};
  reinterpret_cast<void (*)(const int*, int*)>(GetProcAddress(a.module, "ProbeDragSettings"))(fromA.data(), got.data());
  EXPECT_EQ(here(), fromA);
  EXPECT_EQ(settingsOf(b.module), fromA);
  // The settings last as long as the process, so the defaults are put back for the tests that
  // follow.
  COleDropSource::nDragMinDist = DD_DEFDRAGMINDIST;
  COleDropSource::nDragDelay = DD_DEFDRAGDELAY;
  COleDropTarget::nScrollInset = DD_DEFSCROLLINSET;
  COleDropTarget::nScrollDelay = DD_DEFSCROLLDELAY;
  COleDropTarget::nScrollInterval = DD_DEFSCROLLINTERVAL;

  // a custom colour a library's dialog keeps is offered by the program's
  auto dialogColours = [](HMODULE module) {
    auto call = reinterpret_cast<COLORREF* (*)()>(GetProcAddress(module, "ProbeDialogCustomColors"));
    return call ? call() : nullptr;
  };
  COLORREF* inA = dialogColours(a.module);
  ASSERT_NE(inA, nullptr);
  // Kept so that the shared colour can be restored at the end.
  const COLORREF before = inA[5];
  inA[5] = RGB(12, 34, 56);
  CColorDialog mine;
  // The dialog is only constructed, never shown: its structure already points at the shared
  // colours, so the value written through A's pointer is visible in it.
  EXPECT_EQ(mine.m_cc.lpCustColors[5], RGB(12, 34, 56));
  EXPECT_EQ(CColorDialog::GetSavedCustomColors(), inA);
  EXPECT_EQ(dialogColours(b.module), inA);
  inA[5] = before;
}
