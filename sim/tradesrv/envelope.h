// Envelopes of the short connections: RSA blocks, triple DES and gzip.
#pragma once

#include <string>

namespace tradesrv {

// RSA key material read from PEM files: the server's private key (to open
// authentication requests) and the client certificate's public key (to
// encipher the answers). Load() may be called again to re-read the files.
class RsaKeys {
 public:
  RsaKeys() = default;
  ~RsaKeys();
  RsaKeys(const RsaKeys&) = delete;
  RsaKeys& operator=(const RsaKeys&) = delete;

  bool Load(const std::string& serverKeyPem, const std::string& clientCertPem, std::string* err);
  // Decrypts consecutive 128-byte blocks (PKCS #1 v1.5). False when a block
  // does not open or the input is not a whole number of blocks.
  bool Decrypt(const std::string& in, std::string* out) const;
  // Enciphers in 100-byte plaintext blocks, each giving one 128-byte block.
  bool Encrypt(const std::string& in, std::string* out) const;

 private:
  void* priv_ = nullptr;  // EVP_PKEY*
  void* pub_ = nullptr;   // EVP_PKEY*
};

// Triple DES (three keys, EDE) in CBC mode. key must hold 24 bytes, iv 8.
// With pad=false the input must be a multiple of 8 and no padding is added
// or checked. Decryption fails on bad padding.
bool Des3(bool encrypt, const std::string& key, const std::string& iv, const std::string& in, std::string* out,
          bool pad = true);

// gzip member (zlib window bits 31).
bool GzipCompress(const std::string& in, std::string* out);

}  // namespace tradesrv
