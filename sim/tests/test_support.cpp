/*
 * Runs a server program as a child process and plays its client. Server::Start forks the child and
 * learns its port, which Dial needs; Cmd and Stop then use the same child. A request takes shape
 * in TradeRequest, gets its envelope in WrapRequest and leaves through SendAll; the answer comes
 * back through ReadFrame, UnwrapReply and ParseReply. Apart from quote frames, a frame starts with
 * eight decimal digits that count the bytes after them. The timed reads fix their deadline once on
 * entry, so data that trickles in cannot stretch a timeout.
 */
#include "sim/tests/test_support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <zlib.h>

#include "platform/base/tests/suite_paths.h"

namespace simtest {

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << bytes;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool MakeCerts(const std::string& dir) {
  // The single quotes keep spaces in either path from splitting the shell's arguments; a path that
  // itself holds a single quote would end the quoting early.
  std::string cmd = "sh '" + suitepaths::SourceDir() + "/sim/tradesrv/make-certs.sh' '" + dir + "'";
  return std::system(cmd.c_str()) == 0;
}

Server::~Server() {
  // The guard matters: kill with pid -1 would signal all processes the user may signal. Waiting
  // after SIGKILL reaps the child, so no zombie outlives the test.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (in_ >= 0) ::close(in_);
  if (out_ >= 0) ::close(out_);
}

// Call it once per object, since pid_, in_ and out_ describe a single child. A failed fork needs
// no branch of its own: with the parent's copy of the write end closed, ReadLine meets end of file
// and Start returns false.
bool Server::Start(const std::vector<std::string>& args, const std::string& program) {
  int pin[2], pout[2];
  // With O_CLOEXEC the child keeps only the dup2 copies on 0 and 1, which do not inherit the flag.
  // Otherwise it would hold the write end of its own stdin and never see end of file there.
  if (::pipe2(pin, O_CLOEXEC) || ::pipe2(pout, O_CLOEXEC)) return false;
  std::vector<std::string> argv = {suitepaths::BinaryDir() + "/bin/" + program, "--port", "0"};
  argv.insert(argv.end(), args.begin(), args.end());
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(pin[0], 0);
    ::dup2(pout[1], 1);
    std::vector<char*> av;
    for (auto& a : argv) av.push_back(const_cast<char*>(a.c_str()));
    // execv finds the end of the argument list by this null pointer.
    av.push_back(nullptr);
    ::execv(av[0], av.data());
    ::_exit(127);
  }
  ::close(pin[0]);
  ::close(pout[1]);
  in_ = pin[1];
  out_ = pout[0];
  for (;;) {
    std::string l = ReadLine(10000);
    // Empty means ten seconds without a line, a blank line, or a closed stdout, as when execv
    // failed and the child left with 127. The pid stays set, so the destructor still reaps the
    // child.
    if (l.empty()) return false;
    // The control port must be announced before the PORT line, because that line ends the loop; a
    // later CONTROL line would stay unread and be returned as the answer to the first Cmd.
    if (l.compare(0, 8, "CONTROL ") == 0) cport_ = std::atoi(l.c_str() + 8);
    if (l.compare(0, 5, "PORT ") == 0) {
      port_ = std::atoi(l.c_str() + 5);
      return port_ > 0;
    }
  }
}

// Returns one line without its newline and keeps whatever was read beyond it in buf_ for the next
// call. A blank line, a timeout and a closed pipe all look alike to the caller: an empty string.
std::string Server::ReadLine(int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // The buffer is searched before the clock is checked, so a line that has already arrived is
    // returned even when no time is left.
    std::size_t nl = buf_.find('\n');
    if (nl != std::string::npos) {
      std::string l = buf_.substr(0, nl);
      buf_.erase(0, nl + 1);
      return l;
    }
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
    if (left <= 0) return std::string();
    pollfd p{out_, POLLIN, 0};
    // A timeout and an interrupting signal both return to the top, where the remaining time is
    // worked out again and ends the loop.
    if (::poll(&p, 1, left) <= 0) continue;
    char b[4096];
    ssize_t k = ::read(out_, b, sizeof b);
    if (k <= 0) return std::string();
    buf_.append(b, static_cast<std::size_t>(k));
  }
}

