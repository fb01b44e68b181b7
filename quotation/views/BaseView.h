#pragma once
// CQVBaseView, the view every page view derives from: it hosts the chart
// framework's drawing objects in its object list, draws them through a
// back buffer in hundredths of an inch, and routes the mouse and the keys
// to them: hit tests from the object drawn last, selection (hover selects
// while nothing is selected, Shift adds, a rubber band selects what it
// touches), moving the selected movable objects, dragging a handle of the
// one selected object, and the draw mode of the line-study tools, which
// lasts for one press. Typed characters 96 to 135 go to the page frame and
// never to the objects; '+' is dropped. Main thread only.
//
// A view prints as one page: a header with the title (the user's print
// title, else the nearest window caption) and a footer with "第 1 页,共 1
// 页" and the time, the content scaled onto the paper between them.
//
// The line-study commands 30114 to 30120 ask the active pane for its
// operations; what changed the studies (deleting, a key a selected study
// took, releasing a study's own point) stores them for the current stock.
// A view without a top bar paints no non-client area.
#include <afxwin.h>

#include <functional>
#include <vector>

#include "mfc/ui/print.h"

#include "quotation/chart/ChartView.h"
#include "quotation/chart/DrawObject.h"
#include "quotation/shell/WizardInput.h"

namespace baseview {
// View style bits.
constexpr uint32_t FreeTopStrip = 0x100;
constexpr int FreeTopStripHeight = 20;
// Track modes of a press.
constexpr int Idle = 0;
constexpr int RubberBand = 1;
constexpr int Moving = 2;
constexpr int DraggingHandle = 3;
// Object style bits the view tests.
constexpr uint32_t Resizable = 0x1;
constexpr uint32_t Movable = 0x2;
// The active pane's pan state.
constexpr uint32_t PanState = 0x8000;
// The handle that drags a line study's own point.
constexpr int LineStudyHandle = -32000;
constexpr uint32_t LineStudyPressStyle = 0x100000;
constexpr uint32_t LineStudyDragStyle = 0x200000;
// The line-study tools and commands.
constexpr UINT FirstLineTool = 30094;
constexpr UINT LastLineTool = 30113;
constexpr UINT LastLineCommand = 30124;
// The line-study commands of the active pane: the list, delete all,
// properties, copy, delete, store only, delete again.
constexpr UINT LineStudyListCommand = 30114, DeleteAllStudiesCommand = 30115, StudyPropertiesCommand = 30116;
constexpr UINT CopyStudyCommand = 30117, DeleteStudyCommand = 30118, StoreStudiesCommand = 30119;
constexpr UINT DeleteStudyAgainCommand = 30120;
// Characters that go to the page frame untouched, and the dropped '+'.
constexpr UINT FirstFrameChar = 96;
constexpr UINT LastFrameChar = 135;
constexpr UINT DroppedChar = '+';
constexpr LPARAM ForwardedKeyData = static_cast<LPARAM>(0xFFFF0000u);
constexpr uint32_t DefaultViewStyle = 0x30;
// View style bits of the bars: the tool bar at the top (else the bottom),
// the tool bar shown, the side bar at the top (else the bottom).
constexpr uint32_t ToolBarAtTop = 0x08;
constexpr uint32_t ToolBarShown = 0x10;
constexpr uint32_t SideBarAtTop = 0x20;
// The cursors of the draw modes: a line tool, the text tool, mode 3.
constexpr UINT LineToolCursor = 28552;
constexpr UINT TextToolCursor = 28557;
constexpr UINT ModeThreeCursor = 28558;
constexpr UINT TextTool = 30111;
// The keyboard wizard's input (the numbers typed on the pages), shared by
// every page and cleared by Enter.
using qshell::GetTypedInput;
using qshell::TypedInput;
// The items of a line's property sheet: (kind, pointer, size), the list
// ended by an item with a null pointer. Kind 1 an object redrawn afterwards
// (CQVBase), 2 the 16-byte line style record, 3 the line's id (int32_t), 4
// its twelve level values (doubles; the level page is shown only then), 16
// accepted and not used, 32 the receiver of the result.
constexpr int RedrawItem = 1, StyleItem = 2, LineIdItem = 3, LevelsItem = 4, UnusedItem = 16, ReceiverItem = 32;
constexpr int LevelCount = 12;
struct LinePropertyItem {
  int kind;
  void* pointer;
  int size;
};
#pragma pack(push, 1)
struct LineStyleRecord {
  int32_t penStyle;
  int32_t width;
  int32_t reserved;
  uint32_t colour;
};
#pragma pack(pop)
static_assert(sizeof(LineStyleRecord) == 16, "the line style record is 16 bytes");
// What the sheet shows and gives back.
struct LinePropertyValues {
  LineStyleRecord style{0, 1, 0, 0x0000FF};
  bool hasLevels = false;
  double levels[LevelCount] = {};
};
// Runs the sheet "属性" over `parent` with the line style page and, with
// levels, the level page; true when it ended with OK. The settings, which
// own the two pages, install it; without one no sheet is shown.
using LinePropertySheet = std::function<bool(CWnd* parent, LinePropertyValues& values)>;
void SetLinePropertySheet(LinePropertySheet sheet);
// Told the line id and, with levels, the twelve values after OK.
class LinePropertyReceiver {
 public:
  virtual ~LinePropertyReceiver() = default;
  virtual void OnLineProperties(int32_t lineId, const double* levels) = 0;
};
extern const char* const NoDrawingWhilePanning;  // "在平移状态下不能画线!"
extern const char* const NoPrinter;  // "指定的打印机不能打开，请检查打印机安装是否正确！"
}  // namespace baseview

