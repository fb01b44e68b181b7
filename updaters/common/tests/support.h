#pragma once
// Helpers of the updaters' tests: an nginx on loopback serving a folder
// (with byte ranges, and a compressed folder), a program folder laid out
// for the updaters, and small file helpers.
#include <string>
#include <vector>

#include "tradeapi/tests/support.h"  // the loopback helpers of the trading API's tests

namespace updtest {

using testsupport::TempDir;

// nginx serving `root` on 127.0.0.1; "/gz/" is served gzip-compressed
// (and so chunked). Its port is held by the object from its making (nginx
// cannot pick one itself and name it), so that no other program takes it
// before nginx listens there.
class Nginx {
 public:
  // With a certificate and key (PEM files) it speaks TLS only.
  bool Start(const std::string& root, const std::string& tlsCertificate = "", const std::string& tlsKey = "");
  int Port() const { return m_port; }
  std::string Url(const std::string& path = "/") const;
  std::string AccessLog() const;
  // The access log once it holds `line` (nginx writes a request's line after
  // its answer has gone out), or as it is after `timeoutMs`.
  std::string AccessLogWith(const std::string& line, int timeoutMs = 5000) const;

 private:
  TempDir m_dir;
  testsupport::RefusingPort m_hold{true};
  testsupport::Child m_child;
  int m_port = 0;
  bool m_tls = false;
};

// "openssl s_server" on 127.0.0.1 with a certificate and key (PEM files).
// Once a client has made the TLS handshake, it sends what Send was given
// and nothing else, whatever the client asks: an answer cut short and then
// silence. It serves one client.
class TlsPeer {
 public:
  TlsPeer() {}
  ~TlsPeer();
  TlsPeer(const TlsPeer&) = delete;
  TlsPeer& operator=(const TlsPeer&) = delete;
  // Returns once the server accepts connections; false when it did not start.
  bool Start(const std::string& certificate, const std::string& key);
  int Port() const { return m_port; }
  bool Send(const std::string& bytes);

 private:
  int m_pid = -1;
  int m_input = -1, m_output = -1;
  int m_port = 0;
};

// A CA and a certificate it signed for 127.0.0.1 (and for `name` when one
// is given), made by openssl in `folder`: ca.pem, server.pem, server.key.
// False when openssl failed.
bool MakeTlsFiles(const std::string& folder, const std::string& name = "");
// An Ed25519 key pair made by openssl in `folder` (key.pem, key.pub) and
// the detached signature of a file with it (the 64 bytes).
bool MakeSigningKey(const std::string& folder);
std::string SignFile(const std::string& folder, const std::string& file);

// The Windows form of a native path ("/tmp/x/" gives "\tmp\x\").
std::string Win(const std::string& native);
bool MakeFolders(const std::string& native);
std::string Bytes(size_t n, unsigned seed);  // deterministic binary content
std::string Md5(const std::string& bytes);
// Path of a program built beside the test program.
std::string BuiltProgram(const std::string& name);
// Copies a file keeping its mode.
bool CopyProgram(const std::string& from, const std::string& to);
// The lines the fake clients write to their pipe (FAKE_CLIENT_NOTIFY is
// set for every program started while this object lives).
class ClientNotes {
 public:
  ClientNotes();
  ~ClientNotes();
  // The next line, or "" when none comes within `timeoutMs`.
  std::string Next(int timeoutMs = 20000);

 private:
  TempDir m_dir;
  int m_read = -1, m_keepOpen = -1;
  std::string m_pending;
};

// Runs a program with arguments to its end; its exit code (-1 when it did
// not end normally).
int RunProgram(const std::string& path, const std::vector<std::string>& arguments);

// Ends (SIGKILL) every process whose program lies in the folder (native
// path), such as programs the updaters started.
void EndProgramsIn(const std::string& folder);

// Lines of a text file.
std::vector<std::string> Lines(const std::string& path);

}  // namespace updtest
