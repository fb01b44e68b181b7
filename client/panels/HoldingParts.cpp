#include "client/panels/HoldingParts.h"

#include "client/business/PriceText.h"
#include "client/controls/SchemeLink.h"
#include "client/controls/ScrollList.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/LanguageMgr.h"
#include "client/foundation/TextConst.h"
#include "client/foundation/TipsStore.h"
#include "client/panels/PanelsResource.h"

namespace {
constexpr int kBarStartX = 5;
constexpr int kBarGap = 8;
constexpr int kOrderTipKind = 4;
}  // namespace

std::string HoldingColumnFile(const std::string& listName,
                              const std::vector<std::pair<const char*, const char*>>& columns) {
  const std::string file = CConfigMgr::Instance().GetListIniPath(listName);
  if (!CListCtlEx::ReadConfigTexts(file.c_str(), COLKEY_AllColumnNames.c_str()).empty()) return file;
  const std::string::size_type slash = file.find_last_of("\\/");
  if (slash != std::string::npos) ::CreateDirectoryA(file.substr(0, slash).c_str(), nullptr);
  std::vector<CString> keys, captions;
  for (const auto& column : columns) {
    keys.emplace_back(column.first);
    captions.emplace_back(column.second);
  }
  CListCtlEx::WriteDefaultColumns(file.c_str(), keys, captions);
  return file;
}

void SetCellByKey(CListControl& list, int row, const char* key, const std::string& text) {
  const int column = list.FindColumnById(key);
  if (column >= 0) list.SetItemText(row, column, text.c_str());
}

std::string TipsText(const char* key, const char* text) { return CLanguageMgr::Instance().GetTipsText(key, text); }

std::string CustomText(const char* key, const char* text) {
  CConfigMgr& config = CConfigMgr::Instance();
  return config.ReadIniString("Custom", key, config.GetLanguageFilePath(), text);
}

bool TipModeShowsSuccess(int mode) { return mode == 0 || mode == 1; }
bool TipModeShowsFailure(int mode) { return mode == 0 || mode == 2; }

void ShowOrderResultTip(const OrderParam& order, int result, const std::string& answer, int tipMode) {
  if (result == 0 ? !TipModeShowsSuccess(tipMode) : !TipModeShowsFailure(tipMode)) return;
  PromptMsg tip;
  tip.kind = kOrderTipKind;
  tip.popup = 1;
  tip.body = FormatOrderLine(order) + "\r\n" + TipsText("Tips", "提示信息") + CLanguageMgr::Instance().GetColon() +
             answer + "\r\n";
  CAppContext::Instance().AddPrompt(tip);
}

// ---- the corner bar ----

BEGIN_MESSAGE_MAP(CCornerBarDlg, CBaseDialog)
ON_WM_SIZE()
END_MESSAGE_MAP()

CCornerBarDlg::CCornerBarDlg(CWnd* parent) : CBaseDialog(IDD_CORNER_BAR, parent, false) {}

BOOL CCornerBarDlg::CreateBar(CWnd* parent, CWnd* owner) {
  m_owner = owner;
  if (!Create(IDD_CORNER_BAR, parent)) return FALSE;
  ShowWindow(SW_SHOW);
  return TRUE;
}

void CCornerBarDlg::LayoutChildren() {
  CRect client;
  GetClientRect(&client);
  int x = kBarStartX;
  for (CWnd* child : m_children) {
    if (!child || !::IsWindow(child->GetSafeHwnd())) continue;
    CRect rc;
    child->GetWindowRect(&rc);
    child->MoveWindow(x, client.top + 1, rc.Width(), client.Height() - 2);
    x += rc.Width() + kBarGap;
  }
}

void CCornerBarDlg::ApplyFonts() {
  HFONT font = SchemeFont("System");
  if (!font) return;
  for (CWnd* child : m_children)
    if (child && ::IsWindow(child->GetSafeHwnd())) child->SendMessage(WM_SETFONT, WPARAM(font), TRUE);
}

void CCornerBarDlg::OnSize(UINT type, int cx, int cy) {
  CBaseDialog::OnSize(type, cx, cy);
  LayoutChildren();
}

BOOL CCornerBarDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (lParam != 0 && m_owner && ::IsWindow(m_owner->GetSafeHwnd())) {
    m_owner->SendMessage(WM_COMMAND, wParam, lParam);
    return TRUE;
  }
  return CBaseDialog::OnCommand(wParam, lParam);
}
