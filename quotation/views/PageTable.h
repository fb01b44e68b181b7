#pragma once
// The table windows a page embeds: what a page needs of a report window
// (the report windows, a folder above this one, implement it on their
// windows and install the maker at start). A page keeps five slots of them;
// a page that cannot host a table asks the system page of its kind.
// Main thread only.
#include <afxwin.h>

#include <functional>

#include "quotation/chart/DisplayRequest.h"

class CViewCutPage;

namespace pagetable {
// The control id of an embedded table window.
constexpr UINT TableWindowId = 101;
// The slots of a page, in their order.
constexpr int ReportSlot = 0, ListSlot = 1, RankingSlot = 2, DetailSlot = 3, AnalysisSlot = 4, SlotCount = 5;
// The system pages that serve the kinds of table.
constexpr int MarketQuotePage = 26201, DetailPage = 26023, AnalysisPage = 26024, AnalysisFilePage = 26043;
// A ranking report, and the flag of a sorted one.
constexpr int32_t RankingKind = 272;
constexpr uint32_t SortedFlag = 0x100;
// The view styles of a page that hosts its tables itself.
constexpr uint32_t HostsTablesStyle = 0x2 | 0x1000000;
// The run log's words of a table window that cannot be made.
extern const char* const LogModule;  // "Tessel"
extern const char* const LogFile;    // "ViewCutPageReport"
constexpr int LogLine = 320;
extern const char* const CreateFailed;  // "创建TabBaseWnd失败！ -%s-"
extern const char* const NoParent;      // "父窗口NULL"
}  // namespace pagetable

class PageTableWindow {
 public:
  virtual ~PageTableWindow() = default;
  // The window itself.
  virtual CWnd* TableWindow() = 0;
  // Creates the window as a child of `parent` with the page's request.
  virtual BOOL CreateTable(CWnd* parent, const DisplayRequest& request, const RECT& rect, UINT id) = 0;
  // The page the table asks for its state and reports to.
  virtual void SetHostPage(CViewCutPage* page) = 0;
  // The request the table shows next (`flag` 0: it is kept until the table
  // loads it).
  virtual void SetTableRequest(const DisplayRequest& request, int flag) = 0;
  // Loads a request (a grid for its kind and its rows); with `refresh` the
  // rows' data are asked again. 1 when a grid shows it.
  virtual int LoadRequest(const DisplayRequest& request, bool refresh) = 0;
  // Lays the table out again over its parent's client.
  virtual void RelayoutTable() = 0;
  // The table's grid; null without one.
  virtual CWnd* GetTableGrid() = 0;
  // The table's title (" " without a grid).
  virtual CString GetTableTitle() = 0;
  // A "QEL Comm Data" notification that reached the page: 1 when the
  // table took it.
  virtual int TakeNotification(const void* notification) = 0;
  // Asks the data of every row again and redraws.
  virtual void RefreshRows() {}
  // A command of the page's menus for the table (its date and tab
  // commands); 0 when the table did nothing.
  virtual int PassTableCommand(UINT id) { return 0; }
  // The request of the table the window shows now; null without one.
  virtual const DisplayRequest* GetCurrentRequest() { return nullptr; }
  // Whether the window's grid shows the request already (its kind, flags,
  // instrument and values as the window opens them), so that a page shown
  // it again keeps that grid; false here.
  virtual bool ShowsRequest(const DisplayRequest& request) { return false; }
  // Writes the table to the file the page's export chose (kind 2 a picture
  // of the table, other kinds the text of its rows); 1 when it was written.
  virtual int ExportTable(const CString& file, int kind, CWnd* owner) { return 0; }
  // Redraws the whole table.
  virtual void RedrawTable() {
    if (CWnd* window = TableWindow()) window->Invalidate(FALSE);
  }
};

// Makes a table window object (not yet a window) of the named class, null
// for the plain report window; null when no maker is installed or the class
// is unknown.
using PageTableMaker = std::function<PageTableWindow*(const char* className)>;
void InstallPageTableMaker(PageTableMaker maker);
PageTableWindow* MakePageTable(const char* className);

// The text after the first "-" of a frame title (all of it without one),
// trimmed: the name a request without one takes.
CString RequestNameFromTitle(const CString& title);
