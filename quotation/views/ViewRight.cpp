/*
 * Runs a tab strip above a manager pane and keeps one window per small tab. Page changes enter
 * through NotePage, which finds the page's instrument and passes it to ShowManagerFor, where the
 * manager is made or updated and asked for data. Tab choices by mouse, key or command meet in
 * OnTabChosen, which marks the strip, tells the manager and then the tab's window. The installed
 * RightTabWindows callbacks link all this to the panels and are tested before use. Until a manager
 * exists LayoutTabs places the visible tab window; afterwards that is left to ShowTabWindow and
 * HideTabWindow.
 */
#include "quotation/views/ViewRight.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <memory>

#include "platform/winstr.h"
#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/Pane.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "platform/idtable.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/grid/TableAnswers.h"
#include "quotation/shell/MenuFunctions.h"
#include "quotation/shell/PageViews.h"
#include "quotation/views/PageDocuments.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/views/BaseView.h"
#include "quotation/views/WizardLookup.h"

namespace {
// The code type a notification gives when the page shows no instrument.
constexpr int NoInstrumentType = 4096;
constexpr int RightPageKind = 10;
// The small tabs whose windows the panels make.
constexpr int kFirstTabWindow = 40030, kLastTabWindow = 40034;
// The panel kinds the manager takes from the page.
constexpr int PanelKinds[] = {3, 4, 5, 6, 7, 9, 15, 17};
// the strip lies on the chart background of the colour settings ("背景")
COLORREF StripBackground() {
  // Without a colour item the strip falls back to black.
  ColorProperty* background = GetPublicData()->GetColorItem(4);
  return background ? background->colour : RGB(0, 0, 0);
}
constexpr COLORREF StripFrame = RGB(128, 0, 0);
constexpr COLORREF StripText = RGB(192, 192, 192);
constexpr COLORREF ChosenFill = RGB(128, 0, 0);
constexpr COLORREF ChosenText = RGB(255, 255, 0);

// Made on first use: the panels install theirs while the program's objects
// are constructed.
RightTabWindows& TabWindows() {
  static RightTabWindows windows;
  return windows;
}

// Serves both as the code of a forwarded choice and as the repeat value that marks its Enter,
// which is how HandleKeyDown tells it from an ordinary key press.
constexpr int WizardChoice = 4096;
using wizardlookup::FindTyped;
using wizardlookup::TypedText;

bool IsPanelKind(int kind) {
  return std::find(std::begin(PanelKinds), std::end(PanelKinds), kind) != std::end(PanelKinds);
}
}  // namespace

void InstallRightTabWindows(RightTabWindows windows) { TabWindows() = std::move(windows); }

IMPLEMENT_DYNCREATE(CViewRight, CViewCutPage)

CViewRight::~CViewRight() {
  // The view owns the window objects in m_tabs, including those whose tab has left the strip.
  for (auto& tab : m_tabs) delete tab.second;
}

const std::vector<int>& CViewRight::DefaultTabs() {
  static const std::vector<int> tabs = {40001, 40004, 40034, 40032, 40008, 40030};
  return tabs;
}

CString CViewRight::TabLabel(int tabId) { return CTabRight::GetPanelName(static_cast<UINT>(tabId), TRUE); }

// The strip takes the ids even when no windows can be made yet. The result counts the windows held
// in total, not those added by this call.
int CViewRight::MakeTabWindows(const std::vector<int>& tabs) {
  for (int id : tabs) m_strip.AddPanelTab(id, -1);
  m_stripTabs = m_strip.PanelIds();
  if (!TabWindows().make || !GetSafeHwnd()) return static_cast<int>(m_tabs.size());
  for (int id : tabs) {
    // a second window for an id is refused
    if (FindTabWindow(id)) continue;
    if (CWnd* window = TabWindows().make(this, id)) {
      // The test runs before the window joins m_tabs, so at most the first window ever made starts
      // visible, and only while there is no manager.
      window->ShowWindow(m_tabs.empty() && !GetRightManager() ? SW_SHOW : SW_HIDE);
      m_tabs.emplace_back(id, window);
    }
  }
  LayoutTabs();
  return static_cast<int>(m_tabs.size());
}

