#pragma once
// The enciphered server list of config.ini ([info] "ip_info") and its key.
// The list is kept as the DES text container of the utility library; the key
// is a setting ([info] "ip_info_key") whose default is the value with which
// the delivered configuration was enciphered.
#include <string>

// The work buffer of the deciphering: the enciphered text must fit in it
// with its terminating zero.
constexpr size_t kServerListBufferSize = 2048;
// The key of the delivered configuration.
extern const char kDefaultServerListKey[];

// The key setting of the [info] section as loaded (the default when empty).
std::string ServerListKey(const std::string& configured);

// Deciphers `enciphered` into `plain`. False, with `plain` empty, when the
// text does not fit the work buffer, is no text container, or its length
// prefix claims more than its blocks hold.
bool DecipherServerList(const std::string& enciphered, const std::string& key, std::string& plain);
// The text container of `plain` under `key`; empty when the result would not
// fit the work buffer of the deciphering.
std::string EncipherServerList(const std::string& plain, const std::string& key);
