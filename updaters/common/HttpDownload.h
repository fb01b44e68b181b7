#pragma once
// The updaters' HTTP download client: plain HTTP/1.1 GET on its own TCP
// socket, directly or through an HTTP CONNECT, SOCKS4 or SOCKS5 proxy read
// from "proxy.ini", with URL splitting and percent-encoding of GBK text.
// An "https://" URL goes over TLS through the layer's HTTPS client, the
// server's certificate checked against the CA file of "security.ini"
// ([Update] "CAFile") or the system's store.
// The body is stored as received: a reply must carry "Content-Length";
// chunked or compressed replies, over-long headers and short bodies fail.
// A download goes to a ".part" file beside its target, is checked, and only
// then takes the target's name; a cut download resumes with a byte range,
// also after attempts that found the server unreachable.
#include <windows.h>
#include <winsock2.h>

#include <string>

#include "platform/https.h"

// The proxy of "proxy.ini". The password is kept in the per-user secret
// store, never in the settings file.
struct ProxySettings {
  char user[64];
  char password[64];
  char address[128];
  LONG port;
  LONG kind;  // one of ProxyKind
};
enum ProxyKind { kProxyHttpConnect = 1, kProxySocks4User = 2, kProxySocks4 = 3, kProxySocks5 = 4 };

// Beginning of the proxy passwords' names in the secret store.
extern const char kProxyPasswordSecret[];
// The name a proxy's password is kept under: one per install folder, proxy
// and user, so that installs with different passwords keep their own.
std::string ProxyPasswordSecretName(const ProxySettings& proxy);

void ReadProxyIni();
void FreeProxySettings();
// "代理信息: [kind] [address:port] [user]"; never the password.
std::string DescribeProxy(const ProxySettings& proxy);

struct CrackedUrl {
  std::string scheme;
  std::string host;
  int port = 80;
  std::string path;  // with query, "/" when empty
};
// Splits an http URL; unsafe characters and spaces of the path are escaped.
// False for anything but a well-formed http URL.
bool CrackHttpUrl(const std::string& url, CrackedUrl* out);
// Percent-encodes the UTF-8 form of every double-byte character.
std::string EncodeUrlNonAscii(const std::string& text);

class CURLCode {
 public:
  CURLCode() : m_lowerCase(true) {}
  // Letters and digits kept, a space becomes "+", every other byte "%xx".
  std::string Encode(const std::string& bytes) const;

 private:
  bool m_lowerCase;
};

class CProxy {
 public:
  enum RETURN_VALUE {
    kSuccess = 1,
    kNoSocket = 0,
    kConnectFailed = -1,
    kRefused = -2,
    kAuthenticationFailed = -3,
    kSendFailed = -4,
    kReceiveFailed = -5,
  };
  static RETURN_VALUE ConnectTcp(SOCKET s, const char* address, int port);
  // CONNECT; with a user, "Proxy-Authorization: Basic" is sent too.
  static RETURN_VALUE HttpConnectTunnel(SOCKET s, const char* host, int port, const char* user = nullptr,
                                        const char* password = nullptr);
  static RETURN_VALUE Socks4Connect(SOCKET s, const char* host, int port);
  static RETURN_VALUE Socks4UserConnect(SOCKET s, const char* host, int port);
  static RETURN_VALUE Socks5Connect(SOCKET s, const char* user, const char* password, const char* host, int port);
  // "%d.%d.%d.%d"; 0.0.0.0 for anything else.
  static DWORD ParseIpv4(const char* host);
  // The request bytes of each handshake, as sent.
  static std::string ConnectRequest(const char* host, int port, const char* user, const char* password);
  static std::string Socks4Request(DWORD address, int port, const char* userId);
};

// Ends a download from another thread at once, also one that waits on a
// silent server, on a connection not yet made or, over http, on the lookup
// of the server's name: the socket in use is shut down, the lookup's wait
// left. Once stopped it stays so, and a download
// given it fails at once.
using DownloadStop = platform::TransferStop;

