#pragma once
// CQVView, the mix-in through which every chart view serves the objects it
// hosts: its object list, coordinate conversions, the redraw of one object,
// its frame, display request, period, page type and options, the stock list
// the user pages through, and ShowRequest, which turns a display request
// into the panes of a page (made through the pane factories, PaneFactory.h,
// cached per page type and re-used). The page views override the hooks.
#include <afxwin.h>

#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "quotation/chart/DisplayRequest.h"
#include "quotation/controls/dialogs/DataTip.h"
#include "quotation/chart/KeyManager.h"
#include "quotation/chart/StockListHolder.h"

class CQVBase;
class CCutBase;
class CQVBaseMainFrame;
class CQVMinuteFigure;
class StockUserInfo;
struct LineStudyItem;
enum class PaneClass;

// Page types of ShowRequest.
namespace PageType {
constexpr int None = 0, Report = 1, Special = 2, StockTrend = 3, KLine = 4, IndexKLine = 5, IndexTrend = 6;
constexpr int IndexADLBBI = 7, MultiIndex = 8, MajorIndexTrend = 9, RightManager = 10, StarField = 15, Gann = 17;
}  // namespace PageType

// Display kinds the views rewrite.
namespace DisplayKind {
constexpr int IndexKLine = 36, StockTrend = 96, KLine = 105;
}  // namespace DisplayKind

// Trend modes of a trend request.
constexpr int TrendModeDefault = 48, TrendModeNight = 51;

// One entry of a view's list of created objects: the pane a request made,
// a copy of that request, the stock shown and whether the entry owns the
// pane (removing the entry then releases and deletes it).
struct CreatedDrawObjInfo {
  CQVBase* object = nullptr;
  DisplayRequest request;
  StockUserInfo* stock = nullptr;
  bool owned = false;
};

// The record of the view commands 97 and 98 (F1 and F2 over a pane): the
// command, the view's display request, 0 and the pane's stock.
struct ViewCommandRecord {
  int32_t code = 0;
  DisplayRequest* request = nullptr;
  int32_t reserved = 0;
  StockUserInfo* stock = nullptr;
};

// A K-line page setting a view keeps for the K-line panes it makes: the
// display byte, the period kind and name, and each region's figure names
// (the first figure first, the others overlaid on it).
struct KLinePageSetting {
  uint8_t displayByte = 0;
  int periodKind = 6;
  CString periodName;
  std::vector<std::vector<std::string>> figures;
};

// A display request in its archive form: kind, flags, code type, code, the
// name's fixed bytes (zeros after its terminator) and the values; a load
// reads the values only when `readValues` (stores of the first version
// have none).
void ArchiveDisplayRequest(CArchive& archive, DisplayRequest& request, bool readValues = true);

// While one lives, the market lists may delete the stock records the views
// hold (a start-up answer, a block or former-names market built again, the
// shared tables released). Made before the lists change, it notes the codes
// of the listed records every live view holds (its current stock, its
// paging list, its created entries' stocks); its end gives each view the
// listed stock of each code again. A stock no longer listed leaves the
// paging list (which is then not positioned when it was the positioned
// one), and the view holds none in its place, as for a code not found.
// Stocks the lists never held (copies) are left alone. Its end first
// deletes the former-name records of the instruments no longer listed
// (CPublicData::DropUnlistedFormerNames). Each view takes
// part as a StockListHolder (StockListHolder.h), as the other holders of
// records do (the quote tables, the panels), which its end asks after the
// views. Nested ones act as the outermost. Main thread only.
class StockListRebuild {
 public:
  StockListRebuild();
  ~StockListRebuild();
  StockListRebuild(const StockListRebuild&) = delete;
  StockListRebuild& operator=(const StockListRebuild&) = delete;
};

// The editor of the tools' parameter records (CQVView::EditToolParams),
// installed by the program's dialogs at start: parent window, kind, record;
// 1 when the user confirmed.
using ToolParamsEditor = std::function<int(CWnd* parent, int kind, void* record)>;
void SetToolParamsEditor(ToolParamsEditor editor);

class CQVView : public CKeyManager, public CWnd, public StockListHolder {
 public:
  // A view is known to StockListRebuild from its construction to its end.
  CQVView();
  ~CQVView() override;

  // StockListHolder: the current stock, the paging list and the created
  // entries' stocks.
  void NoteListedStocks(const ListedStocks& listed) override;
  void RefindListedStocks() override;

