/*
 * Switches the right-hand side between several panes and relays input, data requests and answers
 * to the one shown. `m_pCurrent` points at a pane held in `m_owned` or is null, so it is never
 * deleted on its own. A switch runs in a fixed order: DetachCurrent, choose the new pane,
 * AttachCurrent. The manager keeps its own instrument besides the shown pane's, because panes made
 * later are built from it.
 */
#include "quotation/panels/CutRMainManager.h"

#include <string.h>

#include "quotation/chart/ChartView.h"
#include "quotation/chart/PaneFactory.h"
#include "quotation/panels/IndexDetail.h"
#include "quotation/panels/RightBottom.h"
#include "quotation/trend/IndexPanes.h"

IMPLEMENT_DYNCREATE(CCutRMainManager, CQVDrawObj)

namespace {
bool IsDefaultPaneKind(int kind) {
  return kind == PanelKind::Default || kind == PanelKind::DefaultTrend || kind == PanelKind::DefaultOther;
}

// The tabs that bring the right-bottom pane back.
bool TabTakesDefaultPane(int tab) {
  // Taking the ids from 40000 to 40040, 40008 and 40039 pass, while 40009 and 40036 do not.
  if (tab < RTab::First || tab > RTab::Last) return false;
  if (tab == 40009 || tab == 40011) return false;
  return tab < 40035 || tab > 40038;
}
}  // namespace

CCutRMainManager::CCutRMainManager(int kind, StockUserInfo* stock, CQVView* view) : CCutBase(RECT{}) {
  SetView(view);
  if (stock) {
    SetStock(stock);
    m_codeType = stock->codeInfo.type;
  }
  // InitPanel reads the kind to choose the pane, so it is set first.
  m_nKind = kind;
  InitPanel(stock);
}

CCutRMainManager::~CCutRMainManager() {
  CQVView* view = HostView();
  // Panes go in the reverse of the order they were made. Each leaves the view, itself included,
  // and releases its instrument before it is deleted.
  for (auto it = m_owned.rbegin(); it != m_owned.rend(); ++it) {
    CCutBase* pane = *it;
    if (!pane) continue;
    if (view) pane->DetachFromView(false, true);
    pane->ReleaseStock();
    delete pane;
  }
  m_owned.clear();
  m_pCurrent = nullptr;
}

void CCutRMainManager::Own(CCutBase* pane) {
  m_owned.push_back(pane);
  // A pane gets the manager's view even while hidden; joining the view's objects is left to
  // AttachCurrent or AttachToView.
  if (pane) pane->SetView(HostView());
}

bool CCutRMainManager::HostHasCompactStyle() const { return HostView() && HostView()->HasOption(RightHostCompact); }

CCutBase* CCutRMainManager::IndexTech(StockUserInfo* stock) {
  // Made on first use and kept afterwards, so `stock` matters only for the first call; a later
  // call returns the same pane with whatever instrument it holds by then.
  if (!m_pIndexTech) {
    m_pIndexTech = new CCutRMajorIndexTech(RECT{}, stock, HostView());
    Own(m_pIndexTech);
  }
  return m_pIndexTech;
}

CCutBase* CCutRMainManager::IndexTrend(StockUserInfo* stock) {
  if (!m_pIndexTrend) {
    m_pIndexTrend = new CCutRMajorIndexTrend(RECT{}, stock, HostView());
    Own(m_pIndexTrend);
  }
  return m_pIndexTrend;
}

CCutBase* CCutRMainManager::IndexADLBBI(StockUserInfo* stock) {
  if (!m_pIndexADLBBI) {
    m_pIndexADLBBI = new CCutRMajorIndexADLBBI(RECT{}, stock, HostView());
    Own(m_pIndexADLBBI);
  }
  return m_pIndexADLBBI;
}

int CCutRMainManager::InitPanel(StockUserInfo* stock) {
  if (!m_pDefault) {
    m_pDefault = new CCutRBottom(RECT{}, stock, HostView());
    Own(m_pDefault);
  }
  // Only a known instrument that is not an index is forced to the default pane: kind 5 becomes 3,
  // while 4 stays 4. Kind 17 is not in IsDefaultPaneKind, so it becomes 3 here as well. Without an
  // instrument the kind is left as it is.
  if (stock && !IsStockIndexCode(static_cast<uint16_t>(stock->codeInfo.type)) && !IsDefaultPaneKind(m_nKind))
    m_nKind = PanelKind::Default;
  switch (m_nKind) {
    case PanelKind::Default:
    case PanelKind::DefaultTrend:
    case PanelKind::DefaultOther:
      m_pCurrent = m_pDefault;
      return m_pDefault->SetKind(m_nKind);
    case PanelKind::IndexTech:
      m_pCurrent = IndexTech(stock);
      return 0;
    case PanelKind::IndexTrend:
      m_pCurrent = IndexTrend(stock);
      return 0;
    case PanelKind::IndexADL:
    case PanelKind::IndexBBI:
      m_pCurrent = IndexADLBBI(stock);
      return 0;
    default:
      m_pCurrent = nullptr;
      return 0;
  }
}

