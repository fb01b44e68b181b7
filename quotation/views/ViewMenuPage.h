#pragma once
// CViewMenuPage, the keyboard-driven main menu page ("主菜单"): menu 26027
// shown one level at a time as a grid of items (a CDrawList) under a
// centred title. Enter opens the selected item (a sub-menu, a command to
// the page frame, a page of a command, or an item's command text that
// opens a display, asking for an instrument first where the display needs
// one); Esc goes back one level. Main thread only.
#include <afxwin.h>
#include <stdint.h>

#include <functional>
#include <vector>

#include "quotation/views/ViewCutPage.h"

class CDrawList;

namespace menupage {
constexpr UINT MenuId = 26027;
constexpr const char* const PageTitle = "主菜单";
// The commands the page's menus carry: the index displays (served by the
// technical-analysis page), the frame's own commands and the exit.
constexpr UINT FirstPageCommand = 28464, LastPageCommand = 28489;
constexpr UINT FirstFrameCommand = 28795, LastFrameCommand = 28825;
constexpr UINT ExitCommand = 57665, TradeCommand = 28912;
constexpr UINT CommandItemId = 65535;  // an item that carries a command text

// The head item of a level ("2;10;curcenvcecolrhf;大盘分析"): columns,
// rows, the list style of the flag letters and the title.
struct HeadItem {
  int columns = 0;
  int rows = 0;
  uint32_t flags = 0;
  CString title;
};
// Reads a head item; `title` is the title kept when the text has no third
// field; with a third field but no fourth the title is three blanks.
HeadItem ParseHeadItem(const CString& text, const CString& title);

// The shown part of an item's text and, after its last '?', the command
// text ("96;48"); the command is empty for a plain item.
CString ShownText(const CString& item, CString* command);

// What an item's command text opens: the request, whether an instrument is
// asked for first (the selection's option, 0 for none) and the page that
// shows it (a system page id, or NoPage: the page the request opens in).
struct ItemPlan {
  DisplayRequest request;
  int selectOption = 0;
  int pageId = 0;
  bool askData = true;      // the target builds its requests
  bool majorIndex = false;  // the instrument is the major index of the kind
};
constexpr int NoPage = 0;
constexpr int SelectCode = 2048, SelectCategory = 4096;
// Plans the command text; false when it opens nothing (no kind, the kinds
// no case takes, kind 80 without its flags).
bool PlanItemCommand(const CString& command, ItemPlan& plan);

// Asks the user for the request's instrument (or market category) with the
// option; true on OK. The tool dialogs install the program's instrument
// selection at start; without one nothing is chosen.
using StockSelector = std::function<bool(DisplayRequest* request, int option)>;
void SetStockSelector(StockSelector selector);
}  // namespace menupage

class CViewMenuPage;
namespace menupage {
// The menu page a page is or shows (a container's active page); null for
// any other page.
CViewMenuPage* MenuPageOf(CWnd* page);
}  // namespace menupage

class CViewMenuPage : public CViewCutPage {
  DECLARE_DYNCREATE(CViewMenuPage)
 public:
  CViewMenuPage();
  ~CViewMenuPage() override;

  // Scroll sizes zero, the document's title "主菜单", menu 26027 loaded and
  // the top level built. Once; later calls build the current level again.
  void OnInitialUpdate() override;
  // Sets the title of the view's document to "主菜单".
  virtual void SetMenuTitle();
  // Rebuilds the list of the current level with item `selected` selected.
  void BuildMenuPage(int selected);
  // Enter on the selected item; 1.
  int OpenSelectedItem();
  // Esc: back to the parent level with the sub-menu left selected; 0 at
  // the top level (the key goes on).
  int GoUp();
  // The page that serves the command is opened and, when it did not take
  // the command with its opening, given it; the frame comes forward.
  int OpenCommandPage(UINT id);
  // The index displays of the menu (28464-28489) are opened by the page
  // of the command, as every other command of the menu is.
  int OnIndexDisplay(UINT id) override { return OpenCommandPage(id); }
  // An item's command text (see menupage::PlanItemCommand); 1 when a page
  // showed its request.
  int RunItemCommand(const CString& command);

  // There is a level to return to.
  bool CanReturn() const { return !m_path.empty(); }
  const CString& Title() const { return m_strText; }
  CDrawList* List() const { return m_list; }
  int Depth() const { return static_cast<int>(m_path.size()); }
  // The shown texts of the current level.
  std::vector<CString> LevelTexts();
  // The menu the page shows (a test's own menu instead of 26027); the
  // page keeps it.
  void LoadMenuFrom(HMENU menu);

  void OnDrawContent(CDC* dc) override;
  int DispatchKeyToObjects(UINT key, UINT repeat, UINT flags) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  bool DrawsContent() override { return true; }
  // The menu has no panes: a request given to the page shows nothing.
  void ApplyRequest() override {}
  int IsPrintable() override { return 1; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool HandleMenuKey(UINT key);
  int TitleLineHeight();
  void DeleteList();
  void Trace();

  CMenu m_mainMenu;
  HMENU m_current = nullptr;  // the level shown: the whole menu or one of its pop-ups
  std::vector<int> m_path;    // per level entered, the 1-based position in its parent
  CString m_strText;          // the title of the level
  CDrawList* m_list = nullptr;
  bool m_initialised = false;
};