CWnd* CViewRight::FindTabWindow(int tabId) const {
  for (const auto& tab : m_tabs)
    if (tab.first == tabId) return tab.second;
  return nullptr;
}

void CViewRight::SelectTab(int tabId, StockUserInfo* stock) {
  CWnd* window = FindTabWindow(tabId);
  if (window && TabWindows().select) TabWindows().select(window, tabId, stock);
}

void CViewRight::LayoutTabs() {
  // Once a manager exists its pane decides where the tab windows go, so this layout must not move
  // them.
  if (m_tabs.empty() || !GetSafeHwnd() || GetRightManager()) return;
  CRect client;
  GetClientRect(&client);
  // The top is held at the bottom edge: a client area 12 high gives top 12 and height 0, not a
  // negative height.
  client.top = std::min<LONG>(client.bottom, client.top + kRightStripHeight);
  for (auto& tab : m_tabs)
    if (tab.second->GetSafeHwnd() && tab.second->IsWindowVisible())
      tab.second->MoveWindow(client.left, client.top, client.Width(), client.Height(), TRUE);
}

CRect CViewRight::StripRect() const {
  CRect client;
  if (GetSafeHwnd()) GetClientRect(&client);
  client.bottom = std::min<LONG>(client.bottom, client.top + kRightStripHeight);
  return client;
}

int CViewRight::TabAt(CPoint point) const {
  const CRect strip = StripRect();
  // 0 stands for no tab, and OnTabChosen ignores it.
  if (!strip.PtInRect(point) || m_stripTabs.empty()) return 0;
  // At least 1 keeps the division below valid when the strip is narrower than its tab count. With
  // 200 pixels and 6 tabs the width is 33; x = 199 gives 199 / 33 = 6, which the clamp brings back
  // to the last index, 5.
  const int width = std::max<int>(1, strip.Width() / static_cast<int>(m_stripTabs.size()));
  const size_t index = static_cast<size_t>(std::min<int>((point.x - strip.left) / width, int(m_stripTabs.size()) - 1));
  return m_stripTabs[index];
}

void CViewRight::GetDrawRect(CRect& rect) {
  CViewCutPage::GetDrawRect(rect);
  rect.top = std::min<LONG>(rect.bottom, rect.top + kRightStripHeight);
}

void CViewRight::OnTabChosen(int tabId) {
  if (!tabId) return;
  // The strip is marked before the manager and the tab window are told, so code they call back
  // into already sees the new current tab.
  ChooseTab(tabId);
  if (CCutBase* manager = GetRightManager()) {
    if (TabWindows().rightTab) TabWindows().rightTab(manager, tabId);
  }
  SelectTab(tabId, GetRightManager() ? GetRightManager()->GetStock() : nullptr);
  if (GetSafeHwnd()) InvalidateRect(StripRect(), FALSE);
}

void CViewRight::SelectRightPane(int id) {
  if (id < cutpage::FirstSidePanelCommand || id > cutpage::LastSidePanelCommand) return;
  // the small tabs' windows are made on their first choice
  if (id >= kFirstTabWindow && id <= kLastTabWindow && !FindTabWindow(id) && TabWindows().make && GetSafeHwnd())
    if (CWnd* window = TabWindows().make(this, id)) {
      // Unlike MakeTabWindows, this hides even the first window made; showing it is left to the
      // choice that follows.
      window->ShowWindow(SW_HIDE);
      m_tabs.emplace_back(id, window);
    }
  OnTabChosen(id);
  // OnTabChosen invalidates the strip alone; a new panel also changes the area below it.
  if (GetSafeHwnd()) Invalidate(FALSE);
  if (getenv("QUOTATION_TRACE")) {
    printf("Quotation: the right view selected panel %d, its pane shows tab %d\n", id, ShownSidePanelTab());
    fflush(stdout);
  }
}

int CViewRight::AcceptsSidePanelCommand(UINT id) {
  if (id != cutpage::CostDistributionTab) return -1;
  SelectRightPane(static_cast<int>(id));
  return static_cast<int>(id);
}

