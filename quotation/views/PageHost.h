#pragma once
// The page frames of the running program: a page frame (a CChildFrame of a
// page document) holds the document's view, and that view holds the root of
// the frame's page tree. The view registers a page host for its frame when it
// makes its page, so the pages of the tree find their frame (page array,
// current page, active view, page record); the host goes with the view.
// A root page that closes one of its halves hands the view the kept half.
// The program's active page frame is the main frame's active child frame.
// Main thread only.
#include <afxwin.h>

#include <string>

#include "quotation/views/PageFrame.h"
#include "quotation/views/PageRecords.h"

class CPageDocView;
class CViewCutPage;

class CPageHost : public CPageFrameState {
 public:
  CPageHost(CWnd* frame, CPageDocView* view) : frame_(frame), view_(view) {}
  // The kept half of a closed root split becomes the view's page.
  void TakeView(CWnd* view) override;
  // The frame's right information column (shown or hidden).
  void ShowSidePanel(bool show, int kind) override;
  bool HasRightPanel() override;
  // The page frame's caption routine.
  void UpdateCaption(const CString& caption) override;
  // The frame's page box, a child of the frame.
  CCutPageBox* PageBox(bool make) override;
  // The frame's right panel (bar 4096), when it has one.
  void NotifyRightPanel(int kind, StockUserInfo* stock) override;
  CViewCutPage* RightPanelPage() override;
  // A split page frame's index of its current split view.
  int16_t* SplitViewIndex() override;
  ~CPageHost() override;
  CWnd* Frame() const { return frame_; }
  CPageDocView* View() const { return view_; }
  // Reads the page record of the frame's page name from the page store
  // (none: the frame has no record).
  void ReadRecord();

 private:
  CWnd* frame_;
  CPageDocView* view_;
  PageInfo record_;
  CCutPageBox* box_ = nullptr;
};

// Registers a host for the frame of `view` with `page` as its root page (the
// page array numbered from it); the host of that frame when one is there.
// Null without a frame.
CPageHost* HostPageView(CPageDocView* view, CViewCutPage* page);
// Forgets the host that `view` registered (the view goes).
void ReleasePageHost(CPageDocView* view);
CPageHost* FindPageHost(const CWnd* frame);

// What the program's page frames give the pages and their splitters: the
// active page frame (the main frame's active child frame), the automatic
// zoom of a split page (its frame's page record, "自动缩放"), and the page
// that Tab and the arrows move from (the active frame's current page).
// Removed again by tests.
void InstallPageHosting();
void RemovePageHosting();

// The layout of a page tree as one line: each page's class (a unit with its
// number), its client size, a split's direction and halves, a container's
// tabs with their pages' classes (the shown one marked "*"). GBK.
std::string DescribePageLayout(CViewCutPage* page);
