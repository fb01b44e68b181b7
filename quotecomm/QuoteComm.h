#pragma once
/* The exported functions of the quote communication library (libDuplexa.so),
 * bound by name at run time. Callable from C. Session handles are 32-bit
 * opaque values that the library checks against its live sessions on every
 * call; a failing call returns 0 and leaves a text for QelGetLastError.
 * Everything runs on the thread of the host window, whose message loop
 * carries the socket events; notifications arrive as the registered message
 * "QEL Comm Data" with a 36-byte record (pointers in it are ids of the
 * platform's id table). */
#include <stdint.h>

#ifdef DUPLEXA_EXPORTS
#define DUPLEXA_API __attribute__((visibility("default")))
#else
#define DUPLEXA_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Outside-host request of QelDelphiConnect: code, data (id), length, handle. */
typedef struct DuplexaRequest {
  int32_t code;
  uint32_t data;
  int32_t length;
  uint32_t session;
} DuplexaRequest;

/* Argument record of the status window option: unused, list (id of an
 * array of 32-bit values: session handle, a value, a window id), count. */
typedef struct DuplexaStatusRequest {
  int32_t unused;
  uint32_t list;
  int32_t count;
} DuplexaStatusRequest;

DUPLEXA_API int QelCommInit(const char* profile, int unused);
DUPLEXA_API int QelConnect(void* siteRecord);
DUPLEXA_API uint32_t XQVConnect(const char* address, int port, uint16_t flags, void* hostWindow, int useSystemSettings,
                                const char* proxyUser, const char* proxyPassword, const char* proxyHost, int proxyPort,
                                int proxyType, const void* extra, int extraLength);
DUPLEXA_API int QelIsConnect(uint32_t session);
DUPLEXA_API int QelDisconnect(uint32_t session);
DUPLEXA_API int QelSendData(uint32_t session, const void* data, int length);
DUPLEXA_API int QelSendFile(uint32_t session, int unused);
DUPLEXA_API int QelGetLastError(char* buffer, int length);
DUPLEXA_API int QelGetConnectStatus(uint32_t session, int unused);
DUPLEXA_API int QelSetCommOptions(intptr_t first, intptr_t second, intptr_t third, intptr_t fourth, intptr_t fifth);
DUPLEXA_API int XQVSetCommOptions(intptr_t first, intptr_t second, intptr_t third, intptr_t fourth, intptr_t fifth,
                                  intptr_t sixth);
DUPLEXA_API int XQVReadRecvData(uint32_t session, void* buffer, int length);
DUPLEXA_API int QelDelphiConnect(const DuplexaRequest* request);
DUPLEXA_API int XQVInterFace(int code, intptr_t first, intptr_t second, intptr_t third);
DUPLEXA_API int QelSrvTest(const char* text, int value, void* pointer);
DUPLEXA_API void SetControlColor(int value, const void* colours);
DUPLEXA_API int Qel_XQV(int first, int second, int third);

#ifdef __cplusplus
}
#endif
