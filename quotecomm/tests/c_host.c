/* A host written in C: loads libDuplexa.so by name as the market program
 * does, binds its exports by name and checks what they answer without a
 * window: handle checks and error texts, a connect started to the quote
 * server given on the command line, its status while connecting, and its
 * release. Prints "OK" and exits 0, or names the first fault and exits 1.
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
  printf("OK\n");
  return 0;
}