// -1 covers both a view without a manager and a missing shownTab callback.
int CViewRight::ShownSidePanelTab() const {
  CCutBase* manager = GetRightManager();
  if (manager && TabWindows().shownTab) return TabWindows().shownTab(manager);
  return -1;
}

int CViewRight::ShowManagerFor(StockUserInfo* stock, int panelKind) {
  if (!stock) return 0;
  // the panel's objects reach the frame of the page they serve through
  // their view (their requests, the quote forms' fills)
  if (!frame) frame = dynamic_cast<CQVBaseMainFrame*>(GetParentFrame());
  CCutBase* manager = GetRightManager();
  // the manager asks for its data when it shows something new: it was
  // made, or its instrument or panel changed (a page notification of the
  // same instrument and panel asks nothing again)
  bool changed = false;
  if (!manager) {
    if (!ShowRightManager(stock)) return 0;
    manager = GetRightManager();
    // From here LayoutTabs no longer acts, so a window shown before the manager came would
    // otherwise stay over its pane.
    for (auto& tab : m_tabs) tab.second->ShowWindow(SW_HIDE);
    changed = true;
  }
  auto* role = dynamic_cast<PanelRolePane*>(manager);
  if (role) {
    // A kind outside PanelKinds leaves the manager's kind alone: 9 switches a manager showing 5,
    // while 8 changes nothing.
    if (IsPanelKind(panelKind) && role->PanelType() != panelKind) {
      role->SetPanelType(panelKind);
      changed = true;
    }
    const StockUserInfo* shown = role->PanelStock();
    // The instruments are compared by the bytes of their code, not by address, so another record
    // of the same instrument does not count as a change.
    if (!shown || memcmp(&shown->codeInfo, &stock->codeInfo, sizeof stock->codeInfo) != 0) {
      role->ShowPanelStock(stock);
      changed = true;
    }
  } else if (manager && m_askedFor != stock) {
    changed = true;
  }
  // This address is only compared, never followed. It decides about a change just for a manager
  // that is no PanelRolePane and so cannot tell what it shows.
  m_askedFor = stock;
  LayoutPanes(CRect(0, 0, 0, 0));
  // One request comes after both checks, so a new kind and a new instrument in the same call ask
  // for data once.
  if (changed && manager) manager->RequestData();
  if (GetSafeHwnd()) Invalidate(FALSE);
  return 1;
}

void CViewRight::ShowTabWindow(int tabId, const RECT* rect, StockUserInfo* stock) {
  CWnd* window = FindTabWindow(tabId);
  if (!window || !window->GetSafeHwnd()) return;
  // HideTabWindow disables the window as well as hiding it, so showing must enable it again.
  window->EnableWindow(TRUE);
  window->ShowWindow(SW_SHOW);
  if (rect) {
    // The pane gives logical units while MoveWindow needs device pixels. In this branch the
    // instrument is not handed on; a call without a rectangle does that.
    const CRect device = LogicalToDeviceRect(CRect(*rect));
    window->MoveWindow(&device, TRUE);
  } else {
    SelectTab(tabId, stock);
  }
}

void CViewRight::HideTabWindow(int tabId) {
  CWnd* window = FindTabWindow(tabId);
  if (!window || !window->GetSafeHwnd()) return;
  window->ShowWindow(SW_HIDE);
  window->EnableWindow(FALSE);
}

std::vector<std::vector<uint8_t>> CViewRight::QueryTabWindow(int tabId, int serial, StockUserInfo* stock) {
  std::vector<std::vector<uint8_t>> packets;
  CWnd* window = FindTabWindow(tabId);
  if (!window || !window->GetSafeHwnd()) return packets;
  // The serial is cut to one byte, so 300 is sent as 44.
  BYTE index = static_cast<BYTE>(serial);
  short length = 0;
  // The query points at locals, which is sound because SendMessage returns only after the window
  // has handled it. The window must not keep these pointers.
  RightTabQuery query{tabId, 0, &index, &length, stock};
  // The message result is the address of a heap vector that now belongs to this call. The
  // unique_ptr frees it after its contents are moved out, and a result of 0 gives an empty list.
  std::unique_ptr<std::vector<std::vector<uint8_t>>> answered(reinterpret_cast<std::vector<std::vector<uint8_t>>*>(
      window->SendMessage(RegisteredMessage(MessageId::ParentMsg), WPARAM(tabId), reinterpret_cast<LPARAM>(&query))));
  if (answered) packets = std::move(*answered);
  return packets;
}