// The top-level window above the program's host window, kept once found;
// null while no host window is set (so in the market program itself).
CWnd* GetTopLevelMainWnd();
// The host window a program embedding the pages sets (none by default).
void SetTopLevelHostWindow(HWND host);

class CQVBaseView : public CQVView {
 public:
  CQVBaseView();
  ~CQVBaseView() override;

  // Creates the view as a child window.
  BOOL CreateView(CWnd* parent, const RECT& rect, UINT id);

  // ---- coordinates: one logical unit is a hundredth of an inch
  virtual void OnPrepareDC(CDC* dc);
  CPoint DeviceToLogical(CPoint point) const;
  CRect DeviceToLogicalRect(CPoint first, CPoint second) const;
  CPoint LogicalToDevice(CPoint point) const;
  CRect LogicalToDeviceRect(const CRect& rect) const;
  POINT LPtoDPPoint(POINT point) const override { return LogicalToDevice(point); }
  RECT DPtoLPRect(RECT rect) const override {
    return DeviceToLogicalRect(CPoint(rect.left, rect.top), CPoint(rect.right, rect.bottom));
  }

  // ---- the drawing area
  // The client rectangle less the bars (AdjustDrawRect), less the shown
  // tool bar (style 0x10; without a tool bar the bit is cleared) and less
  // the strip of 20 pixels at the top that view style 0x100 keeps free
  // (device units).
  virtual void GetDrawRect(CRect& rect);
  // ---- the bars around the drawing area: a window above it, the side bar
  // (the cut page's) and a tool bar with an optional companion
  virtual CWnd* GetTopBar() { return m_pTopBar; }
  virtual CWnd* GetSideBar() { return nullptr; }
  virtual CWnd* GetToolBar() { return m_pToolBar; }
  // The tool bar's companion when it is switched on; none in the base.
  virtual CWnd* GetToolBarCompanion() { return nullptr; }
  // The shown top bar's height off the top; the side bar's off the top
  // (style 0x20) or the bottom.
  virtual void AdjustDrawRect(CRect& rect);
  // Places the top bar at the top and the side bar at the top (y grows by
  // its height; -1 counts as 0) or at the bottom (y its top).
  virtual void LayoutBars(int& y, const CRect& rect);
  // The bars, then a shown tool bar at the top or the bottom (shared with
  // its companion, which takes the upper half).
  void RelayoutToolBar();
  // The same in logical units.
  void GetViewDrawRect(CRect& rect);
  // A new size: unless minimised (or empty), the control bars among the
  // children are placed around the pane area (the child of id 0xE900
  // takes what is left).
  virtual void OnSize(UINT type, int cx, int cy);
  // Invalidates the object's area without erasing: its rectangle in device
  // units grown by 4 (a selected object of the active view by 8 to the left
  // and the bottom and 9 to the top and the right, room for its handles),
  // clipped to the drawing area. Nothing for a hidden view or object.
  void RedrawObject(CQVBase* object) override;

