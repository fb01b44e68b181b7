// The docked panels of a main window: layouts built from the layout file,
// tabs dragged with the mouse between tab panels (merge, swap, dock to each
// side), a page floated out and docked back, the layout saved only while
// the main window is maximised, and the refusal of foreign or stale drags.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>

#include <afxole.h>

#include "client/business/CodeTexts.h"
#include "client/business/CommandBase.h"
#include "client/controls/DragBaseDlg.h"
#include "client/controls/DragMgr.h"
#include "client/controls/MyTabCtrl.h"
#include "client/controls/TabPanel.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/HotKeyMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "platform/layered.h"
#include "platform/user_test.h"
#include "support.h"

using namespace platform::test;

namespace {
constexpr int kPageCount = 5;
// Pages 0 and 1 share a panel on the left; 2 above 3 on the right.
const char* const kDefaultLayout = "1｜1｜0｜0,0,0,0｜300｜1:0:0,1｜2:0:2｜∧2｜2｜1｜0,0,0,0｜250｜1:0:2｜1:0:3｜∧";

// The main window: maximised, hosting the pages, answering the manager's
// questions about them. Page 3 is an order-entry page and may float.
class TestMainWindow : public CWnd, public CCommandBase, public CDockPageSource {
 public:
  TestMainWindow() {
    CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 700, nullptr,
             nullptr);
  }
  ~TestMainWindow() override { DestroyWindow(); }

  bool IsOrderPanel(const CObject* object) const override { return object == floatable; }
  void GetPageKindsOfWindow(std::vector<int>& kinds, CWnd* page) override {
    for (const auto& [kind, window] : pages)
      if (page && window->GetSafeHwnd() == page->GetSafeHwnd()) kinds.push_back(kind);
  }
  void GetPagesOfKinds(TabPageList& list, const std::vector<int>& kinds) override {
    list.clear();
    for (int kind : kinds) {
      const auto found = pages.find(kind);
      if (found != pages.end() && found->second->GetSafeHwnd()) list.emplace_back(found->second, Title(kind));
    }
  }
  static CString Title(int kind) {
    CString title;
    title.Format("页面%d", kind);
    return title;
  }

