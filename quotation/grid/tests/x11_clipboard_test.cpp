// The grid's clipboard on a private X server: what a grid copies is the
// CLIPBOARD selection another X client reads, and what another client holds
// there a grid pastes. The other client is a connection of the test's own,
// served on a thread of its own while the test's thread runs the grid.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "quotation/grid/QVGridTable.h"
#include "support.h"
// after the test framework: Xlib defines names such as None and Bool
#include "xserver.h"
#include <X11/Xatom.h>

namespace {

class SelectionPeer {
 public:
  explicit SelectionPeer(const std::string& display) {
    m_dpy = XOpenDisplay(display.c_str());
    if (!m_dpy) return;
    m_window = XCreateSimpleWindow(m_dpy, DefaultRootWindow(m_dpy), 0, 0, 1, 1, 0, 0, 0);
    m_clipboard = XInternAtom(m_dpy, "CLIPBOARD", False);
    m_utf8 = XInternAtom(m_dpy, "UTF8_STRING", False);
    m_property = XInternAtom(m_dpy, "PEER_TEXT", False);
  }
  ~SelectionPeer() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_dpy) XCloseDisplay(m_dpy);
  }
  bool Ready() const { return m_dpy != nullptr; }

  // The selection's text as UTF-8, asked for on the peer's thread while
  // the test's thread pumps its messages (5 seconds at most).
  std::string Read() {
    std::string text = "<no answer>";
    std::atomic<bool> done{false};
    std::thread reader([&] {
      XConvertSelection(m_dpy, m_clipboard, m_utf8, m_property, m_window, CurrentTime);
      XFlush(m_dpy);
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      XEvent ev;
      while (std::chrono::steady_clock::now() < until) {
        if (XCheckTypedWindowEvent(m_dpy, m_window, SelectionNotify, &ev)) {
          text = ev.xselection.property == None ? "<refused>" : Property();
          break;
        }
        usleep(2000);
      }
      done = true;
    });
    while (!done) platform::test::PumpFor(10);
    reader.join();
    return text;
  }

  // Owns the selection with the text and answers every request for it
  // until the peer goes.
  void Hold(const std::string& utf8) {
    XSetSelectionOwner(m_dpy, m_clipboard, m_window, CurrentTime);
    // A round trip: the server has made the peer the owner before the
    // grid's own connection asks who owns the selection.
    XSync(m_dpy, False);
    m_thread = std::thread([this, utf8] {
      while (!m_stop) {
        while (XPending(m_dpy)) {
          XEvent ev;
          XNextEvent(m_dpy, &ev);
          if (ev.type != SelectionRequest) continue;
          const XSelectionRequestEvent& request = ev.xselectionrequest;
          XSelectionEvent reply{};
          reply.type = SelectionNotify;
          reply.requestor = request.requestor;
          reply.selection = request.selection;
          reply.target = request.target;
          reply.time = request.time;
          reply.property = None;
          if (request.target == m_utf8) {
            XChangeProperty(m_dpy, request.requestor, request.property, m_utf8, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
            reply.property = request.property;
          }
          XSendEvent(m_dpy, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
          XFlush(m_dpy);
        }
        usleep(1000);
      }
    });
  }

 private:
  std::string Property() {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, rest = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(m_dpy, m_window, m_property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &items,
                           &rest, &data) == Success &&
        data) {
      text.assign(reinterpret_cast<const char*>(data), items);
      XFree(data);
    }
    return text;
  }

  Display* m_dpy = nullptr;
  Window m_window = 0;
  Atom m_clipboard = 0, m_utf8 = 0, m_property = 0;
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
};

class GridClipboardX : public xtest::ServerSuite {};

TEST_F(GridClipboardX, ACopiedInstrumentIsTheSelectionOtherClientsRead) {
  TestLook look;
  HostWindow host;
  CQVGridTable* table = new CQVGridTable;
  table->AddColumn(ColumnId::Name);
  table->AddColumn(ColumnId::Price);
  ASSERT_NE(0u, table->Create(CRect(0, 0, 300, 200), &host, 0));
  GridTableInit setup;
  setup.rows = 1;
  table->InitTable(setup);
  StockUserInfo stock;
  stock.codeInfo.type = 0x1100;
  std::memcpy(stock.codeInfo.code, "600001", 6);
  CArray<StockUserInfo*, StockUserInfo*> list;
  list.Add(&stock);
  table->SetRowStocks(list);
  GridTableInit rows;
  rows.options = TableInit::RowList;
  table->InitTable(rows);
  table->SetFocusCell(1, 1);
  ASSERT_EQ(1, table->CopyTextFromGrid());

  SelectionPeer peer(server->Name());
  ASSERT_TRUE(peer.Ready());
  EXPECT_EQ("600001", peer.Read()) << "the code, without the key's binary bytes";
  // The key stays in the program's own format.
  ASSERT_TRUE(::OpenClipboard(nullptr));
  EXPECT_NE(nullptr, ::GetClipboardData(::RegisterClipboardFormat(kCodeInfoClipboardFormat)));
  ::CloseClipboard();
}

TEST_F(GridClipboardX, TextAnotherClientHoldsIsPastedIntoTheCells) {
  TestLook look;
  HostWindow host;
  CQVGridCtrl* grid = new CQVGridCtrl(4, 3, 1, 1);
  ASSERT_NE(0u, grid->Create(CRect(0, 0, 300, 200), &host, 0));
  grid->SetStyleBits(GridStyle::Editable, 0);
  grid->SetFocusCell(1, 1);
  SelectionPeer peer(server->Name());
  ASSERT_TRUE(peer.Ready());
  peer.Hold(u8"黄金\t白银\n+1.5");
  ASSERT_TRUE(::IsClipboardFormatAvailable(CF_TEXT));
  grid->OnEditPaste();
  EXPECT_STREQ("黄金", grid->GetItemText(1, 1)) << "UTF-8 from the other client, GBK in the cells";
  EXPECT_STREQ("白银", grid->GetItemText(1, 2));
  EXPECT_STREQ("+1.5", grid->GetItemText(2, 1));
  ASSERT_TRUE(::OpenClipboard(nullptr));
  EXPECT_EQ(nullptr, ::GetClipboardData(::RegisterClipboardFormat(kCodeInfoClipboardFormat)))
      << "another client's copy replaces the program's own";
  ::CloseClipboard();
}

}  // namespace