LRESULT CViewRight::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
    // The casts to short keep the sign: while the mouse is captured, x = -5 arrives as 65531 in
    // the low word.
    const CPoint point(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    if (StripRect().PtInRect(point)) {
      // A double click is swallowed, since its first press has already chosen the tab. The base
      // sees neither message for a point on the strip.
      if (message == WM_LBUTTONDOWN) OnTabChosen(TabAt(point));
      return 0;
    }
  }
  const LRESULT result = CViewCutPage::WindowProc(message, wParam, lParam);
  if (message == WM_SIZE) LayoutTabs();
  // The base has already handled the answer here. It is noted before the children of the tab
  // windows receive it, and their results do not alter the returned value.
  if (message == RegisteredMessage(MessageId::CommData)) NoteOwnAnswer(lParam);
  if (message == RegisteredMessage(MessageId::CommData))
    for (auto& tab : m_tabs)
      if (tab.second->GetSafeHwnd())
        for (HWND child = ::GetWindow(tab.second->GetSafeHwnd(), GW_CHILD); child;
             child = ::GetWindow(child, GW_HWNDNEXT))
          ::SendMessage(child, message, wParam, lParam);
  return result;
}

LRESULT CViewRight::OnCommData(WPARAM, LPARAM lParam) {
  try {
    OnAnswerData(reinterpret_cast<const void*>(lParam));
  } catch (CException* error) {
    // MFC exceptions are thrown as pointers, so the handler has to release the object.
    error->Delete();
  }
  return cutpage::NotTaken;
}

void CViewRight::NoteOwnAnswer(LPARAM lParam) {
  const auto* note = reinterpret_cast<const quotepackets::CommNotifyData*>(lParam);
  // Only a completed receipt counts; other notices and partial data end here.
  if (!note || note->kind != quotepackets::NotifyReceive || note->status != quotepackets::StatusComplete) return;
  const BYTE* bytes = note->data ? platform::ResolveAs<BYTE>(note->data) : nullptr;
  // The length must cover an answer head before the type is read from its first two bytes, low
  // byte first: 0x34, 0x12 reads as 0x1234.
  if (!bytes || note->total < static_cast<int>(kAnswerHeadSize)) return;
  const size_t length = static_cast<size_t>(note->total);
  const WORD type = static_cast<WORD>(bytes[0] | bytes[1] << 8);
  const char* taker = nullptr;
  // The search does not stop at a match: the last owner found gives the name, and a tab grid found
  // below replaces an object found here.
  for (CQVBase* object : objects)
    if (object->IsOwnerOf(bytes)) taker = object->GetRuntimeClass()->m_lpszClassName;
  for (auto& tab : m_tabs)
    if (tab.second->GetSafeHwnd())
      for (HWND child = ::GetWindow(tab.second->GetSafeHwnd(), GW_CHILD); child;
           child = ::GetWindow(child, GW_HWNDNEXT))
        if (CWnd* grid = CWnd::FromHandlePermanent(child); grid && IsOwnAnswer(bytes, length, grid))
          taker = grid->GetRuntimeClass()->m_lpszClassName;
  if (!taker) return;
  if (getenv("QUOTATION_TRACE")) {
    printf("Quotation: the right view's %s took answer 0x%04X\n", taker, type);
    fflush(stdout);
  }
  // the demonstration's QUOTATION_RIGHT_ANSWERS_OF counts the answers of
  // one kind of the view's objects alone (its class name)
  if (const char* of = getenv("QUOTATION_RIGHT_ANSWERS_OF"); of && strcmp(of, taker) != 0) return;
  qshell::NotifyRightViewData();
}

