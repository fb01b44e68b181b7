// Library binders: missing libraries answer the defaults, a library stays
// loaded while one of its binders lives, the formula library is bound on
// first use, and information requests reach a real HTTP server on loopback
// through the download library.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <cstring>
#include <memory>

#include "quotation/datalink/LibraryBinders.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/datalink/SiteConfig.h"
#include "quotation/datalink/tests/support.h"

using namespace binders;

namespace {

// Points a binder's library name elsewhere for one test.
class LibraryName {
 public:
  // The reference is bound and the old text copied before the body overwrites the global, so
  // saved_ holds the name from before the test. A binder declared after this object sees the new
  // name and is destroyed before the old one comes back.
  LibraryName(std::string& name, const char* value) : name_(name), saved_(name) { name_ = value; }
  ~LibraryName() { name_ = saved_; }

 private:
  // A reference, so that both the constructor and the destructor write to the binder's own global
  // and not to a copy.
  std::string& name_;
  std::string saved_;
};

// GetModuleHandleA finds a module only if it is already loaded and adds no reference, so asking
// for the count does not change how long the library lives. A library that is not loaded, or lacks
// the export, gives -1, which stays distinct from a real count of 0.
int ProbeCalls(const char* library) {
  HMODULE module = GetModuleHandleA(library);
  if (!module) return -1;
  auto count = reinterpret_cast<int (*)()>(GetProcAddress(module, "ProbeCallCount"));
  return count ? count() : -1;
}

TEST(CommunicationBinder, MissingLibraryAnswersTheDefaults) {
  LibraryName name(CommunicationLibraryName, "DatalinkAbsentLibrary.dll");
  CApiCommunication binder;
  EXPECT_FALSE(CApiCommunication::IsLoaded());
  siteconfig::ConnectInfo record{};
  // Filled beforehand, so that a binder writing an empty error text would show as well as one
  // writing a wrong text.
  char text[16] = "unchanged";
  EXPECT_EQ(binder.CommInit("x", &record), 0);
  EXPECT_EQ(binder.Connect(&record), 0);
  EXPECT_EQ(binder.IsConnect(5), 0);
  EXPECT_EQ(binder.Disconnect(5), 0);
  EXPECT_EQ(binder.SendData(5, "abc", 3), 0);
  EXPECT_EQ(binder.SendFile(5, 0), 0);
  EXPECT_EQ(binder.GetLastError(text, sizeof text), 0);
  EXPECT_STREQ(text, "unchanged");
  EXPECT_EQ(binder.SetCommOptions(0, &record, nullptr, 0, &record), 0);
  binder.SetControlColor(0, nullptr);
  // The status is the one call here whose default is not 0: callers have to compare with
  // UnboundStatus to learn that nothing is bound.
  EXPECT_EQ(binder.GetConnectStatus(5, 0), UnboundStatus);
}

TEST(CommunicationBinder, LibraryStaysLoadedWhileABinderLives) {
  LibraryName name(CommunicationLibraryName, "DatalinkCommProbe.dll");
  auto first = std::make_unique<CApiCommunication>();
  auto second = std::make_unique<CApiCommunication>();
  ASSERT_TRUE(CApiCommunication::IsLoaded());
  EXPECT_EQ(first->GetConnectStatus(5, 0), 2);
  // The binder made first goes first, so the library must be held by whichever binder is left and
  // not by the one that loaded it.
  first.reset();
  EXPECT_TRUE(CApiCommunication::IsLoaded());
  // This asks the system itself, where IsLoaded only gives the binder's own view.
  ASSERT_NE(GetModuleHandleA("DatalinkCommProbe.dll"), nullptr);
  EXPECT_EQ(second->IsConnect(5), 1);
  EXPECT_EQ(second->SendData(5, "abcd", 4), 4);
  char text[32] = {};
  EXPECT_EQ(second->GetLastError(text, sizeof text), 1);
  EXPECT_STREQ(text, "probe error");
  second.reset();
  EXPECT_FALSE(CApiCommunication::IsLoaded());
  CApiCommunication unbound;  // the name now points at the probe again: it loads anew
  EXPECT_EQ(unbound.GetConnectStatus(1, 0), 2);
}

TEST(CompileBinder, BindsOnFirstOpenExpress) {
  {
    // The inner scope ends the bound binder and puts the name back before the absent library is
    // named below.
    LibraryName name(CompileLibraryName, "DatalinkCompileProbe.dll");
    CApiCompile compile;
    // The same arguments give 6 once the library is bound, so this 0 can only be the default.
    EXPECT_EQ(compile.OpenCompile(1, 2, 3), 0) << "nothing is bound before the first use";
    EXPECT_FALSE(compile.IsBound());
    EXPECT_EQ(compile.OpenExpress(5, 0), 1005);
    EXPECT_TRUE(compile.IsBound());
    EXPECT_EQ(compile.OpenCompile(1, 2, 3), 6);
    EXPECT_EQ(compile.OnMessage(1, 2, 3), 0) << "an export the library lacks";
    EXPECT_EQ(compile.FindExpression(1), 0);
    compile.CloseCompile(0);
    // The counter lives in the library, so it is read while compile is still alive: with the
    // module unloaded ProbeCalls would answer -1.
    EXPECT_EQ(ProbeCalls("DatalinkCompileProbe.dll"), 3);
  }
  LibraryName absent(CompileLibraryName, "DatalinkAbsentLibrary.dll");
  CApiCompile missing;
  // Load reports the missing library by 0, and OpenExpress, which would bind on first use, then
  // falls back to its default instead of failing.
  EXPECT_EQ(missing.Load(), 0);
  EXPECT_EQ(missing.OpenExpress(5, 0), 0);
}

// ---- information requests

// The request text of a packet: four 0xFE bytes and the packet, as letters.
std::string LetterText(const std::vector<uint8_t>& packet) {
  // The expected text is built here from the packet, so the tests compare the whole request and
  // not just its address.
  std::vector<uint8_t> prefixed(4, 0xFE);
  prefixed.insert(prefixed.end(), packet.begin(), packet.end());
  return std::string(siteconfig::EncodeLettersSigned(prefixed.data(), static_cast<int>(prefixed.size())));
}

// The type takes the first two bytes and the rest stays zero, so length must be at least 2. The
// zeros also end any shorter text a test copies into the packet.
std::vector<uint8_t> InfoRequest(uint16_t type, int length) {
  std::vector<uint8_t> packet(static_cast<size_t>(length), 0);
  quotepackets::WriteU16(packet.data(), type);
  return packet;
}

TEST(InformationRequests, ItemsByRequestType) {
  const CString address = "http://127.0.0.1/info/";
  auto push = InfoRequest(0x0A05, 40);
  // The name fills offsets 16 to 31 without a terminator of its own; the eight zero bytes left of
  // the 40 follow it.
  memcpy(push.data() + 16, "F10_0001_SUMMARY", 16);
  auto items = BuildInfoItems(push.data(), 40, address);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].name, "F10_0001_SUMMARY");
  EXPECT_EQ(items[0].request, std::string(address) + LetterText(push));

  // The records start at offset 22 and take 8 bytes each, so three of them make a packet of 22 +
  // 24 = 46 bytes.
  auto list = InfoRequest(0x0102, 22 + 3 * 8);
  quotepackets::WriteI32(list.data() + 20, 3);
  const char* codes[] = {"AU9999", "AG9999", "AUTD"};
  // Each code sits two bytes into its record, at offsets 24, 32 and 40. A six-letter code such as
  // AU9999 reaches right up to the next record, so its end is given by the field and not by a zero
  // inside it.
  for (int i = 0; i < 3; ++i) memcpy(list.data() + 22 + 8 * i + 2, codes[i], strlen(codes[i]));
  items = BuildInfoItems(list.data(), static_cast<int>(list.size()), address);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[2].name, "AUTD");
  // Four records would need 22 + 32 = 54 bytes and the packet has 46. The whole list is then
  // refused, not cut to the three that fit.
  quotepackets::WriteI32(list.data() + 20, 4);
  EXPECT_TRUE(BuildInfoItems(list.data(), static_cast<int>(list.size()), address).empty())
      << "a count the packet cannot hold gives nothing";

  auto text = InfoRequest(0x0B01, 44);
  memcpy(text.data() + 28, "NEWS", 4);
  EXPECT_EQ(BuildInfoItems(text.data(), 44, address).at(0).name, "NEWS");
  // One byte less than the 44 accepted above already gives no item, although the name itself lies
  // well inside the 43.
  EXPECT_TRUE(BuildInfoItems(text.data(), 43, address).empty());
  // This type gets a fixed name: the packet holds nothing but its type and zeros.
  EXPECT_EQ(BuildInfoItems(InfoRequest(0x0709, 20).data(), 20, address).at(0).name, "下载公式");
  EXPECT_TRUE(BuildInfoItems(InfoRequest(0x0301, 20).data(), 20, address).empty());
}

