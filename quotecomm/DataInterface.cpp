// The real-time data interface.
#include "quotecomm/DataInterface.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/idtable.h"
#include "platform/paths.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/helpers/MessagePump.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotecomm/CommApp.h"
#include "quotecomm/CommSupport.h"
#include "quotecomm/Communication.h"
#include "quotecomm/SiteNames.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

namespace quotecomm {

namespace {

// Keeps one quote session for the window and passes its answers on to the registered client
// windows. WindowProc splits the notify message two ways: client requests go to HandleRequest,
// session notices to HandleNotice. Connect opens the session, the login notice sends the initial
// request, and its answer fills the stock tables that SendCodeList later reads. Real-time lines
// and code lists travel as text in the one exchange file, which is written, announced with a
// blocking message and then removed, so two answers must not overlap. LME files stay on disk and
// are only announced.
const char* const Section = "通讯设置";
const char* const MessageSection = "通讯消息";
constexpr UINT_PTR StartTimer = 1;
constexpr UINT StartMs = 2000;
constexpr uint16_t InterfaceTestFlag = 0x1000;
constexpr uint32_t InterfaceServerKind = 258;
constexpr int RecordHead = 32;
// Offsets inside an LME answer: the name fills bytes 160 to 415, its content length sits at 416
// and the content starts at 420. A request has the size of that head alone, 420 bytes.
constexpr int LmeNameAt = 160, LmeLengthAt = 416, LmeDataAt = 420, LmePacketSize = 420;
constexpr int LmeNameLength = LmeLengthAt - LmeNameAt;
constexpr uint16_t AnswerInit = 257, AnswerRealTime = 513, AnswerRealTimePush = 2561, AnswerLme = 1283;
constexpr uint16_t PackedType = answertype::Packed;
constexpr int InterfaceKindConnecting = 1, InterfaceKindFailed = 2, InterfaceKindLoggedIn = 4, KindData = 32,
              KindConnectingNow = 256, InterfaceKindPump = 512;

CDataInterfaceDlg* g_interfaceWindow = nullptr;
std::string g_programFolder, g_settingsFolder;

std::string ProgramFolderOf() { return g_programFolder.empty() ? platform::ProgramFolder() : g_programFolder; }
std::string SettingsFolderOf() { return g_settingsFolder.empty() ? SettingsFolder() : g_settingsFolder; }

// Puts the bytes together low byte first, so p needs no alignment: 01 02 gives 0x0201, which is
// 513, the real-time answer.
uint16_t InterfaceU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Copies the bytes because the packet offsets need not be aligned for a 32-bit read.
int32_t InterfaceI32(const uint8_t* p) {
  int32_t v;
  memcpy(&v, p, 4);
  return v;
}

// The text is cut at 255 characters. A format with a single %i simply leaves b unused.
std::string InterfaceFormat(const char* format, int a, int b = 0) {
  char text[256];
  snprintf(text, sizeof text, format, a, b);
  return text;
}

// The stocks of a code type's kind, in list order.
void StocksOfKind(short type, std::vector<StockUserInfo*>& out, std::string& status) {
  // A type of -1 asks for nothing, so it adds no stocks and leaves the status alone.
  if (static_cast<uint16_t>(type) == 0xFFFF) return;
  // the bourse of the kind's type (a kind such as 0x1101 lives in 0x1100)
  CQVBourseInfo* bourse = GetBourseInfoOfType(type);
  if (!bourse) {
    // The status is overwritten, not appended to, so after several calls the caller sees the last
    // failure only. Stocks already added to out stay there.
    status = InterfaceFormat("没有市场:%i,%i", type, static_cast<int>(AllBourseInfo().size()));
    return;
  }
  if (!bourse->stocks) {
    status = "市场为NULL";
    return;
  }
  int first = GetKindFirstIndex(type);
  if (first < 0) {
    status = "开始无";
    return;
  }
  int count = GetKindStockCount(type);
  for (int i = first; i < first + count; ++i) {
    // The kind's index range comes from elsewhere than the list, so the list's own size has the
    // last word. With first 90, count 20 and 100 stocks, the walk stops after index 99. Null
    // entries are passed over.
    if (i >= static_cast<int>(bourse->stocks->size())) break;
    if (StockUserInfo* s = (*bourse->stocks)[i]) out.push_back(s);
  }
}

// Each bourse section of the initial answer into the stock tables; a section
// the tables refuse is passed over, and the walk ends with the packet.
void LoadInitAnswer(const uint8_t* answer, int length) {
  // The head takes 20 bytes, so an answer of that length or less carries no section.
  if (length <= 20) return;
  int sections = InterfaceU16(answer + 16);
  int at = 20;
  for (int i = 0; i < sections && at < length; ++i) {
    int size = GetMarketAnswerSize(answer + at, length - at);
    // Without a usable size the start of the next section is unknown, so the walk has to end here.
    // In a 100-byte answer a first section of 50 bytes moves at from 20 to 70, and a second one
    // claiming 40 is refused because 30 are left.
    if (size <= 0 || size > length - at) break;
    int count = GetMarketAnswerStockCount(answer + at, size);
    // A negative count skips only the building; the step by size below still leads to the next
    // section.
    if (count >= 0) BuildMarketFromAnswer(answer + at, size, count, nullptr, nullptr, true);
    at += size;
  }
}

}  // namespace

// Call this before the window is created: OnInitDialog fixes the paths of the ini and exchange
// files once. The LMEDATA folder alone is looked up anew for each stored file. An empty string
// brings the default folder back.
void SetDataInterfaceFolders(const std::string& program, const std::string& settings) {
  g_programFolder = program;
  g_settingsFolder = settings;
}

std::string LmeBaseName(const std::string& name) {
  // a file of the LMEDATA folder only: no folders, no way out of it
  if (name.empty() || name == "." || name == "..") return std::string();
  // Two dots are refused anywhere in the name, and a colon rules out drive prefixes. So "a.txt"
  // passes, while "x/a.txt", "c:a.txt" and even "a..b" come back empty.
  if (name.find_first_of("/\\:") != std::string::npos || name.find("..") != std::string::npos) return std::string();
  return name;
}

CDataInterfaceDlg* DataInterfaceWindow(bool create) {
  if (!g_interfaceWindow && create) {
    auto* window = new CDataInterfaceDlg();
    // The constructor has already set g_interfaceWindow, which is why no assignment follows. On
    // failure the delete clears it again through the destructor, so a later call can try afresh.
    if (!window->CreateIndirect(window->m_lpDialogTemplate, nullptr)) {
      delete window;
      return nullptr;
    }
    window->ShowWindow(SW_SHOWMINNOACTIVE);
  }
  return g_interfaceWindow;
}

CDataInterfaceDlg::CDataInterfaceDlg() : CCommDialog(IDD_COMM_DATAINTERFACE, nullptr) { g_interfaceWindow = this; }

// Shutdown runs while the members are still alive, as it needs m_session and m_record. The global
// is cleared only if it still points here, so a newer window keeps its place.
CDataInterfaceDlg::~CDataInterfaceDlg() {
  Shutdown();
  if (g_interfaceWindow == this) g_interfaceWindow = nullptr;
  platform::ReleaseId(this);  // the key its requests carried
}

BOOL CDataInterfaceDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_settings = SettingsFolderOf() + "DataInterface.ini";
  m_exchange = ProgramFolderOf() + "init.dat";
  char address[129] = {0}, port[32] = {0};
  GetPrivateProfileString(Section, "地址", "127.0.0.1", address, sizeof address, m_settings.c_str());
  GetPrivateProfileString(Section, "端口", "8001", port, sizeof port, m_settings.c_str());
  SetItemText(IDC_DI_ADDRESS, address);
  SetItemText(IDC_DI_PORT, port);
  // The window goes into the ini file as its id number, not as a raw handle, next to the number of
  // the notify message.
  WritePrivateProfileString(MessageSection, "窗口句柄", std::to_string(platform::IdOf(m_hWnd)).c_str(),
                            m_settings.c_str());
  WritePrivateProfileString(MessageSection, "消息ID", std::to_string(Settings().notifyMessage).c_str(),
                            m_settings.c_str());
  // The first connection waits two seconds and is dropped if Connect has been called by then.
  SetTimer(StartTimer, StartMs, nullptr);
  return TRUE;
}

