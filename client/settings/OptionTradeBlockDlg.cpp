/*
 * Edits the size, number and lock of the trading boards. LoadValues reads three parallel lists in
 * which one index of m_exchangeIds, m_insts and m_types describes one board. Save lengthens or
 * cuts the lists together, writes them and the size, and then sends the notifications. The length
 * of m_insts doubles as the stored board count. CheckInput has to pass before Save, which limits
 * the count but takes width and height as typed.
 */
#include "client/settings/OptionTradeBlockDlg.h"

#include <cstdlib>

#include "client/business/InstMgr.h"
#include "client/controls/SchemeLink.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/IniSection.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/settings/SettingsResource.h"

namespace {
constexpr int kWidthMin = 220;
constexpr int kWidthMax = 370;
constexpr int kHeightMin = 176;
constexpr int kHeightMax = 296;
// The edits take numbers beyond the allowed sizes: a width of 400 can be typed and is then refused
// by CheckInput.
constexpr int kSizeEditMax = 10000;
// The board panel reads at most this many boards back.
constexpr int kBoardsMax = 10;
constexpr int kNewBoardExchange = 1;
constexpr int kNewBoardType = 0;
constexpr int kGroupBoardPanel = 13;
constexpr UINT kMsgBoardsChanged = 3104;
constexpr int kGroupBoardLayout = 31;
constexpr UINT kMsgBoardLayoutChanged = 3069;
}  // namespace

BEGIN_MESSAGE_MAP(COptionTradeBlockDlg, COptionBaseDlg)
ON_BN_CLICKED(IDC_BOARD_LOCK, OnLock)
ON_MESSAGE(WM_CUT, OnEditChanged)
END_MESSAGE_MAP()

COptionTradeBlockDlg::COptionTradeBlockDlg(CWnd* parent) : COptionBaseDlg(IDD_OPTION_TRADE_BLOCK, parent) {}

void COptionTradeBlockDlg::DoDataExchange(CDataExchange* exchange) {
  COptionBaseDlg::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_BOARD_WIDTH, m_width);
  DDX_Control(exchange, IDC_BOARD_HEIGHT, m_height);
  DDX_Control(exchange, IDC_BOARD_COUNT, m_count);
}

void COptionTradeBlockDlg::LoadTexts() {
  CIniSection texts;
  texts.Load(CConfigMgr::Instance().GetLanguageFilePath(), "OptionTradeBlockDlg");
  SetDlgItemText(IDC_BOARD_COUNT_LABEL, texts.GetString("BlockNum", "面板个数").c_str());
  SetDlgItemText(IDC_BOARD_LOCK, texts.GetString("CHECKLOCK", "锁定").c_str());
  SetDlgItemText(IDC_BOARD_WIDTH_LABEL, texts.GetString("BlockWidth", "面板宽度").c_str());
  SetDlgItemText(IDC_BOARD_HEIGHT_LABEL, texts.GetString("BlockHeight", "面板高度").c_str());
  CString range;
  // Made from the constants CheckInput tests, so the hint and the check cannot differ.
  range.Format("%d~%d", kWidthMin, kWidthMax);
  SetDlgItemText(IDC_BOARD_WIDTH_RANGE, range);
  range.Format("%d~%d", kHeightMin, kHeightMax);
  SetDlgItemText(IDC_BOARD_HEIGHT_RANGE, range);
}

void COptionTradeBlockDlg::ApplyColors() {
  if (!m_count.GetSafeHwnd()) return;
  m_count.SetTextColor(SchemeColor("clrText"));
  m_count.SetBkColor(SchemeColor("clrbk"));
}

void COptionTradeBlockDlg::LoadValues() {
  CConfigMgr& config = CConfigMgr::Instance();
  config.ReadTradePanelSize();
  m_count.SetNumberFormat(kRangeBoth, 0, 1, 1, kBoardsMax, false);
  config.ReadPanelTradeLists(m_exchangeIds, m_insts, m_types);
  CString text;
  text.Format("%d", int(m_insts.size()));
  m_count.SetText(text, true);
  for (CPriceEdit* edit : {&m_width, &m_height}) edit->SetIntegerFormat(kRangeBoth, 1, 0, kSizeEditMax);
  text.Format("%d", config.m_PanelWidth);
  m_width.SetWindowText(text);
  text.Format("%d", config.m_PanelHeight);
  m_height.SetWindowText(text);
  if (config.m_PanelLock) {
    Check(IDC_BOARD_LOCK, true);
    m_width.EnableWindow(FALSE);
    m_height.EnableWindow(FALSE);
  }
  // Taken after all three edits are filled, as the base for OnEditChanged.
  m_opened = EditTexts();
  ApplyColors();
}