  // Invalidates the object's redraw rectangle.
  virtual void RedrawObject(CQVBase* object);
  virtual StockUserInfo* GetActiveStock() { return GetCurrentStock(); }
  // The active pane's stock (on report and special pages with a page of
  // their own, the page's stock instead), else the stock set on the view,
  // else the listed stock of the request's code (never the default entry);
  // null unless its code is valid.
  virtual StockUserInfo* GetCurrentStock();
  virtual StockUserInfo* GetPageStock() { return nullptr; }
  virtual DisplayRequest* GetDisplayRequest() { return &displayRequest; }
  // Logical to device coordinates and back: the scroll origin moves them;
  // a rectangle turned into device units comes out normalised.
  virtual POINT LPtoDPPoint(POINT point) const { return POINT{point.x - scrollOrigin.x, point.y - scrollOrigin.y}; }
  virtual RECT LPtoDPRect(RECT rect) const;
  virtual RECT DPtoLPRect(RECT rect) const {
    return RECT{rect.left + scrollOrigin.x, rect.top + scrollOrigin.y, rect.right + scrollOrigin.x,
                rect.bottom + scrollOrigin.y};
  }
  virtual POINT DPtoLPPoint(POINT point) const { return POINT{point.x + scrollOrigin.x, point.y + scrollOrigin.y}; }
  bool HasOption(uint32_t bits) const { return (options & bits) != 0; }
  bool TestShowFlag(uint32_t bits) const { return (showFlags & bits) != 0; }
  // The style bits of the view's active pane (pan mode and its steps).
  bool ActivePaneHasStyle(uint32_t bits) const;
  void AddObjectStyle(uint32_t bits) { AddObjectStyle(bits, true); }
  // Stores a changed rectangle and redraws the view.
  void SetViewRect(const RECT& rect);
  RECT GetChartRect() const { return chartRect; }
  // The view's object list: what it draws and passes input to; an object
  // is listed once.
  void AddObject(CQVBase* object);
  void RemoveObject(CQVBase* object);
  void RemoveAllObjects() { objects.clear(); }
  // Lists an object first (drawn first, hit last); an object already
  // listed moves there.
  void InsertObjectAtHead(CQVBase* object);
  bool HasObject(const CQVBase* object) const;
  // The view's command service for its objects; a view without the
  // command answers 0.
  virtual int OnObjectCommand(UINT command, void* argument) { return 0; }
  // The page's own request (made with new[]) with the serial, which the
  // batch of a pane it hosts carries too; none in the base (null, length 0).
  virtual uint8_t* MakeAskData(int serial, int16_t* length) {
    if (length) *length = 0;
    return nullptr;
  }
  // The K-line page setting a new K-line pane of the view is built from;
  // false for none (the base keeps none).
  virtual bool GetKLinePageSetting(KLinePageSetting* setting) { return false; }
  // Opens the list of a figure's line studies (command 30114).
  virtual void ShowLineStudyList(CQVMinuteFigure* figure) {}
  // The property sheet of a line study over its items (ended by a null
  // address); the base has none and answers 0.
  virtual int ShowLineStudyProperties(const LineStudyItem* items) { return 0; }
  // Lets the user edit the parameter record of a drawing tool of the kind
  // (the Gann tools: 112 the square, 113 the hexagon) with the editor the
  // program installed (SetToolParamsEditor), over this view's window; 1
  // when the user confirmed and the record holds the values, else 0 and
  // the record as it was (also without an editor).
  virtual int EditToolParams(int kind, void* record);
  // The given bits of the view's style word (0x200000 leaves out the
  // level labels of line studies); the base has none.
  virtual uint32_t TestViewStyle(uint32_t bits) const { return 0; }
  // The re-layout hook of the page after a zoom.
  virtual void Relayout(int, int, int, int, int) { ++relayouts; }

  // ---- periods: 1 "1分钟" ... 6 "日线" ... 9 "多日线"
  virtual void SetPeriod(int16_t period);
  virtual int GetPeriod() const { return displayRequest.flags & 0xFF; }
  // Cyclic over 1 to 9 (-1: from the current period); 6 for other values.
  virtual int NextPeriod(int16_t period) const;
  virtual int PreviousPeriod(int16_t period) const;
  virtual int IsPartView() const { return (options & 0x2) || (options & 0x1000000) ? 1 : 0; }

  // ---- paging through a stock list
  virtual int SetPagingList(const DisplayRequest* current, const std::vector<StockUserInfo*>* stocks, int16_t index);
  virtual StockUserInfo* NextPagingStock(StockUserInfo* current, bool forward);
  // A pane of the view made another stock its current one (a star the
  // user selected); a plain view does nothing.
  virtual void OnStockChanged(StockUserInfo* stock) {}
  void FreeStockList() {
    pagingList.clear();
    pagingIndex = -1;
  }

