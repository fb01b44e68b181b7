/*
 * Lets a member report a reference price for an instrument and lists the prices already reported.
 * The selected instrument, m_inst, drives the dialog: a change resets the fields, reads the state
 * table and settlement price, and restarts the countdown, after which notifications for that
 * instrument refresh the same fields. ShowSessionName stores the session in m_game, which both the
 * query and the report send, so it has to run before them. One timer advances the clock and a
 * second shows the time left against it. The silver window shares this code and differs through
 * m_silverWindow.
 */
#include "client/fixing/ReferencePriceDlg.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "client/controls/InputLimits.h"
#include "client/business/CodeTableMgr.h"
#include "client/business/FpSessionMgr.h"
#include "client/business/InstMgr.h"
#include "client/business/PriceText.h"
#include "client/fixing/FixingResource.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/ControlStyling.h"
#include "client/controls/ListStyle.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/IniSection.h"
#include "client/foundation/LanguageMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/foundation/MyLog.h"
#include "client/messages/MsgFixing.h"
#include "client/trade/ResultModes.h"
#include "client/trade/TradeHandler.h"

namespace {
const char kReferenceSilverName[] = "白银";
// The keys double as captions when no column file can be loaded. They must match the keys OnQuery
// puts in m_rows, because Render finds a cell's column by its key.
const char* const kColumns[] = {"serial_no",        "exch_date",   "member_id",    "acct_no",
                                "prod_code",        "game_id",     "report_price", "report_term_type",
                                "report_teller_id", "report_time", "stat"};
}  // namespace

BEGIN_MESSAGE_MAP(CReferencePriceInputDlg, CBaseDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_BN_CLICKED(IDC_RP_QUERY, OnQuery)
ON_BN_CLICKED(IDOK, OnBnClickedOk)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_RP_LIST, OnItemChangedList)
ON_MESSAGE(fpmsg::kOpened.message, OnIgnored)
ON_MESSAGE(fpmsg::kServerTime.message, OnIgnored)
ON_MESSAGE(fpmsg::kInstState.message, OnInstStateChanged)
ON_MESSAGE(fpmsg::kAgInstState.message, OnAgInstStateChanged)
ON_MESSAGE(fpmsg::kRefPrice.message, OnRefPriceChanged)
END_MESSAGE_MAP()

CReferencePriceInputDlg::CReferencePriceInputDlg(CWnd* parent, bool hosted)
    : CReferencePriceInputDlg(IDD_FP_REFERENCE_PRICE, parent, hosted, false) {}

// The tick count is read through m_tickSource both when the clock is synchronised and when it
// advances, so the two always measure on the same scale.
CReferencePriceInputDlg::CReferencePriceInputDlg(UINT templateId, CWnd* parent, bool hosted, bool silverWindow)
    : CBaseDialog(templateId, parent, hosted),
      m_silverWindow(silverWindow),
      m_templateId(templateId),
      m_tickSource([] { return uint32_t(::GetTickCount()); }) {}

CReferencePriceInputAgDlg::CReferencePriceInputAgDlg(CWnd* parent, bool hosted)
    : CReferencePriceInputDlg(IDD_FP_REFERENCE_PRICE_AG, parent, hosted, true) {}

BOOL CReferencePriceInputDlg::Create(CWnd* parent) { return CDialog::Create(m_templateId, parent); }

void CReferencePriceInputDlg::DoDataExchange(CDataExchange* exchange) {
  CBaseDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_RP_PROD, m_combo);
  DDX_Control(exchange, IDC_RP_LIST, m_list);
  DDX_Control(exchange, IDC_RP_PRICE, m_price);
}

// The gold window also listens for silver state events, since an instrument selected there can be
// a silver one (see IsSilverInst). The silver window does not subscribe to gold states.
// OnInitDialog and OnDestroy both use this set, so registrations and removals match.
std::vector<int> CReferencePriceInputDlg::NotifyIds() const {
  if (m_silverWindow) return {fpmsg::kServerTime.id, fpmsg::kAgInstState.id, fpmsg::kRefPrice.id};
  return {fpmsg::kOpened.id, fpmsg::kInstState.id, fpmsg::kRefPrice.id, fpmsg::kServerTime.id, fpmsg::kAgInstState.id};
}

