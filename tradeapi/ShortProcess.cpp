/*
 * Exchanges one request and reply over a connected short connection, with an envelope chosen by
 * the interface class. Init has to run first, because it loads the length rule that frames the
 * reply. SendPacket lets the virtual SendRequest encipher and send the request, or sends it
 * unchanged, then collects the reply under one deadline and hands the complete frame to the
 * virtual DecodeReply. The envelope functions work on whole strings and keep no state between
 * calls; the classes hold the keys, paths and ids passed to them.
 */
#include "tradeapi/ShortProcess.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <zlib.h>

#include "tradeapi/ApiState.h"
#include "tradeapi/Diag.h"

using tradeapi_diag::Report;

namespace {
const size_t kChunk = 1024;
// A gzip reply may inflate to at most this many times its received length.
const size_t kInflateFactor = 50;
// PKCS #1 v1.5 padding takes at least 11 bytes of a block, so 100 plain bytes need an RSA key of
// at least 111 bytes; a 1024-bit key has 128.
const size_t kRsaPlainBlock = 100;

// Pads to at least eight digits, so 768 gives 00000768. The value has to stay below 100000000,
// since a ninth digit would not fit the length field.
std::string Digits8(size_t value) {
  char text[32];
  snprintf(text, sizeof text, "%08lu", static_cast<unsigned long>(value));
  return text;
}

struct FileCloser {
  void operator()(FILE* f) const {
    if (f) fclose(f);
  }
};
struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CtxFree {
  void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
}  // namespace

// ----------------------------------------------------------------- envelopes

namespace envelope {

// Runs a whole message through the cipher in either direction. in and out must be different
// strings, because out is emptied before in is read; out is filled only on success.
static bool Des3Run(bool encrypt, const std::string& key, const std::string& iv, const std::string& in,
                    std::string& out) {
  out.clear();
  if (key.size() != 24 || iv.size() != 8) return false;
  if (!encrypt && in.size() % 8 != 0) return false;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  if (!ctx) return false;
  bool ok = EVP_CipherInit_ex(ctx, EVP_des_ede3_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                              reinterpret_cast<const unsigned char*>(iv.data()), encrypt ? 1 : 0) == 1;
  // Padding adds 1 to 8 bytes, a whole block when the input already fits: 120 bytes encrypt to
  // 128. The 16 spare bytes cover that.
  std::string buf(in.size() + 16, '\0');
  int n1 = 0, n2 = 0;
  if (ok)
    ok = EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(&buf[0]), &n1,
                          reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size())) == 1;
  if (ok) ok = EVP_CipherFinal_ex(ctx, reinterpret_cast<unsigned char*>(&buf[0]) + n1, &n2) == 1;
  EVP_CIPHER_CTX_free(ctx);
  if (!ok) return false;
  buf.resize(static_cast<size_t>(n1 + n2));
  out.swap(buf);
  return true;
}

bool Des3Encrypt(const std::string& key, const std::string& iv, const std::string& in, std::string& out) {
  return Des3Run(true, key, iv, in, out);
}

bool Des3Decrypt(const std::string& key, const std::string& iv, const std::string& in, std::string& out) {
  return Des3Run(false, key, iv, in, out);
}

// Turns each piece of up to 100 bytes into one ciphertext block of the key's size. With a 2048-bit
// key, 250 bytes split into 100, 100 and 50 and give 768 bytes. After a failure partway, out still
// holds the earlier blocks, so callers must go by the return value.
int RsaEncryptWithCert(const std::string& certPath, const std::string& plain, std::string& out) {
  out.clear();
  std::unique_ptr<FILE, FileCloser> f(fopen(certPath.c_str(), "r"));
  if (!f) return -1;
  X509* cert = PEM_read_X509(f.get(), nullptr, nullptr, nullptr);
  if (!cert) return -1;
  std::unique_ptr<EVP_PKEY, PkeyFree> key(X509_get_pubkey(cert));
  X509_free(cert);
  if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) return -1;
  std::unique_ptr<EVP_PKEY_CTX, CtxFree> ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
  if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1)
    return -1;
  const size_t blockOut = static_cast<size_t>(EVP_PKEY_get_size(key.get()));
  out.reserve((plain.size() / kRsaPlainBlock + 2) * blockOut);
  std::vector<unsigned char> block(blockOut);
  for (size_t pos = 0; pos < plain.size(); pos += kRsaPlainBlock) {
    size_t n = std::min(kRsaPlainBlock, plain.size() - pos);
    size_t outLen = blockOut;
    if (EVP_PKEY_encrypt(ctx.get(), block.data(), &outLen, reinterpret_cast<const unsigned char*>(plain.data()) + pos,
                         n) != 1)
      return -1;
    out.append(reinterpret_cast<const char*>(block.data()), outLen);
  }
  return 0;
}