void CCutRMainManager::DetachCurrent() {
  CQVView* view = HostView();
  // Works on the pane still in `m_pCurrent`, so callers run it before choosing another.
  // RemoveAllObjects empties the view's whole list, not just this pane's objects.
  if (m_pCurrent && view) {
    m_pCurrent->DetachFromView(false, false);
    view->RemoveAllObjects();
  }
}

void CCutRMainManager::AttachCurrent() {
  CQVView* view = HostView();
  if (!m_pCurrent || !view) return;
  m_pCurrent->AttachToView(view, 0);
  // Before the first layout the manager's rectangle is empty; the pane then waits for SetRect to
  // reach it through LayoutPane.
  if (!IsRectEmpty(&rect_)) m_pCurrent->SetRect(rect_, view);
}

void CCutRMainManager::SetPanelType(int kind) {
  DetachCurrent();
  m_nKind = kind;
  // The qualified call reads the manager's own instrument. The override would ask the shown pane,
  // and answers null when there is none.
  StockUserInfo* own = CQVDrawObj::GetStock();
  switch (kind) {
    case PanelKind::Default:
    case PanelKind::DefaultTrend:
    case PanelKind::DefaultOther:
    case PanelKind::DefaultLate:
      // A manager built by the default constructor has no panes yet; InitPanel makes the
      // right-bottom one.
      if (!m_pDefault) InitPanel(own);
      m_pCurrent = m_pDefault;
      m_pDefault->SetKind(kind);
      break;
    case PanelKind::IndexTech:
      // In a compact host the trend pane stands in for the technical one, but the recorded kind
      // stays 5.
      m_pCurrent = HostHasCompactStyle() ? IndexTrend(own) : IndexTech(own);
      break;
    case PanelKind::IndexTrend:
      m_pCurrent = IndexTrend(own);
      break;
    case PanelKind::IndexADL:
    case PanelKind::IndexBBI:
      m_pCurrent = IndexADLBBI(own);
      break;
    default:
      // the pane stays recorded, but no longer in the view
      return;
  }
  AttachCurrent();
}

int CCutRMainManager::OnRightTab(int tabId) {
  // In a compact host each tab chooses the pane afresh, so 40009 leaves nothing shown and the call
  // returns 0. Elsewhere a pane already shown stays, and an index pane ignores the tab.
  if (!m_pCurrent || HostHasCompactStyle()) {
    DetachCurrent();
    m_pCurrent = TabTakesDefaultPane(tabId) ? m_pDefault : nullptr;
    AttachCurrent();
  }
  if (m_pCurrent && m_pCurrent == m_pDefault) return m_pDefault->SelectSubPage(tabId);
  return 0;
}

CQVBase* CCutRMainManager::GetSubPane(int id) { return m_pDefault ? m_pDefault->GetSubPane(id) : nullptr; }

bool CCutRMainManager::IsDefaultKind() const { return IsDefaultPaneKind(m_nKind) || m_nKind == PanelKind::DefaultLate; }

int CCutRMainManager::CompareStock(const StockUserInfo* stock) {
  const StockUserInfo* shown = GetStock();
  if (!shown || !stock) return 0;
  const auto* a = reinterpret_cast<const unsigned char*>(&shown->codeInfo);
  const auto* b = reinterpret_cast<const unsigned char*>(&stock->codeInfo);
  // The first differing byte decides. Bytes are compared unsigned, so 0x80 ranks above 0x7F. This
  // orders raw memory, not numeric values of the fields.
  for (size_t i = 0; i < sizeof(CodeInfo); ++i)
    if (a[i] != b[i]) return a[i] > b[i] ? 1 : -1;
  return 0;
}

void CCutRMainManager::Serialize(CArchive& archive) {
  // The base comes first in both directions: on loading, InitPanel needs the instrument it
  // restored. The kind is stored as 32 bits, and changing either the order or the width would
  // break existing page files.
  CCutBase::Serialize(archive);
  if (archive.IsStoring()) {
    archive << static_cast<int32_t>(m_nKind);
    return;
  }
  int32_t kind = 0;
  archive >> kind;
  m_nKind = kind;
  InitPanel(CQVDrawObj::GetStock());
}

int CCutRMainManager::SetRect(const RECT& rect, CQVView* view) {
  if (!CQVDrawObj::SetRect(rect, view)) return 0;
  return LayoutPane(rect, nullptr, view, 0);
}