// Each text is looked up in a language section by key, with the Chinese text given here as the
// fallback. Without a menu entry the silver window is titled "白银参考价录入".
void CReferencePriceInputDlg::LoadTexts() {
  CIniSection menu;
  menu.LoadLanguageSection("Menu");
  SetWindowText(
      m_silverWindow
          ? menu.GetString("FpReferencePriceInputAg", std::string(kReferenceSilverName) + "参考价录入").c_str()
          : menu.GetString("FpReferencePriceInput", "参考价录入").c_str());
  CIniSection custom;
  custom.LoadLanguageSection("Custom");
  SetText(IDOK, custom.GetString("ok", "确定"));
  SetText(IDCANCEL, custom.GetString("close", "关闭"));
  SetText(IDC_RP_QUERY, custom.GetString("query", "查询"));
  CIniSection texts;
  texts.LoadLanguageSection("FpReferencePriceInput");
  const std::string colon = CLanguageMgr::Instance().GetColon();
  struct Label {
    int id;
    const char* key;
    const char* text;
  };
  static const Label labels[] = {
      {IDC_RP_L_DATE, "server_date", "服务器日期"},    {IDC_RP_L_TIME, "server_time", "服务器时间"},
      {IDC_RP_L_NEXT, "start_time", "下一场开始时间"}, {IDC_RP_L_STATE, "state", "当前交易状态"},
      {IDC_RP_L_REMAIN, "balance_time", "剩余时间"},   {IDC_RP_L_REF_PRICE, "refer_price", "参考价"},
      {IDC_RP_L_SETTLE, "last_price", "昨日结算价"},   {IDC_RP_L_SESSION, "game_id", "场次名称"},
      {IDC_RP_L_PROD, "prod_code", "合约代码"},        {IDC_RP_L_PRICE, "price", "报入价格"}};
  // The colon comes from the language manager rather than from the texts, so entries in the
  // language section must not carry one of their own.
  for (const Label& label : labels) SetText(label.id, texts.GetString(label.key, label.text) + colon);
  SetText(IDC_RP_G_LIST, texts.GetString("input_info", "参考价报入信息"));
  SetText(IDC_RP_G_INPUT, texts.GetString("input", "参考价报入"));
}

// The order of the steps matters. The combo is filled before m_inst is read from it, the clock is
// synchronised before OnInstChanged looks up the next session by the time of day, and OnQuery
// comes last because it sends the m_game that OnInstChanged may have set.
BOOL CReferencePriceInputDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SkinChildControls();
  m_list.SetOwnItemData(false);
  m_list.ResetList();
  ApplyListStyle(&m_list, 24);
  if (!m_list.LoadColumns(CConfigMgr::Instance().GetListIniPath("ReferencePriceInput").c_str()) ||
      m_list.GetColumnCount() == 0) {
    std::vector<CString> keys;
    for (const char* key : kColumns) {
      m_list.InsertColumn(int(keys.size()), key, LVCFMT_LEFT, 80);
      keys.push_back(key);
    }
    m_list.SetColumnKeys(keys);
  }
  m_combo.SetOptions(1, 5, false, CCmbProcode::kSourceListAndTable, nullptr, nullptr, true,
                     m_silverWindow ? "SHAG" : "");
  m_combo.ReloadItems(true);
  m_inst = m_combo.GetSelInst().instId;
  // The silver window keeps one end time per instrument. Each combo entry starts with a default
  // time, and UpdateStateTime overwrites the entry of the selected instrument once a timed state
  // is known.
  if (m_silverWindow) {
    std::lock_guard<std::mutex> guard(m_endLock);
    for (int i = 0; i < m_combo.GetCount(); ++i) {
      CString text;
      m_combo.GetLBText(i, text);
      m_ends[std::string(text)] = CTiming();
    }
  }
  // At most 13 characters with 2 decimals.
  SetAmountEditLimit(&m_price);
  m_clock.lastTick = 0;
  for (int id : NotifyIds()) CMsgNotifyMgr::Instance().Register(id, m_hWnd);
  SyncServerTime();
  OnInstChanged();
  KillTimer(kClockTimer);
  SetTimer(kClockTimer, 1000, nullptr);
  OnQuery();
  return TRUE;
}

