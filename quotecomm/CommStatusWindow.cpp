// The communication status window.
#include "quotecomm/CommStatusWindow.h"

#include <zlib.h>

#include <cstdarg>
#include <cstring>

#include "platform/controls.h"
#include "platform/idtable.h"
#include "platform/winuser.h"
#include "quotecomm/CommApp.h"
#include "quotecomm/CommSupport.h"
#include "quotecomm/Communication.h"
#include "quotecomm/ControlColours.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

namespace quotecomm {

namespace {

// Logs the traffic of the quote sessions in a window and counts their requests, answers and bytes.
// The constructor sets this pointer and installs Sink; from then on a session's record goes
// through Sink and Procedure to OnCommNotify, which hands packet steps to ReceiveStep or SendStep.
// Those name the packet with DescribePacket and write through Append and SetLabel.
// ShowCommStatusWindow creates a window only while this pointer is null, and the destructor clears
// the pointer and the sink together, so no record is sent to a deleted object.
CDlgCommStatus* g_statusWindow = nullptr;
constexpr UINT_PTR AgeTimer = 1;
constexpr UINT AgeTimerMs = 1000;
// The menu id of the "all servers" entry. It cannot be 0, which TrackPopupMenu returns when
// nothing is chosen, while m_monitored uses 0 for the same choice; ChooseServer translates between
// the two. Session handles share this id space, so a handle must be neither 0 nor 1.
constexpr int AllServers = 1;
// Compared with a record's value field to tell the steps of an HTTP tunnel: ReceiveStep tests this
// one, SendStep this one and the next.
constexpr int TunnelValue = 3;
constexpr int TunnelRawValue = 4;
constexpr int DescribeDepth = 4;  // nested descriptions (packed, composite, test) stop here
const char* const ClassName = "QuoteCommStatus";
const char* const AllServersText = "所有服务器";

uint16_t StatusU16(const uint8_t* p) { return quotepackets::ReadU16(p); }
int32_t StatusI32(const uint8_t* p) { return quotepackets::ReadI32(p); }

// Formats into a fixed buffer, so a result longer than 2047 bytes is cut there; a long description
// of nested packets can reach that. Arguments pass through an ellipsis, so a std::string must be
// given as c_str().
std::string StatusFormat(const char* format, ...) {
  char text[2048];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// Gives "host:port" or, with the kind, "kind host:port", with the caller's separator in place of
// the colon. A null session or one without a connection gives an empty string, so callers may pass
// the result of Find unchecked.
std::string AddressOf(CSession* s, bool withKind, const char* separator) {
  if (!s || !s->Connection()) return std::string();
  CExSession* c = s->Connection();
  if (withKind)
    return StatusFormat("%s %s%s%d", s->GetServerKindName(), c->ServerAddress().c_str(), separator, c->ServerPort());
  return StatusFormat("%s%s%d", c->ServerAddress().c_str(), separator, c->ServerPort());
}

// What the sessions report goes to the window as "QEL Comm Data".
void Sink(HWND host, const quotepackets::CommNotifyData* record) {
  // SendMessage returns only after the window has handled the record, so the record need only live
  // for the duration of this call. Posting the message instead would leave the window with a
  // pointer the sender may already have released.
  if (g_statusWindow && IsWindow(g_statusWindow->Window()))
    SendMessage(g_statusWindow->Window(), Settings().notifyMessage, reinterpret_cast<WPARAM>(host),
                reinterpret_cast<LPARAM>(record));
}

struct Control {
  const char* kind;
  int id;
  const char* text;
  DWORD style;
  int x, y, w, h;
};

// The control id travels in the menu parameter, as Windows expects for child windows. GetDlgItem
// and WM_COMMAND find the control by it; captions and group boxes carry 0 because nothing looks
// them up.
void Create(HWND window, const Control& c) {
  CreateWindowEx(0, c.kind, c.text, c.style, c.x, c.y, c.w, c.h, window,
                 reinterpret_cast<HMENU>(static_cast<intptr_t>(c.id)), nullptr, nullptr);
}

// A row of a group: its caption and, beside it, the field its value shows in.
struct Row {
  const char* caption;
  int id;
  const char* initial;
};

// The rows of a group from y = 20 down, 20 pixels apart: captions from x on,
// `captionWidth` wide, the fields right after them, `fieldWidth` wide.
template <size_t N>
void CreateRows(HWND window, const Row (&rows)[N], int x, int captionWidth, int fieldWidth) {
  const DWORD child = WS_CHILD | WS_VISIBLE;
  int y = 20;
  for (const Row& row : rows) {
    Create(window, {"Static", 0, row.caption, child, x, y, captionWidth, 16});
    Create(window, {"Static", row.id, row.initial, child, x + captionWidth, y, fieldWidth, 16});
    y += 20;
  }
}

}  // namespace

CDlgCommStatus* StatusWindow() { return g_statusWindow; }

// Builds the window and its controls, then publishes the object through the slot, the global
// pointer and the sink. Publishing comes last, so a notification finds the labels and the log
// already created.
CDlgCommStatus::CDlgCommStatus(HWND parent, const std::string& title, CDlgCommStatus** slot) : m_slot(slot) {
  (void)title;  // the text is not shown
  FillNames();
  platform_controls_register();
  WNDCLASS wc{};
  wc.lpfnWndProc = Procedure;
  wc.lpszClassName = ClassName;
  // The result is not checked: when the window is opened a second time the class is already
  // registered, and CreateWindowEx uses that registration.
  RegisterClass(&wc);
  m_window =
      CreateWindowEx(0, ClassName, "通信状态", WS_OVERLAPPEDWINDOW, 0, 0, 560, 420, parent, nullptr, nullptr, this);
  // Until this pointer is stored Procedure finds null and passes messages to DefWindowProc, so the
  // messages sent during creation never reach the half-built object.
  SetWindowLongPtr(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  const DWORD child = WS_CHILD | WS_VISIBLE;
  const DWORD check = child | BS_AUTOCHECKBOX;
  const Row basic[] = {
      {"被监控服务器:", LabelServer, ""},           {"发送请求包数:", LabelRequests, "0"},
      {"接收返回包数:", LabelAnswers, "0"},         {"发送数据总量:", LabelBytesSent, "0 B"},
      {"接收数据总量:", LabelBytesReceived, "0 B"}, {"当前收发状态:", LabelTransfer, ""},
  };
  const Row pushed[] = {
      {"指数条", AgeIndexBar, ""}, {"实时:", AgeRealTime, ""}, {"预警:", AgeAlarm, ""},
      {"经纪:", AgeBroker, ""},    {"分笔:", AgeTicks, ""},
  };
  Create(m_window, {"Button", 0, "基本状态...", child | BS_GROUPBOX, 4, 4, 270, 150});
  CreateRows(m_window, basic, 10, 90, 170);
  Create(m_window, {"Button", 0, "主推状态...", child | BS_GROUPBOX, 280, 4, 270, 150});
  CreateRows(m_window, pushed, 290, 60, 60);
  const Control controls[] = {
      {"RichEdit20A", Log, "", child | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY, 4, 160, 546, 180},
      {"Button", CheckUpdateOnSend, "每次发送时更新日志信息", check, 4, 344, 180, 16},
      {"Button", CheckTestPackets, "发送测试包", check, 190, 344, 100, 16},
      {"Button", CheckTickCount, "加入TICK数", check, 300, 344, 100, 16},
      {"Button", CheckStopReceiving, "停止收包(通信窗口)", check, 4, 364, 180, 16},
      {"Button", CheckServerType, "加入服务器类型", check, 190, 364, 120, 16},
      {"Button", ButtonServers, "服务器->", child | BS_PUSHBUTTON, 380, 364, 80, 22},
      {"Button", ButtonClose, "关闭", child | BS_DEFPUSHBUTTON, 470, 364, 80, 22},
  };
  for (const Control& c : controls) Create(m_window, c);
  // The box stays disabled until SetTestPacketFlag supplies the int it writes to.
  EnableWindow(GetDlgItem(m_window, CheckTestPackets), FALSE);
  SetLabel(LabelServer, AllServersText);
  SetTimer(m_window, AgeTimer, AgeTimerMs, nullptr);
  if (m_slot) *m_slot = this;
  g_statusWindow = this;
  g_statusWindowSink = Sink;
}

// Withdraws the global pointer, the sink and the caller's slot, each only if it still refers to
// this object, then destroys the window. IsWindow covers a window that has already gone, for
// example together with its owner.
CDlgCommStatus::~CDlgCommStatus() {
  if (g_statusWindow == this) {
    g_statusWindow = nullptr;
    g_statusWindowSink = nullptr;
  }
  if (m_slot && *m_slot == this) *m_slot = nullptr;
  if (m_window && IsWindow(m_window)) {
    // Clearing the pointer first sends the messages of DestroyWindow to DefWindowProc instead of
    // to an object in the middle of its destruction.
    SetWindowLongPtr(m_window, GWLP_USERDATA, 0);
    DestroyWindow(m_window);
  }
}

// Fills the table DescribePacket looks names up in and starts the push ages at 0. ReceiveStep
// resets an age only if its type is already a key, so a new push type must be added to the list at
// the end here as well as to the rows of OnTimer.
void CDlgCommStatus::FillNames() {
  static const std::pair<uint16_t, const char*> names[] = {
      {answertype::KeepConnection, "维持连接请求包"},
      {answertype::Initialise, "客户端数据所有初始化"},
      {answertype::LoginQuote, "客户端登录"},
      {answertype::AccountNotice, "主站信息"},
      {answertype::TextNotice, "紧急公告(主推)\t"},
      {answertype::InstrumentUpdates, "客户端数据部分初始化"},
      {answertype::LoginHongKong, "登陆港股服务器"},
      {answertype::LoginFutures, "登陆期货服务器"},
      {answertype::LoginForex, "登陆外汇服务器"},
      {answertype::LoginOuter, "登陆外盘服务器"},
      {answertype::LoginInformation, "资讯客户端登录"},
      {answertype::RealTime, "行情报价表:1-6乾隆操作键"},
      {answertype::ListReport, "强弱分析;指标排序;热门板块分析;区间分析;跑马灯股票列表数据;预警"},
      {answertype::SortedPage, "排名报价表:61-66、点击列排序"},
      {answertype::OldCompositeRanking, "综合排名报表:81-86"},
      {answertype::CompositeRanking, "新综合排名报表:81-86"},
      {answertype::Trend, "分时走势"},
      {answertype::OverlayTrend, "走势图叠加、多股同列"},
      {answertype::BuySell, "买卖力道"},
      {answertype::DayTrend, "历史回忆;多日分时;右小图下分时走势"},
      {answertype::TickTrend, "分笔图"},
      {answertype::History, "盘后分析"},
      {answertype::FileRequest, "文件请求（盘后数据下载）"},
      {answertype::HistoryAnalysis, "盘后分析"},
      {answertype::InfoIndex, "正序资讯索引数据"},
      {answertype::InfoIndexReversed, "倒序资讯索引数据"},
      {answertype::InfoText, "资讯内容数据"},
      {answertype::InfoCustom, "自定义资讯请求（如菜单等）"},
      {answertype::ServerFile, "配置文件笔请求"},
      {answertype::Ticks, "个股分笔、个股详细的分笔数据"},
      {answertype::StockBook, "个股买卖盘"},
      {answertype::TicksOfLength, "指定长度的分笔请求"},
      {answertype::HistoryTicks, "历史的分笔请求"},
      {answertype::IndexDetail, "大盘明细"},
      {answertype::Values, "右小图“值”"},
      {answertype::HongKongBook, "个股买卖盘(港股）"},
      {answertype::FuturesBook, "个股买卖盘(期货）"},
      {answertype::HongKongValues, "右小图“值”(港股)"},
      {answertype::FuturesValues, "右小图“值”(期货)"},
      {answertype::Holding, "总持请求包"},
      {answertype::LeadIndex, "大盘领先指标"},
      {answertype::IndexTrend, "大盘走势"},
      {answertype::IndexAdl, "大盘走势－ADL"},
      {answertype::IndexBullBear, "大盘走势－多空指标"},
      {answertype::IndexBuySell, "大盘走势－买卖力道"},
      {answertype::Finance, "最新的财务数据"},
      {answertype::FinanceHistory, "历史财务数据"},
      {answertype::ExRights, "除权数据"},
      {answertype::BrokerQueue, "港股经纪席位下委托情况"},
      {answertype::BigOrders, "大单"},
      {answertype::KeepAlive, "保活通信包"},
      {answertype::TimeStamp, "测试通信包"},
      {answertype::Push, "常用主推"},
      {answertype::PushLean, "精简主推"},
      {answertype::PushRequested, "请求主推"},
      {answertype::PushBroker, "经纪主推"},
      {answertype::PushTicks, "港股分笔主推"},
      {answertype::PushCommentary, "实时解盘主推"},
      {answertype::FinanceIncrement, "增量的财务报表数据"},
  };
  for (auto& n : names) m_names[n.first] = n.second;
  for (uint16_t t : {answertype::Push, answertype::PushLean, answertype::PushRequested, answertype::PushBroker,
                     answertype::PushTicks})
    m_ages[t] = 0;
}

LRESULT CALLBACK CDlgCommStatus::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CDlgCommStatus* self = reinterpret_cast<CDlgCommStatus*>(GetWindowLongPtr(window, GWLP_USERDATA));
  if (self) {
    // The notification message is a run-time setting, not a constant, so it cannot be a case of
    // the switch and is tested before it.
    if (message == Settings().notifyMessage) {
      self->OnCommNotify(reinterpret_cast<HWND>(wParam), reinterpret_cast<const quotepackets::CommNotifyData*>(lParam));
      return 0;
    }
    switch (message) {
      case WM_TIMER:
        if (wParam == AgeTimer) self->OnTimer();
        return 0;
      case WM_COMMAND:
        self->OnCommand(LOWORD(wParam));
        return 0;
      case WM_CLOSE:
        // Close deletes the object, so nothing may use self after this call.
        self->Close();
        return 0;
      case WM_CTLCOLORSTATIC:
      case WM_CTLCOLOREDIT:
      case WM_CTLCOLORBTN:
      case WM_CTLCOLORDLG:
        // A null brush means the control keeps its default colours: the switch is left and
        // DefWindowProc answers.
        if (HBRUSH brush = ColourControl(message, reinterpret_cast<HDC>(wParam)))
          return reinterpret_cast<LRESULT>(brush);
        break;
    }
  }
  return DefWindowProc(window, message, wParam, lParam);
}

void CDlgCommStatus::OnCommand(int control) {
  // The boxes are automatic, so Windows has already toggled the box when WM_COMMAND arrives and
  // this reads the new state.
  bool on = IsDlgButtonChecked(m_window, control) == BST_CHECKED;
  switch (control) {
    case ButtonClose:
      Close();
      return;
    case ButtonServers: {
      HMENU menu = CreatePopupMenu();
      for (auto& item : ServerMenu()) {
        UINT flags = MF_STRING;
        if ((item.second == AllServers && m_monitored == 0) || item.second == m_monitored) flags |= MF_CHECKED;
        AppendMenu(menu, flags, item.second, item.first.c_str());
      }
      POINT at;
      GetCursorPos(&at);
      // TPM_RETURNCMD makes the call return the chosen id rather than send WM_COMMAND; without it
      // the session handle would arrive in OnCommand as a control id. The result is 0 when the
      // menu is dismissed.
      UINT chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD, at.x, at.y, 0, m_window, nullptr));
      DestroyMenu(menu);
      if (chosen) ChooseServer(chosen);
      return;
    }
    default:
      SetOption(control, on);
  }
}

