/*
 * Sets up a dialog page around one list and keeps the list sized, styled and filled. OnInitDialog
 * attaches or creates the list, then ReloadList applies style, font, columns and rows through
 * virtual steps that a page can replace. A size message lays the list out again, and a reload
 * message carrying the page's list id repeats the load. The derived class shares the client area
 * between the list and a companion bar or a column of buttons.
 */
#include "client/controls/ListBaseDlg.h"

#include "client/foundation/AppContext.h"
#include "client/foundation/ColorFontMgr.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/ControlStyling.h"
#include "client/controls/ListStyle.h"
#include "client/foundation/LanguageMgr.h"
#include "client/foundation/MsgNotifyMgr.h"

namespace {
constexpr const char* kListFontKey = "OtherTable";
constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT;
}  // namespace

// ---- CListBaseDlg ----

BEGIN_MESSAGE_MAP(CListBaseDlg, CDragBaseDlg)
ON_WM_SIZE()
ON_NOTIFY(NM_RCLICK, kListControlId, OnListRClick)
ON_COMMAND(kCommandColumnSettings, OnColumnSettings)
ON_MESSAGE(kMsgReloadList, OnReloadListRequest)
END_MESSAGE_MAP()

CListBaseDlg::CListBaseDlg(UINT templateId, CWnd* parent, bool hosted) : CDragBaseDlg(templateId, parent, hosted) {}

CListBaseDlg::CListBaseDlg(CWnd* parent) : CDragBaseDlg(parent) {}

// The handle belongs to the scheme; without Detach the CFont destructor would delete it.
CListBaseDlg::~CListBaseDlg() { m_schemeFont.Detach(); }

void CListBaseDlg::AttachList() {
  if (::IsWindow(m_list.GetSafeHwnd())) return;
  if (::GetDlgItem(m_hWnd, kListControlId)) {
    m_list.SubclassDlgItem(kListControlId, this);
    return;
  }
  CRect client;
  GetClientRect(&client);
  m_list.Create(kListStyle, client, this, kListControlId);
}

// The list needs its window before the base set-up and ReloadList run. The handle is kept in a
// member because m_hWnd is already null in PostNcDestroy.
BOOL CListBaseDlg::OnInitDialog() {
  AttachList();
  CDragBaseDlg::OnInitDialog();
  ReloadList();
  RelayoutList();
  m_listPageHandle = m_hWnd;
  CMsgNotifyMgr::Instance().Register(kGroupListPages, m_hWnd);
  return TRUE;
}

// Unregisters before the base call, since PostNcDestroy is where MFC windows commonly delete
// themselves. A page that was never initialised has no handle and skips this.
void CListBaseDlg::PostNcDestroy() {
  if (m_listPageHandle) {
    CMsgNotifyMgr::Instance().Unregister(kGroupListPages, m_listPageHandle);
    m_listPageHandle = nullptr;
  }
  CDragBaseDlg::PostNcDestroy();
}

void CListBaseDlg::ReloadList() {
  InitListStyle();
  ApplyFonts();
  LoadListColumns();
  m_list.PlaceScrollBars();
}

void CListBaseDlg::AppendMenuItems(CMenu* menu) {
  menu->AppendMenu(MF_STRING, kCommandColumnSettings, CLanguageMgr::Instance().Custom.SetColumn.c_str());
}

void CListBaseDlg::InitListStyle() { ApplyListStyle(&m_list, kListPageRowHeight); }

// The list name selects the column file, so SetListName has to come before this. An override must
// fill the rows itself or call this one.
void CListBaseDlg::LoadListColumns() {
  m_list.ResetList();
  const std::string file = CConfigMgr::Instance().GetListIniPath(m_listName.GetString());
  m_list.LoadColumns(file.c_str());
  FillList();
}

// Returns the same CFont object each time and changes only the handle inside, so the list can keep
// the pointer. Detach comes first to leave the old handle alive. Without a scheme font the result
// is null.
CFont* CListBaseDlg::GetListFont() {
  CFontObj* font = CFontMgr::Instance().GetFont(kListFontKey);
  HFONT handle = font ? font->GetSafeHandle() : nullptr;
  if (!handle) return nullptr;
  if (m_schemeFont.GetSafeHandle() != handle) {
    m_schemeFont.Detach();
    m_schemeFont.Attach(handle);
  }
  return &m_schemeFont;
}

void CListBaseDlg::RelayoutList() {
  // WM_SIZE can arrive before AttachList has run.
  if (!::IsWindow(m_list.GetSafeHwnd())) return;
  CRect client;
  GetClientRect(&client);
  m_list.MoveWindow(&client, TRUE);
}

void CListBaseDlg::ApplyColors() { InitListStyle(); }

