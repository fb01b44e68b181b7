/*
 * Keeps named values enciphered in one data file, under a key held in a second file. Store and
 * Load both fetch the key through ReadKey and parse the whole data file into a map of hex text, in
 * which just the wanted entry is sealed or opened. Store then writes the complete map back, so a
 * change of one value replaces the file. Sealed text passes through Seal and Open, and file access
 * through the two private-file helpers, which insist on owner-only rights. No state is cached
 * between calls except the folder.
 */
#include "client/shell/ProtectedStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <vector>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include "platform/paths.h"

namespace {
constexpr size_t kKeyBytes = 32;
constexpr size_t kNonceBytes = 12;
constexpr size_t kTagBytes = 16;
constexpr mode_t kOwnerOnly = 0600;

std::string Native(const std::string& path) { return platform::NativePath(path.c_str()); }

// The whole file, when it belongs to the user and no one else may read it.
bool ReadPrivateFile(const std::string& path, std::string& out) {
  // O_NOFOLLOW makes the open fail when the last path component is a symbolic link. The checks
  // below run on the open descriptor, so they concern the very file that is then read.
  const int fd = open(Native(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat st {};
  bool ok =
      fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
  out.clear();
  char buf[4096];
  ssize_t n;
  while (ok && (n = read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  close(fd);
  return ok;
}

// Writes the file with owner-only rights through a temporary file renamed
// into place, so that a reader never sees a half-written one.
bool WritePrivateFile(const std::string& path, const std::string& data) {
  const std::string target = Native(path);
  const std::string temp = target + ".new";
  // A temporary file left by an interrupted write would make the O_EXCL open below fail, so it is
  // removed first.
  unlink(temp.c_str());
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kOwnerOnly);
  if (fd < 0) return false;
  // The umask can take bits away from the mode given to open; fchmod sets exactly 0600.
  bool ok = fchmod(fd, kOwnerOnly) == 0;
  size_t done = 0;
  while (ok && done < data.size()) {
    // write may accept fewer bytes than asked, so each round continues at done; zero or an error
    // ends the loop as a failure.
    const ssize_t n = write(fd, data.data() + done, data.size() - done);
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  // close stands first in the condition so that the descriptor is released even after a failed
  // write, and its own error still prevents the rename.
  ok = close(fd) == 0 && ok;
  if (ok) ok = rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  return ok;
}

// Hex keeps '=' and line feeds out of names and values, which the line format of the data file
// relies on. The byte 0x3A becomes "3a", high half first.
std::string ToHex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Accepts just what ToHex writes: an even number of lower-case digits. For "3a" v is 3 after the
// first digit, then 3 * 16 + 10 = 58. On failure out may hold the bytes decoded so far.
bool FromHex(const std::string& text, std::string& out) {
  if (text.size() % 2 != 0) return false;
  out.clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    int v = 0;
    for (size_t j = i; j < i + 2; ++j) {
      const char c = text[j];
      v <<= 4;
      if (c >= '0' && c <= '9') v |= c - '0';
      else if (c >= 'a' && c <= 'f') v |= c - 'a' + 10;
      else return false;
    }
    out += static_cast<char>(v);
  }
  return true;
}

// Entries are lines "hex(name)=hex(nonce + ciphertext + tag)"; the name is
// bound to its value as additional data.
std::map<std::string, std::string> ParseEntries(const std::string& text) {
  std::map<std::string, std::string> entries;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    const size_t eq = line.find('=');
    std::string name;
    // A line without '=' or with an undecodable name is skipped, and of two lines with the same
    // name the later wins. The value stays in hex, so Store can write untouched entries back as
    // they were.
    if (eq != std::string::npos && FromHex(line.substr(0, eq), name)) entries[name] = line.substr(eq + 1);
    pos = end + 1;
  }
  return entries;
}

bool Seal(const std::string& key, const std::string& name, const std::string& value, std::string& sealed) {
  unsigned char nonce[kNonceBytes];
  // A fresh nonce is drawn for every sealing, because GCM loses its protection when a nonce is
  // used twice under one key. It is stored in front of the ciphertext for Open.
  if (RAND_bytes(nonce, sizeof nonce) != 1) return false;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  if (!ctx) return false;
  std::vector<unsigned char> out(value.size() + 16);
  unsigned char tag[kTagBytes];
  int n = 0, total = 0;
  // The update without an output buffer feeds in the name as additional data. The next one
  // enciphers the value and overwrites n, so total starts with the ciphertext length alone.
  bool ok = EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                               nonce) == 1 &&
            EVP_EncryptUpdate(ctx, nullptr, &n, reinterpret_cast<const unsigned char*>(name.data()),
                              static_cast<int>(name.size())) == 1 &&
            EVP_EncryptUpdate(ctx, out.data(), &n, reinterpret_cast<const unsigned char*>(value.data()),
                              static_cast<int>(value.size())) == 1;
  total = n;
  ok = ok && EVP_EncryptFinal_ex(ctx, out.data() + total, &n) == 1;
  total += n;
  ok = ok && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagBytes, tag) == 1;
  EVP_CIPHER_CTX_free(ctx);
  if (!ok) return false;
  // A value of 3 bytes gives 12 + 3 + 16 = 31 bytes, thus 62 hex digits.
  sealed = ToHex(std::string(reinterpret_cast<char*>(nonce), kNonceBytes) +
                 std::string(reinterpret_cast<char*>(out.data()), static_cast<size_t>(total)) +
                 std::string(reinterpret_cast<char*>(tag), kTagBytes));
  return true;
}

bool Open(const std::string& key, const std::string& name, const std::string& sealed, std::string& value) {
  std::string bytes;
  // Nonce and tag take 28 bytes; anything shorter would make the subtraction below wrap around.
  if (!FromHex(sealed, bytes) || bytes.size() < kNonceBytes + kTagBytes) return false;
  const size_t cipherBytes = bytes.size() - kNonceBytes - kTagBytes;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  if (!ctx) return false;
  std::vector<unsigned char> out(cipherBytes + 16);
  int n = 0, total = 0;
  std::vector<unsigned char> tag(data + kNonceBytes + cipherBytes, data + bytes.size());
  bool ok = EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                               data) == 1 &&
            EVP_DecryptUpdate(ctx, nullptr, &n, reinterpret_cast<const unsigned char*>(name.data()),
                              static_cast<int>(name.size())) == 1 &&
            EVP_DecryptUpdate(ctx, out.data(), &n, data + kNonceBytes, static_cast<int>(cipherBytes)) == 1;
  total = n;
  // The tag has to be set before the final call, which compares it. A wrong key, another name or a
  // changed byte fails there, and value is assigned only after that check.
  ok = ok && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) == 1 &&
       EVP_DecryptFinal_ex(ctx, out.data() + total, &n) == 1;
  total += n;
  EVP_CIPHER_CTX_free(ctx);
  if (!ok) return false;
  value.assign(reinterpret_cast<char*>(out.data()), static_cast<size_t>(total));
  return true;
}
}  // namespace