class CHttpSocket {
 public:
  static constexpr int kHeaderSize = 1024;
  static constexpr int kChunkSize = 1024;
  static constexpr DWORD kReceiveTimeoutMs = 10000;
  static constexpr int kFieldSize = 30;

  CHttpSocket();
  virtual ~CHttpSocket();
  bool OpenSocket();
  bool ConnectDirect(const char* host, int port);
  bool ConnectThroughProxy(const char* host, int port, const ProxySettings* proxy);
  // The GET request; a range start above 0 asks for the rest of the file.
  // With a range start and a validator (an ETag or Last-Modified value) the
  // range is asked for only while the server's file still has that validator.
  bool BuildGetRequest(const char* referer, const char* host, const char* path, long rangeStart = 0,
                       const char* ifRange = nullptr);
  const char* RequestHeader() const { return m_requestHeader; }
  bool SendRequest();
  const char* ReadResponseHeader(int* length);
  // True when the header arrived whole (it ended with an empty line).
  bool HeaderComplete() const { return m_headerComplete; }
  int StatusCode() const;
  int HeaderField(const char* name, char value[kFieldSize]) const;
  bool SetReceiveTimeout(DWORD milliseconds = kReceiveTimeoutMs);
  int ReceiveChunk(char buffer[kChunkSize]);
  bool CloseConnection();
  bool Connected() const { return m_connected; }
  // The socket opened from now on is shut down when `stop` is stopped.
  void SetStop(DownloadStop* stop) { m_stop = stop; }

 private:
  char m_requestHeader[kHeaderSize];
  char m_responseHeader[kHeaderSize];
  LONG m_port = 80;
  char m_addressText[256];
  BOOL m_connected = FALSE;
  SOCKET m_socket = 0;
  BOOL m_responseRead = FALSE;
  LONG m_responseLength = -1;
  bool m_headerComplete = false;
  bool m_winsockStarted = false;
  DownloadStop* m_stop = nullptr;
  bool Resolve(const char* host);
};

// Errors of a download besides an HTTP status and system codes.
enum DownloadError {
  kDownloadShort = -1,        // fewer bytes than announced, or no length
  kDownloadBadHeader = -2,    // reply header over its limit or malformed
  kDownloadUnsupported = -3,  // chunked or compressed reply
  kDownloadMismatch = -4,     // size or digest differs from the file list
  kDownloadNotHttp = -5,      // not an http URL
  kDownloadProxyFailed = -6,  // the proxy refused the handshake
  kDownloadCertificate = -7,  // the server's TLS certificate was refused
};

// What the file list says about a file; empty fields are not checked.
struct DownloadCheck {
  long long size = -1;
  std::string md5;  // lower-case hexadecimal
};

// Reports the bytes of one download as they arrive.
struct DownloadObserver {
  virtual ~DownloadObserver() {}
  // The server's status code, once its answer's header has arrived.
  virtual void Answered(int status) {}
  virtual void Started(long long total) = 0;
  virtual void Received(long long received, long long total) = 0;
  // Checked after every chunk: true ends the download as failed.
  virtual bool Cancelled() { return false; }
  // The body stopped before its announced length: the server closed the
  // connection (true), or receiving failed or timed out (false).
  virtual void Cut(bool closedByServer) {}
  // What ends the download at once from another thread, or none.
  virtual DownloadStop* Stopper() { return nullptr; }
};

// Downloads the URL into `filePath` (see above). False with *error set:
// the HTTP status, one of DownloadError, or a system error code.
bool DownloadToFile(const char* url, LONG* error, const char* filePath, const ProxySettings* proxy,
                    const DownloadCheck* check = nullptr, DownloadObserver* observer = nullptr,
                    DWORD receiveTimeoutMs = CHttpSocket::kReceiveTimeoutMs);
// Lower-case hexadecimal MD5 of a file; empty when unreadable.
std::string FileMd5(const char* path);
