#pragma once
// CQVBaseMainFrame, the part of a child frame through which the chart
// library reaches the window that hosts its views: the stock lists a
// display request stands for, the frame's request and active view, and the
// hooks by which panes hand requests, packets and commands to the frame.
// The child frames derive from their window class first and from this
// second, and override the hooks. Also the library-wide services that find
// the current frame, make the one local store object, look a stock up and
// keep the latest drag data. Main thread only.
#include <afxwin.h>
#include <stdint.h>

#include <vector>

#include "quotation/chart/DisplayRequest.h"
#include "quotation/foundation/stocks/StockManager.h"

class CQVView;
class CQVDisk;
class CQVBase;

typedef std::vector<StockUserInfo*> StockList;
typedef std::vector<uint8_t*> RequestList;  // records made with new[]
typedef std::vector<int16_t> LengthList;

// The code that the drag data of "Compile Drag Data" carries (the rest of
// the record is the formula library's).
struct DragDataCode {
  CodeInfo code{};
};

class CQVBaseMainFrame : public CStockManager {
 public:
  CQVBaseMainFrame();
  ~CQVBaseMainFrame() override;

  // The stocks a request stands for, appended to `list`; `count` receives
  // their number, `position` (when it holds -1) the 1-based place of the
  // request's own code. Without a list, the first stock of the kind.
  virtual StockUserInfo* GetStockList(const DisplayRequest* request, int* count, StockList* list, int* position);
  virtual StockUserInfo* GetNextStock(const char* code, short type, int flags);
  virtual StockUserInfo* GetPrevStock(const char* code, short type, int flags);
  virtual CString GetTitleText() { return CString(); }
  virtual int OnPageShown(CWnd* window, int value) { return 0; }
  virtual int MakeViewRequests(StockList* pushStocks, int serial, RequestList* requests, LengthList* lengths) {
    return 0;
  }
  virtual int GetPushStocks(StockList* pushStocks, int serial, RequestList* requests, LengthList* lengths) { return 0; }
  virtual int MakeViewRequestsEx(StockList* pushStocks, int serial, RequestList* requests, LengthList* lengths) {
    return 0;
  }
  virtual void SendPacket(const void* packet, int length, int flags, int market) {}
  // The frame's send routine; the caller frees the packet afterwards.
  virtual void SendRequestPacket(const void* packet, int length, int flags, int market) {}
  virtual void RequestInfo(const DisplayRequest* request, int count, int first, int second) {}
  virtual CQVView* GetActiveChartView() { return nullptr; }
  virtual CQVView* GetActiveView() { return activeView_; }
  virtual void SetActiveView(CQVView* view) { activeView_ = view; }
  virtual void* Hook27() { return nullptr; }
  virtual DisplayRequest* GetViewRequest();
  virtual DisplayRequest* GetDisplayRequest() { return &displayRequest_; }
  virtual void Hook30(int) {}
  virtual bool IsCurrentLink(const void* linkRecord) { return false; }
  virtual HWND GetFrameHwnd() { return nullptr; }
  virtual CWnd* GetFrameWnd() { return nullptr; }
  virtual void RefreshViewData() {}
  virtual int OnFrameCommand(int command, void* data) { return 0; }
  virtual void SerializeFrame(CArchive& archive) {}
  virtual int Hook37(int, int, int, int) { return 0; }
  // The child frame's indicator commands for the formula of that name and
  // kind (28720 usage notes, 28721 adjust parameters, 28722 delete, 28723
  // edit, 28735 quick new formula); 0 in this base.
  virtual int OnTechCommand(int command, const char* formulaName, int formulaKind) { return 0; }
  // Whether a notification came through the local-store link (false in
  // this base: every answer is the server's).
  virtual bool IsLocalAnswer(const void* notification) { return false; }

  // The frame part itself; a page view reads it from its parent frame.
  CQVBaseMainFrame* frameSelf;
  // The current cost-distribution figure, which the right-hand cost pane
  // sets and clears; null for none.
  CQVBase* costDistributionFigure = nullptr;

 private:
  DisplayRequest displayRequest_;
  CQVView* activeView_ = nullptr;
};

// The view's frame; without a view, the main window's answer to
// "QEL_GET_QELMAIN", else the current frame (may be null).
CQVBaseMainFrame* GetBaseMainFrame(CQVView* view);
void SetBaseMainFrame(CQVView* view, CQVBaseMainFrame* frame);
// The one local store object, made on first use; null when it cannot be.
CQVDisk* GetDiskInstance();
void ReleaseDiskInstance();
// The stock of a code, or of the latest drag data's code when null.
StockUserInfo* FindStockInfo(const CodeInfo* code, bool useDefault);
// Keeps the code of the latest drag data; null resets it.
void CopyDragData(const CodeInfo* code);
// The stock manager's hook: the active view's stock into `target`.
void CopyActiveStock(StockUserInfo* target);