CProtectedStore::CProtectedStore(const std::string& folder) : m_folder(folder) {}

bool CProtectedStore::ReadKey(std::string& key, bool create) const {
  // A readable key file of the wrong length is refused rather than replaced.
  if (ReadPrivateFile(KeyPath(), key)) return key.size() == kKeyBytes;
  // An existing key is never overwritten here, since the entries sealed under it could no longer
  // be opened.
  if (!create || access(Native(KeyPath()).c_str(), F_OK) == 0)
    return false;  // a key that is there but open to others is not used
  unsigned char fresh[kKeyBytes];
  if (RAND_bytes(fresh, sizeof fresh) != 1) return false;
  key.assign(reinterpret_cast<char*>(fresh), kKeyBytes);
  return WritePrivateFile(KeyPath(), key);
}

bool CProtectedStore::Store(const std::string& name, const std::string& value) {
  std::string key;
  if (!ReadKey(key, true)) return false;
  std::string text;
  std::map<std::string, std::string> entries;
  if (ReadPrivateFile(DataPath(), text)) entries = ParseEntries(text);
  if (value.empty()) {
    // Forgetting an unknown name changes nothing in the map, yet the file is still written.
    entries.erase(name);
  } else {
    std::string sealed;
    if (!Seal(key, name, value, sealed)) return false;
    entries[name] = sealed;
  }
  std::string out;
  for (const auto& entry : entries) out += ToHex(entry.first) + "=" + entry.second + "\n";
  return WritePrivateFile(DataPath(), out);
}

bool CProtectedStore::Load(const std::string& name, std::string& value) const {
  std::string key, text;
  // Reading passes false for create, so Load never makes a key: a new one could open no stored
  // entry.
  if (!ReadKey(key, false) || !ReadPrivateFile(DataPath(), text)) return false;
  const auto entries = ParseEntries(text);
  const auto it = entries.find(name);
  return it != entries.end() && Open(key, name, it->second, value);
}