// Serves clicks and calls from code alike: it stores the option and then sets the box to match.
// After a click the box is already in that state, so setting it again changes nothing.
void CDlgCommStatus::SetOption(int control, bool on) {
  switch (control) {
    case CheckUpdateOnSend:
      m_updateOnSend = on;
      break;
    case CheckTickCount:
      m_tickCount = on;
      break;
    case CheckStopReceiving:
      m_stopReceiving = on;
      break;
    case CheckServerType:
      m_serverType = on;
      break;
    case CheckTestPackets:
      if (m_testPackets) *m_testPackets = on ? 1 : 0;
      break;
  }
  if (m_window) CheckDlgButton(m_window, control, on ? BST_CHECKED : BST_UNCHECKED);
}

// Keeps the pointer rather than a copy, since SetOption writes 1 or 0 through it. The int must
// therefore outlive the window or be withdrawn by passing null, which also disables the box.
void CDlgCommStatus::SetTestPacketFlag(int* flag) {
  m_testPackets = flag;
  EnableWindow(GetDlgItem(m_window, CheckTestPackets), flag != nullptr);
}

// Pairs each entry's text with its menu id, the "all servers" entry first and then the sessions
// that are connected now. The id of a session is its handle, which ChooseServer passes to Find.
std::vector<std::pair<std::string, uintptr_t>> CDlgCommStatus::ServerMenu() const {
  std::vector<std::pair<std::string, uintptr_t>> items = {{AllServersText, AllServers}};
  for (CSession* s : Communication().Sessions()) {
    if (!s->Connection() || !s->Connection()->IsConnect()) continue;
    std::string text = m_serverType ? AddressOf(s, true, ":") : AddressOf(s, false, ":");
    items.push_back({text, s->Handle()});
  }
  return items;
}

