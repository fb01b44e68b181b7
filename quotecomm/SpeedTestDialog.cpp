// The automatic fastest-site test of the login dialog.
#include "quotecomm/SpeedTestDialog.h"

#include <cstring>

#include "platform/idtable.h"
#include "platform/paths.h"
#include "quotecomm/CommApp.h"
#include "quotecomm/CommSupport.h"
#include "quotecomm/Communication.h"
#include "quotecomm/ServerTest.h"
#include "quotecomm/SiteNames.h"

namespace quotecomm {

namespace {

constexpr UINT_PTR SiteTimer = 1;     // the market class's timer
constexpr UINT_PTR OverallTimer = 2;  // the whole test's limit
constexpr uint16_t TestFlag = 0x1000;
constexpr uint32_t QuoteServerKind = 258;
constexpr int ResultNameWidth = 150;
constexpr int KindFailed = 2, KindLoggedIn = 4;
const char* const NoServerText = "不能够连接到服务器,请确认地址、端口是否正确！";

// Set through the slot by the constructor and cleared when the window is destroyed, so a non-null
// value means a test window exists.
CSpeedTestDlg* g_automatic = nullptr;
bool g_firstLogin = true;

}  // namespace

void ResetFirstLogin() { g_firstLogin = true; }
CSpeedTestDlg* AutomaticTestWindow() { return g_automatic; }

// The slot is filled before the window is created, because OnInitDialog already runs inside
// CreateIndirect. A slot also marks the object as heap-made: PostNcDestroy then deletes it.
CSpeedTestDlg::CSpeedTestDlg(CSpeedTestDlg** slot) : CCommDialog(IDD_COMM_SPEEDTEST, nullptr), m_slot(slot) {
  if (m_slot) *m_slot = this;
  CreateIndirect(m_lpDialogTemplate, nullptr);
}

CSpeedTestDlg::~CSpeedTestDlg() {
  CloseConnection();
  // The comparison keeps the pointer of another window that may have taken over the slot.
  if (m_slot && *m_slot == this) *m_slot = nullptr;
}

BOOL CSpeedTestDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The test works on its own copy, so changes to the shared record meanwhile don't alter its
  // starting site or logins.
  memcpy(m_common, Settings().common, sizeof m_common);
  m_wait = 0;
  SetItemText(IDC_SPEED_WAIT, "0");
  Check(IDC_SPEED_SAVE, true);
  return TRUE;
}

int CSpeedTestDlg::CountSites() const {
  CStringArray names;
  return siteconfig::ListServers(names, 1, ProfilePath().c_str());
}

// Silent mode makes Start keep this wait instead of reading the edit field. The time limit has to
// be set before StartSilentTest, as Start arms the overall timer with it.
int CSpeedTestDlg::PrepareSilentTest(int waitSeconds) {
  m_silent = 1;
  m_wait = waitSeconds;
  return CountSites();
}

void CSpeedTestDlg::StartSilentTest() {
  m_siteCount = CountSites();
  Start();
}

void CSpeedTestDlg::Start() {
  m_stop = 0;
  if (!m_silent) {
    m_wait = atoi(ItemText(IDC_SPEED_WAIT).c_str());
    m_save = Checked(IDC_SPEED_SAVE) ? 1 : 0;
  }
  CloseConnection();
  // One chain of tries runs, for class 1. Wherever the chain ends, the count drops to 0, which
  // shows the summary and lets IsTestDone and saving go ahead.
  m_pending = 1;
  // the connection starts on the current site of the class, else the first
  memset(&m_site, 0, sizeof m_site);
  if (!ReadSite(GetCurrentSite(m_common, 1), m_site, 1)) {
    CStringArray names;
    if (siteconfig::ListServers(names, 1, ProfilePath().c_str()) > 0) ReadSite(std::string(names[0]), m_site, 1);
  }
  // Entries here tell AdvanceToNextSite which sites were tried, so a new run must begin empty.
  m_results.clear();
  ::SendDlgItemMessage(m_hWnd, IDC_SPEED_RESULTS, LB_RESETCONTENT, 0, 0);
  m_display = 1;
  SetItemText(IDC_SPEED_LABEL, "开始测试...\n测试过程中关闭将不会保存结果!");
  SetTimer(OverallTimer, static_cast<UINT>(m_limit) * 1000, nullptr);
  // A silent test with a single site has nothing to compare and tries none. The count stays at 1,
  // so such a test is done when the overall timer sets m_stop, and nothing is saved.
  if (!(m_silent && m_siteCount <= 1)) TestMarketSite();
}