  std::map<int, CWnd*> pages;
  const CObject* floatable = nullptr;
  // The pages announced by message 3103.
  std::vector<WPARAM> selected;
  // Run as a page is announced (a page that waits on something there).
  std::function<void()> onSelected;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kMsgTabBecameCurrent) {
      selected.push_back(wParam);
      if (onSelected) onSelected();
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// Records what reaches window group 72.
class DockNoticeWindow : public CWnd {
 public:
  DockNoticeWindow() {
    CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr);
    CMsgNotifyMgr::Instance().Register(kGroupDockNotices, m_hWnd);
  }
  ~DockNoticeWindow() override {
    CMsgNotifyMgr::Instance().Unregister(kGroupDockNotices, m_hWnd);
    DestroyWindow();
  }
  std::vector<LPARAM> notices;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kMsgPageDockChanged) notices.push_back(lParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class DockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_profile = TempFile("dock_profile");
    m_layoutFile = TempFile("dock_layout");
    m_app.m_pszProfileName = m_profile.c_str();
    ::WritePrivateProfileString("layout", "default_layout", kDefaultLayout, m_layoutFile.c_str());
    CAppContext::Instance().SetMainWnd(&m_main);
    m_main.ShowWindow(SW_MAXIMIZE);
    for (int kind = 0; kind < kPageCount; ++kind) {
      m_pages[kind].SetPageKind(kind);
      ASSERT_TRUE(m_pages[kind].Create(kEmptyChildDialogTemplate, &m_main));
      m_main.pages[kind] = &m_pages[kind];
    }
    m_main.floatable = &m_pages[3];
    ASSERT_TRUE(m_host.Create(kEmptyChildDialogTemplate, &m_main));
    CRect client;
    m_main.GetClientRect(&client);
    m_host.MoveWindow(&client);
    m_host.ShowWindow(SW_SHOW);
    Build();
  }
  void TearDown() override {
    SetModalHandler(nullptr);
    CDragMgr& manager = CDragMgr::Instance();
    manager.RedockAllFloating();
    manager.ClearLayout();
    m_host.DestroyWindow();
    manager.SetHostPanel(nullptr);
    manager.Init(nullptr, "", nullptr);
    for (auto& page : m_pages) page.DestroyWindow();
    CAppContext::Instance().SetMainWnd(nullptr);
    m_app.m_pszProfileName = nullptr;
    std::remove(m_profile.c_str());
    std::remove(m_layoutFile.c_str());
    Pump();
  }
  static std::string TempFile(const char* stem) {
    std::string pattern = std::string("/tmp/") + stem + "XXXXXX";
    const int fd = mkstemp(&pattern[0]);
    close(fd);
    return pattern;
  }
  void Build() {
    CDragMgr& manager = CDragMgr::Instance();
    manager.SetHostPanel(&m_host);
    manager.Init(&m_host.GetSplitter(), m_layoutFile, &m_main);
    manager.LoadInitialLayout();
    manager.Rebuild(false);
    Pump();
  }
  CDragMgr& Manager() { return CDragMgr::Instance(); }
  CMyTabCtrl* TabOf(int kind) {
    return dynamic_cast<CMyTabCtrl*>(CWnd::FromHandlePermanent(::GetParent(m_pages[kind].m_hWnd)));
  }
  CTabPanel* PanelOf(int kind) { return Manager().FindPanelByTabCtrl(TabOf(kind)); }
  // The page kinds of each pane of the live tree, with the tree's shape.
  std::string Live() { return FormatLayout(Manager().CaptureLiveLayout()); }
  std::string Panes() {
    std::string text;
    for (const auto& [id, node] : Manager().CaptureLiveLayout()) {
      char head[32];
      std::snprintf(head, sizeof head, "%d/%d:", id, node.direction);
      text += head + FormatLayoutSide(node.first) + "|" + FormatLayoutSide(node.second) + " ";
    }
    return text;
  }
  CPoint Screen(CWnd* window, CPoint client) {
    window->ClientToScreen(&client);
    return client;
  }
  CPoint TabCentre(int kind) {
    CMyTabCtrl* tab = TabOf(kind);
    return Screen(tab, tab->GetTabRect(tab->IndexOfWindow(&m_pages[kind])).CenterPoint());
  }
  // A point of the target control's page area at fractions of its size.
  CPoint PageAreaPoint(CMyTabCtrl* tab, double fx, double fy) {
    const CRect page = tab->GetPageRect();
    return Screen(tab, CPoint(page.left + int(page.Width() * fx), page.top + int(page.Height() * fy)));
  }
  // Both clicks arrive before the first press could turn into a drag.
  void DoubleClickAt(CPoint at) {
    MouseMove(at.x, at.y);
    MouseDown(at.x, at.y);
    MouseUp(at.x, at.y);
    MouseDown(at.x, at.y);
    MouseUp(at.x, at.y);
    Pump();
  }
  // Presses at `from`, drags through the tab controls and releases at `to`.
  void DragTo(CPoint from, CPoint to) {
    static std::function<void()> step;
    static bool done;
    done = false;
    step = [=] {
      MouseMove(from.x + 20, from.y + 3);
      MouseMove(to.x - 1, to.y);
      MouseMove(to.x, to.y);
      MouseUp(to.x, to.y);
    };
    SetModalHandler([](HWND) {
      if (done) return;
      done = true;
      step();
    });
    MouseMove(from.x, from.y);
    MouseDown(from.x, from.y);
    Pump();
    SetModalHandler(nullptr);
    Pump();
  }

  CWinApp m_app;
  std::string m_profile;
  std::string m_layoutFile;
  TestMainWindow m_main;
  CDragBaseDlg m_pages[kPageCount] = {CDragBaseDlg(nullptr), CDragBaseDlg(nullptr), CDragBaseDlg(nullptr),
                                      CDragBaseDlg(nullptr), CDragBaseDlg(nullptr)};
  CDragBaseDlg m_host{nullptr};
};
}  // namespace

TEST_F(DockTest, TheLayoutFileBuildsPanelsOfThePageKinds) {
  ASSERT_EQ(Manager().GetPanels().size(), 3u);
  EXPECT_EQ(Panes(), "1/1:1:0:0,1,|2:0:2, 2/2:1:0:2,|1:0:3, ");
  EXPECT_EQ(PanelOf(0), PanelOf(1));
  EXPECT_EQ(TabOf(0)->GetTabText(0), "  页面0  ");
  EXPECT_EQ(m_pages[0].GetSafeHwnd() ? TextOf(m_pages[0].m_hWnd) : "", "页面0");
  // The panels fill the host: the left pane is 300 wide, the right one is
  // split at 250.
  CRect left, top;
  PanelOf(0)->GetWindowRect(&left);
  PanelOf(2)->GetWindowRect(&top);
  EXPECT_EQ(left.Width(), 300);
  EXPECT_EQ(top.Height(), 250);
  EXPECT_TRUE(m_pages[0].IsWindowVisible());
  EXPECT_FALSE(m_pages[1].IsWindowVisible());
}