void CDataInterfaceDlg::Status(const std::string& text) {
  m_status.push_back(text);
  std::string all;
  // The full history stays in m_status and the control shows the last 50 lines: with 53 lines the
  // loop starts at index 3. Comparing before subtracting keeps the unsigned size from wrapping
  // below zero.
  for (size_t i = m_status.size() > 50 ? m_status.size() - 50 : 0; i < m_status.size(); ++i)
    all += m_status[i] + "\r\n";
  SetItemText(IDC_DI_STATUS, all);
}

void CDataInterfaceDlg::Connect() {
  // Set first, so that the start timer does not open a second connection after a manual one.
  m_connectRequested = true;
  // The old session is closed while its number is still known; the next line forgets it.
  if (m_session && Communication().Find(m_session)) Communication().Disconnect(m_session);
  m_session = 0;
  std::string address = ItemText(IDC_DI_ADDRESS).substr(0, 128);
  std::string port = ItemText(IDC_DI_PORT);
  WritePrivateProfileString(Section, "地址", address.c_str(), m_settings.c_str());
  WritePrivateProfileString(Section, "端口", port.c_str(), m_settings.c_str());
  // The slot number must go back before the memset wipes it, or the id would stay taken.
  if (m_record.handleSlot) platform::ReleaseIdNumber(m_record.handleSlot);
  memset(&m_record, 0, sizeof m_record);
  CopyField(m_record.address, sizeof m_record.address, address);
  m_record.port = static_cast<uint16_t>(atoi(port.c_str()));
  m_record.flags = InterfaceTestFlag | FlagSiteCredentials;
  m_record.hostWindow = platform::IdOf(m_hWnd);
  // The address of m_session is handed over as an id number. Nothing in this class stores a
  // session number itself; it only resets it to zero.
  m_record.handleSlot = platform::IdOf(&m_session);
  m_record.serverKind = InterfaceServerKind;
  // The record is a member rather than a local, so the pointer passed here stays valid after this
  // method returns.
  Communication().Connect(&m_record, 0, nullptr, nullptr, 0, false);
  Status("连接");
}

