/*
 * Keeps settings shared by the whole process and finds the folder of the running executable. The
 * two integers are atomics, while the envelope settings sit behind a mutex and are handed out as
 * copies, so a caller's copy does not change under a later Set.
 */
#include "tradeapi/ApiState.h"

#include <atomic>
#include <mutex>
#include <unistd.h>

#include "tradeapi/strutils.h"

namespace tradeapi {
namespace {
std::atomic<int> g_directLogin{0};
std::atomic<int> g_broadcastHeartbeat{kDefaultBroadcastHeartbeatSeconds};
std::mutex g_settingsLock;
bool g_settingsSet = false;
EnvelopeSettings g_settings;
}  // namespace

std::string ProgramFolder() {
  char path[4096];
  // readlink writes no terminator, so the string is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "./";
  std::string full(path, static_cast<size_t>(n));
  return strutils::LeftSubRight(full, '/', 1) + "/";
}

int DirectLogin() { return g_directLogin.load(); }
void SetDirectLogin(int flag) { g_directLogin.store(flag); }

int BroadcastHeartbeatSeconds() { return g_broadcastHeartbeat.load(); }
void SetBroadcastHeartbeatSeconds(int seconds) {
  // Zero or a negative number restores the default interval.
  g_broadcastHeartbeat.store(seconds > 0 ? seconds : kDefaultBroadcastHeartbeatSeconds);
}

EnvelopeSettings DefaultEnvelopeSettings() {
  EnvelopeSettings s;
  s.strDesKey = "581930617085246391570863";
  s.strDesIv = "90715268";
  s.strCertPassword = "907150";
  s.strRiskId = "6357028419";
  s.strCertFolder = ProgramFolder() + "cert/";
  return s;
}

EnvelopeSettings GetEnvelopeSettings() {
  std::lock_guard<std::mutex> lock(g_settingsLock);
  // Defaults are filled in at the first Get; an earlier Set raises the flag, so they never
  // overwrite it.
  if (!g_settingsSet) {
    g_settings = DefaultEnvelopeSettings();
    g_settingsSet = true;
  }
  return g_settings;
}

void SetEnvelopeSettings(const EnvelopeSettings& settings) {
  std::lock_guard<std::mutex> lock(g_settingsLock);
  g_settings = settings;
  g_settingsSet = true;
}

}  // namespace tradeapi
