#pragma once
// The producer of the fixing-price instrument states: the fixing market's
// broadcasts of an instrument's state, gold ("onRecvRtnFpInstState") and
// silver ("onRecvRtnFpAgInstState"), filed as the state record of the
// metal's tables and raised to the windows (ids 65 and 75) with a copy of
// their own. Installed with the fixing-price windows.
#include <string>

class CBroadcastPacket;

constexpr const char* kFpInstStateApi = "onRecvRtnFpInstState";
constexpr const char* kFpAgInstStateApi = "onRecvRtnFpAgInstState";

// Files and raises the broadcast when it is one of the two; false for any
// other command or one that names no instrument.
bool FileFpBroadcast(const std::string& apiName, const CBroadcastPacket& packet);
// Makes FileFpBroadcast the broadcast handler's receiver of the commands its
// table does not know, or takes it away.
void InstallFpBroadcasts();
void UninstallFpBroadcasts();