// Can be called repeatedly: session and slot id are zeroed after use. Find skips a session that
// has already gone.
void CSpeedTestDlg::CloseConnection() {
  if (m_session && Communication().Find(m_session)) Communication().Disconnect(m_session);
  m_session = 0;
  if (m_record.handleSlot) platform::ReleaseIdNumber(m_record.handleSlot);
  m_record.handleSlot = 0;
}

void CSpeedTestDlg::TestMarketSite() {
  if (m_stop) return;
  if (m_site.name[0] == 0) {
    if (--m_pending == 0) ShowSummary();
    return;
  }
  // Must come before m_record is cleared, or the id in handleSlot would be lost without being
  // released.
  CloseConnection();
  ConnectParam entry;
  entry.ticks = GetTickCount();
  entry.site = m_site;
  m_results.push_back(entry);
  memset(&m_record, 0, sizeof m_record);
  // A raw copy of sizeof m_record bytes: SiteRecord must begin with the layout of ConnectInfo and
  // must not be larger.
  memcpy(&m_record, &m_site, sizeof m_record);
  m_record.flags = static_cast<uint16_t>(m_record.flags | TestFlag | FlagSiteCredentials);
  m_record.hostWindow = platform::IdOf(m_hWnd);
  // The id stands for the address of m_session, which is tested right after Connect and later
  // compared with each notice. The object must therefore stay in place while a connection is open.
  m_record.handleSlot = platform::IdOf(&m_session);
  m_record.serverKind = QuoteServerKind;
  m_record.cookieLength = 0;
  m_record.cookie = 0;
  // On success the method returns and the chain continues from WindowProc, by a notice or by the
  // site timer. A wait of 0 sets no site timer.
  if (Communication().Connect(&m_record, 0, nullptr, nullptr, 0, false) && m_session) {
    if (m_wait > 0) SetTimer(SiteTimer, static_cast<UINT>(m_wait) * 1000, nullptr);
    return;
  }
  ConnectParam& tried = m_results.back();
  tried.ticks = 0;
  tried.state = 3;
  AddResultLine(FieldText(tried.site.name, 128), 3, 0, nullptr);
  // This call leads back into TestMarketSite, so sites that can't start are handled by recursion.
  // It is bounded, because each tried site already has an entry.
  AdvanceToNextSite();
}

// The pointer goes into m_results and is invalid after the next push_back.
ConnectParam* CSpeedTestDlg::EntryOf(const std::string& name) {
  for (ConnectParam& p : m_results)
    if (FieldText(p.site.name, 128) == name) return &p;
  return nullptr;
}

void CSpeedTestDlg::Ended(uint8_t state, const char* text) {
  KillTimer(SiteTimer);
  std::string name = FieldText(m_site.name, 128);
  if (ConnectParam* p = EntryOf(name)) {
    // Unsigned subtraction stays right when the tick counter wraps: a start of 4294967290 and an
    // end of 10 give 16 ms.
    p->ticks = GetTickCount() - p->ticks;
    p->state = state;
    AddResultLine(name, state, p->ticks, text);
  }
  CloseConnection();
  AdvanceToNextSite();
}

void CSpeedTestDlg::AdvanceToNextSite() {
  std::string name = FieldText(m_site.name, 128);
  if (name.empty()) name = GetCurrentSite(m_common, 1);
  siteconfig::ConnectInfo next;
  memset(&next, 0, sizeof next);
  if (siteconfig::NextServer(name.c_str(), next, 1, ProfilePath().c_str())) {
    // Reaching a site that already has an entry ends the round.
    if (EntryOf(FieldText(next.name, 128))) {
      // every site has been tried
      if (--m_pending == 0) ShowSummary();
      return;
    }
    // the site with the login the connection takes
    SiteRecord login{};
    SetConnectionSite(login, next, m_common);
    // The whole site is copied first, then the login chosen by SetConnectionSite replaces its user
    // and password. The reverse order would lose them.
    m_site = next;
    CopyField(m_site.user, sizeof m_site.user, FieldText(login.user, sizeof login.user));
    CopyField(m_site.password, sizeof m_site.password, FieldText(login.password, sizeof login.password));
  } else if (EntryOf(name)) {
    // the site is no longer configured and was tried: nothing follows it
    if (--m_pending == 0) ShowSummary();
    return;
  }
  TestMarketSite();
}