int RsaDecryptWithPfx(const std::string& pfxPath, const std::string& password, const std::string& cipher,
                      std::string& out) {
  out.clear();
  std::unique_ptr<FILE, FileCloser> f(fopen(pfxPath.c_str(), "rb"));
  if (!f) return -1;
  PKCS12* p12 = d2i_PKCS12_fp(f.get(), nullptr);
  if (!p12) return -1;
  EVP_PKEY* rawKey = nullptr;
  X509* cert = nullptr;
  int parsed = PKCS12_parse(p12, password.c_str(), &rawKey, &cert, nullptr);
  PKCS12_free(p12);
  // PKCS12_parse hands over the certificate too, which is not needed here; X509_free accepts null.
  X509_free(cert);
  std::unique_ptr<EVP_PKEY, PkeyFree> key(rawKey);
  if (parsed != 1 || !key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) return -1;
  std::unique_ptr<EVP_PKEY_CTX, CtxFree> ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
  if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1)
    return -1;
  const size_t blockIn = static_cast<size_t>(EVP_PKEY_get_size(key.get()));
  std::vector<unsigned char> block(blockIn);
  for (size_t pos = 0; pos < cipher.size(); pos += blockIn) {
    size_t n = std::min(blockIn, cipher.size() - pos);
    size_t outLen = blockIn;
    if (EVP_PKEY_decrypt(ctx.get(), block.data(), &outLen, reinterpret_cast<const unsigned char*>(cipher.data()) + pos,
                         n) != 1)
      return -1;
    out.append(reinterpret_cast<const char*>(block.data()), outLen);
  }
  return 0;
}

bool GzipInflate(const char* data, size_t length, size_t bound, std::string& out) {
  out.clear();
  z_stream zs;
  memset(&zs, 0, sizeof zs);
  // 31 is the largest window, 15, plus 16, which makes zlib accept the gzip format only.
  if (inflateInit2(&zs, 31) != Z_OK) return false;
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
  zs.avail_in = static_cast<uInt>(length);
  // The output grows step by step as the stream really produces it, so junk
  // that claims to be compressed costs no more than what it inflates to.
  const size_t kStep = 64 * 1024;
  std::string buf;
  int rc = Z_OK;
  // Size less avail_out is the number of bytes produced; both start at 0, so the first pass
  // allocates. With a bound of 100 the buffer stops at 101 bytes: a 100-byte result leaves one
  // byte spare, a 101-byte result fails.
  while (rc == Z_OK) {
    size_t used = buf.size() - zs.avail_out;
    if (used > bound) break;
    if (zs.avail_out == 0) {
      // One byte of room beyond the bound tells a result that fits exactly
      // from one that would be longer.
      buf.resize(std::min(used + kStep, bound + 1));
      zs.next_out = reinterpret_cast<Bytef*>(&buf[used]);
      zs.avail_out = static_cast<uInt>(buf.size() - used);
      if (zs.avail_out == 0) break;  // the bound is reached and exceeded
    }
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc == Z_BUF_ERROR && zs.avail_out != 0) break;  // the input ended early
    // With no output room left, Z_BUF_ERROR only asks for more space, so the loop goes on and
    // enlarges the buffer.
    if (rc == Z_BUF_ERROR) rc = Z_OK;
  }
  size_t produced = buf.size() - zs.avail_out;
  inflateEnd(&zs);
  if (rc != Z_STREAM_END || produced > bound) return false;
  buf.resize(produced);
  out.swap(buf);
  return true;
}

}  // namespace envelope

// ----------------------------------------------------------- CTcpShortProcess

int CTcpShortProcess::Init(CConfig* config) {
  m_pConfig = config;
  InitLength();
  return 0;
}