// May run more than once, by request and again from the destructor: the session and the slot are
// zeroed after release, so a second call finds nothing to free. Clients are forgotten too and must
// register again.
void CDataInterfaceDlg::Shutdown() {
  m_clients.clear();
  if (m_session && Communication().Find(m_session)) Communication().Disconnect(m_session);
  m_session = 0;
  if (m_record.handleSlot) platform::ReleaseIdNumber(m_record.handleSlot);
  m_record.handleSlot = 0;
}

// Builds a packet of 36 + 8n bytes for the n bourses kept: the type at 0, n + 2 at 16, the number
// of entries at 20 and 8-byte entries from 24. With three bourses kept, two of them in class
// 0x1000, it has 60 bytes, a 5 at 16, a 2 at 20 and entries at 24 and 32.
std::vector<uint8_t> CDataInterfaceDlg::BuildInitRequest() const {
  std::vector<uint16_t> types;
  std::vector<int32_t> values;
  for (CQVBourseInfo* b : AllBourseInfo()) {
    uint16_t type = static_cast<uint16_t>(b->type);
    int32_t info;
    memcpy(&info, reinterpret_cast<const uint8_t*>(&b->Block()) + 26, 4);
    // The value at offset 26 only decides whether the bourse counts; the one at offset 22, read
    // into the same variable below, is what gets sent.
    if (type == 0x1400 || type == 0xF000 || info == 0) continue;
    types.push_back(type);
    memcpy(&info, reinterpret_cast<const uint8_t*>(&b->Block()) + 22, 4);
    values.push_back(info);
  }
  size_t n = types.size();
  std::vector<uint8_t> packet(8 * n + 36, 0);
  packet[0] = AnswerInit & 0xFF;
  packet[1] = AnswerInit >> 8;
  // Counts all bourses kept, also those the loop below leaves out of the entries.
  uint16_t heads = static_cast<uint16_t>(n + 2);
  memcpy(&packet[16], &heads, 2);
  uint16_t entries = 0;
  for (size_t i = 0; i < n; ++i) {
    // The top hex digit is the class: 0x1200 passes, 0x4100 does not. Entries are packed without
    // gaps because their position follows entries, not i.
    if ((types[i] & 0xF000) != 0x1000) continue;  // the quote class's bourses
    uint8_t* e = &packet[24 + 8 * entries];
    memcpy(e, &types[i], 2);
    memcpy(e + 4, &values[i], 4);
    ++entries;
  }
  memcpy(&packet[20], &entries, 2);
  return packet;
}

