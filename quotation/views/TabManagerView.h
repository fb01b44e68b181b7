#pragma once
// CQVTabManagerView, a page that hosts page views as the tabs of one strip
// and shows one at a time; CQVSplitViewBase, the analysis unit of a split
// page, a container with a unit number (its page id).
//
// Tabs of one title are numbered "title:1", "title:2", ...; only tabs whose
// text is the title itself or the title and a number count as duplicates.
// The strip shows while the container holds two tabs or more. The strip
// here is the container's own list of tabs (text, page, value, image) with
// a selection; it draws nothing and stores nothing of its own in a page
// file. Main thread only.
#include <vector>

#include "quotation/controls/dialogs/SplitWnd.h"
#include "quotation/views/ViewCutPage.h"

namespace tabs {
constexpr int PageImage = 11;
constexpr uint32_t TabsAtTop = 8;
constexpr uint32_t StripVisible = 16;
constexpr UINT NextTabKey = 107;      // '+' on the numeric keypad
constexpr UINT PreviousTabKey = 109;  // '-'
constexpr int StripCode = -1;
constexpr int DoubleClickCode = -2, ButtonCode = -3, ItemCode = -5, IgnoredCode = -6;
constexpr intptr_t CloseButton = 8192, ListButton = 4096;
// The right button released over the strip outside every tab and button.
constexpr int OutsideTabsCode = -7;
// The tab context menu and its item that moves the tabs to the top.
constexpr UINT TabMenu = 10114, TabsAtTopCommand = 40520;
constexpr int InsertContentPosition = 2;
constexpr int SplitPageId = 26043;
}  // namespace tabs

struct PageTab {
  CString text;
  CViewCutPage* page = nullptr;
  int value = -1;
  int image = tabs::PageImage;
};

class CQVTabManagerView : public CViewCutPage {
  DECLARE_DYNCREATE(CQVTabManagerView)
 public:
  CQVTabManagerView();
  ~CQVTabManagerView() override;

  // A hidden child page of the class (null when it is no page view).
  CViewCutPage* CreateTabView(CRuntimeClass* viewClass);
  CViewCutPage* CreateTabPage(CRuntimeClass* viewClass, const CString& title, bool activate, int value) override;
  int AddTab(const CString& title, CViewCutPage* page, int value, bool activate, int image);
  int ActivateTab(int index);
  int RemoveTab(int index);
  virtual int CloseActiveTab();
  virtual int UpdateTabBar(uint32_t flags);
  // "BCGM_ONCHANGE_ACTIVE_TAB": -6 nothing; -3 and -5 a pressed button or
  // item (`index` is then its data; the close button closes the active
  // tab); any other code is a click on the tab at `index`.
  LRESULT OnChangeActiveTab(int index, int code);
  // "BCGM_ONRBUP_ACTIVE_TAB": a tab under the mouse (index other than the
  // code) becomes active; released outside every tab (-7, -7) the tab
  // context menu opens when there is no active page frame or it shows the
  // split page (26043): 返回, 插入内容, 标签顶部显示 (40520, checked with the
  // tabs at the top; it moves them), 关闭当前页面; another choice goes to
  // the active page frame. 1 when the menu was offered.
  LRESULT OnTabRButtonUp(int index, int code);
  // The list button: the tabs as a pop-up ("%i、%s", the current one
  // checked); 1 when a tab was chosen and activated.
  int ShowTabList();
  // Tracks a pop-up at the cursor (the right button, no notifications);
  // the chosen command, 0 for none.
  virtual UINT TrackTabMenu(CMenu* popup);
  // A double click (-2) closes the tab unless it is the only one; other
  // codes activate it. The shown page's caption window becomes the current
  // one, and the page asks its linked pages' data.
  virtual int OnTabClicked(int index, int code);
  // Passes an instrument to the hosted pages: the others (not for an
  // index) with 1 in the high word of the flags, then the active one.
  int ChangeStock(const StockUserInfo* stock, uint32_t flags, const std::vector<StockUserInfo*>* list) override;
  CViewCutPage* GetActivePage() override;
  int IndexOfView(const CViewCutPage* page) const;
  int SetTabText(const CString& text, const CViewCutPage* page);
  // Moves every hosted page into the other container.
  int MoveTabsTo(CQVTabManagerView* other);
  int HandleKeyDown(UINT key);
  // A wizard choice: a split page's first half, then its second when the
  // first does not take it; else the active page (not the container).
  int OnForwardedKey(int code, const StockUserInfo* record) override;
  bool TakesForwardedKeys() override;

