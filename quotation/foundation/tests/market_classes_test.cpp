// Market classes of request heads, the class tables and server switching on
// a fake connection.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "quotation/foundation/stocks/MarketClasses.h"

namespace {

// Fakes for a connection, its holder and a manager let the server switching code run without a
// network. SwitchMarketServer asks the manager for the connection and holder of a class, then
// works on the connection's raw record, which the tests read back by byte offset, and on its
// connect and disconnect calls, noted in order. The other tests feed byte buffers and small tables
// to the class functions. Each test alters one buffer, table or fake step by step, so its checks
// depend on the order of the lines before them.
struct FakeConnection {
  unsigned char record[ConnectRecordField::Size] = {};
  bool session = true;
  std::vector<std::string> calls;
  bool HasSession() const { return session; }
  void Disconnect() {
    calls.push_back("disconnect");
    session = false;
  }
  void Connect() {
    calls.push_back("connect");
    session = true;
  }
  unsigned char* ConnectRecord() { return record; }
  std::string Text(int offset) const { return (const char*)record + offset; }
  uint16_t Word(int offset) const {
    // The record is a plain byte array, so the word is copied out and no alignment of the offset
    // is assumed.
    uint16_t value;
    memcpy(&value, record + offset, 2);
    return value;
  }
};

struct FakeHolder {
  bool usable = true;
  bool siteServer = true;
  int countdown = 0;
  int IsUsable(int) const { return usable; }
  void SetCountdown(int value) { countdown = value; }
  // Fills in the address alone. Answering 0 leaves the record untouched and tells the switch that
  // there is no server to go to.
  int LoadSiteServer(unsigned char* record, int marketClass) {
    if (!siteServer) return 0;
    strcpy((char*)record + ConnectRecordField::Address, "127.0.0.5");
    return 1;
  }
};

struct FakeManager {
  typedef FakeHolder Holder;
  FakeConnection connection;
  FakeHolder holder;
  // Class 8 is the one class with a connection. For the others the answer is null and *found is
  // not written, so a caller must test the connection before it uses the holder.
  FakeConnection* FindConnection(int marketClass, Holder** found) {
    if (marketClass != 8) return nullptr;
    *found = &holder;
    return &connection;
  }
};

// The record is zeroed first, so the texts not set here are empty; the test of partial records
// relies on that.
ServerRecord Server(const char* address, uint16_t port) {
  ServerRecord server{};
  strcpy(server.address, address);
  strcpy(server.firstText, "first");
  server.port = port;
  return server;
}

}  // namespace

TEST(MarketClasses, RequestHeadsCarryTheirClass) {
  unsigned char head[40] = {};
  head[3] = 0x0C;
  // The class sits above the two lowest bits of byte 3: 0x0C >> 2 is 3, while 2 >> 2 is 0 and
  // names no class.
  EXPECT_EQ(GetRequestMarketClass(head, 20), 3);
  head[3] = 2;
  EXPECT_EQ(GetRequestMarketClass(head, 20), -1);
  EXPECT_EQ(GetRequestMarketClass(head, 40), 0) << "no instrument names a class";
  // Without a class in byte 3 the instrument keys decide, by the high nibble of their type's upper
  // byte: 0x81 gives 8, and 0x42 twelve bytes further on gives 4.
  head[9] = 0x81;  // the first instrument of the gold market
  EXPECT_EQ(GetRequestMarketClass(head, 40), 8);
  head[9] = 0, head[21] = 0x42;  // an empty first key: the second names it
  EXPECT_EQ(GetRequestMarketClass(head, 40), 4);
  EXPECT_EQ(GetRequestMarketClass(head, 15), -1);
  head[0] = 0xFE, head[1] = 0x8F;  // a container
  EXPECT_EQ(GetRequestMarketClass(head, 40), -1);

  head[3] = 0x03;
  // 272 belongs to class 8, so 8 << 2 = 0x20 joins the low bits 0x03 that must survive. The
  // unknown 999 clears the class again, and a head of 27 bytes is too short to be changed.
  SetRequestMarketClass(head, 28, 272);
  EXPECT_EQ(head[3], 0x23);
  SetRequestMarketClass(head, 28, 999);
  EXPECT_EQ(head[3], 0x03);
  SetRequestMarketClass(head, 27, 272);
  EXPECT_EQ(head[3], 0x03);
}