int CTcpShortProcess::SendPacket(CPacket& request, CPacket& reply, int timeoutSeconds) {
  if (!m_pComm) return -1;
  int rc = SendRequest(request);
  if (rc < 0) return -1;
  if (rc == 0) {
    unsigned int length = 0;
    const char* bytes = request.Encode(length);
    if (m_pComm->SendAll(bytes, static_cast<int>(length)) != 0) {
      Report(tradeapi_diag::E_ERROR, "SendData err");
      return -1;
    }
  }

  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  // One deadline covers the whole reply, so a reply that trickles in cannot extend the wait with
  // each read.
  const Clock::time_point deadline = start + std::chrono::seconds(timeoutSeconds);
  Report(tradeapi_diag::E_DEBUG, "Begin Recv Data");

  std::vector<std::unique_ptr<char[]> > chunks;
  chunks.emplace_back(new char[kChunk]);
  size_t inLast = 0;    // bytes in the last chunk
  size_t total = 0;     // bytes received
  size_t expected = 0;  // total length of the reply, once known
  bool complete = false;
  bool framingError = false;

  for (;;) {
    long long leftMs = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (leftMs <= 0) break;  // the timeout has passed: stop waiting
    size_t room = kChunk - inLast;
    if (expected) room = std::min(room, expected - total);  // never read past the frame
    int n = m_pComm->RecvWithin(static_cast<int>(leftMs), chunks.back().get() + inLast, static_cast<int>(room));
    if (n < 0) break;  // timed out, closed by the server, or an error
    Report(tradeapi_diag::E_DEBUG, "Recv Bytes:%d,Total:%d,Left time:%d ", n, static_cast<int>(total),
           static_cast<int>(leftMs / 1000));
    inLast += static_cast<size_t>(n);
    total += static_cast<size_t>(n);
    // A full chunk is followed at once by an empty one, so the next read has room, and inLast
    // describes the last chunk only. A 2048-byte reply ends with three chunks, the last holding 0
    // bytes.
    if (inLast == kChunk) {
      chunks.emplace_back(new char[kChunk]);
      inLast = 0;
    }
    if (expected == 0 && total >= 8) {
      char head[8];
      size_t got = 0;
      for (size_t c = 0; got < 8; ++c) {
        size_t have = (c + 1 == chunks.size()) ? inLast : kChunk;
        size_t take = std::min(have, 8 - got);
        memcpy(head + got, chunks[c].get(), take);
        got += take;
      }
      // A reply's length field is eight digits; anything else is no length.
      bool digits = true;
      // GetPacketLength stops at the first character that is no digit and would read 12ab0000 as
      // 12, so all eight are checked first. 00000120 gives 128, the digits included.
      for (char ch : head) digits = digits && ch >= '0' && ch <= '9';
      expected = digits ? GetPacketLength(head) : 0;
      if (expected == 0) {
        framingError = true;
        break;
      }
    }
    if (expected && total >= expected) {
      // One reply per connection: bytes beyond the announced length mean
      // the length was wrong.
      complete = true;
      framingError = total > expected || m_pComm->HasPendingData();
      break;
    }
  }
  Report(tradeapi_diag::E_DEBUG, "Recv Bytes Total:%d", static_cast<int>(total));

  // A reply cut short, a wait that ran out, or a bad length field is a
  // failed exchange: partial data is never handed on as a reply.
  if (!complete || framingError || total == 0) return -1;

  std::string block;
  block.reserve(total);
  for (size_t c = 0; c < chunks.size(); ++c) block.append(chunks[c].get(), (c + 1 == chunks.size()) ? inLast : kChunk);
  chunks.clear();

  rc = DecodeReply(block.data(), static_cast<unsigned int>(block.size()), reply);
  if (rc < 0) return -1;
  if (rc == 0) reply.Decode(block.data(), static_cast<unsigned int>(block.size()));
  return 0;
}

// --------------------------------------------------------------- interface 1

int CProcessInterfaceB1C::Init(CConfig* config) {
  CTcpShortProcess::Init(config);
  tradeapi::EnvelopeSettings s = tradeapi::GetEnvelopeSettings();
  // The file names are appended directly, so the folder setting has to end with a separator.
  m_strClientCert = s.strCertFolder + "client.pfx";
  m_strServerCert = s.strCertFolder + "server.crt";
  m_strCertPassword = s.strCertPassword;
  return 0;
}

int CProcessInterfaceB1C::SendRequest(CPacket& request) {
  unsigned int length = 0;
  const char* bytes = request.Encode(length);
  if (!bytes || length < 8) return -1;
  std::string cipher;
  // Only the body behind the eight length digits is enciphered, and the new digits count the
  // ciphertext. The certificate file is read again for each request.
  if (envelope::RsaEncryptWithCert(m_strServerCert, std::string(bytes + 8, length - 8), cipher) != 0) return -1;
  std::string frame = Digits8(cipher.size()) + cipher;
  return m_pComm->SendAll(frame.data(), static_cast<int>(frame.size())) == 0 ? 1 : -1;
}

