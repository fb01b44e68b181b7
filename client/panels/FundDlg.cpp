/*
 * Shows the customer's fund figures either as a one-row list or as caption and value pairs painted
 * on the panel, with a button that starts a fund transfer. Both displays take their numbers from
 * the fund summary of CCustPosiCache: FillList writes the cells, FillItems the painted items.
 * Update messages lead to one or both of these, and m_showList decides which display is refreshed.
 * LoadItems must run before FillItems, since it rebuilds the items without values. The transfer
 * button is shared and changes its parent when the display is switched.
 */
#include "client/panels/FundDlg.h"

#include "client/business/CustPosiCache.h"
#include "client/controls/ScrollList.h"
#include "client/controls/SchemeLink.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/IniSection.h"
#include "client/foundation/LanguageMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/foundation/TextConst.h"
#include "client/panels/PanelsResource.h"
#include "client/trade/TradeHandler.h"

namespace {

constexpr const char kFundListName[] = "Fund";
// One painted item spans 190 pixels: the caption runs from x + 2 to x + 82, the value from x + 87
// to x + 192, where the next caption begins.
constexpr int kPitch = 190;
constexpr int kTop = 20;
constexpr int kLeft = 2;
constexpr int kGridColumns = 2;
constexpr int kMinRowHeight = 25;
constexpr int kFundButtonHeight = 18;
constexpr int kPixelsPerByte = 10;

// The ids must match those in FundValueOf; a column with an id unknown there is never given a
// value.
const std::vector<std::pair<const char*, const char*>> kFundColumns = {
    {"f_curr_bal", "当前余额"}, {"f_can_use_bal", "可用资金"},  {"f_exch_froz_bal", "交易冻结"},
    {"r_surplus", "浮动盈亏"},  {"f_offset_quota", "充抵额度"}, {"f_avaliable_offset_quota", "可用充抵额度"},
};

// The summary value shown under a field id; false for another id.
bool FundValueOf(const std::string& id, const FundSummary& summary, double& value) {
  // Maps an id to its place in summary.values. For an unknown id `value` is left alone and the
  // caller skips the field.
  const struct {
    const char* id;
    int index;
  } fields[] = {{"f_curr_bal", kFundCurrBal},          {"f_can_use_bal", kFundCanUseBal},
                {"f_exch_froz_bal", kFundExchFrozBal}, {"r_surplus", kFundTotalFloatPL},
                {"f_offset_quota", kFundOffsetQuota},  {"f_avaliable_offset_quota", kFundAvailOffsetQuota}};
  for (const auto& field : fields)
    if (id == field.id) {
      value = summary.values[field.index];
      return true;
    }
  return false;
}

}  // namespace

std::string FundValueText(double value) { return FormatRoundedAmount(value, 2); }

// Picks one of three layouts. The two-column grid needs a client wider than 382 and higher than 2
// + 2 * h; a narrower client stacks the items, and otherwise they share one row. With h = 25 in a
// 400 x 100 client, item 3 goes to column 1, row 1: x = 190, y = 45, so its caption spans 192 to
// 272.
CRect FundItemRect(int index, int clientWidth, int clientHeight, int h) {
  int x = 0, y = 0;
  if (kLeft + kGridColumns * kPitch < clientWidth && kLeft + kGridColumns * h < clientHeight) {
    x = (index % kGridColumns) * kPitch;
    y = (index / kGridColumns) * h + kTop;
  } else if (clientWidth < kLeft + kGridColumns * kPitch) {
    y = index * h + kTop;
  } else {
    x = index * kPitch;
    y = kTop;
  }
  return CRect(x + 2, y, x + 82, y + h);
}

BEGIN_MESSAGE_MAP(CFundDlg, CAutoAdjustScrollCtrlBaseDlg)
ON_COMMAND(kCommandFundRefresh, OnRefreshFunds)
ON_COMMAND(kCommandFundSwitchShow, OnSwitchShow)
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_RBUTTONUP()
ON_MESSAGE(kMsgFundsUpdated, OnFundsUpdated)
ON_MESSAGE(kMsgFundsRefill, OnFundsUpdated)
ON_MESSAGE(kMsgTotalFloatPL, OnTotalFloatPL)
ON_MESSAGE(IDC_FUND_TRANSFER, OnTransferMessage)
END_MESSAGE_MAP()

