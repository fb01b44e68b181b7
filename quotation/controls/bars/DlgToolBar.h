#pragma once
// The panels docked at a frame's edges: a dialog bar that holds one content
// window, knows its side, is resized by dragging its inner edge, collapses
// and opens again, zooms to a share of the frame and moves to another side.
// The right information panel keeps its width per market class in the
// profile; the status panel at the bottom never gets lower than 50 pixels.
// Bars live in their frame's map by kind and delete themselves with their
// window.
#include <afxcmn.h>
#include <afxext.h>
#include <afxwin.h>

#include "quotation/controls/dialogs/Bars.h"
#include "quotation/controls/menus/ButtonXP.h"

class StockUserInfo;

// What the bars need of the chart settings, the page views and the program's
// frames; the program installs its own at start. The stand-in has fixed
// colours, plain child windows as contents and no page frames.
class DockBarHost {
 public:
  virtual ~DockBarHost() = default;
  // Chart settings colours: the background, the colour whose complement
  // frames the bar and draws the drag line, and the inner-edge line.
  virtual COLORREF Background() { return RGB(0, 0, 0); }
  virtual COLORREF FrameColour() { return RGB(128, 128, 128); }
  virtual COLORREF EdgeLine() { return RGB(160, 0, 0); }
  virtual HFONT SettingsFont() { return HFONT(::GetStockObject(DEFAULT_GUI_FONT)); }
  // The chart settings' image list (image 68 is the bar's corner handle).
  virtual CImageList* Images() { return nullptr; }
  // The chart settings' page-style flag 0x80 and chart flag 0x20000000.
  virtual void SetPageStyleFlag(bool on) {}
  virtual bool KeepsPageStyleFlag() { return false; }
  // The active page frame of the main window and its page view (activated).
  virtual CWnd* ActiveChildFrame() { return nullptr; }
  virtual CWnd* ActivatePageView() { return nullptr; }
  // The right view: made as a visible child of the bar with that id, its
  // initial update run; told when it goes, then deleted.
  virtual CWnd* CreateRightView(CWnd* bar, UINT id);
  virtual void DestroyRightView(CWnd* view);
  // The code type of the instrument the right view shows; false for none.
  virtual bool RightViewStockType(CWnd* view, short& type) { return false; }
  virtual void RightViewNotify(CWnd* view, BOOL isIndex, int pageKind, int codeType) {}
  virtual int RightViewCommand(CWnd* view, UINT command, int argument) { return 0; }
  // The status window (mode 1) as a visible child of the bar with that id.
  virtual CWnd* CreateStatusWindow(CWnd* bar, UINT id);
  virtual void SetStatusMode(CWnd* status, int mode) {}
  // The main window lays out its panes.
  virtual void LayoutMainPanes() {}
  // The page tab strip, or null when it cannot be made.
  virtual CWnd* CreateCoolTab(CWnd* parent, DWORD style) { return nullptr; }
  // The profile's binary values as letter pairs.
  virtual int ReadIniBinary(const char* section, const char* key, void* buffer, int length, const char* file);
  virtual BOOL WriteIniBinary(const char* section, const char* key, const void* data, int length, const char* file);
};
DockBarHost& GetDockBarHost();
void SetDockBarHost(DockBarHost* host);

// Bar kinds, the key of a frame's bar map.
constexpr int BarKindRight = 4096, BarKindMain = 4098, BarKindStatus = 4099, BarKindStatus2 = 4100, BarKindPage = 4102;
// m_nBarFlags
constexpr DWORD BarLeft = 0x1000, BarTop = 0x2000, BarRight = 0x4000, BarBottom = 0x8000,
                BarSides = BarLeft | BarTop | BarRight | BarBottom;
constexpr DWORD BarResizable = 0x0008, BarChartPage = 0x0002, BarKeepSaved = 0x0004;
// The bar menu's commands.
enum BarCommand : UINT {
  BarClose = 100,
  BarOpen = 101,
  BarZoom30 = 102,
  BarZoom50 = 103,
  BarZoom75 = 104,
  BarZoom100 = 105,
  BarToTop = 106,
  BarToBottom = 107,
  BarToLeft = 108,
  BarToRight = 109,
  BarToggleMain = 112,
  BarToggleStatus = 113,
  BarToggleStatus2 = 114,
  BarHideAll = 115,
};
constexpr UINT BarTemplateId = 103;
constexpr UINT RightViewId = 59648, StatusWindowId = 1001, MainToolBarId = 28598;
extern const char* const RightBarSizeSection;  // "右小图宽度"
// The page kind of the last page notification (-1 before the first).
extern int g_lastPageKind;

class CDlgToolBarBase : public CDialogBarBase {
  DECLARE_DYNAMIC(CDlgToolBarBase)
 public:
  CDlgToolBarBase();
  ~CDlgToolBarBase() override;

  BOOL Create(CWnd* parent, UINT templateId, UINT style, UINT id) override;

  CSize m_sizeSaved{1, 1};
  int m_nMinHeight = 1;
  DWORD m_nBarFlags = 0;
  CButtonXP m_btnClose{0};
  CImageList m_images;
  int m_nKind = 0;

  // The extent that matters for the side: the height of a top or bottom bar,
  // the width of a left or right one.
  int Extent() const;
  void SetExtent(int extent);
  bool Vertical() const { return (m_nBarFlags & (BarTop | BarBottom)) != 0; }
  // The corner handle's size (the bar menu opens from it).
  static constexpr int HandleSize = 16;

