// The server speed test.
#include "quotecomm/ServerTest.h"

#include <algorithm>
#include <cstring>

#include "platform/idtable.h"
#include "quotation/foundation/helpers/MessagePump.h"
#include "quotecomm/CommApp.h"
#include "quotecomm/CommSupport.h"
#include "quotecomm/Communication.h"
#include "quotecomm/SiteNames.h"

namespace quotecomm {

namespace {

// Times a login to the sites of a list in a modal window. RunServerTest sets the g_ values first,
// since they choose between an outside host's file and the profile. OnInitDialog fills the rows
// and posts a click that leads through OnOK to Start, which opens the sessions. Notices and timer
// ticks then move the entries from state 1 to state 2. When no row is still testing, OnTick closes
// the remaining sessions and sorts; the order is written back from Stop and OnCancel.
const char* const HostSection = "行情服务地址";
constexpr UINT_PTR TickTimer = 1;
constexpr int DefaultHostPort = 9999;
constexpr uint16_t SrvTestFlag = 0x1000;
constexpr uint32_t SrvServerKind = 258;  // market class 1
constexpr int SrvKindConnecting = 1, SrvKindFailed = 2, SrvKindLoggedIn = 4, KindClosed = 8, SrvKindPump = 512;

CSrvTest* g_testWindow = nullptr;
HWND g_caller = nullptr;
HWND* g_combo = nullptr;
std::string g_file;
int g_flags = 0;

bool OutsideHost() { return g_combo != nullptr; }

// A null key name makes the profile call return the section's key names one after another, each
// ended by a NUL. With "A", NUL, "BC", NUL the loop reads at 0 and 2 and stops at 5.
std::vector<std::string> KeysOf(const std::string& file, const char* section) {
  std::vector<std::string> keys;
  std::vector<char> buffer(64 * 1024, 0);
  DWORD got =
      GetPrivateProfileString(section, nullptr, "", buffer.data(), static_cast<DWORD>(buffer.size()), file.c_str());
  for (DWORD at = 0; at < got && buffer[at];) {
    keys.emplace_back(buffer.data() + at);
    at += static_cast<DWORD>(keys.back().size()) + 1;
  }
  return keys;
}

// SortItems passes the item data of two rows, which are ServerTestRow pointers. A row whose test
// never started has no entry and counts as Failed, so it sorts behind a row with 3 seconds.
int CALLBACK CompareEntries(LPARAM a, LPARAM b, LPARAM) {
  auto count = [](LPARAM p) {
    const ServerTestEntry* entry = p ? reinterpret_cast<ServerTestRow*>(p)->entry : nullptr;
    return entry ? entry->count : CSrvTest::Failed;
  };
  int ca = count(a), cb = count(b);
  return ca > cb ? 1 : ca < cb ? -1 : 0;
}

}  // namespace

CSrvTest* ServerTestWindow() { return g_testWindow; }

// The base class takes its parent here, so g_caller has to be set before the window object is
// built.
CSrvTest::CSrvTest() : CCommDialog(IDD_COMM_SRVTEST, g_caller ? CWnd::FromHandle(g_caller) : nullptr) {}

CSrvTest::~CSrvTest() {
  CloseSessions();
  if (g_testWindow == this) g_testWindow = nullptr;
}

// The button's caption is the running flag: Start sets this text, and Stop and OnTick replace it.
// Changing one caption without the others breaks OnOK.
bool CSrvTest::Running() const { return ItemText(IDOK) == "停止"; }

// Start later reads address and port back from columns 1 and 2, so their text must stay parseable.
// m_rows owns the row data through pointers, which keeps the address in the item data valid while
// the vector grows. Returns -1 when the list takes no row.
int CSrvTest::InsertSiteRow(const std::string& name, const std::string& section, const std::string& address, int port) {
  int row = m_list.InsertItem(m_list.GetItemCount(), DisplaySiteName(name).c_str());
  if (row < 0) return -1;
  m_list.SetItemText(row, 1, address.c_str());
  m_list.SetItemText(row, 2, std::to_string(port).c_str());
  m_list.SetItemText(row, 3, "准备测试");
  m_rows.emplace_back(new ServerTestRow{section, nullptr});
  m_list.SetItemData(row, reinterpret_cast<DWORD_PTR>(m_rows.back().get()));
  return row;
}

ServerTestEntry* CSrvTest::EntryAt(int row) {
  auto* kept = reinterpret_cast<ServerTestRow*>(m_list.GetItemData(row));
  return kept ? kept->entry : nullptr;
}

BOOL CSrvTest::OnInitDialog() {
  CDialog::OnInitDialog();
  g_testWindow = this;
  m_list.Attach(::GetDlgItem(m_hWnd, IDC_LIST));
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  InsertFittedColumn(m_list, 0, "服务器名称", 248);
  InsertFittedColumn(m_list, 1, "服务器地址", 104, "255.255.255.255");
  InsertFittedColumn(m_list, 2, "端口", 36, "65535");
  InsertFittedColumn(m_list, 3, "测试状态", 90);
  auto select = [this](int row) {
    m_list.EnsureVisible(row, FALSE);
    m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  };
  // With a combo box the sites come from the host's file. Otherwise they come from the profile,
  // and just for connection flags of 0; with other flags the list stays empty.
  if (OutsideHost()) {
    for (const std::string& key : KeysOf(g_file, HostSection)) {
      char value[512] = {0};
      GetPrivateProfileString(HostSection, key.c_str(), "", value, sizeof value, g_file.c_str());
      std::string text = value;
      if (text.empty()) continue;
      size_t colon = text.find(':');
      std::string address = text.substr(0, colon);
      int port = colon == std::string::npos ? DefaultHostPort : atoi(text.c_str() + colon + 1);
      int row = InsertSiteRow(key, key, address, port);
      if (row < 0) continue;
      select(row);
      m_list.SetSelectionMark(row);
    }
  } else if (g_flags == 0) {
    std::string current = GetCurrentSite(Settings().common, 1);
    for (const std::string& section : ProfileSections(ProfilePath())) {
      siteconfig::ConnectInfo site;
      if (!ReadSite(section, site, 1)) continue;
      std::string name = FieldText(site.name, sizeof site.name);
      int row = InsertSiteRow(name, section, FieldText(site.address, sizeof site.address), site.port);
      if (row >= 0 && strcasecmp(name.c_str(), current.c_str()) == 0) select(row);
    }
  }
  CenterWindow();
  // every test starts at once
  PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  return TRUE;
}

// The record carries the id of entry->session, through which the handle comes back, so the entry
// must exist before Connect. It lives on the heap, and moving its owner into the map leaves the
// returned pointer valid.
ServerTestEntry* CSrvTest::StartServerTest(int row, const std::string& address, int port) {
  auto entry = std::make_unique<ServerTestEntry>();
  SiteRecord& r = entry->record;
  CopyField(r.address, sizeof r.address, address);
  r.port = static_cast<uint16_t>(port);
  r.flags = static_cast<uint16_t>(g_flags | SrvTestFlag | FlagSiteCredentials);
  r.hostWindow = platform::IdOf(m_hWnd);
  r.handleSlot = platform::IdOf(&entry->session);
  r.serverKind = SrvServerKind;
  entry->start = CommNow();
  entry->row = row;
  if (!Communication().Connect(&r, 0, nullptr, nullptr, 0, false) || entry->session == 0) {
    // The entry is destroyed on this return, so the id that leads to its session field must go
    // first.
    platform::ReleaseIdNumber(r.handleSlot);
    return nullptr;
  }
  ServerTestEntry* kept = entry.get();
  m_entries[entry->session] = std::move(entry);
  return kept;
}

void CSrvTest::Start() {
  SetItemText(IDOK, "停止");
  KillTimer(TickTimer);
  SetTimer(TickTimer, 1, nullptr);
  // The limit counts timer ticks, and 0 means none. With 30, a row is ended on the tick that
  // raises its count to 31.
  m_tickLimit = Checked(IDC_TEST_LIMIT_ON) ? atoi(ItemText(IDC_TEST_LIMIT).c_str()) : 0;
  CloseSessions();
  for (int row = 0; row < m_list.GetItemCount(); ++row) {
    std::string address(m_list.GetItemText(row, 1));
    int port = atoi(m_list.GetItemText(row, 2));
    auto* kept = reinterpret_cast<ServerTestRow*>(m_list.GetItemData(row));
    ServerTestEntry* entry = StartServerTest(row, address, port);
    // Stored even when null, so that a failed start does not leave the row pointing to the entry
    // of an earlier run.
    if (kept) kept->entry = entry;
  }
}

// Non-empty text marks the entry as failed. Without text, a finished entry is rated and a running
// one shows its ticks. The count changes its meaning on the way: a login after 7 seconds replaces
// the ticks by 7 and shows the third rating.
void CSrvTest::ShowTestState(ServerTestEntry* entry, int row, const char* text) {
  if (text && *text) {
    m_list.SetItemText(row, 3, text);
    entry->count = Failed;
  } else if (entry->state == 2) {
    entry->count = static_cast<int>(entry->end - entry->start);
    const char* rating = entry->count <= 0    ? "最快 (<=0)"
                         : entry->count <= 5  ? "较快 (>0 <=5)"
                         : entry->count <= 10 ? "一般 (>5 <=10)"
                         : entry->count <= 15 ? "较慢 (>10 <=15)"
                                              : "最慢 (>15)";
    m_list.SetItemText(row, 3, rating);
  } else {
    m_list.SetItemText(row, 3, (std::to_string(entry->count) + " ").c_str());
    ++entry->count;
  }
}

// Sorting moves rows, so the row is looked up by its entry; entry->row keeps the position from the
// start of the test.
int FindRow(CListCtrl& list, ServerTestEntry* entry) {
  for (int row = 0; row < list.GetItemCount(); ++row) {
    auto* kept = reinterpret_cast<ServerTestRow*>(list.GetItemData(row));
    if (kept && kept->entry == entry) return row;
  }
  return -1;
}

LRESULT CSrvTest::OnNotice(const quotepackets::CommNotifyData* record) {
  // one waiting message; a quit stays for the program's loop
  if (record->kind == SrvKindPump) return messagepump::RunOneWaiting() == messagepump::Taken::Message ? 1 : 0;
  // A notice that arrives while Connect is still running finds no entry yet and is dropped here.
  auto found = m_entries.find(record->session);
  if (found == m_entries.end()) return 0;
  ServerTestEntry* entry = found->second.get();
  int row = FindRow(m_list, entry);
  if (row < 0) return 0;
  switch (record->kind) {
    case SrvKindLoggedIn:
      // The state is set before Disconnect, so the close notice that follows finds a finished
      // entry and leaves the rating in place.
      entry->state = 2;
      entry->end = CommNow();
      ShowTestState(entry, row, "");
      Communication().Disconnect(entry->session);
      return 1;
    case SrvKindFailed: {
      entry->state = 2;
      entry->end = CommNow();
      // The id resolves to text that is valid just while this message is handled. An empty text
      // must be replaced, because ShowTestState would take it as no failure and rate the row.
      const char* text = record->value ? platform::ResolveAs<char>(record->value) : nullptr;
      ShowTestState(entry, row, text && *text ? text : "连接站点失败");
      return 0;
    }
    case KindClosed:
      if (entry->state != 2) {
        entry->state = 2;
        entry->end = CommNow();
        ShowTestState(entry, row, "连接站点失败");
      }
      return 0;
    default:
      return 0;
  }
}

// Works in two stages: first it counts up the running rows, then, with none left, it closes
// sessions. A row that reaches the limit still counts as unfinished on that tick, so closing
// begins on the next one.
void CSrvTest::OnTick() {
  int unfinished = 0;
  for (int row = 0; row < m_list.GetItemCount(); ++row) {
    ServerTestEntry* entry = EntryAt(row);
    if (!entry || entry->state == 2) continue;
    ShowTestState(entry, row, "");
    if (m_tickLimit > 0 && entry->count > m_tickLimit) {
      entry->state = 2;
      entry->end = CommNow();
      ShowTestState(entry, row, "终止测试");
    }
    ++unfinished;
  }
  if (unfinished) return;
  bool open = false;
  for (auto& e : m_entries)
    if (Communication().Find(e.first)) {
      Communication().Disconnect(e.first);
      open = true;
    }
  // A close may be put off, so the timer keeps running and sorting waits for a tick on which no
  // session is found.
  if (open) return;
  KillTimer(TickTimer);
  Sort();
  SetItemText(IDOK, "测试");
  if (Checked(IDC_TEST_CLOSE_DONE)) OnCancel();
}

void CSrvTest::Sort() { m_list.SortItems(CompareEntries, 0); }

// Running tests are marked as failed before the sort, which puts them behind the rated rows.
// Saving comes last because it writes the sites in row order.
void CSrvTest::Stop() {
  SetItemText(IDOK, "测试");
  KillTimer(TickTimer);
  for (int row = 0; row < m_list.GetItemCount(); ++row) {
    ServerTestEntry* entry = EntryAt(row);
    if (entry && entry->state == 1) {
      entry->state = 2;
      entry->end = CommNow();
      ShowTestState(entry, row, "终止测试");
    }
  }
  CloseSessions();
  Sort();
  SaveTestResults();
}

void CSrvTest::CloseSessions() {
  for (auto& e : m_entries) {
    if (Communication().Find(e.first)) Communication().Disconnect(e.first);
    platform::ReleaseIdNumber(e.second->record.handleSlot);
    // The destructor calls this again after Stop or OnCancel; the zero keeps the old id number
    // from being released a second time.
    e.second->record.handleSlot = 0;
  }
}

void CSrvTest::SaveTestResults() {
  int rows = m_list.GetItemCount();
  if (OutsideHost()) {
    HWND combo = *g_combo;
    // Without the host's combo box nothing is saved, and the file keeps its old list.
    if (!IsWindow(combo)) return;
    ::SendMessage(combo, CB_RESETCONTENT, 0, 0);
    // The host's list is replaced in one write of the section.
    std::string lines;
    for (int row = 0; row < rows; ++row) {
      std::string name(m_list.GetItemText(row, 0));
      ::SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)name.c_str());
      // The same form that OnInitDialog splits at the colon.
      std::string value = std::string(m_list.GetItemText(row, 1)) + ":" + std::string(m_list.GetItemText(row, 2));
      if (name.empty() || name.find('=') != std::string::npos) continue;  // no key could read it back
      lines += name + "=" + value;
      lines.push_back('\0');
    }
    // A section is passed as lines ended by NUL with one more NUL after the last, so this one
    // closes the list.
    lines.push_back('\0');
    WritePrivateProfileSection(HostSection, lines.c_str(), g_file.c_str());
    if (::SendMessage(combo, CB_GETCOUNT, 0, 0) > 0) ::SendMessage(combo, CB_SETCURSEL, 0, 0);
    return;
  }
  if (g_flags != 0 || rows == 0) return;
  // The first row's site becomes current by its section: the row shows
  // only the name after the market word, which may name another site.
  if (auto* first = reinterpret_cast<ServerTestRow*>(m_list.GetItemData(0))) SetCurrentSiteSection(1, first->section);
  HWND combo = g_caller ? ::GetDlgItem(g_caller, IDC_LOGIN_SITES) : nullptr;
  if (combo) ::SendMessage(combo, CB_RESETCONTENT, 0, 0);
  // The rows' sites move to the end of the profile in the rows' order, in
  // one rewrite of the file; each row knows its own section, so sites that
  // share a shown name stay apart, and sites without a row stay in place.
  std::vector<std::string> order;
  for (int row = 0; row < rows; ++row) {
    auto* kept = reinterpret_cast<ServerTestRow*>(m_list.GetItemData(row));
    siteconfig::ConnectInfo site;
    // A row whose site can no longer be read is left out of both the combo box and the new order.
    if (!kept || !ReadSite(kept->section, site, 1)) continue;
    order.push_back(kept->section);
    std::string shown = DisplaySiteName(kept->section) + "(" + FieldText(site.address, sizeof site.address) + ")";
    if (combo) ::SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)shown.c_str());
  }
  MoveSectionsToEnd(order);
  if (combo && ::SendMessage(combo, CB_GETCOUNT, 0, 0) > 0) ::SendMessage(combo, CB_SETCURSEL, 0, 0);
}