void CDlgCommStatus::ChooseServer(uintptr_t command) {
  if (command == AllServers) {
    m_monitored = 0;
    SetLabel(LabelServer, AllServersText);
    return;
  }
  CSession* s = Communication().Find(static_cast<uint32_t>(command));
  // A session that can no longer be found leaves the previous choice and its label as they were.
  if (!s) return;
  m_monitored = static_cast<uint32_t>(command);
  SetLabel(LabelServer, AddressOf(s, false, ":"));
}

void CDlgCommStatus::OnTimer() {
  struct Age {
    int control;
    uint16_t type;
  } ages[] = {{AgeIndexBar, answertype::PushLean},
              {AgeRealTime, answertype::Push},
              {AgeAlarm, answertype::PushRequested},
              {AgeBroker, answertype::PushBroker},
              {AgeTicks, answertype::PushTicks}};
  // The age is shown before it is raised, so after ReceiveStep resets it the next tick shows "0 s"
  // and the one after it "1 s". The figure counts timer ticks since the last push of that type, at
  // one tick a second.
  for (auto& a : ages) SetLabel(a.control, StatusFormat("%d s", m_ages[a.type]++));
}

// Ends the object's life, so it must have been created with new and the caller must return without
// touching it again.
void CDlgCommStatus::Close() {
  KillTimer(m_window, AgeTimer);
  delete this;
}