int CProcessInterfaceB1C::DecodeReply(const char* bytes, unsigned int length, CPacket& reply) {
  if (length < 8) return -1;
  std::string plain;
  if (envelope::RsaDecryptWithPfx(m_strClientCert, m_strCertPassword, std::string(bytes + 8, length - 8), plain) != 0)
    return -1;
  // The deciphered text is a body without length digits, so they are rebuilt from its size to give
  // Decode a whole packet.
  std::string packet = Digits8(plain.size()) + plain;
  reply.Decode(packet.data(), static_cast<unsigned int>(packet.size()));
  return 1;
}

// ---------------------------------------------------- interfaces 2, 3 and 4

CProcessInterfaceMarked::CProcessInterfaceMarked() : m_bMarkHeader(false) {
  // Key and iv are copied once at construction; later changes to the settings do not reach an
  // existing object.
  tradeapi::EnvelopeSettings s = tradeapi::GetEnvelopeSettings();
  m_strKey = s.strDesKey;
  m_strIv = s.strDesIv;
}

int CProcessInterfaceMarked::SendEnciphered(CPacket& request) {
  unsigned int length = 0;
  const char* bytes = request.Encode(length);
  std::string cipher;
  if (!envelope::Des3Encrypt(m_strKey, m_strIv, std::string(bytes ? bytes : "", length), cipher)) return -1;
  // The body is the marker character, the id and the ciphertext. A 120-byte request enciphers to
  // 128 bytes, so with a 10-byte id the digits read 00000139 and the frame is 147 bytes. The limit
  // applies to that whole frame.
  size_t bodyLength = 1 + m_strId.size() + cipher.size();
  if (bodyLength + 8 > MAX_PACKET_LENGTH) return -1;
  std::string frame = Digits8(bodyLength) + "2" + m_strId + cipher;
  return m_pComm->SendAll(frame.data(), static_cast<int>(frame.size())) == 0 ? 1 : -1;
}

int CProcessInterfaceMarked::DecodeReply(const char* bytes, unsigned int length, CPacket& reply) {
  if (length < 9) return -1;
  // Replies carry the marker as a raw byte value, not as a digit character. Any value other than
  // 1, 2 or 3 returns 0, and SendPacket then decodes the received bytes as they are.
  const unsigned char marker = static_cast<unsigned char>(bytes[8]);
  std::string plain;
  if (marker == 1) {
    // Fails on corrupt data and on data that would inflate past its bound.
    if (!envelope::GzipInflate(bytes + 9, length - 9, kInflateFactor * length, plain)) return -1;
  } else if (marker == 2 || marker == 3) {
    // Skips the digits, the marker and as many bytes as our own id has, so m_strId must have the
    // length of the id in the reply.
    size_t skip = 9 + m_strId.size();
    if (length < skip) return -1;
    if (!envelope::Des3Decrypt(m_strKey, m_strIv, std::string(bytes + skip, length - skip), plain))
      return -1;  // wrong length or bad padding
  } else {
    return 0;
  }
  // Offset 21 exists only from 22 bytes on; a shorter packet is left as it is. Replies that came
  // without an envelope have already returned above.
  if (m_bMarkHeader && plain.size() > 21) plain[21] = '2';
  reply.Decode(plain.data(), static_cast<unsigned int>(plain.size()));
  return 1;
}

int CProcessInterfaceB2C::Init(CConfig* config) {
  CTcpShortProcess::Init(config);
  if (config) config->GetProperty("SessionID", m_strId);
  return 0;
}

int CProcessInterfaceB2C::SendRequest(CPacket& request) {
  if (tradeapi::DirectLogin()) {
    unsigned int length = 0;
    const char* bytes = request.Encode(length);
    // The direct login request goes out only up to its first zero byte: with a zero at offset 150
    // of 200, 150 bytes are sent.
    const void* zero = memchr(bytes, 0, length);
    size_t n = zero ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : length;
    return m_pComm->SendAll(bytes, static_cast<int>(n)) == 0 ? 1 : -1;
  }
  return SendEnciphered(request);
}

int CProcessInterfaceB3C::Init(CConfig* config) {
  CTcpShortProcess::Init(config);
  // Requests go out plain here, but DecodeReply still needs the id's length to find the ciphertext
  // in a reply.
  if (config) config->GetProperty("SessionID", m_strId);
  return 0;
}

int CProcessInterfaceB4C::SendRequest(CPacket& request) {
  // Set before each send, because SendEnciphered writes this id and DecodeReply later skips its
  // length.
  m_strId = tradeapi::GetEnvelopeSettings().strRiskId;
  return SendEnciphered(request);
}
