/*
 * Converts the server list between plain and enciphered text, working in place in a zero-filled
 * buffer. Both directions observe the same size limit, so what EncipherServerList returns fits
 * DecipherServerList.
 */
#include "client/shell/ServerList.h"

#include <cstring>
#include <vector>

#include "utility/BF_DesEnctypt.h"

const char kDefaultServerListKey[] = "TRIM_QO_DV_LAB";

std::string ServerListKey(const std::string& configured) {
  return configured.empty() ? std::string(kDefaultServerListKey) : configured;
}

bool DecipherServerList(const std::string& enciphered, const std::string& key, std::string& plain) {
  plain.clear();
  // The longest accepted text has 2047 bytes, which leaves the terminating zero of the buffer
  // intact.
  if (enciphered.size() + 1 > kServerListBufferSize) return false;
  std::vector<char> work(kServerListBufferSize, '\0');
  memcpy(work.data(), enciphered.data(), enciphered.size());
  CBF_DesEnctypt des;
  const int length = des.unencryptchar(work.data(), static_cast<int>(enciphered.size()), key.c_str());
  if (length < 0 || static_cast<size_t>(length) >= kServerListBufferSize) return false;
  plain.assign(work.data(), static_cast<size_t>(length));
  return true;
}

std::string EncipherServerList(const std::string& plain, const std::string& key) {
  // The result replaces the plain text in this buffer and is longer, hence the extra room.
  std::vector<char> work(plain.size() * 2 + 32, '\0');
  memcpy(work.data(), plain.data(), plain.size());
  CBF_DesEnctypt des;
  const int length = des.encryptchar(work.data(), static_cast<int>(plain.size()), key.c_str());
  if (length < 0 || static_cast<size_t>(length) + 1 > kServerListBufferSize) return std::string();
  return std::string(work.data(), static_cast<size_t>(length));
}