BOOL CReferencePriceInputDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const BOOL handled = CBaseDialog::OnCommand(wParam, lParam);
  // The base class handles the command first; the new selection is then read from the combo and
  // the dependent fields are rebuilt.
  if (LOWORD(wParam) == IDC_RP_PROD && HIWORD(wParam) == CBN_SELCHANGE) {
    m_inst = m_combo.GetSelInst().instId;
    OnInstChanged();
  }
  return handled;
}

// Selects by code rather than by the user, so m_inst is set and the fields are refreshed here
// instead of through OnCommand. The price field is blanked on the way, so a caller that wants a
// price in it must set it afterwards.
void CReferencePriceInputDlg::SelectInst(const std::string& id) {
  m_combo.SelectInst(InstKey(id));
  m_inst = id;
  OnInstChanged();
}

void CReferencePriceInputDlg::OnDestroy() {
  CBaseDialog::OnDestroy();
  KillTimer(kClockTimer);
  KillTimer(kCountdownTimer);
  for (int id : NotifyIds()) CMsgNotifyMgr::Instance().Unregister(id, m_hWnd);
}

bool CReferencePriceInputDlg::IsSilverInst() const {
  if (m_silverWindow) return true;
  const InstInfo* info = CInstMgr::Instance().FindInst(InstKey(m_inst));
  return info && info->varietyType == 2;  // the table's variety type "3"
}

std::string CReferencePriceInputDlg::Text(int id) const {
  CWnd* item = GetDlgItem(id);
  if (!item) return "";
  CString text;
  item->GetWindowText(text);
  return std::string(text);
}

void CReferencePriceInputDlg::SetText(int id, const std::string& text) {
  if (CWnd* item = GetDlgItem(id)) item->SetWindowText(text.c_str());
}

// ---- clock and countdown ----

void CReferencePriceInputDlg::SyncServerTime() {
  if (!SyncClockWithServer(m_clock, m_silverWindow, m_tickSource, this)) return;
  ShowClock();
  m_clock.lastTick = m_tickSource();
}

// Cuts one text into two fields: "2024-01-05 09:30:00" gives the date "2024-01-05" from its first
// 10 characters and the time "09:30:00" from its last 8. The length check keeps the subtraction
// from wrapping around on a shorter text.
void CReferencePriceInputDlg::ShowClock() {
  char text[CTiming::kTextBufferSize];
  m_clock.svrExchDate.Format(text);
  const std::string shown = text;
  SetText(IDC_RP_DATE, shown.substr(0, 10));
  SetText(IDC_RP_TIME, shown.size() >= 8 ? shown.substr(shown.size() - 8) : shown);
}

// Gives -1 when no instrument is selected or, in the silver window, when the instrument has no
// entry in m_ends. The gold window has a single end time, held in the clock. The leading :: calls
// the free function, not this method again.
int64_t CReferencePriceInputDlg::RemainingSeconds() const {
  if (m_inst.empty()) return -1;
  if (!m_silverWindow) return ::RemainingSeconds(m_clock.localServerEndTime, m_clock.svrExchDate);
  std::lock_guard<std::mutex> guard(m_endLock);
  const auto it = m_ends.find(m_inst);
  return it == m_ends.end() ? -1 : ::RemainingSeconds(it->second, m_clock.svrExchDate);
}

void CReferencePriceInputDlg::OnTimer(UINT_PTR id) {
  if (id == kClockTimer) {
    // The countdown timer does not advance the clock itself; the time left shrinks because this
    // branch moves svrExchDate forward.
    if (m_clock.Advance(m_tickSource())) ShowClock();
    const bool silver = m_silverWindow;
    const FpRecordPtr state = (silver ? SilverFpTables() : GoldFpTables()).FindState(m_inst);
    // Also renews m_game, so a query or report made after the table's record was replaced carries
    // the session of the new record.
    if (state) ShowSessionName(state.get(), silver);
    return;
  }
  if (id == kCountdownTimer) {
    const int64_t seconds = RemainingSeconds();
    // Zero counts as finished here: with 1 second left the field shows "00:00:01", and at 0 the
    // timer stops and the field turns to "--:--:--".
    if (seconds > 0) {
      SetText(IDC_RP_REMAIN, FormatCountdown(seconds));
    } else {
      KillTimer(kCountdownTimer);
      m_countdownRunning = false;
      SetText(IDC_RP_REMAIN, "--:--:--");
    }
    return;
  }
  CBaseDialog::OnTimer(id);
}