// Opening for writing empties the file, so each answer replaces the previous text. False means
// that it could not be opened.
bool CDataInterfaceDlg::WriteExchange(const std::string& text) {
  FILE* f = fopen(platform::NativePath(m_exchange.c_str()).c_str(), "wb");
  if (!f) return false;
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
  return true;
}

void CDataInterfaceDlg::ForwardRealTimeData(const uint8_t* answer, int length) {
  // The record count is read as signed and only has to be positive; the walk below goes by the
  // length, not by this count.
  if (length < 20 || static_cast<int16_t>(InterfaceU16(answer + 16)) <= 0) {
    Status("收到实时数据-error");
    return;
  }
  std::string text;
  char part[64];
  for (int at = 20; at + RecordHead <= length;) {
    CodeInfo key;
    memcpy(&key, answer + at, sizeof key);
    // The size covers the data behind the 32-byte head and depends on the code's type. An invalid
    // code gives 0 and ends the walk, since the next record could not be found.
    int size = IsValidCode(&key) ? GetRealTimeDataSize(&key, 0) : 0;
    if (size <= 0 || at + RecordHead + size > length) break;  // the walk ends inside the packet
    const uint8_t* r = answer + at;
    char code[7] = {0};
    memcpy(code, key.code, 6);
    snprintf(part, sizeof part, "%i,%s,", key.type, code);
    text += part;
    uint16_t market = static_cast<uint16_t>(key.type) & 0xF000;
    // The order here is the column order of the text, which clients rely on. Offsets count from
    // the start of the record, head included: 36 is byte 4 of the data, while 12 to 28 lie in the
    // head.
    static const int wide[] = {32, 36, 40, 44, 48, 52, 116, 120, 156, 160, 56, 60, 12, 24, 28, 20, 16};
    static const int narrow[] = {32, 36, 40, 44, 48, 52};
    const int* fields = nullptr;
    int count = 0;
    if (market == 0x4000 || market == 0x5000) fields = wide, count = 17;
    else if (market == 0x8000) fields = narrow, count = 6;
    for (int i = 0; i < count; ++i) {
      // A field beyond the record is written as 0, so the number of columns stays the same. With
      // 28 bytes of data the record ends at 60: offset 56 is still read, offset 60 gives 0.
      int32_t v = fields[i] + 4 <= RecordHead + size ? InterfaceI32(r + fields[i]) : 0;
      snprintf(part, sizeof part, i + 1 == count ? "%i;" : "%i,", v);
      text += part;
    }
    at += RecordHead + size;
  }
  if (!WriteExchange(text)) {
    Status("收到实时数据-文件打不开");
    return;
  }
  Status(InterfaceFormat("窗口数：%i", static_cast<int>(m_clients.size())));
  // The loop runs over a copy because SendMessage lets a client's handler run, and that may
  // register or unregister windows in m_clients meanwhile.
  std::vector<HWND> clients = m_clients;
  for (HWND client : clients) {
    if (IsWindow(client)) {
      Status("转发数据");
      ::SendMessage(client, Settings().notifyMessage, InterfaceSubscribe, reinterpret_cast<LPARAM>(client));
    } else {
      Status("不是有效窗口");
    }
  }
  // SendMessage returns only after the client has handled the message, so each client can read the
  // file before it goes. Posting instead would let the file vanish first.
  remove(platform::NativePath(m_exchange.c_str()).c_str());
}

