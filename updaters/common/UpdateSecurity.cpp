// The update key, the signed file list and the CA setting.
#include "UpdateSecurity.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <stdio.h>

#include "UpdateHelpers.h"
#include "platform/paths.h"

// Decides whether a downloaded file may be used for an update, by checking a detached Ed25519
// signature with a public key kept in the program folder. CheckUpdateSignature loads key,
// signature and data whole into memory, each under a size limit, and hands them to VerifyEd25519,
// which touches no files. The paths are built from ProgramFolder on each call, so that folder must
// be set first, and a key added or removed takes effect at the next call.
const char kUpdateKeyFile[] = "update.pub";
const char kSecuritySettingsFile[] = "security.ini";
const char kSignatureSuffix[] = ".sig";

namespace {
constexpr size_t kMaxSignedFile = 64u << 20;
constexpr size_t kEd25519SignatureSize = 64;

bool ReadWhole(const std::string& windowsPath, size_t limit, std::string* out) {
  FILE* f = fopen(platform::NativePath(windowsPath.c_str()).c_str(), "rb");
  if (!f) return false;
  out->clear();
  char buffer[8192];
  size_t n;
  bool ok = true;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) {
    // Tested before the append, so the text never grows past the limit; a file of exactly the
    // limit still passes.
    if (out->size() + n > limit) {
      ok = false;
      break;
    }
    out->append(buffer, n);
  }
  if (ferror(f)) ok = false;
  fclose(f);
  return ok;
}

std::string KeyPath() { return std::string(ProgramFolder) + kUpdateKeyFile; }
}  // namespace

bool UpdateKeyInstalled() { return PathExists(KeyPath().c_str()); }

bool VerifyEd25519(const std::string& publicKeyPem, const std::string& data, const std::string& signature) {
  if (signature.size() != kEd25519SignatureSize) return false;
  BIO* bio = BIO_new_mem_buf(publicKeyPem.data(), (int)publicKeyPem.size());
  if (!bio) return false;
  EVP_PKEY* key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  if (!key) return false;
  bool ok = false;
  // A PEM file can hold other kinds of key, such as RSA; those are refused here.
  if (EVP_PKEY_id(key) == EVP_PKEY_ED25519) {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // Ed25519 does its own hashing, so no digest is named and the whole message goes through one
    // call. Failures may be 0 or negative, hence the comparison with 1.
    ok = context && EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, key) == 1 &&
         EVP_DigestVerify(context, (const unsigned char*)signature.data(), signature.size(),
                          (const unsigned char*)data.data(), data.size()) == 1;
    EVP_MD_CTX_free(context);
  }
  EVP_PKEY_free(key);
  return ok;
}

SignatureCheck CheckUpdateSignature(const std::string& file, const std::string& signature) {
  if (!UpdateKeyInstalled()) return kNoUpdateKey;
  std::string key, data, sig;
  if (!ReadWhole(KeyPath(), 64 * 1024, &key)) {
    UpdateLog.Write(LOG_FAILED, "读取更新公钥 %s 失败", KeyPath().c_str());
    return kSignatureInvalid;
  }
  if (!ReadWhole(signature, 4096, &sig)) {
    UpdateLog.Write(LOG_FAILED, "缺少签名文件 %s", signature.c_str());
    return kSignatureInvalid;
  }
  if (!ReadWhole(file, kMaxSignedFile, &data) || !VerifyEd25519(key, data, sig)) {
    UpdateLog.Write(LOG_FAILED, "文件 %s 的签名校验失败", file.c_str());
    return kSignatureInvalid;
  }
  UpdateLog.Write(LOG_NORMAL, "文件 %s 的签名校验通过", file.c_str());
  return kSignatureValid;
}

std::string UpdateCaFile() {
  std::string settings = std::string(ProgramFolder) + kSecuritySettingsFile;
  char value[1024] = "";
  GetPrivateProfileStringA("Update", "CAFile", "", value, sizeof value, settings.c_str());
  if (!value[0]) return "";
  std::string path = value;
  // "certs\ca.pem" goes below the program folder, while "C:\ca.pem" is kept because of the colon
  // at index 1.
  bool absolute = path[0] == '/' || path[0] == '\\' || (path.size() > 1 && path[1] == ':');
  if (!absolute) path = std::string(ProgramFolder) + path;
  return platform::NativePath(path.c_str());
}

// An exact comparison: the caller lower-cases first, as DestinationKey does, or "Update.pub" would
// not match.
bool IsProtectedUpdateFile(const std::string& key) { return key == kUpdateKeyFile || key == kSecuritySettingsFile; }
