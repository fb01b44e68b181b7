// The hosted trading client hears which instrument the user chose: a peer
// process stands in for it with a window of its own, and the table's
// notification travels to it as WM_COPYDATA between the two processes.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/tests/child_environment.h"
#include "quotation/grid/QVGridTable.h"
#include "quotation/grid/TableHost.h"
#include "support.h"

namespace {

const char* kPeerEnv = "QGRID_TRADE_PEER";
// Stays -1 in the test process; the peer sets it to the pipe's write end before its first line.
int g_peerOut = -1;

void WriteLine(const std::string& text) {
  const std::string line = text + "\n";
  // The non-zero exit code reaches the test through waitpid and fails its check of the status.
  if (write(g_peerOut, line.data(), line.size()) < 0) _exit(3);
}

LRESULT CALLBACK PeerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {
    const COPYDATASTRUCT* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    // The data carries no terminating zero, so the text is built from the byte count. The line
    // reads as number, blank, text.
    WriteLine(std::to_string(data->dwData) + " " + std::string(static_cast<const char*>(data->lpData), data->cbData));
    return TRUE;
  }
  if (message == WM_CLOSE) {
    // Ends the message loop below, after which the peer exits with 0.
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

// The stand-in trading client: "<caption>:<fd>" in the environment.
struct PeerMain {
  // Runs while globals are constructed, before main. A process started with the variable set
  // becomes the peer and ends here without running any test; without it the constructor returns at
  // once.
  PeerMain() {
    const char* value = getenv(kPeerEnv);
    if (!value) return;
    const std::string text = value;
    // Searches from the end, so a colon within the caption would do no harm.
    const size_t colon = text.rfind(':');
    g_peerOut = std::atoi(text.c_str() + colon + 1);
    WNDCLASSEXA type{sizeof type};
    type.lpfnWndProc = PeerProc;
    type.lpszClassName = "TradeClientPeer";
    RegisterClassEx(&type);
    CreateWindowEx(0, "TradeClientPeer", text.substr(0, colon).c_str(), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                   nullptr, nullptr);
    SetTimer(nullptr, 0, 20000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(1); });  // never outlives the test
    // Written after the window is made, so the test can look for it as soon as this line arrives.
    WriteLine("ready");
    MSG message;
    while (GetMessage(&message, nullptr, 0, 0)) DispatchMessage(&message);
    _exit(0);
  }
} g_peerMain;

// Reads byte by byte so that nothing after the newline is lost to the next call. End of file or an
// error returns what has come so far, so a peer that died shows up as a wrong line.
std::string ReadLine(int fd) {
  std::string line;
  char c;
  while (read(fd, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

class TradeHost : public TableHost {
 public:
  TradeHost() { InstallTableHost(this); }
  ~TradeHost() override { InstallTableHost(nullptr); }
  HWND GetTradeWindow() override { return trade; }
  HWND trade = nullptr;
};

TEST(TradeWindow, TheChosenInstrumentReachesTheTradingClientInAnotherProcess) {
  TestLook look;
  HostWindow host;
  TradeHost trading;
  StockUserInfo stock;
  stock.codeInfo.type = 0x6100;
  std::memcpy(stock.codeInfo.code, "AU9999", 6);
  std::strncpy(stock.name, "黄金", sizeof stock.name);
  CQVGridTable* table = new CQVGridTable;
  table->AddColumn(ColumnId::Name);
  ASSERT_NE(0u, table->Create(CRect(0, 0, 300, 200), &host, 0));
  GridTableInit setup;
  table->InitTable(setup);
  CArray<StockUserInfo*, StockUserInfo*> rows;
  rows.Add(&stock);
  table->SetRowStocks(rows);
  GridTableInit fill;
  fill.options = TableInit::RowList;
  table->InitTable(fill);
  // Row 1 is the instrument, below the heading; the notification reports the focused row.
  table->SetFocusCell(1, 0);

  table->NotifyTradeWindow();  // no trading window: nothing happens

  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  // The process id keeps the captions of test runs side by side apart.
  const std::string caption = "trade-" + std::to_string(getpid());
  // The peer inherits the descriptor under the same number, so passing the number is enough.
  const std::string env = std::string(kPeerEnv) + "=" + caption + ":" + std::to_string(pipeEnds[1]);
  suitepaths::ChildEnvironment envp({env});
  char exe[] = "/proc/self/exe";
  char* argv[] = {exe, nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, exe, nullptr, nullptr, argv, envp.Get()), 0);
  // While this copy stays open, reading would never see the end of the pipe if the peer died.
  close(pipeEnds[1]);
  ASSERT_EQ(ReadLine(pipeEnds[0]), "ready");
  trading.trade = FindWindow("TradeClientPeer", caption.c_str());
  ASSERT_NE(trading.trade, nullptr);

  table->NotifyTradeWindow();
  // The text is neither the name set above nor the raw code AU9999, but the display form of the
  // instrument.
  EXPECT_EQ(ReadLine(pipeEnds[0]), "0 Au99.99") << "the display name, without a terminating zero";

  // Posted, so the peer's own loop picks it up and ends; waitpid then collects the process.
  PostMessage(trading.trade, WM_CLOSE, 0, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  close(pipeEnds[0]);
}

}  // namespace