TEST(MarketClasses, TablesOfCapabilitiesAndStates) {
  // Class -1 addresses the whole table. The tables outlive a test, so this one clears them at its
  // start and again near its end, where the state of class 4 must drop from 7 to 0 along with the
  // masks.
  SetMarketClassMask(-1, 0);
  EXPECT_EQ(IsMarketClassServed(2), 0);
  // Bits 0, 1, 2 and 16 do not make class 2 served; bit 3, set next, does.
  SetMarketClassMask(2, 0x10007);
  EXPECT_EQ(IsMarketClassServed(2), 0);
  SetMarketClassMask(2, 0x08);
  EXPECT_NE(IsMarketClassServed(2), 0);
  EXPECT_EQ(SetMarketClassMask(9, 0xFF), 0);
  EXPECT_EQ(IsMarketClassServed(9), 0);
  EXPECT_EQ(IsMarketClassServed(3), 0);  // class 3 has no capability bit
  EXPECT_EQ(SetMarketClassState(4, 7), 7);
  EXPECT_EQ(GetMarketClassState(4), 7);
  SetMarketClassMask(-1, 0);
  EXPECT_EQ(GetMarketClassState(4), 0);
  EXPECT_EQ(IsMarketClassServed(2), 0);
  EXPECT_EQ(GetCodeMarketClass(nullptr), -1);
  CodeInfo forex{};
  forex.type = 0x4200;
  EXPECT_EQ(GetCodeMarketClass(&forex), 4) << "the class is the code type's";
}

TEST(MarketClasses, SwitchingPointsTheConnectionAtAnotherServer) {
  FakeManager manager;
  ServerRecord server = Server("127.0.0.9", 8002);
  // The holder is usable, so no force is needed. The old session must be closed before the new one
  // opens, and the last argument ends up in the record's flags.
  SwitchMarketServer(manager, 8, false, &server, 0x40);
  EXPECT_EQ(manager.connection.calls, (std::vector<std::string>{"disconnect", "connect"}));
  EXPECT_EQ(manager.connection.Text(ConnectRecordField::Address), "127.0.0.9");
  EXPECT_EQ(manager.connection.Text(ConnectRecordField::FirstText), "first");
  EXPECT_EQ(manager.connection.Word(ConnectRecordField::Port), 8002);
  EXPECT_EQ(manager.connection.Word(ConnectRecordField::Flags), 0x40);
  EXPECT_EQ(manager.holder.countdown, 3);

  // Not usable and not forced: nothing happens; the site server otherwise.
  manager.connection.calls.clear();
  manager.holder.usable = false;
  SwitchMarketServer(manager, 8, false, nullptr, 0);
  EXPECT_TRUE(manager.connection.calls.empty());
  SwitchMarketServer(manager, 8, true, nullptr, 0);
  EXPECT_EQ(manager.connection.Text(ConnectRecordField::Address), "127.0.0.5");
  manager.connection.calls.clear();
  // With no server given and none to load, the forced switch still closes the session but does not
  // open another.
  manager.holder.siteServer = false;
  SwitchMarketServer(manager, 8, true, nullptr, 0);
  EXPECT_EQ(manager.connection.calls, (std::vector<std::string>{"disconnect"}));
  SwitchMarketServer(manager, 3, true, &server, 0);  // no connection for the class

  // Applying a record keeps the fields it leaves empty.
  FakeConnection connection;
  strcpy((char*)connection.record + ConnectRecordField::SecondText, "kept");
  ServerRecord partial = Server("", 0);
  ApplyServerRecord(&connection, &partial);
  EXPECT_EQ(connection.Text(ConnectRecordField::SecondText), "kept");
  EXPECT_EQ(connection.Text(ConnectRecordField::FirstText), "first");
  // The fake's record starts zeroed, so the 100 is written by ApplyServerRecord itself.
  EXPECT_EQ(connection.Word(ConnectRecordField::Retry), 100);
  EXPECT_EQ(connection.calls, (std::vector<std::string>{"disconnect", "connect"}));
  // A null pointer gives the template nothing to deduce its type from, hence the explicit
  // argument. The call passes by returning without touching a connection.
  ApplyServerRecord<FakeConnection>(nullptr, &partial);
}
