#include "sim/tradesrv/envelope.h"

#include <cstdio>
#include <memory>
#include <vector>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <zlib.h>

namespace tradesrv {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

struct CtxFree {
  void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};

bool RsaBlocks(EVP_PKEY* key, bool encrypt, const std::string& in, std::size_t block, std::string* out) {
  if (!key) return false;
  std::unique_ptr<EVP_PKEY_CTX, CtxFree> ctx(EVP_PKEY_CTX_new(key, nullptr));
  if (!ctx) return false;
  if ((encrypt ? EVP_PKEY_encrypt_init(ctx.get()) : EVP_PKEY_decrypt_init(ctx.get())) <= 0) return false;
  if (EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0) return false;
  out->clear();
  std::vector<unsigned char> buf(static_cast<std::size_t>(EVP_PKEY_get_size(key)) + 16);
  for (std::size_t off = 0; off < in.size(); off += block) {
    std::size_t n = std::min(block, in.size() - off);
    std::size_t outLen = buf.size();
    const auto* src = reinterpret_cast<const unsigned char*>(in.data() + off);
    int r = encrypt ? EVP_PKEY_encrypt(ctx.get(), buf.data(), &outLen, src, n)
                    : EVP_PKEY_decrypt(ctx.get(), buf.data(), &outLen, src, n);
    if (r <= 0) return false;
    out->append(reinterpret_cast<const char*>(buf.data()), outLen);
  }
  return true;
}

}  // namespace

RsaKeys::~RsaKeys() {
  EVP_PKEY_free(static_cast<EVP_PKEY*>(priv_));
  EVP_PKEY_free(static_cast<EVP_PKEY*>(pub_));
}

bool RsaKeys::Load(const std::string& serverKeyPem, const std::string& clientCertPem, std::string* err) {
  FilePtr kf(std::fopen(serverKeyPem.c_str(), "rb"));
  if (!kf) {
    *err = "cannot open " + serverKeyPem;
    return false;
  }
  EVP_PKEY* priv = PEM_read_PrivateKey(kf.get(), nullptr, nullptr, nullptr);
  if (!priv || EVP_PKEY_get_base_id(priv) != EVP_PKEY_RSA) {
    EVP_PKEY_free(priv);
    *err = "no RSA private key in " + serverKeyPem;
    return false;
  }
  FilePtr cf(std::fopen(clientCertPem.c_str(), "rb"));
  if (!cf) {
    EVP_PKEY_free(priv);
    *err = "cannot open " + clientCertPem;
    return false;
  }
  X509* cert = PEM_read_X509(cf.get(), nullptr, nullptr, nullptr);
  EVP_PKEY* pub = cert ? X509_get_pubkey(cert) : nullptr;
  X509_free(cert);
  if (!pub || EVP_PKEY_get_base_id(pub) != EVP_PKEY_RSA) {
    EVP_PKEY_free(priv);
    EVP_PKEY_free(pub);
    *err = "no RSA certificate in " + clientCertPem;
    return false;
  }
  EVP_PKEY_free(static_cast<EVP_PKEY*>(priv_));
  EVP_PKEY_free(static_cast<EVP_PKEY*>(pub_));
  priv_ = priv;
  pub_ = pub;
  return true;
}

bool RsaKeys::Decrypt(const std::string& in, std::string* out) const {
  if (in.empty() || in.size() % 128 != 0) return false;
  return RsaBlocks(static_cast<EVP_PKEY*>(priv_), false, in, 128, out);
}

bool RsaKeys::Encrypt(const std::string& in, std::string* out) const {
  return RsaBlocks(static_cast<EVP_PKEY*>(pub_), true, in, 100, out);
}

bool Des3(bool encrypt, const std::string& key, const std::string& iv, const std::string& in, std::string* out,
          bool pad) {
  if (key.size() != 24 || iv.size() != 8) return false;
  if (!pad && in.size() % 8 != 0) return false;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  if (!ctx) return false;
  bool ok = EVP_CipherInit_ex(ctx, EVP_des_ede3_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                              reinterpret_cast<const unsigned char*>(iv.data()), encrypt ? 1 : 0) == 1;
  if (ok) EVP_CIPHER_CTX_set_padding(ctx, pad ? 1 : 0);
  std::vector<unsigned char> buf(in.size() + 16);
  int n1 = 0, n2 = 0;
  ok = ok && EVP_CipherUpdate(ctx, buf.data(), &n1, reinterpret_cast<const unsigned char*>(in.data()),
                              static_cast<int>(in.size())) == 1;
  ok = ok && EVP_CipherFinal_ex(ctx, buf.data() + n1, &n2) == 1;
  EVP_CIPHER_CTX_free(ctx);
  if (!ok) return false;
  out->assign(reinterpret_cast<const char*>(buf.data()), static_cast<std::size_t>(n1 + n2));
  return true;
}

bool GzipCompress(const std::string& in, std::string* out) {
  z_stream z{};
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  out->assign(deflateBound(&z, in.size()) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(&(*out)[0]);
  z.avail_out = static_cast<uInt>(out->size());
  int r = deflate(&z, Z_FINISH);
  std::size_t produced = out->size() - z.avail_out;
  deflateEnd(&z);
  if (r != Z_STREAM_END) return false;
  out->resize(produced);
  return true;
}

}  // namespace tradesrv
