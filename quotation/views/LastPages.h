#pragma once
// The last displayed pages: at exit the main frame records the open pages
// in tab order with the active one (profile section "页面": "缺省页面",
// the saved names last tab first, and "激活页面", the active page's place
// among them plus 256 when it was maximised) and writes each page's layout
// to "lastDisplay<name>.pgn" in the `SelfTemp` folder and its record to the
// last page set; at the next start the document manager opens the same
// pages again before it falls back to its first page. A technical-analysis
// page is saved as "技术分析-<code>" with the code of the instrument it
// shows, its record under that name; each opens again as a page of its own
// for that instrument. Main thread only.
#include <afxwin.h>

class CQVChildFrame;
class CQVDoc;
class CViewCutPage;
class PageInfo;

namespace lastpages {

// Page names never saved.
extern const char* const InformationBrowsePage;  // "资料浏览"
extern const char* const InfoTreeBrowsePage;     // "信息树浏览"
constexpr int MaximisedMark = 256;
// The setting that keeps the layout at exit (restored unless it begins
// with something other than "1").
constexpr uint32_t KeepLayoutSetting = 26217;

// "技术分析-<open code>" for the technical-analysis page, else the name.
CString SavedPageName(const PageInfo& record);
// The layout file of a saved page name.
CString LayoutFile(const CString& savedName);

// Records the open pages of `main` (the page tab strip's order, else the
// page frames of its MDI client in their order) and saves each one.
void SaveOpenPages(CMDIFrameWnd* main);
// Saves one page: its layout file, then its record into the last page set
// under its saved name;
// a record that reads back as a new page is saved to its own page file.
void SavePageLayout(CQVChildFrame* child, CQVDoc* document, const PageInfo& record, CViewCutPage* view);
// Opens the recorded pages again: true when every word of the list was
// taken and a page is open (`last`, when given, is the last page opened);
// false when the layout is not kept, a word is unknown to both stores or a
// page cannot be opened (the pages opened so far stay).
bool RestoreOpenPages(CQVChildFrame** last = nullptr);

}  // namespace lastpages