void CDataInterfaceDlg::StoreLmeFile(const uint8_t* answer, int length) {
  if (length < LmeDataAt) return;
  // The name may fill all 256 bytes without a closing zero, hence the bounded length.
  std::string name(reinterpret_cast<const char*>(answer + LmeNameAt),
                   strnlen(reinterpret_cast<const char*>(answer + LmeNameAt), LmeNameLength));
  int32_t size = InterfaceI32(answer + LmeLengthAt);
  // The stated size is held between 0 and the bytes really there: a 500-byte answer claiming 200
  // gives 80.
  size = std::max(0, std::min(size, length - LmeDataAt));
  // The content is treated as text and ends at its first zero byte, even if the size goes further.
  std::string content(reinterpret_cast<const char*>(answer + LmeDataAt),
                      strnlen(reinterpret_cast<const char*>(answer + LmeDataAt), static_cast<size_t>(size)));
  std::string base = LmeBaseName(name);
  FILE* f = nullptr;
  // A refused name leaves f null and so ends in the same status as a file that cannot be opened.
  if (!base.empty()) {
    std::string folder = ProgramFolderOf() + "LMEDATA";
    // The result is not looked at, since the folder usually exists already; a real failure shows
    // up in the fopen.
    CreateDirectory(folder.c_str(), nullptr);
    f = fopen(platform::NativePath((folder + "\\" + base).c_str()).c_str(), "wb");
  }
  if (!f) {
    Status("收到实时数据-文件打不开");
    return;
  }
  fwrite(content.data(), 1, content.size(), f);
  fclose(f);
  // Posting is enough here, because the file stays in LMEDATA and can be read later.
  for (HWND client : m_clients) {
    if (IsWindow(client)) {
      Status("转发数据");
      ::PostMessage(client, Settings().notifyMessage, InterfaceLme, reinterpret_cast<LPARAM>(client));
    } else {
      Status("不是有效窗口");
    }
  }
}

// Answers one client with lines of type, code, name, previous close and five-day volume. The 16
// bytes required cover the kind at 4 and the type at 8; the list at 48 is checked separately.
void CDataInterfaceDlg::SendCodeList(const uint8_t* request, int length, HWND client) {
  if (!request || length < 16) return;
  int kind = InterfaceI32(request + 4) & 0xF00;
  short type = static_cast<short>(InterfaceU16(request + 8));
  std::vector<StockUserInfo*> stocks;
  std::string status;
  if (kind == 0x200 || kind == 0x300 || kind == 0x700) {
    // none
  } else {
    std::vector<short> listed;
    // Only kind 0x100 carries a list of types: at most 12, from offset 48, ended by the first zero
    // or negative one. If any is found, the single type at offset 8 is ignored.
    for (int at = 48; kind == 0x100 && at + 2 <= length && listed.size() < 12; at += 2) {
      short t = static_cast<short>(InterfaceU16(request + at));
      if (t <= 0) break;
      listed.push_back(t);
    }
    uint16_t bourse = static_cast<uint16_t>(type) & 0xFF00;
    if (!listed.empty()) {
      for (short t : listed) StocksOfKind(t, stocks, status);
    } else if (kind == 0x100 && (type & 0x40) && !(bourse == 0x5100 && (type & 0xFF) <= 0x21)) {
      // Such a type stands for the same low digit in two bourses: 0x1142 becomes 0x1102 and
      // 0x1202.
      StocksOfKind(static_cast<short>(0x1100 | (type & 0xF)), stocks, status);
      StocksOfKind(static_cast<short>(0x1200 | (type & 0xF)), stocks, status);
    } else {
      StocksOfKind(type, stocks, status);
    }
  }
  if (!status.empty()) Status(status);
  std::string text;
  char part[128];
  for (StockUserInfo* s : stocks) {
    if (s->codeInfo.type == 0 || s->codeInfo.code[0] == 0) continue;
    // Each buffer is one byte longer than its copy, so a field without a closing zero still ends
    // properly.
    char code[7] = {0}, name[17] = {0};
    memcpy(code, s->codeInfo.code, 6);
    memcpy(name, s->name, 16);
    snprintf(part, sizeof part, "%i,%s,%s,%i,%i;", s->codeInfo.type, code, name, s->prevClose, s->fiveDayVolume);
    text += part;
  }
  // With no lines the client gets no message and the exchange file is left untouched.
  if (text.empty()) {
    Status("没有数据");
    return;
  }
  WriteExchange(text);
  if (IsWindow(client)) {
    ::SendMessage(client, Settings().notifyMessage, InterfaceCodeList, reinterpret_cast<LPARAM>(client));
    Status("返回OK");
  }
  remove(platform::NativePath(m_exchange.c_str()).c_str());
}

