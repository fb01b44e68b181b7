/*
 * Runs the page on which a customer applies for physical delivery of goods, lists earlier
 * applications, and cancels, prints or resets the password of one. OnInitDialog prepares the list,
 * combos and layout; the change handlers then keep dependent fields in step. OnApply gathers the
 * fields, checks them and sends them, and listing and cancelling use the same request type with
 * another oper_flag. The actions on a row read the list's displayed cells back rather than a
 * stored record, so column positions and shown names matter to them. A successful application or
 * cancellation is followed by a fresh query.
 */
#include "client/services/TakeGoodDlg.h"

#include <cstdio>
#include <cstdlib>

#include "client/business/CodeTableMgr.h"
#include "client/business/CustPosiCache.h"
#include "client/business/DateControls.h"
#include "client/controls/InputLimits.h"
#include "client/business/StorInfoMgr.h"
#include "client/business/SystemParamMgr.h"
#include "client/business/VarietyTables.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/ControlStyling.h"
#include "client/controls/ListStyle.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/IniSection.h"
#include "client/foundation/LanguageMgr.h"
#include "client/messages/MsgFund.h"
#include "client/queries/QueryWindowBase.h"
#include "client/queries/ReportPreview.h"
#include "client/services/MoneyResource.h"
#include "client/services/ResetTakeGoodPswDlg.h"
#include "client/services/TakeRules.h"
#include "client/trade/ResultModes.h"
#include "client/trade/TradeHandler.h"

namespace {
// 68 is MB_YESNO (4) plus MB_ICONINFORMATION (64); callers go on only when the answer is IDYES.
constexpr UINT kYesNoInformation = 68;
constexpr int kTakeColumnCount = 19;
// These positions index the cells as QueryTakeSheets writes them, counted from 0, and the row
// actions read through them. Moving a cell there means changing the constant here, and a column
// file has to keep the same order.
constexpr int kSheetNoColumn = 1;
constexpr int kVarietyColumn = 2;
constexpr int kStateColumn = 6;
constexpr int kTakeManColumn = 15;
const char kAppliedState[] = "1";

std::string TakeSection(const char* section, const char* key, const char* text) {
  CIniSection texts;
  texts.LoadLanguageSection(section);
  return texts.GetString(key, text);
}
std::string Take(const char* key, const char* text) { return TakeSection("TakeDelivery", key, text); }

// Empty pieces between commas are kept so that positions stay fixed, but nothing is added after a
// final comma: "a,,b" gives a, an empty piece and b, while "a," gives just a. Empty text gives an
// empty list, which OnTakeManChanged tests for.
std::vector<std::string> SplitAtComma(const std::string& text) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t comma = text.find(',', start);
    if (comma == std::string::npos) {
      if (start < text.size()) pieces.push_back(text.substr(start));
      break;
    }
    pieces.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return pieces;
}
}  // namespace

BEGIN_MESSAGE_MAP(CTakeGoodDlg, CHostedDialog)
ON_BN_CLICKED(IDC_TG_QUERY, QueryTakeSheets)
ON_BN_CLICKED(IDC_TG_APPLY, OnApply)
ON_BN_CLICKED(IDC_TG_CANCEL_APPLY, OnCancelApply)
ON_BN_CLICKED(IDC_TG_PRINT, OnPrintSheet)
ON_BN_CLICKED(IDC_TG_RESET_PWD, OnResetPassword)
ON_CBN_SELCHANGE(IDC_TG_CITY, OnCityChanged)
ON_CBN_SELCHANGE(IDC_TG_VARIETY, OnVarietyChanged)
ON_CBN_SELCHANGE(IDC_TG_TAKE_MAN, OnTakeManChanged)
ON_CBN_SELCHANGE(IDC_TG_DRAW_TYPE, OnDrawTypeChanged)
ON_NOTIFY(NM_CLICK, IDC_TG_LIST, OnListClick)
END_MESSAGE_MAP()

CTakeGoodDlg::CTakeGoodDlg(CWnd* parent, bool hosted) : CHostedDialog(IDD_TAKE_GOOD, parent, hosted) {
  StyleLists({&m_list});
  m_goldForword.SetCodeType("gold_forword", true);
  m_certType.SetCodeType("cert_type", false);
}