TEST_F(DockTest, MergingTheLastTabRemovesItsPanel) {
  CMyTabCtrl* target = TabOf(0);
  const CRect strip = target->GetStripRect();
  DragTo(TabCentre(2), Screen(target, CPoint(strip.right - 10, strip.CenterPoint().y)));
  EXPECT_EQ(Panes(), "1/1:1:0:0,1,2,|2:0:2, 2/2:0:0:|1:0:3, ");
  EXPECT_EQ(TabOf(2), target);
  EXPECT_EQ(target->GetTabText(2), "  页面2  ");
  EXPECT_EQ(Manager().GetPanels().size(), 2u);
  // The drag is over: its state is cleared and the outline hidden.
  EXPECT_EQ(DragState().dragPage, nullptr);
  EXPECT_EQ(DragState().targetTab, nullptr);
  EXPECT_FALSE(Manager().GetDragOutline()->IsWindowVisible());
}

TEST_F(DockTest, DroppingOnTheSourceStripDoesNothing) {
  const std::string before = Panes();
  CMyTabCtrl* source = TabOf(0);
  const CRect strip = source->GetStripRect();
  DragTo(TabCentre(0), Screen(source, CPoint(strip.right - 10, strip.CenterPoint().y)));
  EXPECT_EQ(Panes(), before);
}

TEST_F(DockTest, SwapsOfOneTabAndOfWholePanels) {
  // One tab: page 1 and page 3 change places, each keeping its title.
  CMyTabCtrl* left = TabOf(0);
  CMyTabCtrl* right = TabOf(3);
  left->SelectTab(1);
  left->Relayout();
  DragTo(TabCentre(1), PageAreaPoint(right, 0.5, 0.5));
  EXPECT_EQ(TabOf(3), left);
  EXPECT_EQ(TabOf(1), right);
  EXPECT_EQ(left->GetTabText(1), "  页面3  ");
  EXPECT_EQ(right->GetTabText(0), "  页面1  ");
  EXPECT_EQ(left->GetSelectedPage(), &m_pages[3]);
  EXPECT_EQ(Panes(), "1/1:1:0:0,3,|2:0:2, 2/2:1:0:2,|1:0:1, ");

  // A page swapped with itself stays.
  DragTo(TabCentre(1), PageAreaPoint(right, 0.5, 0.5));
  EXPECT_EQ(Panes(), "1/1:1:0:0,3,|2:0:2, 2/2:1:0:2,|1:0:1, ");

  // The whole group: pressing the strip beside the tabs drags the panel.
  const CRect strip = left->GetStripRect();
  DragTo(Screen(left, CPoint(strip.right - 5, strip.CenterPoint().y)), PageAreaPoint(TabOf(2), 0.5, 0.5));
  EXPECT_EQ(Panes(), "1/1:1:0:2,|2:0:2, 2/2:1:0:0,3,|1:0:1, ");
}

TEST_F(DockTest, DockingOneTabToEachSideMakesANewPaneThere) {
  const struct {
    double fx, fy;
    const char* panes;
  } cases[] = {
      {0.1, 0.5, "1/1:1:0:0,|2:0:2, 2/2:1:0:2,|2:0:%d, %d/1:1:0:1,|1:0:3, "},
      {0.9, 0.5, "1/1:1:0:0,|2:0:2, 2/2:1:0:2,|2:0:%d, %d/1:1:0:3,|1:0:1, "},
      {0.5, 0.1, "1/1:1:0:0,|2:0:2, 2/2:1:0:2,|2:0:%d, %d/2:1:0:1,|1:0:3, "},
      {0.5, 0.9, "1/1:1:0:0,|2:0:2, 2/2:1:0:2,|2:0:%d, %d/2:1:0:3,|1:0:1, "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.panes);
    Manager().ApplyLayout(kLayoutDefault);
    Pump();
    ASSERT_NE(TabOf(0), nullptr);
    TabOf(0)->SelectTab(1);
    TabOf(0)->Relayout();
    // The new node takes the splitter's next id.
    const int id = m_host.GetSplitter().GetHighestId() + 1;
    char expected[128];
    std::snprintf(expected, sizeof expected, c.panes, id, id);
    DragTo(TabCentre(1), PageAreaPoint(TabOf(3), c.fx, c.fy));
    EXPECT_EQ(Panes(), expected);
    EXPECT_EQ(Manager().GetPanels().size(), 4u);
    // The new pane sits on the zone's side of the target.
    CRect moved, target;
    PanelOf(1)->GetWindowRect(&moved);
    PanelOf(3)->GetWindowRect(&target);
    if (c.fx < 0.3) {
      EXPECT_LE(moved.right, target.left);
    }
    if (c.fx > 0.7) {
      EXPECT_GE(moved.left, target.right);
    }
    if (c.fy < 0.3) {
      EXPECT_LE(moved.bottom, target.top);
    }
    if (c.fy > 0.7) {
      EXPECT_GE(moved.top, target.bottom);
    }
  }
}

