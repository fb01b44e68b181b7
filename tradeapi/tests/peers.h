#pragma once
// Real peers started by the tests on loopback: the project's trading server
// and the Debian proxies. Each object starts its program on a port the
// program itself holds (never one another program took after it was named)
// and stops it when destroyed.
#include <string>
#include <vector>

#include "support.h"

namespace testsupport {

// Certificates of the authentication envelope, made once per test program
// with the trading server's script (openssl, 1024-bit RSA).
const std::string& CertFolder();  // ends in "/"; empty when they cannot be made

// Folder of the running test program (where the suite's programs are built).
std::string ProgramFolder();

// The "cert" folder of the program folder, where the trading library reads
// the client's certificates; filled from CertFolder when missing (copied into
// a sibling folder and renamed into place, so that test programs running side
// by side agree on one set). Ends in "/".
std::string ProgramCertFolder();

// Runs the tests of the filter in a fresh process of this test program with
// `marker`=`value` in its environment; true when that process passed.
bool RunInOwnProcess(const std::string& filter, const std::string& marker, const std::string& value = "1");

class TradeServer {
 public:
  // Extra command-line arguments; the data folder holds answer files.
  bool Start(const std::vector<std::string>& extra, const std::string& dataDir);
  int Port() const { return m_port; }
  std::string Log() const;
  static std::string Binary();

 private:
  TempDir m_dir;
  Child m_child;
  int m_port = 0;
};

class HttpProxy {  // tinyproxy
 public:
  bool Start(const std::string& user = "", const std::string& password = "");
  int Port() const { return m_port; }

 private:
  TempDir m_dir;
  Child m_child;
  int m_port = 0;
};

class Socks5Proxy {  // microsocks
 public:
  bool Start(const std::string& user = "", const std::string& password = "");
  int Port() const { return m_port; }

 private:
  TempDir m_dir;
  Child m_child;
  int m_port = 0;
};

class Socks4Proxy {  // dante
 public:
  ~Socks4Proxy();
  // Connections to `blockedPort` on 127.0.0.1 are refused by rule.
  bool Start(int blockedPort = 0);
  // SOCKS5 only, with the user name and password method. dante checks the
  // pair against the system's accounts, so a system user of that password is
  // made for the proxy's life (as root only; false otherwise, with the reason
  // in Why()). The user name is `user` followed by the process id.
  bool StartWithUser(const std::string& user, const std::string& password);
  int Port() const { return m_port; }
  const std::string& User() const { return m_user; }
  const std::string& Why() const { return m_why; }

 private:
  bool Run(const std::string& method, int blockedPort);
  TempDir m_dir;
  Child m_child;
  int m_port = 0;
  std::string m_user, m_why;
};

}  // namespace testsupport