// DDX_Control attaches the members to their windows, so code that uses m_list or the combos as
// windows has to run after the first data exchange.
void CTakeGoodDlg::DoDataExchange(CDataExchange* exchange) {
  CBaseDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_TG_LIST, m_list);
  DDX_Control(exchange, IDC_TG_CITY, m_city);
  DDX_Control(exchange, IDC_TG_STOR, m_stor);
  DDX_Control(exchange, IDC_TG_VARIETY, m_variety);
  DDX_Control(exchange, IDC_TG_TAKE_MAN, m_takeMan);
  DDX_Control(exchange, IDC_TG_CERT_TYPE, m_certType);
  DDX_Control(exchange, IDC_TG_CERT_NUM, m_certNum);
  DDX_Control(exchange, IDC_TG_PASSWORD, m_password);
  DDX_Control(exchange, IDC_TG_CONFIRM, m_confirm);
  DDX_Control(exchange, IDC_TG_DRAW_TYPE, m_drawType);
  DDX_Control(exchange, IDC_TG_SELF_DRAW, m_selfDraw);
  DDX_Control(exchange, IDC_TG_TRADE_DRAW, m_tradeDraw);
  DDX_Control(exchange, IDC_TG_TAKE_MODE, m_takeMode);
  DDX_Control(exchange, IDC_TG_GOLD_FORWORD, m_goldForword);
}

void CTakeGoodDlg::LoadTexts() {
  SetWindowText(TakeSection("Menu", "TakeDelivery", "提货").c_str());
  SetDlgItemText(IDC_TG_L_START, TakeSection("Custom", "BeginDate", "开始日期").c_str());
  SetDlgItemText(IDC_TG_L_END, TakeSection("Custom", "EndDate", "结束日期").c_str());
  SetDlgItemText(IDC_TG_QUERY, TakeSection("Custom", "Query", "查询").c_str());
  struct Label {
    int id;
    const char* key;
    const char* text;
  };
  static const Label labels[] = {
      {IDC_TG_PRINT, "BtnPrint", "提货单打印"},
      {IDC_TG_CANCEL_APPLY, "BtnCancel", "撤销申请"},
      {IDC_TG_L_CITY, "City", "*提货城市"},
      {IDC_TG_L_STOR, "Store", "*提货仓库"},
      {IDC_TG_L_VARIETY, "Inst", "*提货品种"},
      {IDC_TG_L_TAKE_MAN, "DeliveryOperator", "*提货人"},
      {IDC_TG_L_CERT_TYPE, "IDType", "*证件类型"},
      {IDC_TG_L_CERT_NUM, "ID", "*证件编号"},
      {IDC_TG_L_CONFIRM, "PswConfirm", "*提货密码确认"},
      {IDC_TG_L_WEIGHT, "Weight", "*申请提货重量(克)"},
      {IDC_TG_L_TAKE_DAY, "NearestTakingDate", "最近提货日"},
      {IDC_TG_APPLY, "BtnApply", "申请提货"},
      {IDC_TG_L_GOLD_FORWORD, "GoldFoword", "实物流向"},
      {IDC_TG_RESET_PWD, "BtnMdyPsw", "提货密码重置"},
  };
  CIniSection texts;
  texts.LoadLanguageSection("TakeDelivery");
  for (const Label& label : labels) SetDlgItemText(label.id, texts.GetString(label.key, label.text).c_str());
}

void CTakeGoodDlg::Show(int id, bool show) {
  if (CWnd* control = GetDlgItem(id)) control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CTakeGoodDlg::Enable(int id, bool on) {
  if (CWnd* control = GetDlgItem(id)) control->EnableWindow(on ? TRUE : FALSE);
}

std::string CTakeGoodDlg::Text(int id) const {
  CString text;
  if (CWnd* control = GetDlgItem(id)) control->GetWindowText(text);
  return text.GetString();
}

std::string CTakeGoodDlg::DateText(int id) const {
  SYSTEMTIME day = {};
  if (CWnd* control = GetDlgItem(id)) control->SendMessage(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&day));
  char text[16];
  // The remainders cap the digits so the result has eight characters and fits the buffer: year
  // 2024, month 3, day 5 gives "20240305". Without the control the zeroed day gives "00000000".
  std::snprintf(text, sizeof text, "%04u%02u%02u", unsigned(day.wYear) % 10000u, unsigned(day.wMonth) % 100u,
                unsigned(day.wDay) % 100u);
  return text;
}