// The button toggles the test and does not end the dialog, as the base class would.
void CSrvTest::OnOK() {
  if (Running()) Stop();
  else Start();
}

// Also reached from OnTick. The timer stops first so that no further tick works on closing
// sessions, and the rows are saved in whatever order they have at this moment.
void CSrvTest::OnCancel() {
  KillTimer(TickTimer);
  CloseSessions();
  SaveTestResults();
  EndDialog(IDCANCEL);
}

LRESULT CSrvTest::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The message number is known only at run time, hence the comparison. Records come with wParam
  // 0; relay reports carry another value and are ignored.
  if (message == Settings().notifyMessage) {
    if (wParam != 0 || !lParam) return 0;
    return OnNotice(reinterpret_cast<const quotepackets::CommNotifyData*>(lParam));
  }
  if (message == WM_TIMER && wParam == TickTimer) {
    OnTick();
    return 0;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDC_TEST_LIMIT_ON && HIWORD(wParam) == BN_CLICKED) {
    Enable(IDC_TEST_LIMIT, Checked(IDC_TEST_LIMIT_ON));
    return 0;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

int RunServerTest(HWND caller, const char* settingsFile, int connectionFlags, HWND* combo) {
  // An open window is brought forward and the new arguments are ignored, since its list was built
  // from the earlier ones.
  if (g_testWindow) {
    g_testWindow->ShowWindow(SW_SHOWNORMAL);
    return 1;
  }
  if (!settingsFile && g_combo) return 0;
  g_caller = caller;
  g_combo = combo;
  if (settingsFile) g_file = settingsFile;
  g_flags = connectionFlags;
  {
    // The inner block destroys the window before the combo box and caller are cleared below.
    CSrvTest window;
    window.DoModal();
  }
  g_combo = nullptr;
  g_caller = nullptr;
  return 1;
}

}  // namespace quotecomm