void CSpeedTestDlg::AddResultLine(const std::string& name, int state, uint32_t ticks, const char* text) {
  HWND list = ::GetDlgItem(m_hWnd, IDC_SPEED_RESULTS);
  std::string line = name;
  HDC dc = ::GetDC(list);
  // Text is measured with the list's own font; otherwise the padding would not line up the second
  // part of the lines.
  HGDIOBJ old = ::SelectObject(dc, (HGDIOBJ)::SendMessage(list, WM_GETFONT, 0, 0));
  // Spaces are added until the name is 150 pixels wide. The limit of 200 ends the loop even if the
  // width stops growing.
  for (int guard = 0; guard < 200; ++guard) {
    SIZE size{};
    ::GetTextExtentPoint32(dc, line.c_str(), static_cast<int>(line.size()), &size);
    if (size.cx >= ResultNameWidth) break;
    line += ' ';
  }
  ::SelectObject(dc, old);
  ::ReleaseDC(list, dc);
  static const char* const states[] = {"未测试", ">>", "测试失败", "测试错误"};
  // States 0 to 3 have fixed words; state 4 shows the reason passed in, or the general text when
  // there is none.
  line += state >= 0 && state <= 3 ? states[state] : (text && *text ? text : NoServerText);
  char seconds[32];
  snprintf(seconds, sizeof seconds, "%.3f", ticks / 1000.0);
  line += seconds;
  ::SendMessage(list, LB_ADDSTRING, 0, (LPARAM)line.c_str());
}

void CSpeedTestDlg::ShowSummary() {
  // Set before the label text changes, so the repaint already uses the blue of a finished test.
  m_display = 2;
  int counts[4] = {0, 0, 0, 0};
  for (const ConnectParam& p : m_results)
    if (p.state <= 3) ++counts[p.state];
  char text[256];
  snprintf(text, sizeof text, "测试结束!结果查看下面列表.\n成功:%d, 失败:%d, 错误:%d, 未测试:%d", counts[1], counts[2],
           counts[3], counts[0]);
  SetItemText(IDC_SPEED_LABEL, text);
}

void CSpeedTestDlg::SaveFastestSites() {
  // The sites move to the end of the profile, the connected ones fastest
  // first, then the others in the order they were tried. The file is
  // rewritten once, so an interruption leaves every site where it was.
  std::vector<size_t> left;
  for (size_t i = 0; i < m_results.size(); ++i) left.push_back(i);
  std::vector<std::string> order;
  auto take = [&](size_t i) {
    const siteconfig::ConnectInfo& site = m_results[i].site;
    std::string name = FieldText(site.name, 128);
    if (!SectionExists(ProfilePath(), name)) WriteSite(site);  // gone from the file meanwhile
    order.push_back(name);
  };
  // Repeated search for the smallest time: connected sites with 300, 120 and 200 ms are taken as
  // 120, 200, 300. Sites that didn't connect, or took 5000000 ms or more, remain for the loop
  // below. On equal times the one tried earlier goes first.
  for (;;) {
    double best = 5000000.0;
    int chosen = -1;
    for (size_t k = 0; k < left.size(); ++k) {
      const ConnectParam& p = m_results[left[k]];
      if (p.marketClass == 1 && p.state == 1 && static_cast<double>(p.ticks) < best) {
        best = static_cast<double>(p.ticks);
        chosen = static_cast<int>(k);
      }
    }
    if (chosen < 0) break;
    // True for the first pick alone, the fastest site. If no site connected, the current site
    // stays as it is.
    if (order.empty())
      siteconfig::SetCurrentServer(FieldText(m_results[left[chosen]].site.name, 128).c_str(), 1, ProfilePath().c_str());
    take(left[chosen]);
    left.erase(left.begin() + chosen);
  }
  for (size_t i : left) take(i);
  MoveSectionsToEnd(order);
}

void CSpeedTestDlg::OnCancel() {
  m_wait = atoi(ItemText(IDC_SPEED_WAIT).c_str());
  m_save = Checked(IDC_SPEED_SAVE) ? 1 : 0;
  KillTimer(SiteTimer);
  KillTimer(OverallTimer);
  // A test that was stopped before its chain ended saves nothing, so partial results can't reorder
  // the sites.
  if (m_save && m_pending == 0) {
    SaveFastestSites();
    ReloadCommonSiteRecord();
  }
  CloseConnection();
  if (m_slot) {
    // The object may be gone after this call, so no member may be used behind it.
    DestroyWindow();  // PostNcDestroy deletes the object
  } else {
    EndDialog(IDCANCEL);
  }
}