BOOL CTakeGoodDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  // Read before any taker is selected, because OnTakeManChanged, reached below through
  // OnVarietyChanged and FillTakeManCombo, takes the designated person's certificate number and
  // phone from this list.
  m_designated = SplitAtComma(CSystemParamMgr::Instance().GetParamValue("TakeManPcG", "", false));
  m_list.SetSortable(false);
  m_list.SetOwnItemData(false);
  ApplyListStyle(&m_list, 24);
  CConfigMgr& config = CConfigMgr::Instance();
  const std::string flag = config.ReadIniString("info", "HJ.ShowTakeSheetDate", config.GetConfigIniPath(), "1");
  // Only the first character counts, so "1" and "10" both show the day and an empty or other value
  // hides it. The flag also decides the layout, a check in CheckInput and the source of take_date
  // in OnApply.
  m_showTakeDay = !flag.empty() && flag[0] == '1';
  m_list.ResetList();
  if (!m_list.LoadColumns(config.GetListIniPath(kTakeGoodList).c_str()) || m_list.GetColumnCount() == 0) {
    // Without a column file the columns keep their keys as ids and show
    // the captions of the page's own fields.
    static const struct {
      const char* key;
      const char* caption;
    } keys[kTakeColumnCount] = {{"local_sheet_no", "本地提货单号"},
                                {"sheet_no", "提货单号"},
                                {"variety_id", "提货品种"},
                                {"app_amount", "申请重量"},
                                {"city_code", "提货城市"},
                                {"stor_id", "提货仓库"},
                                {"stat", "状态"},
                                {"app_date", "申请日期"},
                                {"app_end_date", "申请截止日期"},
                                {"take_margin", "提货保证金"},
                                {"cancel_date", "撤销日期"},
                                {"cancel_time", "撤销时间"},
                                {"draw_type", "提货类型"},
                                {"self_draw", "自提重量"},
                                {"trade_draw", "交提重量"},
                                {"take_man", "提货人"},
                                {"cert_type_id", "证件类型"},
                                {"cert_num", "证件编号"},
                                {"rsp_msg", "信息"}};
    // A column is wide enough for its caption and for what its cells
    // usually hold: a whole date, a warehouse's name, an identity card's
    // eighteen digits.
    auto least = [](const std::string& key) {
      const char* sample = key.find("_date") != std::string::npos ? "0000-00-00    "
                           : key == "stor_id"                     ? "上海一号库    "
                           : key == "cert_num"                    ? "000000000000000000    "
                                                                  : "";
      return CListCtlEx::CaptionWidth(sample, 80);
    };
    std::vector<CString> columns;
    for (const auto& column : keys) {
      // The size before push_back is the next column's index, so captions and keys stay in step;
      // SetColumnKeys then receives the keys in that same order.
      m_list.InsertColumn(int(columns.size()), column.caption, LVCFMT_LEFT,
                          CListCtlEx::CaptionWidth(column.caption, least(column.key)));
      columns.push_back(column.key);
    }
    m_list.SetColumnKeys(columns);
  }
  // The order here is the order on screen, left to right and then down, as LayoutInputs places the
  // pairs. The pickup day joins only when shown, so a hidden pair leaves no gap.
  m_pairs = {{IDC_TG_L_CITY, IDC_TG_CITY},
             {IDC_TG_L_STOR, IDC_TG_STOR},
             {IDC_TG_L_VARIETY, IDC_TG_VARIETY},
             {IDC_TG_L_TAKE_MAN, IDC_TG_TAKE_MAN},
             {IDC_TG_L_CERT_TYPE, IDC_TG_CERT_TYPE},
             {IDC_TG_L_CERT_NUM, IDC_TG_CERT_NUM},
             {IDC_TG_L_PASSWORD, IDC_TG_PASSWORD},
             {IDC_TG_L_CONFIRM, IDC_TG_CONFIRM},
             {IDC_TG_L_DRAW_TYPE, IDC_TG_DRAW_TYPE},
             {IDC_TG_L_SELF_DRAW, IDC_TG_SELF_DRAW},
             {IDC_TG_L_TRADE_DRAW, IDC_TG_TRADE_DRAW}};
  if (m_showTakeDay) m_pairs.push_back({IDC_TG_L_TAKE_DAY, IDC_TG_TAKE_DAY});
  // The weight box is hidden but still in use: OnApply writes the sum of both draw weights into
  // it, and CheckTakeWeight and the request read it from there.
  for (int id : {IDC_TG_L_TAKE_MODE, IDC_TG_L_PHONE, IDC_TG_L_WEIGHT, IDC_TG_TAKE_MODE, IDC_TG_PHONE, IDC_TG_WEIGHT})
    Show(id, false);
  m_variety.DeleteByData(kExcludedVariety);
  const StorMap storage = CCustPosiCache::Instance().CopyPosiMap2();
  // With a single entry in the position map its variety is preselected, and the handler is called
  // by hand to load the hint and the taker list; with none or several the user chooses.
  if (storage.size() == 1 &&
      m_variety.SelectByData(CVarietyMgr::GetInstance().GetVarietyId(storage.begin()->first.instId)))
    OnVarietyChanged();
  FillCityCombo(&m_city);
  m_drawType.ClearItems();
  m_drawType.InsertItem(0, "自提", "0");
  m_drawType.InsertItem(1, "交提", "1");
  m_drawType.InsertItem(2, "部分交提", "2");
  m_drawType.SelectByData("0");
  OnDrawTypeChanged();
  InitTakeDay();
  // Runs even when OnVarietyChanged has already filled the list, because without a preselected
  // variety nothing else has; the refill starts from an emptied combo, so names don't double.
  FillTakeManCombo();
  m_certNum.SetAlnumMode(20);
  for (CLimitInputEdit* edit : {&m_password, &m_confirm}) {
    edit->SetDigitMode(6);
    edit->SetNoCopyPaste(true);
  }
  m_selfDraw.SetIntegerMode(10, 0);
  m_tradeDraw.SetIntegerMode(10, 0);
  InitQueryDates();
  Show(IDC_TG_GOLD_FORWORD, false);
  Show(IDC_TG_L_GOLD_FORWORD, false);
  // Comes last, after m_pairs is complete, and must run once per window: it shifts the apply
  // button, the hint and the window height relative to their present values, so a second call
  // would shift them again.
  LayoutInputs();
  return TRUE;
}

