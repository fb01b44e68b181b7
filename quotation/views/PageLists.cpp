/*
 * Connects the settings list box, the floating data box and the view titles to the chart settings
 * and the page frames, and opens the popup list of favourites. Three host objects answer the
 * controls' questions; the Install functions register them by address, so they are namespace-scope
 * objects that last as long as the program. The data box and title hosts reach the page through
 * the settings list host, which asks CurrentPage. The favourites list is tracked by a pointer and
 * an alive flag that have to be read together.
 */
#include "quotation/views/PageLists.h"

#include "quotation/chart/ChartItems.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/controls/dialogs/QVListBox.h"
#include "quotation/controls/menus/SuperTitle.h"
#include "quotation/controls/palette/CutPageBox.h"
#include "quotation/foundation/config/Favorites.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/views/PageFrame.h"
#include "quotation/views/ViewCutPage.h"

namespace pagelists {

namespace {

// Nothing here writes this flag after its start value: its address goes to CreatePopupList, and
// FavouriteList gives out g_list only while it is nonzero.
BOOL g_listAlive = FALSE;
CQVListBox* g_list = nullptr;

// The page the user works in: the active page frame's current page, else
// its view.
CWnd* CurrentPage() {
  // The order is currentPage, then activeView, then frameView. The window test comes last and
  // looks only at the pointer that was chosen.
  CPageFrameState* frame = FindPageFrame(GetActivePageFrame());
  if (!frame) return nullptr;
  CWnd* page = frame->currentPage ? static_cast<CWnd*>(frame->currentPage) : frame->activeView;
  if (!page) page = frame->frameView;
  return page && ::IsWindow(page->GetSafeHwnd()) ? page : nullptr;
}

// Works on the shared property objects themselves, so a colour or font set here changes the
// program's settings at once. The setters redraw nothing; ReapplySettings does that for the pages.
class PageSettingsListHost : public SettingsListHost {
 public:
  bool FindColor(int id, COLORREF& colour, int& penStyle, int& penWidth) override {
    ColorProperty* item = GetPublicData()->FindColorProperty(id);
    if (!item) return false;
    colour = item->GetColor();
    penStyle = item->penStyle;
    penWidth = item->penWidth;
    return true;
  }
  void SetColor(int id, COLORREF colour) override {
    if (ColorProperty* item = GetPublicData()->FindColorProperty(id)) item->colour = colour;
  }
  bool FindFont(int id, CString& name, LOGFONT& font) override {
    FontProperty* item = GetPublicData()->FindFontProperty(id);
    // The name is filled in only after GetLogFont has succeeded, so a false result leaves the
    // caller's name as it was.
    if (!item || !item->GetLogFont(font)) return false;
    name = item->name;
    return true;
  }
  void SetFont(int id, const LOGFONT& font) override {
    FontProperty* item = GetPublicData()->FindFontProperty(id);
    if (!item) return;
    // The new font is made before the old one is deleted: if CreateFontIndirect fails, the item
    // keeps the font it had. On success the item holds the new heap object, which the next SetFont
    // deletes.
    auto* made = new CFont;
    if (!made->CreateFontIndirect(&font)) {
      delete made;
      return;
    }
    delete item->font;
    item->font = made;
  }
  // a switch of the chart flags (kind 1) gives its bit; any setting its text
  bool FindOption(int id, uint64_t& bit, CString& text) override {
    QelSettingProperty* item = GetPublicData()->FindSettingProperty(id);
    if (!item) return false;
    // Settings of other kinds still return true, with a bit of 0 and only their text to go by.
    bit = item->kind == SettingKind::ChartFlag ? item->number : 0;
    text = item->value;
    return true;
  }
  // Returned by reference, so what the caller writes goes straight into the live flag word of the
  // chart settings.
  uint64_t& OptionFlags() override { return GetPublicData()->chartFlags; }
  void RunViewCommand(UINT command) override {
    // SendMessage returns only after the page has handled the command; with no live page the
    // command is dropped.
    if (CWnd* page = CurrentPage()) page->SendMessage(WM_COMMAND, command);
  }
  void ReapplySettings() override {
    CPageFrameState* frame = FindPageFrame(GetActivePageFrame());
    if (!frame) return;
    // Invalidate only marks the windows, and painting follows with their next WM_PAINT. The frame
    // view is held apart from the page array, so it is marked in a step of its own.
    for (CViewCutPage* page : frame->pages)
      if (page && ::IsWindow(page->GetSafeHwnd())) page->Invalidate(FALSE);
    if (frame->frameView && ::IsWindow(frame->frameView->GetSafeHwnd())) frame->frameView->Invalidate(FALSE);
  }
  CWnd* ActivatePage() override {
    CWnd* page = CurrentPage();
    if (page) page->SetFocus();
    return page;
  }
  CWnd* ActiveView() override { return CurrentPage(); }
};

PageSettingsListHost g_host;

// The chart settings' font item of the data box.
constexpr int DataBoxFontItem = 2015;

class PageDataBoxHost : public CutPageBoxHost {
 public:
  COLORREF ChartColor(const char* name) override {
    // The first item of that name wins; a name the settings don't have falls back to the base
    // class colour.
    for (ColorProperty* item : GetPublicData()->GetColorList())
      if (item && item->name == name) return item->GetColor();
    return CutPageBoxHost::ChartColor(name);
  }
  HFONT BoxFont() override {
    FontProperty* item = GetPublicData()->GetFontItem(DataBoxFontItem);
    // The item, its CFont and the GDI handle can each be absent, and then the base font serves.
    // The handle still belongs to the settings: SetFont deletes the CFont behind it, so it must be
    // neither deleted nor kept across a font change.
    if (item && item->font && item->font->GetSafeHandle()) return HFONT(item->font->GetSafeHandle());
    return CutPageBoxHost::BoxFont();
  }
  CWnd* ActivatePageView() override { return g_host.ActivatePage(); }
  void MaximiseActiveChildFrame() override {
    if (CMDIChildWnd* frame = qshell::GetActiveChildFrame()) frame->MDIMaximize();
  }
  // keys typed into the box go to the program's main window
  CWnd* TopLevelMainWnd() override {
    CWnd* main = AfxGetMainWnd();
    return main && ::IsWindow(main->GetSafeHwnd()) ? main : nullptr;
  }
  // a character goes to the active page frame, whose character handling
  // opens the keyboard wizard
  bool OpenKeyboardWizard(UINT ch) override {
    CMDIChildWnd* frame = qshell::GetActiveChildFrame();
    if (!frame || !::IsWindow(frame->GetSafeHwnd())) return false;
    // True means the character was handed over, not that a wizard opened; the result of the
    // message is not looked at.
    frame->SendMessage(WM_CHAR, ch, 0);
    return true;
  }
  // the pages' room: the main frame's MDI client on the screen
  bool MainFrameWorkArea(CRect& area) override {
    // The cast gives null for a main window that is no MDI frame, and `area` is then left
    // untouched.
    auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    if (!main || !::IsWindow(main->m_hWndMDIClient)) return false;
    ::GetWindowRect(main->m_hWndMDIClient, &area);
    return true;
  }
  CImageList* SharedImages() override {
    CImageList& images = GetPublicData()->GetImageList();
    return images.GetSafeHandle() ? &images : nullptr;
  }
};

PageDataBoxHost g_boxHost;

class PageViewTitleHost : public ViewTitleHost {
 public:
  HFONT CaptionFont() override {
    FontProperty* item = GetPublicData()->GetFontItem(TitleFontItem);
    if (item && item->font && item->font->GetSafeHandle()) return HFONT(item->font->GetSafeHandle());
    return ViewTitleHost::CaptionFont();
  }
  COLORREF TitleBackground() override {
    ColorProperty* item = GetPublicData()->GetColorItem(TitleBackgroundItem);
    return item ? item->GetColor() : ViewTitleHost::TitleBackground();
  }
  COLORREF TitleText() override {
    ColorProperty* item = GetPublicData()->GetColorItem(TitleTextItem);
    return item ? item->GetColor() : ViewTitleHost::TitleText();
  }
  // the settings keep no brushes: one of the title background, made again
  // when the colour changes
  HBRUSH TitleBrush() override {
    const COLORREF colour = TitleBackground();
    // The handle test covers the first call, since brushColour_ starts at 0, which is also a real
    // colour (black). The old brush goes first because the same CBrush takes the new handle. If
    // creation fails the handle stays null, so the next call tries again.
    if (!brush_.GetSafeHandle() || colour != brushColour_) {
      brush_.DeleteObject();
      if (!brush_.CreateSolidBrush(colour)) return nullptr;
      brushColour_ = colour;
    }
    return HBRUSH(brush_.GetSafeHandle());
  }
  CWnd* ActivatePageView() override { return g_host.ActivatePage(); }