// Answers are matched to commands by order alone. If one arrives after the 60 seconds, the next
// call returns it as its own answer.
std::string Server::Cmd(const std::string& line) {
  std::string l = line + "\n";
  if (::write(in_, l.data(), l.size()) != static_cast<ssize_t>(l.size())) return "ERR write";
  return ReadLine(60000);
}

int Server::Stop() {
  if (pid_ <= 0) return -1;
  ::kill(pid_, SIGTERM);
  int st = 0;
  // 100 polls 50 ms apart give the child about 5 seconds to leave by itself before SIGKILL.
  for (int i = 0; i < 100; ++i) {
    pid_t r = ::waitpid(pid_, &st, WNOHANG);
    if (r == pid_) {
      // The pid is reaped and may be reused by the system, so it is forgotten here to keep the
      // destructor from killing a stranger.
      pid_ = -1;
      return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, &st, 0);
  pid_ = -1;
  return -2;  // did not stop within 5 seconds
}

int Dial(int port) {
  int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    // close may overwrite errno, and callers read the reason of the failed connect from it.
    int e = errno;
    ::close(s);
    errno = e;
    return -1;
  }
  return s;
}

bool SendAll(int fd, const std::string& b) {
  std::size_t off = 0;
  while (off < b.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it SIGPIPE
    // would end the whole test process. send may take only part of the data, hence the loop.
    ssize_t k = ::send(fd, b.data() + off, b.size() - off, MSG_NOSIGNAL);
    if (k <= 0) return false;
    off += static_cast<std::size_t>(k);
  }
  return true;
}

// Appends exactly n bytes to *out, keeping what it already holds. The string is grown beforehand,
// so after a failure it still has its full new length, with zero bytes where nothing arrived.
static bool ReadN(int fd, std::size_t n, int timeoutMs, std::string* out) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::size_t start = out->size();
  out->resize(start + n);
  std::size_t got = 0;
  while (got < n) {
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, left) <= 0) continue;
    ssize_t k = ::recv(fd, &(*out)[start + got], n - got, 0);
    if (k <= 0) return false;
    got += static_cast<std::size_t>(k);
  }
  return true;
}

// Returns the bytes received so far in either case; only *closed separates a finished connection
// from a timeout. A receive error counts as closed too.
std::string ReadUntilClose(int fd, int timeoutMs, bool* closed) {
  std::string out;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  if (closed) *closed = false;
  for (;;) {
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
    if (left <= 0) return out;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, left) <= 0) continue;
    char b[65536];
    ssize_t k = ::recv(fd, b, sizeof b, 0);
    if (k <= 0) {
      if (closed) *closed = true;
      return out;
    }
    out.append(b, static_cast<std::size_t>(k));
  }
}

// *frame keeps the eight digits in front of the body, as UnwrapReply and ParseReply expect. Prefix
// and body each get their own timeoutMs, so a call can last up to twice that.
bool ReadFrame(int fd, int timeoutMs, std::string* frame) {
  frame->clear();
  if (!ReadN(fd, 8, timeoutMs, frame)) return false;
  for (char c : *frame)
    if (c < '0' || c > '9') return false;
  std::size_t n = std::strtoul(frame->c_str(), nullptr, 10);
  // The limit of 80 MiB includes the prefix and is checked before ReadN allocates the body. An
  // empty body is refused here, while ReadQuoteFrame accepts one.
  if (n == 0 || n + 8 > 83886080) return false;
  return ReadN(fd, n, timeoutMs, frame);
}