int CCutRMainManager::LayoutPane(const RECT& rect, RECT*, CQVView* view, int) {
  const RECT copy = rect;
  if (m_pCurrent) m_pCurrent->SetRect(copy, view);
  if (CQVView* target = view ? view : HostView()) target->RedrawObject(this);
  return 1;
}

// ---- passed on

void CCutRMainManager::OnAnswerData(const void* answer, CQVView* view) {
  if (m_pCurrent) m_pCurrent->OnAnswerData(answer, view);
}

void* CCutRMainManager::MakeAskData(void* record, int a, int b, int16_t* length, int c, int d, int e) {
  if (m_pCurrent) return m_pCurrent->MakeAskData(record, a, b, length, c, d, e);
  // A zero length goes with the null answer, so the caller does not read a stale size.
  if (length) *length = 0;
  return nullptr;
}

void CCutRMainManager::RequestData() {
  if (m_pCurrent) m_pCurrent->RequestData();
}

StockUserInfo* CCutRMainManager::GetStock() { return m_pCurrent ? m_pCurrent->GetStock() : nullptr; }

void CCutRMainManager::ChangeStock(StockUserInfo* stock) {
  // With no pane shown the manager's own instrument stays unchanged too. A null instrument still
  // reaches the pane, but the manager keeps its previous instrument and code type.
  if (!m_pCurrent) return;
  if (stock) {
    SetStock(stock);
    m_codeType = stock->codeInfo.type;
  }
  m_pCurrent->ChangeStock(stock);
}

CString CCutRMainManager::GetHelpID() const { return m_pCurrent ? m_pCurrent->GetHelpID() : CCutBase::GetHelpID(); }

int CCutRMainManager::OnLButtonDown(UINT flags, int x, int y, CQVView* view) {
  // Any non-zero answer from the pane is reduced to 1.
  return m_pCurrent && m_pCurrent->OnLButtonDown(flags, x, y, view) ? 1 : 0;
}

int CCutRMainManager::OnLButtonDblClk(UINT flags, int x, int y, CQVView* view) {
  return m_pCurrent && m_pCurrent->OnLButtonDblClk(flags, x, y, view) ? 1 : 0;
}

int CCutRMainManager::OnRButtonUp(UINT flags, int x, int y, CQVView* view, int extra) {
  return m_pCurrent && m_pCurrent->OnRButtonUp(flags, x, y, view, extra) ? 1 : 0;
}

int CCutRMainManager::OnLButtonUp(UINT flags, int x, int y, CQVView* view) {
  return m_pCurrent ? m_pCurrent->OnLButtonUp(flags, x, y, view) : 0;
}

int CCutRMainManager::OnMouseMove(UINT flags, int x, int y, CQVView* view) {
  return m_pCurrent ? m_pCurrent->OnMouseMove(flags, x, y, view) : 0;
}

int CCutRMainManager::OnMouseWheel(UINT flags, short delta, int x, int y) {
  return m_pCurrent ? m_pCurrent->OnMouseWheel(flags, delta, x, y) : 0;
}

int CCutRMainManager::OnSetCursor(UINT flags, int x, int y) {
  // The pane's answer is dropped; the caller gets 0 either way.
  if (m_pCurrent) m_pCurrent->OnSetCursor(flags, x, y);
  return 0;
}

int CCutRMainManager::OnKeyDown(UINT key, UINT repeat, UINT flags, CQVView* view) {
  return m_pCurrent ? m_pCurrent->OnKeyDown(key, repeat, flags, view) : 0;
}

int CCutRMainManager::OnCommand(UINT command, CQVView* view) {
  return m_pCurrent ? m_pCurrent->OnCommand(command, view) : 0;
}

int CCutRMainManager::GetContextMenuId(UINT flags, int x, int y) {
  return m_pCurrent ? m_pCurrent->GetContextMenuId(flags, x, y) : -1;
}

void CCutRMainManager::SetRedraw(int enable) {
  if (m_pCurrent) m_pCurrent->SetRedraw(enable);
}

int CCutRMainManager::AttachToView(CQVView* view, int) {
  if (view) SetView(view);
  // Hidden panes take the view as well, so they are ready when a later switch shows them; only the
  // shown one joins its objects.
  for (CCutBase* pane : m_owned)
    if (pane) pane->SetView(view);
  if (m_pCurrent) m_pCurrent->AttachToView(view, 0);
  return 1;
}

void RegisterRightManagerPane() {
  // The request's page type serves directly as the panel kind.
  RegisterPaneFactory(PaneClass::RightManager, [](const PaneRequest& request) -> CCutBase* {
    return new CCutRMainManager(request.pageType, request.stock, request.view);
  });
}