  virtual void OnLButtonDown(UINT flags, CPoint point);
  virtual void OnPaint();
  virtual void OnSize(UINT type, int cx, int cy);
  virtual int OnCreate(LPCREATESTRUCT create);
  virtual void OnMouseMove(UINT flags, CPoint point);
  virtual BOOL OnEraseBkgnd(CDC* dc);
  virtual void OnDestroy();
  virtual int Reserved(int, int) { return 0; }
  virtual void ShowBarMenu();
  virtual void OnBarCommand(UINT id);
  virtual BOOL IsShown();
  virtual void ShowBar(int mode);
  virtual void OnPageNotify(int mode, int pageKind, StockUserInfo* stock);
  virtual void DestroyContent() {}
  virtual void DrawContent() {}
  virtual HCURSOR GetEdgeRect(CRect& rect, int width, int part);
  virtual void LayoutContent() {}
  virtual CSize GetFrameClientSize(CWnd* frame);
  virtual CSize GetDefaultSize();
  virtual BOOL IsCommandChecked(UINT id);
  virtual void ToggleBar() { ShowBar(-1); }
  virtual BOOL HasCloseButton() { return FALSE; }
  virtual void SetKindExtent(int value) {}

  // The bar menu's items, as ShowBarMenu offers them.
  void BuildBarMenu(CMenu& menu);
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;
  // The extent a command 100 to 105 gives.
  int CommandExtent(UINT id);
  void DragEdge(CPoint press);
  // A resizable, docked bar's 5-pixel band on its inner edge holds the point.
  bool InResizeBand(CPoint point);
  CFrameWnd* ParentFrame() const;
  BOOL m_bCreated = FALSE;
};

class CDlgToolBarMain : public CDlgToolBarBase {
  DECLARE_DYNAMIC(CDlgToolBarMain)
 public:
  CQelToolBarBase m_toolBar;
  CSize GetDefaultSize() override { return CSize(30, 30); }
  int OnCreate(LPCREATESTRUCT create) override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void LayoutContent() override;
  void DestroyContent() override;
};

class CDlgToolBarRight : public CDlgToolBarBase {
  DECLARE_DYNAMIC(CDlgToolBarRight)
 public:
  struct KindSize {
    int cx, cy;
  };
  static_assert(sizeof(KindSize) == 8, "the stored size is two 32-bit values");
  CDlgToolBarRight();
  ~CDlgToolBarRight() override;

  CWnd* m_pContent = nullptr;
  short m_nMarketClass = 0;
  CMapWordToPtr m_classSizes;

  CSize GetDefaultSize() override { return CSize(226, 200); }
  int OnCreate(LPCREATESTRUCT create) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  HCURSOR GetEdgeRect(CRect& rect, int width, int part) override;
  void OnPageNotify(int mode, int pageKind, StockUserInfo* stock) override;
  void ShowBar(int mode) override;
  void LayoutContent() override;
  void DestroyContent() override;
  void SetKindExtent(int value) override;
  int SetKindSize(short codeType, const KindSize& size);
  KindSize GetKindSize(short codeType);
  // The profile file the sizes live in.
  static CString ProfilePath();
  // The least width (height on the top or bottom) a stored size gives.
  static constexpr int MinimumExtent = 100;
  static KindSize SaneSize(KindSize size);

 private:
  bool CurrentType(short& type);
  void SaveSizes();
};

class CDlgToolBarStatus : public CDlgToolBarBase {
  DECLARE_DYNAMIC(CDlgToolBarStatus)
 public:
  CDlgToolBarStatus() { m_nMinHeight = 50; }
  CWnd* m_pContent = nullptr;
  CWnd** m_ppOwnerSlot = nullptr;
  CSize GetDefaultSize() override { return CSize(26, 46); }
  CWnd* CreateContent(CWnd** ownerSlot);
  BOOL OnEraseBkgnd(CDC* dc) override;
  void LayoutContent() override;
  void DestroyContent() override;
  void SetKindExtent(int value) override;
};

class CDlgToolBarPage : public CDlgToolBarBase {
  DECLARE_DYNAMIC(CDlgToolBarPage)
 public:
  CWnd* m_pContent = nullptr;
  CSize GetDefaultSize() override { return CSize(20, 20); }
  CWnd* EnsureContent();
  BOOL OnEraseBkgnd(CDC* dc) override { return CDlgToolBarBase::OnEraseBkgnd(dc); }
  void LayoutContent() override;
  void DestroyContent() override;
};

// The frames' bar factory and maps: the bar of a kind, made as the kind's
// table row says (null for an unknown kind or a failed creation; the bar
// the frame holds of the kind while its window exists), and the bar a
// frame holds of a kind.
CDlgToolBarBase* CreateDockBar(CFrameWnd* frame, int kind);
CDlgToolBarBase* FindDockBar(CWnd* frame, int kind);
// Takes the bar of a kind out of the frame's map: true when one was there.
// With `destroy` its window goes too (its content window first).
bool RemoveDockBar(CWnd* frame, int kind, bool destroy);
// The same for every bar of the frame; the frame's map is empty after it.
void RemoveAllDockBars(CWnd* frame, bool destroy);