void CReferencePriceInputDlg::RestartCountdown() {
  KillTimer(kCountdownTimer);
  SetTimer(kCountdownTimer, 1000, nullptr);
  m_countdownRunning = true;
}

// The line argument is a fixed number chosen by the caller, not the position of the call. The text
// is also kept in m_lastLog, cut to the buffer if it is too long.
void CReferencePriceInputDlg::Log(int line, const char* reason) {
  char text[512];
  std::snprintf(text, sizeof text, "定价参考价报入: [%d][%s]", line, reason);
  m_lastLog = text;
  CMyLog::Instance().Log(
      m_silverWindow ? "CReferencePriceInputAgDlg::UpdateStateTime" : "CReferencePriceInputDlg::UpdateStateTime", line,
      1, 0, "%s", text);
}

// A negative time is written as its plain number instead of being formatted. The silver window
// leaves out localServerEndTime because its end times are kept in m_ends.
void CReferencePriceInputDlg::FpLog() {
  auto value = [](const CTiming& t) {
    char text[CTiming::kTextBufferSize];
    if (t.GetTime() >= 0) t.FormatFull(text);
    else std::snprintf(text, sizeof text, "%d", int(t.GetTime()));
    return std::string(text);
  };
  std::string line = "定价参考价报入: m_svrExchDate=" + value(m_clock.svrExchDate) + " ";
  if (!m_silverWindow) line += "m_localServerEndTime=" + value(m_clock.localServerEndTime) + " ";
  line += "m_diff=" + value(m_clock.diff) + " ";
  CMyLog::Instance().Log(m_silverWindow ? "CReferencePriceInputAgDlg::FpLog" : "CReferencePriceInputDlg::FpLog",
                         m_silverWindow ? 56 : 57, 1, 0, "%s", line.c_str());
}

// ---- the instrument and its state ----

void CReferencePriceInputDlg::ShowSessionName(const FpFields* record, bool silverRecord) {
  if (!record || (*record)[0] != m_inst) return;
  const std::string& game = (*record)[silverRecord ? fp::kAgStateGame : fp::kStateGame];
  const std::string name =
      silverRecord ? GetFpAgSessionMgr().GetGameName(m_inst, game) : GetFpSessionMgr().GetGameName(m_inst, game);
  SetText(IDC_RP_SESSION, name);
  m_game = game;
}

// Clears everything that belonged to the previous instrument first, so that an early return or a
// failed query cannot leave its values on show. The typed price goes too.
void CReferencePriceInputDlg::OnInstChanged() {
  SetText(IDC_RP_NEXT, "--:--:--");
  SetText(IDC_RP_REMAIN, "--:--:--");
  SetText(IDC_RP_REF_PRICE, "--");
  SetText(IDC_RP_SETTLE, "--");
  SetText(IDC_RP_STATE, "");
  SetText(IDC_RP_SESSION, "");
  SetText(IDC_RP_PRICE, "");
  // A countdown still running from the previous instrument needs no stop here: RemainingSeconds
  // gives -1 for an empty m_inst, and the next tick ends it.
  if (m_inst.empty()) {
    CAppContext::Instance().ShowMessage("您必须选择一个合约品种才能进行交易!", this);
    m_combo.SetFocus();
    return;
  }
  const bool silver = IsSilverInst();
  const FpRecordPtr state = (silver ? SilverFpTables() : GoldFpTables()).FindState(m_inst);
  // A gold window stops here without a state record. The silver window carries on with none, and
  // UpdateStateTime then leaves the state blank.
  if (!state && !m_silverWindow) {
    CAppContext::Instance().ShowMessage("获取合约状态失败", this);
    return;
  }
  // A session the naming cache does not know yet is loaded first, so that
  // the first refresh names it rather than showing its id.
  if (state) {
    CFpCacheBase& names =
        silver ? static_cast<CFpCacheBase&>(GetFpAgSessionMgr()) : static_cast<CFpCacheBase&>(GetFpSessionMgr());
    if (!names.FindGame(m_inst, (*state)[silver ? fp::kAgStateGame : fp::kStateGame])) names.LoadGames();
  }
  ShowSessionName(state.get(), silver);
  QuerySettlePrice();
  ShowNextSessionStart();
  ShowRefPrice(nullptr);
  // Started before UpdateStateTime so that the latter has the last word: it stops the timer again
  // when the state has no countdown.
  RestartCountdown();
  UpdateStateTime(state.get(), silver);
}