void CDlgCommStatus::SetLabel(int control, const std::string& text) {
  if (m_window) SetDlgItemText(m_window, control, text.c_str());
}

std::string CDlgCommStatus::Label(int control) const {
  char text[512] = {0};
  if (m_window) GetDlgItemText(m_window, control, text, sizeof text);
  return text;
}

// Keeps the line with its colour in m_log and adds the text alone to the control. Setting an empty
// selection at the end makes EM_REPLACESEL insert there instead of overwriting what the user has
// selected.
void CDlgCommStatus::Append(const std::string& text, COLORREF colour) {
  m_log.push_back({text, colour});
  HWND log = m_window ? GetDlgItem(m_window, Log) : nullptr;
  if (!log) return;
  int end = GetWindowTextLength(log);
  SendMessage(log, EM_SETSEL, end, end);
  SendMessage(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

std::string CDlgCommStatus::Prefixed(const quotepackets::CommNotifyData* r, const std::string& line) const {
  return m_serverType ? StatusFormat("(%s) %s", ServerKindName(r->serverKind), line.c_str()) : line;
}

// Puts the tick count in milliseconds before the line when that option is on. Callers wrap the
// result in Prefixed, so with both options on a line reads "(kind) (123456)text".
std::string CDlgCommStatus::Ticked(const char* format, ...) const {
  char text[2048];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return m_tickCount ? StatusFormat("(%d)%s", static_cast<int>(GetTickCount()), text) : std::string(text);
}

// Sorts a session's record by its kind. Connection events are logged for every session; only the
// receive and send steps are limited to the monitored one, where m_monitored = 0 lets all sessions
// pass.
void CDlgCommStatus::OnCommNotify(HWND host, const quotepackets::CommNotifyData* r) {
  if (!r || m_stopReceiving) return;
  try {
    CSession* s = Communication().Find(r->session);
    // the window works on its own copy of the packet: a receiver's data stays as it came
    std::vector<uint8_t> packet;
    const uint8_t* data = platform::ResolveAs<uint8_t>(r->data);
    // Copies total bytes even while only done of them have been transferred, so the record's data
    // must point to a buffer of the full packet size.
    if (data && r->total > 0) packet.assign(data, data + r->total);
    switch (r->kind) {
      case quotepackets::NotifyConnecting:
        if (s && s->Connection()) {
          Append(StatusFormat("开始连接(%s) %s : %d\r\n", s->GetServerKindName(),
                              s->Connection()->ServerAddress().c_str(), s->Connection()->ServerPort()),
                 0);
          SetLabel(LabelServer, AddressOf(s, false, " : "));
        }
        break;
      case quotepackets::NotifyFailed: {
        // For this kind the value field is the id of the error text; when it resolves to null the
        // shorter line without a reason is written.
        const char* text = platform::ResolveAs<char>(r->value);
        std::string where = AddressOf(s, false, " : ");
        Append(text ? StatusFormat("连接失败(%s):%s\r\n", where.c_str(), text)
                    : StatusFormat("连接失败(%s)\r\n", where.c_str()),
               0);
        break;
      }
      case quotepackets::NotifyReady:
        Append(StatusFormat("连接成功(%s)\r\n", AddressOf(s, true, " : ").c_str()), 0);
        break;
      case quotepackets::NotifyClosed:
        // A non-zero status names the server as the side that closed, zero the client.
        Append(StatusFormat("连接断开(%s):%s\r\n", AddressOf(s, false, " : ").c_str(),
                            r->status ? "服务器端主动" : "客户端主动"),
               0);
        break;
      case quotepackets::NotifyReceive:
        // The type takes the first two bytes of the packet, so nothing is read until at least two
        // have arrived.
        if ((m_monitored && m_monitored != r->session) || r->done < 2 || packet.empty()) break;
        ReceiveStep(r, packet, host);
        break;
      case quotepackets::NotifySend:
        if (m_monitored && m_monitored != r->session) break;
        // A sent packet has 8 bytes of frame head before its type, a received one has none.
        // Removing them lets DescribePacket find the type at offset 0 in both directions; a packet
        // of 8 bytes or fewer becomes empty and gets an empty description.
        if (packet.size() > 8) packet.erase(packet.begin(), packet.begin() + 8);  // after the frame head
        else packet.clear();
        SendStep(r, packet, host);
        break;
      case quotepackets::NotifyHint:
        if (r->status) {
          const char* text = platform::ResolveAs<char>(static_cast<uint32_t>(r->status));
          if (!text) break;
          if (s && s->Connection())
            Append(StatusFormat("连接提示(%s %s : %d):%s \r\n", s->GetServerKindName(),
                                s->Connection()->ServerAddress().c_str(), s->Connection()->ServerPort(), text),
                   0);
          else Append(StatusFormat("连接提示:%s\r\n", text), 0);
        }
        break;
    }
  } catch (...) {
    WriteModuleLog("DlgCommStatus", 344,
                   StatusFormat("CommStatus Wnd Comm Notify Press Error %d(%x)", r->kind, r->status));
  }
}

void CDlgCommStatus::ReceiveStep(const quotepackets::CommNotifyData* r, const std::vector<uint8_t>& packet, HWND host) {
  if (packet.size() < 2) return;
  uint16_t type = StatusU16(packet.data());
  // A type with both bits set, such as 0x0A00, is treated as a push. It only resets its age, if it
  // has one, and adds nothing to the log, the answer count or the byte total.
  if ((type & 0x0800) && (type & 0x0200)) {
    auto age = m_ages.find(type);
    if (age != m_ages.end()) age->second = 0;
    return;
  }
  if (!r->session) return;
  // True while the next step is the first of a packet, so the start line and the answer count come
  // once and not with each part. The complete status sets it again.
  if (m_receiveStart) {
    m_receiveStart = false;
    Append(Prefixed(r, Ticked("接收开始\t%i\t%i\r\n", r->total, r->done)), ReceiveStart);
    SetLabel(LabelTransfer, StatusFormat("接收:%d/%d", r->done, r->total));
    SetLabel(LabelAnswers, StatusFormat("%i", ++m_answers));
  }
  int inProgress = r->done;
  switch (r->status) {
    case quotepackets::StatusComplete:
      Append(Prefixed(r, Ticked("接收完成\t%s\r\n",
                                DescribePacket(packet.data(), static_cast<int>(packet.size()), host, false).c_str())),
             ReceiveEnd);
      SetLabel(LabelTransfer, StatusFormat("接收:%d/%d", r->done, r->total));
      m_receiveStart = true;
      m_bytesReceived += r->total;
      // The finished packet has just gone into m_bytesReceived, so its partial count must not be
      // added again below. With 1000 B received and 120 of 300 bytes in, the label shows 1120 B;
      // on completion the total becomes 1300 and the label shows 1300 B.
      inProgress = 0;
      break;
    case quotepackets::StatusNewMarker:
      Append(Ticked("接收取消\t%i\t%i。\r\n", r->total, r->done), ReceiveEnd);
      break;
    case quotepackets::StatusPart:
      if (r->value == TunnelValue) Append(StatusFormat("HTTP<Get>接收:%d/%d\r\n", r->done, r->total), ReceiveStart);
      else SetLabel(LabelTransfer, StatusFormat("接收:%d/%d", r->done, r->total));
      break;
  }
  SetLabel(LabelBytesReceived, StatusFormat("%d B", m_bytesReceived + inProgress));
}

// Mirrors ReceiveStep for packets going out. The byte total uses the record's own total, so it
// includes the frame head that OnCommNotify removed from the packet.
void CDlgCommStatus::SendStep(const quotepackets::CommNotifyData* r, const std::vector<uint8_t>& packet, HWND host) {
  if (!r->session) return;
  // A tunnel step writes its own line and is not counted as a request; m_sendStart stays as it is,
  // so the start of a real request is still recognised. The status below is handled in either
  // case.
  if (r->value == TunnelValue || r->value == TunnelRawValue) {
    Append(StatusFormat("<HTTP<Get>>发送开始\t%i\r\n", r->total), SendStart);
  } else if (m_sendStart) {
    m_sendStart = false;
    std::string line = Prefixed(
        r,
        Ticked("发送开始\t%s\r\n", DescribePacket(packet.data(), static_cast<int>(packet.size()), host, true).c_str()));
    // Requests of 10 bytes or fewer leave the log alone. For larger ones m_log and the control are
    // emptied together, before the Append below, so the new request's line is the first in the
    // cleared log.
    if (r->total > 10 && m_updateOnSend) {
      m_log.clear();
      if (HWND log = GetDlgItem(m_window, Log)) SetWindowText(log, "");
    }
    Append(line, SendStart);
    SetLabel(LabelTransfer, StatusFormat("发送:%d/%d", r->done, r->total));
    SetLabel(LabelRequests, StatusFormat("%i", ++m_requests));
  }
  int inProgress = r->done;
  switch (r->status) {
    case quotepackets::StatusComplete:
      Append(Prefixed(r, Ticked("发送完成\t%i\t%i。\r\n", r->total, r->done)), SendEnd);
      SetLabel(LabelTransfer, StatusFormat("发送:%d/%d", r->done, r->total));
      m_sendStart = true;
      m_bytesSent += r->total;
      inProgress = 0;
      break;
    case quotepackets::StatusNewMarker:
      Append(Ticked("发送取消\t%i\t%i。\r\n", r->total, r->done), SendEnd);
      break;
    case quotepackets::StatusPart:
      SetLabel(LabelTransfer, StatusFormat("发送:%d/%d", r->done, r->total));
      break;
  }
  SetLabel(LabelBytesSent, StatusFormat("%d B", m_bytesSent + inProgress));
}

// Turns a packet into text by its type, calling itself for packets carried inside others. The
// static depth counts the calls now running, so a fifth level returns an empty string and endless
// nesting cannot exhaust the stack. Fewer than 4 bytes also give an empty string, since the type
// and index are read unconditionally. Types without a case, or too short for theirs, end at the
// name table.
std::string CDlgCommStatus::DescribePacket(const uint8_t* p, int length, HWND host, bool sending) {
  static int depth = 0;
  if (!p || length < 4 || depth >= DescribeDepth) return std::string();
  struct Depth {
    Depth() { ++depth; }
    // Lowers the count on every return and on an exception; a missed decrement would leave later
    // descriptions empty.
    ~Depth() { --depth; }
  } nested;
  uint16_t type = StatusU16(p);
  // The index byte is signed, so 0xFF is shown as -1.
  int index = static_cast<int8_t>(p[2]);
  switch (type) {
    case quotepackets::PacketPacked: {
      if (length >= 12) {
        int32_t plain = StatusI32(p + 8), packed = StatusI32(p + 4);
        std::vector<uint8_t> out;
        // The contents are described only if the host window exists, both sizes are positive and
        // the unpacking succeeds; otherwise the line below gives the caption alone.
        if (IsWindow(host) && plain > 0 && packed > 0 && quotepackets::InflatePacked(p, length, out))
          return StatusFormat("(%d)\"压缩数据包\"\r\n", index) +
                 StatusFormat("\t\t\t%s",
                              DescribePacket(out.data(), static_cast<int>(out.size()), host, sending).c_str());
      }
      return StatusFormat("(%d)\"压缩数据包\"", index);
    }
    case quotepackets::PacketContainer: {
      if (length < 18) return StatusFormat("(%d)\"组合请求包\"", index);
      int count = static_cast<int16_t>(StatusU16(p + 16));
      std::string text = StatusFormat("(%d)\"组合请求包\" -- 子请求个数:%d\r\n", index, count);
      // The sub-packets follow a table of 16-bit sizes that starts at 18. With a count of 3 the
      // sizes lie at 18, 20 and 22 and the first sub-packet starts at 24; if its size is 10 the
      // next starts at 34. A negative count is taken as 0 here and skips the loop.
      int position = 18 + 2 * std::max(count, 0);
      for (int i = 0; i < count && 18 + 2 * i + 2 <= length; ++i) {
        int size = static_cast<int16_t>(StatusU16(p + 18 + 2 * i));
        if (size < 0 || position + size > length) break;  // counts are bounded by the packet
        text += StatusFormat("\t\t\t%02d.%s\t长度 %d\r\n", i + 1,
                             DescribePacket(p + position, size, host, sending).c_str(), size);
        position += size;
      }
      return text;
    }
    case answertype::ServerFile:
      if (length > 228) {
        // strnlen stops at the end of the packet, so a name without a terminating zero is not read
        // beyond it.
        std::string name(reinterpret_cast<const char*>(p + 228),
                         strnlen(reinterpret_cast<const char*>(p + 228), length - 228));
        return StatusFormat("(%d)\"配置文件请求包:%s\"", index, name.c_str());
      }
      break;
    case quotepackets::PacketProbe:
      return "通讯测试数据包";
    case quotepackets::PacketTestWrapper: {
      // On the way out the wrapper's head is 16 bytes, with the size at 4 and the send time at 8,
      // and the wrapped packet follows it. A received one has a head of 32 bytes, which also holds
      // the server's times.
      if (sending && length >= 16) {
        int32_t sent = StatusI32(p + 8), size = StatusI32(p + 4);
        return StatusFormat("测试包 发送时间:%d(%d) 大小:%d\r\n\t\t\t\t", sent, static_cast<int>(GetTickCount()) - sent,
                            size) +
               DescribePacket(p + 16, length - 16, host, sending);
      }
      if (!sending && length >= 32) {
        std::vector<uint8_t> copy(p, p + length);  // the receive time goes into a copy
        int32_t now = static_cast<int32_t>(GetTickCount());
        memcpy(copy.data() + 12, &now, 4);
        int32_t clientSend = StatusI32(copy.data() + 8), start = StatusI32(copy.data() + 20),
                end = StatusI32(copy.data() + 24);
        std::string text = StatusFormat(
            "测试包 S处理时间(%d) N传输延时(%d) C发送时间(%d) C接收时间(%d) S开始处理(%d) S处理完成(%d)\r\n\t\t\t\t",
            end - start, start + now - end - clientSend, clientSend, now, start, end);
        // The network delay printed above is (start - clientSend) + (now - end), so any offset
        // between the two clocks cancels out. With clientSend 1000, start 5000, end 5030 and now
        // 1130 the server took 30 ms and the network 100 ms, together the 130 ms of the round
        // trip.
        if (StatusI32(copy.data() + 4) > 0) text += DescribePacket(copy.data() + 32, length - 32, host, sending);
        return text;
      }
      break;
    }
  }
  auto name = m_names.find(type);
  return StatusFormat("(%d)(0x%X) \"%s\"", index, type, name == m_names.end() ? "未知" : name->second.c_str());
}

// Returns 1 whether it opens a window or shows the one already open. In the second case session,
// value and parent are ignored, so the open window keeps the test-packet flag it was given when
// created.
int ShowCommStatusWindow(CSession* session, int value, HWND parent) {
  if (g_statusWindow) {
    ShowWindow(g_statusWindow->Window(), SW_SHOW);
    return 1;
  }
  std::string title;
  if (session && session->Connection())
    title =
        StatusFormat("%s : %d", session->Connection()->ServerAddress().c_str(), session->Connection()->ServerPort());
  CDlgCommStatus* window = new CDlgCommStatus(parent, title, nullptr);
  // the value is the host's send-test-packets flag (an id of its int), or 0
  if (value) window->SetTestPacketFlag(platform::ResolveAs<int>(static_cast<uint32_t>(value)));
  ShowWindow(window->Window(), SW_SHOW);
  return 1;
}

// Does nothing when no window is open. Otherwise Close deletes the object, and its destructor
// resets g_statusWindow, so a repeated call is harmless.
void CloseStatusWindow() {
  if (g_statusWindow) g_statusWindow->Close();
}

}  // namespace quotecomm
