// Helpers of the simulated servers' tests: a child process running tradesrv
// (or quotesrv), a raw loopback client and the client-side envelopes, written
// with libcrypto and zlib directly so that they do not share code with the
// servers.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "platform/base/tests/temp_folder.h"
#include <vector>

namespace simtest {

// A fresh folder below the system's temporary folder, removed at the end.
class TempDir {
 public:
  TempDir() : folder_("simtest") {}
  const std::string& path() const { return folder_.path(); }
  std::string operator/(const std::string& name) const { return folder_ / name; }

 private:
  suitepaths::TempFolder folder_;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
// Runs make-certs.sh into dir; false when openssl failed.
bool MakeCerts(const std::string& dir);

// tradesrv as a child: commands go to its stdin, answers come from stdout.
class Server {
 public:
  Server() = default;
  ~Server();
  // Starts with --port 0 and the given extra arguments; waits for "PORT n".
  // `program` is the server of the build's bin folder to run.
  bool Start(const std::vector<std::string>& args, const std::string& program = "tradesrv");
  std::string Cmd(const std::string& line);  // one control command, its answer line
  int Stop();                                // SIGTERM; exit status (-1 when killed)
  int port() const { return port_; }
  int controlPort() const { return cport_; }
  pid_t pid() const { return pid_; }

 private:
  std::string ReadLine(int timeoutMs);
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  std::string buf_;
  int port_ = 0, cport_ = 0;
};

// Raw socket client.
int Dial(int port);  // -1 with errno on failure
bool SendAll(int fd, const std::string& bytes);
// Reads until the peer closes or the timeout passes; *closed tells which.
std::string ReadUntilClose(int fd, int timeoutMs, bool* closed = nullptr);
// One length-framed frame; false on close, timeout or a bad length.
bool ReadFrame(int fd, int timeoutMs, std::string* frame);
// One frame of the quote protocol ("2010", a 32-bit little-endian length, the
// payload): its payload; false on close, timeout or a bad frame.
bool ReadQuoteFrame(int fd, int timeoutMs, std::string* payload);

std::string Len8(std::size_t n);
// A trade request: 8 digits, the 64-character header, "#k=v#..." pairs.
std::string TradeRequest(const std::string& code, const std::string& seq, const std::string& user,
                         const std::map<std::string, std::string>& pairs);

// Parsed trade reply.
struct Reply {
  std::string code;  // 8 characters at offset 52
  std::string userId, branchId, transCode, seq;
  std::map<std::string, std::string> pairs;
};
bool ParseReply(const std::string& pkt, Reply* r);

// Client envelopes.
bool RsaEncryptForServer(const std::string& certPem, const std::string& plain, std::string* out);
bool RsaDecryptWithPfx(const std::string& pfx, const std::string& pass, const std::string& in, std::string* out);
bool Des3(bool enc, const std::string& in, std::string* out, const std::string& key = "581930617085246391570863",
          const std::string& iv = "90715268");
// Inflates gzip data into at most `bound` bytes; false on any zlib error or
// when the data would not fit.
bool Gunzip(const std::string& in, std::size_t bound, std::string* out);

// Wraps a request for an interface (1..4); for 2 and 4 `id` is the session id
// or the risk id. certDir holds server.crt for interface 1.
std::string WrapRequest(int iface, const std::string& req, const std::string& id, const std::string& certDir);
// Unwraps a reply frame of interface 1..4; idLen is the own id's length
// (2, 3: session id; 4: risk id). *wrap receives rsa, gzip, des, des3 or plain.
bool UnwrapReply(int iface, const std::string& frame, std::size_t idLen, const std::string& certDir, std::string* pkt,
                 std::string* wrap);

// Broadcast side: a pair frame, and the pairs of one.
std::string PairFrame(const std::string& pairs);
std::map<std::string, std::string> FramePairs(const std::string& frame);

// Lines of a text holding a needle, and their count.
std::string Grep(const std::string& text, const std::string& needle);  // lines holding needle
int CountLines(const std::string& text, const std::string& needle);

// The MD5 of a text in lower-case hex, as the login takes passwords.
std::string Md5(const std::string& text);
// A value of tradesrv's state line ("OK user=demo01 bal=... posi=...").
std::string Field(const std::string& state, const std::string& key);

}  // namespace simtest