// Returns 1 when the request was taken and 0 when it was not. The meaning of data and length
// depends on the type.
LRESULT CDataInterfaceDlg::HandleRequest(const DataInterfaceRequest& r) {
  const uint8_t* data = reinterpret_cast<const uint8_t*>(r.data);
  switch (r.type) {
    case InterfaceSubscribe:
      if (!data || r.length <= 0 || !Communication().Find(m_session)) return 0;
      // The length counts codes of 8 bytes here, not bytes: a length of 3 reads 24 bytes.
      for (int i = 0; i < r.length; ++i) {
        CodeInfo key;
        memcpy(&key, data + 8 * i, sizeof key);
        char code[7] = {0};
        memcpy(code, key.code, 6);
        char line[64];
        snprintf(line, sizeof line, "%i,%s", key.type, code);
        Status(line);
      }
      return 1;
    case InterfaceCodeList:
      SendCodeList(data, r.length, r.client);
      return 1;
    // A window registered twice is kept once, so it gets each message once. The answer is 1 even
    // if the window was not added.
    case InterfaceRegister:
      // only windows of this process can be named here
      if (IsWindow(r.client) && std::find(m_clients.begin(), m_clients.end(), r.client) == m_clients.end())
        m_clients.push_back(r.client);
      return 1;
    case InterfaceUnregister:
      m_clients.erase(std::remove(m_clients.begin(), m_clients.end(), r.client), m_clients.end());
      return 1;
    // Ends the session for all clients, not only for the one asking.
    case InterfaceShutdown:
      Shutdown();
      return 1;
    case InterfaceLme: {
      char path[256] = {0};
      GetPrivateProfileString(Section, "LME路径", "", path, sizeof path, m_settings.c_str());
      Status(path);
      if (!data || r.length <= 0 || !Communication().Find(m_session)) return 0;
      // The zeroed packet ends both texts: the folder takes at most bytes 164 to 226 and the full
      // name 228 to 418, so bytes 227 and 419 stay zero.
      std::vector<uint8_t> packet(LmePacketSize, 0);
      packet[0] = AnswerLme & 0xFF;
      packet[1] = AnswerLme >> 8;
      packet[2] = 1;
      packet[3] = 4;
      uint32_t key = platform::IdOf(this);
      memcpy(&packet[4], &key, 4);
      packet[16] = 50;
      std::string folder(path);
      memcpy(&packet[164], folder.data(), std::min<size_t>(folder.size(), 63));
      // No separator is put between the two parts, so the folder setting has to end with its own.
      std::string full = folder + std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(r.length));
      // the folder and name fit the 192 bytes of the packet or are cut there
      memcpy(&packet[228], full.data(), std::min<size_t>(full.size(), 191));
      Communication().SendData(m_session, packet.data(), static_cast<int>(packet.size()));
      Status("发送请求数据");
      return 1;
    }
    default:
      return 0;
  }
}