// Asks the server for the previous settlement price. If the request fails the field is left alone,
// so it keeps "--" after an instrument change or the earlier price after a state event.
void CReferencePriceInputDlg::QuerySettlePrice() {
  if (m_inst.empty()) return;
  ReqQueryFpPrice request;
  request.oper_flag = 1;
  request.prod_code = m_inst;
  request.exch_date = CAppContext::Instance().GetLastExchDate();
  RspQueryFpPrice answer;
  if (CTradeHandler::Instance().QueryFpPrice(answer, request, kShowFailures) != 0) return;
  SetText(IDC_RP_SETTLE, FormatInstPrice(answer.last_settle_price, m_inst));
}

void CReferencePriceInputDlg::ShowNextSessionStart() {
  if (m_inst.empty()) return;
  std::string start;
  CFpCacheBase& cache =
      m_silverWindow ? static_cast<CFpCacheBase&>(GetFpAgSessionMgr()) : static_cast<CFpCacheBase&>(GetFpSessionMgr());
  const bool found = cache.FindNextGameStart(m_inst, TimeOfDayText(m_clock.svrExchDate), true, start);
  SetText(IDC_RP_NEXT, found ? start : "--:--:--");
}

// Shows the record passed in or, for a null pointer, the one in the reference price table. The
// shared pointer in held keeps the table's record alive while given points into it, even if the
// producer replaces it meanwhile.
void CReferencePriceInputDlg::ShowRefPrice(const FpFields* given) {
  if (m_inst.empty()) return;
  FpRecordPtr held;
  if (!given) {
    held = (m_silverWindow ? SilverFpTables() : GoldFpTables()).FindRefPrice(m_inst);
    given = held.get();
  }
  if (given && (*given)[fp::kRefProd] == m_inst)
    SetText(IDC_RP_REF_PRICE, FormatAmountText((*given)[fp::kRefPrice], 2));
}