void CListBaseDlg::ApplyFonts() { m_list.SetListFont(GetListFont()); }

void CListBaseDlg::OnSize(UINT type, int cx, int cy) {
  CDragBaseDlg::OnSize(type, cx, cy);
  RelayoutList();
}

void CListBaseDlg::OnListRClick(NMHDR*, LRESULT*) {
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  AppendMenuItems(&menu);
  CPoint cursor;
  ::GetCursorPos(&cursor);
  menu.TrackPopupMenu(TPM_LEFTALIGN, cursor.x, cursor.y, this);
  menu.DestroyMenu();
  CRect window;
  GetWindowRect(&window);
  InvalidateRect(&window, TRUE);
  UpdateWindow();
}

void CListBaseDlg::OnColumnSettings() {
  CAppContext::Instance().SendMainWndMsg(kMsgShowOptionPage, WPARAM(m_listId), 0);
}

LRESULT CListBaseDlg::OnReloadListRequest(WPARAM wParam, LPARAM) {
  // Pages that share an id all reload, including those left at kDefaultListId.
  if (int(wParam) == m_listId) ReloadList();
  return 1;
}

// ---- CAutoAdjustScrollCtrlBaseDlg ----

BEGIN_MESSAGE_MAP(CAutoAdjustScrollCtrlBaseDlg, CListBaseDlg)
ON_MESSAGE(kMsgListLayoutChanged, OnListLayoutChanged)
END_MESSAGE_MAP()

CAutoAdjustScrollCtrlBaseDlg::CAutoAdjustScrollCtrlBaseDlg(CWnd* parent) : CListBaseDlg(parent) {}

LRESULT CAutoAdjustScrollCtrlBaseDlg::OnListLayoutChanged(WPARAM, LPARAM) {
  AutoAdjust();
  return 1;
}

// For a client of 400 by 100 and three buttons, the list is 348 wide and the buttons stand at x =
// 350 with tops 0, 33, 66 and heights 33, 33, 34. A missing button leaves its place empty.
void CAutoAdjustScrollCtrlBaseDlg::PlaceListBesideButtons(std::initializer_list<UINT> ids) {
  if (!::IsWindow(m_list.GetSafeHwnd())) return;
  CRect client;
  GetClientRect(&client);
  const int cx = client.Width(), cy = client.Height();
  m_list.MoveWindow(0, 0, cx > kButtonColumnGap ? cx - kButtonColumnGap : 0, cy);
  const int x = cx - kButtonColumnWidth;
  const int count = static_cast<int>(ids.size());
  int index = 0;
  for (UINT id : ids) {
    const int top = index * cy / count;
    const int height = index + 1 < count ? cy / count : cy - top;
    if (CWnd* button = GetDlgItem(id)) button->MoveWindow(x, top, kButtonColumnWidth, height);
    ++index;
  }
}

bool CAutoAdjustScrollCtrlBaseDlg::BarGoesUnderList(const CWnd& bar) const {
  if (!(m_list.GetStyle() & WS_HSCROLL)) return true;
  return m_list.GetCompanionWnd() == &bar && !m_list.IsCompanionInside();
}

// With a client of 400 by 300 and a bar height of 20, the bar goes to y = 280 and the list gets
// 348 by 280. A bar held by the list is not moved here.
void CAutoAdjustScrollCtrlBaseDlg::PlaceListAboveBar(CWnd& bar) {
  CRect client;
  GetClientRect(&client);
  const int width = client.Width() > kButtonColumnGap ? client.Width() - kButtonColumnGap : 0;
  // No bar height while the filter bar sits inside the list.
  const int height = m_list.GetExternalBarHeight();
  if (::IsWindow(bar.GetSafeHwnd()) && BarGoesUnderList(bar))
    bar.MoveWindow(0, client.Height() - height, width, height);
  m_list.MoveWindow(0, 0, width, client.Height() - height);
}

void CAutoAdjustScrollCtrlBaseDlg::AutoAdjust() {
  // Moving the windows below can send the layout message again; the nested call ends here.
  if (m_adjusting) return;
  m_adjusting = true;
  CRect client;
  GetClientRect(&client);
  const bool listExists = ::IsWindow(m_list.GetSafeHwnd());
  int height = 0;
  if (m_companion && ::IsWindow(m_companion->GetSafeHwnd()) && listExists) {
    height = m_list.GetExternalBarHeight();
    if (BarGoesUnderList(*m_companion))
      m_companion->MoveWindow(0, client.Height() - height, client.Width(), height, TRUE);
  }
  if (listExists) m_list.MoveWindow(0, 0, client.Width(), client.Height() - height, TRUE);
  m_adjusting = false;
}
