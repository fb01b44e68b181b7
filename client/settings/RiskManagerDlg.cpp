/*
 * Edits the lot limit, the price distance and the clearing mode of the order boards. LoadValues
 * fills the two number edits and checks the radio button of the configured mode. From then on
 * m_clearMode holds the choice: OnCommand updates it on a click and Save writes it without asking
 * the buttons. Save puts the values into CConfigMgr first and then into the user options.
 */
#include "client/settings/RiskManagerDlg.h"

#include "client/controls/SchemeLink.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/IniSection.h"
#include "client/settings/SettingsResource.h"

namespace {
constexpr int kRiskValueMax = 9999;
// The radio button of each clearing mode, by mode.
constexpr int kModeButtons[] = {IDC_RISK_NO_CLEAR, IDC_RISK_ALL_CLEAR, IDC_RISK_CLEAR_PRICE_HAND, IDC_RISK_CLEAR_HAND};
// Taken from the table, so the range test in LoadValues and the loop in OnCommand follow when a
// mode is added.
constexpr int kModeCount = sizeof kModeButtons / sizeof kModeButtons[0];

struct Caption {
  int id;
  const char* key;
  const char* text;
};
// The key is looked up in the language file's "RiskManagerDlg" section; the Chinese text stands in
// when the lookup gives nothing.
constexpr Caption kCaptions[] = {
    {IDC_RISK_GROUP_TIPS, "GroupTips", "通过下单板下单，限制及提示"},
    {IDC_RISK_MAX_LABEL, "MaxLimit", "单笔最大下单量限制"},
    {IDC_RISK_HAND_LABEL, "Hand", "手"},
    {IDC_RISK_OFFSET_LABEL, "OffsetNewPrice", "委托价不偏离最新价"},
    {IDC_RISK_PRICE_LABEL, "Price", "个价位"},
    {IDC_RISK_GROUP_CLEAR, "GroupClear", "清空下单板"},
    {IDC_RISK_IF_CLEAR, "IfClear", "下单后是否清空下单板"},
    {IDC_RISK_NO_CLEAR, "NoClear", "不清空"},
    {IDC_RISK_ALL_CLEAR, "AllClear", "全部清空"},
    {IDC_RISK_CLEAR_PRICE_HAND, "ClearPriceHand", "清空价格和手数"},
    {IDC_RISK_CLEAR_HAND, "ClearHand", "只清空手数"},
};
}  // namespace

BEGIN_MESSAGE_MAP(CRiskManagerDlg, COptionBaseDlg)
ON_MESSAGE(WM_CUT, OnEditChanged)
END_MESSAGE_MAP()

CRiskManagerDlg::CRiskManagerDlg(CWnd* parent) : COptionBaseDlg(IDD_RISK_MANAGER, parent) {
  // Just the addresses are handed over here; the edits get their windows later, through
  // DoDataExchange.
  WatchEdits({&m_maxHand, &m_offsetPrice});
}

void CRiskManagerDlg::DoDataExchange(CDataExchange* exchange) {
  COptionBaseDlg::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_RISK_MAX_HAND, m_maxHand);
  DDX_Control(exchange, IDC_RISK_OFFSET_PRICE, m_offsetPrice);
}

void CRiskManagerDlg::LoadTexts() {
  CIniSection texts;
  texts.Load(CConfigMgr::Instance().GetLanguageFilePath(), "RiskManagerDlg");
  for (const Caption& caption : kCaptions)
    SetDlgItemText(caption.id, texts.GetString(caption.key, caption.text).c_str());
}

void CRiskManagerDlg::LoadValues() {
  CConfigMgr& config = CConfigMgr::Instance();
  for (CScrollEditEx* edit : {&m_maxHand, &m_offsetPrice})
    edit->SetNumberFormat(kRangeBoth, 0, 1, 0, kRiskValueMax, false);
  CString text;
  text.Format("%d", config.m_RiskSimpleMaxHand);
  m_maxHand.SetText(text, true);
  text.Format("%d", config.m_RiskOffsetPrice);
  m_offsetPrice.SetText(text, true);
  // Has to follow both SetText calls, so that the remembered texts are the configured numbers and
  // not what the edits held before.
  RememberOpenedTexts();
  m_clearMode = config.m_RiskClearMode;
  // A stored mode outside 0 to 3, say 7, checks no button. m_clearMode keeps the 7, and a save
  // writes it back unless the user picks a button first.
  if (m_clearMode >= 0 && m_clearMode < kModeCount) ::CheckDlgButton(m_hWnd, kModeButtons[m_clearMode], BST_CHECKED);
  ApplyColors();
}

BOOL CRiskManagerDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    for (int mode = 0; mode < kModeCount; ++mode) {
      // A click on the button that is already chosen doesn't mark the page. With mode 1 current, a
      // click on the fourth button passes this line once, at mode 3.
      if (LOWORD(wParam) != kModeButtons[mode] || mode == m_clearMode) continue;
      m_clearMode = mode;
      SetModified();
    }
  }
  return COptionBaseDlg::OnCommand(wParam, lParam);
}

void CRiskManagerDlg::Save() {
  CConfigMgr& config = CConfigMgr::Instance();
  config.m_RiskSimpleMaxHand = int(m_maxHand.GetValue());
  config.m_RiskOffsetPrice = int(m_offsetPrice.GetValue());
  config.m_RiskClearMode = m_clearMode;
  WriteUserOption("RiskManagerSettingSimpleMaxHand", m_maxHand.GetText());
  WriteUserOption("RiskManagerSettingOffsetPrice", m_offsetPrice.GetText());
  CString mode;
  mode.Format("%d", m_clearMode);
  WriteUserOption("RiskManagerSettingClearMode", mode.GetString());
}