  // ---- objects and the selection
  bool IsSelected(const CQVBase* object) const;
  CQVDrawObj* HitTestObject(CPoint logical);
  void SelectObject(CQVDrawObj* object, bool add);
  void SelectInRect(const CRect& device, bool add);
  const std::vector<CQVDrawObj*>& Selection() const { return selection_; }
  void ClearSelection() { selection_.clear(); }

  // ---- input
  virtual void OnActivateView(BOOL activate) { m_bActive = activate ? 1 : 0; }
  virtual void OnLButtonDown(UINT flags, CPoint point);
  virtual void OnLButtonUp(UINT flags, CPoint point);
  virtual void OnLButtonDblClk(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  virtual int DispatchKeyToObjects(UINT key, UINT repeat, UINT flags);
  // The cursor of the draw mode: modes 1, 2 and 4 are the derived view's
  // (TRUE: the move ends); mode 3, the line tools and the text tool show
  // their cursors (FALSE).
  virtual BOOL SetDrawModeCursor(UINT flags, CPoint point);
  // A key the objects do not take goes to the page frame's current page:
  // that page is made the frame's active view and focused, and Enter
  // clears the typed input; TRUE. FALSE when an object took the key or
  // there is no page frame.
  virtual BOOL HandleKeyDown(UINT key, UINT repeat, UINT flags);
  // The second half of that: a key no object took goes to the page frame's
  // current page; FALSE without a page frame.
  BOOL PassKeyToPage(UINT key);
  // A key neither taken nor handled goes to the page frame as a character
  // (its keyboard wizard) unless this view has the focus.
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnChar(UINT key, UINT repeat, UINT flags);
  void OnSysKeyDown(UINT key, UINT repeat, UINT flags);
  // The sheet of a line's properties from its items (see
  // baseview::LinePropertyItem); after OK the style record is copied back,
  // the levels become the positive values in their order (zeros after),
  // the receiver learns the id and the levels and the object is redrawn.
  // 0.
  int ShowLineProperties(const baseview::LinePropertyItem* items);
  // A line study's properties (its pen) on the same sheet: after OK the
  // study takes the pen (the default of its type too), the figure is
  // redrawn and the studies stored. 0.
  int ShowLineStudyProperties(const LineStudyItem* items) override;
  // The nearest split view around a page view; null for other views.
  CWnd* GetSplitViewParent();
  // The parent is a split view.
  bool IsInSplitView();
  // The view is embedded in another view: style 0x1000000 or 0x2, a split
  // view itself or inside one, or in a splitter whose parent is a base view.
  bool IsEmbeddedView();
  // ---- focus
  // An embedded view (style 0x1000000) with a top bar in a split page frame
  // whose current split view is not this view's: the view comes to the
  // top, takes the focus, becomes the frame's active view and current page
  // and the frame keeps its top bar's index. False when nothing was done.
  bool ActivateInSplitFrame();
  // ActivateInSplitFrame, then the focus to the program's top-level host
  // window when there is one (GetTopLevelMainWnd).
  void FocusMainWindow();
  // The index of the top bar in its split frame: its window id (views that
  // number their bars otherwise override it).
  virtual int16_t GetTopBarIndex();
  // Tracks the menu's first pop-up (or the menu) at the cursor for `owner`;
  // FALSE without an owner or a menu.
  BOOL TrackViewMenu(CMenu* menu, CWnd* owner);
  // The menu being tracked by TrackViewMenu, or null.
  static CMenu* TrackedMenu();
  // Draws at once into `bitmap` (made to the drawing area's size) and copies
  // it to the window; TRUE.
  BOOL DrawNow(CBitmap* bitmap);
  // A line-study command (30094 to 30124).
  void OnLineStudyCommand(UINT id);
  uint32_t TestViewStyle(uint32_t bits) const override { return m_dwViewStyle & bits; }
  // The active pane's figure that keeps the line studies (the main price
  // figure), or null.
  CQVMinuteFigure* LineStudyFigure() const;
  // Stores that figure's studies for the view's current stock; false when
  // there is no such figure or no stock.
  bool StoreLineStudies();
  // "QEL Comm Data": the notification to every object's answer handler.
  virtual LRESULT OnCommData(WPARAM wParam, LPARAM lParam);

  // ---- drawing
  virtual void OnDrawContent(CDC* dc) {}
  virtual void OnDrawAfterObjects(CDC* dc, CRect rect) {}
  virtual void OnDrawOverlay(CDC* dc, CRect rect) {}
  void DrawObjects(CDC* dc, const CRect& rect);

  // ---- printing
  virtual void OnBeginPrinting(CDC* printer, CPrintInfo* info);
  virtual void OnPrint(CDC* dc, CPrintInfo* info);
  virtual void OnEndPrinting(CDC* dc, CPrintInfo* info) {}
  virtual void PrintPageHeader(CDC* dc, CPrintInfo* info);
  virtual void PrintPageFooter(CDC* dc, CPrintInfo* info);
  int GetPrintTopMargin() const;
  // The caption of the nearest ancestor whose caption is not empty.
  virtual CString GetPrintTitle();
  virtual CString GetPrintSubTitle() { return CString(); }
  virtual int IsPrintable() { return 1; }
  // One print job on a printer DC: a page of this view. Without a printer
  // the user is told and nothing is printed (false).
  bool PrintTo(HDC printer, const char* documentName);
  // Saves the view's drawing as a Windows bitmap file (32 bits a pixel):
  // its content and objects, without the after-object hooks; false when
  // the picture cannot be made or the file not written.
  bool SaveAsBitmap(const CString& file);
  // The print command: the printer dialog, then the job.
  void OnFilePrint();
  // The print preview (command 57609): the view's open preview window is
  // brought back; else a print window shows the preview of the view's one
  // page ("命令失败。" when it cannot be made). FALSE when none shows.
  BOOL ShowPrintPreview();
  void OnFilePrintPreview();
  // Closes and frees the preview window.
  void ClosePrintPreview();
  // "QEL PRINT ONPRINT": prints on the DC and print information given (the
  // view's OnPrint) when either is set; the print window sends (0, 0) as it
  // closes. 0.
  virtual LRESULT OnPrintMessage(WPARAM dc, LPARAM info);
  // The view's preview window while it is open, else null.
  CFrameWnd* PreviewFrame() const { return m_previewOpen ? m_pPreviewFrame : nullptr; }
  int m_nAvgCharWidth = 0, m_nLineHeight = 0, m_nBodyHeight = 0;
  int m_nPageWidth = 0, m_nPageHeight = 0, m_nPrinterWidth = 0, m_nPrinterHeight = 0;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  CWnd* m_pTopBar = nullptr;
  int m_bTopBarShown = 0;
  // The print window of the preview (owned; its window clears the flag as
  // it goes).
  CFrameWnd* m_pPreviewFrame = nullptr;
  int m_previewOpen = 0;
  CWnd* m_pToolBar = nullptr;
  int m_bFlag = 1;  // cleared when the cursor of draw mode 3 shows
  // The view's mouse tool and last mouse message are the chart view's,
  // which the figures read as they place and drag line studies.
  int& m_nDrawMode = mouseTool;
  UINT& m_nLastMouseMsg = lastMouseMessage;
  uint32_t m_dwViewStyle = baseview::DefaultViewStyle;
  int m_bActive = 0;
  int m_nTrackMode = baseview::Idle;
  int m_nHitHandle = 0;
  UINT m_nDownFlags = 0;
  CPoint m_ptDown{0, 0};
  CPoint m_ptCurrent{0, 0};
  CPoint m_ptLastLogical{0, 0};
  CPoint m_ptLastMove{-1, -1};

 protected:
  void OnPaint();
  // False for a view that draws nothing now (the page views' rule).
  virtual bool DrawsContent() { return true; }
  // The memory DC's drawing of OnPaint and DrawNow over a device rectangle.
  void DrawInto(CDC* memory, const CRect& device);
  bool HasCapture() const { return ::GetCapture() == GetSafeHwnd(); }
  void DrawBand(CPoint from, CPoint to);
  CQVDrawObj* SingleSelection() const { return selection_.size() == 1 ? selection_.front() : nullptr; }
  // The page frame the typed characters go to, or null.
  virtual CWnd* KeyFrame();

 private:
  int Dpi(bool horizontal) const;
  std::vector<CQVDrawObj*> selection_;
  CBitmap keptBuffer_;
};