TEST_F(DockTest, DockingTheOnlyTabMovesTheWholePanel) {
  CTabPanel* panel = PanelOf(2);
  DragTo(TabCentre(2), PageAreaPoint(TabOf(0), 0.1, 0.5));
  EXPECT_EQ(PanelOf(2), panel);
  EXPECT_EQ(Manager().GetPanels().size(), 3u);
  // The emptied side of node 2 stays; node 3 holds page 2 left of pages 0, 1.
  EXPECT_EQ(Panes(), "1/1:2:0:3,|2:0:2, 2/2:0:0:|1:0:3, 3/1:1:0:2,|1:0:0,1, ");
}

TEST_F(DockTest, ACornerOfThePageAreaDropsNothing) {
  const std::string before = Panes();
  DragTo(TabCentre(2), PageAreaPoint(TabOf(3), 0.1, 0.1));
  EXPECT_EQ(Panes(), before);
}

TEST_F(DockTest, AFloatedPageDocksBackWithTheTreeItLeft) {
  DockNoticeWindow notices;
  const std::string before = Live();
  DoubleClickAt(TabCentre(3));
  ASSERT_EQ(Manager().GetFloatingWindows().count(&m_pages[3]), 1u);
  EXPECT_EQ(m_pages[3].GetStyle() & WS_CHILD, 0u);
  EXPECT_NE(m_pages[3].GetStyle() & WS_CAPTION, 0u);
  EXPECT_TRUE(m_pages[3].IsWindowVisible());
  EXPECT_EQ(Manager().GetPanels().size(), 2u);
  EXPECT_EQ(Panes(), "1/1:1:0:0,1,|2:0:2, 2/2:1:0:2,|0:0: ");
  EXPECT_EQ(notices.notices, std::vector<LPARAM>{1});

  // Other pages may not float.
  DoubleClickAt(TabCentre(2));
  EXPECT_EQ(Manager().GetFloatingWindows().size(), 1u);

  // Its close box docks it back.
  m_pages[3].SendMessage(WM_NCLBUTTONDOWN, HTCLOSE, 0);
  Pump();
  EXPECT_TRUE(Manager().GetFloatingWindows().empty());
  EXPECT_NE(m_pages[3].GetStyle() & WS_CHILD, 0u);
  EXPECT_EQ(Live(), before);
  EXPECT_EQ(TabOf(3), &PanelOf(3)->GetTabCtrl());
  EXPECT_EQ(notices.notices, (std::vector<LPARAM>{1, 0}));
}

TEST_F(DockTest, TheLayoutIsSavedOnlyWhileTheMainWindowIsMaximised) {
  auto stored = [&] {
    char value[2048] = "";
    ::GetPrivateProfileString("layout", "cur_layout", "", value, sizeof value, m_layoutFile.c_str());
    return std::string(value);
  };
  m_main.ShowWindow(SW_RESTORE);
  Manager().SaveLayout();
  EXPECT_EQ(stored(), "");
  m_main.ShowWindow(SW_MINIMIZE);
  Manager().SaveLayout();
  EXPECT_EQ(stored(), "");
  m_main.ShowWindow(SW_MAXIMIZE);
  Pump();
  Manager().SaveLayout();
  const LayoutMap saved = ParseLayout(stored());
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(FormatLayoutSide(saved.at(1).first), "1:0:0,1,");
  EXPECT_EQ(FormatLayoutSide(saved.at(2).second), "1:0:3,");
  EXPECT_EQ(saved.at(1).size, 300);

  // A page without a window keeps its place in its pane.
  m_pages[1].DestroyWindow();
  Manager().ApplyLayout(kLayoutCurrent);
  Pump();
  Manager().SaveLayout();
  EXPECT_EQ(FormatLayoutSide(ParseLayout(stored()).at(1).first), "1:0:0,1,");
  // The next start takes the user's layout.
  Manager().LoadInitialLayout();
  EXPECT_EQ(Manager().GetCurrentLayout().size(), 2u);
}