bool ReadQuoteFrame(int fd, int timeoutMs, std::string* payload) {
  std::string head;
  if (!ReadN(fd, 8, timeoutMs, &head) || head.compare(0, 4, "2010") != 0) return false;
  uint32_t n = 0;
  // Goes from the highest byte down: 2C 01 00 00 gives 0, 0, 1, then 1 * 256 + 44 = 300. The cast
  // stops bytes from 80 hex upward from being sign-extended.
  for (int i = 3; i >= 0; --i) n = n << 8 | static_cast<unsigned char>(head[4 + i]);
  if (n > 83886080) return false;
  payload->clear();
  return ReadN(fd, n, timeoutMs, payload);
}

std::string Len8(std::size_t n) {
  char b[32];
  std::snprintf(b, sizeof b, "%08zu", n);
  return b;
}

// Cuts a longer value to its first w characters, so the header keeps its fixed offsets. `left`
// puts the value first and the spaces after it; Pad("7", 4, false) gives three spaces and the 7.
static std::string Pad(const std::string& s, std::size_t w, bool left) {
  std::string v = s.substr(0, w);
  return left ? v + std::string(w - v.size(), ' ') : std::string(w - v.size(), ' ') + v;
}

std::string TradeRequest(const std::string& code, const std::string& seq, const std::string& user,
                         const std::map<std::string, std::string>& pairs) {
  // The widths 8+1+4+1+2+2+10+4+12+10+10 add up to 64, and ParseReply cuts replies at the same
  // offsets. Changing one width shifts all later fields.
  std::string h = Pad(seq, 8, false) + "1" + Pad(code, 4, false) + "1" + "22" + "2 " + Pad(user, 10, true) + "    " +
                  std::string(12, ' ') + std::string(10, ' ') + std::string(10, ' ');
  std::string body = "#";
  for (auto& kv : pairs) body += kv.first + "=" + kv.second + "#";
  return Len8(h.size() + body.size()) + h + body;
}

// Fields without '=' are dropped, which also disposes of the empty ones around outer '#' signs:
// "#a=1#b=2#" gives a and b. Only the first '=' splits, and a repeated key keeps its last value.
static std::map<std::string, std::string> SplitPairs(const std::string& text) {
  std::map<std::string, std::string> m;
  std::size_t i = 0;
  while (i <= text.size()) {
    std::size_t j = text.find('#', i);
    if (j == std::string::npos) j = text.size();
    std::string field = text.substr(i, j - i);
    std::size_t eq = field.find('=');
    if (eq != std::string::npos) m[field.substr(0, eq)] = field.substr(eq + 1);
    i = j + 1;
  }
  return m;
}

bool ParseReply(const std::string& p, Reply* r) {
  // 8 length digits plus the 64-character header; this check also keeps the substr calls below in
  // range. The fields keep their padding spaces.
  if (p.size() < 72) return false;
  if (std::strtoul(p.substr(0, 8).c_str(), nullptr, 10) + 8 != p.size()) return false;
  r->seq = p.substr(8, 8);
  r->transCode = p.substr(17, 4);
  r->userId = p.substr(26, 10);
  r->branchId = p.substr(40, 12);
  r->code = p.substr(52, 8);
  r->pairs = SplitPairs(p.substr(72));
  return true;
}