// Joins the edits for a single comparison, such as "300/240/4"; the slashes keep 12 and 3 apart
// from 1 and 23.
std::string COptionTradeBlockDlg::EditTexts() {
  CString width, height;
  m_width.GetWindowText(width);
  m_height.GetWindowText(height);
  return std::string(width.GetString()) + "/" + height.GetString() + "/" + m_count.GetText();
}

// Text that atoi cannot read, an empty edit included, gives 0, which CheckInput refuses as too
// small.
int COptionTradeBlockDlg::EditNumber(CWnd& edit) const {
  CString text;
  edit.GetWindowText(text);
  return atoi(text.GetString());
}

// Width is tested first, and only one message is shown. The bounds belong to the range: 220
// passes, 219 does not.
bool COptionTradeBlockDlg::CheckInput() {
  const int width = EditNumber(m_width), height = EditNumber(m_height);
  CString message;
  if (width < kWidthMin || width > kWidthMax) message.Format("面板宽度必须在范围[%d,%d]内", kWidthMin, kWidthMax);
  else if (height < kHeightMin || height > kHeightMax)
    message.Format("面板高度必须在范围[%d,%d]内", kHeightMin, kHeightMax);
  if (message.IsEmpty()) return true;
  CAppContext::Instance().ShowMessage(message.GetString(), this);
  SetModified();
  return false;
}

void COptionTradeBlockDlg::Save() {
  CConfigMgr& config = CConfigMgr::Instance();
  const int width = EditNumber(m_width), height = EditNumber(m_height);
  int count = int(m_count.GetValue());
  const bool lock = ::IsDlgButtonChecked(m_hWnd, IDC_BOARD_LOCK) != BST_UNCHECKED;
  // A second save of the same valid input ends here, since the first one updated the values
  // compared.
  if (width == config.m_PanelWidth && height == config.m_PanelHeight && count == int(m_insts.size()) &&
      lock == config.m_PanelLock)
    return;
  config.m_PanelWidth = width;
  config.m_PanelHeight = height;
  if (count < 1) count = 1;
  if (count > kBoardsMax) count = kBoardsMax;
  if (count != int(m_insts.size())) {
    // New boards get the first instrument of the fetched list, else that of the first board, else
    // an empty id.
    std::string newInst;
    std::vector<InstKey> own;
    CInstListMgr::Instance().GetInstList(own, 1, 7);
    if (!own.empty()) newInst = own.front().instId;
    else if (!m_insts.empty()) newInst = m_insts.front();
    while (int(m_insts.size()) < count) {
      m_insts.push_back(newInst);
      m_exchangeIds.push_back(kNewBoardExchange);
      m_types.push_back(kNewBoardType);
    }
    // Cuts the lists when the count fell and evens out lists of different length. From 3 to 5
    // boards the loop has added two; from 5 to 2 it is skipped and the last three boards go here.
    m_insts.resize(size_t(count));
    m_exchangeIds.resize(size_t(count), kNewBoardExchange);
    m_types.resize(size_t(count), kNewBoardType);
    config.WritePanelTradeLists(m_exchangeIds, m_insts, m_types);
  }
  config.m_PanelLock = lock;
  // Takes no arguments, so width, height and lock must be in the configuration before.
  config.WriteTradePanelSize();
  if (GetNotifyMsg() != 0) {
    // Sent after the writing, because the board panel reads the boards back.
    CMsgNotifyMgr::Instance().Notify(kGroupBoardPanel, kMsgBoardsChanged, 0, 0);
    CMsgNotifyMgr::Instance().Notify(kGroupBoardLayout, kMsgBoardLayoutChanged, 0, 0);
  }
}

void COptionTradeBlockDlg::OnLock() {
  const bool locked = IsChecked(IDC_BOARD_LOCK);
  m_width.EnableWindow(!locked);
  m_height.EnableWindow(!locked);
  m_count.EnableWindow(!locked);
  SetModified();
}

LRESULT COptionTradeBlockDlg::OnEditChanged(WPARAM, LPARAM) {
  if (EditTexts() != m_opened) SetModified();
  return 1;
}