TEST_F(DockTest, LongStoredLayoutsAreReadWhole) {
  // A chain of 40 nodes, each with one pane, far longer than 1023 bytes.
  LayoutMap chain;
  for (int id = 1; id <= 40; ++id) {
    LayoutNode node;
    node.id = id;
    node.direction = 1 + id % 2;
    node.parentId = id - 1;
    node.rect = {1000, 1000, 2000, 2000};
    node.first.kind = kSidePane;
    node.first.ids = {id % kPageCount};
    if (id < 40) {
      node.second.kind = kSideChild;
      node.second.ids = {id + 1};
    }
    chain[id] = node;
  }
  const std::string text = FormatLayout(chain);
  ASSERT_GT(text.size(), 1023u);
  ::WritePrivateProfileString("layout", "loose_layout", text.c_str(), m_layoutFile.c_str());
  const LayoutMap loaded = Manager().LoadLayout(kLayoutLoose);
  EXPECT_EQ(loaded.size(), 40u);
  EXPECT_EQ(FormatLayout(loaded), text);
}

// A stored layout deeper than any window is refused at start, before any
// walk one call deep per level, and the preset takes its place; its value
// is read whole though the buffer's end falls inside a separator.
TEST_F(DockTest, AStoredLayoutOfThousandsOfLevelsGivesWayToThePreset) {
  std::string text;
  for (int id = 1; id <= 5000; ++id) {
    LayoutNode node;
    node.id = id;
    node.direction = 1;
    node.parentId = id - 1;
    node.second.kind = kSideChild;
    node.second.ids = {id + 1};
    text += FormatLayoutNode(node) + "∧";
  }
  ::WritePrivateProfileString("layout", "cur_layout", text.c_str(), m_layoutFile.c_str());
  EXPECT_TRUE(Manager().LoadLayout(kLayoutCurrent).empty());
  EXPECT_FALSE(LayoutIsTree(ParseLayout(text), 1));
  Manager().LoadInitialLayout();
  EXPECT_EQ(FormatLayout(Manager().GetCurrentLayout()), FormatLayout(ParseLayout(kDefaultLayout)));
}

TEST_F(DockTest, ALayoutWhoseNodeNamesItselfOrAnAncestorIsRefused) {
  for (const char* looping : {"1｜1｜0｜0,0,0,0｜-1｜2:0:1｜1:0:0｜∧",
                              "1｜1｜0｜0,0,0,0｜-1｜2:0:2｜1:0:0｜∧2｜2｜1｜0,0,0,0｜-1｜1:0:3｜2:0:1｜∧"}) {
    ::WritePrivateProfileString("layout", "loose_layout", looping, m_layoutFile.c_str());
    Manager().ApplyLayout(kLayoutLoose);
    EXPECT_EQ(m_host.GetSplitter().GetRoot(), nullptr) << looping;
    EXPECT_TRUE(Manager().GetPanels().empty());
  }
}

TEST_F(DockTest, AStoredLayoutThatPlacesNoPanelGivesWayToThePreset) {
  const struct {
    const char* stored;
    bool kept;
  } rows[] = {
      {"1｜1｜0｜0,0,1288,947｜-1｜0:0:｜0:0:｜∧", false},                                 // a root with empty sides
      {"1｜1｜0｜0,0,0,0｜-1｜1:0:｜0:0:｜∧", false},                                      // a pane without pages
      {"2｜1｜1｜0,0,0,0｜-1｜1:0:3｜0:0:｜∧", false},                                     // no root
      {"1｜1｜0｜0,0,0,0｜-1｜2:0:9｜0:0:｜∧9｜1｜1｜0,0,0,0｜-1｜0:0:｜0:0:｜∧", false},  // a child of empty sides
      {"1｜1｜0｜0,0,0,0｜-1｜2:0:4｜0:0:｜∧", false},                                     // a child not stored
      {"1｜1｜0｜0,0,0,0｜-1｜2:0:1｜1:0:0｜∧", false},                                    // a loop
      {"1｜1｜0｜0,0,0,0｜-1｜0:0:｜2:0:5｜∧5｜2｜1｜0,0,0,0｜-1｜1:0:4｜0:0:｜∧", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.stored);
    ::WritePrivateProfileString("layout", "cur_layout", row.stored, m_layoutFile.c_str());
    Manager().ClearLayout();
    Build();
    EXPECT_EQ(FormatLayout(Manager().GetCurrentLayout()),
              FormatLayout(ParseLayout(row.kept ? row.stored : kDefaultLayout)));
    EXPECT_EQ(Manager().GetPanels().size(), row.kept ? 1u : 3u);
  }
}

