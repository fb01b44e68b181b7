// corvane-serverlist: writes the enciphered server list of the trading
// client's config.ini. Usage: corvane-serverlist CONFIG_INI SERVER_LIST [KEY]
// The list ("127.0.0.1:7001" or the server table) is enciphered with the key
// (the configured one of [info] "ip_info_key" when not given) and stored as
// [info] "ip_info".
#include <cstdio>
#include <string>

#include <windows.h>

#include "client/shell/ServerList.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s CONFIG_INI SERVER_LIST [KEY]\n", argv[0]);
    return 2;
  }
  char configured[64] = {0};
  GetPrivateProfileStringA("info", "ip_info_key", "", configured, sizeof configured, argv[1]);
  const std::string key = ServerListKey(argc > 3 ? argv[3] : configured);
  const std::string text = EncipherServerList(argv[2], key);
  if (text.empty()) {
    std::fprintf(stderr, "the server list is too long\n");
    return 1;
  }
  if (!WritePrivateProfileStringA("info", "ip_info", text.c_str(), argv[1])) {
    std::fprintf(stderr, "%s could not be written\n", argv[1]);
    return 1;
  }
  return 0;
}