CWnd* CViewRight::MakeInPanel(CWnd* bar, UINT id) {
  auto* view = new CViewRight;
  CRect area;
  bar->GetClientRect(&area);
  if (!view->CreateView(bar, area, id)) {
    delete view;
    return nullptr;
  }
  // The view is created directly, not through a document template, so its initial update is run by
  // hand before tabs are added.
  view->OnInitialUpdate();
  // the default tabs of a right-hand panel page (its page kind 10)
  view->m_strip.SetOwnerView(nullptr, RightPageKind);
  view->MakeTabWindows(view->m_strip.PanelIds());
  return view;
}

void CViewRight::StripChanged() {
  m_stripTabs = m_strip.PanelIds();
  m_currentTab = m_strip.CurrentPanel();
  // the windows of tabs the strip no longer offers go out of sight
  for (auto& tab : m_tabs)
    if (m_strip.FindTabByPanel(tab.first) < 0 && tab.second->GetSafeHwnd()) tab.second->ShowWindow(SW_HIDE);
  MakeTabWindows(m_stripTabs);
  if (GetSafeHwnd()) InvalidateRect(StripRect(), FALSE);
}

int CViewRight::RebuildStrip(BOOL isIndex, int pageKind, int codeType) {
  // the strip offers the panels of the page's kind and market; the same
  // market again keeps its tabs and the chosen one
  const std::vector<int> before = m_strip.PanelIds();
  const int result = m_strip.RebuildTabs(isIndex, pageKind, static_cast<short>(codeType));
  // Only a different id list leads to StripChanged, but the strip's own result is returned either
  // way.
  if (m_strip.PanelIds() != before) StripChanged();
  return result;
}

void CViewRight::NotePage(BOOL, int pageKind, int codeType) {
  m_pageKind = pageKind;
  // "No instrument" is stored as 0, the value for which ShownType answers false. Kind and type are
  // noted even when the call ends on the next line.
  m_codeType = codeType == NoInstrumentType ? 0 : codeType;
  if (!m_codeType || !GetSafeHwnd()) return;
  // the instrument of the page the panel serves: its frame's page view's
  CQVView* page = qshell::FindFramePageView(GetParentFrame());
  // The lookup may yield this view itself, which is not the page being served and must not supply
  // the instrument.
  StockUserInfo* stock = page && page != this ? page->GetCurrentStock() : nullptr;
  // Page and notification must agree on the type, or the page's instrument is not the one
  // announced. Comparing 16 bits lets a short of -28672 match an int of 36864.
  if (stock && static_cast<uint16_t>(stock->codeInfo.type) == static_cast<uint16_t>(m_codeType))
    ShowManagerFor(stock, pageKind);
}

void CViewRight::SetWizardLookup(std::function<CString()> text, std::function<StockUserInfo*(const CString&)> find) {
  wizardlookup::Set(std::move(text), std::move(find));
}

int CViewRight::OnForwardedKey(int code, const StockUserInfo* record) {
  if (code != WizardChoice || !record) return 0;
  // the market of the instrument shown (the page's type noted where the
  // manager shows none yet)
  StockUserInfo* mine = GetCurrentStock();
  // The type is taken from the current instrument, else from the one NotePage stored, else from
  // the page's request, because ShownType leaves its argument untouched when it answers false.
  short type = displayRequest.code.type;
  if (mine) type = mine->codeInfo.type;
  else ShownType(type);
  if (GetMarketClass(type) != GetMarketClass(record->codeInfo.type)) return WizardChoice;
  // The record served only for the market check; HandleKeyDown looks the instrument up again from
  // the typed text.
  return HandleKeyDown(VK_RETURN, WizardChoice, 0);
}