TEST_F(DockTest, DropsOfOtherDataOrOutsideTheToolkitsDragAreRefused) {
  const std::string before = Panes();
  // Text naming the group, dropped by another window, moves nothing.
  struct TextSource : CWnd {
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message == WM_LBUTTONDOWN) {
        COleDataSource data;
        HGLOBAL text = ::GlobalAlloc(GMEM_MOVEABLE, 2);
        std::strcpy(static_cast<char*>(::GlobalLock(text)), "0");
        ::GlobalUnlock(text);
        data.CacheGlobalData(CF_TEXT, text);
        data.DoDragDrop(DROPEFFECT_COPY);
        return 0;
      }
      return CWnd::WindowProc(message, wParam, lParam);
    }
  } source;
  source.CreateEx(0, AfxRegisterWndClass(0), "src", WS_POPUP | WS_VISIBLE, 0, 0, 60, 30, m_main.m_hWnd, nullptr);
  // A stale state left from some drag must not be acted on either.
  DragState().dragPage = &m_pages[2];
  DragState().dragWindow = &m_pages[2];
  DragState().sourceTab = TabOf(2);
  DragState().dragKind = kDragOneTab;
  DragTo(CPoint(10, 10), PageAreaPoint(TabOf(0), 0.1, 0.5));
  EXPECT_EQ(Panes(), before);
  ClearDragState();
  source.DestroyWindow();
}

TEST_F(DockTest, TheHostPanelsSplitterFillsIt) {
  // The first resize of the process that reaches a splitter with a tree
  // lays nothing out (a frame's start-up resize); the next one does.
  m_host.MoveWindow(0, 0, 710, 520);
  Pump();
  m_host.MoveWindow(0, 0, 700, 500);
  Pump();
  CRect client;
  m_host.GetSplitter().GetClientRect(&client);
  EXPECT_EQ(client, CRect(0, 0, 700, 500));
  CRect right;
  PanelOf(3)->GetWindowRect(&right);
  m_host.ScreenToClient(&right);
  EXPECT_EQ(right.right, 700);
  EXPECT_EQ(right.bottom, 500);
}

TEST_F(DockTest, DockMessagesOfTheHostPanel) {
  CDragDashWnd* outline = Manager().GetDragOutline();
  ASSERT_NE(outline, nullptr);
  RECT shown = {100, 100, 300, 200};
  EXPECT_EQ(m_host.SendMessage(kMsgShowDragOutline, WPARAM(&shown), 0), 1);
  EXPECT_TRUE(outline->IsWindowVisible());
  RECT empty = {0, 0, 0, 0};
  m_host.SendMessage(kMsgShowDragOutline, WPARAM(&empty), 0);
  EXPECT_FALSE(outline->IsWindowVisible());

  // Action 4 removes an emptied panel from the splitter before it lays out.
  CTabPanel* panel = PanelOf(2);
  EXPECT_EQ(m_host.SendMessage(kMsgDockCommand, WPARAM(panel), kDockPanelEmptied), 1);
  EXPECT_EQ(Manager().GetPanels().size(), 2u);
  EXPECT_EQ(m_host.GetSplitter().FindNodeOfWindow(panel), nullptr);

  m_host.SetDockEnabled(false);
  EXPECT_EQ(m_host.SendMessage(kMsgShowDragOutline, WPARAM(&shown), 0), -1);
  EXPECT_EQ(m_host.SendMessage(kMsgDockCommand, 0, kDockRelayout), -1);
  EXPECT_FALSE(outline->IsWindowVisible());
}

