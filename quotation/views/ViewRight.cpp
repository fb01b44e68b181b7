#include "quotation/views/ViewRight.h"

#include <string.h>

#include <algorithm>

#include "quotation/views/PageDocuments.h"

namespace {
// The code type a notification gives when the page shows no instrument.
constexpr int NoInstrumentType = 4096;
// Made on first use: the panels install theirs while the program's objects
// are constructed.
RightTabWindows& TabWindows() {
  static RightTabWindows windows;
  return windows;
}
}  // namespace

void InstallRightTabWindows(RightTabWindows windows) { TabWindows() = std::move(windows); }

IMPLEMENT_DYNCREATE(CViewRight, CViewCutPage)

const char* const CViewRight::Note = "右边信息栏（行情明细）尚未建立";

CViewRight::~CViewRight() {
  for (auto& tab : m_tabs) delete tab.second;
}

const std::vector<int>& CViewRight::DefaultTabs() {
  static const std::vector<int> tabs = {40001, 40004, 40034, 40032, 40008, 40030};
  return tabs;
}

int CViewRight::MakeTabWindows(const std::vector<int>& tabs) {
  if (!TabWindows().make || !GetSafeHwnd()) return 0;
  for (int id : tabs) {
    // a second window for an id is refused
    if (FindTabWindow(id)) continue;
    if (CWnd* window = TabWindows().make(this, id)) {
      window->ShowWindow(m_tabs.empty() ? SW_SHOW : SW_HIDE);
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
  if (m_tabs.empty() || !GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  client.top = std::min<LONG>(client.bottom, client.top + kRightNoteHeight);
  for (auto& tab : m_tabs)
    if (tab.second->GetSafeHwnd() && tab.second->IsWindowVisible())
      tab.second->MoveWindow(client.left, client.top, client.Width(), client.Height(), TRUE);
}

LRESULT CViewRight::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CViewCutPage::WindowProc(message, wParam, lParam);
  if (message == WM_SIZE) LayoutTabs();
  return result;
}

CWnd* CViewRight::MakeInPanel(CWnd* bar, UINT id) {
  auto* view = new CViewRight;
  CRect area;
  bar->GetClientRect(&area);
  if (!view->CreateView(bar, area, id)) {
    delete view;
    return nullptr;
  }
  view->OnInitialUpdate();
  view->MakeTabWindows(DefaultTabs());
  return view;
}

void CViewRight::NotePage(BOOL, int pageKind, int codeType) {
  m_pageKind = pageKind;
  m_codeType = codeType == NoInstrumentType ? 0 : codeType;
}

bool CViewRight::ShownType(short& type) const {
  if (m_codeType == 0) return false;
  type = static_cast<short>(m_codeType);
  return true;
}

void CViewRight::OnDrawOverlay(CDC* dc, CRect) {
  const int saved = dc->SaveDC();
  dc->SetMapMode(MM_TEXT);
  dc->SetWindowOrg(0, 0);
  dc->SetViewportOrg(0, 0);
  CRect client;
  GetClientRect(&client);
  client.DeflateRect(6, 8);
  dc->SetTextColor(RGB(192, 192, 192));
  dc->SetBkMode(TRANSPARENT);
  dc->DrawText(Note, int(strlen(Note)), &client, DT_LEFT | DT_TOP | DT_WORDBREAK);
  dc->RestoreDC(saved);
}

bool ChartPageTakesRightPanel(CCreateContext* context) {
  CDocument* document = context ? context->m_pCurrentDoc : nullptr;
  auto* made = document ? dynamic_cast<CQVMultiDocTemplate*>(document->GetDocTemplate()) : nullptr;
  return made && made->ClassName() == "CViewQuote";
}