CFundDlg::CFundDlg(CWnd* parent) : CAutoAdjustScrollCtrlBaseDlg(parent) {
  SetPageKind(kFundPanelKind);
  SetListName(kFundListName);
  SetListId(kFundListId);
}

BOOL CFundDlg::OnInitDialog() {
  CAutoAdjustScrollCtrlBaseDlg::OnInitDialog();
  // Read before ResetRow, because FillList already branches on it.
  m_showList = CConfigMgr::Instance().m_FundShowList;
  ResetRow();
  if (m_bar.CreateStrip(&m_list, this)) {
    const std::string caption = CLanguageMgr::Instance().GetMenuText("FundTransfer");
    const std::string text = caption.empty() ? std::string("出入金操作") : caption;
    // The width counts bytes, not characters: a caption of 12 bytes gives 120 pixels.
    m_transfer.Create(text.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                      CRect(0, 0, kPixelsPerByte * static_cast<int>(text.size()), kFundButtonHeight), &m_bar,
                      IDC_FUND_TRANSFER);
    m_bar.AddChild(&m_transfer);
    m_bar.LayoutChildren();
    m_list.SetCompanionWnd(&m_bar);
    m_list.SetCompanionWidth(kFundBarWidth);
    SetCompanionWnd(&m_bar);
  }
  ApplyDisplay();
  LoadItems();
  FillItems();
  // Kept because m_hWnd is already cleared when PostNcDestroy runs, and the groups must be
  // unregistered with the same handle.
  m_registered = m_hWnd;
  for (int group : {kGroupAccountInfo, kGroupFloatPL, kGroupFunds}) CMsgNotifyMgr::Instance().Register(group, m_hWnd);
  return TRUE;
}

// The registrations end with the window, whichever way it goes.
void CFundDlg::PostNcDestroy() {
  UnregisterGroups(m_registered, {kGroupAccountInfo, kGroupFloatPL, kGroupFunds});
  CAutoAdjustScrollCtrlBaseDlg::PostNcDestroy();
}

BOOL CFundDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && ::IsWindow(m_bar.GetSafeHwnd())) {
    m_bar.SetFocus();
    return TRUE;
  }
  return CAutoAdjustScrollCtrlBaseDlg::PreTranslateMessage(msg);
}

// While the items are painted the button is a child of the panel, so its click arrives here
// directly.
BOOL CFundDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_FUND_TRANSFER && HIWORD(wParam) == BN_CLICKED) {
    OnTransferMessage(0, 0);
    return TRUE;
  }
  return CAutoAdjustScrollCtrlBaseDlg::OnCommand(wParam, lParam);
}

LRESULT CFundDlg::OnTransferMessage(WPARAM, LPARAM) {
  CAppContext::Instance().SendMainWndMsg(WM_COMMAND, kCommandFundTransfer, 0);
  return 0;
}

void CFundDlg::AppendMenuItems(CMenu* menu) {
  CListBaseDlg::AppendMenuItems(menu);
  CConfigMgr& config = CConfigMgr::Instance();
  const std::string language = config.GetLanguageFilePath();
  menu->AppendMenu(MF_STRING, kCommandFundRefresh,
                   config.ReadIniString("FundDlg", "RefreshFund", language, "刷新资金信息").c_str());
  menu->AppendMenu(MF_STRING, kCommandFundSwitchShow,
                   config.ReadIniString("FundDlg", "ChangeShow", language, "切换显示").c_str());
}

void CFundDlg::LoadListColumns() {
  HoldingColumnFile(kFundListName, kFundColumns);
  CAutoAdjustScrollCtrlBaseDlg::LoadListColumns();
}

void CFundDlg::ReloadList() {
  CAutoAdjustScrollCtrlBaseDlg::ReloadList();
  if (!m_hWnd) return;
  // The items come first: ResetRow ends in FillList, which puts values into the new items when
  // they are painted.
  LoadItems();
  ResetRow();
}