  const std::vector<PageTab>& Tabs() const { return tabs_; }
  int GetCurSel() const { return curSel_; }
  bool IsStripShown() const { return stripShown_; }
  int GetActiveIndex() const { return activeIndex_; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void LayoutActive();
  std::vector<CViewCutPage*> views_;
  std::vector<PageTab> tabs_;
  CViewCutPage* newView_ = nullptr;
  CViewCutPage* activeView_ = nullptr;
  int activeIndex_ = -1;
  int curSel_ = -1;
  bool stripShown_ = false;
};

namespace splitunit {
extern const char* const Prompt;       // "请用鼠标右键选择分析单元！"
extern const char* const TitleFormat;  // "分析单元：%i"
// Bits of a unit's view style.
constexpr uint32_t NumberTitle = 256, LinkingUnit = 512, LinkSettings = 1024;
constexpr uint32_t UnitLocked = 2048, WidthLocked = 8192, HeightLocked = 0x4000;
constexpr uint32_t InitialStyle = 32;
// The title strip a numbered unit draws reaches down to this y.
constexpr int TitleStripBottom = 21;
constexpr UINT ClosePageCommand = 40508, LinkSettingsCommand = 40509, LockUnitCommand = 40510;
constexpr UINT LockWidthCommand = 40511, LockHeightCommand = 40512;
// The template of the dialog that links the units of a page.
constexpr int LinkDialogTemplate = 30850;
}  // namespace splitunit

// A unit locked in width or height keeps that size in the splitter that
// holds it (its fixed-size answers), whatever the page's size.
class CQVSplitViewBase : public CQVTabManagerView, public SplitPaneSizing {
  DECLARE_DYNCREATE(CQVSplitViewBase)
 public:
  CQVSplitViewBase();
  BOOL IsFixedWidth() override { return IsWidthLocked(); }
  BOOL IsFixedHeight() override { return IsHeightLocked(); }
  // The unit's own splitter forgets its panes' minimum sizes.
  void ResetSize() override;
  // A lock of a unit inside this one goes on to the splitter that holds
  // this unit.
  BOOL SetPaneFixedSize(CWnd* pane, int& size, DWORD flags, BOOL width) override;
  // Tells the splitter that holds the unit its width (or height) lock as
  // the unit's style has it now: locked, the unit's current size is its
  // minimum; unlocked, it has none. False outside such a splitter.
  bool TellSplitterLock(bool width);
  // A unit loaded from a page file: the locks its style holds go to the
  // splitter that holds it, at the sizes the file gave the splitter.
  void TellSplitterLocks();
  // The number a new unit takes: one above its own and every other live
  // page's number in the frame's page array.
  int NextUnitNumber();
  // A command of the unit menu (lock, link settings, close, a content of
  // "插入内容"); true when the unit took it. Only a unit that is not split
  // and holds no table or pane of its own takes commands.
  bool OnUnitCommand(UINT id);
  // The instrument a content inserted into the unit shows: the unit's
  // current one, else the one last chosen in the program, else the one of
  // the page frame nearest the front that shows one, else the first
  // instrument the server listed; null for none.
  StockUserInfo* ProgramInstrument();
  bool IsWidthLocked() const { return !IsSplit() && (m_dwViewStyle & splitunit::WidthLocked); }
  bool IsHeightLocked() const { return !IsSplit() && (m_dwViewStyle & splitunit::HeightLocked); }
  bool IsSizeLocked() const { return (m_dwViewStyle & (splitunit::WidthLocked | splitunit::HeightLocked)) != 0; }
  // Empty without a hosted page; the unit's number while the units show
  // their numbers; else the hosted page's title.
  CString UnitTitle();
  // The unit menu at the cursor (owned by the unit, which passes on what
  // it does not take to its frame).
  void ShowUnitMenu();
  void OnDrawContent(CDC* dc) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool HasPageId(int id) override { return (id & 0xFFFF) == (unitNumber_ & 0xFFFF); }
  int GetPageId() override { return unitNumber_; }
  void SetPageId(int id) override { unitNumber_ = id; }
  // Answers and requests are the hosted page's; without one the page
  // view's own.
  LRESULT OnAnswerData(const void* answer) override;
  uint8_t* MakeAskData(int serial, int16_t* length) override;

 private:
  int unitNumber_;
};