namespace {
struct CtxFree {
  void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
// RSA handles one block at a time, so the input is cut into pieces of `block` bytes and the
// results are joined. Encrypting 250 bytes by 100 takes three rounds of 100, 100 and 50. Empty
// input succeeds with empty output.
bool RsaRun(EVP_PKEY* k, bool enc, const std::string& in, std::size_t block, std::string* out) {
  std::unique_ptr<EVP_PKEY_CTX, CtxFree> ctx(EVP_PKEY_CTX_new(k, nullptr));
  if (!ctx || (enc ? EVP_PKEY_encrypt_init(ctx.get()) : EVP_PKEY_decrypt_init(ctx.get())) <= 0 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0)
    return false;
  out->clear();
  unsigned char buf[512];
  for (std::size_t off = 0; off < in.size(); off += block) {
    // ol is both the room offered and the length returned, so it has to be set again for each
    // block.
    std::size_t n = std::min(block, in.size() - off), ol = sizeof buf;
    auto* src = reinterpret_cast<const unsigned char*>(in.data() + off);
    if ((enc ? EVP_PKEY_encrypt(ctx.get(), buf, &ol, src, n) : EVP_PKEY_decrypt(ctx.get(), buf, &ol, src, n)) <= 0)
      return false;
    out->append(reinterpret_cast<char*>(buf), ol);
  }
  return true;
}
}  // namespace

// certPem is the path of a PEM file, not its text.
bool RsaEncryptForServer(const std::string& certPem, const std::string& plain, std::string* out) {
  std::FILE* f = std::fopen(certPem.c_str(), "rb");
  if (!f) return false;
  X509* x = PEM_read_X509(f, nullptr, nullptr, nullptr);
  std::fclose(f);
  if (!x) return false;
  EVP_PKEY* k = X509_get_pubkey(x);
  X509_free(x);
  // PKCS #1 padding needs 11 bytes, so pieces of 100 fit a 1024-bit key, which takes at most 117.
  bool ok = k && RsaRun(k, true, plain, 100, out);
  EVP_PKEY_free(k);
  return ok;
}

bool RsaDecryptWithPfx(const std::string& pfx, const std::string& pass, const std::string& in, std::string* out) {
  std::FILE* f = std::fopen(pfx.c_str(), "rb");
  if (!f) return false;
  PKCS12* p12 = d2i_PKCS12_fp(f, nullptr);
  std::fclose(f);
  if (!p12) return false;
  EVP_PKEY* k = nullptr;
  X509* cert = nullptr;
  // The checks run left to right, so RsaRun sees only a parsed RSA key. It reads blocks of 128
  // bytes, the ciphertext size of a 1024-bit key.
  bool ok = PKCS12_parse(p12, pass.c_str(), &k, &cert, nullptr) == 1 && k && EVP_PKEY_get_base_id(k) == EVP_PKEY_RSA &&
            RsaRun(k, false, in, 128, out);
  EVP_PKEY_free(k);
  X509_free(cert);
  PKCS12_free(p12);
  return ok;
}

// OpenSSL takes key and iv as bare pointers, so they must hold at least 24 and 8 bytes. Encryption
// always pads: 100 bytes become 104, and 8 become 16. On failure *out is left unchanged.
bool Des3(bool enc, const std::string& in, std::string* out, const std::string& key, const std::string& iv) {
  EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
  std::vector<unsigned char> b(in.size() + 16);
  int a = 0, z = 0;
  bool ok = EVP_CipherInit_ex(c, EVP_des_ede3_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                              reinterpret_cast<const unsigned char*>(iv.data()), enc) == 1 &&
            EVP_CipherUpdate(c, b.data(), &a, reinterpret_cast<const unsigned char*>(in.data()),
                             static_cast<int>(in.size())) == 1 &&
            EVP_CipherFinal_ex(c, b.data() + a, &z) == 1;
  EVP_CIPHER_CTX_free(c);
  if (ok) out->assign(reinterpret_cast<char*>(b.data()), static_cast<std::size_t>(a + z));
  return ok;
}

bool Gunzip(const std::string& in, std::size_t bound, std::string* out) {
  z_stream z{};
  // 31 is the largest window, 15, plus 16, which makes zlib expect a gzip header and trailer.
  if (inflateInit2(&z, 31) != Z_OK) return false;
  out->assign(bound, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(&(*out)[0]);
  z.avail_out = static_cast<uInt>(bound);
  // Z_FINISH asks for everything in one call, so data larger than `bound` ends with something
  // other than Z_STREAM_END and the result is false.
  int r = inflate(&z, Z_FINISH);
  std::size_t n = bound - z.avail_out;
  inflateEnd(&z);
  out->resize(n);
  return r == Z_STREAM_END;
}

// Interface 1 encrypts the request without its length digits; 2 and 4 encrypt it whole and put "2"
// and the id in front. With a 10-character id, a 100-byte request becomes 104 encrypted bytes and
// the prefix reads 00000115. An empty result means the RSA step failed.
std::string WrapRequest(int iface, const std::string& req, const std::string& id, const std::string& certDir) {
  if (iface == 1) {
    std::string ct;
    if (!RsaEncryptForServer(certDir + "/server.crt", req.substr(8), &ct)) return std::string();
    return Len8(ct.size()) + ct;
  }
  if (iface == 2 || iface == 4) {
    std::string ct;
    Des3(true, req, &ct);
    return Len8(1 + id.size() + ct.size()) + "2" + id + ct;
  }
  return req;
}

bool UnwrapReply(int iface, const std::string& frame, std::size_t idLen, const std::string& certDir, std::string* pkt,
                 std::string* wrap) {
  if (frame.size() < 9) return false;
  if (iface == 1) {
    std::string plain;
    *wrap = "rsa";
    if (!RsaDecryptWithPfx(certDir + "/client.pfx", "907150", frame.substr(8), &plain)) return false;
    *pkt = Len8(plain.size()) + plain;
    return true;
  }
  // The kind is a raw byte of value 1 to 3, not a digit character, so a plain packet with text at
  // this offset falls through to the default.
  switch (frame[8]) {
    case 1:
      *wrap = "gzip";
      // Output is capped at 50 times the frame size; data that expands further makes the call
      // fail.
      return Gunzip(frame.substr(9), 50 * frame.size(), pkt);
    case 2:
    case 3:
      *wrap = frame[8] == 2 ? "des" : "des3";
      if (frame.size() < 9 + idLen) return false;
      return Des3(false, frame.substr(9 + idLen), pkt);
    default:
      *wrap = "plain";
      *pkt = frame;
      return true;
  }
}

std::string PairFrame(const std::string& pairs) { return Len8(pairs.size()) + pairs; }

// The eight prefix characters are skipped without being compared to the real length.
std::map<std::string, std::string> FramePairs(const std::string& frame) {
  return frame.size() < 8 ? std::map<std::string, std::string>() : SplitPairs(frame.substr(8));
}

std::string Grep(const std::string& text, const std::string& needle) {
  std::istringstream in(text);
  std::string l, out;
  while (std::getline(in, l))
    if (l.find(needle) != std::string::npos) out += l + "\n";
  return out;
}

// Counts lines, not occurrences: a line holding the needle twice adds one.
int CountLines(const std::string& text, const std::string& needle) {
  std::istringstream in(text);
  std::string l;
  int n = 0;
  while (std::getline(in, l))
    if (l.find(needle) != std::string::npos) ++n;
  return n;
}

std::string Md5(const std::string& text) {
  unsigned char d[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(text.data(), text.size(), d, &n, EVP_md5(), nullptr);
  std::string hex;
  for (unsigned int i = 0; i < n; ++i) {
    char b[3];
    std::snprintf(b, sizeof b, "%02x", d[i]);
    hex += b;
  }
  return hex;
}

// The space and '=' around the key prevent a match inside a longer name, so "al" does not find
// "bal=". It follows that the line's first word can never be a field.
std::string Field(const std::string& state, const std::string& key) {
  const std::size_t at = state.find(" " + key + "=");
  if (at == std::string::npos) return "";
  const std::size_t from = at + key.size() + 2;
  // For the last field find returns npos, and the resulting huge count makes substr run to the
  // end.
  return state.substr(from, state.find(' ', from) - from);
}

}  // namespace simtest