// Without a slot the object belongs to whoever created it and isn't deleted here.
void CSpeedTestDlg::PostNcDestroy() {
  if (m_slot) {
    if (*m_slot == this) *m_slot = nullptr;
    delete this;
  }
}

LRESULT CSpeedTestDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == Settings().notifyMessage) {
    if (wParam != 0 || !lParam) return 0;
    auto* record = reinterpret_cast<const quotepackets::CommNotifyData*>(lParam);
    // A late notice from the connection of an earlier site carries another session number and is
    // dropped, so it can't end the current try.
    if (record->session != m_session) return 0;
    if (record->kind == KindFailed) {
      const char* text = record->value ? platform::ResolveAs<char>(record->value) : nullptr;
      Ended(4, text && *text ? text : NoServerText);
    } else if (record->kind == KindLoggedIn) {
      Ended(1, nullptr);
    }
    return 0;
  }
  if (message == WM_TIMER && wParam == SiteTimer) {
    KillTimer(SiteTimer);
    // The session is closed before the time is recorded, so a late login can't count for a site
    // that has timed out.
    CloseConnection();
    std::string name = FieldText(m_site.name, 128);
    if (ConnectParam* p = EntryOf(name)) {
      p->ticks = GetTickCount() - p->ticks;
      p->state = 2;
      AddResultLine(name, 2, p->ticks, nullptr);
    }
    AdvanceToNextSite();
    return 0;
  }
  if (message == WM_TIMER && wParam == OverallTimer) {
    KillTimer(OverallTimer);
    // The flag doesn't cut off the running try. It keeps TestMarketSite from starting another and
    // makes IsTestDone true.
    m_stop = 1;
    return 0;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDC_SPEED_START && HIWORD(wParam) == BN_CLICKED) {
    Start();
    return 0;
  }
  if (message == WM_CTLCOLORSTATIC && reinterpret_cast<HWND>(lParam) == ::GetDlgItem(m_hWnd, IDC_SPEED_LABEL)) {
    // The default handling runs first because it may set a text colour of its own; the colour
    // chosen here has to come last.
    LRESULT brush = CDialog::WindowProc(message, wParam, lParam);
    COLORREF colour = m_display == 1 ? RGB(255, 0, 0) : m_display == 2 ? RGB(0, 0, 255) : RGB(0, 0, 0);
    ::SetTextColor(reinterpret_cast<HDC>(wParam), colour);
    return brush;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

// ---- the login dialog's part

void StartAutomaticTest(CWnd* login) {
  const uint8_t* c = Settings().common;
  if (!c[CommonAutoSelectFastest] || !g_firstLogin || g_automatic) return;
  // Cleared before the window is made, so the one automatic run is used up even if no site is
  // found.
  g_firstLogin = false;
  new CSpeedTestDlg(&g_automatic);
  if (!g_automatic) return;
  g_automatic->CenterWindow(login);
  g_automatic->ShowWindow(SW_HIDE);
  // 2 seconds when the profile is missing, none when the key is
  FILE* f = fopen(platform::NativePath(Settings().orionel.c_str()).c_str(), "rb");
  int wait = 2;
  if (f) {
    fclose(f);
    wait = OrionelInt("通讯测试时间", "自动连接测试最长等待时间", 0);
  }
  int count = g_automatic->PrepareSilentTest(wait);
  if (count > 0) {
    // The limit covers every site waiting its full time: 5 sites at 2 seconds give 10 seconds.
    g_automatic->SetTestTimeLimit(count * wait);
    g_automatic->StartSilentTest();
  } else {
    g_automatic->DestroyWindow();
  }
}

void WaitForAutomaticTest() {
  // The test advances through timers and notices handled on this thread, so messages must be
  // dispatched while waiting. The pointer is read anew each round, because a dispatched message
  // may destroy the window.
  while (g_automatic && ::IsWindow(g_automatic->GetSafeHwnd()) && !g_automatic->IsTestDone()) {
    MSG msg;
    if (GetMessage(&msg, nullptr, 0, 0) <= 0) {
      // The quit message was taken out of the queue here, so it is posted again for the outer
      // message loop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  if (g_automatic) g_automatic->CloseTest();
}

void CloseAutomaticTest() {
  if (g_automatic) g_automatic->CloseTest();
}

}  // namespace quotecomm