BOOL CViewRight::HandleKeyDown(UINT key, UINT repeat, UINT flags) {
  // '+' and '-' (the keypad's or the main keys') turn the strip to the next
  // and the previous tab, round from the last to the first and back
  const bool next = key == VK_ADD || key == VK_OEM_PLUS, previous = key == VK_SUBTRACT || key == VK_OEM_MINUS;
  if ((next || previous) && !m_stripTabs.empty()) {
    const int count = static_cast<int>(m_stripTabs.size());
    const auto at = std::find(m_stripTabs.begin(), m_stripTabs.end(), m_currentTab);
    // With 6 tabs, next from index 5 gives 6 % 6 = 0, and previous from 0 gives (-1 % 6 + 6) % 6 =
    // 5. When the current tab is not in the strip, the starting values make next choose the first
    // tab and previous the last.
    const int index = at == m_stripTabs.end() ? (next ? -1 : 0) : static_cast<int>(at - m_stripTabs.begin());
    const int chosen = m_stripTabs[static_cast<size_t>(((index + (next ? 1 : -1)) % count + count) % count)];
    OnTabChosen(chosen);
    if (getenv("QUOTATION_TRACE")) {
      printf("Quotation: the right view's key %u turned its strip to tab %d \"%s\"\n", key, chosen,
             platform::GbkToUtf8(static_cast<const char*>(TabLabel(chosen))).c_str());
      fflush(stdout);
    }
    return TRUE;
  }
  if (key != VK_RETURN || repeat != WizardChoice) return CViewCutPage::HandleKeyDown(key, repeat, flags);
  const CString text = TypedText();
  if (text.GetLength() == 1 || text.GetLength() == 2) return CViewCutPage::HandleKeyDown(key, repeat, flags);
  StockUserInfo* found = FindTyped(text);
  // an index has no panels of its own
  if (found && !IsIndexCode(found->codeInfo.type)) ShowManagerFor(found, m_pageKind);
  // The wizard's Enter counts as handled even when nothing was found or the find was an index.
  return TRUE;
}

bool CViewRight::ShownType(short& type) const {
  if (m_codeType == 0) return false;
  type = static_cast<short>(m_codeType);
  return true;
}

void CViewRight::OnDrawOverlay(CDC* dc, CRect) {
  // StripRect is in client pixels, so the mapping and origins are reset for the strip and given
  // back by RestoreDC.
  const int saved = dc->SaveDC();
  dc->SetMapMode(MM_TEXT);
  dc->SetWindowOrg(0, 0);
  dc->SetViewportOrg(0, 0);
  const CRect strip = StripRect();
  dc->FillSolidRect(&strip, StripBackground());
  if (!m_stripTabs.empty()) {
    const int width = std::max<int>(1, strip.Width() / static_cast<int>(m_stripTabs.size()));
    dc->SetBkMode(TRANSPARENT);
    CPen pen(PS_SOLID, 1, StripFrame);
    CPen* old = dc->SelectObject(&pen);
    for (size_t i = 0; i < m_stripTabs.size(); ++i) {
      CRect cell(strip.left + int(i) * width, strip.top, strip.left + int(i + 1) * width, strip.bottom - 1);
      // The last cell takes the rounding remainder: at 200 pixels and 6 tabs it runs from 165 to
      // 200. TabAt's clamp gives the same pixels to the same tab.
      if (i + 1 == m_stripTabs.size()) cell.right = strip.right;
      const bool chosen = m_stripTabs[i] == m_currentTab;
      if (chosen) dc->FillSolidRect(&cell, ChosenFill);
      dc->MoveTo(cell.right - 1, cell.top);
      dc->LineTo(cell.right - 1, cell.bottom);
      dc->SetTextColor(chosen ? ChosenText : StripText);
      const CString label = TabLabel(m_stripTabs[i]);
      dc->DrawText(label, label.GetLength(), &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    dc->MoveTo(strip.left, strip.bottom - 1);
    dc->LineTo(strip.right, strip.bottom - 1);
    // The pen is destroyed at the end of this block, and GDI must not delete a pen still selected
    // into a device context.
    dc->SelectObject(old);
  }
  dc->RestoreDC(saved);
}

bool ChartPageTakesRightPanel(CCreateContext* context) {
  CDocument* document = context ? context->m_pCurrentDoc : nullptr;
  // A missing context, document or template, or one of another type, ends in false.
  auto* made = document ? dynamic_cast<CQVMultiDocTemplate*>(document->GetDocTemplate()) : nullptr;
  return made && made->ClassName() == "CViewQuote";
}