// FillList does nothing on an empty list, so the row has to be inserted before it is called.
void CFundDlg::ResetRow() {
  m_list.DeleteAllItems();
  if (m_list.InsertItem(0, "") < 0) return;
  SetCellByKey(m_list, 0, "r_surplus", "");
  FillList();
}

void CFundDlg::FillList() {
  if (m_list.GetItemCount() == 0) return;
  const FundSummary summary = CCustPosiCache::Instance().GetFundSummary();
  for (const auto& column : kFundColumns) {
    double value = 0;
    if (FundValueOf(column.first, summary, value)) SetCellByKey(m_list, 0, column.first, FundValueText(value));
  }
  if (!m_showList && m_hWnd) {
    FillItems();
    InvalidateRect(&m_drawArea, FALSE);
  }
}

void CFundDlg::LoadItems() {
  CConfigMgr& config = CConfigMgr::Instance();
  const std::string file = config.GetListIniPath(kFundListName);
  const std::vector<int> indexes = CListCtlEx::ReadConfigNumbers(file.c_str(), COLKEY_UserColumnIndexs.c_str());
  const std::vector<CString> names = CListCtlEx::ReadConfigTexts(
      file.c_str(), (config.GetLanguage() == 1 ? COLKEY_AllColumnNamesEn : COLKEY_AllColumnNames).c_str());
  const std::vector<CString> ids = CListCtlEx::ReadConfigTexts(file.c_str(), COLKEY_AllColumnIDs.c_str());
  // Without names the previous items stay as they are.
  if (names.empty()) return;
  m_items.clear();
  for (int index : indexes) {
    // The user's indexes point into the id list, so one outside it is skipped. A missing name only
    // leaves the caption empty.
    if (index < 0 || index >= static_cast<int>(ids.size())) continue;
    FundItem item;
    item.id = ids[index].GetString();
    item.caption = index < static_cast<int>(names.size()) ? names[index].GetString() : "";
    m_items.push_back(item);
  }
  const int count = static_cast<int>(m_items.size());
  // Large enough for each layout of FundItemRect: six items of height 25 give x from 2 to 1142 and
  // y from 20 to 170, the full single row and the full stack.
  m_drawArea = CRect(kLeft, kTop, kLeft + kPitch * count, kTop + count * RowHeight());
}

void CFundDlg::FillItems() {
  const FundSummary summary = CCustPosiCache::Instance().GetFundSummary();
  for (FundItem& item : m_items) {
    double value = 0;
    if (FundValueOf(item.id, summary, value)) item.value = FundValueText(value);
  }
}

int CFundDlg::RowHeight() {
  const int height = SchemeFontHeight(m_hWnd, "OwnerDrawFund");
  return height > kMinRowHeight ? height : kMinRowHeight;
}

void CFundDlg::SwitchDisplay() {
  m_showList = !m_showList;
  CConfigMgr& config = CConfigMgr::Instance();
  // Set in memory as well as in the user's file, so a panel opened later in this run starts in the
  // same display.
  config.m_FundShowList = m_showList;
  ApplyDisplay();
  config.WriteIniString("System", "FundShowList", config.GetUserIniPath(), m_showList ? "1" : "0");
}

void CFundDlg::ApplyDisplay() {
  if (!::IsWindow(m_transfer.GetSafeHwnd())) return;
  if (!m_showList) {
    m_list.ShowWindow(SW_HIDE);
    m_bar.ShowWindow(SW_HIDE);
    m_transfer.SetParent(this);
    FillItems();
    PlaceButton();
  } else {
    m_transfer.SetParent(&m_bar);
    m_list.ShowWindow(SW_SHOW);
    CRect bar;
    m_bar.GetClientRect(&bar);
    // The strip gets its present size again so that its size handler runs although nothing was
    // resized; PlaceButton had moved the button to panel coordinates. The list below is treated
    // likewise.
    m_bar.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(bar.Width(), bar.Height()));
    m_bar.ShowWindow(SW_SHOW);
    RelayoutList();
    CRect list;
    m_list.GetClientRect(&list);
    m_list.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(list.Width(), list.Height()));
  }
  Invalidate(TRUE);
}