// Works out the end of the current state as its start plus its duration and shows the time left. A
// start of 09:30:00 with a duration of 60 ends at 09:31:00; with the clock at 09:30:45 the field
// shows "00:00:15". The field layout and time format follow silverRecord, not the window, because
// the gold window can be given silver records.
void CReferencePriceInputDlg::UpdateStateTime(const FpFields* record, bool silverRecord) {
  if (!record) {
    SetText(IDC_RP_STATE, "");
    SetText(IDC_RP_REMAIN, "--:--:--");
    return;
  }
  if ((*record)[0] != m_inst) return;
  const FpFields& r = *record;
  const std::string state = r[silverRecord ? fp::kAgStateCode : fp::kStateCode];
  const std::string phase = silverRecord ? r[fp::kAgStatePhase] : std::string();
  const std::string& start = r[silverRecord ? fp::kAgStateStart : fp::kStateStart];
  const bool timed = silverRecord ? SilverStateIsTimed(state, phase) : GoldStateIsTimed(state);
  // A timed state without a start time is treated like one without a countdown.
  if (timed && !start.empty()) {
    CTiming end = ParseFpTime(start, silverRecord);
    end.AddSeconds(std::atoll(r[silverRecord ? fp::kAgStateDuration : fp::kStateDuration].c_str()));
    // The inner block releases m_endLock before RemainingSeconds is called below. That method
    // takes the same lock, and a std::mutex must not be locked twice by one thread.
    if (m_silverWindow) {
      std::lock_guard<std::mutex> guard(m_endLock);
      m_ends[m_inst] = end;
    } else {
      m_clock.localServerEndTime = end;
    }
    FpLog();
    const int64_t seconds = RemainingSeconds();
    // Exactly 0 seconds is not yet expired here and shows as "00:00:00"; the next countdown tick
    // replaces it with dashes.
    if (seconds < 0) {
      SetText(IDC_RP_REMAIN, "--:--:--");
      if (m_silverWindow) {
        Log(362, "计算倒计时错误");
        KillTimer(kCountdownTimer);
        m_countdownRunning = false;
        return;
      }
      if (silverRecord) Log(437, "当前状态已过期");
      else Log(374, "当前状态已过期");
    } else {
      SetText(IDC_RP_REMAIN, FormatCountdown(seconds));
    }
    // The gold window gets here with an expired state as well; the restarted timer then finds no
    // time left on its next tick and stops itself.
    RestartCountdown();
  } else {
    KillTimer(kCountdownTimer);
    m_countdownRunning = false;
    SetText(IDC_RP_REMAIN, "--:--:--");
  }
  // Silver records are named by the silver tables in both windows.
  const bool byPhase = silverRecord && state == "5";
  // Silver state "5" is named by its round phase, looked up in a code table of its own; other
  // silver states and the gold states are named by the state code.
  SetText(IDC_RP_STATE,
          CCodeTableMgr::GetCodeName(
              byPhase ? "fp_ag_round_phase" : (silverRecord ? "fp_ag_inst_exch_stat" : "fp_inst_exch_stat"),
              byPhase ? phase : state));
}

// Returns 0 for a record of another instrument and 1 otherwise, a null record included. The record
// is read during the call and no pointer to it is kept.
LRESULT CReferencePriceInputDlg::OnInstStateChanged(WPARAM wParam, LPARAM) {
  const auto* record = reinterpret_cast<const FpFields*>(wParam);
  if (!record) return 1;
  if ((*record)[0] != m_inst) return 0;
  ShowSessionName(record, m_silverWindow);
  QuerySettlePrice();
  UpdateStateTime(record, m_silverWindow);
  return 1;
}

// Reads the record in the silver layout whichever window receives it, since the gold window
// subscribes to this event too.
LRESULT CReferencePriceInputDlg::OnAgInstStateChanged(WPARAM wParam, LPARAM) {
  const auto* record = reinterpret_cast<const FpFields*>(wParam);
  if (!record) return 1;
  if ((*record)[0] != m_inst) return 0;
  ShowSessionName(record, true);
  QuerySettlePrice();
  UpdateStateTime(record, true);
  return 1;
}

// The new price is shown from the notification itself, without a lookup in the table.
LRESULT CReferencePriceInputDlg::OnRefPriceChanged(WPARAM wParam, LPARAM) {
  const auto* record = reinterpret_cast<const FpFields*>(wParam);
  if (record && (*record)[fp::kRefProd] != m_inst) return 0;
  if (record) ShowRefPrice(record);
  return 1;
}

// ---- list and report ----

void CReferencePriceInputDlg::Render() {
  m_list.DeleteAllItems();
  for (size_t row = 0; row < m_rows.size(); ++row) {
    const int item = m_list.InsertItem(int(row), "");
    for (const auto& cell : m_rows[row]) m_list.SetItemText(item, cell.first.c_str(), cell.second.c_str());
  }
}