void CTakeGoodDlg::InitQueryDates() {
  // The exchange dates its sheets by its own day, which its day end moves
  // past the machine's date; the clock's day stands in before a login gave
  // one.
  SetDlgDateToExchDay(this, IDC_TG_END);
  SetDlgDateToExchDay(this, IDC_TG_START, 7);
}

void CTakeGoodDlg::InitTakeDay() {
  Show(IDC_TG_L_TAKE_DAY, m_showTakeDay);
  Show(IDC_TG_TAKE_DAY, m_showTakeDay);
  // When the day is hidden, no dates are requested and applying stays possible; OnApply then sends
  // the exchange date.
  if (!m_showTakeDay) return;
  GetDlgItem(IDC_TG_TAKE_DAY)->SendMessage(CB_RESETCONTENT);
  if (m_takeDays.empty() && !m_takeDaysLoaded) LoadTakeDates();
  FillTakeDateCombo();
  // No day inside the window, or a failed date query, ends here: the user is told and applying is
  // switched off, while the buttons for querying, cancelling and printing are left alone.
  if (GetDlgItem(IDC_TG_TAKE_DAY)->SendMessage(CB_GETCOUNT) == 0) {
    CAppContext::Instance().ShowMessage(Take("CannotTake", "当前不是提货日，不能提货"), this);
    Enable(IDC_TG_APPLY, false);
    Enable(IDC_TG_TAKE_DAY, false);
  }
}

void CTakeGoodDlg::LoadTakeDates() {
  // Set before the request, so a failed or empty answer still counts as loaded and InitTakeDay
  // does not ask again.
  m_takeDaysLoaded = true;
  ReqQueryTakeDates req;
  req.oper_flag = 1;
  req.is_search_usefull = "1";
  req.search_num = "10";
  RspQueryTakeDates rsp;
  if (CTradeHandler::Instance().QueryTakeDates(rsp, req, kShowFailures) != 0) return;
  m_takeDays.clear();
  const ArrayListMsg& days = rsp.alm_take_sheet_date;
  for (unsigned i = 0; i < days.size(); ++i) {
    // An element is the date itself or a row holding it.
    const std::string day = days.GetStringEx(i);
    m_takeDays.push_back(day.empty() ? days.GetStringEx(i, 0) : day);
  }
}

void CTakeGoodDlg::FillTakeDateCombo() {
  CWnd* combo = GetDlgItem(IDC_TG_TAKE_DAY);
  const auto days = TakeDaysInWindow(m_takeDays, CAppContext::Instance().GetExchDate(), kTakeDayWindow);
  for (const std::string& day : days) combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(day.c_str()));
  // A single day leaves nothing to choose, so it is selected and the combo locked, which also
  // satisfies the selection check in CheckInput. With several days none is preselected.
  if (days.size() == 1) {
    combo->SendMessage(CB_SETCURSEL, 0);
    combo->EnableWindow(FALSE);
  }
}