// Acts only in the painted display, and may be called before the button exists, as from an early
// OnSize.
void CFundDlg::PlaceButton() {
  if (m_showList || !::IsWindow(m_transfer.GetSafeHwnd())) return;
  CRect client, button;
  GetClientRect(&client);
  m_transfer.GetWindowRect(&button);
  m_transfer.MoveWindow(10, client.bottom - button.Height(), button.Width(), button.Height());
}

void CFundDlg::OnSize(UINT type, int cx, int cy) {
  CAutoAdjustScrollCtrlBaseDlg::OnSize(type, cx, cy);
  PlaceButton();
  // The layout depends on the client size, so the whole panel is painted again.
  Invalidate(FALSE);
}

// Everything is drawn into a bitmap and copied in one go, which avoids flicker. The background is
// filled here too, so callers invalidate without erasing.
void CFundDlg::OnPaint() {
  PAINTSTRUCT ps;
  HDC screen = ::BeginPaint(m_hWnd, &ps);
  CRect client;
  GetClientRect(&client);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, client.Width() > 0 ? client.Width() : 1,
                                            client.Height() > 0 ? client.Height() : 1);
  HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);
  HBRUSH back = ::CreateSolidBrush(SchemeColor("clrbk"));
  ::FillRect(dc, &client, back);
  ::DeleteObject(back);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, SchemeColor("clrText"));
  HFONT font = SchemeFont("OwnerDrawFund");
  HGDIOBJ oldFont = font ? ::SelectObject(dc, font) : nullptr;
  if (!m_showList) {
    const int h = RowHeight();
    for (size_t i = 0; i < m_items.size(); ++i) {
      CRect caption = FundItemRect(static_cast<int>(i), client.Width(), client.Height(), h);
      CRect value(caption.right + 5, caption.top, caption.right + 110, caption.bottom);
      ::DrawTextA(dc, m_items[i].caption.c_str(), -1, &caption, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
      ::DrawTextA(dc, m_items[i].value.c_str(), -1, &value, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    }
  }
  // The old objects go back first, since a bitmap can't be deleted while it is selected into a DC.
  if (oldFont) ::SelectObject(dc, oldFont);
  ::BitBlt(screen, 0, 0, client.Width(), client.Height(), dc, 0, 0, SRCCOPY);
  ::SelectObject(dc, oldBitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  ::EndPaint(m_hWnd, &ps);
}

// With the list hidden, a right click lands on the panel and is passed to the list's handler.
void CFundDlg::OnRButtonUp(UINT flags, CPoint point) {
  CAutoAdjustScrollCtrlBaseDlg::OnRButtonUp(flags, point);
  LRESULT result = 0;
  OnListRClick(nullptr, &result);
}

void CFundDlg::OnRefreshFunds() {
  ReqUserInfo req;
  req.qry_fund = "1";
  RspUserInfo rsp;
  // Only a result of 0 refreshes the display; after a failed query the old figures stay.
  if (CTradeHandler::Instance().QueryUserInfo(rsp, req, 2) == 0) {
    FillItems();
    FillList();
  }
}

void CFundDlg::OnSwitchShow() { SwitchDisplay(); }

LRESULT CFundDlg::OnFundsUpdated(WPARAM, LPARAM) {
  FillList();
  return 0;
}

// In the list only the floating profit cell is rewritten, and the other cells wait for a funds
// message. The painted display refreshes all its items.
LRESULT CFundDlg::OnTotalFloatPL(WPARAM, LPARAM) {
  const FundSummary summary = CCustPosiCache::Instance().GetFundSummary();
  if (m_showList) {
    if (m_list.GetItemCount() > 0)
      SetCellByKey(m_list, 0, "r_surplus", FundValueText(summary.values[kFundTotalFloatPL]));
  } else {
    FillItems();
    InvalidateRect(&m_drawArea, FALSE);
  }
  return 1;
}