// The drag outline is see-through: over a list's selected row, the row
// shows inside the outline as it did before, while the outline's frame is
// drawn over what lies below it.
TEST_F(DockTest, TheRowBelowTheDragOutlineShowsThroughIt) {
  CDragBaseDlg& page = m_pages[0];
  TabOf(0)->ActivateTab(&page);
  CRect area;
  page.GetClientRect(&area);
  CListBox rows;
  ASSERT_TRUE(rows.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, area.Width(), 80), &page, 700));
  rows.AddString("Au(T+D)");
  rows.AddString("Ag(T+D)");
  rows.SetCurSel(0);
  CRect item;
  rows.GetItemRect(0, &item);
  CPoint inside(item.left + item.Width() * 3 / 4, item.CenterPoint().y);  // right of the row's text
  rows.ClientToScreen(&inside);
  const COLORREF row = ScreenPixel(inside.x, inside.y);
  ASSERT_EQ(row, GetSysColor(COLOR_HIGHLIGHT)) << "the selected row is in front";
  CRect around(item);
  rows.ClientToScreen(&around);
  around.InflateRect(-4, 12);
  std::vector<COLORREF> frameBefore;
  for (int x = around.left; x < around.left + 4; ++x) frameBefore.push_back(ScreenPixel(x, inside.y));

  ASSERT_EQ(m_host.SendMessage(kMsgShowDragOutline, WPARAM(&around), 0), 1);
  CDragDashWnd* outline = Manager().GetDragOutline();
  ASSERT_TRUE(outline->IsWindowVisible());
  EXPECT_EQ(outline->GetExStyle() & WS_EX_LAYERED, DWORD(WS_EX_LAYERED));
  EXPECT_EQ(ScreenPixel(inside.x, inside.y), row) << "the row through the outline";
  std::vector<COLORREF> frameAfter;
  for (int x = around.left; x < around.left + 4; ++x) frameAfter.push_back(ScreenPixel(x, inside.y));
  EXPECT_NE(frameAfter, frameBefore) << "the frame is drawn";
  RECT empty = {0, 0, 0, 0};
  m_host.SendMessage(kMsgShowDragOutline, WPARAM(&empty), 0);
  rows.DestroyWindow();
}

TEST_F(DockTest, PagesActivateTheirTabAndTheTabPanelsFollowTheMarket) {
  CMyTabCtrl* left = TabOf(0);
  EXPECT_EQ(left->GetSelectedIndex(), 0);
  m_pages[1].SendMessage(kMsgActivatePageKind, 0, 0);  // another kind
  EXPECT_EQ(left->GetSelectedIndex(), 0);
  m_pages[1].SendMessage(kMsgActivatePageKind, 1, 0);
  EXPECT_EQ(left->GetSelectedIndex(), 1);

  // A bidding page at tab 0 and a quoting page at tab 1 follow the market
  // chosen elsewhere.
  m_pages[0].SetWindowText("竞价行情(F1)");
  m_pages[1].SetWindowText("报价行情");
  left->SelectTab(0);
  std::string quoting = "报价下单(F4)";
  PanelOf(0)->SendMessage(kMsgTabBecameCurrent, WPARAM(&quoting), 0);
  EXPECT_EQ(left->GetSelectedIndex(), 1);
  std::string bidding = "竞价下单(F2)";
  PanelOf(0)->SendMessage(kMsgTabBecameCurrent, WPARAM(&bidding), 0);
  EXPECT_EQ(left->GetSelectedIndex(), 0);
  // A panel with one tab, or already showing the title, stays.
  PanelOf(0)->SendMessage(kMsgTabBecameCurrent, WPARAM(&bidding), 0);
  EXPECT_EQ(left->GetSelectedIndex(), 0);
  m_pages[2].SetWindowText("竞价行情(F1)");
  PanelOf(2)->SendMessage(kMsgTabBecameCurrent, WPARAM(&quoting), 0);
  EXPECT_EQ(TabOf(2)->GetSelectedIndex(), 0);
  // Wherever the pages stand: the quoting page at tab 0 is chosen for the
  // quoting market, the bidding one at tab 1 for the bidding market; a
  // panel of bidding pages alone stays on its page.
  m_pages[0].SetWindowText("报价行情");
  m_pages[1].SetWindowText("多档行情(F3)");
  left->SelectTab(1);
  PanelOf(0)->SendMessage(kMsgTabBecameCurrent, WPARAM(&quoting), 0);
  EXPECT_EQ(left->GetSelectedIndex(), 0);
  PanelOf(0)->SendMessage(kMsgTabBecameCurrent, WPARAM(&bidding), 0);
  EXPECT_EQ(left->GetSelectedIndex(), 1);
  m_pages[0].SetWindowText("竞价行情(F1)");
  left->SelectTab(0);
  PanelOf(0)->SendMessage(kMsgTabBecameCurrent, WPARAM(&quoting), 0);
  EXPECT_EQ(left->GetSelectedIndex(), 0);
}

