/* A host written in C: loads libDuplexa.so by name as the market program
 * does, binds its exports by name and checks what they answer without a
 * window: handle checks and error texts, a connect started to the quote
 * server given on the command line and its status while connecting; then,
 * with a host window and its message loop (the window functions of
 * c_host_loop.cpp), it logs in, asks for the instrument list, reads the
 * answer and releases the session. Prints "OK" and exits 0, or names the
 * first fault and exits 1.
 * usage: quotecomm_c_host <port> <profile file> */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

typedef int (*CommInitFn)(const char*, int);
typedef int (*ConnectFn)(void*);
typedef int (*HandleFn)(uint32_t);
typedef int (*SendDataFn)(uint32_t, const void*, int);
typedef int (*HandleValueFn)(uint32_t, int);
typedef int (*LastErrorFn)(char*, int);
typedef int (*ReadFn)(uint32_t, void*, int);
typedef int (*DelphiFn)(const void*);
/* the host's window and message loop */
uint32_t CHostWindow(void);
int CHostPumpUntil(int kind, unsigned ms);
int CHostAnswer(uint8_t* buffer, int length);
uint32_t CHostIdOf(void* address);

typedef struct {
  int32_t code;
  uint32_t data;
  int32_t length;
  uint32_t session;
} Request;

#define FAIL(...)        \
  do {                   \
    printf(__VA_ARGS__); \
    printf("\n");        \
    return 1;            \
  } while (0)
#define BIND(type, name)                      \
  type name##_ = (type)dlsym(library, #name); \
  if (!name##_) FAIL("export %s missing", #name)

static int SameError(LastErrorFn lastError, const char* text) {
  char buffer[128];
  return lastError(buffer, sizeof buffer) == 1 && strcmp(buffer, text) == 0;
}

int main(int argc, char** argv) {
  if (argc != 3) FAIL("usage: quotecomm_c_host <port> <profile>");
  /* by name, as the platform's LoadLibrary looks: the program folder first */
  void* library = dlopen("libDuplexa.so", RTLD_NOW);
  if (!library) {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 32);
    if (n > 0) {
      path[n] = 0;
      char* slash = strrchr(path, '/');
      if (slash) strcpy(slash + 1, "libDuplexa.so");
      library = dlopen(path, RTLD_NOW);
    }
  }
  if (!library) FAIL("dlopen: %s", dlerror());
  BIND(CommInitFn, QelCommInit);
  BIND(ConnectFn, QelConnect);
  BIND(HandleFn, QelIsConnect);
  BIND(HandleFn, QelDisconnect);
  BIND(SendDataFn, QelSendData);
  BIND(HandleValueFn, QelSendFile);
  BIND(HandleValueFn, QelGetConnectStatus);
  BIND(LastErrorFn, QelGetLastError);
  BIND(ReadFn, XQVReadRecvData);
  BIND(DelphiFn, QelDelphiConnect);
  const char* others[] = {"QelSetCommOptions", "SetControlColor", "XQVConnect", "XQVSetCommOptions",
                          "XQVInterFace",      "QelSrvTest",      "Qel_XQV"};
  for (size_t i = 0; i < sizeof others / sizeof others[0]; ++i)
    if (!dlsym(library, others[i])) FAIL("export %s missing", others[i]);

  if (QelCommInit_(argv[2], 0) != 1) FAIL("QelCommInit");
  if (QelGetLastError_(NULL, 0) != 0) FAIL("an error text after QelCommInit");
  uint8_t junk[28] = {0};
  const uint32_t unknown = 0x7FFFFFF0u;
  if (QelSendData_(unknown, junk, 28) != 0 || !SameError(QelGetLastError_, "非法的通讯句柄")) FAIL("send, bad handle");
  if (QelIsConnect_(unknown) != 0 || !SameError(QelGetLastError_, "非法的通讯句柄")) FAIL("connected, bad handle");
  if (QelDisconnect_(unknown) != 0 || !SameError(QelGetLastError_, "非法的通讯句柄")) FAIL("disconnect, bad handle");
  if (QelGetConnectStatus_(unknown, 0) != -1) FAIL("status, bad handle");
  if (XQVReadRecvData_(unknown, junk, 28) != 0 || QelSendFile_(unknown, 0) != 0) FAIL("read or release, bad handle");
  char one[4] = {'x', 'x', 'x', 'x'};
  if (QelGetLastError_(one, 1) != 1 || one[0] != 0 || one[1] != 'x') FAIL("error text into one byte");

  Request none = {0x10101, 0, 4, unknown};
  if (QelDelphiConnect_(NULL) != 0 || QelDelphiConnect_(&none) != 0) FAIL("outside request without data");

  uint8_t site[830];
  memset(site, 0, sizeof site);
  uint32_t kind = 272;
  memcpy(site + 354, &kind, 4);
  strcpy((char*)site + 358, "127.0.0.1");
  if (QelConnect_(site) != 0) FAIL("connect without a port");
  uint16_t port = (uint16_t)atoi(argv[1]), flags = 0x0800;
  memcpy(site + 338, &port, 2);
  memcpy(site + 340, &flags, 2);
  if (QelConnect_(site) != 1) FAIL("QelConnect");
  if (QelGetLastError_(NULL, 0) != 0) FAIL("an error text after a connect");

  /* a second session with a host window: login, a request and its answer */
  uint32_t window = CHostWindow(), session = 0;
  uint32_t* slot = &session;
  if (!window) FAIL("host window");
  flags = 0x0800 | 0x4000; /* the site's credentials, inflated answers */
  memcpy(site + 340, &flags, 2);
  strcpy((char*)site + 193, "trader");
  strcpy((char*)site + 257, "secret");
  memcpy(site + 342, &window, 4);
  /* the slot is handed over as the id of its address */
  uint32_t slotId = CHostIdOf(slot);
  memcpy(site + 346, &slotId, 4);
  if (QelConnect_(site) != 1) FAIL("QelConnect with a window");
  if (!CHostPumpUntil(4, 20000)) FAIL("no login notification in the host's loop");
  if (session == 0 || QelGetConnectStatus_(session, 0) != 3) FAIL("the session is not ready after the login");
  uint8_t request[20];
  memset(request, 0, sizeof request);
  request[0] = 0x01;
  request[1] = 0x01;
  request[9] = 0x61;
  if (QelSendData_(session, request, sizeof request) != 1) FAIL("QelSendData");
  if (!CHostPumpUntil(32, 20000)) FAIL("no answer in the host's loop");
  uint8_t answer[256];
  int length = CHostAnswer(answer, sizeof answer);
  if (length < 32 || answer[0] != 0x01 || answer[1] != 0x01) FAIL("not the instrument list");
  if (length < 240 || answer[16] != 1 || memcmp(answer + 234, "AU9999", 6) != 0) FAIL("not the gold market");
  if (QelSendFile_(session, 0) != 0 || QelGetConnectStatus_(session, 0) != -1) FAIL("release");
  printf("OK\n");
  return 0;
}
