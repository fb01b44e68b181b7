#pragma once
// What the quote tables need of the folders above the grid: the shell's
// child frames and pages, the page views and right-side panels, the field
// sets of the settings (the sections of "TableColGroup.cfg"), the save
// dialog and the message box. The program installs its implementation with
// InstallTableHost. Until then the stand-in below answers: no active child
// frame, no page, no trading window, the field sets read from
// "TableColGroup.cfg" of the Setting folder (made empty when missing), no
// chosen file, and messages shown with the platform's message box.
#include <afxwin.h>

#include <vector>

class CQVGridTable;
class StockUserInfo;
struct DisplayRequest;

// One entry of a field set: the values of one key, the first a column id.
using FieldSetEntry = std::vector<CString>;

class TableHost {
 public:
  virtual ~TableHost();
  // ---- shell
  virtual CWnd* GetActiveChildFrame();
  // The nearest page child frame at or above the window; null when none
  // (the stand-in knows none).
  virtual CWnd* FindChildFrame(CWnd*) { return nullptr; }
  // The page view at or above the window, for a window that lies in no
  // GridPageView; null when none (the stand-in knows none).
  virtual CWnd* FindPageView(CWnd*) { return nullptr; }
  // The child frame of a system page, opened when needed; null when none.
  virtual CWnd* OpenSystemPage(int pageId, int options);
  // The child frame of an instrument's default page, opened; null when none.
  virtual CWnd* OpenDefaultPage(StockUserInfo* stock);
  // The window of the trading client while the main frame hosts it; 0 when
  // none.
  virtual HWND GetTradeWindow();
  // The pane of a child frame that has the user's attention.
  virtual CWnd* GetCurrentPane(CWnd* frame);
  virtual void SetCurrentPane(CWnd* frame, CWnd* pane);
  // The frame makes the window its active pane (a right click on a table).
  virtual void SetActivePane(CWnd*, CWnd*) {}
  // The grid's page view activated in its split page frame (a press in the
  // grid); nothing in the stand-in.
  virtual void ActivateInSplitFrame(CWnd*) {}
  // The active page view of a child frame and its current instrument.
  virtual CWnd* GetActivePageView(CWnd* frame);
  virtual StockUserInfo* GetPageStock(CWnd* pageView);
  // The page view's current display request; false when it has none.
  virtual bool GetPageDisplayRequest(CWnd* pageView, DisplayRequest* out);
  // Hands F1, F2 (with a request) or F10 (without) to the page view's key
  // services.
  virtual void PassPageKey(CWnd* pageView, UINT key, const DisplayRequest* request);
  // ---- opening charts from a table
  // 1 when the window is one of the higher hosts that see a table's keys
  // first (the page splitter, a right-side panel).
  virtual bool TakesTableKeys(CWnd* parent);
  virtual void ShowUserBlock(CWnd* pageView);
  virtual void ShowPageContextMenu(CWnd* pageView, UINT menuId, CPoint screen);
  virtual int TestViewOption(CWnd* pageView, DWORD option);
  // 1 when the page's current drawing object asks for the trend command
  // (its state block all zero or its flag set).
  virtual int PageTakesTrendCommand(CWnd* pageView);
  virtual bool IsOwnPage(CWnd* pageView);
  // Panes of the page; -1 without a pane array.
  virtual int GetPaneCount(CWnd* pageView);
  virtual void ShowStock(CWnd* pageView, StockUserInfo* stock, const CArray<StockUserInfo*, StockUserInfo*>& list,
                         int mode);
  virtual void ShowTrend(CWnd* pageView, StockUserInfo* stock);
  virtual void OpenTechAnalysis(CWnd* pageView, StockUserInfo* stock);
  virtual CString GetPageNameForCommand(UINT command, StockUserInfo* stock);
  virtual CWnd* OpenPageInFrame(CWnd* frame, const CString& pageName);
  virtual void SetPageLoading(bool on);
  virtual void RefreshPanes(CWnd* pageView);
  // The split analysis view enclosing the window toggles its unit size
  // ("放大/缩小单元", 29998 to its frame with page loading off); false when
  // there is none that allows it (the stand-in knows none).
  virtual bool ToggleSplitUnit(CWnd*) { return false; }
  // ---- field sets (template kind 4)
  virtual int GetFieldSetNames(CStringArray* names);
  virtual int FindFieldSet(const char* name, std::vector<FieldSetEntry>* entries);
  // ---- dialogs
  virtual void ShowMessage(const char* text);
  // The table-setting dialog 10002 "显示字段"; true when it ends with OK.
  virtual bool RunTableSettingDialog(CWnd*) { return false; }
  // The column format dialog 10003 of a column (its field group's name and
  // title); true when it ends with OK.
  virtual bool RunColumnSettingDialog(CWnd*, const CString&, const CString&) { return false; }
  // ---- menus
  // The context menu of the page a table sits in, when the table's parent
  // is a right-side panel of a page view that takes it; false otherwise.
  virtual bool ShowParentPageMenu(CWnd*, CPoint) { return false; }
  // Fills a submenu with the blocks, command ids from `firstId`.
  virtual void BuildBlockMenu(CMenu*, UINT) {}
};

TableHost& GetTableHost();
// A null pointer goes back to the stand-in. The host is not owned.
void InstallTableHost(TableHost* host);
