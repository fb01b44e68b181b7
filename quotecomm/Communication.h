#pragma once
// The library-wide communication object behind the exports: the list of
// live sessions, the last error, the handle check, and the choice of proxy
// and dial-up settings for a new session.
#include <string>
#include <vector>

#include "quotecomm/CommRecords.h"
#include "quotecomm/Session.h"

namespace quotecomm {

class CQVCommunication {
 public:
  ~CQVCommunication();
  int Init(const char* profile);
  // Host mode is a call with extra data (the outside hosts' connect).
  int Connect(SiteRecord* site, int useSystemSettings, const ProxyInfo* proxy, const uint8_t* extra, int extraLength,
              bool hostMode);
  int CreateSession(SiteRecord* site, int useSystemSettings, const ProxyInfo* proxy, const uint8_t* extra,
                    int extraLength, bool hostMode);
  int IsConnect(uint32_t handle);
  int Disconnect(uint32_t handle);
  int SendData(uint32_t handle, const void* data, int length);
  int SendFile(uint32_t handle);
  int GetLastError(char* buffer, int length) const;
  void DestroySession(CSession* session);
  int SetCommOptions(intptr_t first, intptr_t second, intptr_t third, intptr_t fourth, intptr_t fifth);
  int GetConnectStatus(uint32_t handle);

  // The live session of a handle, or null.
  CSession* Find(uint32_t handle);
  const std::vector<CSession*>& Sessions() const { return m_sessions; }
  // No session open or waiting to be freed.
  bool Idle() const { return m_sessions.empty() && m_released.empty(); }
  void SetError(const char* text) { m_lastError = text; }
  void DeleteAll();
  // The session the last successful connect of an outside host created.
  CSession* LastCreated() const { return m_lastCreated; }

 private:
  // Deletes the released sessions that nothing runs in any more.
  void PurgeReleased();
  std::vector<CSession*> m_sessions;
  std::vector<CSession*> m_released;  // released while one of their events ran
  std::string m_lastError;
  CSession* m_lastCreated = nullptr;
};

CQVCommunication& Communication();

// Error texts of the exports.
extern const char* const ErrorBadHandle;
extern const char* const ErrorDisconnected;
extern const char* const ErrorGeneral;
extern const char* const ErrorMemory;
extern const char* const ErrorRawTunnel;

// The status window: opened with a session, a value and a parent; closed by
// trace level 0.
int ShowCommStatusWindow(CSession* session, int value, HWND parent);
void CloseStatusWindow();

}  // namespace quotecomm