 private:
  CBrush brush_;
  COLORREF brushColour_ = 0;
};

PageViewTitleHost g_titleHost;

}  // namespace

// Nothing resets g_list when a list closes by itself, so the flag decides whether the pointer may
// still be used.
CQVListBox* FavouriteList() { return g_listAlive ? g_list : nullptr; }

CQVListBox* OpenFavouriteList(CViewCutPage* page) {
  // The old list goes before the new one is made, because both report through the same
  // g_listAlive.
  if (CQVListBox* open = FavouriteList(); open && ::IsWindow(open->GetSafeHwnd())) open->DestroyWindow();
  g_list = nullptr;
  if (!page || !::IsWindow(page->GetSafeHwnd())) return nullptr;
  CPoint cursor;
  ::GetCursorPos(&cursor);
  // The creation rectangle is in the page's client coordinates, while `cursor` keeps the screen
  // position for SetWindowPos. With the cursor at 500,300 and the page's client origin at 200,100,
  // `at` is 300,200 and the rectangle runs to 360,300.
  CPoint at = cursor;
  page->ScreenToClient(&at);
  auto* list = new CQVListBox;
  if (!list->CreatePopupList(&g_listAlive, FavouriteListStyle,
                             CRect(at.x, at.y, at.x + FavouriteListWidth, at.y + FavouriteListHeight), page)) {
    delete list;
    return nullptr;
  }
  // a top-level list opens where the cursor is on the screen
  list->SetWindowPos(nullptr, cursor.x, cursor.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  CStringArray names;
  GetFavoriteNames(names);
  for (INT_PTR i = 0; i < names.GetSize(); ++i) {
    CQVListBox::ListData row;
    row.kind = CQVListBox::Inert;
    row.text = names[i];
    list->InsertItem(-1, row);
  }
  g_list = list;
  list->SetFocus();
  MSG message;
  // At most one waiting message, for any window of this thread, is handled before returning. It
  // may be the one that closes the list, which is why the result is read again through
  // FavouriteList instead of returning `list`.
  if (::PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
    // the program's end is left to the message loop that ends it
    if (message.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(message.wParam));
    } else {
      ::TranslateMessage(&message);
      ::DispatchMessage(&message);
    }
  }
  return FavouriteList();
}

void InstallSettingsListHost() { SetSettingsListHost(&g_host); }

void InstallDataBoxHost() { SetCutPageBoxHost(&g_boxHost); }

void InstallViewTitleHost() { SetViewTitleHost(&g_titleHost); }

}  // namespace pagelists
