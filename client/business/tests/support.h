#pragma once
// Helpers of the business data layer's tests: a program folder of the test's
// own, the client log, nested values from their text, the simulated trading
// server with a direct login through the real trading library, and a test
// run again in a process of its own.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "client/messages/MsgLogin.h"
#include "peers.h"
#include "tradeapi/NestedMsg.h"

// Gives the stop-settings stand-in an instrument's settings (the control is
// defined with the stand-in).
struct StopPLInstSetting;
void GiveStopPLStandInSetting(const StopPLInstSetting& setting);

namespace businesstest {

// While it lives, the configuration's paths point into a program folder: a
// fresh one, or the one given.
class ProgramFolderScope {
public:
    ProgramFolderScope();
    explicit ProgramFolderScope(const std::string& folder);
    ~ProgramFolderScope();
    ProgramFolderScope(const ProgramFolderScope&) = delete;
    ProgramFolderScope& operator=(const ProgramFolderScope&) = delete;

    const std::string& Path() const { return m_path; }  // ends with "/"
    // The server-table cache file's text.
    std::string ServerData() const;
    void WriteServerData(const std::string& text) const;

private:
    testsupport::TempDir m_dir;
    std::string m_path;
    std::string m_previous;
};

ArrayListMsg ParseList(const std::string& text);
HashtableMsg ParseTable(const std::string& text);

// The client log, opened once into a temporary folder: the position of its
// end, and what was written after a position.
std::size_t LogMark();
std::string LogSince(std::size_t mark);

// The trading server on loopback with an answer folder of its own, and the
// client's authentication and login to it.
class SimServer {
public:
    bool Start();
    // The answer file of a transaction code; an empty text removes it (the
    // server then refuses the code).
    void Answer(const std::string& code, const std::string& text);
    // Result of the login road; the answer in `login`.
    int Login(RspLogin& login, const std::string& user = "u01");
    // The request lines the server logged for a code, in order.
    std::vector<std::string> Requests(const std::string& code) const;
    std::string Log() const { return m_server.Log(); }

private:
    testsupport::TempDir m_data;
    testsupport::TradeServer m_server;
};

// A test with a program folder of its own and a client logged in to a
// simulated trading server (the login answer in `login`).
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override;
    ProgramFolderScope folder;
    SimServer server;
    RspLogin login;
};

// Runs this test program again for the tests matching `filter`, with the
// environment variable `marker` set to `value`; true when they passed.
bool RunInOwnProcess(const std::string& filter, const std::string& marker, const std::string& value);

}  // namespace businesstest