TEST_F(DockTest, APressSelectsAndAnnouncesOnlyANewTab) {
  auto click = [&](CPoint at) {
    MouseMove(at.x, at.y);
    MouseDown(at.x, at.y);
    MouseUp(at.x, at.y);
    Pump();
  };
  click(TabCentre(0));  // already selected: no notice, and no drop
  EXPECT_TRUE(m_main.selected.empty());
  click(TabCentre(1));
  EXPECT_EQ(m_main.selected, std::vector<WPARAM>{WPARAM(&m_pages[1])});
  EXPECT_EQ(TabOf(1)->GetSelectedPage(), &m_pages[1]);
  EXPECT_EQ(Manager().GetPanels().size(), 3u);
  EXPECT_EQ(DragState().dragPage, nullptr);
}

TEST_F(DockTest, ShortcutChangesRetitleThePagesTab) {
  EXPECT_EQ(m_pages[1].SendMessage(kMsgShortcutsChanged, 0, 0), 1);
  const CString expected =
      CString("  ") + GetTabTitle(1).c_str() + CHotKeyMgr::Instance().GetKeyLabel(1) + CString("  ");
  EXPECT_EQ(TabOf(1)->GetTabText(1), expected);
  // A page outside any tab control answers the same and changes nothing.
  EXPECT_EQ(m_pages[4].SendMessage(kMsgShortcutsChanged, 0, 0), 1);
}

TEST_F(DockTest, TabPanelsReportTheLargestPageMinimumAndGiveTheirPagesBack) {
  int width = -1, height = -1;
  // Pages that are no draggable dialogs count for nothing.
  CWnd plain;
  plain.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD, 0, 0, 5, 5, m_main.m_hWnd, nullptr);
  m_main.pages[9] = &plain;
  CTabPanel* lone = Manager().CreateTabPanel({9}, kStripTop, 7);
  ASSERT_NE(lone, nullptr);
  EXPECT_EQ(Manager().FindTabPanel(7), lone);
  EXPECT_EQ(Manager().FindTabCtrlByPanelId(7), &lone->GetTabCtrl());
  EXPECT_EQ(lone->SendMessage(kMsgQueryMinSize, WPARAM(&width), LPARAM(&height)), 1);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
  Manager().RemovePanel(lone);
  EXPECT_EQ(Manager().FindTabPanel(7), nullptr);
  m_main.pages.erase(9);
  plain.DestroyWindow();

  m_pages[0].SetMinSize(120, 40);
  m_pages[1].SetMinSize(80, 90);
  EXPECT_EQ(PanelOf(0)->SendMessage(kMsgQueryMinSize, WPARAM(&width), LPARAM(&height)), 1);
  EXPECT_EQ(width, 120);
  // The tallest page with the strip above it.
  EXPECT_EQ(height, 90 + PanelOf(0)->GetTabCtrl().GetStripHeight());

  CTabPanel* panel = PanelOf(0);
  Manager().ClearPanelFromNode(panel);
  Manager().RemovePanel(panel);
  EXPECT_TRUE(::IsWindow(m_pages[0].m_hWnd));
  EXPECT_TRUE(::IsWindow(m_pages[1].m_hWnd));
  EXPECT_EQ(::GetParent(m_pages[0].m_hWnd), m_main.m_hWnd);
}

// A page announced by a click on its tab waits on something and handles
// the queue meanwhile, the click's release among it: the tab's drag then
// never begins and waits for no release; the click selects the tab.
TEST_F(DockTest, AClickWhoseReleaseThePageTookSelectsTheTabAndStartsNoDrag) {
  static int idles;
  idles = 0;
  // Any idle means the drag waited for the release gone by; Esc ends it.
  SetModalHandler([](HWND) {
    ++idles;
    KeyDown(VK_ESCAPE);
    KeyUp(VK_ESCAPE);
  });
  m_main.onSelected = [] {
    MSG queued;
    while (::PeekMessage(&queued, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&queued);
  };
  const CPoint at = TabCentre(1);
  MouseMove(at.x, at.y);
  MouseDown(at.x, at.y);
  MouseUp(at.x, at.y);
  Pump();
  m_main.onSelected = nullptr;
  SetModalHandler(nullptr);
  EXPECT_EQ(idles, 0);
  EXPECT_EQ(m_main.selected, std::vector<WPARAM>{WPARAM(&m_pages[1])});
  EXPECT_EQ(TabOf(1)->GetSelectedPage(), &m_pages[1]);
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_EQ(Manager().GetPanels().size(), 3u);
  EXPECT_EQ(DragState().dragPage, nullptr);
}
