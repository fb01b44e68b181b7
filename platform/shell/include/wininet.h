#pragma once
// The system's internet functions for plain HTTP (and HTTPS with
// INTERNET_FLAG_SECURE) downloads, on libcurl: an internet session, a
// connection to a server, one request on it, its status and its body read
// in pieces. A proxy set process-wide (InternetSetOption with no handle)
// or on a session is a text "[SOCKS=|SOCKS5=]host:port"; a proxy user and
// password go on the connection. Sending a request waits for its answer's
// head; its body comes as it is read. Redirects are followed (to http and
// https only) unless INTERNET_FLAG_NO_AUTO_REDIRECT is given.
// A handle is used by one thread at a time, but another thread may close
// it: a send or a read that waits on it then ends at once, FALSE with
// ERROR_INTERNET_OPERATION_CANCELLED. Closing a handle closes those made on
// it too, also one another thread is making on it meanwhile; a closed
// handle is no handle (ERROR_INVALID_HANDLE).
#include <windows.h>

typedef void* HINTERNET;
typedef WORD INTERNET_PORT;

#define INTERNET_OPEN_TYPE_PRECONFIG 0
#define INTERNET_OPEN_TYPE_DIRECT 1
#define INTERNET_OPEN_TYPE_PROXY 3

#define INTERNET_SERVICE_FTP 1
#define INTERNET_SERVICE_GOPHER 2
#define INTERNET_SERVICE_HTTP 3

#define INTERNET_DEFAULT_HTTP_PORT 80
#define INTERNET_DEFAULT_HTTPS_PORT 443

#define INTERNET_FLAG_RELOAD 0x80000000u
#define INTERNET_FLAG_SECURE 0x00800000u
#define INTERNET_FLAG_NO_AUTO_REDIRECT 0x00200000u
#define INTERNET_FLAG_NO_UI 0x00000200u

#define INTERNET_OPTION_CONNECT_TIMEOUT 2
#define INTERNET_OPTION_RECEIVE_TIMEOUT 6
#define INTERNET_OPTION_PROXY 38
#define INTERNET_OPTION_PROXY_USERNAME 43
#define INTERNET_OPTION_PROXY_PASSWORD 44

#define HTTP_QUERY_CONTENT_LENGTH 5
#define HTTP_QUERY_STATUS_CODE 19
#define HTTP_QUERY_FLAG_NUMBER 0x20000000u

#define INTERNET_SCHEME_HTTP 3
#define INTERNET_SCHEME_HTTPS 4

#define ERROR_INTERNET_INVALID_URL 12005
#define ERROR_INTERNET_OPERATION_CANCELLED 12017
#define ERROR_INTERNET_CANNOT_CONNECT 12029
#define ERROR_INTERNET_CONNECTION_ABORTED 12030
#define ERROR_INTERNET_INCORRECT_HANDLE_TYPE 12018
#define ERROR_HTTP_HEADER_NOT_FOUND 12150

struct INTERNET_PROXY_INFO {
  DWORD dwAccessType;
  LPCSTR lpszProxy;
  LPCSTR lpszProxyBypass;
};

// The parts of a URL, each copied into the caller's buffer of the given
// length (a length of 0 skips the part).
struct URL_COMPONENTSA {
  DWORD dwStructSize;
  LPSTR lpszScheme;
  DWORD dwSchemeLength;
  int nScheme;
  LPSTR lpszHostName;
  DWORD dwHostNameLength;
  INTERNET_PORT nPort;
  LPSTR lpszUserName;
  DWORD dwUserNameLength;
  LPSTR lpszPassword;
  DWORD dwPasswordLength;
  LPSTR lpszUrlPath;
  DWORD dwUrlPathLength;
  LPSTR lpszExtraInfo;
  DWORD dwExtraInfoLength;
};

HINTERNET InternetOpenA(LPCSTR agent, DWORD accessType, LPCSTR proxy, LPCSTR proxyBypass, DWORD flags);
// With no handle the option is the process's; PROXY takes an
// INTERNET_PROXY_INFO, the timeouts a DWORD of milliseconds, the user
// name and password their text.
BOOL InternetSetOptionA(HINTERNET handle, DWORD option, LPVOID buffer, DWORD length);
HINTERNET InternetConnectA(HINTERNET session, LPCSTR server, INTERNET_PORT port, LPCSTR user, LPCSTR password,
                           DWORD service, DWORD flags, DWORD_PTR context);
HINTERNET HttpOpenRequestA(HINTERNET connection, LPCSTR verb, LPCSTR object, LPCSTR version, LPCSTR referrer,
                           LPCSTR* acceptTypes, DWORD flags, DWORD_PTR context);
// Sends the request and waits for the answer's head: FALSE when none came
// (GetLastError tells why).
BOOL HttpSendRequestA(HINTERNET request, LPCSTR headers, DWORD headersLength, LPVOID optional, DWORD optionalLength);
// Only HTTP_QUERY_STATUS_CODE and HTTP_QUERY_CONTENT_LENGTH (when the
// answer had one): as text, or as a DWORD with HTTP_QUERY_FLAG_NUMBER.
BOOL HttpQueryInfoA(HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength, LPDWORD index);
// The next bytes of the body; 0 bytes read and TRUE at its end, FALSE when
// the transfer broke before it.
BOOL InternetReadFile(HINTERNET request, LPVOID buffer, DWORD toRead, LPDWORD read);
BOOL InternetCloseHandle(HINTERNET handle);
BOOL InternetCrackUrlA(LPCSTR url, DWORD urlLength, DWORD flags, URL_COMPONENTSA* components);

#define InternetOpen InternetOpenA
#define InternetSetOption InternetSetOptionA
#define InternetConnect InternetConnectA
#define HttpOpenRequest HttpOpenRequestA
#define HttpSendRequest HttpSendRequestA
#define HttpQueryInfo HttpQueryInfoA
#define InternetCrackUrl InternetCrackUrlA
typedef URL_COMPONENTSA URL_COMPONENTS;