LRESULT CDataInterfaceDlg::HandleNotice(quotepackets::CommNotifyData* record) {
  switch (record->kind) {
    case InterfaceKindConnecting:
      Status("正在尝试连接...");
      return 0;
    case KindConnectingNow:
      Status("正在连接...");
      return 0;
    case InterfaceKindFailed: {
      // The reason is optional; without one, or with an empty one, the general message is shown.
      const char* text = record->value ? platform::ResolveAs<char>(record->value) : nullptr;
      Status(text && *text ? std::string("服务器无权访问，原因：") + text
                           : "不能够连接到服务器,请确认地址、端口是否正确！");
      return 0;
    }
    case InterfaceKindLoggedIn: {
      // The login is what triggers the initial request.
      std::vector<uint8_t> request = BuildInitRequest();
      Communication().SendData(m_session, request.data(), static_cast<int>(request.size()));
      return 1;
    }
    case KindData: {
      if (record->status != 4 || !record->data) return 0;
      const uint8_t* p = platform::ResolveAs<uint8_t>(record->data);
      int length = record->total;
      if (!p || length < 2) return 0;
      std::vector<uint8_t> plain;
      // A packed answer holds its packed size at 4, its plain size at 8 and the zlib stream from
      // 12. The stream must lie inside the packet and the plain size is limited to 64 MB before
      // memory is taken.
      if (InterfaceU16(p) == PackedType) {
        if (length < 12) return 0;
        int32_t packed = InterfaceI32(p + 4), size = InterfaceI32(p + 8);
        if (packed < 0 || packed > length - 12 || size <= 0 || size > 64 * 1024 * 1024) return 0;
        plain.resize(static_cast<size_t>(size));
        uLongf out = static_cast<uLongf>(size);
        // The stream must fill the stated size exactly; a shorter result is dropped like a damaged
        // one.
        if (uncompress(plain.data(), &out, p + 12, static_cast<uLong>(packed)) != Z_OK ||
            out != static_cast<uLongf>(size))
          return 0;  // dropped
        // From here packed and plain answers take the same path. The buffer is declared outside
        // this block so that p stays valid in the switch below.
        p = plain.data();
        length = size;
      }
      switch (InterfaceU16(p)) {
        case AnswerInit:
          LoadInitAnswer(p, length);
          Status("收到初始化数据-连接成功");
          break;
        case AnswerRealTime:
        case AnswerRealTimePush:
          Status("收到实时数据");
          ForwardRealTimeData(p, length);
          break;
        case AnswerLme:
          StoreLmeFile(p, length);
          break;
        default:
          break;
      }
      return 0;
    }
    case InterfaceKindPump:
      // one waiting message; a quit stays for the program's loop
      return messagepump::RunOneWaiting() == messagepump::Taken::Message ? 1 : 0;
    default:
      return 0;
  }
}

LRESULT CDataInterfaceDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == Settings().notifyMessage) {
    // The message's own number in wParam marks a client request, zero a session notice; other
    // values, or a null lParam, end in 0.
    if (wParam == Settings().notifyMessage && lParam)
      return HandleRequest(*reinterpret_cast<const DataInterfaceRequest*>(lParam));
    if (wParam == 0 && lParam) return HandleNotice(reinterpret_cast<quotepackets::CommNotifyData*>(lParam));
    return 0;
  }
  if (message == WM_TIMER && wParam == StartTimer) {
    // Windows timers repeat, so this one is stopped at its first tick.
    KillTimer(StartTimer);
    if (!m_connectRequested) Connect();
    return 0;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDC_DI_CONNECT && HIWORD(wParam) == BN_CLICKED) {
    Connect();
    return 0;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

}  // namespace quotecomm