  // ---- pages
  virtual int GetPageTypeOf(const DisplayRequest* request) const;
  virtual int CanShowInPlace(const DisplayRequest* request) const;
  virtual int ShowRequest(DisplayRequest* request, bool build, bool notifyFrame, int value, bool forceStock);
  virtual void ReleasePanes(bool keepObjects);
  // The trend mode of a stock: 51 for the markets that trade at night, else 48.
  static int TrendModeFor(const StockUserInfo* stock, int mode);
  // The pane of a class this view made (or borrowed), or null.
  CCutBase* GetCachedPane(PaneClass paneClass) const;
  // The own pane of a class, or null (borrowed panes are not looked at).
  CCutBase* GetOwnPane(PaneClass paneClass) const;
  // Page types 4 and 5: the own K-line pane, else the borrowed one; null
  // for other page types.
  virtual CCutBase* GetKLinePane(int pageType) const;
  // Whether the pane is the own pane of the current page (page types 3, 4,
  // 5, 6, 9, 7); on other pages whether it is null.
  virtual int IsPaneOfPage(const CQVBase* pane) const;
  // `pane` null means the active pane; whether it is a or b.
  virtual int IsActivePaneOneOf(const CQVBase* a, const CQVBase* b, const CQVBase* pane) const;

  // ---- options, modes and flags of the page
  virtual void AddOption(uint32_t bits, bool redraw);
  virtual void RemoveOption(uint32_t bits, bool redraw);
  virtual void SetPageType(int type) { pageType = type; }
  virtual int IsPageType(int type) const { return type == GetPageTypeOf(nullptr); }
  virtual void SetViewMode(int mode) { viewMode = mode; }
  virtual int IsViewMode(int mode) const { return mode == viewMode; }
  virtual void SetViewFlag(int32_t flag) { viewFlag = flag; }
  virtual int32_t GetViewFlag() const { return viewFlag; }
  int IsViewFlag1() const { return GetViewFlag() == 1; }
  int IsViewFlag2() const { return GetViewFlag() == 2; }
  int IsViewFlag0() const { return GetViewFlag() == 0; }
  // Style bits on the active pane, or on every object of the list.
  virtual void AddObjectStyle(uint32_t bits, bool activeOnly);
  virtual void RemoveObjectStyle(uint32_t bits, bool activeOnly);
  // Sets the members to their first values (not the lists, the requests or
  // the frame).
  virtual void InitMembers();

  // ---- the active pane and the objects
  virtual CQVBase* GetActivePane() const { return activePane; }
  virtual CCutBase* GetRightManager() const;
  virtual void NotifyActivePane(int value);
  virtual void NotifyActivePaneEx(int value);
  // The two-value hook of the active pane.
  virtual void ForwardToActivePane(int a, int b);
  // The one-value hook of every drawing object of the list; 1.
  virtual int NotifyObjects(int value);
  // Gives the stock to the active pane and its code to the current request;
  // nothing for null.
  virtual void SetCurrentStock(StockUserInfo* stock);
  // Appends the active stock when there is one; the array's count (0 for
  // no array).
  virtual int AppendCurrentStock(std::vector<StockUserInfo*>* stocks);
  // The paging list, emptied while no entry is positioned.
  virtual std::vector<StockUserInfo*>* GetPagingList();
  // With a frame: the id becomes the current kind, and the index stock's
  // code the request's code when the stock tables know it.
  virtual void SetMajorIndex(int id);
  virtual CString GetTitleText() const { return CString(); }