// The old rows go before the request is sent, so a failed query leaves an empty list rather than
// entries of another instrument or session. The request shares its type and call with the report
// in OnBnClickedOk; oper_flag 1 makes it a query.
void CReferencePriceInputDlg::OnQuery() {
  m_rows.clear();
  Render();
  CAppContext& app = CAppContext::Instance();
  ReqReportReferencePrice request;
  request.oper_flag = 1;
  request.exch_date = app.GetExchDate();
  request.member_id = app.GetSessionText();
  request.acct_no = app.GetUserId();
  request.prod_code = m_inst;
  request.game_id = m_game;
  RspReportReferencePrice answer;
  if (CTradeHandler::Instance().ReportReferencePrice(answer, request, "查询会员报入参考价信息", kShowFailures) != 0)
    return;
  const HashtableMsg& table = answer.htm_refprice_info;
  for (unsigned i = 0; i < table.size(); ++i) {
    auto get = [&](const char* key) { return table.GetString(i, key); };
    const std::string prod = get("prod_code");
    const std::string game = m_silverWindow ? GetFpAgSessionMgr().GetGameName(prod, get("game_id"))
                                            : GetFpSessionMgr().GetGameName(prod, get("game_id"));
    // An unknown term type gives an empty name; the raw code is then shown instead.
    const std::string term = CCodeTableMgr::GetCodeName("term_type", get("report_term_type"));
    m_rows.push_back({{"serial_no", get("serial_no")},
                      {"exch_date", FormatDateText(get("exch_date"))},
                      {"member_id", get("member_id")},
                      {"acct_no", get("acct_no")},
                      {"prod_code", prod},
                      {"game_id", game},
                      {"report_price", FormatAmountText(get("report_price"), 2)},
                      {"report_term_type", term.empty() ? get("report_term_type") : term},
                      {"report_teller_id", get("report_teller_id")},
                      {"report_time", FormatTimeText(get("report_time"))},
                      {"stat", CCodeTableMgr::GetCodeName("fp_inst_exch_stat", get("stat"))}});
  }
  Render();
}

// Checks the price, sends it and reloads the list so that the new entry appears. If the request
// fails the typed price stays in the field for another try.
void CReferencePriceInputDlg::OnBnClickedOk() {
  const std::string price = Text(IDC_RP_PRICE);
  CWnd* edit = GetDlgItem(IDC_RP_PRICE);
  if (price.empty()) {
    CAppContext::Instance().ShowMessage("请输入报入价格!", this);
    edit->SetFocus();
    return;
  }
  // Text that is not a number reads as 0 and is refused here together with zero and negative
  // prices; "0.01" passes. Written as a negated comparison, the test refuses a NaN as well.
  if (!(std::atof(price.c_str()) > 1e-6)) {
    CAppContext::Instance().ShowMessage("输入报入价格必须大于0!", this);
    edit->SetFocus();
    return;
  }
  CAppContext& app = CAppContext::Instance();
  ReqReportReferencePrice request;
  request.oper_flag = 2;
  request.exch_date = app.GetExchDate();
  request.member_id = app.GetSessionText();
  request.acct_no = app.GetUserId();
  // The combo's selection takes precedence, and m_inst fills in when the combo has none.
  request.prod_code = m_combo.GetSelInst().instId.empty() ? m_inst : m_combo.GetSelInst().instId;
  request.game_id = m_game;
  // The price goes out as the text typed, not as the parsed number, so no rounding occurs here.
  request.report_price = price;
  RspReportReferencePrice answer;
  if (CTradeHandler::Instance().ReportReferencePrice(answer, request, "参考价报入申请", kShowFailures) != 0) return;
  app.ShowMessage("提交成功!", this);
  SetText(IDC_RP_PRICE, "");
  OnQuery();
}

void CReferencePriceInputDlg::OnItemChangedList(NMHDR* header, LRESULT* result) {
  *result = 0;
  const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
  // Selecting a row can raise several change notices. Requiring exactly the selected and focused
  // states together lets the others pass without effect.
  if (change->uNewState != (LVIS_SELECTED | LVIS_FOCUSED)) return;
  if (change->iItem < 0 || size_t(change->iItem) >= m_rows.size()) return;
  const FpRow& row = m_rows[size_t(change->iItem)];
  const std::string prod = row.at("prod_code");
  // A row of the instrument already selected changes nothing, so a price being typed for it is not
  // overwritten.
  if (prod.empty() || prod == m_inst) return;
  // The cell is formatted for display, while the input field takes a plain number: "1,234.50"
  // becomes "1234.50". With the comma left in, the check in OnBnClickedOk would read it as 1.
  const std::string price = RemoveCommas(row.at("report_price"));
  SelectInst(prod);
  // Must follow SelectInst, which blanks the price field through OnInstChanged.
  SetText(IDC_RP_PRICE, price);
}