// A Python http.server on a free loopback port, started and stopped here.
class LocalHttpServer {
 public:
  // The child becomes the Python server with its output on a pipe, and the parent waits on that
  // pipe for the port. If the pipe, the fork or the start of Python fails, the port stays or
  // becomes 0, which the test must check before using the server.
  LocalHttpServer() {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      // The script's print goes to descriptor 1, so that has to be the pipe before Python takes
      // over.
      dup2(pipeFds[1], 1);
      close(pipeFds[0]);
      // Binding to port 0 lets the system choose a free port. The print needs its flush, because
      // output to a pipe is buffered and the parent would wait for a port that never comes. Each
      // answer repeats the requested path, so the fetched file shows what was asked.
      const char* script =
          "import http.server\n"
          "class H(http.server.BaseHTTPRequestHandler):\n"
          "    def do_GET(self):\n"
          "        body = ('info:' + self.path).encode()\n"
          "        self.send_response(200)\n"
          "        self.send_header('Content-Length', str(len(body)))\n"
          "        self.end_headers()\n"
          "        self.wfile.write(body)\n"
          "    def log_message(self, *args):\n"
          "        pass\n"
          "s = http.server.HTTPServer(('127.0.0.1', 0), H)\n"
          "print(s.server_address[1], flush=True)\n"
          "s.serve_forever()\n";
      execlp("python3", "python3", "-c", script, static_cast<char*>(nullptr));
      // Reached only when Python cannot be started. _exit leaves without running the test
      // program's exit handlers a second time in the child.
      _exit(127);
    }
    // With the parent's own write end still open, read would never see the end of the pipe if the
    // child died, and the loop below would hang.
    close(pipeFds[1]);
    // Zeroed, and filled to at most 31 characters, so that atoi always finds an end.
    char line[32] = {};
    size_t used = 0;
    // the server writes its port once it listens
    while (used + 1 < sizeof line) {
      // One byte at a time, so the loop stops right at the newline. An error or a closed pipe ends
      // it too, and atoi then makes 0 of an empty line.
      ssize_t got = read(pipeFds[0], line + used, 1);
      if (got <= 0 || line[used] == '\n') break;
      ++used;
    }
    close(pipeFds[0]);
    port_ = atoi(line);
  }
  ~LocalHttpServer() {
    // The check matters: kill with a pid of -1 would signal every process the user may signal.
    // Waiting afterwards keeps the ended child from staying behind as a zombie.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  int Port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

TEST(InformationRequests, ReachTheInformationSiteOverHttp) {
  TestProgramFolder folder;
  LocalHttpServer server;
  ASSERT_GT(server.Port(), 0);
  LibraryName name(DownloadLibraryName, "DatalinkDownloadProbe.dll");
  // Released at the start and at the end, so that a module bound under another test's library name
  // is not carried into this one, nor this one's into the next.
  ReleaseDownloadModule();
  SetApplicationText(nullptr);
  EXPECT_EQ(BuildInfoUrl(), "http://127.0.0.1/info/Info.dll?GetInfo&") << "without an application object";

  SetApplicationText("Quotation");
  CString file = siteconfig::DefaultConfigFile();
  EXPECT_EQ(BuildInfoUrl(), "http://127.0.0.1/info/Info.dll?Info&") << "without an information server";
  CString address;
  address.Format("127.0.0.1:%d", server.Port());
  // The lookup has two steps: the information section names the current server, and the section of
  // that name holds the address. The writes below add one setting at a time, so each expected URL
  // shows what that setting changes.
  WritePrivateProfileStringA(siteconfig::InfoSiteSection, "Socket/Http/Https_Cur_Server", "资讯服务器", file);
  WritePrivateProfileStringA("资讯服务器", "Socket/Http/Https_Address0", address, file);
  EXPECT_EQ(BuildInfoUrl(), "http://" + address + "/info/Info.dll?QelInfoCommand&");
  // A null command drops the command and its ampersand but keeps the question mark that belongs to
  // the path.
  EXPECT_EQ(BuildInfoUrl(nullptr), "http://" + address + "/info/Info.dll?");
  // The virtual path replaces the whole of "info/Info.dll?", so it has to bring its own question
  // mark.
  WritePrivateProfileStringA("资讯服务器", "Socket/Http/Https_HttpVirtualPath0", "news/get?", file);
  const CString url = BuildInfoUrl();
  EXPECT_EQ(url, "http://" + address + "/news/get?QelInfoCommand&");

  auto request = InfoRequest(0x0A05, 40);
  memcpy(request.data() + 16, "F10SUMMARY", 10);
  ASSERT_TRUE(SendInfoRequest(request.data(), 40, file));
  // The download is stored under the item's name, here the ten letters at offset 16 of the packet.
  std::string fetched = ReadFileBytes(folder.Native("DownloadDataTemp/F10SUMMARY"));
  EXPECT_EQ(fetched, "info:/news/get?QelInfoCommand&" + LetterText(request));
  ReleaseDownloadModule();
  SetApplicationText(nullptr);
}

TEST(InformationRequests, MissingDownloadLibraryLeavesThemUnsent) {
  TestProgramFolder folder;
  LibraryName name(DownloadLibraryName, "DatalinkAbsentLibrary.dll");
  ReleaseDownloadModule();
  // The packet is the same kind that is sent successfully above, so the refusal comes from the
  // library and not from the request.
  auto request = InfoRequest(0x0A05, 40);
  EXPECT_FALSE(SendInfoRequest(request.data(), 40));
  EXPECT_FALSE(SendInfoRequest(nullptr, 40));
  ReleaseDownloadModule();
}

}  // namespace