  // ---- the created objects, for going back (the page views fill the list)
  CreatedDrawObjInfo* AddCreatedObject(CQVBase* object, const DisplayRequest& request, StockUserInfo* stock,
                                       bool owned);
  // The first entry of the object (when given) or of an equal request (when
  // given); then in the borrowed list.
  CreatedDrawObjInfo* FindCreatedObject(std::vector<CreatedDrawObjInfo*>* list, const CQVBase* object,
                                        const DisplayRequest* request);
  // Finds the object's entry (into `found`) and removes it: which 0 answers
  // the entry after it (not for the last), 1 the one before (not for the
  // first), 2 the entry itself. Otherwise the borrowed list is searched and
  // the answer is null. The entry is not deleted.
  CreatedDrawObjInfo* TakeCreatedObject(std::vector<CreatedDrawObjInfo*>* list, const CQVBase* object,
                                        CreatedDrawObjInfo** found, int which);
  // Deletes an entry; an owned entry releases and deletes its pane first.
  void DeleteCreatedEntry(CreatedDrawObjInfo* entry);
  virtual int CloseActivePane();
  // Shows the request of the entry before the active pane's; 1 when it
  // went back.
  virtual int GoBack();
  virtual DisplayRequest* GetActiveRequest();
  // Borrows the other view's cached panes it has and its created list.
  virtual int ShareCachedPanes(CQVView* other);
  // The right-side manager of `stock` (null: the request's stock), made
  // once and active; page type 10. Its existing pane comes back only in a
  // view of option 0x1000000. 0 without a stock.
  virtual int ShowRightManager(StockUserInfo* stock);
  // The basic-information page. In view mode 1 the created entry of the
  // current request comes back with the stock, else a new pane is made (the
  // first one becomes the view's basic-information pane); in other modes
  // the basic-information pane is made anew. 0 without a pane.
  virtual int ShowBasicInfo(StockUserInfo* stock);
  CCutBase* GetBasicInfoPane() const { return basicInfoPane_; }
  // Command `number` (0 to 5) of the active pane.
  virtual int PaneCommand(int number);
  // The page type, the view flag and the current request; the active pane
  // after a byte telling whether there is one.
  virtual void Serialize(CArchive& archive);
  virtual void SerializeActivePane(CArchive& archive);
  // The request's archive form: kind, flags, code type, the code as a text,
  // the 32 name bytes and the twelve values.
  virtual void SerializeRequest(CArchive& archive, DisplayRequest& request);
  // The page views' history window, hidden when a request is shown in an
  // ordinary view.
  virtual CWnd* GetHistoryWindow() { return nullptr; }
  // Frees everything the view owns (borrowed panes stay).
  virtual void ReleaseAll();
  // Fills the rectangle (empty: the chart rectangle) in the chart
  // background colour; nothing while printing.
  virtual void EraseBackground(CDC* dc, RECT rect);
  virtual void RelayoutDone() {}
  virtual bool IsPrinting() const { return false; }
  std::vector<CreatedDrawObjInfo*> createdList;
  std::vector<CreatedDrawObjInfo*>* borrowedCreated = nullptr;

  // hooks of ShowRequest
  virtual void PrepareRequest(DisplayRequest*, bool, bool, int) {}
  virtual int HasPage() { return 0; }
  virtual int IsShowBlocked() { return 0; }
  virtual int BeforeBuild() { return 0; }
  virtual void OnRequestStored(DisplayRequest*) {}
  virtual void OnRequestApplied() {}
  virtual void OnShown(int) {}
  virtual int OnPaneShown(CCutBase*, StockUserInfo*) { return viewMode == 1; }
  // The pages the page views build themselves (133 to 144).
  virtual int PageHook(int number) { return 0; }

  CQVBaseMainFrame* frame = nullptr;
  StockUserInfo* currentStock = nullptr;
  DisplayRequest displayRequest;
  POINT scrollOrigin{0, 0};
  uint32_t options = 0x30;
  uint32_t showFlags = 0;
  CQVBase* activePane = nullptr;
  int mouseTool = 0;
  // The message of the mouse event being handled (512 move, 513 left down,
  // 514 left up).
  UINT lastMouseMessage = 0;
  RECT viewRect{};
  RECT chartRect{};
  std::vector<CQVBase*> objects;
  int relayouts = 0;
  int pageType = 0;
  int viewMode = 1;
  int32_t viewFlag = 0;
  std::vector<StockUserInfo*> pagingList;
  int16_t pagingIndex = -1;
  DisplayRequest lastShown;

 private:
  // The pane of a class: the cached one attached and given the stock, else
  // a new one; it becomes the active pane.
  // `slot` names the cache entry when it is not the class's own (the
  // second multi-index pair).
  int ShowPane(PaneClass paneClass, StockUserInfo* stock, PaneClass slot);
  int ShowPane(PaneClass paneClass, StockUserInfo* stock) { return ShowPane(paneClass, stock, paneClass); }
  void DeleteBasicInfoPanes();
  bool IsBasicInfoPane(const CQVBase* object) const;
  void StoreRequest(DisplayRequest* request);
  std::vector<std::pair<PaneClass, CCutBase*>> panes_;
  std::vector<std::pair<PaneClass, CCutBase*>> borrowedPanes_;
  // The basic-information pane, and the further ones view mode 1 made
  // (which the created list may come to hold); freed with the view.
  CCutBase* basicInfoPane_ = nullptr;
  std::vector<CCutBase*> moreBasicInfoPanes_;
  // What the rebuild under way noted of the view's stocks.
  struct NotedStocks;
  std::unique_ptr<NotedStocks> notedStocks_;
};
