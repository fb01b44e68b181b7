#pragma once
// Library-wide values shared by the request road: the program folder, the
// direct-login flag and the settings of the short-connection envelopes.
#include <string>

namespace tradeapi {

// Library-wide API state: 0 not initialised, 1 initialised, 2 authenticated,
// 4 logged in. Internal to the library (and its tests), not exported.
int ApiState();
// Stops the broadcast connection, the reactor and the library's timer thread
// (also done at process exit). Internal, not exported.
void Shutdown();

// Folder of the running program file, ending in "/".
std::string ProgramFolder();

// 1 after a login in direct mode; requests on the trade interface then go
// out without encryption.
int DirectLogin();
void SetDirectLogin(int flag);

// Heartbeat interval in seconds of the broadcast link, taken when the link is
// set up (3 unless replaced; tests shorten it).
const int kDefaultBroadcastHeartbeatSeconds = 3;
int BroadcastHeartbeatSeconds();
void SetBroadcastHeartbeatSeconds(int seconds);

// Settings of the envelopes. The defaults are the values the trading servers
// use; each can be replaced (for example from the API's start-up parameters)
// instead of being fixed in the code.
struct EnvelopeSettings {
  std::string strDesKey;        // 24 bytes: triple-DES key (three keys, EDE, CBC)
  std::string strDesIv;         // 8 bytes: initialisation vector
  std::string strCertPassword;  // password of the client certificate file
  std::string strRiskId;        // id sent by the risk interface
  std::string strCertFolder;    // folder of "client.pfx" and "server.crt", ending in "/"
};

EnvelopeSettings DefaultEnvelopeSettings();
EnvelopeSettings GetEnvelopeSettings();
void SetEnvelopeSettings(const EnvelopeSettings& settings);

}  // namespace tradeapi
