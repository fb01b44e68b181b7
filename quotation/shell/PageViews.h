#pragma once
// What the page views (a higher folder) give the shell's pages: the view a
// page frame hosts its panes in. The views folder installs its maker when
// the program starts; without one the pages draw their panes themselves.
// Main thread only.
#include <afxwin.h>

#include <functional>
#include <string>

class CQVChildFrame;
class CQVBase;
class CQVView;
struct DisplayRequest;

namespace qshell {

struct PageViewServices {
  // Creates a page view as a child of `frame` filling `rect` (device
  // units): the panes take it as their view, it draws them and passes them
  // input. The view deletes itself with its window. Null when it cannot be
  // made.
  std::function<CQVView*(CWnd* frame, const RECT& rect)> makePageView;
  // The view's class name, for the trace.
  const char* className = "";
  // Whether a page frame made with `context` carries the right information
  // panel (bar 4096): the chart page's view class does. A frame given no
  // view class always does.
  std::function<bool(CCreateContext* context)> takesRightPanel;
  // The right panel's view, a visible child of `bar` with the id, its
  // initial update run; the bar deletes it. Null: the bar's plain window.
  std::function<CWnd*(CWnd* bar, UINT id)> makeRightView;
  // The right view is told what the page it serves shows (codeType 4096:
  // no instrument), and gives the code type of the instrument it shows
  // (false: none).
  std::function<void(CWnd* view, BOOL isIndex, int pageKind, int codeType)> rightViewNotify;
  std::function<bool(CWnd* view, short& type)> rightViewStockType;
  // The right view's tab strip: the tab at a place of the strip is chosen
  // as the user chooses it; its id, 0 when there is none.
  std::function<int(CWnd* view, int place)> rightViewChooseTab;
  // Makes a page view its frame's current page (the one the frame's
  // commands and the right panel follow), as a click on it does.
  std::function<void(CWnd* view)> makeCurrentPage;
  // Whether a page view is part of a split page.
  std::function<bool(CWnd* view)> inSplitPage;
  // The caption text a page frame's page reports (its instrument's name);
  // empty for none.
  std::function<CString(CWnd* frame)> captionText;
  // The trace of a pane of a page view that holds the server's data, as
  // the page frames' document views trace their panes on each answer (one
  // line for each pane, display and instrument; `head` names the page in
  // the line, null: "page" and the view's class); `answer` is the type of
  // the answer taken last.
  std::function<void(CWnd* view, CQVBase* pane, uint16_t answer, const char* head)> tracePane;
};
void InstallPageViews(PageViewServices services);
const PageViewServices& InstalledPageViews();
// Whether a page frame made with `context` carries the right panel.
bool TakesRightPanel(CCreateContext* context);

// The page documents and their templates, which the views folder installs:
// the application's start-up makes the templates (in its document manager)
// and opens the first page through them; the page openers the program
// uses. Every member may be empty (no templates: the program opens its
// pages without documents).
struct DocumentServices {
  // Makes the program's page templates for `app`; their number.
  std::function<int(CWinApp* app)> createTemplates;
  // File New: the first page (the market quote page); null when none opens.
  std::function<CQVChildFrame*()> fileNew;
  // The page of a page id (brought to the front or opened); null for none.
  std::function<CQVChildFrame*(int pageId, bool activate, int argument)> openSystemPage;
  // The page of a page id for an instrument code (its frame, or the
  // "000001" one, opens the code); null for none.
  std::function<CQVChildFrame*(const CString& code, int pageId, bool activate, int argument)> openPageForCode;
  // The page that shows a display request (opened for it); null for none.
  std::function<CQVChildFrame*(const DisplayRequest& request)> openPageForRequest;
  // The new-window command: a new page of the new-window template; false
  // when none could be made (the user was told).
  std::function<bool()> newWindow;
  // The new-window command of the menus (57613): a new page that shows the
  // instrument of the page in front; none: `newWindow`.
  std::function<bool()> newWindowCommand;
  // The exit's saving of the open pages of the main frame; none: nothing
  // is saved.
  std::function<void(CMDIFrameWnd* main)> saveOpenPages;
  // The page records read again at the start request: the keyboard wizard
  // lists every user page under its abbreviation from then on.
  std::function<void()> reloadPageRecords;
};
void InstallDocumentServices(DocumentServices services);
const DocumentServices& InstalledDocumentServices();

// A pane of a page view shows the server's data: the page views tell the
// program what it shows, as their trace names it ("the multi-chart cell of
// AGTD took answer 0x0301"); its demonstration waits for the panes it means.
void SetPaneDataHook(std::function<void(const std::string& shown)> hook);
void NotifyPaneData(const std::string& shown);
// Whether the program listens (a hook is set): without it and without the
// trace the page views need not describe their panes at all.
bool PaneDataAwaited();
// A sort of a market quote table that the server ranks has ended: the
// table showed the sorted pages it waited for, or the server ranked none of
// its rows. The demonstration's page commands can wait for the Nth end.
void NoteTableSortEnded();
int TableSortsEnded();
// An object of the right panel's view, or a grid of its tabs, took an
// answer of its own: the right view tells the program (its demonstration
// can wait for them).
void SetRightViewDataHook(std::function<void()> hook);
void NotifyRightViewData();
// A quote form of a right panel took an answer of its page's request, the
// minute trend (0x0301) or the ticks (0x0305) of its instrument, into what
// it shows: the form tells the program the window of its view and the
// answer's type (its demonstration can wait for the form of the page in
// front).
void SetRightFormAnswerHook(std::function<void(HWND view, int answerType)> hook);
void NotifyRightFormAnswer(HWND view, int answerType);
// The detail page's demonstration (QUOTATION_DETAIL_BOOK) has shown the buy
// and sell detail and given it its date command: the detail page tells the
// program, whose screenshot waits for it (it may come before or after the
// demonstration's page commands).
void SetDetailShownHook(std::function<void()> hook);
void NotifyDetailShown();

}  // namespace qshell