void CTakeGoodDlg::LayoutInputs() {
  CRect client, list;
  GetClientRect(&client);
  m_list.GetWindowRect(&list);
  ScreenToClient(&list);
  m_list.MoveWindow(0, list.top, client.Width(), list.Height());
  int y = list.bottom + 10, x = 40;
  for (const auto& pair : m_pairs) {
    // A pair needs 230 pixels and must end by 900: starts at 40, 305 and 570 pass, while 835 + 230
    // = 1065 does not, so three pairs make a row. The test against 40 keeps the first pair of a
    // row from wrapping again.
    if (x + 90 + 140 > 900 && x != 40) {
      y += 25 + 10;
      x = 40;
    }
    CWnd* caption = GetDlgItem(pair.first);
    CWnd* control = GetDlgItem(pair.second);
    if (caption) {
      CRect r;
      caption->GetWindowRect(&r);
      // Right-aligned: the caption ends at x + 90 whatever its width, ten pixels before its
      // control, which starts at x + 100.
      caption->MoveWindow(x + 90 - r.Width(), y + 4, r.Width(), r.Height());
    }
    if (control) {
      CRect r;
      control->GetWindowRect(&r);
      control->MoveWindow(x + 100, y, 140, r.Height());
    }
    x += 265;
  }
  // Rounds up to whole rows of three. Eleven or twelve pairs give 4 rows and an offset of 3 * 30 -
  // 120 = -30, so the button and hint move up 30 pixels and the window becomes 30 shorter; five
  // rows would give 0.
  const int rows = int((m_pairs.size() + 2) / 3);
  const int offset = (rows - 1) * 30 - 120;
  for (int id : {IDC_TG_APPLY, IDC_TG_HINT}) {
    CWnd* control = GetDlgItem(id);
    if (!control) continue;
    CRect r;
    control->GetWindowRect(&r);
    ScreenToClient(&r);
    r.OffsetRect(0, offset);
    control->MoveWindow(&r);
  }
  CRect window;
  GetWindowRect(&window);
  SetWindowPos(nullptr, 0, 0, window.Width(), window.Height() + offset, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void CTakeGoodDlg::OnCityChanged() { FillStorCombo(&m_stor, m_city.GetCurData()); }

// A new variety starts part of the entry over: both password boxes are emptied and the taker list
// is rebuilt, which drops the taker chosen so far.
void CTakeGoodDlg::OnVarietyChanged() {
  for (CLimitInputEdit* edit : {&m_password, &m_confirm}) {
    edit->EnableWindow(TRUE);
    edit->SetWindowText("");
  }
  Enable(IDC_TG_TAKE_MAN, true);
  Enable(IDC_TG_PHONE, true);
  FillTakeManCombo();
  const VarietyInfo* variety = CVarietyMgr::GetInstance().FindVariety(Text(IDC_TG_VARIETY), false);
  if (!variety) return;
  char hint[256];
  std::snprintf(hint, sizeof hint, Take("MinTakeWeight", "提货重量最小为%.0f克，且为%.0f的整数倍。").c_str(),
                variety->min_pickup, variety->pickup_base);
  SetDlgItemText(IDC_TG_HINT, hint);
}

void CTakeGoodDlg::FillTakeManCombo() {
  m_takeMan.ResetContent();
  // The blank first entry means no taker chosen and shifts the login list by one: combo index 1 is
  // row 0, which is why OnTakeManChanged subtracts 1. The combo has to keep insertion order for
  // this to hold.
  m_takeMan.AddString("");
  const ArrayListMsg men = CAppContext::Instance().GetLoginAlmList();
  for (size_t row = 0; row < men.size(); ++row) m_takeMan.AddString(men.GetStringEx(unsigned(row), 0).c_str());
  m_takeMan.SetCurSel(0);
  // SetCurSel sends no CBN_SELCHANGE, so the dependent fields are refreshed by a direct call.
  OnTakeManChanged();
}

// Tells three cases apart. The designated taker gets the certificate number from element 2 and the
// phone from element 3 of m_designated; a taker from the login list brings type and number from
// columns 1 and 2 of the row. Both lock the certificate fields. Anything else, such as the blank
// entry, opens them and empties the number.
void CTakeGoodDlg::OnTakeManChanged() {
  const ArrayListMsg men = CAppContext::Instance().GetLoginAlmList();
  const int selected = m_takeMan.GetCurSel();
  if (Text(IDC_TG_TAKE_MAN) == kDesignatedTaker && !m_designated.empty()) {
    auto element = [&](size_t i) { return i < m_designated.size() ? m_designated[i] : std::string(); };
    m_certType.SelectCode("s");
    m_certType.EnableWindow(FALSE);
    SetDlgItemText(IDC_TG_PHONE, element(3).c_str());
    Enable(IDC_TG_PHONE, false);
    SetDlgItemText(IDC_TG_CERT_NUM, element(2).c_str());
    Enable(IDC_TG_CERT_NUM, false);
  } else if (selected <= 0 || men.size() == 0 || size_t(selected - 1) >= men.size()) {
    m_certType.EnableWindow(TRUE);
    Enable(IDC_TG_CERT_NUM, true);
    SetDlgItemText(IDC_TG_CERT_NUM, "");
  } else {
    SetDlgItemText(IDC_TG_CERT_NUM, men.GetStringEx(unsigned(selected - 1), 2).c_str());
    m_certType.SelectCode(men.GetStringEx(unsigned(selected - 1), 1));
    m_certType.EnableWindow(FALSE);
    Enable(IDC_TG_CERT_NUM, false);
  }
}

// Type "0" opens the self draw box, "1" the trade draw box and "2" both. Both are emptied first,
// so a locked box can't add an old weight to OnApply's sum, where empty text counts as 0.
void CTakeGoodDlg::OnDrawTypeChanged() {
  for (CLimitInputEdit* edit : {&m_selfDraw, &m_tradeDraw}) {
    edit->EnableWindow(FALSE);
    edit->SetWindowText("");
  }
  const std::string type = m_drawType.GetCurData();
  if (type == "0" || type == "2") m_selfDraw.EnableWindow(TRUE);
  if (type == "1" || type == "2") m_tradeDraw.EnableWindow(TRUE);
}

bool CTakeGoodDlg::Fail(const std::string& message, int focus) {
  CAppContext::Instance().ShowMessage(message, this);
  if (CWnd* control = GetDlgItem(focus)) control->SetFocus();
  return false;
}

bool CTakeGoodDlg::CheckTakeWeight() {
  const VarietyInfo* variety = CVarietyMgr::GetInstance().FindVariety(Text(IDC_TG_VARIETY), false);
  if (!variety) return false;
  const int weight = std::atoi(Text(IDC_TG_WEIGHT).c_str());
  switch (CheckTakeWeightValue(weight, variety->min_pickup, variety->pickup_base)) {
    case TakeWeightFault::kNone:
      return true;
    case TakeWeightFault::kBelowMinimum:
      CAppContext::Instance().ShowMessage(
          Take("LessThanDrawTypeMinWeight", "输入（自提重量+交提重量）小于最小提货重量"), this);
      return false;
    case TakeWeightFault::kOffStep:
      CAppContext::Instance().ShowMessage(Take("NotDrawTypeMultiple", "输入（自提重量+交货重量）不满足步长要求"), this);
      return false;
    case TakeWeightFault::kNoStep:
      CAppContext::Instance().ShowMessage("该品种的提货步长无效，不能提货！", this);
      return false;
  }
  return false;
}

bool CTakeGoodDlg::CheckTakePassword() {
  const std::string password = Text(IDC_TG_PASSWORD), confirmation = Text(IDC_TG_CONFIRM);
  using F = TakePasswordFault;
  switch (CheckTakePasswordTexts(password, confirmation)) {
    case F::kNone:
      return true;
    case F::kPasswordEmpty:
      return Fail(TakeSection("ModifyPwdDlg", "PwdNull", "密码不能为空"), IDC_TG_PASSWORD);
    case F::kPasswordNotDigits:
      return Fail(TakeSection("ModifyPwdDlg", "BeNum", "密码必须为数字"), IDC_TG_PASSWORD);
    case F::kConfirmationEmpty:
      return Fail(TakeSection("ModifyPwdDlg", "ConfirmPwdNull", "确认密码不能为空"), IDC_TG_CONFIRM);
    case F::kConfirmationNotDigits:
      return Fail(TakeSection("ModifyPwdDlg", "ConfirmBeNum", "确认密码必须为数字"), IDC_TG_CONFIRM);
    case F::kConfirmationLength:
      CAppContext::Instance().ShowMessage("提货密码必须为6位数字！");
      GetDlgItem(IDC_TG_CONFIRM)->SetFocus();
      return false;
    case F::kDiffer:
      return Fail(TakeSection("ModifyPwdDlg", "PswDiff", "两次输入密码不一致!"), IDC_TG_CONFIRM);
  }
  return false;
}

// Stops at the first fault, so the user sees one message at a time. The weight box must hold the
// current total before the call.
bool CTakeGoodDlg::CheckInput() {
  if (m_city.GetCurData().empty()) return Fail(Take("ChooseCity", "请选择提货城市"), IDC_TG_CITY);
  if (m_stor.GetCurData().empty()) return Fail(Take("Choosewarehouse", "请选择提货仓库"), IDC_TG_STOR);
  if (Text(IDC_TG_TAKE_MAN).empty()) return Fail(Take("EditTakeMan", "请填写提货人姓名"), IDC_TG_TAKE_MAN);
  if (m_certType.GetCurSel() < 0) return Fail(Take("ChooseIdType", "请选择证件类型"), IDC_TG_CERT_TYPE);
  if (m_variety.GetCurSel() < 0) return Fail(Take("ChooseProcode", "请选择交割品种"), IDC_TG_VARIETY);
  if (!CheckTakeWeight()) {
    if (CWnd* weight = GetDlgItem(IDC_TG_WEIGHT)) weight->SetFocus();
    return false;
  }
  if (Text(IDC_TG_CERT_NUM).empty()) return Fail(Take("InputIdentify", "请输入证件编号"), IDC_TG_CERT_NUM);
  if (!CheckTakePassword()) return false;
  if (m_showTakeDay && GetDlgItem(IDC_TG_TAKE_DAY)->SendMessage(CB_GETCURSEL) < 0)
    return Fail(Take("ChooseTakeDate", "请选择提货日"), IDC_TG_TAKE_DAY);
  return true;
}

void CTakeGoodDlg::OnApply() {
  // The total must be stored before CheckInput runs, because CheckTakeWeight reads the box.
  // Weights of 100 and 200 put "300" there, and with type "0" the emptied trade draw box adds 0.
  const int total = std::atoi(Text(IDC_TG_SELF_DRAW).c_str()) + std::atoi(Text(IDC_TG_TRADE_DRAW).c_str());
  SetDlgItemText(IDC_TG_WEIGHT, std::to_string(total).c_str());
  if (!CheckInput()) return;
  CAppContext& context = CAppContext::Instance();
  if (context.ShowMessageBox(Take("SureToTake", "确实要申请提货吗?"), TakeSection("Tips", "tip", "提示"), this,
                             kYesNoInformation) != IDYES)
    return;
  ReqApplyTakeDelivery req;
  // The same request serves three actions: 1 lists the sheets, 2 applies and 3 cancels.
  req.oper_flag = 2;
  req.city_code = m_city.GetCurData();
  req.stor_id = m_stor.GetCurData();
  req.variety_id = m_variety.GetCurData();
  req.app_amount = Text(IDC_TG_WEIGHT);
  req.take_man = Text(IDC_TG_TAKE_MAN);
  req.cert_type_id = m_certType.GetCurCode();
  req.cert_num = Text(IDC_TG_CERT_NUM);
  req.app_pwd = Text(IDC_TG_PASSWORD);
  req.take_date = m_showTakeDay ? Text(IDC_TG_TAKE_DAY) : context.GetExchDate();
  req.take_mode = m_takeMode.GetCurData();
  req.draw_type = m_drawType.GetCurData();
  req.self_draw = Text(IDC_TG_SELF_DRAW);
  req.trade_draw = Text(IDC_TG_TRADE_DRAW);
  req.pickup_sourt = "1";
  RspApplyTakeDelivery rsp;
  const int result = CTradeHandler::Instance().ApplyTakeDelivery(rsp, req, kShowFailures);
  // Overwrites the request's copy of the password with zero bytes before the result is examined,
  // so the early return on failure comes after it too.
  req.app_pwd.assign(req.app_pwd.size(), '\0');
  if (result != 0) return;
  context.ShowMessage(
      Take("HaveApplyedClickQuery", "已向交易所发送提货申请，您可以点击查询按钮重新查询提货申请列表！"));
  // Reached on success alone; after a refusal the entries stay in place for another try.
  QueryTakeSheets();
  ResetInputs();
}

void CTakeGoodDlg::ResetInputs() {
  m_city.SetCurSel(0);
  m_stor.SetCurSel(0);
  for (int id : {IDC_TG_WEIGHT, IDC_TG_PASSWORD, IDC_TG_CONFIRM}) SetDlgItemText(id, "");
}

void CTakeGoodDlg::QueryTakeSheets() {
  auto seconds = [this](int id) {
    SYSTEMTIME t = {};
    GetDlgItem(id)->SendMessage(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&t));
    std::tm tm{};
    tm.tm_year = t.wYear - 1900;
    tm.tm_mon = t.wMonth - 1;
    tm.tm_mday = t.wDay;
    tm.tm_hour = t.wHour;
    tm.tm_min = t.wMinute;
    tm.tm_sec = t.wSecond;
    // timegm reads the fields as UTC, so no daylight saving change shifts one date against the
    // other.
    return static_cast<long long>(timegm(&tm));
  };
  if (!TakeQueryDatesValid(seconds(IDC_TG_START), seconds(IDC_TG_END))) {
    ShowDateOrderMessage();
    return;
  }
  // Cleared before the request, so a failed query leaves the list empty rather than showing rows
  // of an earlier period.
  m_list.DeleteAllItems();
  ReqApplyTakeDelivery req;
  req.oper_flag = 1;
  req.start_date = DateText(IDC_TG_START);
  req.end_date = DateText(IDC_TG_END);
  RspApplyTakeDelivery rsp;
  if (CTradeHandler::Instance().ApplyTakeDelivery(rsp, req, kShowFailures) != 0) return;
  const HashtableMsg& table = rsp.htm_take_sheet_detail;
  for (unsigned r = 0; r < table.size(); ++r) {
    auto get = [&](const char* key) { return table.GetString(r, key); };
    // The order must match the column keys in OnInitDialog and the column constants. Variety,
    // state and some others are turned from codes into names here, so readers of those cells get
    // the name and not the code.
    const std::string cells[kTakeColumnCount] = {get("local_sheet_no"),
                                                 get("sheet_no"),
                                                 CVarietyMgr::GetVarietyName(get("variety_id")),
                                                 get("app_amount"),
                                                 get("city_code"),
                                                 CStorInfoMgr::GetStorName(get("stor_id")),
                                                 CCodeTableMgr::GetCodeName("b_sheet_stat", get("stat")),
                                                 FormatDateText(get("app_date")),
                                                 FormatDateText(get("app_end_date")),
                                                 FormatAmountText(get("take_margin"), 2),
                                                 FormatDateText(get("cancel_date")),
                                                 FormatTimeText(get("cancel_time")),
                                                 CCodeTableMgr::GetCodeName("b_pickup_type", get("draw_type")),
                                                 get("self_draw"),
                                                 get("trade_draw"),
                                                 get("take_man"),
                                                 CCodeTableMgr::GetCodeName("cert_type", get("cert_type_id")),
                                                 get("cert_num"),
                                                 get("rsp_msg")};
    const int row = m_list.InsertItem(int(r), cells[0].c_str());
    for (int column = 1; column < kTakeColumnCount; ++column) m_list.SetItemText(row, column, cells[column].c_str());
  }
}

std::string CTakeGoodDlg::Cell(int row, int column) const {
  return std::string(const_cast<CMulLanListCtl&>(m_list).GetItemText(row, column).GetString());
}

// The state cell holds a name, so FindCodeName turns it back into its code before the comparison.
// An empty sheet number fails first, whatever the state.
bool CTakeGoodDlg::RowApplied(int row) const {
  return !Cell(row, kSheetNoColumn).empty() &&
         CCodeTableMgr::FindCodeName("b_sheet_stat", Cell(row, kStateColumn)) == kAppliedState;
}

int CTakeGoodDlg::SelectedRow() {
  const int row = m_list.GetSelectionMark();
  if (row < 0) CAppContext::Instance().ShowMessage(CLanguageMgr::Instance().GetTipsText("SelNull", "当前没有选中项！"));
  return row;
}

void CTakeGoodDlg::OnListClick(NMHDR* header, LRESULT* result) {
  const auto* item = reinterpret_cast<NMITEMACTIVATE*>(header);
  OnSheetListClick(item->iItem);
  *result = 0;
}

void CTakeGoodDlg::OnSheetListClick(int row) {
  // A click on the list's empty area arrives with item -1 and leaves the button as it is.
  if (row < 0) return;
  const VarietyInfo* excluded = CVarietyMgr::GetInstance().FindVariety(kExcludedVariety, true);
  // Compares names, because the cell shows the variety's name; when the excluded variety is not
  // found, the reset button is enabled.
  Enable(IDC_TG_RESET_PWD, !(excluded && Cell(row, kVarietyColumn) == excluded->name));
  SetFocus();
}

void CTakeGoodDlg::OnCancelApply() {
  const int row = SelectedRow();
  if (row < 0) return;
  CAppContext& context = CAppContext::Instance();
  if (context.ShowMessageBox(Take("SureToCancel", "确实要撤销申请吗?"), TakeSection("Tips", "tip", "提示"), this,
                             kYesNoInformation) != IDYES)
    return;
  ReqApplyTakeDelivery req;
  req.oper_flag = 3;
  // Cancelling identifies the application by its local number in column 0, not by the sheet number
  // that printing uses, which may still be empty.
  req.local_sheet_no = Cell(row, 0);
  req.take_man = Cell(row, kTakeManColumn);
  RspApplyTakeDelivery rsp;
  if (CTradeHandler::Instance().ApplyTakeDelivery(rsp, req, kShowFailures) != 0) return;
  context.ShowMessage("已向交易所发送撤销提货申请，您可点击查询按钮重新查询提货申请列表！");
  QueryTakeSheets();
}

void CTakeGoodDlg::OnPrintSheet() {
  const int row = SelectedRow();
  if (row < 0) return;
  CAppContext& context = CAppContext::Instance();
  if (Cell(row, kSheetNoColumn).empty()) {
    context.ShowMessage(Take("CannotPrint", "该提货单没有申请成功！不能打印"), this);
    return;
  }
  if (!RowApplied(row)) {
    context.ShowMessage(Take("CannotPrint", "非申请成功状态提货单不能打印"), this);
    return;
  }
  ReqPrintTakeSheet req;
  req.oper_flag = 1;
  req.sheet_no = Cell(row, kSheetNoColumn);
  RspAlmList rsp;
  if (CTradeHandler::Instance().PrintTakeSheet(rsp, req, kShowFailures) != 0) return;
  // The preview stands in for the main window while it is open, so the
  // page goes first (the main window deletes it) and the preview opens over
  // the main window afterwards.
  CWnd* main = context.GetMainWnd();
  // After OnCancel the page must not be used; main and rsp are locals, so they are still valid for
  // the preview.
  OnCancel();
  OpenTakeGoodsPreview(main, rsp);
}

void CTakeGoodDlg::OnResetPassword() {
  const int row = SelectedRow();
  if (row < 0) return;
  if (!RowApplied(row)) {
    CAppContext::Instance().ShowMessage(Take("CannotPrint", "该提货单没有申请成功！不能修改密码"), this);
    return;
  }
  CResetTakeGoodPswDlg dialog(nullptr, false);
  // Set before DoModal, since that call blocks until the dialog is closed; RowApplied has ensured
  // that the number is not empty.
  dialog.SetSheetNo(Cell(row, kSheetNoColumn));
  dialog.DoModal();
}
